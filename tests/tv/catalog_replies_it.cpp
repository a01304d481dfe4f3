// The catalog requests the update starts on its own, against the fake cloud: the member
// search waits for the typing to pause and never repeats the text it last searched, and the
// unit photo preview keeps only a whole picture of at most 5 MB.
#include <gtest/gtest.h>

#include "foundation/api_client.h"
#include "platform/image_codec.h"
#include "support/fake_cloud.h"
#include "support/request_wait.h"
#include "tv/recording_action_host.h"
#include "tv/tv_screen.h"

namespace {

class CatalogRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setApiBaseUrlForTests(cloud.baseUrl());
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        host.token = toWide(token);
    }

    // The search field as the dialog leaves it after one keystroke.
    void type(std::wstring& field, wchar_t c) {
        field += c;
        tv.memberSearchDelay = 0.25f;
    }
    size_t searches() const { return cloud.requestsTo("pelanggan", "").size(); }
    void settle() {
        ASSERT_TRUE(waitForRequest(tv.memberRequest));
        tv.takeCatalogReplies();
    }

    FakeCloud cloud;
    std::string token;
    TvScreen tv;
    RecordingActionHost host{tv};
};

std::string pngOf(uint32_t w, uint32_t h) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::encodePng(std::vector<uint32_t>(size_t(w) * h, 0xFF336699u), w, h, bytes));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(CatalogRequests, TheMemberSearchWaitsForAPauseAndSkipsTheTextItLastSearched) {
    std::wstring field;
    // Three characters 0.1 s apart: nothing goes out while typing goes on.
    for (wchar_t c : std::wstring(L"rin")) {
        type(field, c);
        tv.stepMemberSearch(host, 0.1f, true, field);
        EXPECT_FALSE(tv.memberRequest);
    }
    for (int i = 0; i < 3; ++i) tv.stepMemberSearch(host, 0.1f, true, field);
    settle();
    const auto sent = cloud.requestsTo("pelanggan", "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("q"), "rin");
    EXPECT_EQ(sent[0].param("limit"), "50");
    ASSERT_EQ(tv.members.size(), 1u);
    EXPECT_EQ(tv.members[0].nama_lengkap, L"Rina Amelia");

    // Edited back to the same text: no second search.
    type(field, L'a');
    field.pop_back();
    for (int i = 0; i < 4; ++i) tv.stepMemberSearch(host, 0.1f, true, field);
    EXPECT_FALSE(tv.memberRequest);

    // Emptied: every member, without "q".
    field.clear();
    tv.memberSearchDelay = 0.25f;
    tv.stepMemberSearch(host, 0.3f, true, field);
    settle();
    ASSERT_EQ(searches(), 2u);
    EXPECT_FALSE(cloud.requestsTo("pelanggan", "")[1].target.find("q=") != std::string::npos);
    EXPECT_GT(tv.members.size(), 1u) << "every member, not the last search";

    // Outside the member-balance step, and in demo mode, nothing is searched.
    type(field, L'b');
    tv.stepMemberSearch(host, 1.0f, false, field);
    RecordingActionHost demo(tv, L"demo");
    tv.stepMemberSearch(demo, 1.0f, true, field);
    EXPECT_FALSE(tv.memberRequest);
    EXPECT_EQ(searches(), 2u);
}

TEST_F(CatalogRequests, ThePhotoPreviewKeepsOnlyAWholePictureOfAtMostFiveMegabytes) {
    const std::string png = pngOf(40, 30);
    cloud.on("unit_foto", "", [&](FakeCloudState&, const FakeCloudRequest& r) {
        FakeReply reply;
        reply.contentType = "image/png";
        if (r.param("n") == "ok") reply.body = png;
        else if (r.param("n") == "huge") reply.body = std::string(size_t(TvScreen::kEditorPhotoMaxBytes) + 1, 'x');
        else if (r.param("n") == "empty") reply.body.clear();
        else reply = errorReply(404, "Foto tidak ditemukan");
        return reply;
    });
    // `before` stands for what the preview held while the download ran.
    const auto load = [&](const char* n, std::vector<uint8_t> before = {}) {
        tv.loadEditorPhoto(toWide(cloud.baseUrl() + "/unit_foto.php?n=" + n));
        ASSERT_TRUE(waitForRequest(tv.editorPhotoRequest));
        tv.editorPhotoBytes = std::move(before);
        tv.takeEditorPhotoReply();
        EXPECT_FALSE(tv.editorPhotoRequest);
    };

    load("ok");
    ASSERT_EQ(tv.editorPhotoBytes.size(), png.size());
    platform::DecodedImage image;
    ASSERT_TRUE(tv.editorPhotoPreview(image));
    EXPECT_EQ(image.width, 40u);
    EXPECT_EQ(image.height, 30u);

    // Any other answer leaves the preview as it was, without a word.
    const std::vector<uint8_t> kept = tv.editorPhotoBytes;
    for (const char* n : {"huge", "empty", "missing"}) {
        SCOPED_TRACE(n);
        load(n, kept);
        EXPECT_EQ(tv.editorPhotoBytes, kept);
    }
    EXPECT_TRUE(host.toasts.empty());

    // Bytes that are no picture give no preview.
    tv.editorPhotoBytes = {'n', 'o', 'p', 'e'};
    EXPECT_FALSE(tv.editorPhotoPreview(image));
}
