// The daily summary against the loopback cloud: today's figures of dashboard.php in the
// text, the failure text (a 401 here signs nobody out), the buttons doing nothing while the
// figures load, a press outside closing it all the same, and a reopening dropping the reply
// of the earlier opening.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assistant/daily_summary.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/poll_until.h"
#include "support/request_wait.h"

namespace {

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Each test gets its own loopback cloud and an app already signed in to it, standing on the
// dashboard. Tests steer the service through faults and read back the requests it received.
class OnlineSummary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setCurrencyLabelIdr(false);
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The session is opened inside the cloud's own state, so the service knows the token the
        // app is about to send.
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kAdminUser); });
        const FakeAccount account =
            cloud.withState([](FakeCloudState& s) { return *s.findAccount(fake_accounts::kAdminUser); });
        Operator op;
        op.username = toWide(account.username);
        op.displayName = toWide(account.displayName);
        op.rentalName = toWide(account.rentalName);
        op.role = toWide(account.role);
        // The session is set directly instead of going through the sign-in page; the account's
        // names are passed along because the summary text prints them.
        h->app().setSession(toWide(token), op);
        h->app().navigate(ScreenDashboard, 0);
        h->run(3000, 50);  // past the splash
        ASSERT_FALSE(h->app().onSignInPage());
    }
    void TearDown() override {
        cloud.clearFaults();
        // A fault can hold a reply until it is released. Letting go here keeps a test that stopped
        // halfway from leaving a request waiting during shutdown.
        for (int i = 0; i < 4; ++i) cloud.release();
    }
    DailySummary& summary() { return h->assistant().summary; }
    bool waitLoaded() {
        // Frames have to run between the checks, since the app takes in the reply while it is
        // being driven.
        return pollUntil([&] { return !summary().loading; }, [&] { h->frameAfter(16); });
    }

    FakeCloud cloud;
    // Declared after the cloud, so it is destroyed first and the app never outlives the service it
    // talks to.
    std::unique_ptr<HeadlessApp> h;
    std::string token;
};

TEST_F(OnlineSummary, TodaysFiguresFromTheService) {
    summary().open(h->app());
    // Loading is set by open itself, before any frame has run.
    EXPECT_TRUE(summary().loading);
    ASSERT_TRUE(waitLoaded());
    // The list is taken before the test sends its own request below, which would otherwise count
    // as a second one.
    const auto asked = cloud.requestsTo("dashboard", "");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].target.find('?'), std::string::npos) << "no query";
    EXPECT_EQ(asked[0].bearer(), token);

    // The service's own figures, asked again here, are the ones in the text.
    auto again = apiGet(kDailySummaryEndpoint, {}, toWide(token));
    ASSERT_TRUE(waitForRequest(again));
    const ApiResponse direct = parseApiResponse(again->result());
    ASSERT_TRUE(direct.ok);
    const DailySummaryFigures f = dailySummaryFiguresFromJson(direct.data);
    // Without this check, figures that failed to parse and stayed zero could be compared with an
    // equally empty summary.
    ASSERT_GT(f.unitsTotal, 0);
    const std::wstring& text = summary().text;
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(text.rfind(L"*Ringkasan " + toWide(fake_accounts::kRentalName) + L"*\n", 0), 0u);
    EXPECT_NE(text.find(L"\nOmzet hari ini: *" + formatRupiah(f.omzet) + L"*\n  - Billing TV: " +
                        formatRupiah(f.billing) + L"\n  - F&B: " + formatRupiah(f.fnb) +
                        L"\n  - Booking/GameKoper: " + formatRupiah(f.booking) + L"\n"),
              std::wstring::npos)
        << toUtf8(text);
    EXPECT_NE(text.find(L"\nUnit aktif sekarang: " + std::to_wstring(f.unitsActive) + L" dari " +
                        std::to_wstring(f.unitsTotal) + L"\n"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"\nOperator: " + h->app().session.operatorInfo.displayName + L"\n"), std::wstring::npos);
    h->run(1500, 50);
    EXPECT_TRUE(h->saveFrame("daily_summary_online.png"));
}

