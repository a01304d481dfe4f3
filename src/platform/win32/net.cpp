// Winsock implementation of the LAN socket layer: TCP streams and the listener, UDP
// datagrams with broadcast, and the interface list and neighbour table from the IP Helper.
//
// Index
//   1. Process-wide set-up and small helpers
//   2. TcpSocket
//   3. TcpListener
//   4. UdpSocket and waitAnyReadable
//   5. Interface addresses (GetAdaptersAddresses)
//   6. The neighbour table (GetIpNetTable2)
#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <mswsock.h>

#include <algorithm>
#include <vector>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// ---- 1. Process-wide set-up -------------------------------------------------------------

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

SocketHandle newSocket(int type, int protocol) {
    if (!winsockReady()) return kNoSocket;
    // Not inherited by child processes, like SOCK_CLOEXEC.
    SOCKET s = ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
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

bool setBoolOption(SocketHandle h, int name, bool on) {
    const BOOL value = on ? TRUE : FALSE;
    return h != kNoSocket &&
           ::setsockopt(raw(h), SOL_SOCKET, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

uint16_t boundPort(SocketHandle h) {
    sockaddr_in sa{};
    int len = sizeof sa;
    if (h == kNoSocket || ::getsockname(raw(h), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

} // namespace

// ---- 2. TcpSocket ----------------------------------------------------------------------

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
    fd_ = newSocket(SOCK_STREAM, IPPROTO_TCP);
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

// ---- 3. TcpListener --------------------------------------------------------------------

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(uint32_t address, uint16_t port, int backlog) {
    close();
    fd_ = newSocket(SOCK_STREAM, IPPROTO_TCP);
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

// ---- 4. UdpSocket ----------------------------------------------------------------------

UdpSocket::~UdpSocket() { close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = kNoSocket; }

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = kNoSocket;
    }
    return *this;
}

bool UdpSocket::create() {
    close();
    fd_ = newSocket(SOCK_DGRAM, IPPROTO_UDP);
    if (fd_ == kNoSocket) return false;
    // By default an ICMP "port unreachable" for an earlier send makes the next receive fail
    // with WSAECONNRESET; a discovery socket that broadcast into a quiet LAN would then read
    // as broken. The datagram sockets of POSIX never report it either.
    BOOL report = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(raw(fd_), SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    return true;
}

void UdpSocket::close() { closeHandle(fd_); }

// Windows' SO_REUSEADDR on a datagram socket shares the port the way POSIX's does: every
// socket bound to it receives the broadcasts.
bool UdpSocket::setReuseAddress(bool on) { return setBoolOption(fd_, SO_REUSEADDR, on); }
bool UdpSocket::setBroadcast(bool on) { return setBoolOption(fd_, SO_BROADCAST, on); }

bool UdpSocket::bind(uint32_t address, uint16_t port) {
    if (fd_ == kNoSocket) return false;
    const sockaddr_in sa = makeAddress(address, port);
    return ::bind(raw(fd_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

uint16_t UdpSocket::localPort() const { return boundPort(fd_); }

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::string_view data) {
    if (fd_ == kNoSocket || data.size() > 65535) return false;
    const sockaddr_in sa = makeAddress(address, port);
    const int n = ::sendto(raw(fd_), data.data(), int(data.size()), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return n == int(data.size());
}

NetIo UdpSocket::receiveFrom(std::string& data, size_t maxBytes, uint32_t& fromAddress, uint16_t& fromPort) {
    NetIo io;
    data.clear();
    if (fd_ == kNoSocket) return io;
    // Winsock cuts a datagram that does not fit and tells only that it did (WSAEMSGSIZE), not
    // how long it was. Reading into room for the largest IPv4 datagram gives its real length,
    // so an oversized one is reported the same way on every system.
    constexpr size_t kLargestDatagram = 65536;
    std::string buffer(std::max(maxBytes + 1, kLargestDatagram), '\0');
    const int room = buffer.size() > 0x40000000 ? 0x40000000 : int(buffer.size());
    sockaddr_in sa{};
    int len = sizeof sa;
    const int n = ::recvfrom(raw(fd_), buffer.data(), room, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n == SOCKET_ERROR) {
        io.error = ::WSAGetLastError();
        if (io.error == WSAEMSGSIZE) {
            // Consumed and cut: never handed on in part.
            fromAddress = ntohl(sa.sin_addr.s_addr);
            fromPort = ntohs(sa.sin_port);
            io.status = NetIo::Truncated;
            io.bytes = size_t(room);
            io.error = 0;
            return io;
        }
        io.status = io.error == WSAEWOULDBLOCK ? NetIo::WouldBlock : NetIo::Failed;
        return io;
    }
    fromAddress = ntohl(sa.sin_addr.s_addr);
    fromPort = ntohs(sa.sin_port);
    io.bytes = size_t(n);
    if (size_t(n) > maxBytes) {
        io.status = NetIo::Truncated;
        return io;
    }
    buffer.resize(size_t(n));
    data = std::move(buffer);
    io.status = NetIo::Ok;
    return io;
}

NetWait UdpSocket::waitReadable(int timeoutMs) { return waitHandle(fd_, POLLRDNORM, timeoutMs); }

NetWait waitAnyReadable(const std::vector<UdpSocket*>& sockets, int timeoutMs, std::vector<bool>& ready) {
    ready.assign(sockets.size(), false);
    // WSAPoll refuses an entry without a socket, where poll() skips it: only open sockets go
    // into the set, each remembering its place in the caller's list.
    std::vector<WSAPOLLFD> fds;
    std::vector<size_t> places;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (!sockets[i] || sockets[i]->fd_ == kNoSocket) continue;
        WSAPOLLFD p{};
        p.fd = raw(sockets[i]->fd_);
        p.events = POLLRDNORM;
        fds.push_back(p);
        places.push_back(i);
    }
    if (timeoutMs < 0) timeoutMs = 0;
    if (fds.empty()) {
        // Nothing to wait for: like poll() over an empty set, the wait runs out.
        ::Sleep(DWORD(timeoutMs));
        return NetWait::Timeout;
    }
    const int rc = ::WSAPoll(fds.data(), ULONG(fds.size()), timeoutMs);
    if (rc == SOCKET_ERROR) return NetWait::Failed;
    if (rc == 0) return NetWait::Timeout;
    for (size_t k = 0; k < fds.size(); ++k)
        ready[places[k]] = (fds[k].revents & (POLLRDNORM | POLLERR | POLLHUP)) != 0;
    return NetWait::Ready;
}

// ---- 5. Interface addresses ------------------------------------------------------------

bool listIpv4Interfaces(std::vector<Ipv4InterfaceAddress>& out) {
    out.clear();
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list can grow between the size query and the read: a few tries with the size the
    // system asked for.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size, 0);
        rc = ::GetAdaptersAddresses(AF_INET, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                    &size);
    }
    if (rc == ERROR_NO_DATA) return true;  // no adapter with an IPv4 address
    if (rc != NO_ERROR) return false;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        const std::string name = adapter->FriendlyName ? win32::utf8Path(adapter->FriendlyName) : std::string();
        for (const IP_ADAPTER_UNICAST_ADDRESS* a = adapter->FirstUnicastAddress; a; a = a->Next) {
            const sockaddr* sa = a->Address.lpSockaddr;
            if (!sa || sa->sa_family != AF_INET) continue;
            Ipv4InterfaceAddress item;
            item.name = name;
            item.address = ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
            item.prefixLength = std::min<int>(a->OnLinkPrefixLength, 32);
            item.up = adapter->OperStatus == IfOperStatusUp;
            item.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
            out.push_back(std::move(item));
        }
    }
    return true;
}

// ---- 6. The neighbour table ------------------------------------------------------------

bool readArpTable(std::vector<ArpNeighbour>& out) {
    out.clear();
    MIB_IPNET_TABLE2* table = nullptr;
    const DWORD rc = ::GetIpNetTable2(AF_INET, &table);
    if (rc == ERROR_NOT_FOUND) return true;  // no neighbours yet
    if (rc != NO_ERROR || !table) return false;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        if (row.Address.si_family != AF_INET || row.PhysicalAddressLength != 6) continue;
        // An entry still being resolved, or one that failed, names no neighbour.
        if (row.State == NlnsUnreachable || row.State == NlnsIncomplete) continue;
        ArpNeighbour n;
        std::copy(row.PhysicalAddress, row.PhysicalAddress + 6, n.mac);
        // Windows also lists the broadcast and multicast groups as permanent entries; they
        // are no neighbour (the kernel's table on POSIX does not hold them either).
        const bool none = std::all_of(n.mac, n.mac + 6, [](uint8_t b) { return b == 0; });
        if (none || (n.mac[0] & 1)) continue;
        n.address = ntohl(row.Address.Ipv4.sin_addr.s_addr);
        out.push_back(n);
    }
    ::FreeMibTable(table);
    return true;
}

} // namespace platform
