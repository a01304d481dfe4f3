// The top bar's button thresholds, the sidebar's entry list and badges, the content
// rectangle.
#include <cmath>

#include <gtest/gtest.h>

#include "app/module_catalog.h"
#include "recorded_shell.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

// The identity column's width for the demo operator, as the top bar measures it.
float identityWidth(App& app) {
    // The strings, sizes and weights have to match what the top bar draws for the demo operator,
    // because the width tests below derive their window sizes from this result.
    const float shop = app.renderer.measureText(L"Kendara Game Center", TextStyle(9.5f, 500), 4096).x;
    const float name = app.renderer.measureText(L"Kasir Demo", TextStyle(12, 700), 4096).x;
    // The wider line plus 6 px sets the column, capped at 220 px so a long name cannot push the
    // buttons further left.
    return std::min(std::max(shop, name) + 6, 220.0f);
}

struct Buttons {
    bool search, currency, lock, assistant, mute;
};

// A button the bar has no room for is recognised by its empty rectangle, so a frame must have laid
// out the bar before this is called.
Buttons shown(App& app) {
    return {!app.topBar.searchBox.isEmpty(), !app.topBar.currencyButton.isEmpty(), !app.topBar.lockButton.isEmpty(),
            !app.topBar.assistantButton.isEmpty(), !app.topBar.muteButton.isEmpty()};
}

} // namespace

TEST(TopBar, ButtonsGiveWayFromTheLeftAtTheirThresholds) {
    float c = 0;
    {
        // The width depends on the texts and not on the window, so one app of the default size
        // serves for all the steps; it is gone before the next app is made.
        HeadlessApp probe({.demo = true});
        c = identityWidth(probe.app());
    }
    // x0 = W - 30 - c; each button needs its left edge beyond its threshold.
    struct Step {
        float x0Limit;  // the button shows when x0 is above this
        Buttons above;
        Buttons atOrBelow;
    };
    // Each sum is the button's distance left of x0 plus the limit for its left edge: search stands
    // at x0 - 250 and needs more than 584, hence x0 above 834. The limits fall from step to step,
    // and the state below one step is the state above the next.
    const Step steps[] = {
        {610 + 464, {true, true, true, true, true}, {true, true, true, true, false}},     // sound
        {526 + 504, {true, true, true, true, false}, {true, true, true, false, false}},   // assistant
        {410 + 514, {true, true, true, false, false}, {true, true, false, false, false}}, // lock
        {334 + 514, {true, true, false, false, false}, {true, false, false, false, false}},  // currency
        {250 + 584, {true, false, false, false, false}, {false, false, false, false, false}}, // search
    };
    for (const Step& s : steps) {
        // The smallest whole width that puts x0 strictly above the limit; one pixel less puts x0
        // at or below it. With c = 100.5 and the limit 834 the sum is 964.5, so 965 gives x0 =
        // 834.5 (shown) and 964 gives 833.5 (hidden).
        const int wAbove = static_cast<int>(std::floor(s.x0Limit + 30 + c)) + 1;
        const int wBelow = static_cast<int>(std::floor(s.x0Limit + 30 + c));
        for (int w : {wAbove, wBelow}) {
            SCOPED_TRACE("width " + std::to_string(w));
            HeadlessApp h({.width = w, .height = 760, .demo = true});
            h.frameAfter(16);
            const Buttons want = w == wAbove ? s.above : s.atOrBelow;
            const Buttons got = shown(h.app());
            EXPECT_EQ(got.search, want.search);
            EXPECT_EQ(got.currency, want.currency);
            EXPECT_EQ(got.lock, want.lock);
            EXPECT_EQ(got.assistant, want.assistant);
            EXPECT_EQ(got.mute, want.mute);
            // The page area must not depend on which buttons fit: it starts at 230, leaves 26 px
            // free on the right and runs from 118 down to the window's bottom edge.
            const Rect content = h->contentRect();
            EXPECT_FLOAT_EQ(content.x, 230);
            EXPECT_FLOAT_EQ(content.y, 118);
            EXPECT_FLOAT_EQ(content.w, w - 256.0f);
            EXPECT_FLOAT_EQ(content.h, 760 - 118.0f);
        }
    }
}

