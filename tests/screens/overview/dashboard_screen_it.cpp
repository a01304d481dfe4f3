// The dashboard against the loopback cloud and in demo mode, driven through the shell:
// today's figures computed by the fake shop, failures in the operator's language with the
// old figures kept, sign-out on 401, one load at a time, the daily target saved through the
// dialog and read back by the next visit, alert chips and quick-menu cards opening their
// exact pages, the overlays' Esc order, and pictures of the page at two window sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/module_catalog.h"
#include "app/screen_registry.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "platform/input.h"
#include "screens/overview/dashboard_screen.h"
#include "screens/overview/overview_registration.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/request_wait.h"

namespace {

namespace vk = platform::vk;
using nlohmann::json;

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

std::string localStamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DashboardOnline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        registerOverviewSubsystem();
        Settings::load();
        Settings::tourDone = true;
        setCurrencyLabelIdr(false);
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        h->clock().setUnixMs(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
    }
    void TearDown() override {
        cloud.clearFaults();
        for (int i = 0; i < 4; ++i) cloud.release();
        clearScreenMakers();
    }

    // Today's history, replaced by rows whose sums the test knows.
    void seedToday() {
        const std::time_t now = std::time(nullptr);
        const std::string today = localStamp(now).substr(0, 10) + " 00:00:01";
        const std::string old = localStamp(now - 3 * 86400);
        cloud.withState([&](FakeCloudState& s) {
            s.tables[fake_sales::kTransactionsTable] = json::array({
                {{"id", 1}, {"jenis", "sewa"}, {"status", "completed"}, {"total_bayar", 25000}, {"total_fnb", 16000},
                 {"grand_total", 41000}, {"start_time", old}, {"nama_tv", "PS 3"}},
                {{"id", 2}, {"jenis", "sewa"}, {"status", "completed"}, {"total_bayar", 50000}, {"total_fnb", 12000},
                 {"grand_total", 62000}, {"start_time", today}, {"nama_tv", "PS 1"}},
                {{"id", 3}, {"jenis", "fnb"}, {"status", "completed"}, {"grand_total", 24000}, {"start_time", today}},
                {{"id", 4}, {"jenis", "booking"}, {"status", "completed"}, {"grand_total", 50000}, {"start_time", today}},
                {{"id", 5}, {"jenis", "booking"}, {"status", "pending"}, {"grand_total", 70000}, {"start_time", today}},
                {{"id", 6}, {"jenis", "sewa"}, {"status", "void"}, {"total_bayar", 90000}, {"grand_total", 90000},
                 {"start_time", today}, {"nama_tv", "PS 2"}},
            });
        });
    }

    void openAs(const std::string& username) {
        token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        const FakeAccount account = cloud.withState([&](FakeCloudState& s) { return *s.findAccount(username); });
        Operator op;
        op.username = toWide(username);
        op.displayName = L"Nama Dari Login";
        op.rentalName = toWide(account.rentalName);
        op.role = toWide(account.role);
        h->app().setSession(toWide(token), op);
        enter();
    }

    void enter() {
        if (h->app().currentScreenId == ScreenDashboard) h->app().navigate(ScreenRiwayat, 0);
        h->app().navigate(ScreenDashboard, 0);
        keep = h->app().currentScreen;
        page = dynamic_cast<DashboardScreen*>(keep.get());
        ASSERT_NE(page, nullptr);
        settle();
        h->run(1500, 16);  // past the transition, the entrance and the count-up
    }

    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h->frameAfter(16);
        } while (page->request && std::chrono::steady_clock::now() < deadline);
        ASSERT_FALSE(page->request);
        h->frameAfter(16);
    }

    // After the service's counts changed: a badge poll asked before still carries the old
    // ones and would undo the counts a test sets, whenever its reply lands. It is dropped;
    // the next poll asks anew.
    void forgetOldBadgeReplies() { h->app().session.badgePoll.reset(5); }

    void click(const Rect& r) {
        h->app().onMouseMove(centre(r));
        h->app().onMouseDown(centre(r));
        h->app().onMouseUp(centre(r));
        h->frameAfter(16);
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::string token;
    std::shared_ptr<Screen> keep;
    DashboardScreen* page = nullptr;
};

