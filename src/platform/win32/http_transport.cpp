// HTTP(S) transfers on WinHTTP, synchronous, on the caller's thread: one session, connection
// and request per hop. The redirect rules are the shared ones (http_redirects.cpp); WinHTTP's
// own redirect, cookie and authentication handling is switched off so that nothing happens
// behind their back.
//
// Index
//   1. Handles, text and error numbers
//   2. Session (proxy, TLS versions)
//   3. Transfer state: phase, idle and lowest-speed bookkeeping
//   4. One exchange with one server (a hop)
//   5. httpTransferBlocking
//
// Limits: WinHTTP bounds name resolution and the TCP connect by connectTimeoutMs each, every
// send and receive of the socket (TLS handshake included) by the send and receive idle
// limits, and the wait for the reply's head by the receive limit as well. The lowest-speed
// rule and the body cap are measured here, on the steady clock, while the body goes out and
// while the reply is read.
#include "platform/http_transport.h"

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>

#include "platform/http_redirects.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace http {
namespace {

// ---- 1. Handles, text and error numbers ----------------------------------------------------

constexpr const wchar_t* kAgent = L"RiloBillingWin/1.0";
constexpr const char* kUserAgentHeader = "User-Agent: RiloBillingWin/1.0";

class InternetHandle {
public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET h) : h_(h) {}
    ~InternetHandle() {
        if (h_) WinHttpCloseHandle(h_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_ = nullptr;
};

// A millisecond limit as WinHTTP takes it; 0 there means "no limit", so the least is 1.
int timeoutArgument(int64_t ms) {
    return int(std::clamp<int64_t>(ms, 1, INT_MAX));
}

// The request target exactly as splitUrl gave it, with every byte outside printable ASCII
// percent-encoded: nothing can break the request line, and WinHTTP is told not to escape it
// again.
std::wstring requestTarget(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::wstring out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (c > 0x20 && c < 0x7F) {
            out.push_back(wchar_t(c));
        } else {
            out.push_back(L'%');
            out.push_back(wchar_t(kHex[c >> 4]));
            out.push_back(wchar_t(kHex[c & 0xF]));
        }
    }
    return out.empty() ? std::wstring(L"/") : out;
}

// WinHttpConnect takes an IPv6 literal without its brackets.
std::wstring serverName(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') return win32::widePath(host.substr(1, host.size() - 2));
    return win32::widePath(host);
}

bool isCertificateError(DWORD e) {
    switch (e) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_SECURE_FAILURE_PROXY:
        return true;
    default:
        // ERROR_WINHTTP_SECURE_CHANNEL_ERROR is a handshake that failed (no common protocol
        // or cipher), not a certificate: it stays a failed connect.
        return false;
    }
}

// ---- 2. Session ----------------------------------------------------------------------------

HINTERNET openSession(bool direct) {
    if (direct) return WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    // The system's proxy settings with automatic discovery; a system without that mode gets
    // its default proxy configuration.
    HINTERNET s = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!s) s = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    return s;
}

// TLS 1.2 and 1.3, or 1.2 alone where the system does not know 1.3. A system that refuses
// both would fall back to its older defaults: no https exchange is made then.
bool restrictTlsVersions(HINTERNET session) {
    for (DWORD protocols : {DWORD(WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3),
                            DWORD(WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2)}) {
        if (WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) return true;
    }
    return false;
}

// ---- 3. Transfer state ---------------------------------------------------------------------

using SteadyClock = std::chrono::steady_clock;

struct Transfer {
    // Set by WinHTTP's status callback once the request is going out: the connection (TLS
    // included) stands, and a failure from here on is a failed transfer, not a failed connect.
    bool sending = false;

