// The steps of the TV control page that other parts of the rental subsystem carry out: the
// offline action queue and its replay, timer recovery, the TV media settings, the RA Rerada
// messages, the rental dialogs and the rental actions. The page calls each step at its
// place in page entry and in the frame; a step that is empty is a part this build does not
// have yet, and the page then goes on without it (a queue that does not exist holds no
// entries, a recovery that does not exist is never pending).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tv/unit_dialog_kind.h"

class App;
class TvScreen;
struct TvUnit;

struct TvScreenHooks {
    // ---- Offline action queue --------------------------------------------------------------
    // Entries waiting in the signed-in account's queue file, read afresh from disk.
    std::function<int()> queuedActionCount;
    // Sends the oldest queued action when nothing of the page is in flight.
    std::function<void(TvScreen&, App&)> flushOfflineQueue;

    // ---- Timer recovery --------------------------------------------------------------------
    // First entry after a real sign-in: loads the snapshot of the account named by
    // `accountKey` (API base + "/" + "|" + user name); true when a recovery is now pending.
    std::function<bool(TvScreen&, App&, const std::string& accountKey)> loadTimerRecovery;
    // A recovery is pending: rental work waits.
    std::function<bool(const TvScreen&)> timerRecoveryPending;
    // Window closing or sign-out: the snapshot is marked clean; false when there is none.
    std::function<bool(TvScreen&)> markTimerRecoveryClean;
    // A restart after the close failed: the snapshot is in use again (not clean).
    std::function<void(TvScreen&)> markTimerRecoveryInUse;

    // ---- TV media settings ------------------------------------------------------------------
    // Loads the account's expiry-media settings (cache first, then the service).
    std::function<void(TvScreen&, App&)> loadTvMedia;

    // ---- RA Rerada ----------------------------------------------------------------------------
    // One heartbeat round over the paired units (every 30 s, and after each fresh list).
    std::function<void(TvScreen&, App&)> pingRound;
    // Sends TIMER again to a running fixed session whose TV was last timed from local
    // numbers, now that the service's list has its own view of it.
    std::function<void(TvScreen&, App&, const TvUnit&)> pushTimer;

    // ---- Rental dialogs and actions -------------------------------------------------------------
    // Opens a unit dialog (the start dialog, the finish-and-pay dialog) for a unit.
    std::function<void(TvScreen&, App&, UnitDialogKind, int64_t tvId)> openUnitDialog;
    // Sends an extension of a unit's session by `minutes` at once, without a dialog.
    std::function<void(TvScreen&, App&, int64_t tvId, int minutes)> extendRental;
};