TEST_F(DashboardOnline, ShowsTodaysFiguresOfTheShop) {
    seedToday();
    openAs(fake_accounts::kStaffUser);
    ASSERT_EQ(cloud.requestsTo("dashboard", "").size(), 1u);
    EXPECT_EQ(cloud.requestsTo("dashboard", "")[0].bearer(), token);
    EXPECT_TRUE(page->errorText.empty());
    // Rental 50,000 + its F&B 12,000, a counter sale 24,000, a paid booking 50,000; the void,
    // the unpaid booking and the older day left out.
    EXPECT_EQ(page->omsetCounter.rounded(), 62000 + 24000 + 50000);
    EXPECT_EQ(page->billingCounter.rounded(), 50000);
    EXPECT_EQ(page->fnbCounter.rounded(), 12000 + 24000);
    EXPECT_EQ(page->bookingCounter.rounded(), 50000);
    EXPECT_EQ(page->unitsTotal, 22);
    EXPECT_GT(page->unitsActive, 0);
    EXPECT_EQ(page->activeUnitsCounter.rounded(), page->unitsActive);
    EXPECT_EQ(page->units.size(), 8u);
    // The newest rental first, the void one included as the history lists it.
    ASSERT_EQ(page->transactions.size(), 3u);
    EXPECT_EQ(page->transactions[0].unitName, L"PS 1");
    EXPECT_EQ(page->transactions[2].unitName, L"PS 3");
    const std::wstring name = toWide(cloud.withState(
        [](FakeCloudState& s) { return s.findAccount(fake_accounts::kStaffUser)->displayName; }));
    EXPECT_EQ(page->operatorName, name);
    EXPECT_EQ(page->rentalName, toWide(fake_accounts::kRentalName));

    // The monitor's rows and the unit-control button open the TV page.
    // In a 1360x860 window the monitor starts below the fold: its rows have nothing to press
    // until the page is scrolled to them, as a cashier would.
    ASSERT_EQ(page->unitRowRects.size(), 5u);
    EXPECT_TRUE(page->unitRowRects[0].isEmpty());
    for (int i = 0; i < 10 && page->unitRowRects[0].h < 56; ++i) {
        h->app().onMouseMove({700, 500});
        h->app().onWheelNotches(-3);
        h->run(400, 16);
    }
    ASSERT_EQ(page->unitRowRects[0].h, 56);
    click(page->unitRowRects[0]);
    EXPECT_EQ(h->app().currentScreenId, ScreenTv);
    ASSERT_TRUE(h->saveFrame("dashboard_after_unit_click.png"));
}

TEST_F(DashboardOnline, FailuresKeepTheFiguresAndA401SignsOut) {
    seedToday();
    openAs(fake_accounts::kStaffUser);
    const int64_t omset = page->omsetCounter.rounded();
    const size_t rows = page->transactions.size();

    // One load at a time: "Segarkan" while it runs sends nothing more, but says it is working.
    cloud.inject("dashboard", "", FaultPlan::refuse("Server sedang perawatan").untilReleased());
    click(page->refreshButtonRect);
    EXPECT_TRUE(page->loading);
    EXPECT_EQ(h->app().toasts.text, L"Memperbarui data dasbor\u2026");
    click(page->refreshButtonRect);
    cloud.release();
    settle();
    EXPECT_EQ(cloud.requestsTo("dashboard", "").size(), 2u);
    EXPECT_EQ(page->errorText, L"Server sedang perawatan");
    EXPECT_EQ(page->omsetCounter.rounded(), omset);
    EXPECT_EQ(page->transactions.size(), rows);

    // A gateway page gets the client's own text; a good reply clears the banner.
    cloud.inject("dashboard", "", FaultPlan::html(502).once());
    click(page->refreshButtonRect);
    settle();
    EXPECT_FALSE(page->errorText.empty());
    EXPECT_EQ(page->omsetCounter.rounded(), omset);
    click(page->refreshButtonRect);
    settle();
    EXPECT_TRUE(page->errorText.empty());

    cloud.inject("dashboard", "", FaultPlan::unauthorized());
    click(page->refreshButtonRect);
    settle();
    EXPECT_FALSE(page->errorText.empty());
    EXPECT_EQ(h->app().currentScreenId, ScreenLogin);
    EXPECT_TRUE(h->app().session.token.empty());
    EXPECT_EQ(page->omsetCounter.rounded(), omset);
}

