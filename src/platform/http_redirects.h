// The part of an HTTP(S) transfer that is the same on every system: the checks on a
// request and the walk over its hops that decides where a redirect may lead. Each system's
// transport supplies one exchange with one server (performHttpHop) and nothing else, so the
// redirect rules exist once.
//
// Private to the platform layer; callers above it use http_transport.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http_transport.h"

namespace platform::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What one hop sends.
struct Hop {
    std::string method;
    std::string url;     // absolute, as splitUrl accepted it
    UrlParts parts;      // splitUrl of `url`
    HeaderList headers;  // checked: token names, no line breaks in values
    std::string body;
    bool sendsBody = false;  // a body goes out (a POST always sends one, maybe empty)
    int64_t deadlineMs = 0;  // what is left of the request's deadline; 0 = none
};

struct HopOutcome {
    HttpTransferResult result;  // error set: the request ends with it
    std::string location;       // a redirect's absolute target, when the reply names one
};

// ---- Supplied by each system's transport -------------------------------------------------

// One exchange with the server of `hop.url`, redirects not followed. A reply with a redirect
// status and a Location header gives `location`, made absolute against `hop.url`.
HopOutcome performHttpHop(const HttpTransferRequest& request, const Hop& hop, HttpProgressSink* progress);

// The transport's error number for a request that was redirected too often.
long tooManyRedirectsCode();
// The transport's error number for a request whose deadline passed.
long deadlineCode();

// ---- Shared --------------------------------------------------------------------------------

// The whole exchange: checks the request, then runs hops while the redirect policy allows.
// The caller has made sure the transport itself is ready (else SessionFailed).
HttpTransferResult transferFollowingRedirects(const HttpTransferRequest& request, HttpProgressSink* progress);

HttpTransferResult transferFailure(HttpTransferError error, long code = 0);
HttpTransferResult connectionLost(HttpConnectionLoss loss, long code);
bool isRedirectStatus(int32_t status);

bool equalsIgnoreCase(std::string_view a, std::string_view b);
// An HTTP token (method or header name).
bool isToken(std::string_view s);
// A header value without CR, LF or NUL: a line break would let a value smuggle extra
// headers or a second request.
bool isSafeHeaderValue(std::string_view s);
bool hasHeader(const HeaderList& headers, std::string_view name);
void dropHeader(HeaderList& headers, std::string_view name);

// The absolute URL a Location header names, resolved against the URL of the request that got
// it (a reference resolution as URLs define it: absolute, "//host/...", "/path", "?query" or a
// relative path with "." and ".." segments). The fragment is dropped. Empty when `base`
// cannot be split.
std::string resolveLocation(const std::string& base, std::string_view location);

} // namespace platform::http
