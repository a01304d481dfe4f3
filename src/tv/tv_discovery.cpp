/*
 * Broadcasts a pairing code over UDP and gathers the addresses that answer with the same code. A
 * search copies the process-wide configuration and runs on a detached thread that shares one State
 * with its handle: one atomic flag carries the stop request in, the other reports the end, and a
 * mutex guards the list of answers. Each datagram is parsed, compared with the wanted code and
 * cleaned for display before it can enter that list. A configuration set later affects only
 * searches started after it.
 */
#include "tv/tv_discovery.h"

#include <charconv>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "foundation/utf.h"
#include "platform/clock.h"

namespace {

constexpr size_t kReplyMax = 511;
constexpr uint64_t kResendMs = 400;
constexpr int kWaitSliceMs = 150;
constexpr int kSends = 3;
constexpr size_t kShownTextMax = 64;
const char* const kReplyPrefix = "RILO_FOUND:";

// Only a to z change, independent of locale; any other character has to match exactly when two
// codes are compared.
std::wstring asciiUpper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// Decimal with leading white space and an optional sign; whatever follows the digits is
// ignored. 7979 when there are no digits or the value lies outside 1-65535.
int32_t replyPort(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    size_t digits = 0;
    // Digits past the range are still consumed but no longer added, so a long run cannot overflow:
    // 99999999 stops growing at 99999 and then falls back to 7979.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
        if (value <= 65535) value = value * 10 + (text[i] - L'0');
    if (digits == 0 || negative || value < 1 || value > 65535) return 7979;
    return static_cast<int32_t>(value);
}

TvDiscoveryConfig configFromEnvironment() {
    TvDiscoveryConfig config;
    if (const char* text = std::getenv("RILO_RERADA_UDP_PORT")) {
        const std::string_view s(text);
        unsigned port = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), port);
        // The whole text must be digits: "47989x" stops before the x, fails the end check and
        // leaves the default port in place.
        if (r.ec == std::errc() && r.ptr == s.data() + s.size() && port >= 1 && port <= 65535)
            config.port = static_cast<uint16_t>(port);
    }
    if (const char* text = std::getenv("RILO_RERADA_BROADCAST")) {
        uint32_t address = 0;
        if (platform::parseIpv4(text, address)) config.target = address;
    }
    return config;
}

// Allocated once and never freed, so it stays usable for code that still runs while static objects
// are destroyed.
std::mutex& configMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// The environment is read on the first call, and callers hold configMutex while they use the
// reference.
TvDiscoveryConfig& configStore() {
    static auto* c = new TvDiscoveryConfig(configFromEnvironment());
    return *c;
}

} // namespace

// ---- 1. Where the requests go -----------------------------------------------------------

TvDiscoveryConfig tvDiscoveryConfig() {
    std::lock_guard<std::mutex> lock(configMutex());
    return configStore();
}

void setTvDiscoveryConfig(const TvDiscoveryConfig& config) {
    std::lock_guard<std::mutex> lock(configMutex());
    configStore() = config;
}

// ---- 2. Replies -------------------------------------------------------------------------

std::vector<std::wstring> splitOnColon(const std::string& utf8) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    // Runs once more than there are colons: "A::B" gives "A", "" and "B", and an empty input gives
    // one empty piece, so the result always has a first element. Cutting before the conversion is
    // sound because a colon byte never occurs inside a multi-byte UTF-8 character.
    for (;;) {
        const size_t colon = utf8.find(':', start);
        pieces.push_back(toWide(utf8.substr(start, colon == std::string::npos ? std::string::npos : colon - start)));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return pieces;
}

bool samePairingCode(const std::wstring& a, const std::wstring& b) {
    if (a.empty() || b.empty()) return false;
    return toLowerW(a) == toLowerW(b);
}

bool parseTvDiscoveryReply(std::string_view datagram, uint32_t sender, TvDiscoveryFound& out) {
    if (datagram.size() > kReplyMax) return false;
    // Without a NUL, find returns npos and substr keeps the whole datagram.
    const std::string_view text = datagram.substr(0, datagram.find('\0'));
    const std::string_view prefix(kReplyPrefix);
    if (text.substr(0, prefix.size()) != prefix) return false;
    const std::vector<std::wstring> pieces = splitOnColon(std::string(text.substr(prefix.size())));
    // "RILO_FOUND:AB12" has one piece and is refused, while "RILO_FOUND:AB12:" has an empty second
    // piece and so takes the sender's address.
    if (pieces.size() < 2) return false;
    TvDiscoveryFound found;
    found.code = pieces[0];
    if (pieces[1].empty() || pieces[1] == L"0.0.0.0") {
        found.ip = toWide(platform::formatIpv4(sender));
    } else {
        // Only a plain address may become a unit's address: anything else from the LAN
        // could aim later commands somewhere else.
        uint32_t address = 0;
        if (!platform::parseIpv4(toUtf8(pieces[1]), address)) return false;
        found.ip = pieces[1];
    }
    found.port = pieces.size() >= 3 ? replyPort(pieces[2]) : 7979;
    // Written only on success, so a refused datagram leaves the caller's value untouched.
    out = std::move(found);
    return true;
}

std::wstring cleanTvReplyText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        // The limit counts kept characters only; dropped control characters do not use it up.
        if (out.size() >= kShownTextMax) break;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        out.push_back(c);
    }
    return out;
}

// ---- 3. Broadcast targets ---------------------------------------------------------------

