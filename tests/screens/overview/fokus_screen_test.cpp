// Focus mode: the urgency order, the columns by width, the big buttons per status and what
// they request, the wheel's clamp, and a picture of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/overview/fokus_screen.h"
#include "unit_pages_fixture.h"

namespace {

TvUnitSummary openBilling(int64_t id, std::wstring name) {
    TvUnitSummary u = listedUnit(id, std::move(name), L"active", 0, L"Rudi");
    u.openBilling = true;
    u.openBillingElapsed = 4000;
    return u;
}

std::vector<int64_t> idsOf(const std::vector<TvUnitSummary>& units) {
    std::vector<int64_t> ids;
    for (const TvUnitSummary& u : units) ids.push_back(u.unitId);
    return ids;
}

} // namespace

TEST(FokusOrder, MostUrgentFirstAndTiesKeepTheListOrder) {
    const std::vector<TvUnitSummary> list = {
        listedUnit(1, L"Siap A", L"available", 0),
        listedUnit(2, L"Jeda", L"paused", 100),
        listedUnit(3, L"Hampir 120", L"active", 120),
        listedUnit(4, L"Main", L"active", 4000),
        listedUnit(5, L"Habis", L"active", 0),
        listedUnit(6, L"Hampir 45", L"active", 45),
        listedUnit(7, L"Siap B", L"available", 0),
        openBilling(8, L"Open"),
        listedUnit(9, L"Habis lama", L"active", -30),
        listedUnit(10, L"Main 600", L"active", 600),
    };
    // Time up (the longer overdue first), almost up by seconds left, playing by seconds
    // left (open billing counts 0), paused, then the ready units in list order.
    EXPECT_EQ(idsOf(fokusOrder(list)), (std::vector<int64_t>{9, 5, 6, 3, 8, 10, 4, 2, 1, 7}));
    EXPECT_FALSE(fokusUrgencyLess(list[0], list[6]));
    EXPECT_FALSE(fokusUrgencyLess(list[6], list[0]));
}

TEST(FokusLayout, ColumnsAtTheThresholdAndTheScrollLimit) {
    EXPECT_EQ(fokusColumns(1249), 2);
    EXPECT_EQ(fokusColumns(1249.9f), 2);
    EXPECT_EQ(fokusColumns(1250), 3);
    // Rows of 228 px against the room between the grid's top and 14 px above the bottom.
    EXPECT_FLOAT_EQ(fokusMaxScroll(4, 2, 800, 100), 0);        // 456 fit in 686
    EXPECT_FLOAT_EQ(fokusMaxScroll(7, 2, 800, 100), 912 - 686);
    EXPECT_FLOAT_EQ(fokusMaxScroll(7, 3, 800, 100), 0);        // 684 fit in 686
}

