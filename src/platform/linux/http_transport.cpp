// HTTP(S) transfers on libcurl: one easy handle per exchange, on the caller's thread.
//
// Index
//   1. Process-wide set-up
//   2. URL splitting and the loopback test
//   3. Transfer state and the libcurl callbacks (idle timeouts, size cap, progress)
//   4. Building the request (method, header block)
//   5. httpTransferBlocking
#include "platform/http_transport.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// ---- 1. Process-wide set-up -------------------------------------------------------------

// libcurl's global state is made once and never torn down: detached workers may still be
// inside a transfer while the process exits.
bool curlReady() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

constexpr const char* kUserAgentHeader = "User-Agent: RiloBillingWin/1.0";
// TLS 1.2 at least, up to the newest the library speaks.
constexpr long kTlsRange = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT);

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// ---- 2. URL splitting -------------------------------------------------------------------

struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::string urlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

// Parses with libcurl's own parser, so the check above this layer and the transfer agree on
// where a URL leads.
CurlUrlPtr parseHttpUrl(const std::string& url, UrlParts* parts) {
    if (!curlReady()) return nullptr;
    if (url.find('\0') != std::string::npos) return nullptr;
    CurlUrlPtr u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    std::string scheme = urlPart(u.get(), CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (scheme != "http" && scheme != "https") return nullptr;
    std::string host = urlPart(u.get(), CURLUPART_HOST);
    if (host.empty()) return nullptr;
    if (parts) {
        parts->scheme = scheme;
        parts->host = host;
        std::string port = urlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
        int p = 0;
        std::from_chars(port.data(), port.data() + port.size(), p);
        parts->port = p;
        parts->path = urlPart(u.get(), CURLUPART_PATH);
        if (parts->path.empty()) parts->path = "/";
        std::string query = urlPart(u.get(), CURLUPART_QUERY);
        if (!query.empty()) parts->path += "?" + query;
    }
    return u;
}

// ---- 3. Transfer state and callbacks ----------------------------------------------------

using SteadyClock = std::chrono::steady_clock;

struct Transfer {
    HttpProgressSink* sink = nullptr;
    std::string body;
    int64_t maxBody = 0;
    bool tooLarge = false;

    // Idle tracking. The limits are measured on the monotonic clock of this layer, not on the
    // program's replaceable clock: a test that moves the program's time must not cut off a
    // transfer that is alive.
    int64_t uploadSize = 0;
    int64_t sendIdleMs = 0;
    int64_t receiveIdleMs = 0;
    bool connected = false;
    bool timedOut = false;
    SteadyClock::time_point lastActivity;
    curl_off_t lastUl = -1;
    curl_off_t lastDl = -1;

    // Head of the reply being read.
    bool inHead = false;
    int headStatus = 0;
    int64_t contentLength = 0;

    void touch() { lastActivity = SteadyClock::now(); }
};

// Called once a connection (TLS included) is up and before the request goes out; from here
// the send and receive limits apply.
int onPrereq(void* clientp, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(clientp);
    t->connected = true;
    t->touch();
    return CURL_PREREQFUNC_OK;
}

int onProgress(void* clientp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(clientp);
    if (ulnow != t->lastUl || dlnow != t->lastDl) {
        t->lastUl = ulnow;
        t->lastDl = dlnow;
        t->touch();
    }
    // Before the connection stands, libcurl's connect timeout governs.
    if (!t->connected) return 0;
    const bool sending = ulnow < t->uploadSize;
    const int64_t limit = sending ? t->sendIdleMs : t->receiveIdleMs;
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t->lastActivity);
    if (idle.count() > limit) {
        t->timedOut = true;
        return 1;
    }
    return 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t n = size * count;
    t->touch();
    std::string_view line(data, n);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        // A new status line: a redirect, an interim 1xx, or the final reply.
        t->inHead = true;
        t->contentLength = 0;
        t->headStatus = 0;
        size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            std::from_chars(rest.data(), rest.data() + rest.size(), t->headStatus);
        }
        return n;
    }
    if (!t->inHead) return n;  // trailers of a chunked body
    if (trim(line).empty()) {
        t->inHead = false;
        // The head of an interim 1xx reply says nothing about the body to come.
        if (t->headStatus >= 200) {
            t->body.clear();
            if (t->sink) t->sink->replyStarted(t->contentLength);
        }
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoreCase(trim(line.substr(0, colon)), "content-length")) {
        std::string_view v = trim(line.substr(colon + 1));
        int64_t len = 0;
        auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), len);
        t->contentLength = (ec == std::errc() && ptr == v.data() + v.size() && len > 0) ? len : 0;
    }
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t n = size * count;
    t->touch();
    if (int64_t(t->body.size()) + int64_t(n) > t->maxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    if (t->sink) t->sink->bodyGrew(int64_t(t->body.size()));
    return n;
}

// ---- 4. Building the request ------------------------------------------------------------

bool isTokenChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// A line break inside a header would let a value smuggle extra headers or a second request.
bool isSafeValue(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

bool append(SlistPtr& list, const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next) return false;
    list.release();
    list.reset(next);
    return true;
}

bool hasHeader(const HttpTransferRequest& r, std::string_view name) {
    for (const auto& h : r.headers)
        if (equalsIgnoreCase(h.first, name)) return true;
    return false;
}

