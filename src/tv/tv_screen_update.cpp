// The frame of the TV control page, run on every page: the steps in their fixed order, the
// one-minute warnings and the requests other pages leave. The replies of rental actions and
// of the offline replay are tv_screen_replies.cpp. Nothing here waits: each request
// is looked at only once its done flag is set.
#include <algorithm>
#include <cstdint>

#include "app/app.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "tv/expiry_guard.h"
#include "tv/tv_screen.h"

void TvScreen::update(App& app, float dt) {
    AppTvActionHost host(app, *this);
    // `dt` steps the animations and never exceeds 0.05 s; an idle window draws far fewer
    // frames than that, so the timers (snapshot, retries, heartbeat, search pause) count the
    // time that really passed.
    const float seconds = std::max(dt, app.clockDt);
    powerLossGuard(host, seconds);
    // The expiry guard finished a plug job or a stop: the service's view of those sessions.
    if (expiryReloadRequested()) {
        expiryReloadRequested() = false;
        // A list already in flight may predate the guard's stop.
        ++confirmedActions;
        reload(host);
    }

    warnOneMinuteLeft(app);
    Settings::load();
    rebuildExpiryWatch(Settings::tvAutoOff);

    // RA Rerada heartbeat.
    heartbeatTimer -= seconds;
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
    stepMemberSearch(host, seconds, searching, memberQuery);
    takeSideCommandReplies(host);
    if (!takeUnitListReply(app)) return;
    takeCatalogReplies();
    takePlugQueueReply(host);
    if (!takeActionReply(host)) return;
    takeReplayReply(host);
    // A 401 above signed the cashier out: nothing of the old account runs in this frame.
    if (host.sessionToken().empty()) return;
    checkOfflineQueue(host, seconds);
    stepListReload(host, seconds);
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
