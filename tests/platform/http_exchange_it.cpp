// One blocking HTTP exchange against loopback peers, on every system's transport: what goes
// on the wire, how replies and broken replies come back, and the errors a caller tells apart.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/http_transport.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/transfer_probe.h"

namespace {

using platform::HttpTransferError;

// Builds a script that gives the same reply to every request. Status, body and extra are captured
// by copy because the script is used long after this function has returned.
RawHttpPeer::Script answer(int status, std::string body, std::string extra = "") {
    return [status, body, extra](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(status, body, extra)); };
}

class HttpExchangeIt : public ::testing::Test {
protected:
    // Held for the whole test, as the requests must reach the loopback peer directly and not
    // through a proxy.
    ScopedNoProxy noProxy;
};

TEST_F(HttpExchangeIt, StatusesAndBodiesComeBackAsReceivedWithTheirProgress) {
    struct Case {
        int status;
        std::string body;
    };
    const std::string large(300000, 'z');  // many reads, so progress is reported read by read
    // The 404 and 500 replies count as completed transfers: the error stays None and the status
    // tells the caller what the server said.
    for (const Case& c : {Case{200, "{\"ok\":true}"}, Case{404, "tidak ada"}, Case{500, "<h1>rusak</h1>"},
                          Case{204, ""}, Case{200, large}}) {
        SCOPED_TRACE(c.status);
        RawHttpPeer peer(answer(c.status, c.body));
        RecordingProgress progress;
        const auto r = platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/x")), &progress);
        EXPECT_EQ(r.error, HttpTransferError::None) << r.code;
        EXPECT_EQ(r.status, c.status);
        // Compared inside EXPECT_TRUE, so a mismatch does not print 300000 characters.
        EXPECT_TRUE(r.body == c.body);
        // The start is reported once, with the announced length, even when the body is empty.
        ASSERT_EQ(progress.starts.size(), 1u);
        EXPECT_EQ(progress.starts[0], int64_t(c.body.size()));
        if (c.body.empty()) {
            EXPECT_TRUE(progress.sizes.empty());
        } else {
            // The sizes are running totals and not the size of each read, so they must not fall
            // and the last one equals the whole body.
            ASSERT_FALSE(progress.sizes.empty());
            EXPECT_EQ(progress.sizes.back(), int64_t(c.body.size()));
            EXPECT_TRUE(std::is_sorted(progress.sizes.begin(), progress.sizes.end()));
        }
    }
}

TEST_F(HttpExchangeIt, RepliesWithoutABodyAreNotTakenForCutOffOnes) {
    // The length a HEAD or a 304 names belongs to a body that is not sent.
    RawHttpPeer peer([](RawConnection& c, const RawRequest& r) {
        const bool head = r.requestLine().rfind("HEAD", 0) == 0;
        // The peer announces 1234 bytes, sends none and closes. A transport that counted them
        // would report a broken connection for a reply that is complete.
        c.send(std::string(head ? "HTTP/1.1 200 OK" : "HTTP/1.1 304 Not Modified") +
               "\r\nContent-Length: 1234\r\nConnection: close\r\n\r\n");
    });
    for (const char* method : {"HEAD", "GET"}) {
        SCOPED_TRACE(method);
        const auto r = platform::httpTransferBlocking(loopbackRequest(method, peer.url("/berkas")), nullptr);
        EXPECT_EQ(r.error, HttpTransferError::None) << r.code;
        EXPECT_EQ(r.status, std::string(method) == "HEAD" ? 200 : 304);
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(HttpExchangeIt, ChunkedReplyIsJoinedAndHasNoTotal) {
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        // The two chunks of 5 and 6 bytes join to the 11 bytes of the expected text. The pause
        // between them makes it likely that they arrive in separate reads.
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhallo\r\n");
        c.pause(50);
        c.send("6\r\n dunia\r\n0\r\n\r\n");
    });
    RecordingProgress progress;
    const auto r = platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/")), &progress);
    EXPECT_EQ(r.error, HttpTransferError::None) << r.code;
    EXPECT_EQ(r.body, "hallo dunia");
    // A chunked reply announces no length, so the start is reported with 0, the same value as for
    // an empty body.
    EXPECT_EQ(progress.starts, std::vector<int64_t>{0});
}

