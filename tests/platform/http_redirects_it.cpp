// Where a redirect may lead, on every system's transport: the rules live once in the
// platform layer and each system's transport only performs the single exchanges.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/http_transport.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/transfer_probe.h"

namespace {

using platform::HttpTransferError;
using platform::RedirectPolicy;

// Answers the first request with `status` and the Location `target()` names, every later
// one with 200 "sampai".
RawHttpPeer::Script redirectOnce(int status, std::function<std::string()> target) {
    auto first = std::make_shared<std::atomic<bool>>(true);
    return [status, target, first](RawConnection& c, const RawRequest&) {
        if (first->exchange(false))
            c.send(RawHttpPeer::reply(status, "pindah", "Location: " + target() + "\r\n"));
        else
            c.send(RawHttpPeer::reply(200, "sampai"));
    };
}

class HttpRedirectsIt : public ::testing::Test {
protected:
    ScopedNoProxy noProxy;
};

TEST_F(HttpRedirectsIt, PolicyDecidesWhereARequestGoesNext) {
    enum class Where { Same, Other };
    struct Case {
        const char* what;
        const char* method;
        bool withBody;
        int status;
        Where where;
        const char* location;  // path on the target, or a full URL when it starts with a scheme
        RedirectPolicy policy;
        // Expected: the request seen by the target, or none when refused.
        HttpTransferError error;
        const char* nextLine;  // request line of the second request; nullptr when none is made
        bool bodyAgain;
        bool credentialsAgain;
    };
    const Case cases[] = {
        {"302 GET, same server, relative", "GET", false, 302, Where::Same, "/baru?x=1", RedirectPolicy::SameOrigin,
         HttpTransferError::None, "GET /baru?x=1 HTTP/1.1", false, true},
        {"301 GET, path beside the old one", "GET", false, 301, Where::Same, "../c/d", RedirectPolicy::Follow,
         HttpTransferError::None, "GET /c/d HTTP/1.1", false, true},
        {"307 POST keeps method and body", "POST", true, 307, Where::Same, "/lagi", RedirectPolicy::SameOrigin,
         HttpTransferError::None, "POST /lagi HTTP/1.1", true, true},
        {"308 PUT keeps method and body", "PUT", true, 308, Where::Same, "/lagi", RedirectPolicy::Follow,
         HttpTransferError::None, "PUT /lagi HTTP/1.1", true, true},
        {"303 POST becomes a bare GET", "POST", true, 303, Where::Same, "/hasil", RedirectPolicy::SameOrigin,
         HttpTransferError::None, "GET /hasil HTTP/1.1", false, true},
        {"302 POST becomes a GET", "POST", true, 302, Where::Same, "/hasil", RedirectPolicy::Follow,
         HttpTransferError::None, "GET /hasil HTTP/1.1", false, true},
        {"303 POST to another server: GET without credentials", "POST", true, 303, Where::Other, "/foto",
         RedirectPolicy::Follow, HttpTransferError::None, "GET /foto HTTP/1.1", false, false},
        {"GET to another server: without credentials", "GET", false, 302, Where::Other, "/foto", RedirectPolicy::Follow,
         HttpTransferError::None, "GET /foto HTTP/1.1", false, false},
        {"307 POST to another server: the body never goes there", "POST", true, 307, Where::Other, "/curi",
         RedirectPolicy::Follow, HttpTransferError::RedirectRefused, nullptr, false, false},
        {"same-server policy refuses another server", "GET", false, 302, Where::Other, "/x", RedirectPolicy::SameOrigin,
         HttpTransferError::RedirectRefused, nullptr, false, false},
        {"another scheme", "GET", false, 302, Where::Same, "ftp://127.0.0.1/x", RedirectPolicy::Follow,
         HttpTransferError::RedirectRefused, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpPeer other([](RawConnection& conn, const RawRequest&) { conn.send(RawHttpPeer::reply(200, "sampai")); });
        RawHttpPeer* targetPeer = nullptr;
        RawHttpPeer origin(redirectOnce(c.status, [&] {
            const std::string location = c.location;
            if (location.find("://") != std::string::npos || c.where == Where::Same) return location;
            return other.url(location);
        }));
        targetPeer = c.where == Where::Same ? &origin : &other;

        auto request = loopbackRequest(c.method, origin.url("/a/b"));
        request.redirects = c.policy;
        request.headers = {{"Authorization", "Bearer t"}, {"Cookie", "sesi=1"}, {"X-Tetap", "ya"}};
        if (c.withBody) {
            request.headers.push_back({"Content-Type", "application/json"});
            request.body = "{\"password\":\"rahasia\"}";
        }
        const auto r = platform::httpTransferBlocking(request, nullptr);
        EXPECT_EQ(r.error, c.error) << r.code;

        auto seen = targetPeer->requests();
        const size_t before = c.where == Where::Same ? 1 : 0;
        if (!c.nextLine) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(seen.size(), before);
            EXPECT_TRUE(other.requests().empty());
            continue;
        }
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "sampai");
        ASSERT_EQ(seen.size(), before + 1);
        const RawRequest& next = seen[before];
        EXPECT_EQ(next.requestLine(), c.nextLine);
        EXPECT_EQ(next.header("X-Tetap"), "ya");
        if (c.bodyAgain) {
            EXPECT_EQ(next.body, request.body);
            EXPECT_EQ(next.header("Content-Type"), "application/json");
        } else {
            EXPECT_TRUE(next.body.empty());
            EXPECT_FALSE(next.hasHeader("Content-Type"));
            EXPECT_FALSE(next.hasHeader("Content-Length"));
        }
        EXPECT_EQ(next.hasHeader("Authorization"), c.credentialsAgain);
        EXPECT_EQ(next.hasHeader("Cookie"), c.credentialsAgain);
    }
}

TEST_F(HttpRedirectsIt, EndlessRedirectsStopAfterTen) {
    RawHttpPeer loop([](RawConnection& c, const RawRequest&) {
        c.send(RawHttpPeer::reply(302, "", "Location: /putar\r\n"));
    });
    const auto r = platform::httpTransferBlocking(loopbackRequest("GET", loop.url("/putar")), nullptr);
    EXPECT_EQ(r.error, HttpTransferError::ConnectionFailed);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(loop.requests().size(), 11u);
}

TEST_F(HttpRedirectsIt, RedirectWithoutATargetComesBackAsItIs) {
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(302, "tanpa tujuan")); });
    const auto r = platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/")), nullptr);
    EXPECT_EQ(r.error, HttpTransferError::None);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "tanpa tujuan");
    EXPECT_EQ(peer.requests().size(), 1u);
}

} // namespace
