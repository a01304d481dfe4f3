// IPv4 sockets for peers on the shop's LAN: non-blocking TCP streams with bounded waits,
// a TCP listener (loopback peers in tests), UDP datagram sockets with broadcast, and the
// system's neighbour (ARP) table and its interface addresses.
//
// Addresses are IPv4 numbers in host byte order (127.0.0.1 = 0x7F000001). Every wait takes
// a timeout in milliseconds and is retried after a signal with the time that is left.
// Sends never raise SIGPIPE: a peer that closes shows as a failed send.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A socket as the system names it: a file descriptor on POSIX, a SOCKET on Windows.
using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

constexpr uint32_t kIpv4Any = 0;
constexpr uint32_t kIpv4Loopback = 0x7F000001u;

// Strict dotted-quad parsing ("1.2.3.4"); false for anything else.
bool parseIpv4(std::string_view text, uint32_t& out);
std::string formatIpv4(uint32_t address);

enum class NetWait { Ready, Timeout, Failed };

struct NetIo {
    enum Status { Ok, WouldBlock, Closed, Failed, Truncated };
    Status status = Failed;
    size_t bytes = 0;
    int error = 0;   // errno (WSAGetLastError on Windows) of a failure
};

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A new non-blocking IPv4 stream socket; false when the system refuses one.
    bool create();
    bool isOpen() const { return fd_ >= 0; }
    void close();

    enum class ConnectStart { Connected, Pending, Failed };
    // Starts the connection; `error` receives errno when it failed at once.
    ConnectStart startConnect(uint32_t address, uint16_t port, int& error);
    // Waits for a pending connection to settle. Exception: the connection failed
    // (error or hang-up reported by the wait).
    enum class ConnectWait { Writable, Exception, Timeout, Failed };
    ConnectWait waitConnected(int timeoutMs);
    // The socket's pending error (SO_ERROR); 0 when connected.
    int pendingError();

    NetWait waitReadable(int timeoutMs);
    NetWait waitWritable(int timeoutMs);
    // One non-blocking send/receive. Ok with bytes > 0, WouldBlock, Closed (receive of 0
    // bytes, or a send that accepted nothing), or Failed with errno.
    NetIo send(const void* data, size_t size);
    NetIo receive(void* buffer, size_t capacity);

private:
    friend class TcpListener;
    SocketHandle fd_ = kNoSocket;
};

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds (with address reuse) and listens; port 0 takes a free port.
    bool listen(uint32_t address, uint16_t port, int backlog = 16);
    bool isOpen() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }
    void close();
    NetWait waitAcceptable(int timeoutMs);
    // One pending connection as a non-blocking socket; false when none is waiting.
    bool accept(TcpSocket& out, uint32_t* peerAddress = nullptr);

private:
    SocketHandle fd_ = kNoSocket;
    uint16_t port_ = 0;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A new non-blocking IPv4 datagram socket.
    bool create();
    bool isOpen() const { return fd_ >= 0; }
    void close();
    bool setReuseAddress(bool on);
    bool setBroadcast(bool on);
    bool bind(uint32_t address, uint16_t port);
    uint16_t localPort() const;

    bool sendTo(uint32_t address, uint16_t port, std::string_view data);
    // One datagram of at most maxBytes. A longer datagram is consumed and reported as
    // Truncated, never handed on in part.
    NetIo receiveFrom(std::string& data, size_t maxBytes, uint32_t& fromAddress, uint16_t& fromPort);
    NetWait waitReadable(int timeoutMs);

private:
    friend NetWait waitAnyReadable(const std::vector<UdpSocket*>&, int, std::vector<bool>&);
    SocketHandle fd_ = kNoSocket;
};

// Waits until at least one socket is readable; `ready` gets one flag per socket.
NetWait waitAnyReadable(const std::vector<UdpSocket*>& sockets, int timeoutMs, std::vector<bool>& ready);

// One IPv4 address of a network interface, as the system lists it.
struct Ipv4InterfaceAddress {
    std::string name;        // interface name, e.g. "eth0"
    uint32_t address = 0;
    int prefixLength = 0;    // leading one bits of the netmask
    bool up = false;         // administratively up and running
    bool loopback = false;
};

// Every IPv4 address of every interface; false when the list cannot be read.
bool listIpv4Interfaces(std::vector<Ipv4InterfaceAddress>& out);

// One entry of the IPv4 neighbour (ARP) table.
struct ArpNeighbour {
    uint32_t address = 0;
    uint8_t mac[6] = {};
};

// The complete entries of the IPv4 neighbour table that carry a 6-byte hardware address, in
// the system's order; false when the table cannot be read.
bool readArpTable(std::vector<ArpNeighbour>& out);

} // namespace platform
