// The rental action on its way to the service, the steps of a bulk pause or resume, and what
// became of an action handed in for submission.
#pragma once
#include <cstdint>
#include <string>

// One rental action as the page records it while it is posted ("start", "start_open",
// "extend", "pause", "resume", "stop"); an empty action name means none.
struct RentalAction {
    std::wstring action;
    int64_t tvId = 0;
    int64_t paketId = 0;
    int32_t minutes = 0;  // of a start or extension
    int32_t sisa = 0;     // pause/resume: seconds left (fixed) or played (open billing)
    int64_t harga = 0;    // extra price of an extension by minutes
    std::string method;   // payment method of a stop or an open-billing start (UTF-8)

    bool empty() const { return action.empty(); }
};

// One step of a bulk pause or resume.
struct TvBulkStep {
    std::wstring action;  // "pause" or "resume"
    int64_t tvId = 0;
};

enum class SubmitOutcome {
    Ignored,    // another mutation of the page was in flight: nothing happened
    Refused,    // the action makes no sense for the unit; its toast says why
    Demo,       // demo mode: the sample unit changed at once
    Cancelled,  // the queue file could not be written: nothing applied, nothing sent
    Waiting,    // on disk behind older entries, applied locally, its steps run
    Posted,     // on disk and posted; its reply decides the rest
};

// One switching request of the page's plug queue: all plugs of a unit on or off.
struct PlugPowerRequest {
    int64_t tvId = 0;
    bool on = false;
    bool silent = false;  // the outcome is not shown to the operator
};