// The caller's headers in order, then what keeps libcurl from adding headers of its own
// choosing, then the agent string, always last.
bool buildHeaderList(const HttpTransferRequest& r, bool sendsBody, SlistPtr& list) {
    for (const auto& [name, value] : r.headers) {
        if (!isToken(name) || !isSafeValue(value)) return false;
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        if (!append(list, line)) return false;
    }
    if (!hasHeader(r, "Accept") && !append(list, "Accept:")) return false;
    if (!hasHeader(r, "Expect") && !append(list, "Expect:")) return false;
    if (sendsBody) {
        if (!hasHeader(r, "Content-Type") && !append(list, "Content-Type:")) return false;
        if (!hasHeader(r, "Content-Length") &&
            !append(list, "Content-Length: " + std::to_string(r.body.size())))
            return false;
    }
    return append(list, kUserAgentHeader);
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

// Every option must take; a refused one would silently weaken the transfer.
class Options {
public:
    explicit Options(CURL* h) : h_(h) {}
    template <typename T>
    Options& set(CURLoption option, T value) {
        if (curl_easy_setopt(h_, option, value) != CURLE_OK) ok_ = false;
        return *this;
    }
    bool ok() const { return ok_; }

private:
    CURL* h_;
    bool ok_ = true;
};

HttpTransferResult failure(HttpTransferError error, long code = 0) {
    HttpTransferResult r;
    r.error = error;
    r.code = code;
    return r;
}

} // namespace

// ---- 5. The transfer --------------------------------------------------------------------

bool splitUrl(const std::string& url, UrlParts& out) {
    return parseHttpUrl(url, &out) != nullptr;
}

bool isLoopbackHost(const std::string& host) {
    if (equalsIgnoreCase(host, "localhost")) return true;
    if (host == "[::1]" || host == "::1") return true;
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
    return false;
}

HttpTransferResult httpTransferBlocking(const HttpTransferRequest& request, HttpProgressSink* progress) {
    UrlParts parts;
    CurlUrlPtr url = parseHttpUrl(request.url, &parts);
    if (!curlReady()) return failure(HttpTransferError::SessionFailed);
    if (!url) return failure(HttpTransferError::InvalidUrl);

    EasyPtr easy(curl_easy_init());
    if (!easy) return failure(HttpTransferError::SessionFailed);
    CURL* h = easy.get();

    if (!isToken(request.method)) return failure(HttpTransferError::RequestFailed);
    const bool sendsBody = !request.body.empty() || request.method == "POST";
    SlistPtr headerList;
    if (!buildHeaderList(request, sendsBody, headerList)) return failure(HttpTransferError::RequestFailed);

    Transfer t;
    t.sink = progress;
    t.maxBody = request.maxBodyBytes;
    t.uploadSize = sendsBody ? int64_t(request.body.size()) : 0;
    t.sendIdleMs = request.sendIdleMs;
    t.receiveIdleMs = request.receiveIdleMs;
    t.touch();

    Options o(h);
    o.set(CURLOPT_NOSIGNAL, 1L)
        .set(CURLOPT_CURLU, url.get())
        .set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, parts.scheme == "https" ? "https" : "http,https")
        .set(CURLOPT_FOLLOWLOCATION, 1L)
        .set(CURLOPT_MAXREDIRS, 10L)
        .set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1))
        .set(CURLOPT_SSLVERSION, kTlsRange)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_PROXY_SSLVERSION, kTlsRange)
        .set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs))
        .set(CURLOPT_HTTPHEADER, headerList.get())
        .set(CURLOPT_PREREQFUNCTION, onPrereq)
        .set(CURLOPT_PREREQDATA, &t)
        .set(CURLOPT_NOPROGRESS, 0L)
        .set(CURLOPT_XFERINFOFUNCTION, onProgress)
        .set(CURLOPT_XFERINFODATA, &t)
        .set(CURLOPT_HEADERFUNCTION, onHeader)
        .set(CURLOPT_HEADERDATA, &t)
        .set(CURLOPT_WRITEFUNCTION, onBody)
        .set(CURLOPT_WRITEDATA, &t);

    // libcurl has a built-in root bundle and ignores OpenSSL's SSL_CERT_FILE; honour the
    // standard variable so an installation (or a test) can name its own roots.
    if (const char* caFile = std::getenv("SSL_CERT_FILE"); caFile && *caFile)
        o.set(CURLOPT_CAINFO, caFile).set(CURLOPT_PROXY_CAINFO, caFile);

    if (request.direct) {
        // An empty proxy name switches proxies off, environment variables included.
        o.set(CURLOPT_PROXY, "").set(CURLOPT_NOPROXY, "*");
    }

    if (request.method == "GET" && !sendsBody) {
        o.set(CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD" && !sendsBody) {
        o.set(CURLOPT_NOBODY, 1L);
    } else {
        if (request.method == "POST") o.set(CURLOPT_POST, 1L);
        else o.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (sendsBody) {
            o.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()))
                .set(CURLOPT_POSTFIELDS, request.body.data());
        }
    }
    if (!o.ok()) return failure(HttpTransferError::RequestFailed);

    const CURLcode rc = curl_easy_perform(h);
    if (t.tooLarge) return failure(HttpTransferError::TooLarge);
    if (t.timedOut) return failure(HttpTransferError::ConnectionFailed, long(CURLE_OPERATION_TIMEDOUT));
    if (rc != CURLE_OK) {
        // A body cut short (connection dropped, fewer bytes than announced) is a failed
        // transfer, never a short success.
        return failure(HttpTransferError::ConnectionFailed, long(rc));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0) return failure(HttpTransferError::ConnectionFailed, long(CURLE_RECV_ERROR));
    HttpTransferResult r;
    r.status = int32_t(status);
    r.body = std::move(t.body);
    return r;
}

} // namespace platform
