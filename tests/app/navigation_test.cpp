// The screen factory, navigation and its transitions, module opening.
#include <typeinfo>

#include <gtest/gtest.h>

#include "app/module_catalog.h"
#include "screens/admin/module_catalog.h"
#include "app/placeholder_screen.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

// Finishes a running transition.
void settle(HeadlessApp& h) { h.run(600, 50); }

} // namespace

// Each case passes 0 as the direction, so navigate works it out from the two pages' table rows:
// moving to a lower row gives +1 (1 -> 0), to a higher row -1 (0 -> 5), and a page without a row
// gives +1.
TEST(Navigation, DirectionAndDurationFollowTheTable) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    struct Case {
        int from;
        int to;
        int direction;  // expected
        float duration;
    };
    const Case cases[] = {
        {ScreenTv, ScreenDashboard, +1, 0.34f},      // row 1 -> row 0
        {ScreenDashboard, ScreenLaporan, -1, 0.34f},  // row 0 -> row 5
        {ScreenLaporan, ScreenFokus, -1, 0.34f},      // row 5 -> row 7
        {ScreenProfil, ScreenDashboard, +1, 0.34f},   // profile is not in the table
        {ScreenDashboard, ScreenShift, +1, 0.34f},    // shift neither
        {ScreenLogin, ScreenRegister, +1, 0.46f},
        {ScreenRegister, ScreenLogin, +1, 0.46f},
        {ScreenLogin, ScreenDashboard, +1, 0.34f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        // The start page is reached through navigate as well, so that it becomes previousScreenId
        // for the checked step. Where the last case already ended on it, this call changes
        // nothing.
        h->navigate(c.from, 0);
        settle(h);
        h->navigate(c.to, 0);
        EXPECT_EQ(h->currentScreenId, c.to);
        EXPECT_EQ(h->previousScreenId, c.from);
        EXPECT_EQ(h->transitionDirection, c.direction);
        EXPECT_FLOAT_EQ(h->transition.duration, c.duration);
        EXPECT_FALSE(h->transition.done);
        // The 600 ms run outlasts the longest slide in the table, 0.46 s.
        settle(h);
        EXPECT_TRUE(h->transition.done);
        EXPECT_EQ(h->previousScreen, nullptr) << "the page left behind goes when the slide ends";
    }
    // An explicit direction is kept.
    h->navigate(ScreenTv, -1);
    EXPECT_EQ(h->transitionDirection, -1);
}

TEST(Navigation, SamePageDoesNothingButThePlaceholderIsAlwaysNew) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    // The transition has to be done before the repeated call; otherwise a done flag afterwards
    // would not show that no new slide began.
    settle(h);
    auto dashboard = h->currentScreen;
    // The count is compared with itself later, so the test does not depend on how often start-up
    // enters the dashboard.
    const int entered = pages.last[ScreenDashboard]->log.entered;
    h->navigate(ScreenDashboard, 0);
    EXPECT_EQ(h->currentScreen, dashboard);
    EXPECT_EQ(pages.last[ScreenDashboard]->log.entered, entered);
    EXPECT_TRUE(h->transition.done);

    h->navigate(ScreenPlaceholder, 0);
    // Holding this pointer keeps the first placeholder alive, so the second cannot be given the
    // same address and pass for the old one.
    auto first = h->currentScreen;
    settle(h);
    h->navigate(ScreenPlaceholder, 0);
    EXPECT_NE(h->currentScreen, first);
    EXPECT_FALSE(h->transition.done) << "the entrance plays again";
    auto* placeholder = dynamic_cast<PlaceholderScreen*>(h->currentScreen.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->title, L"Modul");
    EXPECT_EQ(placeholder->subtitle, L"");
    EXPECT_EQ(placeholder->iconId, 19);
    EXPECT_TRUE(placeholder->lines.empty());
}

// Follows one TV page through two visits. The app keeps the object between them, so tvMade stays
// at 1 while navigate adds one to entered per visit.
TEST(Navigation, TheTvPageIsOneObjectEnteredAtEveryVisit) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    EXPECT_EQ(pages.tvMade, 0) << "demo mode makes the TV page only when something needs it";
    h->navigate(ScreenTv, 0);
    auto tv = h->currentScreen;
    ASSERT_EQ(pages.tvMade, 1);
    EXPECT_EQ(tv, pages.tv);
    EXPECT_EQ(pages.tv->entered, 1);
    settle(h);
    h->navigate(ScreenDashboard, 0);
    settle(h);
    // Counted after the slide has ended, when the TV page is no longer the outgoing page. Updates
    // from here on can only come from the app running it in the background.
    const int updatesBehind = pages.tv->updates;
    h.run(100, 50);
    EXPECT_GT(pages.tv->updates, updatesBehind) << "the TV page keeps running behind other pages";
    h->navigate(ScreenTv, 0);
    EXPECT_EQ(h->currentScreen, tv);
    EXPECT_EQ(pages.tvMade, 1);
    EXPECT_EQ(pages.tv->entered, 2);
    EXPECT_EQ(h->makeScreen(ScreenTv), tv) << "the factory never calls onEnter";
    EXPECT_EQ(pages.tv->entered, 2);
}

// The login page's maker answers for codes that name no page, zero and negative ones included. The
// dashboard at the end shows that a known code still gets its own page.
TEST(Navigation, UnknownCodesGiveTheLoginPage) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    for (int code : {0, 9, 15, 99, -1}) {
        SCOPED_TRACE(code);
        auto page = h->makeScreen(code);
        auto* rec = dynamic_cast<RecordingPage*>(page.get());
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->name, "page0");
    }
    auto dashboard = dynamic_cast<RecordingPage*>(h->makeScreen(ScreenDashboard).get());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->name, "page1");
}

