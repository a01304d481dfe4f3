// AssistantHost: everything the assistant's chat and command interpreter need from the
// application around them, as one interface, so the conversation logic runs (and is tested)
// without a window, a TV page or a shell. The shell's adapter maps each call onto the
// application object: TV units through the TV link, badges from the last badge poll,
// navigation, toasts, modules, the daily summary, the tour and the requests left for the TV
// page with what became of them.
//
// The value types here mirror the shell's own (TvUnitSummary, BadgeCounts, PendingTvAction,
// TvRequestOutcome)
// field for field, limited to what the assistant reads, so the adapter is a plain copy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Page codes the assistant navigates to or reports on; the same numbers as the shell's.
namespace assistant_screen {
inline constexpr int kLogin = 0;
inline constexpr int kDashboard = 1;
inline constexpr int kTv = 2;
inline constexpr int kRiwayat = 3;
inline constexpr int kPaket = 4;
inline constexpr int kFnb = 5;
inline constexpr int kLaporan = 6;
inline constexpr int kProfil = 7;
inline constexpr int kShift = 8;
inline constexpr int kRegister = 11;
inline constexpr int kDenah = 13;
inline constexpr int kFokus = 14;
} // namespace assistant_screen

// One unit as the TV control page hands it out, in that page's list order.
struct AssistantUnit {
    int64_t unitId = 0;
    std::wstring name;
    std::wstring status;    // "active", "paused"; anything else is a free unit
    std::wstring customer;  // may be empty
    int64_t secondsLeft = 0;  // of a timed session; 0 or less once its time is up
    bool openBilling = false;
    int64_t runningBill = 0;  // rupiah, open-billing time charge included
};

// The counters of the last badge poll.
struct AssistantBadges {
    int32_t tvActive = 0;
    int32_t bookingPending = 0;
    int32_t newFnbOrders = 0;
    int32_t customerChatUnread = 0;
    int32_t tvChatUnread = 0;
    int32_t lowStockItems = 0;
};

// A stop or extend request left for the TV control page, which carries it out.
struct AssistantTvRequest {
    std::wstring unitName;  // the unit's name as listed
    std::wstring action;    // "stop" or "extend"
    int32_t minutes = 0;
    int64_t unitId = 0;     // the one unit the typed name means

    bool operator==(const AssistantTvRequest&) const = default;
};

// What the TV control page did with a request (the shell's TvRequestOutcome).
struct AssistantTvOutcome {
    enum State { Unknown, Waiting, Sent, Refused };
    State state = Unknown;
    std::wstring unitName;  // the unit actually acted on
    int32_t minutes = 0;
    std::wstring message;   // what the cashier was told

    bool operator==(const AssistantTvOutcome&) const = default;
};

class AssistantHost {
public:
    virtual ~AssistantHost() = default;

    // ---- What the command interpreter reads ----
    // Makes sure the TV control page exists (when signed in), then a fresh copy of its units;
    // empty while it has none.
    virtual std::vector<AssistantUnit> tvUnits() = 0;
    virtual AssistantBadges badges() const = 0;
    // The shop owner's security summary built from the loaded alerts.
    virtual std::wstring securitySummaryText() const = 0;

    // ---- What a command does ----
    // Slide to the page (direction from the navigation table); nothing when already there.
    virtual void navigate(int screenId) = 0;
    // An information toast.
    virtual void toast(const std::wstring& text) = 0;
    virtual void openModuleByName(const std::wstring& title) = 0;
    virtual void openDailySummary() = 0;
    // The guided tour from its first step, finished before or not.
    virtual void startTour() = 0;
    // Leaves the request behind any still waiting; its id, or 0 when it was refused at once
    // (its error toast says why).
    virtual uint64_t requestTvAction(const AssistantTvRequest& request) = 0;
    virtual AssistantTvOutcome tvActionOutcome(uint64_t id) const = 0;

    // ---- What the chat reads ----
    virtual int currentScreenId() const = 0;
    virtual bool dailySummaryOpen() const = 0;
    virtual int tourStep() const = 0;
    // The text of the toast on screen now; empty when none shows.
    virtual std::wstring shownToast() const = 0;
    // "demo" in demo mode, empty when signed out.
    virtual std::wstring sessionToken() const = 0;
    virtual std::wstring operatorUserName() const = 0;
    virtual std::wstring operatorDisplayName() const = 0;
};
