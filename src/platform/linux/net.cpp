// POSIX implementation of the LAN socket layer.
#include "platform/net.h"
#include "platform/linux/proc_arp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>


namespace platform {

namespace {

// Deadlines of the waits below run on the raw monotonic clock: a replaced test clock
// must not stretch or shrink a real socket wait.
int64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 2 s and 500900000 ns give 2500.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// poll() that survives signals: an interrupted wait continues with the time that is left.
int pollFor(pollfd* fds, nfds_t count, int timeoutMs) {
    // poll() takes a negative timeout as "wait forever"; here it means "do not wait".
    if (timeoutMs < 0) timeoutMs = 0;
    const int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        const int rc = ::poll(fds, count, timeoutMs);
        if (rc >= 0 || errno != EINTR) return rc;
        // With a 500 ms timeout, a signal after 200 ms leaves 300 ms for the next round. Past the
        // deadline the descriptors are still polled once more, with a timeout of 0.
        const int64_t left = deadline - monotonicMs();
        timeoutMs = left > 0 ? static_cast<int>(left) : 0;
    }
}

// Common body of the single-socket waits. A closed socket fails at once, because poll() would
// ignore a negative descriptor and sleep for the whole timeout.
NetWait waitFd(int fd, short events, int timeoutMs) {
    if (fd < 0) return NetWait::Failed;
    pollfd p{fd, events, 0};
    const int rc = pollFor(&p, 1, timeoutMs);
    if (rc < 0) return NetWait::Failed;
    if (rc == 0) return NetWait::Timeout;
    if (p.revents & POLLNVAL) return NetWait::Failed;
    // Error and hang-up also end a wait: the next send or receive reports them.
    return NetWait::Ready;
}

// Addresses and ports are in host byte order throughout this layer; the conversion to network
// order happens here, and the receiving paths convert back.
sockaddr_in makeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

// Resets the caller's handle as well, so closing twice does nothing and cannot hit a descriptor
// number that the system has since given to something else.
void closeFd(SocketHandle& fd) {
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        fd = -1;
    }
}

bool setIntOption(int fd, int level, int name, int value) {
    return fd >= 0 && ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// Asks the kernel for the port, which is how a bind to port 0 learns the number it was given.
// Returns 0 for a closed socket or a failed query.
uint16_t boundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

} // namespace

// ---- TcpSocket -------------------------------------------------------------------------

TcpSocket::~TcpSocket() { close(); }

// The source is left at -1, so exactly one object closes the descriptor.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool TcpSocket::create() {
    close();
    // Non-blocking, so connect, send and receive return at once and the waiting is left to the
    // wait methods with their timeouts. SOCK_CLOEXEC keeps the descriptor out of programs started
    // later.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd_ >= 0;
}

void TcpSocket::close() { closeFd(fd_); }

// First step of a connect. After Pending, call waitConnected and then pendingError to learn the
// outcome; error is set only with Failed and is 0 otherwise.
TcpSocket::ConnectStart TcpSocket::startConnect(uint32_t address, uint16_t port, int& error) {
    error = 0;
    if (fd_ < 0) {
        error = EBADF;
        return ConnectStart::Failed;
    }
    const sockaddr_in sa = makeAddress(address, port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return ConnectStart::Connected;
    // An interrupted connect goes on in the background, like one in progress.
    if (errno == EINPROGRESS || errno == EINTR || errno == EAGAIN) return ConnectStart::Pending;
    error = errno;
    return ConnectStart::Failed;
}

TcpSocket::ConnectWait TcpSocket::waitConnected(int timeoutMs) {
    if (fd_ < 0) return ConnectWait::Failed;
    pollfd p{static_cast<int>(fd_), POLLOUT, 0};
    const int rc = pollFor(&p, 1, timeoutMs);
    if (rc < 0) return ConnectWait::Failed;
    if (rc == 0) return ConnectWait::Timeout;
    // Tested before writability because a refused connect usually raises POLLOUT together with
    // POLLERR and POLLHUP.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return ConnectWait::Exception;
    return ConnectWait::Writable;
}

// Reading SO_ERROR also clears it, so keep the first answer: a second call can return 0 after a
// failed connect. The result is an errno value, with 0 for no error.
int TcpSocket::pendingError() {
    int err = 0;
    socklen_t len = sizeof err;
    if (fd_ < 0) return EBADF;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

NetWait TcpSocket::waitReadable(int timeoutMs) { return waitFd(fd_, POLLIN, timeoutMs); }
NetWait TcpSocket::waitWritable(int timeoutMs) { return waitFd(fd_, POLLOUT, timeoutMs); }

// May take only part of the data: when 1000 bytes are offered and io.bytes is 600, the caller
// still has to send the last 400.
NetIo TcpSocket::send(const void* data, size_t size) {
    NetIo io;
    if (fd_ < 0) return io;
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            io.status = NetIo::Ok;
            io.bytes = static_cast<size_t>(n);
            return io;
        }
        if (n == 0) {
            io.status = size == 0 ? NetIo::Ok : NetIo::Closed;
            return io;
        }
        if (errno == EINTR) continue;
        io.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? NetIo::WouldBlock : NetIo::Failed;
        io.error = errno;
        return io;
    }
}