std::vector<uint32_t> directedBroadcasts(const std::vector<platform::Ipv4InterfaceAddress>& interfaces) {
    std::vector<uint32_t> targets;
    for (const platform::Ipv4InterfaceAddress& item : interfaces) {
        if (!item.up) continue;
        if (item.address == 0 || (item.address >> 24) == 127) continue;
        if (item.prefixLength <= 0 || item.prefixLength > 32) continue;
        const uint32_t hostBits = item.prefixLength == 32 ? 0u : (0xFFFFFFFFu >> item.prefixLength);
        const uint32_t target = item.address | hostBits;
        if (target == item.address) continue;
        targets.push_back(target);
    }
    return targets;
}

// ---- 4. TvDiscovery ---------------------------------------------------------------------

std::shared_ptr<TvDiscovery> TvDiscovery::start(const std::wstring& code, float timeoutSeconds) {
    // The worker holds its own reference to the state, so the handle may be released first.
    // Releasing it does not end the search; without stop() the worker runs on to its time-out.
    auto state = std::make_shared<State>();
    auto discovery = std::make_shared<TvDiscovery>(state);
    try {
        std::thread(&TvDiscovery::worker, state, code, timeoutSeconds, tvDiscoveryConfig()).detach();
    } catch (const std::system_error&) {
        // No thread, no search: it ends at once with no answers, like a failed socket.
        state->done.store(true);
    }
    return discovery;
}

// Copies under the lock, so it can be called during a search and then returns the answers gathered
// so far.
std::vector<TvDiscovery::Found> TvDiscovery::results() const {
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->found;
}

void TvDiscovery::broadcast(platform::UdpSocket& socket, const std::string& message, const TvDiscoveryConfig& config) {
    if (config.target) {
        socket.sendTo(*config.target, config.port, message);
        return;
    }
    // Sent before the interfaces are listed, so this request still goes out when the listing
    // fails.
    socket.sendTo(0xFFFFFFFFu, config.port, message);
    std::vector<platform::Ipv4InterfaceAddress> interfaces;
    if (!platform::listIpv4Interfaces(interfaces)) return;
    for (uint32_t target : directedBroadcasts(interfaces)) socket.sendTo(target, config.port, message);
}

void TvDiscovery::worker(std::shared_ptr<State> state, std::wstring code, float timeoutSeconds,
                         TvDiscoveryConfig config) {
    const std::string codeUtf8 = toUtf8(code);
    platform::UdpSocket socket;
    // Early exits must set done as well, or a caller polling for it would wait forever.
    if (codeUtf8.empty() || !socket.create()) {
        state->done.store(true);
        return;
    }
    socket.setBroadcast(true);
    // Port 0 lets the system pick a free local port, so several searches can run side by side.
    socket.bind(platform::kIpv4Any, 0);

    const std::string message = "RILO_DISCOVER:" + codeUtf8;
    const std::wstring wanted = asciiUpper(code);
    // Whole milliseconds of the time-out; a negative or absurd one ends the search at once
    // or after a day at most.
    const double limitMs = double(timeoutSeconds) * 1000.0;
    // The cap comes before the conversion because turning an out-of-range double into an integer
    // is undefined. A NaN fails the first comparison and gives 0; 2.5 seconds gives 2500.
    const uint64_t timeoutMs = limitMs > 0 ? uint64_t(limitMs < 86400000.0 ? limitMs : 86400000.0) : 0;

    uint64_t now = platform::tickMs();
    // The first burst precedes the deadline check, so even a time-out of 0 sends one request.
    broadcast(socket, message, config);
    int sends = 1;
    uint64_t nextSend = now + kResendMs;
    const uint64_t deadline = now + timeoutMs;
    std::string datagram;
    for (;;) {
        now = platform::tickMs();
        if (now >= deadline || state->stopped.load()) break;
        if (sends < kSends && now >= nextSend) {
            broadcast(socket, message, config);
            ++sends;
            // Counted from the actual send, so a late wake-up never causes two bursts back to
            // back. With no answers the waits end near 150, 300 and 450 ms, and the second burst
            // leaves at about 450.
            nextSend = now + kResendMs;
        }
        const platform::NetWait wait = socket.waitReadable(kWaitSliceMs);
        // A socket that can no longer be waited on ends the search instead of spinning
        // until the deadline.
        if (wait == platform::NetWait::Failed) break;
        if (wait != platform::NetWait::Ready) continue;
        uint32_t from = 0;
        uint16_t fromPort = 0;
        // A datagram longer than a reply is consumed and dropped whole.
        if (socket.receiveFrom(datagram, kReplyMax, from, fromPort).status != platform::NetIo::Ok) continue;
        Found found;
        if (!parseTvDiscoveryReply(datagram, from, found)) continue;
        // Compared before the clean-up, so a code that equals the wanted one only after losing
        // control characters is not accepted.
        if (asciiUpper(found.code) != wanted) continue;
        found.code = cleanTvReplyText(found.code);
        // A stop may have arrived during the wait; this keeps the answer just received out of the
        // list.
        if (state->stopped.load()) break;
        std::lock_guard<std::mutex> lock(state->lock);
        bool known = false;
        // The first answer from an address wins; a later one with another port is dropped.
        for (const Found& f : state->found) known = known || f.ip == found.ip;
        if (!known) state->found.push_back(std::move(found));
    }
    socket.close();
    // Set after the last insertion, so a caller that sees done and then copies the results has the
    // final list.
    state->done.store(true);
}
