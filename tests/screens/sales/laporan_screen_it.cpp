// The report page against the loopback cloud, opened and clicked through the shell: the
// requests each tab and range sends, the figures as the service computed them from its
// transactions, one pair of requests however often reload is pressed, the tab that lights
// up being the one whose figures show, failures in the operator's language, the sign-out
// on an expired session, and pictures of the page at two widths.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "platform/clock.h"
#include "screens/sales/laporan_screen.h"
#include "screens/sales/sales_app_state.h"
#include "screens/sales/sales_registration.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/request_wait.h"

namespace {

// Clicks in these tests go to the middle of a rectangle the page itself laid out, so they follow a
// control when it moves or the width changes.
Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Read from the system clock rather than the harness's own, because start() uses it to bring the
// harness's clock onto the same day as the service.
int64_t wallNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The date goes through a day number, so the subtraction crosses month and year ends: 3 March less
// 10 days is 21 February in a common year. Today is read from the platform clock at each call, so
// start() has to set that clock first.
std::string isoDaysAgo(int days) {
    const platform::LocalTime t = platform::clock().localTime();
    return toUtf8(formatIsoDate(civilFromDays(daysFromCivil(t.year, t.month, t.day) - days)));
}

class LaporanOnline : public ::testing::Test {
protected:
    void SetUp() override { start(1360, 860); }
    // This runs after a failed ASSERT too, so a reply that a test left held is let go here. The
    // tests hold one reply at a time, and four releases cover that with room to spare.
    void TearDown() override {
        cloud.clearFaults();
        for (int i = 0; i < 4; ++i) cloud.release();
        clearScreenMakers();
    }

    // SetUp calls this for each test, and a test may call it again to reopen the page at another
    // size. The second call replaces the app, the page and the token but keeps the same cloud,
    // whose log of requests then goes on from the first page's.
    void start(int width, int height) {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        o.width = width;
        o.height = height;
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The service counts days by the wall clock; the page's range follows ours.
        h->clock().setUnixMs(wallNowMs());
        Settings::load();
        Settings::tourDone = true;
        setCurrencyLabelIdr(false);
        registerSalesSubsystem();
        // The session is opened inside the service's own state, so the token is one it knows. It
        // is kept to compare with the bearer of the requests.
        token = cloud.withState([&](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.username = toWide(std::string(fake_accounts::kStaffUser));
        // The session has to be in place before navigate, because opening the page already sends
        // the first pair of requests and they must carry this token.
        app().setSession(toWide(token), op);
        app().navigate(ScreenLaporan, 0);
        // The shared reference keeps the page alive after the app leaves it, as when an expired
        // session leads to the login screen. Without it the raw pointer below could dangle while a
        // test still reads it.
        keep = app().currentScreen;
        page = dynamic_cast<LaporanScreen*>(keep.get());
        ASSERT_NE(page, nullptr);
        h->run(600, 16);
        settle();
    }

    App& app() { return h->app(); }

    // Frames until both requests are answered and taken, then one more to draw them.
    void settle() {
        // The deadline is real time, because the replies come over a real connection while the
        // frames advance the app by a nominal 16 ms each. The short sleep gives the service time
        // to answer between frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        } while ((page->laporanRequest || page->insightRequest) && std::chrono::steady_clock::now() < deadline);
        // A wait that ran out fails here, so later checks don't compare figures from a load that
        // is still running.
        ASSERT_FALSE(page->laporanRequest || page->insightRequest);
        h->frameAfter(16);
    }

    // Unlike settle(), this tests the condition before running a frame and can stop while a
    // request is still out, which the tests with a held reply need. The condition is called many
    // times, and once more at the end, so it must not change anything.
    template <typename F>
    void framesUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        }
        ASSERT_TRUE(done());
    }

