// The rules of the TV control page that need no renderer: the grid's column count, a unit's
// card state, the filters and the search, the card buttons' hit records and the chip-row
// count the unit editor sizes its areas with. Pure functions, so the page, its input and
// the tests agree on one definition.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/ui_kit.h"

struct TvUnit;

// The buttons of a card, as the input handlers tell them apart.
enum CardHitKind : int {
    HitStart = 1,
    HitPause = 2,
    HitResume = 3,
    HitExtend = 4,
    HitFinish = 5,
    HitEdit = 6,
    HitMove = 7,
    HitAddFnb = 8,
    HitPlug = 9,
    HitOverlay = 10,
};

// One button of one drawn card.
struct CardHit {
    Rect rect;  // where the button is drawn
    int kind = 0;  // CardHitKind
    int64_t tvId = 0;
    Rect area;  // the part of it the list's clip shows: what a press may hit (Renderer::hitRect)
};

// The buttons of one card in the order a press tests them: edit, plug power (a unit with
// plugs, for an operator allowed to switch them), overlay (a paired TV), then the actions of
// its state (busy: five in a row; ready: "Mulai Sewa").
std::vector<CardHit> cardButtons(const Rect& card, const TvUnit& unit, bool mayUsePlug);

// Four columns above 1220 px of page width, three above 860, else two.
int tvGridColumns(float pageWidth);

enum class CardState { Ready, Running, NearEnd, Paused };

struct CardLook {
    CardState state;
    Color colour;
    const wchar_t* pill;  // the state pill's text
};

// Running with 1..300 s left is near its end; a running unit at 0 s stays "Berjalan".
CardLook cardLookOf(const TvUnit& unit);
inline bool cardBusy(CardState s) { return s != CardState::Ready; }

// Open billing: the open flag, or a package whose name says "Open".
bool showsOpenBilling(const TvUnit& unit);

// The bill line of a busy card. Open billing adds the tariff per whole minute of `seconds`
// played; a fixed session shows its package (or "Paket Sewa") and total, "LUNAS" once paid.
std::wstring cardBillLine(const TvUnit& unit, int32_t seconds);

// The length the progress bar of a fixed session scales against, in seconds.
int32_t progressSpanSeconds(const std::wstring& packageName);

// What the search and the chips let through. `categoryFilters[0]` stands for every category;
// an index outside the list lets every unit pass as well.
struct TvListFilter {
    int statusFilter = 0;
    int selectedCategory = 0;
    const std::vector<std::wstring>* categoryFilters = nullptr;
    std::wstring searchText;
};
bool unitPassesFilter(const TvUnit& unit, const TvListFilter& filter);

// Every character lower-cased the way the searches of the page and its dialogs compare.
std::wstring lowerSearchText(const std::wstring& text);

// Rows a wrapped chip area needs: chips min(width + extra, maxWidth) wide with 8 px after
// each; a chip that would pass maxWidth starts a new row unless the row is still empty.
int countChipRows(const std::vector<float>& labelWidths, float extra, float maxWidth);
