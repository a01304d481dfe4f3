// The expiry guard: when a fixed-package session runs out, the program acts on its own,
// whatever page the cashier is on. It beeps, says so, puts the unit into its end state (the
// shop's expiry picture or video through RA Rerada when one is set up; otherwise, with
// automatic TV power-off on, SLEEP through RA Rerada and the unit's plugs off) and, for a
// session with nothing left to pay, asks the service to close it (unit_control.php, stop).
//
// The TV page turns its unit list into the watch list on every frame (buildExpiryWatch);
// the shell runs expiryGuard once per frame on every page. Open billing never expires and
// paused sessions are not watched. Each end is handled once; an extension that moves the end
// more than 30 seconds later arms the entry again. A handled end of a session the service
// knows (its transaction and planned end) is also remembered per account on disk
// (AccountMemory), so a restart or a new sign-in does not handle it again.
//
// The PC clock (seconds since 1970, UTC) is used for the target and the comparison alike;
// the service's clock offset plays no part. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/http_client.h"

struct TvUnit;

struct ExpiryWatchEntry {
    int64_t tvId = 0;
    std::wstring name;
    std::wstring ip;
    std::wstring pairingCode;
    int64_t targetEpoch = 0;   // PC clock second at which the session ends
    bool expired = false;      // its end has been handled
    bool autoOff = false;      // the automatic power-off setting when the entry was built
    bool hasPlug = false;
    bool fullyPaid = false;    // nothing owed
    std::string paymentMethod; // "Cash" when the unit has none
    int64_t trxId = 0;         // the session's transaction; 0 while the service has not confirmed it
    int64_t serviceTarget = 0; // its planned end on the service's clock; 0 when unknown
};

// Process-wide, UI thread only.
std::vector<ExpiryWatchEntry>& expiryWatchList();
// Plug jobs and stop requests of the guard still running.
std::vector<std::shared_ptr<HttpRequest>>& expiryRequests();
// One of the guard's requests finished: the TV page reloads its list and clears it.
bool& expiryReloadRequested();
// Sign-out, and every frame while a timer recovery holds the page.
void clearExpiryWatch();

// The watch list for `units` at PC second `now`: active fixed sessions in list order. An
// entry stays handled when the previous list had it handled and its end moved at most 30 s.
std::vector<ExpiryWatchEntry> buildExpiryWatch(const std::vector<TvUnit>& units, bool autoOff, int64_t now,
                                               const std::vector<ExpiryWatchEntry>& previous);

// What the guard needs from the signed-in session around it.
struct ExpiryGuardContext {
    std::wstring token;     // "demo" in demo mode; empty when signed out
    std::wstring username;  // the signed-in operator's
    int64_t now = 0;        // the PC clock, seconds since 1970
    std::function<void(const std::wstring&)> toast;  // a success toast
    std::function<void()> beep;
    // The media the TV shows at the end ("image", "video" or "none") and its address.
    std::string mediaMode;
    std::string mediaUrl;
    // Starts switching the unit's plugs off; the handle is kept until the job is done.
    std::function<std::shared_ptr<HttpRequest>(int64_t tvId, const std::wstring& token)> plugsOff;
};

// One round of the guard over expiryWatchList.
void runExpiryGuard(const ExpiryGuardContext& context);
