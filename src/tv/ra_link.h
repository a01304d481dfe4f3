// The RA Rerada link of every unit: a heartbeat pings up to 16 paired TVs every 30 s,
// round-robin, marks each online or offline by its answer and brings a TV that comes back
// (or whose rental state changed since it was last told) up to date. The same per-frame step
// applies the results of the unit editor's connection test, of its search by pairing code
// and of Scan LAN.
//
// Index
//   1. Units as the link sees them, state signatures
//   2. Resynchronisation messages
//   3. RaLink: heartbeat, connection test, searches, per-frame poll
//
// The TV screen owns one RaLink and calls it on the UI thread only. It hands in a view of its
// units each time (references into its own list), and does the two things that need the
// whole unit: the resynchronisation sends and the editor's fields (hooks of `poll`).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "tv/ra_rerada.h"
#include "tv/tv_discovery.h"

// ---- 1. Units as the link sees them -----------------------------------------------------

// "<status>|o" for open billing, "<status>|f" otherwise: the rental state a TV was last sent.
std::wstring stateSignature(const std::wstring& status, bool openBilling);

struct RaLinkUnit {
    int64_t id;
    const std::wstring& name;
    std::wstring& ip;                  // Scan LAN writes a found address here
    const std::wstring& pairingCode;
    bool& bridgeOnline;
    std::wstring signature;            // stateSignature of the unit's state right now
};

// ---- 2. Resynchronisation messages ------------------------------------------------------

// One message for the TV screen's sending gate, which adds the overlay settings block to the
// messages that carry it.
struct RaMessage {
    std::string action;
    TvBridgeParams params;
};

struct RaResyncInput {
    bool recoveryPending = false;   // a timer recovery waits: the TV gets its settings only
    std::wstring status;            // "available", "active", "paused"
    bool openBilling = false;
    std::wstring customer, name, rental;
    int64_t secondsAtPause = 0;     // open billing: elapsed seconds frozen at the pause
    int32_t secondsLeft = 0;        // fixed time as stored (what a paused unit shows)
    int32_t remainingSeconds = 0;   // fixed time left now
    int32_t openElapsed = 0;        // open billing: seconds counted so far
    int64_t now = 0;                // the PC's epoch seconds
};

// SETTINGS, then the timer state: RESTORE_PAUSED for a paused unit, TIMER for a running one
// (fixed time only while at least one second is left). A free unit gets SETTINGS only; so
// does every unit while a recovery is pending.
std::vector<RaMessage> resyncMessages(const RaResyncInput& unit);

// ---- 3. RaLink --------------------------------------------------------------------------

struct RaToast {
    bool error = false;
    std::wstring text;
};

// The address a search found, as a unit stores it: the reply's port is kept when it is not
// the one an address without a port gets anyway.
std::wstring foundAddress(const TvDiscoveryFound& found);

class RaLink {
public:
    static constexpr float kHeartbeatSeconds = 30.0f;
    static constexpr int kPingsPerRound = 16;
    static constexpr float kSearchSeconds = 2.5f;

    struct PendingPing {
        int64_t unitId = 0;
        std::shared_ptr<HttpRequest> request;
    };

    struct Hooks {
        // Sends resyncMessages of that unit through the TV screen's gate.
        std::function<void(int64_t unitId)> resync;
        // A code search found a TV: fill the editor's address (and an empty code field).
        std::function<void(const TvDiscoveryFound& found, const std::wstring& address)> fillEditor;
    };

    // Counts the frame time down; true (and back to 30 s) when a heartbeat cycle is due.
    bool heartbeatDue(float dt);
    // One cycle: pings the next 16 paired units (ip and code both set), going round the
    // list; a unit whose previous ping is still out is left to that ping.
    void pingRound(const std::vector<RaLinkUnit>& units);

    // The editor's "Tes Koneksi": nothing while a test runs; the toast to show otherwise.
    std::optional<RaToast> testConnection(int64_t editorUnitId, const std::wstring& ip, const std::wstring& code);
    // The editor's search by pairing code; replaces a search still running.
    RaToast searchTvByCode(const std::wstring& code);
    // The editor closed or opened on another unit: its search ends and whatever it would
    // still find is never written into a form.
    void endCodeSearch();
    // Scan LAN outside demo mode: one search per distinct pairing code.
    RaToast scanLan(const std::vector<RaLinkUnit>& units);

    // The overlay of one unit hidden or shown again: one OVERLAY_VISIBILITY message per unit
    // on the way at a time. A change asked for while one is out goes once the TV has
    // answered it or it failed, carrying the unit's state at that moment, so a TV never gets
    // a hide and a show in the other order.
    void sendOverlayVisibility(int64_t unitId, const std::wstring& ip, const std::wstring& code, bool hidden);

    // Applies every finished search, test and ping, in that order, then sends the overlay
    // changes that waited; returns the toasts to show, in order.
    std::vector<RaToast> poll(std::vector<RaLinkUnit>& units, const Hooks& hooks);

    // Expected TV state per unit id: written by the push steps and after each resync,
    // erased when the TV stops answering.
    std::map<int64_t, std::wstring> bridgeSignatures;
    std::set<int64_t> overlayPermissionWarned;
    std::vector<PendingPing> pendingPings;
    int64_t pingCursor = 0;
    float heartbeatTimer = kHeartbeatSeconds;
    std::shared_ptr<HttpRequest> connectionTest;
    int64_t connectionTestUnitId = 0;
    std::shared_ptr<TvDiscovery> codeSearch;
    bool codeSearchActive = false;
    std::vector<std::shared_ptr<TvDiscovery>> scanJobs;
    bool scanActive = false;
    int32_t scanUpdatedCount = 0;

    struct OverlaySend {
        std::shared_ptr<HttpRequest> request;  // the message on its way; empty: none
        bool sentHidden = false;               // what that message says
        bool waiting = false;                  // a change waits for it to finish
        bool wantHidden = false;               // the state the waiting change sends
    };
    std::map<int64_t, OverlaySend> overlaySends;

private:
    void pollCodeSearch(const Hooks& hooks, std::vector<RaToast>& toasts);
    void pollScan(std::vector<RaLinkUnit>& units, std::vector<RaToast>& toasts);
    void pollConnectionTest(std::vector<RaLinkUnit>& units, std::vector<RaToast>& toasts);
    void pollPings(std::vector<RaLinkUnit>& units, const Hooks& hooks, std::vector<RaToast>& toasts);
    void pollOverlaySends(const std::vector<RaLinkUnit>& units);
};
