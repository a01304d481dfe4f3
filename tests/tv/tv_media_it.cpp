// Loading the expiry media against the loopback cloud service: the cache first, then one GET
// at a time, the reply replacing the document and rewriting that account's cache file.
#include <gtest/gtest.h>

#include "foundation/api_client.h"
#include "platform/files.h"
#include "support/fake_cloud.h"
#include "support/request_wait.h"
#include "support/temp_home.h"
#include "tv/tv_media.h"

using nlohmann::json;

namespace {

// The settings document and the API base URL live outside any TvMediaState and outlast a test, so
// the fixture sets both up again for each test and drops the document at the end. Every test gets
// its own home directory and its own cloud.
class TvMediaLoad : public ::testing::Test {
protected:
    // The base URL comes first because cache file names are derived from it. The service is given
    // a "video" document, so a test that caches another mode can tell by the mode alone which
    // source it is looking at.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setApiBaseUrlForTests(cloud.baseUrl());
        resetTvMediaSettings();
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
        serve({{"mode", "video"},
               {"image", nullptr},
               {"video", {{"id", 9}, {"url", "http://127.0.0.1/media/promo.mp4"}, {"name", "promo.mp4"}, {"kind", "video"}}}});
    }
    void TearDown() override { resetTvMediaSettings(); }

    void serve(const json& document) {
        cloud.withState([&](FakeCloudState& s) {
            s.tables[fake_media::kMediaTable] = document;
            return 0;
        });
    }
    // Must run after the base URL is set, since the path depends on it. A failed assertion here
    // leaves only this helper; the calling test goes on and fails at its own checks.
    void writeCache(const std::wstring& user, const std::string& text) {
        ASSERT_TRUE(platform::ensureDir(home.appData()));
        ASSERT_TRUE(platform::atomicWriteFile(toUtf8(tvMediaCacheFile(user)), text));
    }
    std::string readCache(const std::wstring& user) {
        std::string text;
        platform::readFile(toUtf8(tvMediaCacheFile(user)), text);
        return text;
    }
    // Blocks until the request in flight is done and then takes its reply. Mode, status, loaded
    // and the shared document are to be compared with the service's answer only after this call.
    TvMediaReply finish(TvMediaState& media) {
        waitForRequest(media.request);
        return takeTvMediaReply(media);
    }

    TempHome home;
    FakeCloud cloud;
    std::wstring token;
    const std::wstring user = toWide(fake_accounts::kStaffUser);
};

