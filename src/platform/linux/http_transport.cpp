// HTTP(S) transfers on libcurl: one easy handle per exchange, on the caller's thread.
//
// Index
//   1. Process-wide set-up
//   2. URL splitting
//   3. Transfer state and the libcurl callbacks (idle timeouts, lowest speed, size cap, progress)
//   4. Building the request (method, header block)
//   5. One exchange with one server (a hop)
//   6. httpTransferBlocking
//
// Redirects are not followed by libcurl: the shared walk over the hops (http_redirects.cpp)
// decides where a request may go next, and this file performs each single exchange.
#include "platform/http_transport.h"

#include <curl/curl.h>

#include "platform/http_redirects.h"

#include <algorithm>
#include <vector>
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

using http::equalsIgnoreCase;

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

// The URL as the portable splitter reads it, written out again in its plain form for libcurl:
// the transfer goes to exactly the host and port every check above this layer judged.
CurlUrlPtr parseHttpUrl(const std::string& url, UrlParts* parts) {
    if (!curlReady()) return nullptr;
    UrlParts split;
    if (!splitUrl(url, split)) return nullptr;
    const std::string plain = split.scheme + "://" + split.host + ":" + std::to_string(split.port) + split.path;
    CurlUrlPtr u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, plain.c_str(), 0) != CURLUE_OK) return nullptr;
    if (parts) *parts = std::move(split);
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

    // Lowest speed, counted in windows from the moment the connection stands.
    int64_t lowSpeedBytes = 0;
    int64_t lowSpeedWindowMs = 0;
    bool tooSlow = false;
    SteadyClock::time_point windowStart;
    int64_t windowStartBytes = 0;

    // Head of the reply being read.
    bool replyBegan = false;  // a status line arrived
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
    t->windowStart = t->lastActivity;
    t->windowStartBytes = std::max<int64_t>(t->lastUl, 0) + std::max<int64_t>(t->lastDl, 0);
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
    const SteadyClock::time_point now = SteadyClock::now();
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity);
    if (idle.count() > limit) {
        t->timedOut = true;
        return 1;
    }
    if (t->lowSpeedBytes > 0 && t->lowSpeedWindowMs > 0) {
        auto window = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->windowStart);
        if (window.count() >= t->lowSpeedWindowMs) {
            const int64_t moved = int64_t(ulnow) + int64_t(dlnow) - t->windowStartBytes;
            if (moved < t->lowSpeedBytes) {
                t->tooSlow = true;
                return 1;
            }
            t->windowStart = now;
            t->windowStartBytes = int64_t(ulnow) + int64_t(dlnow);
        }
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
        t->replyBegan = true;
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
            // One block of the announced size: growing step by step would hold the old and
            // the new block at once, up to three times the body, just before it is parsed.
            if (t->contentLength > 0 && t->contentLength <= t->maxBody) t->body.reserve(size_t(t->contentLength));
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

using http::HeaderList;
using http::hasHeader;
using http::isSafeHeaderValue;
using http::isToken;

