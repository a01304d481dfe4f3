/*
 * Plays one or more TV apps for tests. An HTTP request is split and decoded into a command record,
 * matched to a TV by its token, recorded, and answered as that TV is configured. UDP discovery
 * runs on a thread of its own and looks up the same table of TVs. One mutex guards the table, both
 * logs and the hold flag, and one condition variable wakes waiting tests as well as held answers.
 * A command is recorded before its reply goes out, so a test can see it while the client is still
 * waiting.
 */
#include "support/fake_tv.h"

#include <httplib.h>

#include <chrono>

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Judges the raw query before decoding, since decoding would hide the difference between "%2F"
// (accepted) and "%2f" or a bare "+" (both rejected). An empty query passes here; serve() rules it
// out by requiring token and action.
bool strictQuery(std::string_view query) {
    for (size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (isUnreserved(c) || c == '&' || c == '=') continue;
        // The bound keeps both digits inside the query: in "a%2" the "%" is at 1 and 1 + 2 is not
        // below 3, so the cut-off escape is rejected.
        if (c == '%' && i + 2 < query.size() && isUpperHex(query[i + 1]) && isUpperHex(query[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

// Changes ASCII letters alone, independent of the locale, so the bytes of a UTF-8 code pass
// through untouched.
std::string asciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

} // namespace

// Splits first and decodes afterwards, so an encoded "%26" or "%3D" stays inside its key or value.
// Empty items are skipped: "a=1&&b" gives ("a", "1") and ("b", "").
std::vector<std::pair<std::string, std::string>> decodeQueryPairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // After a trailing "&" start equals the size; substr still accepts that and yields an empty
    // item, and the missing "&" then ends the loop.
    while (start <= query.size()) {
        const size_t amp = query.find('&', start);
        const std::string_view item = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!item.empty()) {
            const size_t eq = item.find('=');
            // The first "=" divides the item, so "a=b=c" has the value "b=c". Without one, the
            // whole item is the key.
            const std::string key(item.substr(0, eq));
            const std::string value(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1));
            pairs.emplace_back(httplib::detail::decode_url(key, false), httplib::detail::decode_url(value, false));
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return pairs;
}

// ---- FakeTvCommand ----------------------------------------------------------------------

std::string FakeTvCommand::param(const std::string& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

bool FakeTvCommand::has(const std::string& key) const {
    for (const auto& p : params)
        if (p.first == key) return true;
    return false;
}

std::vector<std::string> FakeTvCommand::keys() const {
    std::vector<std::string> out;
    for (const auto& p : params) out.push_back(p.first);
    return out;
}

// ---- FakeTv -----------------------------------------------------------------------------

FakeTv::FakeTv(int port)
    : http_([this](RawConnection& connection, const RawRequest& request) { serve(connection, request); }, true,
            port) {}

FakeTv::~FakeTv() {
    {
        // Set under the mutex so that a worker between testing its wait condition and going to
        // sleep in serve() cannot miss the wake-up that follows.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
        held_ = false;
    }
    cv_.notify_all();
    // The discovery thread reads the members and the HTTP port, so it must end before they are
    // destroyed. It polls stopping_ about every 50 ms.
    if (udpThread_.joinable()) udpThread_.join();
}

std::wstring FakeTv::address() const {
    const std::string text = "127.0.0.1:" + std::to_string(port());
    return std::wstring(text.begin(), text.end());
}

// Adds the code or updates it in place; discovery answers already set for it are kept. This is why
// setAnswer() can simply forward here.
void FakeTv::addTv(const std::string& code, FakeTvAnswer answer, std::string reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    Tv& tv = tvs_[code];
    tv.answer = answer;
    tv.reason = std::move(reason);
}

void FakeTv::setAnswer(const std::string& code, FakeTvAnswer answer, std::string reason) {
    addTv(code, answer, std::move(reason));
}

void FakeTv::holdAnswers(bool hold) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = hold;
    }
    cv_.notify_all();
}

std::vector<FakeTvCommand> FakeTv::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<FakeTvCommand> FakeTv::commandsFor(const std::string& code) const {
    std::vector<FakeTvCommand> out;
    // commands() returns a copy, so the mutex is not held while filtering, and moving elements out
    // leaves the log intact.
    for (FakeTvCommand& c : commands())
        if (c.token == code) out.push_back(std::move(c));
    return out;
}

// Counts what the log holds now, including commands from before the call, so clearCommands()
// starts the count again. On timeout the result is the condition's last value.
bool FakeTv::waitForCommands(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commands_.size() >= count; });
}

void FakeTv::clearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
}