    // Lowest speed, counted in windows from the moment the connection stands. The limits
    // run on the steady clock, not on the program's replaceable clock: a test that moves the
    // program's time must not cut off a transfer that is alive.
    int64_t lowSpeedBytes = 0;
    int64_t lowSpeedWindowMs = 0;
    SteadyClock::time_point windowStart;
    int64_t windowStartBytes = 0;
    int64_t moved = 0;  // body bytes sent and received
    // The request's deadline for this hop; unset (epoch) when there is none.
    bool hasDeadline = false;
    SteadyClock::time_point deadline;
    bool replyBegan = false;  // the reply's head arrived

    bool pastDeadline() const { return hasDeadline && SteadyClock::now() >= deadline; }

    void started() {
        windowStart = SteadyClock::now();
        windowStartBytes = moved;
    }

    // False once a full window has passed with fewer bytes than the rule asks for.
    bool fastEnough() {
        if (lowSpeedBytes <= 0 || lowSpeedWindowMs <= 0) return true;
        const SteadyClock::time_point now = SteadyClock::now();
        const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart);
        if (window.count() < lowSpeedWindowMs) return true;
        if (moved - windowStartBytes < lowSpeedBytes) return false;
        windowStart = now;
        windowStartBytes = moved;
        return true;
    }
};

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
    auto* t = reinterpret_cast<Transfer*>(context);
    if (t && status == WINHTTP_CALLBACK_STATUS_SENDING_REQUEST && !t->sending) {
        t->sending = true;
        t->started();
    }
}

// ---- 4. One exchange with one server -------------------------------------------------------

HopOutcome failed(HttpTransferError error, long code = 0) {
    HopOutcome out;
    out.result = transferFailure(error, code);
    return out;
}

// A failure of WinHTTP during the exchange, by what it says and how far the exchange got.
HopOutcome lost(HttpConnectionLoss loss, DWORD e) {
    HopOutcome out;
    out.result = connectionLost(loss, long(e));
    return out;
}

HopOutcome exchangeFailure(const Transfer& t, DWORD e) {
    // Some WinHTTP builds hand on the socket's own timeout number; it is the same event.
    if (e == WSAETIMEDOUT) e = ERROR_WINHTTP_TIMEOUT;
    if (isCertificateError(e)) return failed(HttpTransferError::CertificateInvalid, long(e));
    if (!t.sending) return failed(HttpTransferError::ConnectFailed, long(e));
    if (e == ERROR_WINHTTP_TIMEOUT) return lost(HttpConnectionLoss::TimedOut, e);
    if (e == ERROR_WINHTTP_CONNECTION_ERROR || e == ERROR_WINHTTP_INVALID_SERVER_RESPONSE)
        return lost(t.replyBegan ? HttpConnectionLoss::CutShort : HttpConnectionLoss::NoReply, e);
    return failed(HttpTransferError::ConnectionFailed, long(e));
}

// The caller's headers in order, then the agent string, always last. A caller's
// Content-Length is left out: WinHTTP states the length of the body it really sends.
bool buildHeaderBlock(const Hop& hop, std::wstring& block) {
    std::string text;
    for (const auto& [name, value] : hop.headers) {
        if (equalsIgnoreCase(name, "Content-Length")) continue;
        text += name + ": " + value + "\r\n";
    }
    text += kUserAgentHeader;
    text += "\r\n";
    block = win32::widePath(text);
    return !block.empty();  // empty: the header text was not valid UTF-8
}

bool queryText(HINTERNET request, DWORD what, std::wstring& out) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return false;
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    buffer.resize(size / sizeof(wchar_t));
    out = std::move(buffer);
    return true;
}

// A positive Content-Length, else 0.
int64_t contentLengthOf(HINTERNET request) {
    std::wstring text;
    if (!queryText(request, WINHTTP_QUERY_CONTENT_LENGTH, text)) return 0;
    const std::string value = win32::utf8Path(text);
    int64_t length = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), length);
    return r.ec == std::errc() && r.ptr == value.data() + value.size() && length > 0 ? length : 0;
}

bool replyHasNoBody(const Hop& hop, int32_t status) {
    return hop.method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
}