// The caller's headers in order, then what keeps libcurl from adding headers of its own
// choosing, then the agent string, always last.
bool buildHeaderList(const HeaderList& headers, const std::string& body, bool sendsBody, SlistPtr& list) {
    for (const auto& [name, value] : headers) {
        if (!isToken(name) || !isSafeHeaderValue(value)) return false;
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        if (!append(list, line)) return false;
    }
    if (!hasHeader(headers, "Accept") && !append(list, "Accept:")) return false;
    if (!hasHeader(headers, "Expect") && !append(list, "Expect:")) return false;
    if (sendsBody) {
        if (!hasHeader(headers, "Content-Type") && !append(list, "Content-Type:")) return false;
        if (!hasHeader(headers, "Content-Length") &&
            !append(list, "Content-Length: " + std::to_string(body.size())))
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

HttpTransferResult failure(HttpTransferError error, long code = 0) { return http::transferFailure(error, code); }

// ---- 5. One exchange with one server ----------------------------------------------------

using http::Hop;
using http::HopOutcome;

// Errors that mean the connection never stood; anything after the request went out is a
// failure of the transfer itself.
HttpTransferResult connectFailure(CURLcode rc) {
    if (rc == CURLE_PEER_FAILED_VERIFICATION) return failure(HttpTransferError::CertificateInvalid, long(rc));
    return failure(HttpTransferError::ConnectFailed, long(rc));
}

HopOutcome performHop(const HttpTransferRequest& request, const Hop& hop, HttpProgressSink* progress) {
    HopOutcome out;
    CurlUrlPtr url = parseHttpUrl(hop.url, nullptr);
    if (!url) {
        // The shared walk split this URL already; libcurl refusing its plain form ends the
        // request like a URL that could not be read (or a redirect that may not be taken).
        out.result = failure(hop.url == request.url ? HttpTransferError::InvalidUrl : HttpTransferError::RedirectRefused);
        return out;
    }
    EasyPtr easy(curl_easy_init());
    if (!easy) {
        out.result = failure(HttpTransferError::SessionFailed);
        return out;
    }
    CURL* h = easy.get();

    SlistPtr headerList;
    if (!buildHeaderList(hop.headers, hop.body, hop.sendsBody, headerList)) {
        out.result = failure(HttpTransferError::RequestFailed);
        return out;
    }

    Transfer t;
    t.sink = progress;
    t.maxBody = request.maxBodyBytes;
    t.uploadSize = hop.sendsBody ? int64_t(hop.body.size()) : 0;
    t.sendIdleMs = request.sendIdleMs;
    t.receiveIdleMs = request.receiveIdleMs;
    t.lowSpeedBytes = request.lowSpeedBytes;
    t.lowSpeedWindowMs = request.lowSpeedWindowMs;
    t.touch();

    Options o(h);
    o.set(CURLOPT_NOSIGNAL, 1L)
        .set(CURLOPT_CURLU, url.get())
        .set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1))
        .set(CURLOPT_SSLVERSION, kTlsRange)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_PROXY_SSLVERSION, kTlsRange)
        .set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs))
        .set(CURLOPT_TIMEOUT_MS, long(hop.deadlineMs > 0 ? hop.deadlineMs : 0))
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

    if (hop.method == "GET" && !hop.sendsBody) {
        o.set(CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD" && !hop.sendsBody) {
        o.set(CURLOPT_NOBODY, 1L);
    } else {
        if (hop.method == "POST") o.set(CURLOPT_POST, 1L);
        else o.set(CURLOPT_CUSTOMREQUEST, hop.method.c_str());
        if (hop.sendsBody) {
            o.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hop.body.size()))
                .set(CURLOPT_POSTFIELDS, hop.body.data());
        }
    }
    if (!o.ok()) {
        out.result = failure(HttpTransferError::RequestFailed);
        return out;
    }

    const CURLcode rc = curl_easy_perform(h);
    if (t.tooLarge) {
        out.result = failure(HttpTransferError::TooLarge);
        return out;
    }
    if (t.tooSlow) {
        out.result = failure(HttpTransferError::TooSlow, long(CURLE_OPERATION_TIMEDOUT));
        return out;
    }
    if (t.timedOut) {
        out.result = http::connectionLost(HttpConnectionLoss::TimedOut, long(CURLE_OPERATION_TIMEDOUT));
        return out;
    }
    if (rc != CURLE_OK) {
        // A body cut short (connection dropped, fewer bytes than announced) is a failed
        // transfer, never a short success.
        if (!t.connected) {
            out.result = connectFailure(rc);
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            out.result = http::connectionLost(HttpConnectionLoss::TimedOut, long(rc));
        } else if (rc == CURLE_GOT_NOTHING || !t.replyBegan) {
            out.result = http::connectionLost(rc == CURLE_GOT_NOTHING || rc == CURLE_RECV_ERROR ? HttpConnectionLoss::NoReply
                                                                                                 : HttpConnectionLoss::Other,
                                              long(rc));
        } else if (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR) {
            out.result = http::connectionLost(HttpConnectionLoss::CutShort, long(rc));
        } else {
            out.result = failure(HttpTransferError::ConnectionFailed, long(rc));
        }
        return out;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0) {
        out.result = failure(HttpTransferError::ConnectionFailed, long(CURLE_RECV_ERROR));
        return out;
    }
    out.result.status = int32_t(status);
    out.result.body = std::move(t.body);
    if (http::isRedirectStatus(out.result.status)) {
        char* target = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target) out.location = target;
    }
    return out;
}

} // namespace

// ---- 6. The transfer --------------------------------------------------------------------

namespace http {

HopOutcome performHttpHop(const HttpTransferRequest& request, const Hop& hop, HttpProgressSink* progress) {
    return performHop(request, hop, progress);
}

long tooManyRedirectsCode() { return long(CURLE_TOO_MANY_REDIRECTS); }

long deadlineCode() { return long(CURLE_OPERATION_TIMEDOUT); }

} // namespace http

HttpTransferResult httpTransferBlocking(const HttpTransferRequest& request, HttpProgressSink* progress) {
    if (!curlReady()) return failure(HttpTransferError::SessionFailed);
    return http::transferFollowingRedirects(request, progress);
}

} // namespace platform
