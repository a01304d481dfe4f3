// One TCP conversation with one Tuya plug (connect, session-key negotiation for 3.4/3.5,
// one request, close) and the run over protocol versions around it.
//
// Index: data types · connection and frames · negotiation and exchange · attempts and runs
//
// Every failure becomes one Indonesian text in the result; nothing here logs or shows
// anything. All waits are bounded: connect 3 s, each send 3 s, each receive by its timeout.
//
// Plugs push status reports (command 8) whenever they like, often about other data points
// (power metering), so a status request only takes a frame that answers it and reads the
// switch from it; a status without the switch is a failure, never "off". Some 3.3 plugs turn
// the plain status query down with "json obj data unvalid"; they are asked again with a
// control frame that lists the wanted data point as null, and answer with its value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "platform/net.h"
#include "plugs/tuya_frame.h"

// The state of one attempt; owned by the worker thread that runs it.
struct TuyaSession {
    platform::TcpSocket socket;
    std::string localKey;    // 16 bytes
    std::string cipherKey;   // local key, then the session key after negotiation
    std::string hmacKey;     // same rule (3.4 frames)
    std::string version;
    int32_t seq = 0;         // incremented before every frame sent
    std::string rxBuffer;    // received bytes not yet cut into frames
};

namespace TuyaLocal {

constexpr uint16_t kTuyaTcpPort = 6668;
constexpr int kConnectWaitMs = 3000;
constexpr int kSendWaitMs = 3000;
constexpr int kNegotiateWaitMs = 4000;
constexpr int kSettleWaitMs = 600;
constexpr int kStatusTimeoutMs = 4000;
constexpr int kSetTimeoutMs = 5000;

// The plug's TCP port for targets built by the plug layer: 6668 unless a test moved it,
// so that several loopback plugs can run side by side.
uint16_t LanPort();
void SetLanPort(uint16_t port);

// ---- data types -----------------------------------------------------------------------

struct LanTarget {
    std::string ip;         // dotted IPv4
    std::string localKey;   // usable only with exactly 16 bytes
    std::string deviceId;   // may be empty
    std::string version;    // stored protocol version; a hint
    uint16_t port = kTuyaTcpPort;
};

struct OpResult {
    bool ok = false;
    bool stopTrying = false;   // the TCP connection failed; no other version is tried
    std::string error;         // Indonesian text, empty on success
    std::string versionUsed;
    JsonValue dps;             // copy of the reply's "dps", else null
};

// ---- connection and frames ------------------------------------------------------------

// Opens the non-blocking TCP connection. The socket is left in `socket` even on failure.
bool Connect(platform::TcpSocket& socket, const LanTarget& target, std::string& error);
bool SendFrame(TuyaSession& session, uint32_t command, const std::string& payload, std::string& error);
bool ReceiveFrame(TuyaSession& session, int timeoutMs, ReplyFrame& out, std::string& error);

// ---- negotiation and exchange ---------------------------------------------------------

bool NegotiateSessionKey(TuyaSession& session, std::string& error);

// How the answer to a request is told from other frames on the connection.
struct AnswerRule {
    bool expectDps = false;          // false: a set, decided by the first frame that arrives
    // A status: only frames of these commands can answer; frames of any other command are read
    // and skipped within the same deadline. A pushed report (command 8) among them answers
    // only when it holds dpId; otherwise it is a report about other data points and skipped.
    std::vector<uint32_t> commands;
    std::string dpId;                // a status answer must hold this data point
};

struct ExchangeResult {
    bool ok = false;
    bool plainQueryRefused = false;  // the answer was the refusal text of plugs that need the null query
    std::string error;               // Indonesian text, empty on success
    JsonValue reply;                 // the answering object (its "data" when the points sit there)
};

// The text with which some 3.3 plugs answer the plain status query.
constexpr const char* kPlainQueryRefusal = "json obj data unvalid";

ExchangeResult Exchange(TuyaSession& session, uint32_t command, const std::string& payload, const AnswerRule& rule,
                        int timeoutMs);

// ---- attempts and runs ----------------------------------------------------------------

// Request payloads (compact JSON, members in the protocol's order).
std::string StatusPayload(const std::string& version, const std::string& deviceId, int64_t unixSeconds);
std::string SetPayload(const std::string& version, const std::string& deviceId, const std::string& dpId,
                       bool on, int64_t unixSeconds);
// The status query of 3.3 plugs that refuse the plain one: a control frame (command 13) whose
// data point is listed with the value null.
std::string NullDpsQueryPayload(const std::string& deviceId, const std::string& dpId, int64_t unixSeconds);

OpResult Attempt(const LanTarget& target, const std::string& version, bool query, bool on,
                 const std::string& dpId, int timeoutMs);
std::vector<std::string> VersionsToTry(const LanTarget& target);
// query = true reads the status of dpId (on is ignored); otherwise sets dpId to on/off.
OpResult RunWithVersionFallback(const LanTarget& target, bool query, bool on, const std::string& dpId);
OpResult QueryStatus(const LanTarget& target);

} // namespace TuyaLocal
