// Pointer and wheel on the dashboard page; the overlays take each event first.
#include "app/app.h"
#include "screens/overview/dashboard_screen.h"

namespace {

// Returns the first match in list order, so where rectangles overlap the earlier entry wins, and
// -1 when nothing contains the point. The rectOf accessor lets one search serve plain rectangles
// and the alert chips' pairs alike.
template <typename T, typename F>
int32_t indexUnder(const std::vector<T>& items, Vec2 p, F rectOf) {
    for (size_t i = 0; i < items.size(); ++i)
        if (rectOf(items[i]).contains(p)) return static_cast<int32_t>(i);
    return -1;
}

const Rect& self(const Rect& r) { return r; }

// The quick menu's clicks, by card index.
void openMenuCard(App& app, int32_t index) {
    // The position in this table is the card's index in cardRects, so the two orders must stay in
    // step: card 3 opens ScreenRiwayat. Cards 6 and 7 open modules by name, and any other index
    // does nothing.
    static const int kPages[6] = {ScreenTv, ScreenPaket, ScreenFnb, ScreenRiwayat, ScreenLaporan, ScreenShift};
    if (index >= 0 && index < 6) {
        app.navigate(kPages[index], 0);
    } else if (index == 6) {
        app.openModuleByName(L"Booking");
    } else if (index == 7) {
        app.openModuleByName(L"Loyalitas & Poin");
    }
}

} // namespace

void DashboardScreen::onMouseMove(App& app, Vec2 p) {
    // While the dialog is open the page's hover fields keep their last values, since nothing below
    // runs.
    if (targetDialogOpen) {
        dialogMouseMove(p);
        return;
    }
    hoveredCard = indexUnder(cardRects, p, self);
    hoveredChip = indexUnder(alertChipHits, p, [](const auto& hit) -> const Rect& { return hit.first; });
    hoveredUnitRow = indexUnder(unitRowRects, p, self);
    targetButtonAnim.hover.target = targetButtonRect.contains(p) ? 1.0f : 0.0f;
    refreshButtonAnim.hover.target = refreshButtonRect.contains(p) ? 1.0f : 0.0f;
    openTvButtonAnim.hover.target = openTvButtonRect.contains(p) ? 1.0f : 0.0f;
    if (bannerShows(app)) {
        bannerMouseMove(app, p);
        return;
    }
    // Clears what a banner that has since gone may have left hovered.
    bannerHover = 0;
    bannerCloseAnim.hover.target = 0;
    setHandCursor(hoveredCard >= 0 || hoveredChip >= 0 || hoveredUnitRow >= 0 || targetButtonRect.contains(p) ||
                  refreshButtonRect.contains(p) || openTvButtonRect.contains(p));
}

bool DashboardScreen::onMouseDown(App& app, Vec2 p) {
    // The dialog is asked before the banner, and whichever is showing gives the final answer: its
    // result is returned even when false, so the page's own targets are not tested.
    if (targetDialogOpen) return dialogMouseDown(app, p);
    if (bannerShows(app)) return bannerMouseDown(app, p);
    if (targetButtonRect.contains(p)) {
        openTargetDialog();
        return true;
    }
    if (refreshButtonRect.contains(p)) {
        loadData(app);
        app.toast(L"Memperbarui data dasbor\u2026", false);
        return true;
    }
    // A unit row and the TV button lead to the same page; which row was hit is not passed on.
    if (openTvButtonRect.contains(p) || indexUnder(unitRowRects, p, self) >= 0) {
        app.navigate(ScreenTv, 0);
        return true;
    }
    const int32_t chip = indexUnder(alertChipHits, p, [](const auto& hit) -> const Rect& { return hit.first; });
    if (chip >= 0) {
        // Copied: opening the module replaces this page and its lists.
        const std::wstring title = alertChipHits[chip].second;
        app.openModuleByName(title);
        return true;
    }
    const int32_t card = indexUnder(cardRects, p, self);
    if (card >= 0) {
        openMenuCard(app, card);
        return true;
    }
    return false;
}

void DashboardScreen::onWheel(App& /*app*/, float delta) {
    if (targetDialogOpen) return;
    // A larger offset shows content further down; the draw clamps it.
    scrollTarget += delta;
}
