// Finding a TV's LAN address from the pairing code its RA Rerada app shows: a UDP request
// "RILO_DISCOVER:<code>" goes to every reachable broadcast address, and the apps showing that
// code answer "RILO_FOUND:<code>:<ipv4>[:<port>]". One search is one `TvDiscovery`: a
// detached worker with its own socket sends the request at about 0, 400 and 800 ms and
// collects answers until its time-out; the UI thread polls `done()` and copies `results()`.
//
// Index
//   1. Where the requests go (injectable, so a test or a sandboxed run stays on loopback)
//   2. Replies: splitting, parsing, code comparison
//   3. Broadcast targets from the machine's interfaces
//   4. TvDiscovery
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net.h"

// ---- 1. Where the requests go -----------------------------------------------------------

constexpr uint16_t kTvDiscoveryPort = 47989;

struct TvDiscoveryConfig {
    uint16_t port = kTvDiscoveryPort;  // destination port of every request
    // Set: every request goes to this one address and nowhere else. Unset: to
    // 255.255.255.255 and to the directed broadcast of every interface that is up.
    std::optional<uint32_t> target;
};

// Starts from RILO_RERADA_UDP_PORT (1-65535) and RILO_RERADA_BROADCAST (dotted IPv4), read
// once; a search takes a copy when it starts.
TvDiscoveryConfig tvDiscoveryConfig();
void setTvDiscoveryConfig(const TvDiscoveryConfig& config);

// ---- 2. Replies -------------------------------------------------------------------------

// Splits on ":" keeping empty pieces; each piece converted from UTF-8.
std::vector<std::wstring> splitOnColon(const std::string& utf8);

// False when either is empty; otherwise equal after lower-casing ASCII letters. No trimming.
bool samePairingCode(const std::wstring& a, const std::wstring& b);

struct TvDiscoveryFound {
    std::wstring code;    // as the TV sent it
    std::wstring ip;      // dotted IPv4
    int32_t port = 7979;
};

// One datagram (at most 511 bytes, read up to its first NUL) from `sender`. False when it is
// not a reply: wrong prefix (the prefix is upper case only), fewer than two pieces, or an
// address that is neither empty, "0.0.0.0" nor a dotted IPv4 (the first two stand for the
// sender). A missing, unreadable or out-of-range port reads as 7979.
bool parseTvDiscoveryReply(std::string_view datagram, uint32_t sender, TvDiscoveryFound& out);

// A reply's code as it may be shown to the operator: control characters dropped, at most
// 64 characters.
std::wstring cleanTvReplyText(const std::wstring& text);

// ---- 3. Broadcast targets ---------------------------------------------------------------

// The directed broadcast of every IPv4 address of an interface that is up, in list order:
// 0.0.0.0, 127.0.0.0/8 and prefix lengths of 0 or above 32 skipped, and a /32 (whose
// broadcast is the address itself). Two addresses of one subnet give the same target twice.
std::vector<uint32_t> directedBroadcasts(const std::vector<platform::Ipv4InterfaceAddress>& interfaces);

// ---- 4. TvDiscovery ---------------------------------------------------------------------

class TvDiscovery {
public:
    using Found = TvDiscoveryFound;

    struct State {
        std::atomic<bool> done{false};  // set once, last, by the worker
        std::atomic<bool> stopped{false};  // the owner asked the worker to end early
        std::mutex lock;                // guards found
        std::vector<Found> found;       // arrival order, at most one per address
    };

    // Starts a search on a detached worker and returns at once. An empty code sends nothing
    // and the search is done at once; so is one whose socket cannot be opened.
    static std::shared_ptr<TvDiscovery> start(const std::wstring& code, float timeoutSeconds);

    bool done() const { return state_->done.load(); }
    // Ends the search early: the worker stops sending and closes its socket at its next
    // wait (within one wait slice); answers after this are not collected.
    void stop() { state_->stopped.store(true); }
    std::vector<Found> results() const;

    static void worker(std::shared_ptr<State> state, std::wstring code, float timeoutSeconds,
                       TvDiscoveryConfig config);
    // One burst of the request to every target; send failures are ignored.
    static void broadcast(platform::UdpSocket& socket, const std::string& message, const TvDiscoveryConfig& config);

    explicit TvDiscovery(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};