// Pass a capacity above zero. TCP signals the end of the stream with a result of 0, and an empty
// buffer gives the same 0.
NetIo TcpSocket::receive(void* buffer, size_t capacity) {
    NetIo io;
    if (fd_ < 0) return io;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) {
            io.status = NetIo::Ok;
            io.bytes = static_cast<size_t>(n);
            return io;
        }
        if (n == 0) {
            io.status = NetIo::Closed;
            return io;
        }
        if (errno == EINTR) continue;
        io.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? NetIo::WouldBlock : NetIo::Failed;
        io.error = errno;
        return io;
    }
}

// ---- TcpListener -----------------------------------------------------------------------

TcpListener::~TcpListener() { close(); }

// Starts over on a repeated call, since the old socket is closed first. On failure the listener is
// closed again and its port is 0.
bool TcpListener::listen(uint32_t address, uint16_t port, int backlog) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) return false;
    // Lets a restarted program bind its port while old connections from it are still in TIME_WAIT.
    // The result is ignored, as bind below decides.
    setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1);
    const sockaddr_in sa = makeAddress(address, port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, backlog) != 0) {
        close();
        return false;
    }
    // Read back rather than copied from the argument, since port 0 lets the kernel choose.
    port_ = boundPort(fd_);
    return true;
}

void TcpListener::close() {
    closeFd(fd_);
    port_ = 0;
}

NetWait TcpListener::waitAcceptable(int timeoutMs) { return waitFd(fd_, POLLIN, timeoutMs); }

