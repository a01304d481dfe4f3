// Focus mode's lifecycle, card order, scrolling and button input. Drawing is in
// fokus_screen_draw.cpp.
#include "screens/overview/fokus_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/unit_status.h"
#include "ui/renderer.h"

namespace {

// Lower is more urgent.
int urgencyRank(int statusClass) {
    switch (statusClass) {
    case UnitTimeUp: return 0;
    case UnitAlmostUp: return 1;
    case UnitPlaying: return 2;
    case UnitPaused: return 3;
    default: return 4;
    }
}

} // namespace

bool fokusUrgencyLess(const TvUnitSummary& a, const TvUnitSummary& b) {
    const int ra = urgencyRank(unitStatusClass(a));
    const int rb = urgencyRank(unitStatusClass(b));
    if (ra != rb) return ra < rb;
    return a.secondsLeft < b.secondsLeft;
}

std::vector<TvUnitSummary> fokusOrder(const std::vector<TvUnitSummary>& units) {
    std::vector<TvUnitSummary> order = units;
    std::stable_sort(order.begin(), order.end(), fokusUrgencyLess);
    return order;
}

int fokusColumns(float contentWidth) { return contentWidth >= 1250 ? 3 : 2; }

float fokusMaxScroll(int unitCount, int columns, float windowHeight, float top) {
    const int rows = (unitCount + columns - 1) / columns;
    return std::max(0.0f, static_cast<float>(rows) * 228.0f - (windowHeight - top - 14.0f));
}

void FokusScreen::onEnter(App& app) {
    app.ensureTvScreen();
    clock = 0;
}

void FokusScreen::update(App& app, float dt) {
    clock += dt;
    summaries = app.tvUnitSummaries();
    scroll += (scrollTarget - scroll) * clampf(14.0f * dt, 0.0f, 1.0f);
}

// The wheel moves this grid the other way round from the other pages' lists: a notch
// towards the user (a negative delta) scrolls towards the end.
void FokusScreen::onWheel(App&, float delta) { scrollTarget -= 0.6f * delta; }

void FokusScreen::onMouseMove(App&, Vec2 p) {
    mouse = p;
    bool hand = false;
    for (const FokusHit& h : hits) hand = hand || h.rect.contains(p);
    setHandCursor(hand);
}

bool FokusScreen::onMouseDown(App& app, Vec2 p) {
    for (const FokusHit& h : hits) {
        if (!h.rect.contains(p)) continue;
        const FokusHit hit = h;  // the action may replace this page
        runAction(app, hit);
        return true;
    }
    return false;
}

void FokusScreen::runAction(App& app, const FokusHit& hit) {
    switch (hit.action) {
    case FokusExtend30:
        // The TV page says "Menambah 30 menit untuk …" once it has sent or queued it.
        if (app.requestTvAction(hit.unitId, hit.unitName, L"extend", 30, false, hit.status) != 0)
            app.assistant().react(1.0f);
        break;
    case FokusStop: app.requestTvAction(hit.unitId, hit.unitName, L"stop", 0, true, hit.status); break;
    case FokusStart: app.requestTvAction(hit.unitId, hit.unitName, L"start", 0, true, hit.status); break;
    case FokusOpenTv: app.navigate(ScreenTv, 0); break;
    default: break;
    }
}
