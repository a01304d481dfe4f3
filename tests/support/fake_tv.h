// TVs running the RA Rerada app, on loopback: an HTTP /cmd endpoint on 127.0.0.1 that answers
// like the app (200; 401 for a pairing code it does not show; 503 with a reason while it
// lacks its overlay permission; or a connection dropped without a reply), and a UDP
// discovery answerer. Every command is recorded with its query decoded by the HTTP library's
// own URL decoder, so tests check what arrived, not what our encoder meant to send.
//
// One FakeTv can stand for several TVs behind one port: each pairing code is one TV app.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net.h"
#include "support/raw_http_peer.h"

struct FakeTvCommand {
    std::string target;    // the request target exactly as it arrived
    std::string path;      // target before "?"
    std::string token;     // decoded "token"
    std::string action;    // decoded "action"
    // Every other query pair, decoded, in wire order (keys may repeat).
    std::vector<std::pair<std::string, std::string>> params;
    // The raw query holds only unreserved bytes, "&", "=" and "%" with two upper-case
    // hexadecimal digits; and token and action come first, in that order.
    bool strictForm = false;
    int status = 0;        // what the fake answered; 0 = dropped without a reply

    std::string param(const std::string& key) const;  // first value; "" when absent
    bool has(const std::string& key) const;
    std::vector<std::string> keys() const;
};

enum class FakeTvAnswer {
    Ok,        // 200 "OK"
    NotReady,  // 503 with the reason as the body (may be empty)
    Drop,      // read the request, close without a byte
};

class FakeTv {
public:
    // `port` 0 takes a free loopback port.
    explicit FakeTv(int port = 0);
    ~FakeTv();
    FakeTv(const FakeTv&) = delete;
    FakeTv& operator=(const FakeTv&) = delete;

    bool ok() const { return http_.ok(); }
    uint16_t port() const { return static_cast<uint16_t>(http_.port()); }
    // "127.0.0.1:<port>", as a unit's address.
    std::wstring address() const;

    // A TV app showing `code` (compared exactly with the token as sent). Unknown codes get 401.
    void addTv(const std::string& code, FakeTvAnswer answer = FakeTvAnswer::Ok, std::string reason = {});
    void setAnswer(const std::string& code, FakeTvAnswer answer, std::string reason = {});

    // While held, every command is recorded at once but answered only after release (or when
    // the fake stops): a TV that is slow to answer, so a test can see what waits for what.
    void holdAnswers(bool hold);

    std::vector<FakeTvCommand> commands() const;
    std::vector<FakeTvCommand> commandsFor(const std::string& code) const;
    // Waits until at least `count` commands were recorded (answered or dropped).
    bool waitForCommands(size_t count, int timeoutMs) const;
    void clearCommands();

    // ---- UDP discovery --------------------------------------------------------------

    // Listens on any local address at `udpPort` (address reuse, so several fakes can share a
    // port and all hear a loopback broadcast). A request "RILO_DISCOVER:<code>" for a code
    // of one of its TVs (letter case ignored) is answered to its sender with that TV's
    // answers, or by default "RILO_FOUND:<code>:127.0.0.1:<http port>" once.
    // `udpPort` 0 takes a free port; udpPort() tells which.
    bool startDiscovery(uint16_t udpPort);
    uint16_t udpPort() const { return udp_.localPort(); }
    struct DiscoveryAnswer {
        std::string datagram;
        uint32_t from = platform::kIpv4Loopback;  // source address of the reply (127.x)
        int copies = 1;
    };
    void setDiscoveryAnswers(const std::string& code, std::vector<DiscoveryAnswer> answers);
    // Every discovery request heard, as its text.
    std::vector<std::string> discoveryRequests() const;
    bool waitForDiscoveryRequests(size_t count, int timeoutMs) const;

    // One datagram from an ephemeral socket bound to `from`.
    static bool sendDatagram(uint32_t from, uint32_t to, uint16_t port, std::string_view data);

private:
    struct Tv {
        FakeTvAnswer answer = FakeTvAnswer::Ok;
        std::string reason;
        bool customDiscovery = false;
        std::vector<DiscoveryAnswer> discovery;
    };
    void serve(RawConnection& connection, const RawRequest& request);
    void discoveryLoop();
    void answerDiscovery(const std::string& text, uint32_t sender, uint16_t senderPort);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::map<std::string, Tv> tvs_;
    std::vector<FakeTvCommand> commands_;
    std::vector<std::string> discoveryRequests_;
    bool held_ = false;
    platform::UdpSocket udp_;
    std::atomic<bool> stopping_{false};
    std::thread udpThread_;
    RawHttpPeer http_;  // last: its workers use everything above, and it stops first
};

// Decodes one query in wire order with the HTTP library's URL decoder ("+" stays "+").
std::vector<std::pair<std::string, std::string>> decodeQueryPairs(std::string_view query);
