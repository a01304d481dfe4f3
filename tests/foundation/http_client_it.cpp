// The asynchronous HTTP client against real loopback peers: what goes on the wire, how
// replies and broken replies come back, TLS trust, proxies, jobs and the worker lifecycle.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "foundation/http_client.h"
#include "support/fake_cloud.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "support/request_wait.h"
#include "support/test_tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Waits for the worker and then takes the result. EXPECT is used because the ASSERT macros return
// without a value and so cannot stand in a function that returns one.
HttpResult finish(const std::shared_ptr<HttpRequest>& request) {
    EXPECT_TRUE(waitForRequest(request)) << "request never finished";
    return request->result();
}

// The false is the direct flag, so the request obeys the proxy variables in force at the time.
HttpResult get(const std::string& url, ParamList headers = {}, std::string tag = {}) {
    return finish(startHttpRequest("GET", url, std::move(headers), {}, false, std::move(tag)));
}

// Status and body are captured by value, because the script runs long after this function has
// returned.
RawHttpPeer::Script answer(int status, std::string body) {
    return [status, body](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(status, body)); };
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays zero from the initialiser, which makes bind pick a free one. getsockname then
    // reads back which it was, and closing the socket without ever listening leaves connections to
    // it refused.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class HttpClientIt : public ::testing::Test {
protected:
    // Held for the length of each test, so that a proxy set on the machine does not answer in
    // place of the loopback peers.
    ScopedNoProxy noProxy;
};

TEST_F(HttpClientIt, RequestLineAndHeaderBlockAreSentAsGiven) {
    RawHttpPeer peer(answer(200, "ok"));
    ASSERT_TRUE(peer.ok());
    const std::string host = "Host: 127.0.0.1:" + std::to_string(peer.port());

    // The URL has no path, yet the request line must carry "/". The header with an empty value
    // must still go out, as "X-Kosong:", and the tag must come back untouched.
    HttpResult r = get(peer.url(""), {{"X-Satu", "1"}, {"Accept", "application/json"}, {"X-Kosong", ""}}, "label");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.tag, "label");
    EXPECT_TRUE(r.ok());

    get(peer.url("/a/b?x=1&y=%20z"));

    auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].requestLine(), "GET / HTTP/1.1");
    // Comparing the whole list fixes the order as well: Host, the caller's headers as given, then
    // the agent.
    EXPECT_EQ(seen[0].headerLines(), (std::vector<std::string>{host, "X-Satu: 1", "Accept: application/json",
                                                                "X-Kosong:", "User-Agent: RiloBillingWin/1.0"}));
    EXPECT_EQ(seen[1].requestLine(), "GET /a/b?x=1&y=%20z HTTP/1.1");
    // No headers of the library's own choosing beyond Host.
    EXPECT_EQ(seen[1].headerLines(), (std::vector<std::string>{host, "User-Agent: RiloBillingWin/1.0"}));
}

TEST_F(HttpClientIt, LargePostGoesOutWholeWithoutExpectAndAgentLast) {
    RawHttpPeer peer(answer(201, "{}"));
    // The alphabet's length does not divide a power of two, so a lost or swapped block shows in
    // the content: dropping 16384 bytes would shift the letters by 4.
    std::string body(2 * 1048576, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);

    HttpResult r = finish(startHttpRequest("POST", peer.url("/unggah"), {{"Content-Type", "application/json"}},
                                           body, false, {}));
    EXPECT_EQ(r.status, 201);

    auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].requestLine(), "POST /unggah HTTP/1.1");
    // With Expect: 100-continue the client would hold the body back until the server gave an
    // interim answer, which this peer does not send.
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    EXPECT_EQ(seen[0].header("Content-Length"), "2097152");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].headerLines().back(), "User-Agent: RiloBillingWin/1.0");
    // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of 2 MiB.
    EXPECT_TRUE(seen[0].body == body);
}

