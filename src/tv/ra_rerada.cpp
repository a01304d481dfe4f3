/*
 * Turns a stored address, a pairing code and an action into one GET and starts it under a limit
 * shared by all TVs. tvBridgePing goes through tvBridgeSend, which has tvBridgeUrl normalise,
 * check and encode the parts and then passes the URL to startBounded. An unusable address or a
 * full limit gives an empty handle, so callers have to test it before use. The counter, deadlines
 * and port override are atomics at file scope; each request takes a place in the counter and its
 * completion callback gives it back.
 */
#include "tv/ra_rerada.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "foundation/utf.h"

namespace {

// Touches a-z only and ignores the locale, so the same code gives the same token on every PC.
std::wstring asciiUpper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// 1-65535 written as 1 to 5 plain digits.
bool parsePort(std::string_view text, uint16_t& port) {
    // Five digits reach 99999 at most, which fits an unsigned, and the loop below admits digits
    // only; that is why the result of from_chars needs no check. Leading zeros pass: "00080" is
    // 80.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < 1 || value > 65535) return false;
    // Written on success only; a refused text leaves the caller's value as it was.
    port = static_cast<uint16_t>(value);
    return true;
}

uint16_t portFromEnvironment() {
    const char* text = std::getenv("RILO_RERADA_HTTP_PORT");
    uint16_t port = 0;
    if (text && parsePort(text, port)) return port;
    return kTvBridgeDefaultPort;
}

// 0 stands for no override, which works because 0 is not a port a TV address can have.
std::atomic<uint16_t> gPortOverride{0};
std::atomic<int> gInFlight{0};
std::atomic<int64_t> gPingDeadlineMs{kTvBridgePingDeadlineMs};
std::atomic<int64_t> gCommandDeadlineMs{kTvBridgeCommandDeadlineMs};

std::shared_ptr<HttpRequest> startBounded(std::string url, const std::string& action, int64_t deadlineMs) {
    // Reserve a place first, so two callers can never both take the last one.
    if (gInFlight.fetch_add(1) >= kTvBridgeMaxInFlight) {
        gInFlight.fetch_sub(1);
        // Names the action alone; the URL would put the pairing code into the log.
        logLine("[TV] " + action + " tidak dikirim: " + std::to_string(kTvBridgeMaxInFlight) +
                " permintaan ke TV masih berjalan");
        return {};
    }
    // The place is given back when the request completes, whatever its result. Dropping the handle
    // does not free it earlier.
    return startHttpRequest("GET", std::move(url), {}, {}, {}, lanRequestOptions(deadlineMs, kTvBridgeReplyMaxBytes),
                            [](const HttpResult&, bool) { gInFlight.fetch_sub(1); });
}

} // namespace

// ---- 1. Parameters ----------------------------------------------------------------------

TvBridgeParams commonTvParams(const std::wstring& customer, const std::wstring& tvNo, const std::wstring& rental) {
    TvBridgeParams params;
    params.emplace_back("s_customer", customer.empty() ? std::string("Umum") : toUtf8(customer));
    params.emplace_back("s_tv_no", tvNo.empty() ? std::string("TV") : toUtf8(tvNo));
    params.emplace_back("s_rental", rental.empty() ? std::string("RILO BILLING") : toUtf8(rental));
    return params;
}

// ---- 2. Addresses and URLs --------------------------------------------------------------

// The same strict encoding as the cloud service's query strings.
std::string tvBridgeEncode(const std::string& utf8) { return urlEncode(utf8); }

std::string tvBridgeHost(const std::string& address) {
    std::string host = address;
    if (host.rfind("http://", 0) == 0) {
        host.erase(0, 7);
    } else if (host.size() >= 8 && host.rfind("https://", 0) == 0) {
        host.erase(0, 8);
    }
    while (!host.empty() && (host.back() == '/' || host.back() == ' ')) host.pop_back();
    size_t lead = 0;
    while (lead < host.size() && host[lead] == ' ') ++lead;
    host.erase(0, lead);
    return host;
}