TEST_F(DashboardOnline, TargetDialogSavesReadsBackAndRefusesTooSmall) {
    openAs(fake_accounts::kStaffUser);
    const std::string file = h->home().appData() + "/target_harian.txt";
    EXPECT_EQ(page->dailyTarget, 1000000);

    click(page->targetButtonRect);
    ASSERT_TRUE(page->targetDialogOpen);
    EXPECT_EQ(page->targetInput.text, L"1.000.000");
    // The shown target is selected: what is typed replaces it instead of joining it.
    for (wchar_t ch : std::wstring(L"Rp 2.000.000")) h->app().onChar(ch);
    EXPECT_EQ(page->targetInput.text, L"Rp 2.000.000");
    h->app().onWheel(68 * 3);  // the page does not scroll under the dialog
    h->frameAfter(16);
    EXPECT_FLOAT_EQ(page->scrollTarget, 0);
    click(page->saveButtonRect);
    EXPECT_FALSE(page->targetDialogOpen);
    EXPECT_EQ(page->dailyTarget, 2000000);
    EXPECT_EQ(readText(file), "2000000");
    EXPECT_EQ(h->app().toasts.text, L"Target omset harian disimpan: Rp 2.000.000");
    EXPECT_FALSE(h->app().toasts.isError);

    // Too small, empty, letters, a decimal part or a pasted digit soup are refused; the dialog
    // stays with the text.
    const std::pair<const wchar_t*, const wchar_t*> refused[] = {
        {L"49999", L"Target minimal Rp 50.000"},
        {L"", L"Target Harian (Rp) wajib diisi."},
        {L"dua juta", L"Target Harian (Rp) harus berupa satu angka bulat, misalnya 15.000."},
        {L"2.500.000,50", L"Target Harian (Rp) harus angka bulat, tanpa pecahan di belakang koma."},
        {L"2.500.0001.000.000", L"Target Harian (Rp) harus berupa satu angka bulat, misalnya 15.000."},
    };
    for (const auto& [typed, message] : refused) {
        click(page->targetButtonRect);
        page->targetInput.text = typed;
        click(page->saveButtonRect);
        EXPECT_TRUE(page->targetDialogOpen) << toUtf8(typed);
        EXPECT_EQ(h->app().toasts.text, message);
        EXPECT_TRUE(h->app().toasts.isError);
        EXPECT_EQ(page->targetInput.text, typed);
        h->app().onKeyDown(vk::Escape, false, false);
        EXPECT_FALSE(page->targetDialogOpen);
    }
    // A quick amount fills the field; 50,000 itself is accepted.
    click(page->targetButtonRect);
    click(page->quickAmountRects[3]);
    EXPECT_EQ(page->targetInput.text, L"3.000.000");
    page->targetInput.text = L"50000";
    click(page->saveButtonRect);
    EXPECT_EQ(readText(file), "50000");
    EXPECT_EQ(page->dailyTarget, 50000);

    // The next visit reads the file the way a stream does.
    { std::ofstream(file, std::ios::binary) << "   750000\r\n"; }
    enter();
    EXPECT_EQ(page->dailyTarget, 750000);
    { std::ofstream(file, std::ios::binary) << "40000"; }
    enter();
    EXPECT_EQ(page->dailyTarget, 1000000);
}

