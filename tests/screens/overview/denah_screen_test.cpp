// The floor plan driven through the shell: arranging cards and keeping their places in
// denah.json, the popover (its side, its toggling, the palette's focus) and its quick
// actions leaving a pending TV action, and pictures of the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screens/overview/denah_screen.h"
#include "unit_pages_fixture.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<TvUnitSummary> threeUnits() {
    return {listedUnit(1, L"PS 1", L"active", 3600, L"Budi"), listedUnit(2, L"PS 2", L"paused", 900, L"Sinta"),
            listedUnit(3, L"PS 3", L"available")};
}

const DenahCardHit* cardOf(const DenahScreen& d, int64_t id) {
    for (const DenahCardHit& c : d.cardHits)
        if (c.unitId == id) return &c;
    return nullptr;
}

const DenahButtonHit* buttonOf(const DenahScreen& d, int action) {
    for (const DenahButtonHit& b : d.buttonHits)
        if (b.action == action) return &b;
    return nullptr;
}

} // namespace

TEST(DenahScreen, ArrangedLayoutIsKeptAcrossVisitsAndResetReturnsTheGrid) {
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    shop.open(ScreenDenah);
    const std::string file = shop.h->home().appData() + "/denah.json";
    DenahScreen* d = &shop.page<DenahScreen>();
    ASSERT_EQ(d->cardHits.size(), 3u);
    const Rect gridCard3 = cardOf(*d, 3)->rect;

    shop.click(centreOf(d->arrangeButtonRect));
    ASSERT_TRUE(d->arrangeMode);
    ASSERT_TRUE(d->selectedUnitId == 0 && d->popoverCloseRect.isEmpty());
    ASSERT_TRUE(shop.h->saveFrame("denah_arrange_mode.png"));

    // Drag unit 2 by its middle and let go far outside the window, below and right of it.
    const Vec2 grip = centreOf(cardOf(*d, 2)->rect);
    shop.app().onMouseMove(grip);
    shop.app().onMouseDown(grip);
    EXPECT_EQ(d->dragUnitId, 2);
    shop.app().onMouseMove(Vec2(700, 500));
    shop.h->frameAfter(16);
    EXPECT_EQ(d->cardHits.back().unitId, 2);  // the dragged card is drawn on top
    shop.app().onMouseUp(Vec2(5000, 5000));
    EXPECT_EQ(d->dragUnitId, 0);
    // Every listed unit got its place, not only the dragged one.
    EXPECT_EQ(readText(file), "{\"1\":\"0.0000,0.0000\",\"2\":\"1.0000,1.0000\",\"3\":\"1.0000,0.0000\"}");

    std::filesystem::remove(file);  // leaving arrange mode writes nothing
    shop.click(centreOf(d->arrangeButtonRect));
    EXPECT_FALSE(d->arrangeMode);
    EXPECT_EQ(shop.app().toasts.text, L"Tata letak denah disimpan.");
    EXPECT_FALSE(std::filesystem::exists(file));
    d->saveLayout();

    // A new visit reads the file: unit 2 stands at the bottom-right corner of the placement area.
    shop.open(ScreenDashboard);
    shop.open(ScreenDenah);
    d = &shop.page<DenahScreen>();
    const Rect card2 = cardOf(*d, 2)->rect;
    EXPECT_FLOAT_EQ(card2.x, d->mapRect.right() - 20 - kDenahCardWidth);
    EXPECT_NEAR(card2.bottom(), d->mapRect.bottom() - 16, 4.5);  // the hover lift may raise it by up to 4

    // "Susun ulang": every card back on the grid and an empty object in the file.
    shop.click(centreOf(d->arrangeButtonRect));
    shop.click(centreOf(d->resetButtonRect));
    EXPECT_TRUE(d->layout.empty());
    EXPECT_EQ(readText(file), "{}");
    shop.h->frameAfter(16);
    EXPECT_FLOAT_EQ(cardOf(*d, 3)->rect.x, gridCard3.x);
}

TEST(DenahScreen, AFailedSaveIsReportedInsteadOfSaved) {
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    // A folder where the file should be: it can be neither read nor replaced.
    std::filesystem::create_directories(shop.h->home().appData() + "/denah.json");
    shop.open(ScreenDenah);
    DenahScreen& d = shop.page<DenahScreen>();
    EXPECT_TRUE(d.layout.empty());
    shop.click(centreOf(d.arrangeButtonRect));
    const Vec2 grip = centreOf(cardOf(d, 1)->rect);
    shop.app().onMouseMove(grip);
    shop.app().onMouseDown(grip);
    shop.app().onMouseUp(Vec2(grip.x + 300, grip.y));
    EXPECT_EQ(shop.app().toasts.text, L"Tata letak denah gagal disimpan ke file denah.json.");
    EXPECT_EQ(d.layout.size(), 3u);  // the change still holds on this visit
    shop.click(centreOf(d.arrangeButtonRect));
    EXPECT_EQ(shop.app().toasts.text, L"Tata letak denah gagal disimpan ke file denah.json.");
    EXPECT_TRUE(shop.app().toasts.isError);
}