TEST(TopBar, AHiddenButtonsPlaceReachesThePage) {
    // Declared before the app, so it is in place when pages are created and is destroyed after the
    // app.
    RecordingPages pages;
    HeadlessApp h({.width = 960, .height = 720, .demo = true});
    h.run(700, 50);
    // At width 960, x0 is 930 - c, so the search box is hidden once c reaches 96. Without these
    // checks the press below could land on a real button and prove nothing.
    ASSERT_TRUE(h->topBar.searchBox.isEmpty());
    ASSERT_TRUE(h->topBar.muteButton.isEmpty());
    // Where the search box would stand.
    const float x0 = 960 - 30 - identityWidth(h.app());
    // 80 px inside the missing box. At y 50 the point lies above the content rectangle, yet the
    // press must still reach the page.
    const Vec2 where(x0 - 250 + 80, 50);
    auto page = pages.last[ScreenDashboard];
    h->onMouseDown(where);
    EXPECT_STREQ(h->lastInputLayer, "page");
    EXPECT_EQ(page->log.events.back(), "down");
    EXPECT_FALSE(h->palette.isOpen);
    h.saveFrame("topbar_960.png");
}

TEST(Sidebar, EntriesGroupsAndBadges) {
    HeadlessApp h({.demo = true});
    std::vector<std::wstring> labels;
    for (const SidebarItem& item : h->sidebar.items) labels.push_back(item.label);
    const std::vector<std::wstring> want = {
        L"OPERASIONAL", L"Dasbor", L"Kontrol TV", L"Denah Rental", L"Mode Fokus", L"Transaksi", L"Tutup Shift",
        L"F&B", L"Laporan", L"Pengeluaran", L"MASTER DATA", L"Paket & Harga", L"Kategori Unit", L"Voucher",
        L"Booking", L"Member & Saldo", L"Loyalitas & Poin", L"Unit Sewa", L"Stok & Supplier",
        L"KOMUNIKASI & SISTEM", L"Chat Pelanggan", L"Notifikasi", L"Operator & Akses", L"Pesanan QR",
        L"Perangkat Tuya", L"Log Aktivitas", L"Chat TV", L"Profil & Pengaturan"};
    EXPECT_EQ(labels, want);
    EXPECT_EQ(h->sidebar.itemAnims.size(), h->sidebar.items.size());

    // The first row with the label wins. A missing label throws, which fails the test instead of
    // returning a dangling reference.
    auto find = [&](const std::wstring& label) -> const SidebarItem& {
        for (const SidebarItem& i : h->sidebar.items)
            if (i.label == label) return i;
        throw std::runtime_error("no entry");
    };
    // Module indexes do not follow the sidebar's order: index 12 is listed well before index 10.
    EXPECT_EQ(find(L"Pengeluaran").moduleIndex, 12);
    EXPECT_EQ(find(L"Pengeluaran").icon, IconMoney);
    EXPECT_EQ(find(L"Pesanan QR").moduleIndex, 10);
    EXPECT_EQ(find(L"Chat TV").icon, IconTv);
    EXPECT_EQ(find(L"MASTER DATA").kind, SidebarRow::Header);
    EXPECT_EQ(find(L"MASTER DATA").icon, IconBox);
    EXPECT_EQ(find(L"Profil & Pengaturan").screenId, ScreenProfil);

    // The values go in by position, so they depend on the field order of the struct. All six
    // differ, so a row reading the wrong field shows up; the 9 must appear on none of the rows
    // checked here.
    h->session.badges = {120, 7, 4, 3, 2, 9};
    EXPECT_EQ(h->sidebar.badgeCount(find(L"Kontrol TV"), h->session.badges), 120);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"Booking"), h->session.badges), 7);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"Pesanan QR"), h->session.badges), 4);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"Chat Pelanggan"), h->session.badges), 3);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"Chat TV"), h->session.badges), 2);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"F&B"), h->session.badges), 0);
    EXPECT_EQ(h->sidebar.badgeCount(find(L"OPERASIONAL"), h->session.badges), 0);
    // The cap belongs to the label alone: badgeCount still returns 120 above, and the text changes
    // from 100 upwards.
    EXPECT_EQ(countLabel(99), L"99");
    EXPECT_EQ(countLabel(100), L"99+");
    EXPECT_EQ(countLabel(0), L"0");
    h.run(1600, 50);
    h.saveFrame("sidebar_badges.png");
}