TEST_F(HttpClientIt, ErrorStatusesComeBackAsReceived) {
    struct Case {
        int status;
        std::string body;
    };
    // The error text is for transfers that failed. A 404 or 500 is a complete reply, so it keeps
    // its status and body and leaves the error empty.
    for (const Case& c : {Case{404, "tidak ada"}, Case{500, "<h1>rusak</h1>"}, Case{204, ""}}) {
        RawHttpPeer peer(answer(c.status, c.body));
        HttpResult r = get(peer.url("/x"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.error, "");
    }
}

TEST_F(HttpClientIt, ReplyBodyCapIsExactly32MiB) {
    // The path names the size of the body to send.
    RawHttpPeer peer([](RawConnection& c, const RawRequest& req) {
        std::string line = req.requestLine();
        size_t size = 0;
        // For "GET /n/33554432 HTTP/1.1" this gives 7, the index of the first digit. from_chars
        // then stops at the blank before "HTTP".
        size_t at = line.find("/n/") + 3;
        std::from_chars(line.data() + at, line.data() + line.size(), size);
        c.send(RawHttpPeer::reply(200, std::string(size, 'x')));
    });

    // Started directly rather than through get(), because the byte counters are read from the
    // record after it finishes. 33554432 is 32 * 1048576, the largest body still accepted.
    auto exact = startHttpRequest("GET", peer.url("/n/33554432"), {}, {}, false, {});
    HttpResult r = finish(exact);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.body.size(), 33554432u);
    EXPECT_EQ(exact->bytesTotal.load(), 33554432);
    EXPECT_EQ(exact->bytesReceived.load(), 33554432);

    // One byte over the cap turns the whole reply into a failure: the server's 200 is replaced by
    // 0 and no partial body is handed out.
    r = get(peer.url("/n/33554433"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.error, "Respons server terlalu besar");
}

TEST_F(HttpClientIt, ChunkedReplyHasNoTotalWhileBytesArrive) {
    // Holds the peer between its two chunks while the counters are checked. It is declared before
    // the peer, whose script refers to it, so it is destroyed after the peer.
    std::atomic<bool> release{false};
    RawHttpPeer peer([&](RawConnection& c, const RawRequest&) {
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhallo\r\n");
        // At most 3000 pauses of 10 ms, about 30 seconds, so the script ends even if the test
        // never releases it.
        for (int i = 0; i < 3000 && !release.load(); ++i)
            if (!c.pause(10)) return;
        c.send("6\r\n dunia\r\n0\r\n\r\n");
    });

    auto request = startHttpRequest("GET", peer.url("/"), {}, {}, false, {});
    auto until = std::chrono::steady_clock::now() + 30s;
    // Five is the length of "hallo" alone; the chunk sizes and line ends around it do not count as
    // received bytes.
    while (request->bytesReceived.load() < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(request->bytesReceived.load(), 5);
    // A chunked reply announces no length, and a total of 0 stands for unknown. It remains 0 after
    // the end, when 5 + 6 = 11 bytes have arrived.
    EXPECT_EQ(request->bytesTotal.load(), 0);
    EXPECT_FALSE(request->done.load());
    // Must come before finish(), or the peer would keep the second chunk back until its own limit
    // ran out.
    release.store(true);

    HttpResult r = finish(request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hallo dunia");
    EXPECT_EQ(request->bytesReceived.load(), 11);
    EXPECT_EQ(request->bytesTotal.load(), 0);
}

TEST_F(HttpClientIt, FailedTransfersGiveStatusZeroAndAText) {
    // A connection that cannot be made says so, apart from one that fails once it stands
    // (the broken replies below): refused, and a TLS handshake with a peer that speaks none.
    RawHttpPeer plain(answer(200, "bukan tls"));
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closedPort()) + "/",
                                   "https://127.0.0.1:" + std::to_string(plain.port()) + "/"}) {
        HttpResult r = get(url);
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_TRUE(r.body.empty()) << url;
        EXPECT_EQ(r.error, "Gagal terhubung ke server") << url;
    }
    HttpResult r;

    // Well-formed addresses with a scheme other than http or https get the same answer as texts
    // that are no URL or lack a host.
    for (const char* url : {"ftp://127.0.0.1/berkas", "file:///etc/hostname", "bukan sebuah url", "", "http://",
                            "gopher://127.0.0.1/", "//127.0.0.1/"}) {
        r = get(url);
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_EQ(r.error, "URL tidak valid") << url;
    }
}