TEST_F(HttpExchangeIt, RequestGoesOutAsGivenWithTheAgentLast) {
    RawHttpPeer peer(answer(201, "{}"));
    std::string body(200000, '\0');
    // The letters repeat every 26 bytes, so a lost or shifted piece of the body shows up in the
    // comparison.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
    // The query and the escape must arrive as written: %20 neither decoded to a space nor escaped
    // again to %2520.
    auto request = loopbackRequest("POST", peer.url("/unggah/a?b=1&c=%20d"));
    request.headers = {{"X-Satu", "1"}, {"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
    request.body = body;

    const auto r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.status, 201);
    auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].requestLine(), "POST /unggah/a?b=1&c=%20d HTTP/1.1");
    EXPECT_TRUE(seen[0].body == body);
    EXPECT_EQ(seen[0].header("Content-Length"), "200000");
    // Some HTTP clients add Expect: 100-continue to a large body and wait for a go-ahead; the
    // request must go out without it.
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    // The caller's headers keep their order; the agent string comes after all of them.
    std::vector<std::string> ours;
    // Collects only the caller's three headers and the agent string, because Host, Content-Length
    // and others may stand among them without breaking the order.
    for (const std::string& line : seen[0].headerLines())
        if (line.rfind("X-Satu", 0) == 0 || line.rfind("Content-Type", 0) == 0 || line.rfind("Authorization", 0) == 0 ||
            line.rfind("User-Agent", 0) == 0)
            ours.push_back(line);
    EXPECT_EQ(ours, (std::vector<std::string>{"X-Satu: 1", "Content-Type: application/json", "Authorization: Bearer t",
                                              "User-Agent: RiloBillingWin/1.0"}));
    EXPECT_EQ(seen[0].headerLines().back(), "User-Agent: RiloBillingWin/1.0");
    EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(peer.port()));

    // A POST without a body still says so; a GET sends no length at all.
    platform::httpTransferBlocking(loopbackRequest("POST", peer.url("/kosong")), nullptr);
    platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/ambil")), nullptr);
    // The peer keeps every request it has seen, so the list is fetched again and the two new ones
    // are at index 1 and 2.
    seen = peer.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].header("Content-Length"), "0");
    EXPECT_TRUE(seen[1].body.empty());
    EXPECT_FALSE(seen[2].hasHeader("Content-Length"));
}