TEST(Navigation, PagesWithoutTheirSubsystemOpenThePlaceholder) {
    // The makers are shared state outside the app object, so they are emptied before the app is
    // built. The TV page is the exception below: it is still a real TvControlPage, with an empty
    // unit list.
    clearScreenMakers();
    HeadlessApp h({.demo = true});
    for (int code : {1, 3, 4, 5, 6, 7, 8, 13, 14}) {
        auto page = h->makeScreen(code);
        EXPECT_NE(dynamic_cast<PlaceholderScreen*>(page.get()), nullptr) << code;
    }
    auto* tv = dynamic_cast<TvControlPage*>(h->makeScreen(ScreenTv).get());
    ASSERT_NE(tv, nullptr);
    EXPECT_TRUE(tv->unitSummaries().empty());
}

TEST(Navigation, AClickDuringATransitionIsIgnored) {
    RecordingPages pages;
    HeadlessApp h({.demo = true});
    settle(h);
    h->navigate(ScreenLaporan, 0);
    auto report = pages.last[ScreenLaporan];
    // One 50 ms frame leaves the 0.34 s slide still running when the presses arrive.
    h.frameAfter(50);
    h->onMouseDown(Vec2(700, 500));
    h->onMouseDown(Vec2(100, 200));  // on the sidebar, too
    EXPECT_TRUE(report->log.events.empty());
    EXPECT_EQ(h->currentScreenId, ScreenLaporan);
    // An empty layer name means that no input layer took either press, so they were dropped before
    // being handed out.
    EXPECT_STREQ(h->lastInputLayer, "");
    // A release is not blocked.
    h->onMouseUp(Vec2(700, 500));
    // The list holds the release alone, which also shows that the two presses were not queued for
    // later.
    EXPECT_EQ(report->log.events, std::vector<std::string>{"up"});
    settle(h);
    // The same point now reaches the page, so the earlier silence came from the transition and not
    // from the position.
    h->onMouseDown(Vec2(700, 500));
    EXPECT_EQ(report->log.events.back(), "down");
}

TEST(Navigation, ModulesOpenTheirOwnPageOrTheGenericOne) {
    RecordingPages pages;
    // Records which maker ran and the module index it was given, in call order, so one comparison
    // covers both the choice of maker and the number of pages made.
    std::vector<std::pair<std::string, int>> made;
    registerModulePageMaker(L"Chat TV", [&](App&, int i) {
        made.push_back({"chat-tv", i});
        return std::make_shared<RecordingPage>("chat-tv");
    });
    registerModulePageMaker(L"Stok & Supplier", [&](App&, int i) {
        made.push_back({"stock", i});
        return std::make_shared<RecordingPage>("stock");
    });
    // Takes the modules that have no maker under their own title; here Voucher, at index 2, ends
    // up with it.
    registerListPageMaker([&](App&, int i) {
        made.push_back({"list", i});
        return std::make_shared<RecordingPage>("list");
    });
    HeadlessApp h({.demo = true});
    settle(h);

    h->openModuleByName(L"Chat TV");
    EXPECT_EQ(h->currentScreenId, ScreenModule);
    EXPECT_EQ(h->moduleIndex, 15);
    EXPECT_FLOAT_EQ(h->transition.duration, 0.32f);
    EXPECT_EQ(h->transitionDirection, 1);
    // The next openings follow without settling: a running slide blocks presses, not openings made
    // through these calls.
    h->openModuleByName(L"Stok & Supplier");
    h->openModuleByName(L"Voucher");
    h->openModule(2);  // the same module again: made anew
    h->openModuleByName(L"voucher");  // titles match exactly
    // Neither the lower-case title nor the empty one finds a module, so nothing is added to the
    // record and moduleIndex keeps the 2 of the last successful opening.
    h->openModuleByName(L"");
    const std::vector<std::pair<std::string, int>> want = {
        {"chat-tv", 15}, {"stock", 16}, {"list", 2}, {"list", 2}};
    EXPECT_EQ(made, want);
    EXPECT_EQ(h->moduleIndex, 2);
}

TEST(Catalogue, SeventeenModulesInTheirOrder) {
    registerModuleCatalog();
    const auto& c = shellModules();
    ASSERT_EQ(c.size(), 17u);
    // Repeated calls return the same list object, not a fresh copy.
    EXPECT_EQ(&c, &shellModules());
    EXPECT_EQ(c[0].title, L"Paket & Harga");
    EXPECT_EQ(c[10].title, L"F&B \u2014 Pesanan QR");
    EXPECT_EQ(c[12].subtitle, L"Catat kas keluar & biaya operasional");
    EXPECT_EQ(c[12].icon, 20);
    // Colour channels are bytes scaled to 0..1: 0xE0 is 224, and 224 / 255 is about 0.878.
    EXPECT_FLOAT_EQ(c[12].accent.r, 0xE0 / 255.0f);
    EXPECT_FLOAT_EQ(c[12].accent.a, 1.0f);
    EXPECT_EQ(c[16].title, L"Stok & Supplier");
    EXPECT_EQ(moduleIndexOf(L"Chat TV"), 15);
    EXPECT_EQ(moduleIndexOf(L"Tidak Ada"), -1);
}
