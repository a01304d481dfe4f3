// "Tambah F&B ke Tagihan": the rules behind the chips, the filter, the quantity buttons,
// the grid's columns and which cards a press may hit; then the dialog in a demo session
// driven through the page's dialog hooks: selling with a quantity, chips and search, keys,
// the scrolled grid, the scrollbar drag and how presses close it.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/format.h"
#include "tv/bill_dialog_layout.h"
#include "unit_dialog_fixture.h"

namespace {

// The values follow the member order of TvFnbItem, where price and stok come before the category,
// unlike the parameters here. The price is the same for all, as no rule tested with these items
// depends on it.
TvFnbItem item(int64_t id, const wchar_t* name, const wchar_t* category, int32_t stok = 10, int32_t minimum = 0) {
    return {id, name, 5000, stok, category, minimum};
}

// Keeps the order of the list, so a comparison with expected ids checks the sequence too. The
// pointers lead into the caller's items, which must still exist.
std::vector<int64_t> idsOf(const std::vector<const TvFnbItem*>& list) {
    std::vector<int64_t> out;
    for (const TvFnbItem* i : list) out.push_back(i->id);
    return out;
}

} // namespace

TEST(FnbRules, ChipsAreTheDistinctCategoriesInCharacterOrder) {
    // Five items give four chips: "Minuman" occurs twice and is listed once, and Roti's empty
    // category appears as "Lainnya".
    const std::vector<TvFnbItem> items = {item(1, L"Es Teh", L"Minuman"), item(2, L"Mie", L"Makanan"),
                                          item(3, L"Roti", L""), item(4, L"Kopi", L"Minuman"),
                                          item(5, L"Cilok", L"jajanan")};
    // Lower case sorts after upper case: the order is by character code, not by the alphabet.
    EXPECT_EQ(fnbCategoryList(items), (std::vector<std::wstring>{L"Lainnya", L"Makanan", L"Minuman", L"jajanan"}));
    // An empty menu has no chips at all, not even "Lainnya".
    EXPECT_TRUE(fnbCategoryList({}).empty());
}

TEST(FnbRules, TheFilterMatchesNameOrCategoryWhateverTheCase) {
    const std::vector<TvFnbItem> items = {item(1, L"Es Teh", L"Minuman"), item(2, L"Mie Instan", L"Makanan"),
                                          item(3, L"Teh Mint", L""), item(4, L"Kopi", L"Minuman")};
    struct Case {
        const wchar_t* category;
        const wchar_t* search;
        std::vector<int64_t> ids;
    };
    // An empty category or search sets no limit, and when both are given an item must meet both:
    // "Minuman" with "teh" leaves only Es Teh, as Teh Mint has no category. "lain" finds Teh Mint
    // through the name its missing category is shown under.
    const Case cases[] = {
        {L"", L"", {1, 2, 3, 4}},
        {L"", L"MIN", {1, 3, 4}},  // the category "Minuman", and "Teh Mint" by its name
        {L"Lainnya", L"", {3}},    // an item without a category is listed under "Lainnya"
        {L"", L"lain", {3}},
        {L"Minuman", L"teh", {1}},
        {L"Makanan", L"teh", {}},
        {L"Snack", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.category) + L"/" + c.search);
        EXPECT_EQ(idsOf(fnbFilter(items, c.category, c.search)), c.ids);
    }
}

TEST(FnbRules, MinusAndPlusKeepTheQuantityWithinOneTo999) {
    struct Case {
        const wchar_t* text;
        int step;
        int32_t result;
    };
    // Text that is no usable quantity counts as 1 before the step, so "", "0" and "-3" all become
    // 2 with plus. The limits apply after the step: 1000 - 1 gives 999, whereas limiting first
    // would give 998.
    const Case cases[] = {
        {L"1", -1, 1},   {L"", -1, 1},    {L"", +1, 2},     {L"abc", +1, 2}, {L"0", +1, 2},
        {L"-3", +1, 2},  {L"5", -1, 4},   {L"998", +1, 999}, {L"999", +1, 999},
        {L"1000", -1, 999},                // a typed number above the range comes back into it
        {L"99999999999", +1, 2},           // beyond any quantity: counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnbSteppedQuantity(c.text, c.step), c.result);
    }
}

