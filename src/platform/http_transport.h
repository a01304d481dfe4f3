// One blocking HTTP(S) exchange, run by the HTTP client on its worker thread, and the URL
// splitter the API client uses to check where a request would go. Texts shown to people are
// made above this layer: failures come back as a kind plus the transport's own error number.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where a redirect may lead.
enum class RedirectPolicy {
    // Up to ten redirects over http or https, never from https to plain http. A redirect that
    // turns the request into a GET (303, or 301/302 after a POST) drops the body and the
    // headers that described it; one that keeps the method and body (307/308) is followed
    // only within the request's own scheme, host and port, so a body is never re-sent to
    // another server; a redirect to another server carries no Authorization header.
    Follow,
    // Only within the request's own scheme, host and port; any other redirect fails.
    SameOrigin,
};

struct HttpTransferRequest {
    std::string method;                                        // "GET", "POST", ...
    std::string url;                                           // http or https only
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::string body;                                          // empty: none
    bool direct = false;                                       // true: never through a proxy

    // Limits per phase, in milliseconds. By default there is no limit on the whole exchange:
    // a slow but living download may take as long as it needs.
    int64_t connectTimeoutMs = 20000;  // name resolution + TCP connect + TLS handshake
    int64_t sendIdleMs = 15000;        // request body stalled for this long
    int64_t receiveIdleMs = 20000;     // no reply byte for this long
    int64_t maxBodyBytes = 33554432;   // a longer reply body is refused
    // Lowest speed: once connected, fewer than lowSpeedBytes sent and received together in
    // lowSpeedWindowMs fails the exchange, so a reply that drips a byte at a time ends.
    // 0 = no such rule (a large download with its own progress display).
    int64_t lowSpeedBytes = 0;
    int64_t lowSpeedWindowMs = 0;
    RedirectPolicy redirects = RedirectPolicy::Follow;
    // The whole exchange, every hop, connect and reply included, ends within this many
    // milliseconds, however lively the peer; 0 = no such limit. Requests to devices on the
    // shop's LAN set it, so a device that trickles cannot hold a worker for ever.
    int64_t deadlineMs = 0;
};

enum class HttpTransferError {
    None,
    InvalidUrl,        // not an absolute http(s) URL
    SessionFailed,     // the transfer machinery could not be set up
    RequestFailed,     // the request could not be built (bad method or header text)
    ConnectFailed,     // no connection could be made: refused, unreachable, name not
                       // found, proxy or TLS handshake failed; `code` says how
    CertificateInvalid,  // the server's certificate failed verification (unknown issuer,
                         // expired or not yet valid, another host's name)
    ConnectionFailed,  // the connection stood, then sending or receiving failed; `code` says how
    TooSlow,           // fewer bytes than the lowest-speed rule allows
    RedirectRefused,   // a redirect the request's policy does not allow
    TooLarge,          // the reply body grew past maxBodyBytes
};

// How a connection that stood was lost (ConnectionFailed), in terms a person can be told.
enum class HttpConnectionLoss {
    Other,             // sending or receiving failed otherwise
    TimedOut,          // nothing arrived for the idle limit, or the whole exchange's deadline passed
    NoReply,           // the server closed the connection before any reply
    CutShort,          // the reply ended before its announced end
    TooManyRedirects,  // redirected more often than allowed
};

struct HttpTransferResult {
    int32_t status = 0;  // HTTP status; 0 on every failure
    std::string body;    // empty on every failure
    HttpTransferError error = HttpTransferError::None;
    long code = 0;       // the transport's error number for the failures that name one
    HttpConnectionLoss loss = HttpConnectionLoss::Other;  // meaningful for ConnectionFailed
};

// Receives the reply's progress on the transferring thread.
class HttpProgressSink {
public:
    virtual ~HttpProgressSink() = default;
    // The head of a reply arrived; `contentLength` is its Content-Length when positive, else 0.
    virtual void replyStarted(int64_t contentLength) = 0;
    // The body has grown to `received` bytes.
    virtual void bodyGrew(int64_t received) = 0;
};

// Blocks until the exchange ends. Only http and https are spoken, also on redirects (see
// RedirectPolicy), and an https request never follows a redirect to plain http. TLS is 1.2
// or newer with certificate
// and host-name checks always on; the trusted roots are the system's, or the bundle named by
// the SSL_CERT_FILE environment variable. HTTP/1.1 only.
HttpTransferResult httpTransferBlocking(const HttpTransferRequest& request, HttpProgressSink* progress);

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // as the transport will connect to it; IPv6 in brackets
    int port = 0;        // the explicit or the scheme's default port
    std::string path;    // path and query; "/" when the URL has none
};

// Splits an absolute URL the same way the transfer does. False when it cannot be parsed.
bool splitUrl(const std::string& url, UrlParts& out);

// True for a host that names this machine: 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHost(const std::string& host);

} // namespace platform
