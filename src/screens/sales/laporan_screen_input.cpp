// The report page's input: pointer hover and clicks against the rectangles of the last
// frame, keys and characters for the two date fields, and the wheel for the body.
#include "app/app.h"
#include "platform/input.h"
#include "screens/sales/laporan_screen.h"
#include "ui/renderer.h"

namespace {

namespace vk = platform::vk;

// A rectangle not laid out (or left out for lack of room) catches nothing.
bool hits(const Rect& r, Vec2 p) { return !r.isEmpty() && r.contains(p); }

bool inDateBoxes(const DateRangeFilter& d, Vec2 p) {
    if (hits(d.fromRect, p) || hits(d.toRect, p) || hits(d.applyRect, p)) return true;
    for (const Rect& preset : d.presetRect)
        if (hits(preset, p)) return true;
    return false;
}

} // namespace

void LaporanScreen::onMouseMove(App&, Vec2 p) {
    mousePos = p;
    dateFilter.onMouseMove(p);
    refreshAnim.hover.target = hits(refreshRect, p) ? 1.0f : 0.0f;
    csvAnim.hover.target = hits(csvRect, p) ? 1.0f : 0.0f;
    bool over = hits(refreshRect, p) || hits(csvRect, p);
    for (const Rect& tab : tabRects) over = over || hits(tab, p);
    // The date row's own controls keep the hand the filter chose for them.
    setHandCursor(over || inDateBoxes(dateFilter, p));
}

bool LaporanScreen::onMouseDown(App& app, Vec2 p) {
    if (inDateBoxes(dateFilter, p)) {
        if (dateFilter.onMouseDown(p)) terapkanTanggal(app);
        return true;
    }
    dateFilter.focus = -1;
    dateFilter.from.focused = false;
    dateFilter.to.focused = false;
    if (hits(refreshRect, p)) {
        muatLaporan(app);
        return true;
    }
    if (hits(csvRect, p)) {
        eksporCsv(app);
        return true;
    }
    for (size_t i = 0; i < tabRects.size(); ++i) {
        if (!hits(tabRects[i], p)) continue;
        if (int32_t(i) == periodIndex) return true;
        periodIndex = int32_t(i);
        scrollTarget = 0;
        // Choosing a period leaves the custom range, so the lit tab is the period whose
        // figures the page asks for.
        customRange = false;
        muatLaporan(app);
        return true;
    }
    return false;
}

void LaporanScreen::onKeyDown(App& app, int virtualKey, bool, bool) {
    if (!dateFieldFocused()) return;
    dateFilter.onKeyDown(virtualKey);
    if (virtualKey == vk::Return) terapkanTanggal(app);
}

void LaporanScreen::onChar(App&, wchar_t ch) {
    if (dateFieldFocused()) dateFilter.onChar(ch);
}

void LaporanScreen::onWheel(App&, float delta) { scrollTarget += delta; }

bool LaporanScreen::capturesKeyboard() const { return dateFieldFocused(); }