TEST(FnbRules, ColumnsAndTheGrid) {
    struct Case {
        float screenW;
        float panelW;
        int columns;
    };
    // The panel is 60 px narrower than the window, up to 820 px. The third column needs a panel of
    // 700 px, so one pixel of window width, 760 against 759, decides between three columns and
    // two.
    const Case cases[] = {{1360, 820, 3}, {760, 700, 3}, {759, 699, 2}, {600, 540, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenW);
        const FnbDialogLayout l = fnbDialogLayout(c.screenW, 860, 1);
        EXPECT_FLOAT_EQ(l.panel.w, c.panelW);
        EXPECT_EQ(l.columns, c.columns);
        // 54 px of the panel are not for cards, and 10 px separate neighbours. At 820 px this
        // makes (820 - 54 - 20) / 3, about 248.7 px; at 699 px, (699 - 54 - 10) / 2 = 317.5 px.
        EXPECT_FLOAT_EQ(l.cardWidth, (c.panelW - 54 - (c.columns - 1) * 10) / c.columns);
        // Cards never reach the scrollbar's track.
        EXPECT_LT(l.card(static_cast<size_t>(c.columns - 1), 0).right(), l.panel.right() - 22);
    }
    const FnbDialogLayout l = fnbDialogLayout(1360, 860, 1);
    EXPECT_FLOAT_EQ(l.gridView.h, 640 - 58 - 166);
    // Without items the height is 0, not the -10 that the formula for rows would give.
    EXPECT_FLOAT_EQ(fnbContentHeight(0, 3), 0);
    // Seven items in three columns need three rows. A row takes 94 px including its gap, and the
    // last has no gap below it: 272 px.
    EXPECT_FLOAT_EQ(fnbContentHeight(7, 3), 3 * 94 - 10);
    // A short window still leaves the grid 60 px.
    EXPECT_FLOAT_EQ(fnbDialogLayout(1360, 240, 1).gridView.h, 60);
}

