// What the shell needs from TV rental control: the read-only unit view other pages get
// through the application object, the requests other pages leave for the TV page and what
// became of each, the page type of the
// persistent TV control page, and the rental subsystem's process-wide services.
//
// Until the rental subsystem registers its page (registerTvPageMaker) and its services
// (installTvServices), the shell makes a TV page with no units and every service below
// does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

// One unit as the floor plan, the focus mode, the assistant and the palette see it.
struct TvUnitSummary {
    int64_t unitId = 0;
    std::wstring name;
    std::wstring category;
    std::wstring status;    // "active", "paused", "available"
    std::wstring customer;
    std::wstring package;
    int64_t secondsLeft = 0;
    int64_t openBillingElapsed = 0;
    bool openBilling = false;
    int64_t runningBill = 0;  // rupiah
    bool raOnline = false;
    bool raConfigured = false;
};

// A request left for the TV control page. The application object keeps a few, in the order
// they were made, until the page takes them or they grow too old (TvLink).
struct PendingTvAction {
    std::wstring unitName;  // as shown or typed
    std::wstring action;    // "start", "extend" or "stop"
    int minutes = 0;        // for "extend"
    int64_t unitId = 0;     // 0 when only a typed name is known
    // The unit's status on the button that was pressed ("active", "paused", "available");
    // empty: whatever it is. A unit whose status has changed since is not acted on.
    std::wstring expectedStatus;
    uint64_t id = 0;        // given by App::requestTvAction
    float age = 0;          // seconds waited so far
};

// What became of a request, for whoever made it.
enum class TvRequestState {
    Unknown,  // no such request (or forgotten long ago)
    Waiting,  // not taken yet
    Sent,     // posted to the service, queued for it, or (stop, start) its dialog opened
    Refused,  // not carried out; `message` says why
};

struct TvRequestOutcome {
    TvRequestState state = TvRequestState::Unknown;
    std::wstring unitName;  // the unit actually acted on (its name as listed)
    int minutes = 0;
    std::wstring message;   // what the cashier was told
};

// The persistent TV control page: a Screen with the two services the shell calls.
class TvControlPage : public Screen {
public:
    // One summary per unit of its list, in list order; empty while the list is empty.
    virtual std::vector<TvUnitSummary> unitSummaries() const = 0;
    // Marks the timer-recovery snapshot clean (window closing, sign-out); false while a
    // recovery is pending or when there is nothing to mark.
    virtual bool markTimerRecoveryClean() = 0;
    // Undoes the clean mark: the program did not end after all (a failed update restart),
    // so a crash from here on must still offer the recovery.
    virtual void markTimerRecoveryInUse() = 0;
};

// Process-wide services of the rental subsystem that the shell calls. Each may be empty.
struct TvServices {
    // Names the offline queue's files after the account (API base + "/" + "|" + user name).
    std::function<void(const std::string& accountText)> setOfflineAccount;
    // The queue file of older versions exists in the data folder.
    std::function<bool()> legacyQueueExists;
    // Sign-out: the expiry guard's watch list and the TV media settings are emptied.
    std::function<void()> clearExpiryWatch;
    std::function<void()> resetTvMedia;
    // The expiry guard, run once per frame on every page, signed in or not.
    std::function<void(App&)> expiryGuard;
};

void installTvServices(TvServices services);
const TvServices& tvServices();
