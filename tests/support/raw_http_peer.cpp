#include "support/raw_http_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

// ---- RawRequest -------------------------------------------------------------------------

std::string RawRequest::requestLine() const {
    return head.substr(0, head.find("\r\n"));
}

std::vector<std::string> RawRequest::headerLines() const {
    std::vector<std::string> lines;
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
    while (!bytes.empty()) {
        if (peer_.stopping()) return false;
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, 200);
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool RawConnection::pause(int ms) {
    return peer_.waitStop(ms);
}

void RawConnection::drain(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[65536];
    while (!peer_.stopping() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return;
    }
}

// ---- RawHttpPeer ------------------------------------------------------------------------

RawHttpPeer::RawHttpPeer(Script script, bool readBody, int port) : script_(std::move(script)), readBody_(readBody) {
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) return;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(addr.sin_port);
    listenFd_ = fd;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

RawHttpPeer::~RawHttpPeer() {
    stopping_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cv_.notify_all();
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    if (wakePipe_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    for (std::thread& t : workers_) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wakePipe_)
        if (fd >= 0) ::close(fd);
}

std::string RawHttpPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawRequest> RawHttpPeer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool RawHttpPeer::waitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

bool RawHttpPeer::waitStop(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
}

std::string RawHttpPeer::reply(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void RawHttpPeer::acceptLoop() {
    while (!stopping()) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p[1].revents & POLLIN) || stopping()) break;
        if (!(p[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpPeer::serve(int fd) {
    std::string data;
    char buf[65536];
    size_t headEnd = std::string::npos;
    auto readMore = [&]() {
        while (!stopping()) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 200);
            if (r < 0 && errno != EINTR) return false;
            if (r <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, size_t(n));
            return true;
        }
        return false;
    };
    bool complete = false;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) break;
    RawRequest request;
    if (headEnd != std::string::npos) {
        request.head = data.substr(0, headEnd);
        request.body = data.substr(headEnd + 4);
        complete = true;
        if (readBody_) {
            size_t length = 0;
            std::string cl = request.header("Content-Length");
            std::from_chars(cl.data(), cl.data() + cl.size(), length);
            while (request.body.size() < length) {
                data.clear();
                if (!readMore()) {
                    complete = false;
                    break;
                }
                request.body += data;
            }
        }
    }
    if (complete) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            cv_.notify_all();
        }
        RawConnection connection(fd, *this);
        script_(connection, request);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
}