void FakeTv::serve(RawConnection& connection, const RawRequest& request) {
    // "GET <target> HTTP/1.1"
    const std::string line = request.requestLine();
    // The target lies between the first and the last space, so a stray raw space stays in it and
    // fails the strict check. A line with fewer than two spaces leaves the target empty, which
    // ends as 404.
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    FakeTvCommand command;
    if (first != std::string::npos && last > first) command.target = line.substr(first + 1, last - first - 1);
    const size_t question = command.target.find('?');
    command.path = command.target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : command.target.substr(question + 1);
    std::vector<std::pair<std::string, std::string>> pairs = decodeQueryPairs(query);
    // Must be worked out before the loop below, which moves keys and values out of pairs.
    const bool ordered = pairs.size() >= 2 && pairs[0].first == "token" && pairs[1].first == "action";
    command.strictForm = ordered && strictQuery(query) && line.rfind("GET ", 0) == 0;
    for (auto& [key, value] : pairs) {
        // The first non-empty token and action are taken and repeats stay visible as parameters:
        // "token=12&action=a&token=9" gives token "12" and a parameter token=9.
        if (key == "token" && command.token.empty()) command.token = value;
        else if (key == "action" && command.action.empty()) command.action = value;
        else command.params.emplace_back(std::move(key), std::move(value));
    }

    FakeTvAnswer answer = FakeTvAnswer::Ok;
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto tv = tvs_.find(command.token);
        // The path is tested before the code, so a known code on a wrong path still gets 404.
        if (command.path != "/cmd") {
            command.status = 404;
        } else if (tv == tvs_.end()) {
            command.status = 401;
        } else {
            answer = tv->second.answer;
            reason = tv->second.reason;
            command.status = answer == FakeTvAnswer::Ok ? 200 : answer == FakeTvAnswer::NotReady ? 503 : 0;
        }
        // The status stored here is the one chosen, not yet sent. Lookup and recording share one
        // lock, so the log matches the TV's setting at that moment.
        commands_.push_back(command);
        cv_.notify_all();
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waiting releases the mutex, so other commands are still recorded during a hold. The
        // answer was already chosen above: changing it with setAnswer() now affects later
        // commands, not this one.
        cv_.wait(lock, [&] { return !held_ || stopping_.load(); });
    }
    switch (command.status) {
    case 0:
        return;  // the connection closes without a reply
    case 200:
        connection.send(RawHttpPeer::reply(200, "OK", "Content-Type: text/plain\r\n"));
        return;
    case 503:
        connection.send(RawHttpPeer::reply(503, reason, "Content-Type: text/plain; charset=utf-8\r\n"));
        return;
    case 401:
        connection.send(RawHttpPeer::reply(401, "Unauthorized", "Content-Type: text/plain\r\n"));
        return;
    default:
        connection.send(RawHttpPeer::reply(command.status, "Not Found", "Content-Type: text/plain\r\n"));
        return;
    }
}

// ---- UDP discovery ----------------------------------------------------------------------

bool FakeTv::startDiscovery(uint16_t udpPort) {
    // A joinable thread means discovery was started before; assigning over it would terminate the
    // process.
    if (udpThread_.joinable()) return false;
    // Address reuse has to be set before bind to take effect.
    if (!udp_.create() || !udp_.setReuseAddress(true) || !udp_.bind(platform::kIpv4Any, udpPort)) return false;
    udpThread_ = std::thread([this] { discoveryLoop(); });
    return true;
}

// Creates the TV if the code is new, which also makes HTTP accept that code with 200. The flag
// tells an empty list, which makes the TV stay silent, from the default answer.
void FakeTv::setDiscoveryAnswers(const std::string& code, std::vector<DiscoveryAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    Tv& tv = tvs_[code];
    tv.customDiscovery = true;
    tv.discovery = std::move(answers);
}

std::vector<std::string> FakeTv::discoveryRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return discoveryRequests_;
}

bool FakeTv::waitForDiscoveryRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return discoveryRequests_.size() >= count; });
}

bool FakeTv::sendDatagram(uint32_t from, uint32_t to, uint16_t port, std::string_view data) {
    platform::UdpSocket socket;
    return socket.create() && socket.bind(from, 0) && socket.sendTo(to, port, data);
}

void FakeTv::discoveryLoop() {
    std::string datagram;
    while (!stopping_.load()) {
        // The short wait lets the loop notice stopping_ when no datagram arrives.
        if (udp_.waitReadable(50) != platform::NetWait::Ready) continue;
        uint32_t from = 0;
        uint16_t fromPort = 0;
        if (udp_.receiveFrom(datagram, 2048, from, fromPort).status != platform::NetIo::Ok) continue;
        answerDiscovery(datagram, from, fromPort);
    }
}

void FakeTv::answerDiscovery(const std::string& text, uint32_t sender, uint16_t senderPort) {
    const std::string prefix = "RILO_DISCOVER:";
    std::vector<DiscoveryAnswer> replies;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the prefix test, so tests also see malformed requests.
        discoveryRequests_.push_back(text);
        cv_.notify_all();
        if (text.rfind(prefix, 0) != 0) return;
        const std::string wanted = asciiUpper(text.substr(prefix.size()));
        for (const auto& [code, tv] : tvs_) {
            // Case is ignored here although HTTP compares codes exactly: "RILO_DISCOVER:ab12"
            // finds "AB12", and the reply carries the code as it was added.
            if (asciiUpper(code) != wanted) continue;
            if (tv.customDiscovery) {
                replies.insert(replies.end(), tv.discovery.begin(), tv.discovery.end());
            } else {
                DiscoveryAnswer answer;
                answer.datagram = "RILO_FOUND:" + code + ":127.0.0.1:" + std::to_string(port());
                replies.push_back(answer);
            }
        }
    }
    // Sent after the mutex is released, so network calls do not hold up commands. A copies value
    // of 0 sends nothing.
    for (const DiscoveryAnswer& reply : replies)
        for (int i = 0; i < reply.copies; ++i) sendDatagram(reply.from, sender, senderPort, reply.datagram);
}
