// The frame of the TV control page, run on every page: the steps in their fixed order, the
// one-minute warnings and the requests other pages leave. The replies of rental actions and
// of the offline replay are tv_screen_replies.cpp. Nothing here waits: each request
// is looked at only once its done flag is set.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/app.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "tv/expiry_guard.h"
#include "tv/tv_screen.h"

void TvScreen::update(App& app, float dt) {
    AppTvActionHost host(app, *this);
    powerLossGuard(host, dt);
    // The expiry guard finished a plug job or a stop: the service's view of those sessions.
    if (expiryReloadRequested()) {
        expiryReloadRequested() = false;
        // A list already in flight may predate the guard's stop.
        ++confirmedActions;
        reload(host);
    }

    // A request another page left since the last frame (the newest one wins).
    PendingTvAction request;
    if (app.takePendingTvAction(request)) pendingTvAction = request;

    warnOneMinuteLeft(app);
    Settings::load();
    rebuildExpiryWatch(Settings::tvAutoOff);

    // RA Rerada heartbeat.
    heartbeatTimer -= dt;
    if (heartbeatTimer <= 0) {
        heartbeatTimer = 30;
        if (!units.empty() && hooks.pingRound) hooks.pingRound(*this, app);
    }
    pollBridge(app);
    stepUnitEditor(dt);

    // List scrolling and the entrance of the rows.
    scrollY += (scrollTarget - scrollY) * std::clamp(dt * 14.0f, 0.0f, 1.0f);
    if (!unitsLoading && !units.empty()) cardFade = std::min(1.0f, cardFade + 2.4f * dt);
    if (dialogType != 0) dialogAnim.step(dt);

    stepPlugDeviceList(host);
    takeTvMediaReplyOfFrame(host);
    takeEditorPhotoReply();
    std::wstring memberQuery;
    const bool searching = hooks.memberSearchText && hooks.memberSearchText(*this, memberQuery);
    stepMemberSearch(host, dt, searching, memberQuery);
    takeSideCommandReplies(host);
    if (!takeUnitListReply(app)) return;
    takeCatalogReplies();
    takePlugQueueReply(host);
    if (!takeActionReply(host)) return;
    takeReplayReply(host);
    // A 401 above signed the cashier out: nothing of the old account runs in this frame.
    if (host.sessionToken().empty()) return;
    checkOfflineQueue(host, dt);
    stepListReload(host, dt);
    carryOutPendingTvAction(app);
}

void TvScreen::warnOneMinuteLeft(App& app) {
    for (const TvUnit& u : units) {
        if (u.status != L"active") continue;
        const int32_t r = u.remainingSeconds();
        auto warned = std::find(warnedUnits.begin(), warnedUnits.end(), u.tvId);
        if (r >= 1 && r <= 60 && warned == warnedUnits.end()) {
            warnedUnits.push_back(u.tvId);
            app.toast(L"Peringatan: Waktu sewa " + u.name + L" tersisa kurang dari 1 menit!", false);
        } else if (r >= 121 && warned != warnedUnits.end()) {
            // An extension lifted it well clear of the end: the next end warns again.
            warnedUnits.erase(warned);
        }
    }
}

TvUnit* TvScreen::unitForRequest(const PendingTvAction& request) {
    if (request.unitId >= 1)
        if (TvUnit* u = findUnit(request.unitId)) return u;

    const std::wstring q = toLowerW(request.unitName);
    for (TvUnit& u : units)
        if (toLowerW(u.name) == q) return &u;
    for (TvUnit& u : units)
        if (toLowerW(u.name).find(q) != std::wstring::npos) return &u;

    // "tv 3" finds "PS 3": the digits of the text, in order, as one number.
    int64_t number = 0;
    for (wchar_t c : q) {
        if (c < L'0' || c > L'9') continue;
        if (number > (std::numeric_limits<int64_t>::max() - (c - L'0')) / 10) return nullptr;
        number = number * 10 + (c - L'0');
    }
    if (number < 1) return nullptr;
    const std::wstring digits = std::to_wstring(number);
    for (TvUnit& u : units)
        if (u.name.find(digits) != std::wstring::npos) return &u;
    return nullptr;
}

void TvScreen::carryOutPendingTvAction(App& app) {
    if (!pendingTvAction || units.empty() || actionRequest || timerRecoveryPending() || reloadAfterRecovery) return;
    const PendingTvAction request = *pendingTvAction;
    pendingTvAction.reset();

    TvUnit* unit = unitForRequest(request);
    if (!unit) {
        app.toast(L"TV \"" + request.unitName + L"\" tidak ditemukan.", true);
        return;
    }
    const int64_t tvId = unit->tvId;
    if (request.action == L"stop") {
        if (unit->status == L"active" || unit->status == L"paused") {
            if (hooks.openUnitDialog) hooks.openUnitDialog(*this, app, UnitDialogKind::FinishPay, tvId);
        } else {
            app.toast(unit->name + L" sedang tidak disewa.", true);
        }
    } else if (request.action == L"extend") {
        kirimAksi(app, L"extend", tvId, 0, request.minutes, false, "Cash", false, 0);
    } else if (request.action == L"start") {
        if (unit->status == L"available") {
            if (hooks.openUnitDialog) hooks.openUnitDialog(*this, app, UnitDialogKind::StartPackage, tvId);
        } else {
            app.toast(unit->name + L" sedang dipakai.", true);
        }
    }
}
