// What a rental action tells the unit's TV: the sending gate every timer message goes
// through, the push steps the actions leave behind, and which steps each action queues.
//
// The steps are queued when the action is issued and run once the service has it (or it
// waits in the offline queue). Each holds a copy of the unit as it was when the cashier
// pressed, so a list reloaded in between cannot send the message to another address or
// with another customer.
//
// Times are the counter PC's own epoch seconds: the TV compares them with its own clock,
// which follows the same network time, not the service's.
//
// Index: the gate · push steps · the steps of an action
#include <algorithm>
#include <limits>
#include <utility>

#include "app/app.h"
#include "tv/saturating_math.h"
#include "tv/server_clock.h"
#include "tv/tv_overlay_params.h"
#include "tv/expiry_guard.h"
#include "tv/tv_screen.h"

namespace {

std::string decimal(int64_t value) { return std::to_string(value); }

} // namespace

// ---------------------------------------------------------------------------------------
// The gate
// ---------------------------------------------------------------------------------------

bool TvScreen::sendToTv(const TvUnit& unit, const std::string& action, TvBridgeParams params) {
    if (unit.ip.empty() || unit.pairingCode.empty()) return false;
    if (carriesOverlaySettings(action)) appendOverlaySettings(params, unit.overlayHidden);
    // Fire and forget: a TV that is off is noticed by the heartbeat, not here.
    return tvBridgeSend(unit.ip, unit.pairingCode, action, params) != nullptr;
}

// ---------------------------------------------------------------------------------------
// Push steps
// ---------------------------------------------------------------------------------------

void TvScreen::pushTimerToTv(const TvUnit& unit, TvBridgeParams params, int64_t seconds, bool paused, int64_t tvId) {
    params.emplace_back("i_seconds", decimal(seconds));
    if (paused) {
        // An extension of a paused session: the TV shows the new total, still frozen.
        params.emplace_back("b_recovery_open", "false");
        sendToTv(unit, "RESTORE_PAUSED", std::move(params));
        raLink.bridgeSignatures[tvId] = stateSignature(L"paused", false);
        return;
    }
    // The TV was timed from local numbers; the next list corrects it to the service's.
    pendingTimerPush = tvId;
    const int64_t now = localEpochSeconds();
    params.emplace_back("l_target_timestamp", decimal(saturatingAdd(now, seconds)));
    params.emplace_back("l_start_timestamp", decimal(now));
    params.emplace_back("l_server_time", decimal(now));
    sendToTv(unit, "TIMER", std::move(params));
    raLink.bridgeSignatures[tvId] = stateSignature(L"active", false);
}

void TvScreen::pushPauseToTv(const TvUnit& unit, TvBridgeParams params, int32_t seconds) {
    params.emplace_back("i_seconds", decimal(seconds));
    params.emplace_back("l_server_time", decimal(localEpochSeconds()));
    sendToTv(unit, "PAUSE", std::move(params));
    raLink.bridgeSignatures[unit.tvId] = stateSignature(L"paused", unit.open);
}

void TvScreen::pushResumeToTv(const TvUnit& unit, TvBridgeParams params, int32_t seconds, int64_t tvId) {
    pendingTimerPush = tvId;
    const int64_t now = localEpochSeconds();
    params.emplace_back("i_seconds", decimal(seconds));
    if (!unit.open) {
        params.emplace_back("l_target_timestamp", decimal(saturatingAdd(now, seconds)));
        params.emplace_back("l_start_timestamp", decimal(now));
    } else {
        // The count-up goes on from the time frozen at the pause.
        params.emplace_back("l_start_timestamp", decimal(saturatingSub(now, unit.secondsAtPause)));
    }
    params.emplace_back("l_server_time", decimal(now));
    sendToTv(unit, "RESUME", std::move(params));
    raLink.bridgeSignatures[tvId] = stateSignature(L"active", unit.open);
}

void TvScreen::pushStopToTv(const TvUnit& unit, TvBridgeParams params) {
    sendToTv(unit, "STOP", std::move(params));
    sendToTv(unit, "SLEEP", {});
    raLink.bridgeSignatures[unit.tvId] = stateSignature(L"available", false);
}

void TvScreen::pushOpenTimerToTv(const TvUnit& unit, TvBridgeParams params) {
    // Without "i_seconds" and a target the TV counts up.
    const int64_t now = localEpochSeconds();
    params.emplace_back("l_start_timestamp", decimal(now));
    params.emplace_back("l_server_time", decimal(now));
    sendToTv(unit, "TIMER", std::move(params));
    sendToTv(unit, "WAKE", {});
    raLink.bridgeSignatures[unit.tvId] = stateSignature(L"active", true);
}