TEST(Sidebar, ScrollsWithinItsContentAndShowsEveryRowItCan) {
    HeadlessApp h({.width = 1100, .height = 700, .demo = true});
    h.frameAfter(16);
    EXPECT_FLOAT_EQ(h->sidebar.viewHeight, 700 - 216.0f);
    EXPECT_GT(h->sidebar.contentHeight, h->sidebar.viewHeight);
    // The view loses 76 px at the top and 140 px at the bottom, the 216 above. Clickable rows must
    // stay within 76 to 560, or they would take clicks outside the list.
    for (const HitRect& hit : h->sidebar.hits) {
        EXPECT_GE(hit.rect.y, 76);
        EXPECT_LE(hit.rect.bottom(), 700 - 140.0f);
    }
    // 40 steps of 68 ask for 2720 px, more than the list can scroll, so the target has to stop at
    // its end. The pointer is put over the sidebar first so that the wheel goes there.
    for (int i = 0; i < 40; ++i) {
        h->mousePos = Vec2(100, 300);
        h->onWheel(68);
    }
    // The visible offset eases towards the target, so it needs time to arrive and is compared with
    // a tolerance of 1 px.
    h.run(1500, 50);
    EXPECT_FLOAT_EQ(h->sidebar.scrollTarget, h->sidebar.contentHeight - h->sidebar.viewHeight);
    EXPECT_NEAR(h->sidebar.scroll, h->sidebar.scrollTarget, 1.0f);
    // The last entry is reachable now.
    bool lastShown = false;
    // A hit's id is the row's index in items, headers included.
    for (const HitRect& hit : h->sidebar.hits)
        lastShown |= hit.id == static_cast<int>(h->sidebar.items.size()) - 1;
    EXPECT_TRUE(lastShown);
    h.saveFrame("sidebar_scrolled.png");
}

TEST(TopBar, NamesFallBackWhenEmpty) {
    {
        HeadlessApp h({.demo = true});
        Operator op;
        op.username = L"tanpa-nama";
        h->setSession(L"demo", op);
        h.run(1600, 50);
        EXPECT_TRUE(h.saveFrame("topbar_unnamed_operator.png"));
    }

    // The identity column: the name at y 32, the shop under it at y 50, the initial in the
    // avatar; x0 = W - 30 - c, with c the wider of the two texts plus 6 (fixed metrics:
    // every character is half its size wide).
    struct Case {
        std::wstring displayName, rentalName;
        std::wstring name, shop, initial;
    };
    // With no display name the initial is "?", not the "O" of the fallback name.
    const Case cases[] = {
        {L"", L"", L"Operator", L"Rilo Billing", L"?"},
        {L"Sari", L"Warung Game", L"Sari", L"Warung Game", L"S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        RecordedShell shell(1360, 860);
        Operator op;
        op.username = L"tanpa-nama";
        op.displayName = c.displayName;
        op.rentalName = c.rentalName;
        shell.h->app().setSession(L"demo", op);
        shell.frame(1600);
        // For the first case "Operator" is 8 * 6 = 48 and "Rilo Billing" 12 * 4.75 = 57, so the
        // width is 63 and x0 is 1267. Both cases stay far below the 220 cap, which is therefore
        // left out.
        const float width = std::max(12 * 0.5f * c.name.size(), 9.5f * 0.5f * c.shop.size()) + 6;
        const float x0 = 1360 - 30 - width;
        const auto texts = shell.texts();
        const probe::DrawnText* name = textAt(texts, x0, 32);
        const probe::DrawnText* shop = textAt(texts, x0, 50);
        const probe::DrawnText* initial = textAt(texts, x0 - 60, 35);
        // The lookups go by position, so a wrong column width also ends here, before the pointers
        // are read.
        ASSERT_NE(name, nullptr);
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(initial, nullptr);
        EXPECT_EQ(name->text, c.name);
        EXPECT_EQ(shop->text, c.shop);
        EXPECT_EQ(initial->text, c.initial);
        // The login name must not stand in for a missing display name anywhere in the frame.
        for (const probe::DrawnText& t : texts) EXPECT_EQ(t.text.find(L"tanpa-nama"), std::wstring::npos);
    }
}