TEST(DenahScreen, PopoverStandsOnTheHalfAwayFromItsCard) {
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    std::filesystem::create_directories(shop.h->home().appData());
    // Unit 1 at the right edge, unit 2 exactly in the middle, unit 3 at the left edge.
    std::ofstream(shop.h->home().appData() + "/denah.json")
        << "{\"1\":\"1.0000,0.0000\",\"2\":\"0.5000,0.5000\",\"3\":\"0.0000,1.0000\"}";
    shop.open(ScreenDenah);
    DenahScreen& d = shop.page<DenahScreen>();
    struct Case {
        int64_t unit;
        bool atLeft;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.unit);
        shop.click(centreOf(cardOf(d, c.unit)->rect));
        ASSERT_EQ(d.selectedUnitId, c.unit);
        shop.h->run(400, 16);  // past the slide-in
        const float x = d.popoverCloseRect.x - 256;
        EXPECT_FLOAT_EQ(x, c.atLeft ? d.mapRect.x + 16 : d.mapRect.right() - 290 - 16);
    }
    ASSERT_TRUE(shop.h->saveFrame("denah_popover.png"));
    // The selected card again closes it; empty panel space closes it and is not handled.
    shop.click(centreOf(cardOf(d, 3)->rect));
    EXPECT_EQ(d.selectedUnitId, 0);
    EXPECT_TRUE(d.popoverCloseRect.isEmpty());
    shop.click(centreOf(cardOf(d, 2)->rect));
    shop.click(centreOf(cardOf(d, 1)->rect));
    EXPECT_EQ(d.selectedUnitId, 1);
    EXPECT_LT(d.popoverClock, 0.1f);  // the entrance plays again for the new card
    const Vec2 empty(d.mapRect.x + 300, d.mapRect.bottom() - 30);
    EXPECT_FALSE(d.onMouseDown(shop.app(), empty));
    EXPECT_EQ(d.selectedUnitId, 0);
    shop.click(centreOf(cardOf(d, 1)->rect));
    shop.click(centreOf(d.popoverCloseRect));
    EXPECT_EQ(d.selectedUnitId, 0);
}

TEST(DenahScreen, PaletteFocusOpensThePopoverOnce) {
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    shop.app().denahFocusUnitId = 2;
    shop.open(ScreenDenah);
    DenahScreen& d = shop.page<DenahScreen>();
    EXPECT_EQ(d.selectedUnitId, 2);
    EXPECT_EQ(shop.app().denahFocusUnitId, 0);
    EXPECT_FALSE(d.popoverCloseRect.isEmpty());
    EXPECT_NE(buttonOf(d, DenahOpenTv), nullptr);
    EXPECT_NE(buttonOf(d, DenahStopAndPay), nullptr);
    EXPECT_EQ(buttonOf(d, DenahExtend30), nullptr);
}

TEST(DenahScreen, QuickActionsLeaveAPendingTvAction) {
    struct Case {
        int64_t unit;
        int action;
        const wchar_t* request;  // "" = no request
        int minutes;
        int screenAfter;
        const wchar_t* toast;  // "" = none
    };
    const Case cases[] = {
        // The TV page says what it did once it has done it; the press itself says nothing.
        {1, DenahExtend30, L"extend", 30, ScreenDenah, L""},
        {1, DenahExtend60, L"extend", 60, ScreenDenah, L""},
        {1, DenahStopAndPay, L"stop", 0, ScreenTv, L""},
        {2, DenahStopAndPay, L"stop", 0, ScreenTv, L""},
        {2, DenahOpenTv, L"", 0, ScreenTv, L""},
        {3, DenahStart, L"start", 0, ScreenTv, L""},
    };
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << "/" << c.action);
        shop.app().tv.waiting.clear();
        shop.app().toasts.text.clear();
        shop.h->assistant().widget.reaction = 0;
        shop.app().denahFocusUnitId = c.unit;
        shop.open(ScreenDenah);
        DenahScreen& d = shop.page<DenahScreen>();
        const DenahButtonHit* b = buttonOf(d, c.action);
        ASSERT_NE(b, nullptr);
        shop.click(centreOf(b->rect));
        const float reaction = shop.h->assistant().widget.reaction;  // it fades within 1.4 s
        shop.h->run(800, 16);
        EXPECT_EQ(shop.app().currentScreenId, c.screenAfter);
        if (*c.request) {
            ASSERT_EQ(shop.app().tv.waiting.size(), 1u);
            const PendingTvAction& a = shop.app().tv.waiting.front();
            EXPECT_EQ(a.unitId, c.unit);
            EXPECT_EQ(a.unitName, L"PS " + std::to_wstring(c.unit));
            EXPECT_EQ(a.action, c.request);
            EXPECT_EQ(a.minutes, c.minutes);
            // The status the popover showed travels with the request.
            std::wstring drawn;
            for (const TvUnitSummary& u : shop.tv->units)
                if (u.unitId == c.unit) drawn = u.status;
            EXPECT_EQ(a.expectedStatus, drawn);
            EXPECT_FALSE(drawn.empty());
        } else {
            EXPECT_TRUE(shop.app().tv.waiting.empty());
        }
        EXPECT_EQ(shop.app().toasts.text, c.toast);
        EXPECT_EQ(reaction > 0.5f, std::wstring(c.request) == L"extend");
    }
}

