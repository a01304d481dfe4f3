// The QR modal against the loopback cloud: the TV list and the link requests it sends, the
// first TV chosen once the list is in, only the latest target's reply taken, and what each
// kind of bad reply shows. Also the kitchen's stage buttons online: one write at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/utf.h"
#include "screens/fnb/fnb_screen.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"
#include "support/headless_app.h"
#include "support/poll_until.h"

namespace {

using nlohmann::json;

// The fixture signs in directly and steps the page by calling its update, so no click or drawing
// is involved. Members are destroyed in reverse order, so the page goes first, then the app, and
// the cloud they talk to last.
class FnbQrOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 1360;
        o.height = 860;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The session is opened inside the fake cloud's own state, without a login request, so the
        // token the app gets here is one the cloud already holds.
        const std::string token =
            cloud.withState([&](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.username = toWide(std::string(fake_accounts::kStaffUser));
        op.role = L"pegawai";
        op.permissions["kelola_fnb"] = true;
        h->app().setSession(toWide(token), op);
    }

    App& app() { return h->app(); }
    FnbQrMenu& qr() { return screen.qr; }

    // Replies are taken in screen.update, so waiting means running frames. Both handles are
    // watched because the arrival of the list starts a token request for the first TV; waiting for
    // the list alone would stop too early.
    void settle() {
        ASSERT_TRUE(pollUntil([&] { return !qr().tvRequest && !qr().tokenRequest; },
                              [&] { screen.update(app(), 0.016f); }));
    }

    // Endpoint and action must both match exactly. The default action is the empty one, so
    // requestsTo("tv") counts plain list loads.
    size_t requestsTo(const std::string& endpoint, const std::string& action = "") {
        size_t n = 0;
        for (const FakeCloudRequest& r : cloud.requests())
            if (r.endpoint == endpoint && r.action == action) ++n;
        return n;
    }

    // The token endpoint answers with `reply` from now on.
    void tokenReplies(FakeReply reply) {
        // The reply is captured by value because the handler outlives this call and may answer
        // several requests.
        cloud.on("qr_menu", "token", [reply](FakeCloudState&, const FakeCloudRequest&) { return reply; });
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    FnbScreen screen;
};

// What the client makes of a refusal that carries no message of its own.
std::wstring unexplainedRefusal() {
    // The expected wording comes from the client's own parser, so the test follows the fallback
    // text instead of keeping a second copy of it.
    HttpResult r;
    r.status = 500;
    r.body = R"({"success":false,"message":""})";
    return parseApiResponse(r).message;
}

// Gives an empty string when no unit has the id. A row without an id reads as 0, so it can't match
// a real unit.
std::string unitName(FakeCloud& cloud, int64_t id) {
    return cloud.withState([&](FakeCloudState& s) {
        for (const json& u : arrayTable(s, fake_tv::kUnitsTable))
            if (u.value("id", int64_t(0)) == id) return u.value("nama_tv", std::string());
        return std::string();
    });
}

} // namespace

TEST_F(FnbQrOnline, FirstOpeningAsksForTheRentalThenTheFirstTv) {
    qr().muatDaftarTv(app());
    EXPECT_TRUE(qr().qrModalOpen);
    EXPECT_TRUE(qr().qrLoading);
    // Target 0 is the rental and the TVs count from 1, so target n stands for tvList[n - 1].
    EXPECT_EQ(qr().qrTargetIndex, 0) << "no list yet: the whole rental";
    settle();
    ASSERT_FALSE(qr().tvList.empty());
    EXPECT_EQ(qr().qrTargetIndex, 1);
    EXPECT_FALSE(qr().qrLoading);
    EXPECT_TRUE(qr().qrError.empty());
    EXPECT_EQ(qr().qrLink, L"https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=tv_1_9c21");
    EXPECT_EQ(qr().qrLabel, L"QR Menu F&B \u2014 " + toWide(unitName(cloud, 1)));
    EXPECT_EQ(toUtf8(qr().qrShopName), fake_accounts::kRentalName);
    EXPECT_GT(qr().qrMatrix.size, 0);

    bool sawRental = false, sawTv = false;
    for (const FakeCloudRequest& r : cloud.requests()) {
        if (r.endpoint != "qr_menu") continue;
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.bearer(), toUtf8(app().session.token));
        // Both flags are assigned, not accumulated, so the last request of each type decides: the
        // rental's must carry no id, the TV's must carry id 1.
        if (r.param("type") == "rental") sawRental = r.param("id").empty();
        if (r.param("type") == "tv") sawTv = r.param("id") == "1";
    }
    EXPECT_TRUE(sawRental);
    EXPECT_TRUE(sawTv);
    EXPECT_EQ(requestsTo("tv"), 1u);

    // Reopening reuses the list: the first TV at once, no second list request.
    qr().qrModalOpen = false;
    qr().muatDaftarTv(app());
    EXPECT_EQ(qr().qrTargetIndex, 1);
    settle();
    EXPECT_EQ(requestsTo("tv"), 1u);
}

