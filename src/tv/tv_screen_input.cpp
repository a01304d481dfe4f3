// Input of the TV control page: pointer, wheel, keys and characters, each handed to the one
// layer that owns it. The timer-recovery hold refuses presses and swallows keys; an open unit
// dialog takes everything through its hooks; otherwise the page acts on the rectangles of the
// frame it drew last. A keyboard held by the search field keeps the shell's F-keys off.
//
// Index: layers and helpers · pointer move · press · card actions · bulk pause and resume ·
//        wheel · keys · characters
#include <algorithm>

#include "app/app.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"

namespace {

constexpr int kVkEscape = 27;

// Parts of the page that later work brings; until then the press says so instead of passing
// silently.
constexpr const wchar_t* kDialogMissingText = L"Dialog unit belum tersedia di versi ini.";
constexpr const wchar_t* kEditorMissingText = L"Editor unit TV belum tersedia di versi ini.";
constexpr const wchar_t* kScanMissingText = L"Scan LAN belum tersedia di versi ini.";

void openDialog(TvScreen& s, App& app, UnitDialogKind kind, int64_t tvId) {
    if (s.hooks.openUnitDialog) s.hooks.openUnitDialog(s, app, kind, tvId);
    else app.toast(kDialogMissingText, true);
}

void setHover(ButtonAnim& anim, const Rect& rect, Vec2 p, bool& any) {
    const bool in = rect.contains(p);
    anim.hover.target = in ? 1.0f : 0.0f;
    any = any || in;
}

} // namespace

bool TvScreen::capturesKeyboard() const { return overlayDialogOpen || dialogOverPage() || searchInput.focused; }

// ---------------------------------------------------------------------------------------
// Pointer move
// ---------------------------------------------------------------------------------------

void TvScreen::onMouseMove(App& app, Vec2 p) {
    if (overlayDialogOpen) return overlayMouseMove(app, p);
    if (dialogOverPage()) {
        if (hooks.dialogMouseMove) hooks.dialogMouseMove(*this, app, p);
        return;
    }
    bool hand = false;
    ButtonAnim* anims[] = {&refreshAnim, &addUnitAnim, &pauseAllAnim, &resumeAllAnim,
                           &scanLanAnim, &reconnectAnim, &overlayAnim};
    const Rect* rects[] = {&refreshRect, &addUnitRect, &pauseAllRect, &resumeAllRect,
                           &scanLanRect, &reconnectRect, &overlayRect};
    for (int i = 0; i < 7; ++i) setHover(*anims[i], *rects[i], p, hand);
    for (size_t i = 0; i < categoryChipRects.size() && i < categoryChipAnims.size(); ++i)
        setHover(categoryChipAnims[i], categoryChipRects[i], p, hand);
    for (int i = 0; i < 4; ++i) setHover(statusChipAnims[i], statusChipRects[i], p, hand);
    hoveredHit = -1;
    for (size_t i = 0; i < cardHits.size(); ++i)
        if (cardHits[i].area.contains(p)) hoveredHit = static_cast<int>(i);
    setHandCursor(hand || hoveredHit >= 0);
}

// ---------------------------------------------------------------------------------------
// Press
// ---------------------------------------------------------------------------------------

