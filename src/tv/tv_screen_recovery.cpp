// Timer recovery on the TV page: the once-a-second snapshot of the running sessions, the
// recovery of a crash snapshot through the service, the hold on rental control while one is
// pending, and the expiry watch the shell's guard reads.
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/api_client.h"
#include "tv/expiry_guard.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr const wchar_t* kUnreadableText =
    L"File pemulihan timer tidak terbaca. File dipertahankan; hubungi administrator.";
constexpr const wchar_t* kRecoveryFailedText =
    L"Pemulihan belum selesai. Snapshot tetap aman; periksa koneksi/API lalu tunggu percobaan ulang.";
constexpr const wchar_t* kSnapshotFailedText =
    L"Gagal mencatat timer ke disk. Perlindungan listrik padam belum tersedia; periksa ruang/izin penyimpanan.";
constexpr const wchar_t* kHeldText = L"Tunggu pemulihan timer selesai. Koneksi ke API diperlukan.";

} // namespace

void TvScreen::fillRecoveryHooks(TvScreenHooks& h) {
    h.loadTimerRecovery = [](TvScreen& s, App&, const std::string& accountKey) {
        s.timerRecovery.load(accountKey);
        return s.timerRecovery.isPending();
    };
    h.timerRecoveryPending = [](const TvScreen& s) { return s.timerRecovery.isPending(); };
    h.markTimerRecoveryClean = [](TvScreen& s) { return s.timerRecovery.markClean(); };
    h.markTimerRecoveryInUse = [](TvScreen& s) { s.timerRecovery.markInUse(); };
}

JsonValue TvScreen::recoverySnapshotEntries(const std::vector<int64_t>& unsettled, const JsonValue& previous) const {
    const auto isUnsettled = [&](int64_t tvId) {
        return std::find(unsettled.begin(), unsettled.end(), tvId) != unsettled.end();
    };
    JsonValue entries = JsonValue::makeArray();
    // A unit whose action the service has not confirmed keeps what the last snapshot said of
    // it: the page's view of it is not the service's yet (and the recovery leaves out every
    // unit whose queued action was replayed before it).
    for (const JsonValue& e : previous.get("entries").items)
        if (isUnsettled(e.get("tv_id").asInt64(0))) entries.push(e);
    for (const TvUnit& u : units) {
        if (u.status != L"active" || u.trxId < 1 || isUnsettled(u.tvId)) continue;
        // A fixed session with no time left is the expiry guard's, not a timer to keep.
        if (!u.open && u.remainingSeconds() < 1) continue;
        JsonValue e = JsonValue::makeObject();
        e.set("tv_id", static_cast<long long>(u.tvId));
        e.set("trx_id", static_cast<long long>(u.trxId));
        e.set("start_epoch", static_cast<long long>(u.startEpoch));
        e.set("target_epoch", static_cast<long long>(u.targetEpoch));
        e.set("revision", static_cast<long long>(u.revision));
        e.set("seconds", static_cast<long long>(u.open ? u.openElapsed() : u.remainingSeconds()));
        entries.push(std::move(e));
    }
    return entries;
}

void TvScreen::powerLossGuard(TvActionHost& host, float dt) {
    const std::wstring token = host.sessionToken();
    // Not loaded (demo mode, or before the first entry): nothing of this runs.
    if (!enteredOnce || token == L"demo" || token.empty() || timerRecovery.path.empty()) return;

    if (timerRecovery.isPending()) {
        if (!timerRecovery.ok) {
            // Nothing more this run: no snapshot, no recovery, the file untouched.
            if (!recoveryNoticeShown) {
                host.toast(kUnreadableText, true);
                recoveryNoticeShown = true;
            }
            return;
        }
        if (recoveryRequest && recoveryRequest->done.load()) {
            const HttpResult result = recoveryRequest->result();
            recoveryRequest.reset();
            const ApiResponse reply = parseApiResponse(result);
            if (reply.ok && timerRecovery.reset()) {
                unitsLoaded = false;
                reloadAfterRecovery = true;
                const int64_t restored = reply.data.get("restored").asInt64(0);
                const int64_t skipped = reply.data.get("skipped").asInt64(0);
                host.toast(L"Pemulihan: " + std::to_wstring(restored) + L" sesi dijeda; " + std::to_wstring(skipped) +
                               L" sesi berubah dilewati. Tekan Lanjut saat siap.",
                           false);
                reload(host);
            } else {
                // The same document, with the same client_uid, goes again later.
                host.toast(kRecoveryFailedText, true);
                recoveryRetryTimer = 15;
            }
        }
        if (recoveryRetryTimer > 0) recoveryRetryTimer -= dt;
        if (timerRecovery.isPending() && !recoveryRequest && recoveryRetryTimer <= 0 && !actionRequest &&
            !replayRequest && !unitsRequest && waitingEntries().empty())
            recoveryRequest = apiPost("unit_control.php", {{"action", "recover_power"}},
                                      recoveryDocument(timerRecovery.doc, unitsChangedBeforeRecovery), token);
        return;
    }

    if (reloadAfterRecovery) {
        // Cleared by the next list that arrives; a failed one waits out its back-off.
        if (!unitsLoading && listRetryIn < 0) reload(host);
        return;
    }

    snapshotTimer -= dt;
    // A request that is no queued rental action (a move, an F&B sale, a unit edit) is short and
    // may change more than one unit: the snapshot waits for it.
    if (!unitsLoaded || snapshotTimer > 0 || unitsLoading || (actionRequest && inFlightQueueId.empty())) return;
    // Snapshots go on through an outage: a crash after an hour of queued actions must not give
    // every other running unit that hour back. Only the units with a rental action queued (sent
    // or being replayed) keep their older entries.
    std::vector<int64_t> unsettled;
    for (const OfflineAction& e : waitingEntries()) unsettled.push_back(e.tv_id);
    if (!timerRecovery.saveSnapshot(recoverySnapshotEntries(unsettled, timerRecovery.doc), localEpochSeconds()) &&
        !recoveryNoticeShown) {
        host.toast(kSnapshotFailedText, true);
        recoveryNoticeShown = true;
    }
    snapshotTimer = 1;
}

bool TvScreen::recoveryHolds() const { return timerRecovery.isPending() || reloadAfterRecovery; }

bool TvScreen::holdForRecovery(TvActionHost& host) {
    if (!recoveryHolds()) return false;
    host.toast(kHeldText, true);
    return true;
}

void TvScreen::rebuildExpiryWatch(bool autoOff) {
    if (recoveryHolds()) {
        clearExpiryWatch();
        return;
    }
    expiryWatchList() = buildExpiryWatch(units, autoOff, localEpochSeconds(), expiryWatchList());
}
