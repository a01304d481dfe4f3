// Winsock implementation of the LAN socket layer (TCP streams and the listener; datagrams
// and the neighbour table follow with the Windows discovery).
#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace platform {
namespace {

// Winsock needs one WSAStartup per process before the first socket; never undone, since
// workers may still hold sockets while the process exits.
bool winsockReady() {
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

SOCKET raw(SocketHandle h) { return static_cast<SOCKET>(h); }
SocketHandle handleOf(SOCKET s) { return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s); }

sockaddr_in makeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

void closeHandle(SocketHandle& h) {
    if (h != kNoSocket) {
        ::closesocket(raw(h));
        h = kNoSocket;
    }
}

bool makeNonBlocking(SOCKET s) {
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

SocketHandle newStream() {
    if (!winsockReady()) return kNoSocket;
    // Not inherited by child processes, like SOCK_CLOEXEC.
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return kNoSocket;
    if (!makeNonBlocking(s)) {
        ::closesocket(s);
        return kNoSocket;
    }
    return handleOf(s);
}

NetWait waitHandle(SocketHandle h, short events, int timeoutMs) {
    if (h == kNoSocket) return NetWait::Failed;
    WSAPOLLFD p{};
    p.fd = raw(h);
    p.events = events;
    const int rc = ::WSAPoll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (rc == SOCKET_ERROR) return NetWait::Failed;
    if (rc == 0) return NetWait::Timeout;
    if (p.revents & POLLNVAL) return NetWait::Failed;
    return NetWait::Ready;
}

uint16_t boundPort(SocketHandle h) {
    sockaddr_in sa{};
    int len = sizeof sa;
    if (h == kNoSocket || ::getsockname(raw(h), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

} // namespace

// ---- TcpSocket -------------------------------------------------------------------------

TcpSocket::~TcpSocket() { close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = kNoSocket; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = kNoSocket;
    }
    return *this;
}

bool TcpSocket::create() {
    close();
    fd_ = newStream();
    return fd_ != kNoSocket;
}

void TcpSocket::close() { closeHandle(fd_); }

TcpSocket::ConnectStart TcpSocket::startConnect(uint32_t address, uint16_t port, int& error) {
    error = 0;
    if (fd_ == kNoSocket) return ConnectStart::Failed;
    const sockaddr_in sa = makeAddress(address, port);
    if (::connect(raw(fd_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return ConnectStart::Connected;
    error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS ? ConnectStart::Pending : ConnectStart::Failed;
}

TcpSocket::ConnectWait TcpSocket::waitConnected(int timeoutMs) {
    if (fd_ == kNoSocket) return ConnectWait::Failed;
    WSAPOLLFD p{};
    p.fd = raw(fd_);
    p.events = POLLOUT;
    const int rc = ::WSAPoll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (rc == SOCKET_ERROR) return ConnectWait::Failed;
    if (rc == 0) return ConnectWait::Timeout;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return ConnectWait::Exception;
    return ConnectWait::Writable;
}

int TcpSocket::pendingError() {
    int err = 0;
    int len = sizeof err;
    if (::getsockopt(raw(fd_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        return ::WSAGetLastError();
    return err;
}

NetWait TcpSocket::waitReadable(int timeoutMs) { return waitHandle(fd_, POLLRDNORM, timeoutMs); }
NetWait TcpSocket::waitWritable(int timeoutMs) { return waitHandle(fd_, POLLWRNORM, timeoutMs); }

NetIo TcpSocket::send(const void* data, size_t size) {
    NetIo io;
    if (fd_ == kNoSocket) return io;
    const int chunk = size > 0x40000000 ? 0x40000000 : int(size);
    const int n = ::send(raw(fd_), static_cast<const char*>(data), chunk, 0);
    if (n > 0) {
        io.status = NetIo::Ok;
        io.bytes = size_t(n);
    } else if (n == 0) {
        io.status = NetIo::Closed;
    } else {
        io.error = ::WSAGetLastError();
        io.status = io.error == WSAEWOULDBLOCK ? NetIo::WouldBlock : NetIo::Failed;
    }
    return io;
}

NetIo TcpSocket::receive(void* buffer, size_t capacity) {
    NetIo io;
    if (fd_ == kNoSocket) return io;
    const int chunk = capacity > 0x40000000 ? 0x40000000 : int(capacity);
    const int n = ::recv(raw(fd_), static_cast<char*>(buffer), chunk, 0);
    if (n > 0) {
        io.status = NetIo::Ok;
        io.bytes = size_t(n);
    } else if (n == 0) {
        io.status = NetIo::Closed;
    } else {
        io.error = ::WSAGetLastError();
        io.status = io.error == WSAEWOULDBLOCK ? NetIo::WouldBlock : NetIo::Failed;
    }
    return io;
}

// ---- TcpListener -----------------------------------------------------------------------

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(uint32_t address, uint16_t port, int backlog) {
    close();
    fd_ = newStream();
    if (fd_ == kNoSocket) return false;
    // Windows' SO_REUSEADDR would let another program take the port; exclusive use instead.
    BOOL exclusive = TRUE;
    ::setsockopt(raw(fd_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    const sockaddr_in sa = makeAddress(address, port);
    if (::bind(raw(fd_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(raw(fd_), backlog) != 0) {
        close();
        return false;
    }
    port_ = boundPort(fd_);
    return true;
}

void TcpListener::close() {
    closeHandle(fd_);
    port_ = 0;
}

NetWait TcpListener::waitAcceptable(int timeoutMs) { return waitHandle(fd_, POLLRDNORM, timeoutMs); }

bool TcpListener::accept(TcpSocket& out, uint32_t* peerAddress) {
    if (fd_ == kNoSocket) return false;
    sockaddr_in sa{};
    int len = sizeof sa;
    const SOCKET s = ::accept(raw(fd_), reinterpret_cast<sockaddr*>(&sa), &len);
    if (s == INVALID_SOCKET) return false;
    if (!makeNonBlocking(s)) {
        ::closesocket(s);
        return false;
    }
    out.close();
    out.fd_ = handleOf(s);
    if (peerAddress) *peerAddress = ntohl(sa.sin_addr.s_addr);
    return true;
}

} // namespace platform
