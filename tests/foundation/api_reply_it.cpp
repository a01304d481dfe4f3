// The cloud API client against hostile or broken replies on loopback: redirects that try to
// take a request (and its password) to another server, a reply that drips a byte at a time,
// and replies decoded on the request's worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/api_client.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;

const char* const kRedirectRefused =
    "Server mengalihkan permintaan ke alamat lain; demi keamanan permintaan dihentikan";

HttpResult finish(const std::shared_ptr<HttpRequest>& request) {
    auto until = std::chrono::steady_clock::now() + 60s;
    while (!request->done.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(request->done.load()) << "request never finished";
    return request->result();
}

JsonValue loginBody() {
    JsonValue body = JsonValue::makeObject();
    body.set("username", JsonValue("kasir"));
    body.set("password", JsonValue("rahasia-sekali"));
    return body;
}

// Answers the first request with `status` and a Location of `target`, every later one with
// a small envelope.
RawHttpPeer::Script redirectTo(int status, std::function<std::string()> target) {
    auto first = std::make_shared<std::atomic<bool>>(true);
    return [status, target, first](RawConnection& c, const RawRequest&) {
        if (first->exchange(false))
            c.send(RawHttpPeer::reply(status, "", "Location: " + target() + "\r\n"));
        else
            c.send(RawHttpPeer::reply(200, R"({"success":true,"message":"ok"})"));
    };
}

class ApiReplyIt : public ::testing::Test {
protected:
    ScopedNoProxy noProxy;
    TempHome home;
};

TEST_F(ApiReplyIt, ApiRedirectsToAnotherServerFailAndSendNothingThere) {
    struct Target {
        const char* name;
        bool otherPort;  // else the same port under another host name
    };
    for (int status : {301, 302, 303, 307, 308}) {
        for (Target target : {Target{"another port", true}, Target{"another host name", false}}) {
            SCOPED_TRACE(std::to_string(status) + " to " + target.name);
            RawHttpPeer elsewhere([](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(200, "{}")); });
            int servicePort = 0;
            RawHttpPeer service(redirectTo(status, [&] {
                return target.otherPort ? elsewhere.url("/masuk")
                                        : "http://localhost:" + std::to_string(servicePort) + "/masuk";
            }));
            servicePort = service.port();
            setApiBaseUrlForTests(service.url("/mobile/api_native"));

            HttpResult raw = finish(apiPost("auth.php", {paramAction("login")}, loginBody(), L"token-kasir"));
            ApiResponse reply = parseApiResponse(raw);
            EXPECT_TRUE(reply.networkError);
            EXPECT_EQ(reply.message, toWide(kRedirectRefused));
            EXPECT_EQ(service.requests().size(), 1u);
            EXPECT_TRUE(elsewhere.requests().empty());
        }
    }
}

TEST_F(ApiReplyIt, RedirectsWithinTheServiceAreFollowedAsTheirStatusSays) {
    RawHttpPeer service([](RawConnection& c, const RawRequest& r) {
        const std::string line = r.requestLine();
        if (line.find("/auth") != std::string::npos) {
            const int status = line.find("pindah=307") != std::string::npos ? 307 : 303;
            c.send(RawHttpPeer::reply(status, "", "Location: /mobile/api_native/baru\r\n"));
        } else {
            c.send(RawHttpPeer::reply(200, R"({"success":true,"message":"sampai"})"));
        }
    });
    setApiBaseUrlForTests(service.url("/mobile/api_native"));

    ApiResponse kept = parseApiResponse(finish(apiPost("auth.php", {{"pindah", "307"}}, loginBody(), L"t")));
    EXPECT_TRUE(kept.ok) << toUtf8(kept.message);
    ApiResponse turned = parseApiResponse(finish(apiPost("auth.php", {{"pindah", "303"}}, loginBody(), L"t")));
    EXPECT_TRUE(turned.ok) << toUtf8(turned.message);

    auto seen = service.requests();
    ASSERT_EQ(seen.size(), 4u);
    // 307: the same method and body again, to the same server.
    EXPECT_EQ(seen[1].requestLine(), "POST /mobile/api_native/baru HTTP/1.1");
    EXPECT_EQ(seen[1].body, seen[0].body);
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer t");
    // 303: a GET without the body or the headers that described it.
    EXPECT_EQ(seen[3].requestLine(), "GET /mobile/api_native/baru HTTP/1.1");
    EXPECT_TRUE(seen[3].body.empty());
    EXPECT_FALSE(seen[3].hasHeader("Content-Length"));
    EXPECT_FALSE(seen[3].hasHeader("Content-Type"));
}