TEST_F(TvMediaLoad, CacheFirstThenTheServiceReplacesDocumentAndFile) {
    writeCache(user, R"({"mode":"image","image":{"url":"http://127.0.0.1/media/old.png"}})");
    TvMediaState media;
    loadTvMedia(media, user, token);
    // Known at once from the cache, before the service answers.
    EXPECT_EQ(expiryMediaMode(), "image");
    // The index follows the mode: 1 is image here and 2 is video once the reply is in.
    EXPECT_EQ(media.mode, 1);
    EXPECT_EQ(media.draft.get("mode").text, "image");
    EXPECT_EQ(media.op, 1);
    EXPECT_FALSE(media.loaded);
    EXPECT_EQ(media.status, L"Memuat pengaturan media...");
    ASSERT_TRUE(media.request);

    // A second load while one runs changes nothing and asks nothing.
    loadTvMedia(media, user, token);

    const TvMediaReply reply = finish(media);
    EXPECT_EQ(reply.kind, TvMediaReplyKind::Stored);
    // Still 1, the number given to the first load, so the ignored second call did not start a new
    // operation.
    EXPECT_EQ(reply.op, 1);
    EXPECT_FALSE(media.request);
    EXPECT_TRUE(media.loaded);
    EXPECT_EQ(media.mode, 2);
    EXPECT_EQ(media.status, L"Pengaturan tersimpan di akun rental.");
    EXPECT_EQ(expiryMediaMode(), "video");
    // The service is reached over plain http (loopback): the link stays as stored.
    EXPECT_EQ(expiryMediaUrl(), "http://127.0.0.1/media/promo.mp4");
    // Both sides are parsed before comparing, so spacing in the file does not matter, only the
    // content.
    EXPECT_EQ(json::parse(readCache(user)), json::parse(tvMediaSettings().dump()));
    // One request in total also covers the second load above. The assertion is fatal because the
    // next lines index the first entry.
    ASSERT_EQ(cloud.requestsTo("tv_media", "").size(), 1u);
    EXPECT_EQ(cloud.requestsTo("tv_media", "")[0].method, "GET");
    EXPECT_TRUE(cloud.requestsTo("tv_media", "")[0].params.empty());

    // Opening the dialog again: the file is not read again, the service is asked again.
    writeCache(user, R"({"mode":"none"})");
    loadTvMedia(media, user, token);
    // Checked before the new reply is taken: "none" here could only come from rereading the file
    // just written.
    EXPECT_EQ(expiryMediaMode(), "video");
    EXPECT_EQ(finish(media).kind, TvMediaReplyKind::Stored);
    EXPECT_EQ(cloud.requestsTo("tv_media", "").size(), 2u);
}

// Three modes of origin are kept apart: the first account has "video" in memory, the owner has
// "none" on disk, and the owner's request gets no answer.
TEST_F(TvMediaLoad, AnotherOperatorStartsFromItsOwnCache) {
    TvMediaState media;
    loadTvMedia(media, user, token);
    ASSERT_EQ(finish(media).kind, TvMediaReplyKind::Stored);
    ASSERT_EQ(expiryMediaMode(), "video");

    const std::wstring owner = toWide(fake_accounts::kAdminUser);
    const std::wstring ownerToken =
        toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); }));
    writeCache(owner, R"({"mode":"none"})");
    resetTvMediaSettings();  // sign-out
    // With the connection closed, the served "video" cannot reach the owner, so the "none" seen
    // below has to come from the owner's cache file.
    cloud.inject("tv_media", "", FaultPlan::closeWithoutAnswer());
    TvMediaState ownerMedia;
    loadTvMedia(ownerMedia, owner, ownerToken);
    EXPECT_EQ(expiryMediaMode(), "none");
    EXPECT_EQ(finish(ownerMedia).kind, TvMediaReplyKind::Failed);
    // The failed request leaves the document and the cache file of the owner as they were.
    EXPECT_EQ(expiryMediaMode(), "none");
    EXPECT_EQ(readCache(owner), R"({"mode":"none"})");
    EXPECT_NE(readCache(user), readCache(owner));
}

TEST_F(TvMediaLoad, FailedRepliesKeepTheDocumentAndSayWhy) {
    struct Case {
        FaultPlan fault;
        const wchar_t* status;
    };
    // A refusal shows the service's own words, a refusal without words falls back to a general
    // text, and a closed connection gets a text about reaching the API.
    const Case cases[] = {
        {FaultPlan::refuse("Akun rental tidak ditemukan"), L"Akun rental tidak ditemukan"},
        {FaultPlan::refuse(""), L"Permintaan gagal."},
        {FaultPlan::closeWithoutAnswer(), L"Gagal menghubungi API media."},
    };
    writeCache(user, R"({"mode":"image","image":{"url":"https://cdn.rilo.invalid/a.png"}})");
    // Each pass has a new TvMediaState but the same account, so the first pass reads "image" from
    // the file and later passes keep it in memory. Every request is made to fail, so the served
    // "video" must not appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.status));
        cloud.inject("tv_media", "", c.fault);
        TvMediaState media;
        loadTvMedia(media, user, token);
        const TvMediaReply reply = finish(media);
        EXPECT_EQ(reply.kind, TvMediaReplyKind::Failed);
        EXPECT_EQ(media.status, c.status);
        EXPECT_FALSE(media.loaded);
        EXPECT_EQ(expiryMediaMode(), "image");
    }
}

TEST_F(TvMediaLoad, DemoSessionAsksNothing) {
    TvMediaState media;
    loadTvMedia(media, L"demo", L"demo");
    EXPECT_FALSE(media.request);
    EXPECT_EQ(media.status, L"Upload tersedia setelah login ke akun rental.");
    EXPECT_FALSE(media.loaded);
    // Taking a reply when no request was started is allowed and yields None.
    EXPECT_EQ(takeTvMediaReply(media).kind, TvMediaReplyKind::None);
    EXPECT_TRUE(cloud.requestsTo("tv_media", "").empty());
}

} // namespace
