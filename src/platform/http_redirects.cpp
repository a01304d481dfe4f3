// Redirect rules of an HTTP(S) transfer, the same on every system (see http_redirects.h).
//
// Index
//   1. Header and token helpers
//   2. Resolving a Location against the request's URL
//   3. transferFollowingRedirects: the hops of a request and where redirects may lead
//
// Redirects are followed here, not by the system's HTTP library: the headers of a request are
// ours, and only this layer knows which of them belong to a body that a redirect drops, which
// may travel to another server, and whether the request may leave its own server at all.
#include "platform/http_redirects.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::http {

// ---- 1. Header and token helpers ---------------------------------------------------------

HttpTransferResult transferFailure(HttpTransferError error, long code) {
    HttpTransferResult r;
    r.error = error;
    r.code = code;
    return r;
}

HttpTransferResult connectionLost(HttpConnectionLoss loss, long code) {
    HttpTransferResult r = transferFailure(HttpTransferError::ConnectionFailed, code);
    r.loss = loss;
    return r;
}

bool isRedirectStatus(int32_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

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

namespace {

bool isTokenChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

} // namespace

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

bool isSafeHeaderValue(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool hasHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& h : headers)
        if (equalsIgnoreCase(h.first, name)) return true;
    return false;
}

void dropHeader(HeaderList& headers, std::string_view name) {
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [name](const auto& h) { return equalsIgnoreCase(h.first, name); }),
                  headers.end());
}

// ---- 2. Resolving a Location -------------------------------------------------------------

namespace {

std::string_view trimBlank(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// True when `s` starts with "scheme:" (a letter, then letters, digits, "+", "-" or ".").
bool hasScheme(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const size_t stop = s.find_first_of("/?#");
    if (stop != std::string_view::npos && stop < colon) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = s[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// "." and ".." segments of an absolute path folded away; ".." never climbs above the root.
std::string removeDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    bool trailingSlash = false;
    std::string_view rest = path.empty() ? path : path.substr(1);
    for (;;) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        const bool last = slash == std::string_view::npos;
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
            trailingSlash = last;
        } else {
            kept.push_back(segment);
            trailingSlash = false;
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out = "/";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out.push_back('/');
        out.append(kept[i]);
    }
    if (trailingSlash && !kept.empty()) out.push_back('/');
    return out;
}

// Path with its dot segments folded, then the query as it was.
std::string normalisedPathAndQuery(std::string_view pathAndQuery) {
    const size_t q = pathAndQuery.find('?');
    std::string out = removeDotSegments(pathAndQuery.substr(0, q));
    if (q != std::string_view::npos) out.append(pathAndQuery.substr(q));
    return out;
}

} // namespace

std::string resolveLocation(const std::string& base, std::string_view location) {
    UrlParts parts;
    if (!splitUrl(base, parts)) return {};
    location = trimBlank(location);
    location = location.substr(0, location.find('#'));
    if (hasScheme(location)) return std::string(location);
    if (location.size() >= 2 && location[0] == '/' && location[1] == '/') return parts.scheme + ":" + std::string(location);

    const int defaultPort = parts.scheme == "https" ? 443 : 80;
    std::string origin = parts.scheme + "://" + parts.host;
    if (parts.port != defaultPort) origin += ":" + std::to_string(parts.port);
    const std::string_view basePathAndQuery = parts.path;
    const std::string_view basePath = basePathAndQuery.substr(0, basePathAndQuery.find('?'));

    if (location.empty()) return origin + std::string(basePathAndQuery);
    if (location[0] == '/') return origin + normalisedPathAndQuery(location);
    if (location[0] == '?') return origin + std::string(basePath) + std::string(location);
    // A relative path: beside the last segment of the base path.
    std::string merged(basePath.substr(0, basePath.rfind('/') + 1));
    if (merged.empty()) merged = "/";
    merged.append(location);
    return origin + normalisedPathAndQuery(merged);
}

// ---- 3. The hops of a request ------------------------------------------------------------

namespace {

bool sameOrigin(const UrlParts& a, const UrlParts& b) {
    return a.scheme == b.scheme && equalsIgnoreCase(a.host, b.host) && a.port == b.port;
}

} // namespace

HttpTransferResult transferFollowingRedirects(const HttpTransferRequest& request, HttpProgressSink* progress) {
    constexpr int kMaxRedirects = 10;

    Hop hop;
    if (!splitUrl(request.url, hop.parts)) return transferFailure(HttpTransferError::InvalidUrl);
    if (!isToken(request.method)) return transferFailure(HttpTransferError::RequestFailed);
    for (const auto& [name, value] : request.headers)
        if (!isToken(name) || !isSafeHeaderValue(value)) return transferFailure(HttpTransferError::RequestFailed);
    hop.method = request.method;
    hop.url = request.url;
    hop.headers = request.headers;
    hop.body = request.body;
    hop.sendsBody = !request.body.empty() || request.method == "POST";
    const UrlParts origin = hop.parts;
    const auto started = std::chrono::steady_clock::now();

    for (int redirects = 0;; ++redirects) {
        if (request.deadlineMs > 0) {
            const int64_t spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count();
            hop.deadlineMs = request.deadlineMs - spent;
            if (hop.deadlineMs <= 0) return connectionLost(HttpConnectionLoss::TimedOut, deadlineCode());
        }
        HopOutcome out = performHttpHop(request, hop, progress);
        if (out.result.error != HttpTransferError::None || out.location.empty()) return std::move(out.result);
        if (redirects == kMaxRedirects) return connectionLost(HttpConnectionLoss::TooManyRedirects, tooManyRedirectsCode());

        UrlParts next;
        // Neither another protocol nor a step down from https to plain http.
        if (!splitUrl(out.location, next) || (hop.parts.scheme == "https" && next.scheme != "https"))
            return transferFailure(HttpTransferError::RedirectRefused);
        const bool stays = sameOrigin(next, hop.parts);
        if (request.redirects == RedirectPolicy::SameOrigin && !sameOrigin(next, origin))
            return transferFailure(HttpTransferError::RedirectRefused);

        const int32_t status = out.result.status;
        const bool becomesGet = (status == 303 && hop.method != "HEAD") ||
                                ((status == 301 || status == 302) && hop.method == "POST");
        if (becomesGet) {
            hop.method = "GET";
            hop.body.clear();
            hop.sendsBody = false;
            dropHeader(hop.headers, "Content-Type");
            dropHeader(hop.headers, "Content-Length");
        } else if (hop.sendsBody && !stays) {
            // The same body again, to a server it was never meant for: the password of a
            // sign-in would travel with it.
            return transferFailure(HttpTransferError::RedirectRefused);
        }
        if (!stays) {
            dropHeader(hop.headers, "Authorization");
            dropHeader(hop.headers, "Cookie");
        }
        hop.url = out.location;
        hop.parts = next;
    }
}

} // namespace platform::http
