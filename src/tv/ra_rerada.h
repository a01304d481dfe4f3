// Commands to the RA Rerada companion app on a unit's Android TV: one plain HTTP GET per
// command on the shop's LAN, sent to the unit's stored address and carrying its pairing code
// as a query token. There is no session and no acknowledgement; only the replies to PING are
// read (heartbeat and connection test), every other command is sent and forgotten.
//
// Index
//   1. Parameters and the common trio every timer message starts with
//   2. Address normalisation and the request URL
//   3. Sending
//   4. Replies
//   5. Where the TVs listen (injectable for loopback runs)
//
// Neither pairing codes nor command URLs are ever written to the log: the code is the only
// thing that keeps another machine on the LAN from driving a shop's TVs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/http_client.h"

// ---- 1. Parameters ----------------------------------------------------------------------

// Ordered (key, value) pairs of UTF-8 texts, sent in list order; keys are not de-duplicated.
// The key's prefix tells the value form: s_ text, i_ decimal 32-bit, l_ decimal epoch
// seconds, b_ "true"/"false".
using TvBridgeParams = std::vector<std::pair<std::string, std::string>>;

// "s_customer", "s_tv_no", "s_rental" with their fallbacks ("Umum", "TV", "RILO BILLING")
// for empty texts; a text of blanks is sent as it is.
TvBridgeParams commonTvParams(const std::wstring& customer, const std::wstring& tvNo, const std::wstring& rental);

// ---- 2. Addresses and URLs --------------------------------------------------------------

// Percent-encoding of the bytes of a UTF-8 text: A-Z a-z 0-9 - . _ ~ stay, every other byte
// becomes "%XX" with upper-case hexadecimal digits.
std::string tvBridgeEncode(const std::string& utf8);

// The host part of a stored address: one leading "http://" or "https://" (lower case only)
// removed, then trailing "/" and spaces, then leading spaces.
std::string tvBridgeHost(const std::string& address);

// Whether a normalised host may be used as a request's authority: letters, digits, dots and
// hyphens, optionally followed by ":" and a port 1-65535. Anything else ("/", "?", "@",
// blanks inside, an upper-case scheme left in place) could aim the request at another
// machine or path, so such an address is treated like an empty one.
bool tvBridgeHostUsable(const std::string& host);

// The full request URL, or "" when the address normalises to nothing usable.
std::string tvBridgeUrl(const std::wstring& host, const std::wstring& pairingCode, const std::string& action,
                        const TvBridgeParams& params);

// ---- 3. Sending -------------------------------------------------------------------------

// Starts the GET on its own worker (no proxy, no extra headers) and returns at once. An
// address that gives no URL sends nothing and returns an empty handle. The caller may poll
// the handle or drop it; a dropped request still completes, unread.
//
// Every request is bounded (lanRequestOptions): a ping ends within a few seconds, a command
// within a few more, and a reply longer than a few KiB is refused, since only the status is
// read. At most kTvBridgeMaxInFlight requests run at once; beyond that nothing is sent, the
// handle is empty and the log says so, so TVs that never answer cannot pile up workers.
std::shared_ptr<HttpRequest> tvBridgeSend(const std::wstring& host, const std::wstring& pairingCode,
                                          const std::string& action, const TvBridgeParams& params);
std::shared_ptr<HttpRequest> tvBridgePing(const std::wstring& host, const std::wstring& pairingCode);

constexpr int64_t kTvBridgePingDeadlineMs = 4000;
constexpr int64_t kTvBridgeCommandDeadlineMs = 8000;
constexpr int64_t kTvBridgeReplyMaxBytes = 4096;
constexpr int kTvBridgeMaxInFlight = 48;

// Requests started and not yet finished.
int tvBridgeInFlight();
// Tests shorten the deadlines so a trickling fake TV is cut off quickly; 0 puts them back.
void setTvBridgeDeadlinesForTests(int64_t pingMs, int64_t commandMs);

// ---- 4. Replies -------------------------------------------------------------------------

enum class TvBridgeReply {
    Ok,        // 200: the app answered and the pairing code is valid
    Refused,   // 401: the pairing code was refused
    NotReady,  // 503: reachable, not ready; the body says why
    NoAnswer,  // any other status, or a failed transfer (status 0)
};
TvBridgeReply classifyTvBridgeReply(int32_t status);

// ---- 5. Where the TVs listen ------------------------------------------------------------

constexpr uint16_t kTvBridgeDefaultPort = 7979;

// The port added to an address that names none: RILO_RERADA_HTTP_PORT when it holds a port
// 1-65535 (read once), else 7979. A sandboxed run points it at a loopback fake TV.
uint16_t tvBridgeDefaultPort();
// In-process tests move it; 0 restores the environment's choice.
void setTvBridgeDefaultPortForTests(uint16_t port);