void TvScreen::pushSettingsToAll() {
    for (const TvUnit& u : units) sendToTv(u, "SETTINGS", {});
}

void TvScreen::takeTvMediaReplyOfFrame(TvActionHost& host) {
    const TvMediaReply reply = takeTvMediaReply(media);
    if (reply.kind == TvMediaReplyKind::Failed) host.toast(media.status, true);
    else if (reply.kind == TvMediaReplyKind::Stored) pushSettingsToAll();
    if (reply.kind == TvMediaReplyKind::Stored && reply.op == 3) takeOverlaySaveReply(host);
}

void TvScreen::pushServerTimer(const TvUnit& unit, const std::wstring& rentalName) {
    const int64_t seconds = std::max<int32_t>(1, unit.remainingSeconds());
    const int64_t now = localEpochSeconds();
    TvBridgeParams params = commonTvParams(unit.customer, unit.name, rentalName);
    params.emplace_back("i_seconds", decimal(seconds));
    params.emplace_back("l_target_timestamp", decimal(saturatingAdd(now, seconds)));
    params.emplace_back("l_start_timestamp", decimal(now));
    params.emplace_back("l_server_time", decimal(now));
    sendToTv(unit, "TIMER", std::move(params));
}

// ---------------------------------------------------------------------------------------
// The steps of an action
// ---------------------------------------------------------------------------------------

void TvScreen::queueRentalSteps(const std::wstring& rentalName, const std::wstring& action, int64_t tvId,
                                int64_t paketId, int32_t tambahMenit) {
    const TvUnit* found = findUnit(tvId);
    if (!found) return;
    const TvUnit unit = *found;
    // An extension of a session whose end the expiry guard already handled: the guard may
    // have put the TV to sleep and switched its plugs off, so they come back on.
    bool endHandled = false, switchedOff = false;
    if (action == L"extend")
        for (const ExpiryWatchEntry& e : expiryWatchList())
            if (e.tvId == tvId && e.expired) {
                endHandled = true;
                switchedOff = e.autoOff;
            }

    if (unit.bridgeConfigured()) {
        TvBridgeParams params = commonTvParams(unit.customer, unit.name, rentalName);
        if (action == L"pause") {
            const int32_t seconds = unit.remainingSeconds();
            tvCallbacks.push_back([this, unit, params, seconds](App&) { pushPauseToTv(unit, params, seconds); });
        } else if (action == L"resume") {
            const int32_t seconds = unit.open ? 0 : std::max<int32_t>(1, unit.remainingSeconds());
            tvCallbacks.push_back(
                [this, unit, params, seconds, tvId](App&) { pushResumeToTv(unit, params, seconds, tvId); });
        } else if (action == L"stop" || action == L"stop_pay") {
            tvCallbacks.push_back([this, unit, params](App&) { pushStopToTv(unit, params); });
        } else if (action == L"start_open") {
            tvCallbacks.push_back([this, unit, params](App&) { pushOpenTimerToTv(unit, params); });
        } else if (action == L"start" || action == L"extend") {
            int64_t minutes = 60;
            if (tambahMenit >= 1) {
                minutes = tambahMenit;
            } else if (paketId > 0) {
                for (const TvPackage& p : packages)
                    if (p.id == paketId) {
                        minutes = p.durasi_menit;
                        break;
                    }
            }
            int64_t seconds = saturatingMul(minutes, 60);
            if (action == L"extend") seconds = saturatingAdd(seconds, unit.remainingSeconds());
            if (seconds < 1) seconds = 3600;
            seconds = std::min<int64_t>(seconds, std::numeric_limits<int32_t>::max());
            const bool paused = action == L"extend" && unit.status == L"paused";
            tvCallbacks.push_back(
                [this, unit, params, seconds, paused, tvId](App&) { pushTimerToTv(unit, params, seconds, paused, tvId); });
            if (action == L"start" || endHandled)
                tvCallbacks.push_back([this, unit](App&) { sendToTv(unit, "WAKE", {}); });
        }
    }

    if (unit.hasPlug) {
        if (action == L"start" || action == L"start_open" || switchedOff) {
            tvCallbacks.push_back([this, tvId](App& app) { queuePlugPower(app, tvId, true, false); });
        } else if (action == L"stop_pay") {
            tvCallbacks.push_back([this, tvId](App& app) { queuePlugPower(app, tvId, false, false); });
        } else if (action == L"stop") {
            // A plain stop switches off without a word, also when the switch fails.
            tvCallbacks.push_back([this, tvId](App& app) {
                AppTvActionHost host(app, *this);
                if (tvId < 1 || host.sessionToken() == L"demo") return;
                plugQueue.push_back({tvId, false, true});
                pumpPlugQueue(host);
            });
        }
    }
}
