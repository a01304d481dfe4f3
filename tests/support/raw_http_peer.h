// A loopback TCP peer that reads one HTTP request per connection exactly as it arrived and
// answers with whatever bytes the test scripts: cut-off bodies, chunked replies, silence,
// oversized bodies. For checks a real HTTP server library would hide (header order, what a
// client does with a broken reply). Built on the platform's own sockets, so it serves the
// Windows build's tests as well.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net.h"

struct RawRequest {
    std::string head;  // request line and header lines, CR LF separated, without the blank line
    std::string body;

    std::string requestLine() const;
    // Header lines in the order they arrived.
    std::vector<std::string> headerLines() const;
    // Value of the first header with this name (case-insensitive), or "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

class RawConnection {
public:
    // Writes every byte; false when the client has gone or the peer is stopping.
    bool send(std::string_view bytes);
    // Waits up to `ms`; false (early) when the peer is stopping.
    bool pause(int ms);
    // Reads and discards what the client sends until it closes, up to `ms`.
    void drain(int ms);

private:
    friend class RawHttpPeer;
    RawConnection(platform::TcpSocket& socket, class RawHttpPeer& peer) : socket_(socket), peer_(peer) {}
    platform::TcpSocket& socket_;
    RawHttpPeer& peer_;
};

class RawHttpPeer {
public:
    using Script = std::function<void(RawConnection&, const RawRequest&)>;

    // With `readBody` false the script runs as soon as the head has arrived and the body is
    // left unread in the socket. `port` 0 takes a free loopback port.
    explicit RawHttpPeer(Script script, bool readBody = true, int port = 0);
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    bool ok() const { return listener_.isOpen(); }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path = "/") const;

    std::vector<RawRequest> requests() const;
    bool waitForRequests(size_t count, int timeoutMs) const;

    // A small complete reply.
    static std::string reply(int status, const std::string& body, const std::string& extraHeaders = "");

private:
    friend class RawConnection;
    void acceptLoop();
    void serve(platform::TcpSocket socket);
    bool stopping() const { return stopping_.load(); }
    bool waitStop(int ms);

    Script script_;
    bool readBody_;
    platform::TcpListener listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<RawRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptThread_;
};