TEST_F(FnbQrOnline, OnlyTheLatestTargetsReplyIsTaken) {
    qr().muatDaftarTv(app());
    settle();
    // Target 2 is tvList[1], so the test needs two TVs.
    ASSERT_GE(qr().tvList.size(), 2u);
    // The first answer is held back until after the second one has come.
    cloud.inject("qr_menu", "token", FaultPlan::late(800).once());
    // No frame runs between the two calls. The delay of 800 ms is used up by the rental's request,
    // so the one for target 2 is answered normally and settle returns long before the first reply.
    qr().mintaTokenQr(app(), 0);
    qr().mintaTokenQr(app(), 2);
    settle();
    EXPECT_EQ(qr().qrTargetIndex, 2);
    EXPECT_EQ(qr().qrLink, L"https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=tv_2_9c21");
    // Some frames later still the same: the rental's late reply was never read.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    // The 1200 ms of frames outlast the 800 ms delay, so the late reply arrives while the page is
    // still polling and would overwrite the link if anything still read it.
    while (std::chrono::steady_clock::now() < until) {
        screen.update(app(), 0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(qr().qrLink, L"https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=tv_2_9c21");
}

TEST_F(FnbQrOnline, BadRepliesShowTheirTexts) {
    qr().muatDaftarTv(app());
    settle();
    const std::wstring caption = L"QR Menu F&B \u2014 " + qr().tvList[0].name;
    // An empty error means the reply must end in a drawn code. The link is checked apart from it,
    // because a link that can't be encoded is still shown.
    struct Case {
        const char* name;
        FakeReply reply;
        std::wstring error;
        std::wstring link;
    };
    const std::string longUrl = "https://menu.rilo.test/?t=" + std::string(260, 'x');
    // The cases share one page and run in order, so each also checks that the previous result is
    // gone: the refusal after the good qr_url must clear both its link and its matrix. The long
    // link has 26 + 260 = 286 characters.
    const Case cases[] = {
        {"empty url", okReply(json{{"url", ""}, {"label", ""}}), L"URL QR kosong dari server.", L""},
        {"qr_url only", okReply(json{{"qr_url", "https://m.test/q?t=1"}, {"label", ""}}), L"", L"https://m.test/q?t=1"},
        {"refused", errorReply(403, "Token QR dinonaktifkan", "FORBIDDEN"), L"Token QR dinonaktifkan", L""},
        {"refused without words", errorReply(500, "", "ERR"), unexplainedRefusal(), L""},
        {"data not an object", okReply(json::array({1, 2})), L"Gagal mengambil token QR.", L""},
        {"too long", okReply(json{{"url", longUrl}}), L"Gagal membentuk matriks QR.", toWide(longUrl)},
        {"signed out", errorReply(401, "Sesi berakhir", "UNAUTHORIZED"), L"Sesi berakhir", L""},
    };
    for (const Case& c : cases) {
        tokenReplies(c.reply);
        qr().mintaTokenQr(app(), 1);
        settle();
        EXPECT_EQ(qr().qrError, c.error) << c.name;
        EXPECT_EQ(qr().qrLink, c.link) << c.name;
        EXPECT_EQ(qr().qrLabel, caption) << c.name << ": an empty label keeps the target's caption";
        EXPECT_EQ(qr().hasMatrix(), c.error.empty()) << c.name;
    }
    EXPECT_FALSE(app().session.token.empty()) << "a 401 here does not sign the operator out";
}

TEST_F(FnbQrOnline, TvListKeepsOnlyNamedUnitsAndSurvivesAFailure) {
    cloud.on("tv", "", [](FakeCloudState&, const FakeCloudRequest&) {
        return okReply(json::array({json{{"id", 0}, {"nama_tv", "Tanpa Id"}},
                                    json{{"id", 4}, {"nama_tv", ""}, {"nama", "Meja Biliar"}},
                                    json{{"id", 5}, {"nama_tv", ""}, {"nama", ""}},
                                    json{{"id", "6"}, {"nama_tv", "PS 5 Pro"}}}));
    });
    qr().muatDaftarTv(app());
    settle();
    // Of the four rows, id 0 is dropped and so is the one with both names empty. An empty nama_tv
    // falls back to nama, and the id sent as the text "6" is read as 6.
    ASSERT_EQ(qr().tvList.size(), 2u);
    EXPECT_EQ(qr().tvList[0].id, 4);
    EXPECT_EQ(qr().tvList[0].name, L"Meja Biliar");
    EXPECT_EQ(qr().tvList[1].id, 6);

    // A page object of its own: a failed list changes nothing and the rental stays chosen.
    FnbScreen other;
    cloud.inject("tv", "", FaultPlan::html(502));
    other.qr.muatDaftarTv(app());
    // The fixture's settle watches only its own page, so the same wait is spelled out for this
    // one.
    ASSERT_TRUE(pollUntil([&] { return !other.qr.tvRequest && !other.qr.tokenRequest; },
                          [&] { other.update(app(), 0.016f); }));
    EXPECT_TRUE(other.qr.tvList.empty());
    EXPECT_EQ(other.qr.qrTargetIndex, 0);
    EXPECT_EQ(other.qr.qrLink, L"https://menu.rilo.test/mobile/api_mobile/qr_menu.php?t=rental_7f3a");
}