TEST(FokusScreen, ButtonsPerStatusAndTheirRequests) {
    UnitPagesShop shop;
    shop.setUnits({listedUnit(1, L"PS 1", L"available"), listedUnit(2, L"PS 2", L"paused", 900, L"Sinta"),
                   listedUnit(3, L"PS 3", L"active", 200, L"Budi")});
    shop.open(ScreenFokus);
    FokusScreen& f = shop.page<FokusScreen>();
    // Drawn in urgency order: PS 3 (almost up), PS 2 (paused), PS 1 (ready).
    std::vector<std::pair<int64_t, int>> drawn;
    for (const FokusHit& h : f.hits) drawn.emplace_back(h.unitId, h.action);
    EXPECT_EQ(drawn, (std::vector<std::pair<int64_t, int>>{
                         {3, FokusExtend30}, {3, FokusStop}, {2, FokusOpenTv}, {2, FokusStop}, {1, FokusStart}}));
    // Two half-width buttons side by side; the ready unit's one spans the card.
    EXPECT_FLOAT_EQ(f.hits[0].rect.w, f.hits[1].rect.w);
    EXPECT_GT(f.hits[4].rect.w, 2 * f.hits[0].rect.w);
    ASSERT_TRUE(shop.h->saveFrame("fokus_mode.png"));

    struct Case {
        size_t hit;
        const wchar_t* request;
        int minutes;
        int screenAfter;
        const wchar_t* toast;
    };
    const Case cases[] = {
        // The TV page says what it did once it has done it; the press itself says nothing.
        {0, L"extend", 30, ScreenFokus, L""},
        {1, L"stop", 0, ScreenTv, L""},
        {2, L"", 0, ScreenTv, L""},
        {3, L"stop", 0, ScreenTv, L""},
        {4, L"start", 0, ScreenTv, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        shop.app().tv.waiting.clear();
        shop.app().toasts.text.clear();
        shop.h->assistant().widget.reaction = 0;
        shop.open(ScreenFokus);
        FokusScreen& page = shop.page<FokusScreen>();
        ASSERT_EQ(page.hits.size(), 5u);
        const FokusHit hit = page.hits[c.hit];
        shop.click(centreOf(hit.rect));
        const float reaction = shop.h->assistant().widget.reaction;  // it fades within 1.4 s
        shop.h->run(800, 16);
        EXPECT_EQ(shop.app().currentScreenId, c.screenAfter);
        if (*c.request) {
            ASSERT_EQ(shop.app().tv.waiting.size(), 1u);
            const PendingTvAction& a = shop.app().tv.waiting.front();
            EXPECT_EQ(a.unitId, hit.unitId);
            EXPECT_EQ(a.unitName, hit.unitName);
            EXPECT_EQ(a.action, c.request);
            EXPECT_EQ(a.minutes, c.minutes);
            EXPECT_EQ(a.expectedStatus, hit.status) << "the status the card showed travels with it";
            EXPECT_FALSE(hit.status.empty());
        } else {
            EXPECT_TRUE(shop.app().tv.waiting.empty());
        }
        EXPECT_EQ(shop.app().toasts.text, c.toast);
        EXPECT_EQ(reaction > 0.5f, std::wstring(c.request) == L"extend");
    }

    // A click between the buttons is not handled; the cards themselves are not clickable.
    shop.open(ScreenFokus);
    FokusScreen& page = shop.page<FokusScreen>();
    const Rect a = page.hits[0].rect;
    EXPECT_FALSE(page.onMouseDown(shop.app(), Vec2(a.right() + 6, a.centerY())));
    EXPECT_FALSE(page.onMouseDown(shop.app(), Vec2(a.x + 10, a.y - 60)));
}

TEST(FokusScreen, TheWheelScrollsOnlyWhenTheCardsDoNotFit) {
    UnitPagesShop shop;
    shop.setUnits({listedUnit(1, L"PS 1", L"available"), listedUnit(2, L"PS 2", L"available")});
    shop.open(ScreenFokus);
    FokusScreen& f = shop.page<FokusScreen>();
    f.onWheel(shop.app(), -68);  // one notch towards the user
    EXPECT_FLOAT_EQ(f.scrollTarget, 40.8f);
    shop.h->frameAfter(16);
    EXPECT_FLOAT_EQ(f.scrollTarget, 0);

    std::vector<TvUnitSummary> many;
    for (int i = 1; i <= 12; ++i) many.push_back(listedUnit(i, L"PS " + std::to_wstring(i), L"available"));
    shop.setUnits(many);
    shop.h->run(300, 16);
    for (int i = 0; i < 40; ++i) f.onWheel(shop.app(), -68);
    shop.h->run(2000, 16);
    const Rect c = shop.app().contentRect();
    const float maxScroll = fokusMaxScroll(12, fokusColumns(c.w), shop.app().renderer.height(), c.y + 44);
    ASSERT_GT(maxScroll, 0);
    EXPECT_FLOAT_EQ(f.scrollTarget, maxScroll);
    EXPECT_NEAR(f.scroll, maxScroll, 1.0f);
    // Only the cards in view record buttons, at their scrolled places.
    ASSERT_FALSE(f.hits.empty());
    EXPECT_EQ(f.hits.back().unitId, 12);
    EXPECT_LT(f.hits.size(), 12u);
    ASSERT_TRUE(shop.h->saveFrame("fokus_mode_scrolled.png"));
}

// With the grid scrolled, a running unit's "+30 menit" lies under the legend ("Sedang main"):
// a press there extends nothing; the buttons in view still work.
TEST(FokusScreen, ButtonsScrolledUnderTheLegendCannotBePressed) {
    UnitPagesShop shop;
    std::vector<TvUnitSummary> many;
    for (int i = 1; i <= 12; ++i)
        many.push_back(listedUnit(i, L"PS " + std::to_wstring(i), L"active", 3600, L"Budi"));
    shop.setUnits(many);
    shop.open(ScreenFokus);
    FokusScreen& f = shop.page<FokusScreen>();
    const Rect c = shop.app().contentRect();
    const int columns = fokusColumns(c.w);
    const float w = (c.w - static_cast<float>(columns - 1) * 16) / static_cast<float>(columns);
    const float b = (w - 60) / 2;
    // The first row's buttons start 186 px under the page top: scrolled by 200 they sit
    // 14 px above it, by 190 over the legend's middle.
    for (float scroll : {190.0f, 200.0f, 228.0f + 200.0f}) {
        SCOPED_TRACE(scroll);
        f.scrollTarget = scroll;
        shop.h->run(1500, 16);
        ASSERT_NEAR(f.scroll, scroll, 1.0f);
        for (int col = 0; col < columns; ++col)
            for (int side = 0; side < 2; ++side)
                for (float y : {c.y + 6, c.y + 13, c.y + 30}) {
                    const Vec2 p(c.x + static_cast<float>(col) * (w + 16) + 24 + static_cast<float>(side) * (b + 12) + b / 2, y);
                    shop.app().tv.waiting.clear();
                    shop.app().toasts.text.clear();
                    shop.click(p);
                    EXPECT_TRUE(shop.app().tv.waiting.empty()) << p.x << "," << p.y;
                    EXPECT_EQ(shop.app().currentScreenId, ScreenFokus);
                    EXPECT_TRUE(shop.app().toasts.text.empty());
                }
    }
    // A button in view still extends.
    ASSERT_FALSE(f.hits.empty());
    FokusHit shown = f.hits.front();
    for (const FokusHit& h : f.hits)
        if (h.action == FokusExtend30 && h.rect.h >= 50) {
            shown = h;
            break;
        }
    ASSERT_EQ(shown.action, FokusExtend30);
    shop.click(centreOf(shown.rect));
    ASSERT_FALSE(shop.app().tv.waiting.empty());
    EXPECT_EQ(shop.app().tv.waiting.back().action, L"extend");
}
