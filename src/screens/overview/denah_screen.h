// DenahScreen: the floor plan (screen id 13). Every rental unit as a live card on a dark
// panel, each at the place the operator gave it, so the counter sees the shop's real
// arrangement. A click on a card opens a popover with quick actions; arrange mode lets the
// operator drag the cards, and denah.json keeps their places (denah_layout.h).
//
// The page never changes a rental: it reads the TV page's unit summaries every frame and
// leaves a pending TV action for that page (or opens it). The command palette opens the
// page with one unit selected (App::denahFocusUnitId). A fresh page object is made at every
// visit; only the layout file outlasts it.
//
// Index (and where each part lives)
//   State, lifecycle, layout store, input ... denah_screen.cpp
//   Drawing: frame, cards, popover ........... denah_screen_draw.cpp
//   Positions, file format, default grid ..... denah_layout.cpp
//
// UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/tv_access.h"
#include "screens/overview/denah_layout.h"
#include "ui/ui_kit.h"

struct DenahCardHit {
    Rect rect;
    int64_t unitId = 0;
};

// The popover's quick actions.
enum DenahAction : int {
    DenahExtend30 = 1,
    DenahExtend60 = 2,
    DenahStopAndPay = 3,
    DenahStart = 4,
    DenahOpenTv = 5,
};

// A quick action together with the unit it was drawn for, as it was then: a click acts on
// that unit only while its status is still the one the popover showed.
struct DenahButtonHit {
    Rect rect;
    int action = 0;
    int64_t unitId = 0;
    std::wstring status;
};

class DenahScreen : public Screen {
public:
    // ---- Lifecycle (denah_screen.cpp) ---------------------------------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;

    // ---- Layout store (denah_screen.cpp) ------------------------------------------------
    // Replaces the layout by the file's content (empty when there is nothing usable).
    void loadLayout();
    // Writes the whole layout; false when the file could not be written (the layout in
    // memory still holds the change).
    bool saveLayout();
    // The stored place of the unit, else its place in the default grid.
    Vec2 defaultPosition(int64_t unitId, int index, int count) const;
    // The end of a drag: the dragged card goes where `p` puts it, every listed unit without
    // a place keeps its grid place from now on, and the file is written.
    void dropCard(App& app, Vec2 p);
    // "Susun ulang": every card back on the grid, the file holding an empty object.
    void resetLayout(App& app);

    // ---- Drawing (denah_screen_draw.cpp) and input (denah_screen.cpp) --------------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;

    // A popover button: drawn, hovered under the pointer, and recorded for the next click.
    void addButton(Renderer& r, const TvUnitSummary& s, const Rect& rect, const std::wstring& label, Color colour,
                   bool primary, int action);
    // Carries out a quick action for the unit `s`.
    // `drawnStatus`: the unit's status on the popover whose button was pressed.
    void runAction(App& app, const TvUnitSummary& s, int action, const std::wstring& drawnStatus);

    // ---- State ----------------------------------------------------------------------------
    DenahLayout layout;
    std::vector<TvUnitSummary> summaries;
    std::vector<DenahCardHit> cardHits;
    Rect mapRect;
    Rect arrangeButtonRect;
    Rect resetButtonRect;
    Rect popoverCloseRect;
    std::vector<DenahButtonHit> buttonHits;
    bool arrangeMode = false;
    int64_t dragUnitId = 0;
    Vec2 grabOffset;
    int64_t selectedUnitId = 0;
    int64_t hoveredUnitId = 0;
    Vec2 mouse{-1000, -1000};
    float clock = 0;
    float popoverClock = 0;
    std::map<int64_t, Spring> cardLift;
    float usableHeight = 1;
    // The last write of the layout file failed: leaving arrange mode says so instead of
    // claiming the layout was saved.
    bool saveFailed = false;

private:
    // Where the card stands this frame (dragged, lifted or in its place).
    Rect cardRect(const TvUnitSummary& u, int index, int count) const;
    void drawCard(Renderer& r, const TvUnitSummary& u, int index, const Rect& R);
    void drawPopover(Renderer& r, const TvUnitSummary& s);
    void toastSaveFailure(App& app);
};

// Indices 0..n-1 of the units in drawing order: the dragged unit last, the others in list
// order.
std::vector<int> denahDrawOrder(const std::vector<TvUnitSummary>& units, int64_t dragUnitId);
// The popover's left edge for a card whose centre is at `cardCentreX` (right half of the
// panel: the popover stands at the left), before its slide.
float denahPopoverX(const Rect& mapRect, float cardCentreX);