HopOutcome performHopOn(HINTERNET session, const HttpTransferRequest& request, const Hop& hop, HttpProgressSink* progress) {
    // Outlives the handles, whose callback points at it.
    Transfer t;
    t.lowSpeedBytes = request.lowSpeedBytes;
    t.lowSpeedWindowMs = request.lowSpeedWindowMs;
    // Every wait WinHTTP makes is bounded by what is left of the deadline as well, and the
    // deadline is checked between the reads.
    auto bounded = [&hop](int64_t ms) { return hop.deadlineMs > 0 ? std::min(ms, hop.deadlineMs) : ms; };
    if (hop.deadlineMs > 0) {
        t.hasDeadline = true;
        t.deadline = SteadyClock::now() + std::chrono::milliseconds(hop.deadlineMs);
    }

    const std::wstring host = serverName(hop.parts.host);
    if (host.empty() || hop.parts.port <= 0 || hop.parts.port > 65535) return failed(HttpTransferError::InvalidUrl);
    InternetHandle connection(WinHttpConnect(session, host.c_str(), INTERNET_PORT(hop.parts.port), 0));
    if (!connection) return failed(HttpTransferError::ConnectFailed, long(GetLastError()));

    const std::wstring verb = win32::widePath(hop.method);
    const std::wstring target = requestTarget(hop.parts.path);
    DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    if (hop.parts.scheme == "https") flags |= WINHTTP_FLAG_SECURE;
    InternetHandle handle(WinHttpOpenRequest(connection.get(), verb.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!handle) return failed(HttpTransferError::RequestFailed, long(GetLastError()));
    HINTERNET h = handle.get();

    // Redirects are the shared code's; cookies are never stored or replayed; a 401 comes
    // back as it is, and the user's Windows credentials never go out on their own.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    DWORD autologon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    // The wait for the reply's head has a limit of its own (90 s by default): the same as
    // for every later byte.
    DWORD headWait = DWORD(timeoutArgument(bounded(request.receiveIdleMs)));
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&t);
    if (!WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled) ||
        !WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headWait, sizeof headWait) ||
        !WinHttpSetOption(h, WINHTTP_OPTION_AUTOLOGON_POLICY, &autologon, sizeof autologon) ||
        !WinHttpSetOption(h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
        !WinHttpSetTimeouts(h, timeoutArgument(bounded(request.connectTimeoutMs)),
                            timeoutArgument(bounded(request.connectTimeoutMs)), timeoutArgument(bounded(request.sendIdleMs)),
                            timeoutArgument(bounded(request.receiveIdleMs))))
        return failed(HttpTransferError::RequestFailed, long(GetLastError()));
    if (WinHttpSetStatusCallback(h, onStatus, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
        return failed(HttpTransferError::RequestFailed, long(GetLastError()));

    std::wstring headers;
    if (!buildHeaderBlock(hop, headers)) return failed(HttpTransferError::RequestFailed);
    const size_t bodySize = hop.sendsBody ? hop.body.size() : 0;
    if (bodySize > 0xFFFFFFFEu) return failed(HttpTransferError::RequestFailed);

    // The head goes out with the length announced; the body follows in blocks, so the
    // lowest-speed rule can watch it go.
    if (!WinHttpSendRequest(h, headers.c_str(), DWORD(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, DWORD(bodySize), context))
        return exchangeFailure(t, GetLastError());
    if (!t.sending) {
        // A system that gave no status callback: the request has gone out all the same.
        t.sending = true;
        t.started();
    }
    constexpr size_t kBlock = 64 * 1024;
    for (size_t sent = 0; sent < bodySize;) {
        const DWORD block = DWORD(std::min(kBlock, bodySize - sent));
        DWORD written = 0;
        if (!WinHttpWriteData(h, hop.body.data() + sent, block, &written)) return exchangeFailure(t, GetLastError());
        if (written == 0) return failed(HttpTransferError::ConnectionFailed, long(ERROR_WINHTTP_CONNECTION_ERROR));
        sent += written;
        t.moved += int64_t(written);
        if (!t.fastEnough()) return failed(HttpTransferError::TooSlow, long(ERROR_WINHTTP_TIMEOUT));
        if (t.pastDeadline()) return lost(HttpConnectionLoss::TimedOut, ERROR_WINHTTP_TIMEOUT);
    }
    if (!WinHttpReceiveResponse(h, nullptr)) return exchangeFailure(t, GetLastError());
    t.replyBegan = true;
    if (t.pastDeadline()) return lost(HttpConnectionLoss::TimedOut, ERROR_WINHTTP_TIMEOUT);

    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &status,
                             &statusSize, WINHTTP_NO_HEADER_INDEX) ||
        status == 0)
        return failed(HttpTransferError::ConnectionFailed, long(ERROR_WINHTTP_INVALID_SERVER_RESPONSE));

    const int64_t contentLength = contentLengthOf(h);
    HopOutcome out;
    std::string& body = out.result.body;
    // One block of the announced size: growing step by step would hold the old and the new
    // block at once, up to three times the body, just before it is parsed.
    if (contentLength > 0 && contentLength <= request.maxBodyBytes) body.reserve(size_t(contentLength));
    if (progress) progress->replyStarted(contentLength);

    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(h, &available)) return exchangeFailure(t, GetLastError());
        if (available == 0) break;
        if (int64_t(body.size()) + int64_t(available) > request.maxBodyBytes) return failed(HttpTransferError::TooLarge);
        const size_t at = body.size();
        body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(h, body.data() + at, available, &read)) return exchangeFailure(t, GetLastError());
        body.resize(at + read);
        if (read == 0) break;
        t.moved += int64_t(read);
        if (progress) progress->bodyGrew(int64_t(body.size()));
        if (!t.fastEnough()) return failed(HttpTransferError::TooSlow, long(ERROR_WINHTTP_TIMEOUT));
        if (t.pastDeadline()) return lost(HttpConnectionLoss::TimedOut, ERROR_WINHTTP_TIMEOUT);
    }
    // A body cut short (the connection dropped before the announced length) is a failed
    // transfer, never a short success.
    if (contentLength > 0 && int64_t(body.size()) < contentLength && !replyHasNoBody(hop, int32_t(status)))
        return lost(HttpConnectionLoss::CutShort, ERROR_WINHTTP_CONNECTION_ERROR);

    out.result.status = int32_t(status);
    if (isRedirectStatus(out.result.status)) {
        std::wstring location;
        if (queryText(h, WINHTTP_QUERY_LOCATION, location)) {
            const std::string text = win32::utf8Path(location);
            // A Location that cannot be resolved ends the request as a refused redirect.
            out.location = resolveLocation(hop.url, text);
            if (out.location.empty()) return failed(HttpTransferError::RedirectRefused);
        }
    }
    return out;
}

} // namespace

HopOutcome performHttpHop(const HttpTransferRequest& request, const Hop& hop, HttpProgressSink* progress) {
    InternetHandle session(openSession(request.direct));
    if (!session) return failed(HttpTransferError::SessionFailed, long(GetLastError()));
    // Only an https hop needs the restriction; plain http goes on without it.
    if (!restrictTlsVersions(session.get()) && hop.parts.scheme == "https")
        return failed(HttpTransferError::SessionFailed, long(GetLastError()));
    return performHopOn(session.get(), request, hop, progress);
}

long tooManyRedirectsCode() { return long(ERROR_WINHTTP_REDIRECT_FAILED); }

long deadlineCode() { return long(ERROR_WINHTTP_TIMEOUT); }

} // namespace http

// ---- 5. The transfer -----------------------------------------------------------------------

HttpTransferResult httpTransferBlocking(const HttpTransferRequest& request, HttpProgressSink* progress) {
    return http::transferFollowingRedirects(request, progress);
}

} // namespace platform
