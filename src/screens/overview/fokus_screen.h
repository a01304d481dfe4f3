// FokusScreen: focus mode (screen id 14), the page for busy hours. Every rental unit as a
// large card with big buttons, the most urgent first, in two or three columns that scroll.
// Like the floor plan it reads the TV page's unit summaries every frame and never changes a
// rental: its buttons leave a pending TV action for that page or open it. A fresh page
// object is made at every visit.
//
// Index (and where each part lives)
//   State, lifecycle, order, input ... fokus_screen.cpp
//   Drawing of the grid and cards .... fokus_screen_draw.cpp
//
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/tv_access.h"
#include "ui/ui_kit.h"

// The big buttons' actions.
enum FokusAction : int {
    FokusExtend30 = 1,
    FokusStop = 2,
    FokusStart = 3,
    FokusOpenTv = 4,
};

// A button together with the unit it was drawn for, so a click acts on that unit even when
// the order has changed since.
struct FokusHit {
    Rect rect;
    int64_t unitId = 0;
    int action = 0;
    std::wstring unitName;
    std::wstring status;  // as drawn: the TV page acts only while the unit still has it
};

class FokusScreen : public Screen {
public:
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onWheel(App& app, float delta) override;

    // One button for the unit of the card being drawn: drawn, hovered under the pointer,
    // and recorded for the next click.
    void bigButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool primary, int action);
    // Carries out a button's action for its unit.
    void runAction(App& app, const FokusHit& hit);

    std::vector<TvUnitSummary> summaries;
    std::vector<FokusHit> hits;
    Vec2 mouse{-1000, -1000};
    float clock = 0;
    float scroll = 0;
    float scrollTarget = 0;

private:
    void drawCard(Renderer& r, const TvUnitSummary& u, const Rect& card, float opacity);
    // The unit whose card is being drawn, for bigButton.
    const TvUnitSummary* drawingUnit_ = nullptr;
};

// The cards' order: time up, almost up, playing, paused, ready; within a class the fewer
// seconds left first. A strict weak order; a stable sort keeps the list order of equals.
bool fokusUrgencyLess(const TvUnitSummary& a, const TvUnitSummary& b);
// The units in card order (a stable sort of a copy).
std::vector<TvUnitSummary> fokusOrder(const std::vector<TvUnitSummary>& units);
// 3 columns from a content width of 1250 px, else 2.
int fokusColumns(float contentWidth);
// How far the grid can scroll: rows of 228 px against the room below `top`.
float fokusMaxScroll(int unitCount, int columns, float windowHeight, float top);