bool TvScreen::onMouseDown(App& app, Vec2 p) {
    // While a timer recovery holds the page every press is refused, with the reason.
    AppTvActionHost host(app, *this);
    if (holdForRecovery(host)) return true;
    if (overlayDialogOpen) return overlayMouseDown(app, p);
    if (dialogOverPage()) {
        if (hooks.dialogMouseDown) hooks.dialogMouseDown(*this, app, p);
        return true;
    }

    if (searchRect.contains(p)) {
        searchInput.focused = true;
        return true;
    }
    searchInput.focused = false;

    const Operator& op = app.currentOperator();
    if (refreshRect.contains(p)) {
        refresh(app);
        return true;
    }
    if (reconnectRect.contains(p)) {
        if (hooks.pingRound) hooks.pingRound(*this, app);
        app.toast(L"Menyambung ulang ke semua RA Rerada\u2026", false);
        return true;
    }
    if (scanLanRect.contains(p)) {
        if (hooks.scanLan) hooks.scanLan(*this, app);
        else app.toast(kScanMissingText, true);
        return true;
    }
    if (overlayRect.contains(p)) {
        openOverlaySettings(app);
        return true;
    }
    if (addUnitRect.contains(p)) {
        if (!mayDo(op, ShopAction::UnitManage)) app.toast(L"Anda tidak punya izin menambah unit TV.", true);
        else if (openUnitEditor) openUnitEditor(*this, app, 0);
        else app.toast(kEditorMissingText, true);
        return true;
    }
    if (pauseAllRect.contains(p)) {
        bulkPauseResume(app, true);
        return true;
    }
    if (resumeAllRect.contains(p)) {
        bulkPauseResume(app, false);
        return true;
    }
    for (size_t i = 0; i < categoryChipRects.size(); ++i) {
        if (!categoryChipRects[i].contains(p)) continue;
        selectedCategory = static_cast<int>(i);
        scrollTarget = 0;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (!statusChipRects[i].contains(p)) continue;
        statusFilter = i;
        scrollTarget = 0;
        return true;
    }
    // A card button counts only where the list showed it (its recorded area).
    for (const CardHit& hit : cardHits) {
        if (!hit.area.contains(p)) continue;
        const CardHit copy = hit;  // a dialog hook may draw, which rebuilds cardHits
        cardAction(app, copy);
        return true;
    }
    return false;
}

void TvScreen::onMouseUp(App&, Vec2) {
    fnbScrollDrag = false;
    moveScrollDrag = false;
}

// ---------------------------------------------------------------------------------------
// Card actions
// ---------------------------------------------------------------------------------------

namespace {

// What a card button does, as the rights table names it; the edit and plug buttons ask
// their own rights below with their own words.
ShopAction cardHitAction(int kind) {
    switch (kind) {
    case HitStart: return ShopAction::RentalStart;
    case HitPause:
    case HitResume: return ShopAction::RentalPauseResume;
    case HitExtend: return ShopAction::RentalExtend;
    case HitFinish: return ShopAction::RentalFinish;
    case HitMove: return ShopAction::RentalMove;
    case HitAddFnb: return ShopAction::UnitFnbOrder;
    case HitEdit: return ShopAction::UnitManage;
    case HitPlug: return ShopAction::PlugSwitchManual;
    default: return ShopAction::RentalStart;
    }
}

} // namespace