TEST_F(OnlineSummary, FailureTextWithoutSigningOut) {
    struct Case {
        const char* name;
        FaultPlan plan;
        std::wstring text;  // empty: any message of our own after the prefix
    };
    const Case cases[] = {
        {"401", FaultPlan::refuseWith(401, "Token kedaluwarsa"), L"Gagal mengambil data ringkasan: Token kedaluwarsa"},
        {"refused", FaultPlan::refuse("Data belum tersedia"), L"Gagal mengambil data ringkasan: Data belum tersedia"},
        {"no answer", FaultPlan::closeWithoutAnswer(), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan of the previous case must go first, or it could still answer this request.
        cloud.clearFaults();
        cloud.inject("dashboard", "", c.plan);
        // The summary is still open from the previous case; opening it again starts a fresh load.
        summary().open(h->app());
        ASSERT_TRUE(waitLoaded());
        const std::wstring prefix = L"Gagal mengambil data ringkasan: ";
        if (c.text.empty()) {
            // The wording for a lost connection is not fixed here, only that some message follows
            // the prefix.
            EXPECT_EQ(summary().text.rfind(prefix, 0), 0u) << toUtf8(summary().text);
            EXPECT_GT(summary().text.size(), prefix.size());
        } else {
            EXPECT_EQ(summary().text, c.text);
        }
        EXPECT_TRUE(summary().isOpen);
        // An expired token elsewhere may end the session, but a failing summary must leave the
        // token as it was.
        EXPECT_EQ(h->app().session.token, toWide(token)) << "still signed in";
        EXPECT_FALSE(h->app().onSignInPage());
    }
}

TEST_F(OnlineSummary, ButtonsWaitForTheFiguresAndAReopeningDropsTheOldReply) {
    App& app = h->app();
    int copies = 0;
    // The writer replaces the real clipboard, counts each call and reports success.
    setSummaryClipboardWriterForTests([&](const std::string&) { return ++copies, true; });
    // The refusal is held back until release and applies to one request only, so the second
    // opening gets the ordinary figures.
    cloud.inject("dashboard", "", FaultPlan::refuse("jawaban lama").untilReleased().once());
    summary().open(app);
    // The first request must have reached the service before going on; otherwise the second
    // opening could be the one to meet the held refusal.
    ASSERT_TRUE(pollUntil([&] { return cloud.requestsTo("dashboard", "").size() == 1; }, [&] { h->frameAfter(16); }));
    h->run(400, 50);
    ASSERT_TRUE(summary().loading);
    h->saveFrame("daily_summary_loading.png");
    // Both buttons are already drawn while loading, so these presses hit real areas and must have
    // no effect: no copy, no toast, no closing.
    app.onMouseDown(centre(summary().copyRect));
    app.onMouseDown(centre(summary().shareRect));
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(app.toasts.text.empty());
    EXPECT_TRUE(summary().isOpen);
    app.onMouseDown(Vec2(5, 5));
    EXPECT_FALSE(summary().isOpen) << "a press outside closes it even while loading";

    // Opened again: a new request; the held reply of the first opening is never read.
    summary().open(app);
    // Released only after the reopening, so the old refusal can arrive while the new request is
    // loading, which is the moment a mix-up would show.
    cloud.release();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(cloud.requestsTo("dashboard", "").size(), 2u);
    // Had the old reply been used, the text would start with the failure prefix instead of the
    // heading.
    EXPECT_EQ(summary().text.rfind(L"*Ringkasan ", 0), 0u) << toUtf8(summary().text);
    h->run(1200, 50);
    app.onMouseDown(centre(summary().copyRect));
    // The same button works once the figures are there, so the earlier zero came from the loading
    // state.
    EXPECT_EQ(copies, 1);
    // The writer refers to the local counter, so it is removed before that counter goes out of
    // scope.
    setSummaryClipboardWriterForTests(nullptr);
}

} // namespace
