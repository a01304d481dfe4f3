// One blocking HTTP(S) exchange, run by the HTTP client on its worker thread, and the URL
// splitter the API client uses to check where a request would go. Texts shown to people are
// made above this layer: failures come back as a kind plus the transport's own error number.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpTransferRequest {
    std::string method;                                        // "GET", "POST", ...
    std::string url;                                           // http or https only
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
    std::string body;                                          // empty: none
    bool direct = false;                                       // true: never through a proxy

    // Limits per phase, in milliseconds. There is no limit on the whole exchange: a slow
    // but living download may take as long as it needs.
    int64_t connectTimeoutMs = 20000;  // name resolution + TCP connect + TLS handshake
    int64_t sendIdleMs = 15000;        // request body stalled for this long
    int64_t receiveIdleMs = 20000;     // no reply byte for this long
    int64_t maxBodyBytes = 33554432;   // a longer reply body is refused
};

enum class HttpTransferError {
    None,
    InvalidUrl,        // not an absolute http(s) URL
    SessionFailed,     // the transfer machinery could not be set up
    RequestFailed,     // the request could not be built (bad method or header text)
    ConnectionFailed,  // connecting, sending or receiving failed; `code` says how
    TooLarge,          // the reply body grew past maxBodyBytes
};

struct HttpTransferResult {
    int32_t status = 0;  // HTTP status; 0 on every failure
    std::string body;    // empty on every failure
    HttpTransferError error = HttpTransferError::None;
    long code = 0;       // the transport's error number for ConnectionFailed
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

// Blocks until the exchange ends. Only http and https are spoken, also on redirects, and an
// https request never follows a redirect to plain http. TLS is 1.2 or newer with certificate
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