bool tvBridgeHostUsable(const std::string& host) {
    // Splits at the first colon, so "tv-1:80:80" leaves "80:80" as the port and fails on its
    // second colon; "tv-1:" fails on an empty port.
    const size_t colon = host.find(':');
    const std::string_view name = std::string_view(host).substr(0, colon);
    if (name.empty()) return false;
    for (char c : name)
        if (!isHostChar(c)) return false;
    if (colon == std::string::npos) return true;
    uint16_t port = 0;
    return parsePort(std::string_view(host).substr(colon + 1), port);
}

std::string tvBridgeUrl(const std::wstring& host, const std::wstring& pairingCode, const std::string& action,
                        const TvBridgeParams& params) {
    std::string authority = tvBridgeHost(toUtf8(host));
    // The authority is the one part that goes into the URL unencoded, so it has to pass this check
    // first.
    if (authority.empty() || !tvBridgeHostUsable(authority)) return {};
    std::string url = "http://";
    url += authority;
    if (authority.find(':') == std::string::npos) {
        url += ':';
        url += std::to_string(tvBridgeDefaultPort());
    }
    url += "/cmd?token=";
    // Upper-cased before encoding, so a code typed as "rb1x" sends the same token as "RB1X".
    url += tvBridgeEncode(toUtf8(asciiUpper(pairingCode)));
    url += "&action=";
    url += tvBridgeEncode(action);
    // Keys and values are both encoded, so a customer named "A&B" arrives as "A%26B" and cannot
    // start a parameter of its own.
    for (const auto& [key, value] : params) {
        url += '&';
        url += tvBridgeEncode(key);
        url += '=';
        url += tvBridgeEncode(value);
    }
    return url;
}

// ---- 3. Sending -------------------------------------------------------------------------

std::shared_ptr<HttpRequest> tvBridgeSend(const std::wstring& host, const std::wstring& pairingCode,
                                          const std::string& action, const TvBridgeParams& params) {
    std::string url = tvBridgeUrl(host, pairingCode, action, params);
    if (url.empty()) return {};
    // The deadline is read when the request starts; changing it later affects new requests only.
    return startBounded(std::move(url), action, action == "PING" ? gPingDeadlineMs.load() : gCommandDeadlineMs.load());
}

int tvBridgeInFlight() { return gInFlight.load(); }

void setTvBridgeDeadlinesForTests(int64_t pingMs, int64_t commandMs) {
    gPingDeadlineMs.store(pingMs > 0 ? pingMs : kTvBridgePingDeadlineMs);
    gCommandDeadlineMs.store(commandMs > 0 ? commandMs : kTvBridgeCommandDeadlineMs);
}

std::shared_ptr<HttpRequest> tvBridgePing(const std::wstring& host, const std::wstring& pairingCode) {
    return tvBridgeSend(host, pairingCode, "PING", {});
}

// ---- 4. Replies -------------------------------------------------------------------------

TvBridgeReply classifyTvBridgeReply(int32_t status) {
    switch (status) {
    case 200:
        return TvBridgeReply::Ok;
    case 401:
        return TvBridgeReply::Refused;
    case 503:
        return TvBridgeReply::NotReady;
    default:
        return TvBridgeReply::NoAnswer;
    }
}

// ---- 5. Where the TVs listen ------------------------------------------------------------

uint16_t tvBridgeDefaultPort() {
    // The override is checked on each call, ahead of the value kept from the environment. That
    // value is read on the first call without an override, and later changes to the variable have
    // no effect.
    if (const uint16_t port = gPortOverride.load()) return port;
    static const uint16_t fromEnvironment = portFromEnvironment();
    return fromEnvironment;
}

void setTvBridgeDefaultPortForTests(uint16_t port) {
    gPortOverride.store(port);
}