TEST(FnbRules, ACardNeedsSixPixelsInViewToBePressed) {
    const Rect view(0, 100, 500, 300);
    struct Case {
        float top;
        float expectTop, expectHeight;  // height 0: not pressable
    };
    // The view spans 100 to 400 and a card is 84 px high. With its top at 21 a card ends at 105
    // and shows 5 px, too few; at 22 it ends at 106 and its 6 px count. The lower edge mirrors
    // this at 395 and 394. What comes back is the visible part only, not the whole card.
    const Case cases[] = {
        {150, 150, 84}, {100 - 79, 0, 0}, {100 - 78, 100, 6}, {400 - 5, 0, 0}, {400 - 6, 394, 6}, {500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        const Rect part = fnbPressablePart(Rect(10, c.top, 200, 84), view);
        if (c.expectHeight == 0) {
            EXPECT_TRUE(part.isEmpty());
        } else {
            EXPECT_FLOAT_EQ(part.y, c.expectTop);
            EXPECT_FLOAT_EQ(part.h, c.expectHeight);
        }
    }
}

TEST(FnbRules, ChipsStopAtTheFirstThatDoesNotFitAndStockColours) {
    // A chip is its text plus 26 px, with 8 px between chips. The first covers 20 to 86 and the
    // second 94 to 160; the third would run from 168 to 394, past the limit. The last, 36 px wide,
    // would have fitted in its place.
    const std::vector<Rect> row = fnbChipRow({40, 40, 200, 10}, 20, 126, 300);
    ASSERT_EQ(row.size(), 2u) << "the small chip after the wide one is left out too";
    EXPECT_FLOAT_EQ(row[0].w, 66);
    EXPECT_FLOAT_EQ(row[1].x, 20 + 66 + 8);

    struct Case {
        int32_t stok, minimum;
        bool green;
    };
    // The stock must be above the item's minimum, and above 5 where the minimum is 0. A minimum of
    // 1 is taken as it is: 2 in stock are enough there.
    const Case cases[] = {{6, 0, true}, {5, 0, false}, {9, 8, true}, {8, 8, false}, {2, 1, true}};
    for (const Case& c : cases) EXPECT_EQ(fnbStockHealthy(item(1, L"x", L"", c.stok, c.minimum)), c.green) << c.stok;
}

namespace {

// PS 1 runs in the demo; the demo menu has 17 items in 5 categories, one without.
class FnbDialog : public UnitDialogs {
protected:
    static constexpr int64_t kUnit = 1;
    // Worked out from the current window size, so presses meet the same places the dialog uses.
    FnbDialogLayout layout() { return fnbDialogLayout(sw(), sh(), 1); }
    // The rectangles and row ids the tests read are those of the last frame, so a change made by
    // hand needs a frame before they are looked at.
    void frame() { h->frameAfter(16); }
};

} // namespace

TEST_F(FnbDialog, AQuantityAndACardPressPutTheItemOnTheBill) {
    open(UnitDialogKind::AddFnb, kUnit);
    ASSERT_EQ(kind(), UnitDialogKind::AddFnb);
    EXPECT_TRUE(tv().fnbSearch.focused);
    EXPECT_EQ(tv().fnbQtyInput.text, L"1");
    // The leading empty value is the "Semua" chip, which sets no category.
    EXPECT_EQ(tv().fnbChipValues,
              (std::vector<std::wstring>{L"", L"Lainnya", L"Makanan", L"Minuman", L"Snack", L"Tambahan"}));
    const FnbDialogLayout l = layout();

    press(l.minusButton);
    EXPECT_EQ(tv().fnbQtyInput.text, L"1");
    press(l.qtyBox);  // between the buttons
    EXPECT_TRUE(tv().fnbQtyInput.focused);
    EXPECT_FALSE(tv().fnbSearch.focused);
    // The 1 in the box is selected when the box takes the focus: the first digit replaces it.
    type(L"x-2");
    EXPECT_EQ(tv().fnbQtyInput.text, L"2") << "only digits go into the quantity";
    // Backspace empties the box, and the typed 1 and two presses on plus make the 3 that is sold
    // below.
    key(0x08);
    type(L"1");
    press(l.plusButton);
    press(l.plusButton);
    EXPECT_EQ(tv().fnbQtyInput.text, L"3");

    // Tab hands the keyboard to the search and back.
    key(0x09);
    EXPECT_TRUE(tv().fnbSearch.focused);
    EXPECT_FALSE(tv().fnbQtyInput.focused);
    key(0x09);
    EXPECT_TRUE(tv().fnbQtyInput.focused);
    EXPECT_FALSE(tv().fnbSearch.focused);

    move(Vec2(l.card(1, 0).centerX(), l.card(1, 0).centerY()));
    picture("tv_dialog_fnb.png");
    ASSERT_GE(tv().dialogRowIds.size(), 2u);
    EXPECT_EQ(tv().dialogRowIds[1], 2);
    // Taken just before the press, so the difference is this sale alone: three times the item's
    // price of 10000.
    const int64_t before = unit(kUnit).total;
    press(l.card(1, 0));
    EXPECT_EQ(kind(), UnitDialogKind::None) << "one item per press";
    EXPECT_EQ(unit(kUnit).total, before + 3 * 10000);
    EXPECT_EQ(toast(), L"+3x Kopi Hitam ditambahkan ke PS 1.");
    EXPECT_EQ(tv().fnbItems[1].stok, 15);

    // The next opening starts afresh.
    open(UnitDialogKind::AddFnb, kUnit);
    EXPECT_EQ(tv().fnbQtyInput.text, L"1");
}

TEST_F(FnbDialog, ChipsAndSearchNarrowTheGridAndScrollBackToTheTop) {
    open(UnitDialogKind::AddFnb, kUnit);
    // Set by hand to have something to reset: at 0 already, the check after the chip press would
    // prove nothing.
    tv().fnbScroll = 100;
    frame();
    ASSERT_GE(tv().fnbChipRects.size(), 4u);
    press(tv().fnbChipRects[2]);  // "Makanan"
    EXPECT_EQ(tv().fnbCategory, L"Makanan");
    EXPECT_EQ(tv().fnbScroll, 0);
    EXPECT_EQ(idsOf(tv().fnbShownItems()), (std::vector<int64_t>{3, 6, 11}));
    frame();
    // The ids of the drawn rows follow the filter only with the frame above, while fnbShownItems()
    // answers at once.
    EXPECT_EQ(tv().dialogRowIds, (std::vector<int64_t>{3, 6, 11}));

    press(tv().fnbChipRects[0]);  // "Semua"
    EXPECT_TRUE(tv().fnbCategory.empty());
    tv().fnbScroll = 100;
    press(layout().searchField);
    type(L"KOP");
    EXPECT_EQ(tv().fnbScroll, 0);
    EXPECT_EQ(idsOf(tv().fnbShownItems()), (std::vector<int64_t>{2, 10}));
    tv().fnbScroll = 50;
    key(0x08);
    EXPECT_EQ(tv().fnbSearch.text, L"KO");
    EXPECT_EQ(tv().fnbScroll, 0) << "an editing key in the search scrolls back too";
    type(L"zzz");
    frame();
    EXPECT_TRUE(tv().dialogRowRects.empty());
    picture("tv_dialog_fnb_nothing_found.png");
}

TEST_F(FnbDialog, TheGridScrollsAndASliverOfACardCannotBePressed) {
    open(UnitDialogKind::AddFnb, kUnit);
    const FnbDialogLayout l = layout();
    // 17 items in three columns are six rows, 6 * 94 - 10 = 554 px, less what the view shows.
    const float maxOffset = fnbContentHeight(17, 3) - l.gridView.h;
    // The end of the test scrolls to 79 px, which the grid must be able to reach.
    ASSERT_GT(maxOffset, 79);

    struct Step {
        int key;  // 0: wheel
        float wheel;
        float target;
    };
    const float page = l.gridView.h - 60;
    const float twoRows = std::min(188.0f, maxOffset);
    // Each step starts where the one before left the grid, so their order matters. Down and Up
    // move one row of 94 px, Page Down and Page Up the view less 60 px, and the wheel 0.9 px per
    // unit. All stop at 0 and maxOffset: in a view of 416 px the limit is 138, so the second Down
    // ends there and not at 188.
    const Step steps[] = {{0x28, 0, 94},
                          {0x28, 0, twoRows},
                          {0x26, 0, twoRows - 94},
                          {0x22, 0, std::min(twoRows - 94 + page, maxOffset)},
                          {0x21, 0, std::max(0.0f, std::min(twoRows - 94 + page, maxOffset) - page)},
                          {0, 100, 90},
                          {0, -1000, 0},
                          {0, 10000, maxOffset}};
    for (const Step& s : steps) {
        if (s.key) key(s.key);
        else tv().hooks.dialogWheel(tv(), app(), s.wheel);
        EXPECT_FLOAT_EQ(tv().fnbScroll, s.target) << s.key << " " << s.wheel;
    }
    // Keys and wheel change the target at once, while the drawn offset follows over several frames
    // and needs this time to arrive.
    h->run(1000);
    EXPECT_FLOAT_EQ(tv().fnbScrollShown, maxOffset) << "the drawn offset caught up";

    // The first row scrolled up until 5 px of it remain: its cards are not pressable.
    for (const float offset : {79.0f, 78.0f}) {
        SCOPED_TRACE(offset);
        // Target and drawn offset are set together; otherwise the frame would ease between them
        // and the cards would not lie where the test presses.
        tv().fnbScroll = tv().fnbScrollShown = offset;
        frame();
        // Of the 84 px of a card, 79 px of scroll leave 5 and 78 px leave 6. The offset of 78 has
        // to come last, because its press sells the item and closes the dialog.
        const bool sliver = offset == 79;
        ASSERT_FALSE(tv().dialogRowIds.empty());
        EXPECT_EQ(tv().dialogRowIds.front(), sliver ? 4 : 1);
        const int64_t before = unit(kUnit).total;
        // Two pixels below the view's top edge, inside what is left of the first row at either
        // offset.
        press(Vec2(l.card(0, offset).centerX(), l.gridView.y + 2));
        EXPECT_EQ(unit(kUnit).total, sliver ? before : before + 8000);
        EXPECT_EQ(kind(), sliver ? UnitDialogKind::AddFnb : UnitDialogKind::None);
    }
}

TEST_F(FnbDialog, TheScrollbarJumpsAndDrags) {
    open(UnitDialogKind::AddFnb, kUnit);
    // The track and the thumb get their places when the dialog is drawn.
    frame();
    const Rect track = tv().fnbTrackRect, thumb = tv().fnbThumbRect;
    ASSERT_FALSE(track.isEmpty());
    EXPECT_FLOAT_EQ(thumb.y, track.y);
    EXPECT_GE(thumb.h, 36);
    const float maxOffset = tv().fnbScrollMax;

    // A press on the track's lower end (6 px beside it counts) jumps there and starts a drag.
    press(Vec2(track.right() + 5, track.bottom()));
    EXPECT_FLOAT_EQ(tv().fnbScroll, maxOffset);
    EXPECT_TRUE(tv().fnbScrollDrag);
    frame();
    EXPECT_FLOAT_EQ(tv().fnbScrollShown, maxOffset) << "no easing while dragged";
    move(Vec2(track.x, track.y - 500));
    // Far above the track the offset stops at 0 and the drag goes on, as the next move shows.
    EXPECT_FLOAT_EQ(tv().fnbScroll, 0);
    // The thumb can travel the track's height less its own. The drag began at the track's end with
    // the thumb at its lowest, so going back half that travel means half the offset.
    move(Vec2(track.x, track.bottom() - (track.h - thumb.h) / 2));
    EXPECT_NEAR(tv().fnbScroll, maxOffset / 2, 0.5f);
    tv().onMouseUp(app(), Vec2(track.x, track.y));
    EXPECT_FALSE(tv().fnbScrollDrag);
    // Without the release this move, to the top of the track, would scroll the grid again.
    move(Vec2(track.x, track.y));
    EXPECT_NEAR(tv().fnbScroll, maxOffset / 2, 0.5f) << "the drag has ended";

    // Drags end with the dialog too.
    press(tv().fnbThumbRect);
    EXPECT_TRUE(tv().fnbScrollDrag);
    key(0x1B);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_FALSE(tv().fnbScrollDrag);
}

TEST_F(FnbDialog, OnlyTheCloseButtonOrAPressOutsideCloseIt) {
    const FnbDialogLayout l = layout();
    struct Case {
        const char* where;
        Vec2 p;
        bool closes;
    };
    // The gap between cards is 10 px, so 5 px right of the first card lies in its middle and hits
    // neither neighbour.
    const Case cases[] = {
        {"close button", Vec2(l.closeButton.centerX(), l.closeButton.centerY()), true},
        {"outside", Vec2(l.panel.x - 5, l.panel.y + 50), true},
        {"title", Vec2(l.panel.x + 100, l.panel.y + 24), false},
        {"footer", Vec2(l.panel.centerX(), l.panel.bottom() - 30), false},
        {"between cards", Vec2(l.card(0, 0).right() + 5, l.card(0, 0).centerY()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        open(UnitDialogKind::AddFnb, kUnit);
        // The total is compared in the closing cases as well: leaving the dialog must not put
        // anything on the bill.
        const int64_t before = unit(kUnit).total;
        press(c.p);
        EXPECT_EQ(kind(), c.closes ? UnitDialogKind::None : UnitDialogKind::AddFnb);
        EXPECT_EQ(unit(kUnit).total, before);
    }
    // Enter sells nothing.
    open(UnitDialogKind::AddFnb, kUnit);
    key(0x0D);
    EXPECT_EQ(kind(), UnitDialogKind::AddFnb);
}