    // Gives the part after "?" for each request to the endpoint, so a target ending in
    // "?jenis=harian" yields "jenis=harian" and one without a query yields an empty string. The
    // size therefore counts requests, and back() is the latest.
    std::vector<std::string> sent(const char* endpoint) const {
        std::vector<std::string> out;
        for (const FakeCloudRequest& r : cloud.requestsTo(endpoint, "")) {
            const size_t q = r.target.find('?');
            out.push_back(q == std::string::npos ? "" : r.target.substr(q + 1));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the page and the app go before the cloud they
    // talk to.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::shared_ptr<Screen> keep;
    LaporanScreen* page = nullptr;
    std::string token;
};

} // namespace

TEST_F(LaporanOnline, TheWeekAsTheServiceCountedIt) {
    // Opening the page sends exactly one request to each endpoint, and the week is the period
    // asked for when no tab was pressed.
    ASSERT_EQ(sent("laporan"), std::vector<std::string>{"jenis=mingguan"});
    ASSERT_EQ(sent("insight"), std::vector<std::string>{""});
    EXPECT_EQ(cloud.requestsTo("laporan", "")[0].bearer(), token);
    EXPECT_EQ(cloud.requestsTo("insight", "")[0].bearer(), token);
    EXPECT_EQ(page->errorText, L"");

    // The fields follow the period the service answered for.
    EXPECT_EQ(toUtf8(page->periodFrom), isoDaysAgo(6));
    // Both ends count, so seven days run from six days ago to today.
    EXPECT_EQ(toUtf8(page->periodTo), isoDaysAgo(0));
    EXPECT_EQ(page->dateFilter.from.text, page->periodFrom);
    EXPECT_EQ(page->dateFilter.to.text, page->periodTo);

    // The service's figures agree with each other as the page holds them.
    ASSERT_EQ(page->dailySeries.size(), 7u);
    // Characters 8 and 9 of an ISO date are the day, so "2026-11-05" gives "05". The last bar
    // being today also shows that the series runs from oldest to newest.
    EXPECT_EQ(page->dailySeries[6].label, toWide(isoDaysAgo(0).substr(8, 2)));
    EXPECT_GT(page->totals.omset, 0);
    EXPECT_EQ(rowsTotal(page->dailySeries), page->totals.omset);
    EXPECT_EQ(rowsTotal(page->paymentMethods), page->totals.omset);
    EXPECT_EQ(page->weekThisOmset, page->totals.omset) << "the same seven days";
    EXPECT_EQ(page->weekThisTransactions, page->totals.jumlah);
    // The division comes first and drops the remainder: a total of 1000 gives 142 a day and a
    // forecast of 994, not 1000.
    EXPECT_EQ(page->forecastOmzet7d, page->totals.omset / 7 * 7);
    EXPECT_FALSE(page->unitCategories.empty());
    EXPECT_FALSE(page->topUnits.empty());
    EXPECT_FALSE(page->topPackages.empty());
    ASSERT_FALSE(page->busyHours.empty());
    for (const ReportRow& r : page->busyHours) EXPECT_GT(r.count, 0);
    EXPECT_EQ(page->heatmap.size(), 7u);
    h->run(1000, 16);
    // The counter runs towards the total over several frames, so it is compared only after a
    // second of them.
    EXPECT_EQ(page->omsetCounter.rounded(), page->totals.omset);
    EXPECT_TRUE(h->saveFrame("laporan_online_1360.png"));
    // A distance far beyond the content lands at the bottom whatever its height, since the page
    // pulls the scroll back to its limit.
    page->onWheel(app(), 100000);
    h->run(1200, 16);
    EXPECT_TRUE(h->saveFrame("laporan_online_1360_bottom.png"));

    start(1000, 740);
    EXPECT_EQ(page->layout.kpiColumns, 2);
    page->onWheel(app(), 560);
    h->run(1200, 16);
    EXPECT_TRUE(h->saveFrame("laporan_online_1000.png"));
}

TEST_F(LaporanOnline, EachTabAndRangeAsksForItsOwnPeriod) {
    // The steps run in order on one page, so each starts from what the one before left. The tab
    // and custom values are the state expected afterwards, including after a step that sends
    // nothing.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string query;  // empty: nothing is sent
        int32_t tab;
        bool custom;
    };
    const std::string today = isoDaysAgo(0), tenAgo = isoDaysAgo(10);
    const Step steps[] = {
        {"Harian", [&] { app().onMouseDown(centre(page->tabRects[0])); }, "jenis=harian", 0, false},
        {"the selected tab again", [&] { app().onMouseDown(centre(page->tabRects[0])); }, "", 0, false},
        {"a range typed the wrong way round",
         [&] {
             page->dateFilter.setRange(toWide(today), toWide(tenAgo));
             page->terapkanTanggal(app());
         },
         "jenis=rentang&dari=" + tenAgo + "&sampai=" + today, 0, true},
        {"Bulanan ends the range", [&] { app().onMouseDown(centre(page->tabRects[2])); }, "jenis=bulanan", 2, false},
        {"a date that is not one",
         [&] {
             page->dateFilter.setRange(L"2026-02-3", toWide(today));
             page->terapkanTanggal(app());
         },
         "", 2, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t before = sent("laporan").size();
        s.act();
        // Called even when nothing should be sent: a request started by mistake would be answered
        // here and so appear in the log.
        settle();
        const std::vector<std::string> now = sent("laporan");
        if (s.query.empty()) {
            EXPECT_EQ(now.size(), before);
        } else {
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back(), s.query);
            EXPECT_EQ(sent("insight").size(), now.size()) << "each load asks for the insights too";
        }
        EXPECT_EQ(page->periodIndex, s.tab);
        EXPECT_EQ(page->customRange, s.custom);
    }
    // The refused date came last, so its message remains while the month loaded before it still
    // supplies the period.
    EXPECT_EQ(page->errorText, L"Format tanggal harus YYYY-MM-DD.");
    EXPECT_EQ(toUtf8(page->periodFrom), today.substr(0, 8) + "01") << "this month so far";
}

TEST_F(LaporanOnline, OnePairPerLoadAndTheLitTabIsTheOneShown) {
    // Holding the report's reply keeps the load open for as long as the test needs, so the extra
    // presses surely fall inside it.
    cloud.inject("laporan", "", FaultPlan().untilReleased().once());
    app().onMouseDown(centre(page->refreshRect));
    framesUntil([&] { return sent("laporan").size() == 2; });
    app().onMouseDown(centre(page->refreshRect));
    app().onMouseDown(centre(page->refreshRect));
    h->run(200, 16);
    // Two is the opening load plus the first press. The insight reply is not held, yet it is not
    // asked for again while the report is out.
    EXPECT_EQ(sent("laporan").size(), 2u);
    EXPECT_EQ(sent("insight").size(), 2u);

    // Another tab while the load runs lights up at once and is asked for once it is in.
    app().onMouseDown(centre(page->tabRects[0]));
    EXPECT_EQ(page->periodIndex, 0);
    h->run(200, 16);
    EXPECT_EQ(sent("laporan").size(), 2u);
    cloud.release();
    framesUntil([&] { return sent("laporan").size() == 3; });
    settle();
    EXPECT_EQ(sent("laporan").back(), "jenis=harian");
    EXPECT_EQ(toUtf8(page->periodFrom), isoDaysAgo(0));
    // Counted again after settling, to show that the three presses and the tab led to one further
    // load and not a queue of them.
    EXPECT_EQ(sent("laporan").size(), 3u);
}

TEST_F(LaporanOnline, FailuresAreSaidAndTheFiguresStay) {
    const int64_t omset = page->totals.omset;
    const size_t units = page->topUnits.size();
    // The two failures differ on purpose: the refusal carries a message, which must be shown word
    // for word, while the HTML page answering the insight must not replace it.
    cloud.inject("laporan", "", FaultPlan::refuse("Laporan sedang disusun ulang").once());
    cloud.inject("insight", "", FaultPlan::html(502).once());
    app().onMouseDown(centre(page->refreshRect));
    settle();
    EXPECT_EQ(page->errorText, L"Laporan sedang disusun ulang");
    EXPECT_FALSE(page->loading);
    EXPECT_EQ(page->totals.omset, omset);
    EXPECT_EQ(page->topUnits.size(), units) << "a failed insight keeps what it showed";
    h->run(300, 16);
    EXPECT_TRUE(h->saveFrame("laporan_online_error.png"));
    EXPECT_FLOAT_EQ(page->layout.viewTop, app().contentRect().y + 86 + 46 + 4) << "the body starts below the banner";

    // An insight failure alone says nothing.
    cloud.inject("insight", "", FaultPlan::unauthorized().once());
    app().onMouseDown(centre(page->refreshRect));
    settle();
    EXPECT_EQ(page->errorText, L"");
    // The same refusal that ends the session when the report gets it leaves the token alone when
    // only the insight does.
    EXPECT_FALSE(tokenOf(app()).empty());

    // An expired session on the report signs out, though the insights were answered first.
    cloud.inject("laporan", "", FaultPlan::unauthorized().untilReleased().once());
    app().onMouseDown(centre(page->refreshRect));
    // The report is still held, so the insight is certain to be answered first and the page must
    // go on loading until the report arrives.
    framesUntil([&] { return !page->insightRequest; });
    EXPECT_TRUE(page->loading);
    cloud.release();
    framesUntil([&] { return tokenOf(app()).empty(); });
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}
