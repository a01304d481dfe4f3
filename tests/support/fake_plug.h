// A Tuya Wi-Fi plug on a loopback port: the device side of the local protocol in versions
// 3.3, 3.4 and 3.5 (session-key negotiation, status query, set data point), written from
// the wire formats and independent of the client code under test. It keeps one power state
// per switch number, can refuse, stay silent, hold a wrong key or speak only some versions,
// push metering reports in between, turn the plain 3.3 status query down like some real
// plugs do, and logs every connection.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"

struct FakePlugOptions {
    std::string localKey = "k3yF0rPlug#0001A";   // what the client is given
    std::string deviceKey;                        // what the plug holds; empty = localKey
    std::string deviceId = "bf31c0ffee00000000aa";
    std::vector<std::string> versions = {"3.3", "3.4", "3.5"};
    bool silent = false;            // accepts and reads, never answers
    uint32_t refuseCode = 0;        // non-zero: every request answered with this code, no data
    bool badProof = false;          // negotiation reply under the right key with a wrong proof
    bool dpsUnderData = false;      // 3.4/3.5 status as {"protocol":4,"t":..,"data":{"dps":..}}
    bool clearHeaderInReply = false;// 3.3 status reply: code, clear "3.3" header, ciphertext
    bool pushAfterSet = true;       // a status push (command 8) follows the answer to a set
    // A pushed report (command 8) of metering data points only (19, 20) goes out just before
    // each answer that carries the switch, in the same write.
    bool reportBeforeStatus = false;
    // 3.3: the plain status query (command 10) is answered with code 1 and "json obj data
    // unvalid"; the status is read with a control frame (command 13) listing the data points
    // as null, answered by an empty acknowledgement and then a report of those points.
    bool refusesPlainQuery = false;
    int holdMs = 0;                 // pause before answering a request, connection kept open
    std::string statusOverride;     // non-empty: sent as the status reply's content instead
    uint32_t bindAddress = platform::kIpv4Loopback;
    uint16_t port = 0;              // 0 = any free port
};

struct FakePlugConnection {
    uint64_t openedOrder = 0;   // process-wide event order over every fake plug
    uint64_t closedOrder = 0;   // 0 while the connection is open
    uint64_t openedMs = 0;      // monotonic ticks
    uint64_t closedMs = 0;
    std::string version;        // protocol the client spoke, empty when unknown
    std::vector<uint32_t> commands;
};

// Forms of a discovery datagram: bare JSON text; a 55AA frame with the JSON in clear or
// ECB-encrypted under the UDP key; a 6699 frame sealed with GCM under the UDP key.
enum class PlugAnnounceFormat { RawJson, Clear55AA, Ecb55AA, Gcm6699 };

struct PlugAnnouncement {
    std::string ip;                   // empty: no "ip" member (the receiver takes the sender's)
    std::string version = "3.3";
    std::string productKey = "pkFakePlug000001";
    std::string idMember = "gwId";    // "gwId", "devId" or "id"
    bool returnCode = true;           // 55AA forms: a 4-byte return code before the body
    std::string padding;              // extra member text, to vary the ciphertext
};

class FakePlug {
public:
    explicit FakePlug(FakePlugOptions options = {});
    ~FakePlug();
    FakePlug(const FakePlug&) = delete;
    FakePlug& operator=(const FakePlug&) = delete;

    bool start();
    // Closes the listener (later connections are refused) and ends open connections.
    void stop();
    uint16_t port() const { return port_; }
    const FakePlugOptions& options() const { return options_; }

    bool power(const std::string& dp) const;
    void setPower(const std::string& dp, bool on);
    std::vector<FakePlugConnection> connections() const;
    // The most requests (status or set) that were being handled at once, over every fake
    // plug in the process since the last reset.
    static int maxConcurrentRequests();
    static void resetConcurrentRequests();
    // Blocks until `count` connections have closed or the time is up.
    bool waitClosedConnections(size_t count, int timeoutMs) const;

    // UDP: one discovery datagram, sent from an ephemeral loopback socket.
    std::string announcementDatagram(PlugAnnounceFormat format, const PlugAnnouncement& content) const;
    bool announce(PlugAnnounceFormat format, const PlugAnnouncement& content, uint32_t target, uint16_t port) const;
    // Answers each discovery request ({"from":"app"}) arriving on `port` (bound to any local
    // address with address reuse, beside the scanner) by announcing to replyTarget:port,
    // one datagram per content, in order.
    bool startDiscoveryResponder(uint16_t port, uint32_t replyTarget, PlugAnnounceFormat format,
                                 std::vector<PlugAnnouncement> contents);
    size_t discoveryRequestsSeen() const { return discoveryRequests_.load(); }

private:
    struct Link;
    void acceptLoop();
    void serve(std::shared_ptr<Link> link, size_t logIndex);
    bool handleFrame(Link& link, const std::string& frame, size_t logIndex);
    std::string statusJson(const std::string& version) const;
    std::string reportJson(const std::string& version, const std::string& dpsJson) const;
    std::string statusText(const std::string& version) const;
    void applyDps(const std::string& json);
    void closeLog(size_t logIndex);

    FakePlugOptions options_;
    std::string deviceKey_;
    platform::TcpListener listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;   // guards power_, log_, workers_
    std::map<std::string, bool> power_;
    std::vector<FakePlugConnection> log_;
    std::vector<std::thread> workers_;
    std::thread responderThread_;
    std::atomic<size_t> discoveryRequests_{0};
};