TEST_F(HttpClientIt, BrokenRepliesAreFailuresNotShortSuccesses) {
    struct Case {
        const char* name;
        std::string bytes;  // sent before the connection is closed
        std::string error;
    };
    // The first case delivers 10 of 100 announced bytes. In the second the chunk size is
    // hexadecimal, so 64 also means 100 and again only 10 follow. The third sends nothing before
    // closing. An empty expected error in this table means the same text as in the first case.
    const Case cases[] = {
        {"cut after the status line", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789",
         "Balasan server terputus di tengah jalan. Coba lagi."},
        {"cut inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\n0123456789", ""},
        {"closed without an answer", "", "Server menutup koneksi tanpa menjawab. Coba lagi."},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        RawHttpPeer peer([bytes](RawConnection& conn, const RawRequest&) { conn.send(bytes); });
        HttpResult r = get(peer.url("/"));
        // The status line with 200 did arrive in the first two cases, but a caller must not take
        // the ten bytes for a whole reply.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(r.body.empty()) << c.name;
        // Said in words, never as the transport's number.
        if (c.error.empty()) EXPECT_EQ(r.error, "Balasan server terputus di tengah jalan. Coba lagi.") << c.name;
        else EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST_F(HttpClientIt, LineBreaksInHeadersAreRefusedBeforeSending) {
    RawHttpPeer peer(answer(200, "ok"));
    // Sent as it stands, the first value would end its line and add a header X-Sisipan of its own.
    // A bare LF, a blank within the name and an empty name are refused too, and the whole request
    // fails rather than just that header.
    for (ParamList headers : {ParamList{{"X-Token", "a\r\nX-Sisipan: 1"}}, ParamList{{"X-Token", "a\nb"}},
                              ParamList{{"X Token", "a"}}, ParamList{{"", "a"}}}) {
        HttpResult r = get(peer.url("/"), headers);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.error, "Gagal membuat request");
    }
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(HttpClientIt, HttpsTrustsOnlyTheConfiguredRootsAndNeverFallsBackToHttp) {
    TestCertificates certs;
    // A second, unrelated set, whose root does not vouch for the server's certificate.
    TestCertificates stranger;
    ASSERT_TRUE(certs.ok());
    ASSERT_TRUE(stranger.ok());
    FakeCloud::Options options;
    options.certFile = certs.certFile();
    options.keyFile = certs.keyFile();
    FakeCloud cloud(options);
    ASSERT_TRUE(cloud.ok());
    RawHttpPeer plain(answer(200, "bocor"));
    cloud.on("ping", "", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(nullptr, "pong"); });
    cloud.on("pindah", "", [&](FakeCloudState&, const FakeCloudRequest&) {
        // Sends the client from https to a plain http peer, which must never hear from it.
        FakeReply r = okReply();
        r.status = 302;
        r.headers.emplace_back("Location", plain.url("/bocor"));
        return r;
    });

    {
        // Set in a block of its own, so the variable is restored before the second half names the
        // other root.
        ScopedEnvVar trust("SSL_CERT_FILE", certs.caFile().c_str());
        HttpResult r = get(cloud.baseUrl() + "/ping");
        EXPECT_EQ(r.status, 200) << r.error;
        EXPECT_NE(r.body.find("pong"), std::string::npos);

        // The same server under its host name: the certificate has to match that name as well as
        // the address.
        r = get("https://localhost:" + std::to_string(cloud.port()) + "/mobile/api_native/ping");
        EXPECT_EQ(r.status, 200) << r.error;

        // A connection dropped after the request is a failure over TLS as well.
        cloud.inject("ping", "", FaultPlan::closeWithoutAnswer().once());
        r = get(cloud.baseUrl() + "/ping");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.error, "Server menutup koneksi tanpa menjawab. Coba lagi.") << r.error;

        r = get(cloud.baseUrl() + "/pindah");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.error, "Server mengalihkan permintaan ke alamat lain; demi keamanan permintaan dihentikan");
        EXPECT_TRUE(plain.requests().empty());
    }
    {
        ScopedEnvVar trust("SSL_CERT_FILE", stranger.caFile().c_str());
        // Forgets the requests of the first half, so the emptiness check at the end speaks for
        // this attempt alone: the handshake failed before any request was sent.
        cloud.clearRequests();
        HttpResult r = get(cloud.baseUrl() + "/ping");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
        // A wrong clock or a network that wants a login first look like this: said plainly.
        EXPECT_EQ(r.error.rfind("Sertifikat server tidak valid", 0), 0u) << r.error;
        EXPECT_TRUE(cloud.requests().empty());
    }
}

