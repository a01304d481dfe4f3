/*
 * Serves scripted HTTP replies on loopback, leaving the bytes sent and their timing to the test's
 * script. An accept thread hands each connection to a worker thread, which reads one request,
 * records it, runs the script on it and closes the socket. One mutex guards the recorded requests
 * and the worker list, and one condition variable signals both new requests and the stop. Socket
 * waits are cut into short slices so that the destructor, which joins all these threads, is not
 * held up by a silent client.
 */
#include "support/raw_http_peer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

namespace {

// How often a waiting socket looks at the stop flag: a peer ends this soon after its test.
constexpr int kStopCheckMs = 50;

// The length test comes first because std::equal reads as many characters of `b` as `a` has. The
// casts are needed since tolower is undefined for negative char values.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

// ---- RawRequest -------------------------------------------------------------------------

std::string RawRequest::requestLine() const {
    // Without a line break find gives npos, and the whole head is the request line.
    return head.substr(0, head.find("\r\n"));
}

std::vector<std::string> RawRequest::headerLines() const {
    std::vector<std::string> lines;
    // Starts at the break that ends the request line. For "GET / HTTP/1.1\r\nHost: a" the result
    // is the one line "Host: a"; the last line has no break after it, because serve() cuts the
    // head before the blank line.
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos) {
        size_t start = pos + 2;
        size_t end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) lines.push_back(line);
        pos = end;
    }
    return lines;
}

// The first matching line wins. An absent header and one with an empty value both give "";
// hasHeader() tells them apart.
std::string RawRequest::header(std::string_view name) const {
    for (const std::string& line : headerLines()) {
        size_t colon = line.find(':');
        if (colon != std::string::npos && equalsIgnoreCase(trim(std::string_view(line).substr(0, colon)), name))
            return std::string(trim(std::string_view(line).substr(colon + 1)));
    }
    return {};
}

bool RawRequest::hasHeader(std::string_view name) const {
    for (const std::string& line : headerLines()) {
        size_t colon = line.find(':');
        if (colon != std::string::npos && equalsIgnoreCase(trim(std::string_view(line).substr(0, colon)), name))
            return true;
    }
    return false;
}

// ---- RawConnection ----------------------------------------------------------------------

bool RawConnection::send(std::string_view bytes) {
    // Sends until all bytes are out, however few the socket takes at a time. False means the peer
    // is stopping or the connection failed, possibly after part of the bytes went out.
    while (!bytes.empty()) {
        if (peer_.stopping()) return false;
        const platform::NetWait wait = socket_.waitWritable(kStopCheckMs);
        if (wait == platform::NetWait::Failed) return false;
        if (wait == platform::NetWait::Timeout) continue;
        const platform::NetIo io = socket_.send(bytes.data(), bytes.size());
        if (io.status == platform::NetIo::WouldBlock) continue;
        if (io.status != platform::NetIo::Ok) return false;
        bytes.remove_prefix(io.bytes);
    }
    return true;
}

bool RawConnection::pause(int ms) {
    // True when the full time passed, false when the peer began to stop, so a script can give up
    // early.
    return peer_.waitStop(ms);
}

// Reads and discards what the client sends until the time is up, the connection ends or the peer
// stops. The time is checked between waits, so it can run over by about one slice.
void RawConnection::drain(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string buf(65536, '\0');
    while (!peer_.stopping() && std::chrono::steady_clock::now() < until) {
        if (socket_.waitReadable(kStopCheckMs) != platform::NetWait::Ready) continue;
        const platform::NetIo io = socket_.receive(buf.data(), buf.size());
        if (io.status == platform::NetIo::Closed || io.status == platform::NetIo::Failed) return;
    }
}

// ---- RawHttpPeer ------------------------------------------------------------------------