TEST_F(ApiReplyIt, OtherRequestsFollowToAnotherServerOnlyWithoutTheBody) {
    // A 303 turns the POST into a plain GET there: no body, no Content-Length that would make
    // the other server wait for one, no credentials. A 307 would send the body itself again,
    // so it is refused.
    for (int status : {303, 307}) {
        SCOPED_TRACE(status);
        RawHttpPeer elsewhere([](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(200, "foto")); });
        RawHttpPeer origin(redirectTo(status, [&] { return elsewhere.url("/foto.png"); }));
        HttpResult r = finish(startHttpRequest("POST", origin.url("/unggah"),
                                               {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}},
                                               "{\"password\":\"rahasia\"}", false, {}));
        auto there = elsewhere.requests();
        if (status == 303) {
            EXPECT_EQ(r.status, 200) << r.error;
            EXPECT_EQ(r.body, "foto");
            ASSERT_EQ(there.size(), 1u);
            EXPECT_EQ(there[0].requestLine(), "GET /foto.png HTTP/1.1");
            EXPECT_FALSE(there[0].hasHeader("Content-Length"));
            EXPECT_FALSE(there[0].hasHeader("Content-Type"));
            EXPECT_FALSE(there[0].hasHeader("Authorization"));
            EXPECT_TRUE(there[0].body.empty());
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.error, kRedirectRefused);
            EXPECT_TRUE(there.empty());
        }
    }
}

TEST_F(ApiReplyIt, DrippingReplyEndsWithAMessage) {
    struct Restore {
        ~Restore() { setHttpLowestSpeedForTests(0, 0); }
    } restore;
    // A window of one second in place of thirty; the peer sends one byte every 50 ms, far
    // below 1 KiB a window, yet often enough that the silence limit never applies.
    setHttpLowestSpeedForTests(1024, 1000);
    RawHttpPeer dripping([](RawConnection& c, const RawRequest&) {
        if (!c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n{")) return;
        for (int i = 0; i < 20 * 300; ++i)
            if (!c.pause(50) || !c.send(" ")) return;
    });
    setApiBaseUrlForTests(dripping.url("/mobile/api_native"));

    ApiResponse reply = parseApiResponse(finish(apiPost("auth.php", {paramAction("login")}, loginBody(), L"")));
    EXPECT_TRUE(reply.networkError);
    EXPECT_EQ(reply.message, L"Koneksi ke server terlalu lambat, permintaan dihentikan. Coba lagi.");
}

TEST_F(ApiReplyIt, RepliesAreParsedOnTheWorkerAndHandedOverWhole) {
    std::string list = "[";
    for (int i = 0; i < 2000; ++i) list += (i ? "," : "") + std::to_string(i);
    const std::string body = R"({"success":true,"message":"ok","data":{"list":)" + list + "]}}";
    RawHttpPeer service([body](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(200, body)); });
    setApiBaseUrlForTests(service.url("/mobile/api_native"));

    auto request = apiGet("tv.php", {paramAction("list")}, L"t");
    const HttpResult raw = finish(request);
    // Done means parsed: the value was made before the record was marked done.
    ASSERT_TRUE(raw.parsed);
    EXPECT_TRUE(raw.parsed->valid);
    ApiResponse reply = parseApiResponse(raw);
    EXPECT_TRUE(reply.ok);
    ASSERT_EQ(reply.data.get("list").items.size(), 2000u);
    EXPECT_EQ(reply.data.get("list").items[1999].asInt64(), 1999);
    EXPECT_TRUE(raw.parsed->taken) << "the value was copied, not handed over";

    // Decoding the same result again reads the body itself and gives the same answer.
    ApiResponse again = parseApiResponse(raw);
    EXPECT_EQ(again.data.dump(), reply.data.dump());
    // Only the first result() carries the parsed value; a later one is decoded from its body.
    const HttpResult later = request->result();
    EXPECT_FALSE(later.parsed);
    EXPECT_EQ(parseApiResponse(later).data.dump(), reply.data.dump());
}

} // namespace