void TvScreen::cardAction(App& app, const CardHit& hit) {
    const int64_t u = hit.tvId;
    if (hit.kind != HitEdit && hit.kind != HitPlug && hit.kind != HitOverlay &&
        !mayDo(app.currentOperator(), cardHitAction(hit.kind))) {
        app.toast(refusalText(cardHitAction(hit.kind)), true);
        return;
    }
    switch (hit.kind) {
    case HitStart: openDialog(*this, app, UnitDialogKind::StartPackage, u); break;
    case HitPause: kirimAksi(app, L"pause", u, 0, 0, false, "Cash", false, 0); break;
    case HitResume: kirimAksi(app, L"resume", u, 0, 0, false, "Cash", false, 0); break;
    case HitExtend: openDialog(*this, app, UnitDialogKind::ExtendPackage, u); break;
    // A session with nothing to collect (paid in front, open billing in its first minute, a
    // free session) is still asked about once: the finish dialog's short form names the unit,
    // the customer, the time played and the amount before anything ends.
    case HitFinish: openDialog(*this, app, UnitDialogKind::FinishPay, u); break;
    case HitEdit:
        if (!mayDo(app.currentOperator(), ShopAction::UnitManage)) app.toast(L"Anda tidak punya izin mengubah unit TV.", true);
        else if (openUnitEditor) openUnitEditor(*this, app, u);
        else app.toast(kEditorMissingText, true);
        break;
    case HitMove: openDialog(*this, app, UnitDialogKind::MoveUnit, u); break;
    case HitAddFnb: openDialog(*this, app, UnitDialogKind::AddFnb, u); break;
    case HitPlug:
        if (!mayDo(app.currentOperator(), ShopAction::PlugSwitchManual))
            app.toast(refusalText(ShopAction::PlugSwitchManual), true);
        else toggleUnitPlug(app, u);
        break;
    case HitOverlay: toggleUnitOverlay(app, u); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------
// Bulk pause and resume
// ---------------------------------------------------------------------------------------

void TvScreen::bulkPauseResume(App& app, bool pause) {
    const std::wstring from = pause ? L"active" : L"paused";
    const std::wstring action = pause ? L"pause" : L"resume";
    const wchar_t* none = pause ? L"Tidak ada unit yang sedang berjalan." : L"Tidak ada unit yang sedang dijeda.";
    AppTvActionHost host(app, *this);
    if (!mayDo(app.currentOperator(), ShopAction::RentalPauseResume)) {
        app.toast(refusalText(ShopAction::RentalPauseResume), true);
        return;
    }

    if (app.session.token == L"demo") {
        // The demo's own action keeps open billing's elapsed time right; the run's flag keeps
        // it from toasting every unit.
        std::vector<int64_t> ids;
        for (const TvUnit& u : units)
            if (u.status == from) ids.push_back(u.tvId);
        const bool wasRunning = bulkRunning;
        bulkRunning = true;
        for (int64_t id : ids) demoAction(host, action, id, 0, 0, false, "Cash");
        bulkRunning = wasRunning;
        if (ids.empty()) app.toast(none, false);
        else app.toast(std::to_wstring(ids.size()) + (pause ? L" unit TV berhasil dijeda." : L" unit TV dilanjutkan."), false);
        return;
    }

    if (actionRequest) return;
    bulkActions.clear();
    for (const TvUnit& u : units)
        if (u.status == from) bulkActions.push_back({action, u.tvId});
    if (bulkActions.empty()) {
        app.toast(none, false);
        return;
    }
    bulkRunning = true;
    sendNextBulkStep(host);
}

// ---------------------------------------------------------------------------------------
// Wheel, keys, characters
// ---------------------------------------------------------------------------------------

void TvScreen::onWheel(App& app, float delta) {
    if (overlayDialogOpen) return;
    if (dialogOverPage()) {
        if (hooks.dialogWheel) hooks.dialogWheel(*this, app, delta);
        return;
    }
    // The next draw clamps it to the list.
    scrollTarget += delta;
}

void TvScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) {
    if (recoveryHold()) return;
    if (overlayDialogOpen) return overlayKey(app, virtualKey, ctrl, shift);
    if (dialogOverPage()) {
        if (hooks.dialogKey) hooks.dialogKey(*this, app, virtualKey, ctrl, shift);
        else if (virtualKey == kVkEscape && hooks.closeDialogs) hooks.closeDialogs(*this);
        return;
    }
    if (!searchInput.focused) return;
    if (virtualKey == kVkEscape) {
        searchInput.text.clear();
        searchInput.caret = 0;
        searchInput.focused = false;
        return;
    }
    searchInput.onKey(virtualKey, ctrl);
    scrollTarget = 0;
}

void TvScreen::onChar(App& app, wchar_t ch) {
    if (overlayDialogOpen) return overlayChar(app, ch);
    if (dialogOverPage()) {
        if (hooks.dialogChar) hooks.dialogChar(*this, app, ch);
        return;
    }
    if (!searchInput.focused) return;
    searchInput.insertChar(ch);
    scrollTarget = 0;
}
