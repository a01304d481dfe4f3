// Where the two dialogs that change a running bill without ending it put things: the F&B
// dialog ("Tambah F&B ke Tagihan") and the move dialog ("Pindah Unit"), and the rules that
// decide what they list. Pure functions of the window size, the open animation and the
// lists, so the drawing, the press handlers and the tests all agree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tv/tv_fnb_item.h"
#include "tv/tv_unit.h"
#include "ui/ui_kit.h"

// ---- F&B ------------------------------------------------------------------------------------

// The quantity a card press sells is at most what the plus button reaches.
inline constexpr int32_t kFnbQuantityMax = 999;
// Card pitch of the item grid: 84 px cards, 10 px apart.
inline constexpr float kFnbCardHeight = 84;
inline constexpr float kFnbRowPitch = 94;
// A card with less of it in view than this cannot be pressed: a sliver at the grid's edge
// is easily hit by a press meant for the field or the chips beside it.
inline constexpr float kFnbMinPressableHeight = 6;

struct FnbDialogLayout {
    Rect panel;
    Rect iconBox;
    Rect closeButton;
    Rect searchField;
    Rect qtyBox;
    Rect minusButton;
    Rect plusButton;
    float chipsY = 0;
    float chipsRight = 0;  // no chip may reach past this
    Rect gridView;         // where cards are registered for presses
    Rect gridClip;         // where they are drawn
    int columns = 3;
    float cardWidth = 0;
    // Card k of the filtered list at the scroll offset shown.
    Rect card(size_t k, float scroll) const;
};
FnbDialogLayout fnbDialogLayout(float screenW, float screenH, float eased);

// Height of all cards of `count` items (0 without items).
float fnbContentHeight(size_t count, int columns);

struct FnbScrollbar {
    bool shown = false;  // only when there is something to scroll
    Rect track;
    Rect thumb;
};
FnbScrollbar fnbScrollbar(const FnbDialogLayout& l, float contentHeight, float shownOffset, float maxOffset);

// The part of a card a press may hit: its part inside the view, or an empty Rect when less
// than kFnbMinPressableHeight of it is in view.
Rect fnbPressablePart(const Rect& card, const Rect& view);

// Chips left to right from x, 8 px apart, each its text width + 26 wide; the first chip that
// would pass `right` and every one after it are left out.
std::vector<Rect> fnbChipRow(const std::vector<float>& textWidths, float x, float y, float right);

// The quantity field's number after one press of minus (-1) or plus (+1), kept in 1..999.
int32_t fnbSteppedQuantity(const std::wstring& text, int step);
// Why the quantity field may not hold `text` (a character that is no digit, a number past
// the plus button's reach); empty when it may. Typing and paste both go through it.
std::wstring fnbQtyTypingRefusal(const std::wstring& text);

// The category an item is listed under: its own, or "Lainnya" without one.
std::wstring fnbItemCategory(const TvFnbItem& item);
// Every distinct category of the items, sorted by character code.
std::vector<std::wstring> fnbCategoryList(const std::vector<TvFnbItem>& items);
// Items of `category` (all when empty) whose name or category contains `search`, whatever
// the case; in list order.
std::vector<const TvFnbItem*> fnbFilter(const std::vector<TvFnbItem>& items, const std::wstring& category,
                                        const std::wstring& search);
// The stock badge is green (true) while the stock is above the item's minimum (5 for items
// without a minimum), amber otherwise.
bool fnbStockHealthy(const TvFnbItem& item);

// ---- Move ------------------------------------------------------------------------------------

// Units a session may move to: every other unit not running or paused, in list order.
std::vector<const TvUnit*> moveTargets(const std::vector<TvUnit>& units, int64_t sourceId);

// The panel grows with the free units up to the window's height less 40 px; past that the
// list scrolls inside it (wheel, arrow and page keys, the scrollbar at its right edge).
struct MoveDialogLayout {
    Rect panel;
    Rect title;
    Rect emptyNote;  // "Tidak ada unit kosong saat ini."
    Rect list;       // the rows' viewport; rows are clipped to it
    float maxOffset = 0;  // how far the list scrolls (0: it all fits)
    float offset = 0;     // the scroll the rows are placed with, within 0..maxOffset
    Rect track, thumb;    // the scrollbar; empty rectangles when the list fits
    Rect row(size_t i) const;
    // The part of row i the list shows: what a press may hit (contains no point when hidden).
    Rect rowArea(size_t i) const;
};
MoveDialogLayout moveDialogLayout(size_t freeCount, float screenW, float screenH, float eased, float offset = 0);
// The row pitch of the list, the step of one arrow key.
inline constexpr float kMoveRowPitch = 50;