RawHttpPeer::RawHttpPeer(Script script, bool readBody, int port) : script_(std::move(script)), readBody_(readBody) {
    // If listening fails, no accept thread starts, which is why the destructor asks whether it is
    // joinable.
    if (!listener_.listen(platform::kIpv4Loopback, static_cast<uint16_t>(port), 64)) return;
    port_ = listener_.port();
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

RawHttpPeer::~RawHttpPeer() {
    // The flag is set before the lock is taken. A thread in waitStop() has then either seen it or
    // is already waiting, so the notification is not missed.
    stopping_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cv_.notify_all();
    }
    // The accept thread goes first because it adds workers; after that the list no longer changes
    // and can be walked without the lock.
    if (acceptThread_.joinable()) acceptThread_.join();
    for (std::thread& t : workers_) t.join();
    listener_.close();
}

std::string RawHttpPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawRequest> RawHttpPeer::requests() const {
    // Returns a copy, as workers may append while the caller looks at it.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool RawHttpPeer::waitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all requests since the start, so it returns at once when enough have already come.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

bool RawHttpPeer::waitStop(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for gives true when the stop flag ended the wait, hence the negation.
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
}

std::string RawHttpPeer::reply(int status, const std::string& body, const std::string& extraHeaders) {
    // `extraHeaders` is inserted as it stands, so each header in it must end with its own line
    // break, as in "X-A: 1\r\n". The break after it makes the blank line before the body.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void RawHttpPeer::acceptLoop() {
    while (!stopping()) {
        const platform::NetWait wait = listener_.waitAcceptable(kStopCheckMs);
        if (wait == platform::NetWait::Failed) break;
        if (wait == platform::NetWait::Timeout || stopping()) continue;
        platform::TcpSocket socket;
        if (!listener_.accept(socket)) continue;
        // The new worker takes this same mutex to record its request, so it cannot get that far
        // before it is in the list.
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
    }
}

void RawHttpPeer::serve(platform::TcpSocket socket) {
    std::string data;
    std::string buf(65536, '\0');
    size_t headEnd = std::string::npos;
    // Appends one chunk to `data` and returns true; false when the client closed, the socket
    // failed or the peer is stopping.
    auto readMore = [&]() {
        while (!stopping()) {
            const platform::NetWait wait = socket.waitReadable(kStopCheckMs);
            if (wait == platform::NetWait::Failed) return false;
            if (wait == platform::NetWait::Timeout) continue;
            const platform::NetIo io = socket.receive(buf.data(), buf.size());
            if (io.status == platform::NetIo::WouldBlock) continue;
            if (io.status != platform::NetIo::Ok) return false;
            data.append(buf.data(), io.bytes);
            return true;
        }
        return false;
    };
    bool complete = false;
    // Searches all the data again after each read, so a blank line split between two chunks is
    // still found.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) break;
    RawRequest request;
    if (headEnd != std::string::npos) {
        request.head = data.substr(0, headEnd);
        // Bytes that arrived together with the head already belong to the body. Without readBody_
        // they are all the script gets to see.
        request.body = data.substr(headEnd + 4);
        complete = true;
        if (readBody_) {
            size_t length = 0;
            std::string cl = request.header("Content-Length");
            // A missing or unreadable length leaves 0, and no further body is awaited.
            std::from_chars(cl.data(), cl.data() + cl.size(), length);
            while (request.body.size() < length) {
                // Emptied so that only the new chunk is added: with a length of 10 and 4 bytes
                // already here, reading goes on until the other 6 have come.
                data.clear();
                if (!readMore()) {
                    complete = false;
                    break;
                }
                request.body += data;
            }
        }
    }
    // A request cut short is neither recorded nor given to the script; its connection is just
    // closed.
    if (complete) {
        {
            // Recorded before the script runs, so waitForRequests() can return while the reply is
            // still being sent. The lock ends before the script, whose pause() takes the same
            // mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            cv_.notify_all();
        }
        RawConnection connection(socket, *this);
        script_(connection, request);
    }
    socket.close();
}
