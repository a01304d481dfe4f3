// The floor plan's lifecycle, its layout store operations, its pointer input and the quick
// actions of the popover. Drawing is in denah_screen_draw.cpp.
#include "screens/overview/denah_screen.h"

#include <algorithm>

#include "app/app.h"
#include "ui/renderer.h"

namespace {

constexpr const wchar_t* kSaveFailedText = L"Tata letak denah gagal disimpan ke file denah.json.";

// The last unit of the list with this id (the one the popover is drawn for).
const TvUnitSummary* lastUnitWithId(const std::vector<TvUnitSummary>& units, int64_t id) {
    for (auto it = units.rbegin(); it != units.rend(); ++it)
        if (it->unitId == id) return &*it;
    return nullptr;
}

} // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

void DenahScreen::onEnter(App& app) {
    app.ensureTvScreen();
    loadLayout();
    clock = 0;
    popoverClock = 0;
    selectedUnitId = app.denahFocusUnitId;
    app.denahFocusUnitId = 0;
}

void DenahScreen::update(App& app, float dt) {
    clock += dt;
    popoverClock += dt;
    summaries = app.tvUnitSummaries();
    for (auto& [id, spring] : cardLift) spring.step(dt);
    // A shell layer (the sidebar, the mascot) may take the moves over it; the dragged card
    // follows the pointer there too.
    if (dragUnitId != 0) mouse = app.mousePos;
}

// ---- Layout store ---------------------------------------------------------------------------

void DenahScreen::loadLayout() { layout = loadDenahLayout(denahFilePath()); }

bool DenahScreen::saveLayout() {
    saveFailed = !saveDenahLayout(denahFilePath(), layout);
    return !saveFailed;
}

Vec2 DenahScreen::defaultPosition(int64_t unitId, int index, int count) const {
    const auto it = layout.find(unitId);
    if (it != layout.end()) return it->second;
    return denahGridPosition(index, count, usableHeight);
}

void DenahScreen::dropCard(App& app, Vec2 p) {
    const Vec2 place = denahDropPosition(mapRect, p, grabOffset);
    // The cards still on the grid are pinned where they stand, so a later change of the
    // list (a unit added or removed) does not reshuffle a plan the operator has started.
    const int n = static_cast<int>(summaries.size());
    for (int i = 0; i < n; ++i) {
        const int64_t id = summaries[static_cast<size_t>(i)].unitId;
        if (!layout.count(id)) layout[id] = defaultPosition(id, i, n);
    }
    layout[dragUnitId] = place;
    dragUnitId = 0;
    if (!saveLayout()) toastSaveFailure(app);
}

void DenahScreen::resetLayout(App& app) {
    layout.clear();
    if (!saveLayout()) toastSaveFailure(app);
}

void DenahScreen::toastSaveFailure(App& app) { app.toast(kSaveFailedText, true); }

// ---- Input ----------------------------------------------------------------------------------

void DenahScreen::onMouseMove(App&, Vec2 p) {
    mouse = p;
    hoveredUnitId = 0;
    for (auto it = cardHits.rbegin(); it != cardHits.rend(); ++it) {
        if (it->rect.contains(p)) {
            hoveredUnitId = it->unitId;
            break;
        }
    }
    bool hand = hoveredUnitId != 0 || dragUnitId != 0 || arrangeButtonRect.contains(p) ||
                resetButtonRect.contains(p) || popoverCloseRect.contains(p);
    for (const DenahButtonHit& b : buttonHits) hand = hand || b.rect.contains(p);
    setHandCursor(hand);
}

bool DenahScreen::onMouseDown(App& app, Vec2 p) {
    if (arrangeButtonRect.contains(p)) {
        arrangeMode = !arrangeMode;
        selectedUnitId = 0;
        if (!arrangeMode) {
            // Every drop has written the file already; this only says how that went.
            if (saveFailed) {
                toastSaveFailure(app);
            } else {
                app.toast(L"Tata letak denah disimpan.", false);
            }
        }
        return true;
    }
    if (arrangeMode && resetButtonRect.contains(p)) {
        resetLayout(app);
        return true;
    }
    if (!arrangeMode && popoverCloseRect.contains(p)) {
        selectedUnitId = 0;
        return true;
    }
    if (!arrangeMode) {
        for (const DenahButtonHit& b : buttonHits) {
            if (!b.rect.contains(p)) continue;
            // The unit the button was drawn for, if it is still listed; the TV page acts
            // only while its status is still the one drawn.
            if (const TvUnitSummary* s = lastUnitWithId(summaries, b.unitId)) {
                const TvUnitSummary unit = *s;  // the action may replace this page
                const std::wstring drawnStatus = b.status;
                runAction(app, unit, b.action, drawnStatus);
            }
            return true;
        }
    }
    for (auto it = cardHits.rbegin(); it != cardHits.rend(); ++it) {
        if (!it->rect.contains(p)) continue;
        if (arrangeMode) {
            dragUnitId = it->unitId;
            grabOffset = Vec2(p.x - it->rect.x, p.y - it->rect.y);
        } else {
            selectedUnitId = selectedUnitId == it->unitId ? 0 : it->unitId;
            popoverClock = 0;
        }
        return true;
    }
    if (!arrangeMode) selectedUnitId = 0;
    return false;
}

void DenahScreen::onMouseUp(App& app, Vec2 p) {
    if (dragUnitId != 0) dropCard(app, p);
}

void DenahScreen::runAction(App& app, const TvUnitSummary& s, int action, const std::wstring& drawnStatus) {
    switch (action) {
    case DenahExtend30:
    case DenahExtend60: {
        // The TV page says "Menambah … menit untuk …" once it has sent or queued it.
        const int minutes = action == DenahExtend30 ? 30 : 60;
        if (app.requestTvAction(s.unitId, s.name, L"extend", minutes, false, drawnStatus) != 0)
            app.assistant().react(1.0f);
        break;
    }
    case DenahStopAndPay: app.requestTvAction(s.unitId, s.name, L"stop", 0, true, drawnStatus); break;
    case DenahStart: app.requestTvAction(s.unitId, s.name, L"start", 0, true, drawnStatus); break;
    case DenahOpenTv: app.navigate(ScreenTv, 0); break;
    default: break;
    }
}

// ---- Pure rules -----------------------------------------------------------------------------

std::vector<int> denahDrawOrder(const std::vector<TvUnitSummary>& units, int64_t dragUnitId) {
    std::vector<int> order(units.size());
    for (size_t i = 0; i < units.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool da = dragUnitId != 0 && units[static_cast<size_t>(a)].unitId == dragUnitId;
        const bool db = dragUnitId != 0 && units[static_cast<size_t>(b)].unitId == dragUnitId;
        return !da && db;
    });
    return order;
}

float denahPopoverX(const Rect& mapRect, float cardCentreX) {
    if (cardCentreX > mapRect.centerX()) return mapRect.x + 16;
    return mapRect.x + mapRect.w - 290 - 16;
}
