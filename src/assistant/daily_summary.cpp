#include "assistant/daily_summary.h"

#include "app/app.h"
#include "assistant/assistant_services.h"
#include "platform/input.h"

void DailySummary::open(App& app) {
    // The panel takes every key and click while open, so it opens only where it is drawn.
    if (!assistantServices().drawDailySummary) return;
    isOpen = true;
    if (assistantServices().dailySummaryOpened) assistantServices().dailySummaryOpened(app);
}

void DailySummary::onSignOut(App&) { isOpen = false; }

void DailySummary::update(App& app, float dt) {
    if (assistantServices().pollDailySummary) assistantServices().pollDailySummary(app, dt);
}

void DailySummary::drawOverlay(App& app, Renderer& r) {
    if (!isOpen || app.onSignInPage()) return;
    if (assistantServices().drawDailySummary) assistantServices().drawDailySummary(app, r);
}

bool DailySummary::showing(const App& app) const {
    return isOpen && !app.onSignInPage() && assistantServices().drawDailySummary;
}

bool DailySummary::onPointerMove(App& app, Vec2 p) {
    if (!showing(app)) return false;
    if (assistantServices().onSummaryPointer) assistantServices().onSummaryPointer(app, p, false);
    return true;
}

bool DailySummary::onPointerDown(App& app, Vec2 p) {
    if (!showing(app)) return false;
    if (assistantServices().onSummaryPointer) assistantServices().onSummaryPointer(app, p, true);
    return true;
}

bool DailySummary::onKey(App& app, const KeyPress& k) {
    if (!showing(app)) return false;
    if (k.vk == platform::vk::Escape) isOpen = false;
    return true;
}