// A body of exactly 100000 bytes passes and one more byte fails. The failed transfer hands back
// neither the status nor the part already read.
TEST_F(HttpExchangeIt, ReplyBodyCapIsExact) {
    RawHttpPeer peer([](RawConnection& c, const RawRequest& req) {
        const bool over = req.requestLine().find("/lebih") != std::string::npos;
        c.send(RawHttpPeer::reply(200, std::string(over ? 100001 : 100000, 'x')));
    });
    auto request = loopbackRequest("GET", peer.url("/pas"));
    request.maxBodyBytes = 100000;
    auto r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.error, HttpTransferError::None) << r.code;
    EXPECT_EQ(r.body.size(), 100000u);

    request.url = peer.url("/lebih");
    r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.error, HttpTransferError::TooLarge);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpExchangeIt, BrokenRepliesAreFailuresNeverShortSuccesses) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first reply announces 100 bytes and sends 9 before the close; the second closes without
    // even a status line.
    const Case cases[] = {
        {"body shorter than announced", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nsepuluh.."},
        {"nothing at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script holds a reference to the case, which is fine because the peer ends with each
        // pass of the loop and the table outlives it.
        RawHttpPeer peer([&c](RawConnection& conn, const RawRequest&) { conn.send(c.bytes); });
        const auto r = platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/")), nullptr);
        EXPECT_EQ(r.error, HttpTransferError::ConnectionFailed);
        EXPECT_NE(r.code, 0);
        // Although the first case did send a 200, the status stays 0, so a caller that looks only
        // at the status cannot take the reply for a success.
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(HttpExchangeIt, ChunkedBodyCutOffIsAFailure) {
    if (runningUnderWine())
        GTEST_SKIP() << "Wine's WinHTTP ends a chunked body at a dropped connection without an error, "
                        "so the cut cannot be seen through it";
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        // Chunk sizes are hexadecimal: 64 announces 100 bytes, of which 8 follow before the
        // connection closes. The final chunk of size 0 is missing as well, so the body has no
        // proper end.
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n64\r\nsetengah");
    });
    const auto r = platform::httpTransferBlocking(loopbackRequest("GET", peer.url("/")), nullptr);
    EXPECT_EQ(r.error, HttpTransferError::ConnectionFailed);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpExchangeIt, DrippingReplyIsTooSlow) {
    // One byte every 50 ms: never silent long enough for the idle limit, far below 1 KiB a second.
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        if (!c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n")) return;
        // At most 6000 steps of 50 ms, about 300 seconds, so the script ends by itself even when
        // the client does not give up. It stops earlier when a pause or a send fails.
        for (int i = 0; i < 20 * 300; ++i)
            if (!c.pause(50) || !c.send(" ")) return;
    });
    auto request = loopbackRequest("GET", peer.url("/"));
    // The peer manages at most about 20 bytes a second against the 1024 asked for, so the transfer
    // falls far short within the window of one second.
    request.lowSpeedBytes = 1024;
    request.lowSpeedWindowMs = 1000;
    const auto r = platform::httpTransferBlocking(request, nullptr);
    EXPECT_EQ(r.error, HttpTransferError::TooSlow);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpExchangeIt, RequestsThatCannotGoOutSendNothing) {
    RawHttpPeer peer(answer(200, "ok"));
    struct Case {
        const char* what;
        platform::HttpTransferRequest request;
        HttpTransferError error;
    };
    // Builds a request that is valid apart from the part under test.
    auto with = [&](const char* method, std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
        auto r = loopbackRequest(method, url);
        r.headers = std::move(headers);
        return r;
    };
    // Two kinds of refusal are told apart: an address that cannot be used gives InvalidUrl, while
    // a bad method or header on a good address gives RequestFailed. A line break in a value would
    // start a header of its own, and a colon in a name would move the point where the value
    // begins.
    const Case cases[] = {
        {"another scheme", with("GET", "ftp://127.0.0.1:" + std::to_string(peer.port()) + "/"), HttpTransferError::InvalidUrl},
        {"not a URL", with("GET", "bukan url"), HttpTransferError::InvalidUrl},
        {"no host", with("GET", "http:///x"), HttpTransferError::InvalidUrl},
        {"method with a space", with("GE T", peer.url("/")), HttpTransferError::RequestFailed},
        {"empty method", with("", peer.url("/")), HttpTransferError::RequestFailed},
        {"header value with a line break", with("GET", peer.url("/"), {{"X-A", "1\r\nX-Sisipan: 2"}}),
         HttpTransferError::RequestFailed},
        {"header name with a colon", with("GET", peer.url("/"), {{"X-A:B", "1"}}), HttpTransferError::RequestFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = platform::httpTransferBlocking(c.request, nullptr);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.status, 0);
    }
    // Checked once after all cases: the peer was up the whole time and still saw no request, so
    // the refusals came before anything was sent.
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(HttpExchangeIt, HttpsToAServerWithoutTlsNeverFallsBackToPlainText) {
    // A server that answers the TLS greeting with a plain HTTP reply.
    platform::TcpListener listener;
    // Port 0 lets the system pick a free port, which is read back for the URL below.
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop.load()) {
            // Waits in slices of 50 ms, so the thread notices the stop flag soon and the join does
            // not hang.
            if (listener.waitAcceptable(50) != platform::NetWait::Ready) continue;
            platform::TcpSocket client;
            if (!listener.accept(client)) continue;
            char greeting[4096];
            // The greeting is read before the reply, because closing a socket with unread data can
            // reset the connection and lose the reply.
            if (client.waitReadable(5000) == platform::NetWait::Ready) client.receive(greeting, sizeof greeting);
            const std::string reply = RawHttpPeer::reply(200, "teks biasa");
            client.waitWritable(5000);
            client.send(reply.data(), reply.size());
            client.waitReadable(200);  // let the reply leave before the close
        }
    });
    auto request = loopbackRequest("GET", "https://127.0.0.1:" + std::to_string(listener.port()) + "/");
    request.receiveIdleMs = 5000;
    const auto r = platform::httpTransferBlocking(request, nullptr);
    // The flag must be set before the join, as the server loop has no other way to end.
    stop.store(true);
    server.join();
    // A failed TLS handshake counts as a failed connect. The peer's 200 and its text must not show
    // up in the result, which would mean that the plain reply had been accepted.
    EXPECT_EQ(r.error, HttpTransferError::ConnectFailed) << r.code;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpExchangeIt, NoServerIsAFailedConnect) {
    const uint16_t port = closedLoopbackPort();
    // A port of 0 would mean that no closed port was found, and the test would prove nothing.
    ASSERT_NE(port, 0);
    const auto r = platform::httpTransferBlocking(
        loopbackRequest("GET", "http://127.0.0.1:" + std::to_string(port) + "/"), nullptr);
    // ConnectFailed means that no connection came about; ConnectionFailed, expected for the
    // cut-off replies above, means that one broke later.
    EXPECT_EQ(r.error, HttpTransferError::ConnectFailed);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.status, 0);
}

} // namespace