TEST_F(HttpClientIt, DirectSkipsTheProxyOthersUseIt) {
    RawHttpPeer target(answer(200, "langsung"));
    RawHttpPeer proxy(answer(200, "lewat proxy"));
    // Both peers would answer the same request, so the body tells which one was reached.
    ScopedEnvVar viaProxy("http_proxy", proxy.url("").c_str());

    HttpResult r = finish(startHttpRequest("GET", target.url("/x"), {}, {}, false, {}));
    EXPECT_EQ(r.body, "lewat proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // A proxy is given the full URL in the request line, where a server asked directly sees only
    // the path.
    EXPECT_EQ(proxy.requests()[0].requestLine(), "GET " + target.url("/x") + " HTTP/1.1");

    // The fifth argument is now true. The variable is still set, yet the proxy's count stays at
    // one.
    r = finish(startHttpRequest("GET", target.url("/x"), {}, {}, true, {}));
    EXPECT_EQ(r.body, "langsung");
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(target.requests().size(), 1u);
}

TEST_F(HttpClientIt, JobsReportTheirResultOrWhatTheyThrew) {
    // A job completes the same kind of record as a request, so finish() serves both, and the
    // status, body and tag it returns come through unchanged.
    HttpResult r = finish(runHttpJob([] {
        HttpResult out;
        out.status = 201;
        out.body = "isi";
        out.tag = "t";
        return out;
    }));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "isi");
    EXPECT_EQ(r.tag, "t");

    // An exception that left the worker thread would end the process, so it is turned into status
    // 0 with its own text as the error.
    r = finish(runHttpJob([]() -> HttpResult { throw std::runtime_error("x"); }));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "x");
    EXPECT_EQ(r.tag, "");

    // An int carries no message, hence the general text.
    r = finish(runHttpJob([]() -> HttpResult { throw 42; }));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "Kesalahan tak terduga");

    // Calling an empty function throws std::bad_function_call, which takes the same path as the
    // runtime_error above. Its wording depends on the standard library, so it is asked for rather
    // than written out.
    r = finish(runHttpJob(std::function<HttpResult()>()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, std::bad_function_call().what());
}

TEST_F(HttpClientIt, DroppingTheRequestEarlyLetsTheWorkerFinishAlone) {
    // The pause keeps the transfer under way after the caller has let go of the record.
    RawHttpPeer peer([](RawConnection& c, const RawRequest&) {
        c.pause(200);
        c.send(RawHttpPeer::reply(200, std::string(100000, 'z')));
    });
    auto request = startHttpRequest("GET", peer.url("/lambat"), {{"X-A", "1"}}, {}, false, "tag");
    // Watches the record without keeping it alive, so it expires only once the worker has released
    // its share.
    std::weak_ptr<HttpRequest> watch = request;
    request.reset();
    // Shows that dropping the record did not cancel the request: it still reaches the peer.
    ASSERT_TRUE(peer.waitForRequests(1, 30000));
    auto until = std::chrono::steady_clock::now() + 30s;
    while (!watch.expired() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(watch.expired()) << "the worker still holds the record";
}

TEST_F(HttpClientIt, NoWorkerThreadCompletesTheRecordAtOnce) {
    // The starter applies to the whole process. Restoring it in a destructor also covers the early
    // return of a failed ASSERT.
    struct Restore {
        ~Restore() { setHttpThreadStarter(nullptr); }
    } restore;
    setHttpThreadStarter([](std::function<void()>&&) { return false; });
    RawHttpPeer peer(answer(200, "ok"));

    auto request = startHttpRequest("GET", peer.url("/"), {}, {}, false, "sidik");
    // Checked without waiting, since no thread exists that could complete the record later and a
    // caller polling done would wait forever.
    ASSERT_TRUE(request->done.load());
    HttpResult r = request->result();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "Gagal membuka sesi HTTP");
    EXPECT_EQ(r.tag, "sidik");

    // The job itself is never run, so its 200 must not appear. Its error text differs from that of
    // a request that could not start.
    auto job = runHttpJob([] { return HttpResult{200, "x", "", ""}; });
    ASSERT_TRUE(job->done.load());
    EXPECT_EQ(job->result().status, 0);
    EXPECT_EQ(job->result().error, "Kesalahan tak terduga");
    EXPECT_TRUE(peer.requests().empty());
}

} // namespace