TEST_F(DashboardOnline, ATargetThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
    openAs(fake_accounts::kStaffUser);
    const std::string file = h->home().appData() + "/target_harian.txt";
    { std::ofstream(file, std::ios::binary) << "800000"; }
    // A folder where the temporary file would go: the replacement cannot be written.
    ASSERT_EQ(::mkdir((file + ".tmp").c_str(), 0700), 0);
    click(page->targetButtonRect);
    page->targetInput.text = L"1500000";
    click(page->saveButtonRect);
    EXPECT_FALSE(page->targetDialogOpen);
    EXPECT_EQ(page->dailyTarget, 1500000);  // for this visit
    EXPECT_TRUE(h->app().toasts.isError);
    EXPECT_NE(h->app().toasts.text.find(L"gagal disimpan"), std::wstring::npos);
    EXPECT_EQ(readText(file), "800000");
    enter();
    EXPECT_EQ(page->dailyTarget, 800000);
}

TEST_F(DashboardOnline, AlertChipsInOrderOpenTheirExactModules) {
    openAs(fake_accounts::kAdminUser);
    h->app().session.badges = BadgeCounts{};
    h->frameAfter(16);
    EXPECT_TRUE(page->alertChipHits.empty());
    const float menuTopWithout = page->cardRects[0].y;

    BadgeCounts counts;
    counts.bookingPending = 2;
    counts.newFnbOrders = 1;
    counts.lowStockItems = 3;
    counts.customerChatUnread = 4;
    counts.tvChatUnread = 5;
    // The shell's badge poll keeps asking; the service answers with the same counts.
    setBadgeCounts(cloud, {{"booking_pending", 2}, {"fnb_baru", 1}, {"stok_tipis", 3}, {"chat_unread", 4},
                           {"chat_tv_unread", 5}});
    forgetOldBadgeReplies();
    h->app().session.badges = counts;
    h->frameAfter(16);
    const std::vector<std::wstring> titles = {L"Booking", L"F&B \u2014 Pesanan QR", L"Stok & Supplier",
                                              L"Chat Pelanggan", L"Chat TV"};
    ASSERT_EQ(page->alertChipHits.size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(page->alertChipHits[i].second, titles[i]);
    EXPECT_GT(page->cardRects[0].y, menuTopWithout);
    ASSERT_TRUE(h->saveFrame("dashboard_alert_chips.png"));

    for (size_t i = 0; i < titles.size(); ++i) {
        h->app().session.badges = counts;
        enter();
        const Rect chip = page->alertChipHits[i].first;
        click(chip);
        ASSERT_EQ(h->app().currentScreenId, ScreenModule) << toUtf8(titles[i]);
        EXPECT_EQ(shellModules()[h->app().moduleIndex].title, titles[i]);
    }
}

TEST_F(DashboardOnline, QuickMenuCardsOpenTheirPages) {
    openAs(fake_accounts::kAdminUser);
    h->app().session.badges = BadgeCounts{};
    const int pages[6] = {ScreenTv, ScreenPaket, ScreenFnb, ScreenRiwayat, ScreenLaporan, ScreenShift};
    for (int card = 0; card < 8; ++card) {
        enter();
        ASSERT_EQ(page->cardRects.size(), 8u);
        // Scrolled so the card is on screen: the page scrolls by the wheel like the cashier would.
        h->app().onMouseMove(Vec2(800, 500));
        for (int notch = 0; notch < 30 && page->cardRects[card].h < 112; ++notch) {
            h->app().onWheel(68);
            h->run(400, 16);
        }
        click(page->cardRects[card]);
        if (card < 6) {
            EXPECT_EQ(h->app().currentScreenId, pages[card]) << card;
        } else {
            ASSERT_EQ(h->app().currentScreenId, ScreenModule) << card;
            EXPECT_EQ(shellModules()[h->app().moduleIndex].title, card == 6 ? L"Booking" : L"Loyalitas & Poin");
        }
    }
}

// Scrolled, the alert chips, the quick-menu cards and the header's buttons slide under the top
// bar; a press on the top bar's title over one of them opens nothing.
TEST_F(DashboardOnline, WhatScrolledUnderTheTopBarCannotBePressed) {
    openAs(fake_accounts::kAdminUser);
    BadgeCounts counts;
    counts.bookingPending = 2;
    counts.newFnbOrders = 1;
    setBadgeCounts(cloud, {{"booking_pending", 2}, {"fnb_baru", 1}});
    forgetOldBadgeReplies();
    h->app().session.badges = counts;
    h->frameAfter(16);
    ASSERT_EQ(page->alertChipHits.size(), 2u);
    const Rect content = h->app().contentRect();
    // Where each target lies unscrolled: the chips, the first row of menu cards, "Segarkan".
    std::vector<Rect> targets = {page->alertChipHits[0].first, page->alertChipHits[1].first, page->cardRects[0],
                                 page->cardRects[1], page->refreshButtonRect};
    for (const Rect& t : targets) ASSERT_GT(t.h, 10) << "all shown before scrolling";

    int tried = 0;
    for (const Rect& t : targets) {
        SCOPED_TRACE(t.y);
        h->app().session.badges = counts;
        enter();
        // Scroll so the target's middle lies 20 px above the page, under the top bar.
        const float wanted = t.centerY() - (content.y - 20);
        page->scrollTarget = wanted;
        h->run(1500, 16);
        if (page->scrollTarget + 1 < wanted) continue;  // the page does not scroll that far
        ASSERT_NEAR(page->scroll, wanted, 1.0f);
        ++tried;
        const Vec2 p(t.centerX(), content.y - 20);
        h->app().onMouseMove(p);
        h->app().onMouseDown(p);
        h->app().onMouseUp(p);
        h->run(300, 16);
        EXPECT_EQ(h->app().currentScreenId, ScreenDashboard);
        EXPECT_FALSE(page->targetDialogOpen);
    }
    EXPECT_GE(tried, 3) << "the chips and the header's button at least";
}

TEST_F(DashboardOnline, EscClosesTheDialogFirstThenTheBanner) {
    openAs(fake_accounts::kStaffUser);
    click(page->targetButtonRect);
    ASSERT_TRUE(page->targetDialogOpen);
    Session& s = h->app().session;
    s.bannerActive = true;
    s.bannerMarker = L"promo-7";
    s.bannerLink.clear();
    ASSERT_TRUE(h->app().hasUnseenBanner());
    h->frameAfter(16);
    EXPECT_TRUE(page->bannerPanelRect.isEmpty());  // not under an open dialog

    h->app().onKeyDown(vk::Escape, false, false);
    EXPECT_FALSE(page->targetDialogOpen);
    EXPECT_TRUE(h->app().hasUnseenBanner());
    h->frameAfter(16);
    EXPECT_FALSE(page->bannerPanelRect.isEmpty());
    ASSERT_TRUE(h->saveFrame("dashboard_banner_placeholder.png"));
    // A click on the panel outside the image and the close button leaves it.
    click(Rect(page->bannerPanelRect.x + 4, page->bannerPanelRect.bottom() - 4, 1, 1));
    EXPECT_TRUE(h->app().hasUnseenBanner());
    // The page under it takes no click.
    click(page->targetButtonRect);
    EXPECT_FALSE(page->targetDialogOpen);
    h->app().onKeyDown(vk::Escape, false, false);
    EXPECT_FALSE(h->app().hasUnseenBanner());

    // A new announcement shows again; a click outside the panel dismisses it.
    s.bannerMarker = L"promo-8";
    h->frameAfter(16);
    click(Rect(2, 2, 1, 1));
    EXPECT_FALSE(h->app().hasUnseenBanner());
}

TEST_F(DashboardOnline, PicturesAtTwoSizes) {
    seedToday();
    openAs(fake_accounts::kStaffUser);
    h->app().session.bannerSeenMarker = h->app().session.bannerMarker;
    h->frameAfter(16);
    ASSERT_TRUE(h->saveFrame("dashboard_cloud_1360x860.png"));
    EXPECT_GT(h->nonUniformFraction(), 0.2);
    // Scrolled to the end: the unit monitor and the latest rentals; further wheel stops there.
    h->app().onMouseMove(Vec2(800, 500));  // over the page, not the sidebar
    for (int i = 0; i < 20; ++i) h->app().onWheel(68);
    h->run(1500, 16);
    const float viewHeight = 860 - h->app().contentRect().y;
    EXPECT_FLOAT_EQ(page->scrollTarget, page->contentHeight - viewHeight + 10);
    ASSERT_TRUE(h->saveFrame("dashboard_cloud_1360x860_lists.png"));
    for (int i = 0; i < 40; ++i) h->app().onWheel(-68);
    h->run(1500, 16);
    EXPECT_FLOAT_EQ(page->scrollTarget, 0);

    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    o.width = 980;
    o.height = 700;
    keep.reset();
    h.reset();
    h = std::make_unique<HeadlessApp>(std::move(o));
    openAs(fake_accounts::kStaffUser);
    h->frameAfter(16);
    ASSERT_TRUE(h->saveFrame("dashboard_cloud_980x700.png"));
}

TEST(DashboardDemo, SampleWithoutRequestsAndTheDailyCelebration) {
    registerOverviewSubsystem();
    Settings::load();
    Settings::tourDone = true;
    setCurrencyLabelIdr(false);
    for (int width : {1360, 980}) {
        HeadlessOptions o;
        o.demo = true;
        o.width = width;
        o.height = width == 1360 ? 860 : 700;
        HeadlessApp h(std::move(o));
        ASSERT_EQ(h->currentScreenId, ScreenDashboard);
        auto keep = h->currentScreen;
        auto* page = dynamic_cast<DashboardScreen*>(keep.get());
        ASSERT_NE(page, nullptr);
        // 1,275,000 of the default 1,000,000: celebrated once, when the counting figure got
        // there, under the demo announcement as well.
        int celebrations = 0;
        for (int i = 0; i < 150; ++i) {
            const std::wstring before = h->toasts.text;
            h.frameAfter(16);
            if (h->toasts.text != before && h->toasts.text == L"Target omzet harian tercapai! Mantap!") ++celebrations;
            if (i == 20) {
                ASSERT_TRUE(h.saveFrame("dashboard_demo_banner_" + std::to_string(width) + ".png"));
                h->session.bannerSeenMarker = h->session.bannerMarker;
            }
        }
        EXPECT_EQ(celebrations, 1);
        EXPECT_FALSE(page->loading);
        EXPECT_TRUE(page->errorText.empty());
        EXPECT_EQ(page->omsetCounter.rounded(), 1275000);
        EXPECT_EQ(page->unitsTotal, 6);
        ASSERT_EQ(page->transactions.size(), 5u);
        ASSERT_EQ(page->units.size(), 5u);
        EXPECT_EQ(page->units[4].nama, L"Racing Rig");
        ASSERT_TRUE(h.saveFrame("dashboard_demo_" + std::to_string(width) + ".png"));

        // "Segarkan" in demo mode loads the same sample and sends nothing.
        page->units.clear();
        h->onMouseMove(centre(page->refreshButtonRect));
        h->onMouseDown(centre(page->refreshButtonRect));
        EXPECT_FALSE(page->loading);
        EXPECT_FALSE(page->request);
        EXPECT_EQ(page->units.size(), 5u);
        EXPECT_EQ(h->toasts.text, L"Memperbarui data dasbor\u2026");
    }
    clearScreenMakers();
}

} // namespace
