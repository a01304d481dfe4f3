// The expiry-media document: the mode and URL every TV message reads, the per-account cache
// file and its size limit. No service is asked here.
#include <gtest/gtest.h>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "support/temp_home.h"
#include "tv/tv_media.h"

namespace {

// The scheme of the base decides whether a stored http link is raised to https, and the whole text
// is part of the cache key. Tests switch between the two to see both effects.
const char* const kHttpsBase = "https://api.rilo.invalid/mobile/api_native";
const char* const kHttpBase = "http://127.0.0.1:1/mobile/api_native";

// The document, its cache path and the base URL are shared by the whole process, so each test
// starts from the https base and an empty document. Cache files go to the temporary home.
class TvMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        setApiBaseUrlForTests(kHttpsBase);
        resetTvMediaSettings();
    }
    void TearDown() override { resetTvMediaSettings(); }

    TempHome home;
};

TEST_F(TvMediaTest, ModeAndUrlFromTheDocument) {
    struct Case {
        const char* document;
        const char* base;
        const char* mode;
        const char* url;
    };
    // An unfinished JSON object holding both media; each string below adds its mode and the
    // closing brace. With both present, the URL returned shows that the mode picks the entry.
    const char* const both =
        R"({"image":{"id":3,"url":"http://cdn.rilo.invalid/a.png","kind":"image"},)"
        R"("video":{"id":4,"url":"http://cdn.rilo.invalid/b.mp4","kind":"video"})";
    const std::string video = std::string(both) + R"(,"mode":"video"})";
    const std::string image = std::string(both) + R"(,"mode":"image"})";
    const std::string none = std::string(both) + R"(,"mode":"none"})";
    const std::string upper = std::string(both) + R"(,"mode":"Image"})";
    const Case cases[] = {
        {video.c_str(), kHttpsBase, "video", "https://cdn.rilo.invalid/b.mp4"},
        {video.c_str(), kHttpBase, "video", "http://cdn.rilo.invalid/b.mp4"},
        {image.c_str(), kHttpsBase, "image", "https://cdn.rilo.invalid/a.png"},
        {none.c_str(), kHttpsBase, "none", ""},
        {upper.c_str(), kHttpsBase, "none", ""},
        {R"({"mode":"image"})", kHttpsBase, "image", ""},
        {R"({"mode":"image","image":{"url":7}})", kHttpsBase, "image", ""},
        {R"({"mode":"video","video":{"url":"HTTP://cdn.rilo.invalid/c.mp4"}})", kHttpsBase, "video",
         "HTTP://cdn.rilo.invalid/c.mp4"},
        {R"({"mode":"video","video":{"url":"https://cdn.rilo.invalid/d.mp4"}})", kHttpBase, "video",
         "https://cdn.rilo.invalid/d.mp4"},
        {R"({"mode":"video","video":{"url":"http:/"}})", kHttpsBase, "video", "http:/"},
        {R"({"mode":["video"]})", kHttpsBase, "none", ""},
        {R"(null)", kHttpsBase, "none", ""},
        {R"({})", kHttpsBase, "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " @ " + c.base);
        setApiBaseUrlForTests(c.base);
        // The document is assigned directly, without a cache file or an account, so only the
        // reading functions are under test.
        tvMediaSettings() = JsonValue::parse(c.document);
        EXPECT_EQ(expiryMediaMode(), c.mode);
        EXPECT_EQ(expiryMediaUrl(), c.url);
        EXPECT_EQ(expiryMediaModeIndex(), std::string(c.mode) == "image" ? 1 : std::string(c.mode) == "video" ? 2 : 0);
    }
}

TEST_F(TvMediaTest, OneCacheFilePerOperatorAndService) {
    const std::wstring kasir = tvMediaCacheFile(L"kasir");
    // The key is the base URL, "/tv_media" and the account name joined without a separator before
    // the name. Its SHA-256 in hex becomes part of the file name, so changing either the service
    // or the account leads to another file.
    EXPECT_EQ(tvMediaKeyText(L"kasir"), std::string(kHttpsBase) + "/tv_mediakasir");
    EXPECT_EQ(toUtf8(kasir), platform::joinPath(home.appData(), "tv_media_" +
                                                    sha256Hex(std::string(kHttpsBase) + "/tv_mediakasir") + ".json"));
    EXPECT_NE(tvMediaCacheFile(L"owner"), kasir);
    setApiBaseUrlForTests("https://cabang-2.rilo.invalid/mobile/api_native");
    EXPECT_NE(tvMediaCacheFile(L"kasir"), kasir);
}

// The limit itself is already too large: a file one byte below it is read, and a file of exactly
// that size is left unread.
TEST_F(TvMediaTest, CacheIsReadBelowTheSizeLimitOnly) {
    const std::string document = R"({"mode":"image","image":{"url":"https://cdn.rilo.invalid/a.png"}})";
    struct Case {
        int64_t size;
        const char* mode;
    };
    for (const Case& c : {Case{kTvMediaCacheLimit - 1, "image"}, Case{kTvMediaCacheLimit, "none"}}) {
        SCOPED_TRACE(c.size);
        // Blanks after the value keep it valid JSON at any size.
        const std::string text = document + std::string(size_t(c.size) - document.size(), ' ');
        // Each size needs its own path, because opening the path already in use does not read the
        // file again.
        const std::string path = platform::joinPath(home.appData(), "cache_" + std::to_string(c.size) + ".json");
        ASSERT_TRUE(platform::ensureDir(home.appData()));
        ASSERT_TRUE(platform::atomicWriteFile(path, text));
        ASSERT_EQ(platform::fileSize(path), c.size);
        // True means that the path was switched, not that the content was accepted. In the second
        // pass it is true although the file is over the limit, and the "image" left from the first
        // pass must give way to "none".
        EXPECT_TRUE(openTvMediaCache(toWide(path)));
        EXPECT_EQ(expiryMediaMode(), c.mode);
    }
}

// Two failures leave different documents: broken JSON gives null, a missing file gives an empty
// object. The mode is "none" for the former and has nothing to be read from in the latter.
TEST_F(TvMediaTest, MissingCorruptAndSamePathCaches) {
    ASSERT_TRUE(platform::ensureDir(home.appData()));
    const std::string corrupt = platform::joinPath(home.appData(), "corrupt.json");
    ASSERT_TRUE(platform::atomicWriteFile(corrupt, R"({"mode":"image",)"));
    EXPECT_TRUE(openTvMediaCache(toWide(corrupt)));
    EXPECT_TRUE(tvMediaSettings().isNull());
    EXPECT_EQ(expiryMediaMode(), "none");

    EXPECT_TRUE(openTvMediaCache(toWide(platform::joinPath(home.appData(), "missing.json"))));
    EXPECT_TRUE(tvMediaSettings().isObject());
    EXPECT_TRUE(tvMediaSettings().members.empty());

    // The same account again keeps what is in memory, whatever the file says now.
    const std::string path = platform::joinPath(home.appData(), "same.json");
    ASSERT_TRUE(platform::atomicWriteFile(path, R"({"mode":"video"})"));
    EXPECT_TRUE(openTvMediaCache(toWide(path)));
    ASSERT_TRUE(platform::atomicWriteFile(path, R"({"mode":"image"})"));
    EXPECT_FALSE(openTvMediaCache(toWide(path)));
    EXPECT_EQ(expiryMediaMode(), "video");
    EXPECT_EQ(tvMediaCachePath(), toWide(path));

    // The reset forgets the path as well as the document, so the next open reads its file even if
    // it is the same one.
    resetTvMediaSettings();
    EXPECT_TRUE(tvMediaCachePath().empty());
    EXPECT_EQ(expiryMediaMode(), "none");
}

TEST_F(TvMediaTest, SaveReplacesTheAccountsFileAndNothingWithoutAnAccount) {
    tvMediaSettings() = JsonValue::parse(R"({"mode":"image"})");
    saveTvMediaSettings();  // no account yet: no file anywhere
    // Not even the directory exists, so the save stopped before preparing a place for the file.
    EXPECT_FALSE(platform::fileExists(home.appData()));

    const std::wstring path = tvMediaCacheFile(L"kasir");
    // Opening comes before the assignment below, because switching to a path replaces the document
    // in memory, here with an empty object since the file does not exist yet.
    openTvMediaCache(path);
    tvMediaSettings() = JsonValue::parse(R"({"mode":"video","video":{"id":4,"url":"https://cdn.rilo.invalid/b.mp4"}})");
    saveTvMediaSettings();
    std::string text;
    ASSERT_TRUE(platform::readFile(toUtf8(path), text));
    EXPECT_EQ(text, tvMediaSettings().dump());
    EXPECT_FALSE(platform::fileExists(toUtf8(path) + ".tmp"));

    // Read back as another process would after a restart.
    resetTvMediaSettings();
    // The reset above matters: with the path still set, this call would keep the memory as it is
    // and the file would go untested.
    openTvMediaCache(path);
    EXPECT_EQ(expiryMediaUrl(), "https://cdn.rilo.invalid/b.mp4");
}

} // namespace