// Does not wait: false also means that no connection is pending. The caller's socket is closed and
// replaced only after a successful accept, so a failed one leaves it as it was.
bool TcpListener::accept(TcpSocket& out, uint32_t* peerAddress) {
    if (fd_ < 0) return false;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    int fd;
    do {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both
        // flags are given again.
        fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    out.close();
    out.fd_ = fd;
    if (peerAddress) *peerAddress = ntohl(sa.sin_addr.s_addr);
    return true;
}

// ---- UdpSocket -------------------------------------------------------------------------

UdpSocket::~UdpSocket() { close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool UdpSocket::create() {
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    return fd_ >= 0;
}

void UdpSocket::close() { closeFd(fd_); }

// Takes effect for a later bind, so call it between create and bind.
bool UdpSocket::setReuseAddress(bool on) { return setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }
bool UdpSocket::setBroadcast(bool on) { return setIntOption(fd_, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }

bool UdpSocket::bind(uint32_t address, uint16_t port) {
    if (fd_ < 0) return false;
    const sockaddr_in sa = makeAddress(address, port);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

uint16_t UdpSocket::localPort() const { return boundPort(fd_); }

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::string_view data) {
    if (fd_ < 0) return false;
    const sockaddr_in sa = makeAddress(address, port);
    ssize_t n;
    do {
        n = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (n < 0 && errno == EINTR);
    // A datagram goes out whole or not at all. A full send buffer also gives false; nothing is
    // queued here for a retry.
    return n == static_cast<ssize_t>(data.size());
}

// Takes one datagram per call. data is empty unless the status is Ok, and the sender's address and
// port are written only once a datagram has arrived.
NetIo UdpSocket::receiveFrom(std::string& data, size_t maxBytes, uint32_t& fromAddress, uint16_t& fromPort) {
    NetIo io;
    data.clear();
    if (fd_ < 0) return io;
    std::string buffer(maxBytes, '\0');
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n;
    do {
        // MSG_TRUNC makes the call report the datagram's real length.
        n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        io.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? NetIo::WouldBlock : NetIo::Failed;
        io.error = errno;
        return io;
    }
    fromAddress = ntohl(sa.sin_addr.s_addr);
    fromPort = ntohs(sa.sin_port);
    // With maxBytes 1500, a 2000-byte datagram gives Truncated with io.bytes 2000 and empty data.
    // The datagram is already off the queue, so calling again with a larger limit does not bring
    // it back.
    if (static_cast<size_t>(n) > maxBytes) {
        io.status = NetIo::Truncated;
        io.bytes = static_cast<size_t>(n);
        return io;
    }
    // An empty datagram is valid and ends as Ok with 0 bytes, unlike a TCP receive, where 0 means
    // closed.
    buffer.resize(static_cast<size_t>(n));
    data = std::move(buffer);
    io.status = NetIo::Ok;
    io.bytes = static_cast<size_t>(n);
    return io;
}

NetWait UdpSocket::waitReadable(int timeoutMs) { return waitFd(fd_, POLLIN, timeoutMs); }

NetWait waitAnyReadable(const std::vector<UdpSocket*>& sockets, int timeoutMs, std::vector<bool>& ready) {
    ready.assign(sockets.size(), false);
    std::vector<pollfd> fds;
    fds.reserve(sockets.size());
    // A null or closed socket still takes a slot, as -1, which poll() skips. That keeps ready[i]
    // matched to sockets[i].
    for (UdpSocket* s : sockets) fds.push_back(pollfd{s ? static_cast<int>(s->fd_) : -1, POLLIN, 0});
    const int rc = pollFor(fds.data(), fds.size(), timeoutMs);
    if (rc < 0) return NetWait::Failed;
    if (rc == 0) return NetWait::Timeout;
    // Errors count as readable so that the caller's next receive collects them; left alone, they
    // would end every later wait at once.
    for (size_t i = 0; i < fds.size(); ++i)
        ready[i] = fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    return NetWait::Ready;
}

// Gives one item per IPv4 address, so an interface with two addresses appears twice under the same
// name.
bool listIpv4Interfaces(std::vector<Ipv4InterfaceAddress>& out) {
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Some interfaces have no address at all, so the null test must come first.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        Ipv4InterfaceAddress item;
        item.name = entry->ifa_name ? entry->ifa_name : "";
        item.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        // The prefix is the run of leading one bits, so 0xFFFFFF00 has 24. A missing netmask stays
        // 0 and adds nothing. The loop tests for 32 first because a shift by 32 would be
        // undefined.
        uint32_t mask = 0;
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET)
            mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        while (item.prefixLength < 32 && (mask & (0x80000000u >> item.prefixLength))) ++item.prefixLength;
        item.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(std::move(item));
    }
    ::freeifaddrs(list);
    return true;
}

namespace {

// Gives the whole file or nothing: a read error or an oversized table clears the text, so no
// half-read line reaches the parser.
bool readProcFile(const char* path, std::string& text) {
    text.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A /proc file reports no size; read until the end, with a bound against a runaway table.
    constexpr size_t kLimit = 16 * 1024 * 1024;
    char buf[8192];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kLimit) { ok = false; break; }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

// Accepts "0x2" and "2" alike. The whole text must be used up: a bare "0x" keeps its prefix,
// parsing stops at the x, and the result is false.
bool parseHexNumber(std::string_view v, unsigned& out) {
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.empty()) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out, 16);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// "aa:bb:cc:dd:ee:ff" -> six bytes; anything else (other lengths, other forms) fails.
bool parseColonMac(std::string_view text, uint8_t (&bytes)[6]) {
    // Six pairs and five colons make 17 characters. This check also keeps the fixed offsets below
    // inside the text: pair i starts at i * 3, the last at 15.
    if (text.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        if (i < 5 && text[size_t(i) * 3 + 2] != ':') return false;
        unsigned value = 0;
        const char* first = text.data() + i * 3;
        const auto r = std::from_chars(first, first + 2, value, 16);
        // Both characters must be hex digits; from_chars would otherwise accept one digit and
        // stop.
        if (r.ec != std::errc() || r.ptr != first + 2) return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Splits at runs of spaces and tabs and yields no empty fields. The views point into the caller's
// text and must not outlive it.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

constexpr unsigned kArpFlagComplete = 0x2;

} // namespace

// Lines that do not parse are skipped rather than failing the whole table. An entry is added only
// after all its parts are read, so a half-filled one never gets out.
void parseProcNetArp(const std::string& text, std::vector<ArpNeighbour>& out) {
    out.clear();
    std::string_view rest(text);
    bool header = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a newline is still handled: it is taken whole and the rest becomes
        // empty, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (header) {
            header = false;
            continue;
        }
        // address, hardware type, flags, hardware address, mask, device
        const std::vector<std::string_view> f = fieldsOf(line);
        if (f.size() < 4) continue;
        ArpNeighbour n;
        unsigned flags = 0;
        if (!parseIpv4(f[0], n.address) || !parseHexNumber(f[2], flags)) continue;
        // An entry whose complete bit is not set has no resolved hardware address yet. Flags 0x6
        // pass, since 0x6 & 0x2 is 0x2; flags 0x0 do not.
        if (!(flags & kArpFlagComplete) || !parseColonMac(f[3], n.mac)) continue;
        out.push_back(n);
    }
}

// False means the table could not be read; true with an empty list means it held no usable entry.
bool readArpTable(std::vector<ArpNeighbour>& out) {
    out.clear();
    std::string text;
    if (!readProcFile("/proc/net/arp", text)) return false;
    parseProcNetArp(text, out);
    return true;
}

} // namespace platform
