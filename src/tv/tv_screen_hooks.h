// The steps of the TV control page that other parts of the rental subsystem carry out: timer
// recovery, the TV media settings, the RA Rerada messages, the rental dialogs, the TV and
// plug steps of a rental action and its receipt. The page calls each step at its place in
// page entry, in the frame and in its actions; a step that is empty is a part this build
// does not have yet, and the page then goes on without it (a recovery that does not exist is
// never pending, an action without steps only changes the service's data).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tv/unit_dialog_kind.h"

class App;
class Renderer;
class TvScreen;
struct Vec2;
struct ApiResponse;
struct JsonValue;
struct TvUnit;

struct TvScreenHooks {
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
    // The toolbar's Scan LAN: searches every paired unit's TV by its pairing code.
    std::function<void(TvScreen&, App&)> scanLan;
    // Sends TIMER again to a running fixed session whose TV was last timed from local
    // numbers, now that the service's list has its own view of it.
    std::function<void(TvScreen&, App&, const TvUnit&)> pushTimer;

    // ---- Rental dialogs and actions -------------------------------------------------------------
    // Opens a unit dialog (the start dialog, the finish-and-pay dialog) for a unit.
    std::function<void(TvScreen&, App&, UnitDialogKind, int64_t tvId)> openUnitDialog;
    // Closes whatever unit dialog is open (after an open-billing start or a stop went out).
    std::function<void(TvScreen&)> closeDialogs;
    // While a unit dialog is open it is drawn over the page and takes every pointer press,
    // wheel turn and key; the page's own cards, toolbar and fields wait underneath.
    std::function<bool(const TvScreen&)> dialogOpen;
    std::function<void(TvScreen&, App&, Renderer&, float dt)> drawDialog;
    std::function<void(TvScreen&, App&, Vec2)> dialogMouseMove;
    std::function<bool(TvScreen&, App&, Vec2)> dialogMouseDown;
    std::function<void(TvScreen&, App&, float delta)> dialogWheel;
    std::function<void(TvScreen&, App&, int virtualKey, bool ctrl, bool shift)> dialogKey;
    std::function<void(TvScreen&, App&, wchar_t)> dialogChar;
    // Queues into `TvScreen::tvCallbacks` the RA Rerada and plug steps of a rental action about
    // to be submitted for a unit of the list; they run once the service accepts the action,
    // or at once when it has to wait in the offline queue.
    std::function<void(TvScreen&, App&, const std::wstring& action, int64_t tvId, int64_t paketId,
                       int32_t tambahMenit)>
        queueActionSteps;
    // True while the start dialog's payment step offers the member time balance, with the
    // text of its member search field: the page then runs the debounced search.
    std::function<bool(const TvScreen&, std::wstring& text)> memberSearchText;
    // Prints the receipt of a stop the service confirmed, when its body asked for one.
    std::function<void(TvScreen&, App&, const ApiResponse& reply, const JsonValue& body)> printReceipt;
};