TEST(DenahScreen, ActionsUseTheListAsItIsAtTheClick) {
    UnitPagesShop shop;
    shop.setUnits(threeUnits());
    shop.app().denahFocusUnitId = 1;
    shop.open(ScreenDenah);
    DenahScreen& d = shop.page<DenahScreen>();
    const Rect plus30 = buttonOf(d, DenahExtend30)->rect;

    // Renamed since the frame was drawn: the request is for the unit the button was drawn
    // for (its id and the status drawn), named as it is now.
    std::vector<TvUnitSummary> renamed = threeUnits();
    renamed[0].name = L"PS 1 VIP";
    renamed[0].status = L"available";
    shop.tv->units = renamed;
    d.update(shop.app(), 0.016f);
    EXPECT_TRUE(d.onMouseDown(shop.app(), centreOf(plus30)));
    ASSERT_EQ(shop.app().tv.waiting.size(), 1u);
    EXPECT_EQ(shop.app().tv.waiting.front().unitName, L"PS 1 VIP");
    EXPECT_EQ(shop.app().tv.waiting.front().unitId, 1);
    EXPECT_EQ(shop.app().tv.waiting.front().expectedStatus, threeUnits()[0].status);

    // Gone from the list: the still-drawn button takes the click and does nothing.
    shop.app().tv.waiting.clear();
    shop.tv->units = {threeUnits()[1], threeUnits()[2]};
    d.update(shop.app(), 0.016f);
    EXPECT_TRUE(d.onMouseDown(shop.app(), centreOf(plus30)));
    EXPECT_TRUE(shop.app().tv.waiting.empty());
    EXPECT_EQ(d.selectedUnitId, 1);
    shop.h->frameAfter(16);
    EXPECT_TRUE(d.popoverCloseRect.isEmpty());  // no popover while its unit is missing
    EXPECT_TRUE(d.buttonHits.empty());
}

TEST(DenahScreen, EmptyListShowsTheLoadingPanel) {
    UnitPagesShop shop;
    shop.open(ScreenDenah);
    DenahScreen& d = shop.page<DenahScreen>();
    EXPECT_TRUE(d.cardHits.empty());
    EXPECT_FALSE(d.onMouseDown(shop.app(), centreOf(d.mapRect)));
    ASSERT_TRUE(shop.h->saveFrame("denah_loading.png"));
    EXPECT_GT(shop.h->nonUniformFraction(), 0.01);
}

TEST(DenahScreen, PaletteUnitResultOpensThePlanWithThatUnitInFocus) {
    UnitPagesShop shop;
    std::vector<TvUnitSummary> units = threeUnits();
    units.push_back(listedUnit(44, L"Racing Rig", L"active", 260, L"Agus"));
    shop.setUnits(units);
    const auto pick = [&](const std::wstring& query) {
        shop.app().onKeyDown('K', true, false);
        shop.h->frameAfter(16);
        for (wchar_t ch : query) shop.app().onChar(ch);
        shop.h->frameAfter(16);
        shop.app().onKeyDown(0x0D, false, false);
        shop.h->run(1200, 16);
    };
    pick(L"racing");
    ASSERT_EQ(shop.app().currentScreenId, ScreenDenah);
    DenahScreen* d = &shop.page<DenahScreen>();
    EXPECT_EQ(d->selectedUnitId, 44);
    EXPECT_NE(buttonOf(*d, DenahExtend30), nullptr);

    // Picked again while the plan shows: a fresh plan takes the new focus.
    pick(L"ps 3");
    d = &shop.page<DenahScreen>();
    EXPECT_EQ(d->selectedUnitId, 3);
    EXPECT_NE(buttonOf(*d, DenahStart), nullptr);
    EXPECT_EQ(shop.app().denahFocusUnitId, 0);
}
