// The cloud API client against the fake cloud service on loopback: sign-in over real TLS,
// idempotency keys across a lost answer, and the service's failures as the operator sees them.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/api_client.h"
#include "foundation/operator.h"
#include "support/fake_cloud.h"
#include "support/request_wait.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"
#include "support/test_tls.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Waits for the worker before it touches result(). The check is EXPECT and not ASSERT because
// ASSERT returns void and cannot be used in a function with a return value, so a timeout is
// reported and decoding still goes ahead.
ApiResponse finish(const std::shared_ptr<HttpRequest>& request) {
    EXPECT_TRUE(waitForRequest(request)) << "request never finished";
    return parseApiResponse(request->result());
}

JsonValue loginBody(const char* username, const char* password) {
    JsonValue body = JsonValue::makeObject();
    body.set("username", JsonValue(username));
    body.set("password", JsonValue(password));
    body.set("device_info", JsonValue("Rilo Billing Windows"));
    return body;
}

// A body that is no object or has no client_uid gives an empty string, so two requests without a
// key would compare equal. A client_uid that is not a string throws.
std::string keyOf(const FakeCloudRequest& r) {
    nlohmann::json j = r.json();
    return j.is_object() && j.contains("client_uid") ? j["client_uid"].get<std::string>() : std::string();
}

// gtest builds a new fixture for each test, and the fixture outlives the locals of the test body.
// A test's FakeCloud is therefore destroyed before home and noProxy are.
class ApiClientIt : public ::testing::Test {
protected:
    ScopedNoProxy noProxy;
    TempHome home;
};

// Follows one session through its whole life: sign-in, the exact request the server saw, sign-out,
// and the refusal of the spent token. An owner's sign-in and a wrong password follow for contrast.
TEST_F(ApiClientIt, SignInOverHttpsYieldsTheOperatorWithPermissions) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    FakeCloud::Options options;
    options.certFile = certs.certFile();
    options.keyFile = certs.keyFile();
    FakeCloud cloud(options);
    ASSERT_TRUE(cloud.ok());
    // OpenSSL takes its default CA file from this variable. It has to be set before the first
    // connection, or the certificate signed by the test CA would not verify.
    ScopedEnvVar trust("SSL_CERT_FILE", certs.caFile().c_str());
    setApiBaseUrlForTests(cloud.baseUrl());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
    // stops the test early if the server came up without https.
    ASSERT_EQ(apiBaseUrl().rfind("https://127.0.0.1:", 0), 0u);

    // The empty token means nobody is signed in yet; the check further down that Authorization is
    // empty relies on it.
    ApiResponse reply = finish(apiPost("auth.php", {paramAction("login")},
                                       loginBody(fake_accounts::kStaffUser, fake_accounts::kStaffPassword), L""));
    ASSERT_TRUE(reply.ok) << std::string(reply.message.begin(), reply.message.end());
    LoginResult login = parseLogin(reply);
    ASSERT_TRUE(login.ok);
    EXPECT_FALSE(login.token.empty());
    EXPECT_EQ(login.user.id, 2);
    EXPECT_EQ(login.user.username, L"kasir");
    EXPECT_EQ(login.user.displayName, L"Sari Kasir");
    EXPECT_EQ(login.user.role, L"pegawai");
    EXPECT_EQ(login.user.rentalName, L"Rilo Game Center");
    EXPECT_FALSE(login.user.isAdmin());
    // Granted and missing permissions are both checked, so a hasPermission that gives the same
    // answer to everything cannot pass. The owner below holds hapus_riwayat, which this account
    // lacks.
    EXPECT_TRUE(login.user.hasPermission("kontrol_manual_tv"));
    EXPECT_TRUE(login.user.hasPermission("kelola_fnb"));
    EXPECT_FALSE(login.user.hasPermission("hapus_riwayat"));
    EXPECT_FALSE(login.user.hasPermission("ubah_harga"));

    auto seen = cloud.requestsTo("auth", "login");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The caller asked for auth.php, but the suffix is dropped before the request goes out.
    EXPECT_EQ(seen[0].target, "/mobile/api_native/auth?action=login");
    EXPECT_EQ(seen[0].header("Authorization"), "");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Accept"), "application/json");
    EXPECT_EQ(seen[0].header("User-Agent"), "RiloBillingWin/1.0");
    const std::string key = keyOf(seen[0]);
    EXPECT_EQ(key.rfind("w-", 0), 0u);
    // Shows that the key is the last member of the body. The text before the key has 15 characters
    // and the closing quote and brace add 2, hence 17: with a 20-character key in a 137-character
    // body the match must start at 100.
    EXPECT_EQ(seen[0].body.rfind(R"(,"client_uid":")"), seen[0].body.size() - key.size() - 17);

    // The token opens the session's endpoints; signing out closes it.
    ApiResponse out = finish(apiPost("auth.php", {paramAction("logout")}, JsonValue::makeObject(), login.token));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(cloud.requestsTo("auth", "logout").at(0).header("Authorization"), "Bearer " + toUtf8(login.token));
    // Sends the token a second time. The 401 proves that the first sign-out closed the session on
    // the server and did not merely report success.
    out = finish(apiPost("auth.php", {paramAction("logout")}, JsonValue::makeObject(), login.token));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.httpStatus, 401);

    LoginResult owner = parseLogin(finish(apiPost(
        "auth.php", {paramAction("login")}, loginBody(fake_accounts::kAdminUser, fake_accounts::kAdminPassword), L"")));
    ASSERT_TRUE(owner.ok);
    EXPECT_TRUE(owner.user.isAdmin());
    EXPECT_TRUE(owner.user.hasPermission("hapus_riwayat"));

    // A refused sign-in still goes through parseLogin, which must hand on the service's message
    // and code and not just a false ok.
    LoginResult wrong =
        parseLogin(finish(apiPost("auth.php", {paramAction("login")}, loginBody("kasir", "salah-sandi"), L"")));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.message, L"Username atau password salah");
    EXPECT_EQ(wrong.code, L"INVALID_CREDENTIALS");
}

// Three identical sign-ins give the key pattern A, A, B: the lost attempt and its retry share a
// key, and the one after the answered retry gets a new one.
TEST_F(ApiClientIt, RetryAfterALostAnswerCarriesTheSameKeyOverLoopbackHttp) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setApiBaseUrlForTests(cloud.baseUrl());
    // The fault is used up by the first sign-in, so the two later ones reach the normal login
    // handler.
    cloud.inject("auth", "login", FaultPlan::closeWithoutAnswer().once());
    // One body serves all three attempts because the key is tied to URL and body; a changed member
    // would get another key and hide what is tested.
    const JsonValue body = loginBody(fake_accounts::kTraineeUser, fake_accounts::kTraineePassword);

    ApiResponse lost = finish(apiPost("auth.php", {paramAction("login")}, body, L""));
    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.networkError);
    EXPECT_EQ(lost.message, L"Server menutup koneksi tanpa menjawab. Coba lagi.");

    ApiResponse retried = finish(apiPost("auth.php", {paramAction("login")}, body, L""));
    ASSERT_TRUE(retried.ok);
    LoginResult login = parseLogin(retried);
    EXPECT_EQ(login.user.displayName, L"magang");  // empty nama_operator falls back to the user name
    EXPECT_FALSE(login.user.hasPermission("kontrol_manual_tv"));

    // The retry was answered, which settled the action. The same sign-in now counts as a new one.
    ApiResponse again = finish(apiPost("auth.php", {paramAction("login")}, body, L""));
    EXPECT_TRUE(again.ok);

    auto seen = cloud.requestsTo("auth", "login");
    // The server records a request even when it closes the connection without answering, so the
    // lost attempt is counted too.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(keyOf(seen[0]), keyOf(seen[1]));
    EXPECT_NE(keyOf(seen[1]), keyOf(seen[2]));
}

// Polls `done` with a generous limit; false when it never came true.
template <typename Done>
bool eventually(Done done) {
    // The steady clock keeps the limit independent of changes to the system time. The minute is
    // only a ceiling for slow machines; a passing test leaves as soon as the condition holds.
    auto until = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        // The limit is looked at after a failed poll, so the condition is tried at least once.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Posts like a caller that never looks at the reply: the request is dropped at once, and
// the test waits until its worker has let go of the record as well.
void postAndDrop(const char* endpoint, const ParamList& params, const JsonValue& body, const std::wstring& token) {
    // The shared_ptr returned by apiPost is a temporary and dies at the end of this statement.
    // From then on the worker alone can keep the record alive, so expired() tells when it has
    // finished with it.
    std::weak_ptr<HttpRequest> watch = apiPost(endpoint, params, body, token);
    EXPECT_TRUE(eventually([&] { return watch.expired(); })) << "the dropped request never ended";
}

// Looks into the server's state directly and not through a request, so the check adds nothing to
// the recorded traffic that the tests count.
bool sessionOpen(FakeCloud& cloud, const std::string& token) {
    return cloud.withState([&](FakeCloudState& s) { return s.sessions.count(token) > 0; });
}

// The sign-outs have the same URL and the same empty body and differ only in the token. Without
// the account in the fingerprint, the second operator would reuse the first one's key.
TEST_F(ApiClientIt, TwoOperatorsSigningOutGetTwoKeysAndBothSessionsClose) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setApiBaseUrlForTests(cloud.baseUrl());
    // Creates the session inside the server without a sign-in request, so each operator has a
    // token at once and the client has sent nothing for it.
    auto open = [&](const char* user) { return cloud.withState([&](FakeCloudState& s) { return s.openSession(user); }); };
    const JsonValue empty = JsonValue::makeObject();

    // The shell signs out without reading the reply.
    const std::string sari = open(fake_accounts::kStaffUser);
    const std::string owner = open(fake_accounts::kAdminUser);
    postAndDrop("auth.php", {paramAction("logout")}, empty, toWide(sari));
    postAndDrop("auth.php", {paramAction("logout")}, empty, toWide(owner));
    EXPECT_FALSE(sessionOpen(cloud, sari));
    EXPECT_FALSE(sessionOpen(cloud, owner)) << "the second sign-out was answered from the first one";

    // The first operator's sign-out is lost on the way: its key waits for a retry, yet the
    // next operator's identical sign-out is another action.
    const std::string magang = open(fake_accounts::kTraineeUser);
    const std::string kasir = open(fake_accounts::kStaffUser);
    // Hits the next sign-out, which is magang's. The order matters: kasir must sign out while
    // magang's key is still waiting for its retry.
    cloud.inject("auth", "logout", FaultPlan::closeWithoutAnswer().once());
    EXPECT_TRUE(finish(apiPost("auth.php", {paramAction("logout")}, empty, toWide(magang))).networkError);
    EXPECT_TRUE(finish(apiPost("auth.php", {paramAction("logout")}, empty, toWide(kasir))).ok);
    EXPECT_TRUE(finish(apiPost("auth.php", {paramAction("logout")}, empty, toWide(magang))).ok);
    EXPECT_FALSE(sessionOpen(cloud, magang));
    EXPECT_FALSE(sessionOpen(cloud, kasir));

    auto seen = cloud.requestsTo("auth", "logout");
    // Two dropped sign-outs come first, then magang's lost one at index 2, kasir's at 3 and
    // magang's retry at 4.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NE(keyOf(seen[0]), keyOf(seen[1]));
    EXPECT_NE(keyOf(seen[2]), keyOf(seen[3]));
    EXPECT_EQ(keyOf(seen[2]), keyOf(seen[4])) << "the retry of the lost sign-out";
}

// Each case sends one request, lets it end in a given way and repeats it. The key must change once
// the outcome is settled and stay when the service may or may not have acted.
TEST_F(ApiClientIt, KeyOutlivesOnlyAnAnswerThatLeavesTheOutcomeOpen) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setApiBaseUrlForTests(cloud.baseUrl());
    // The service answers with `status`; every answer but a plain 200 is a refusal envelope.
    std::atomic<int> status{200};
    std::atomic<bool> refuse{false};
    cloud.on("stok", "kurangi", [&](FakeCloudState&, const FakeCloudRequest&) {
        // A refusal with status 200 takes the second return, so the client sees HTTP success
        // around an envelope that says no.
        if (status == 200 && !refuse) return okReply(nullptr, "Tersimpan");
        return envelope(false, "Stok habis", nullptr, "OUT_OF_STOCK", status);
    });

    struct Case {
        const char* name;
        int status;       // of the first answer; 0 = the connection closes without one
        bool refused;     // a 200 envelope with success false
        bool readsReply;  // the caller decodes the first reply (else it only waits for it)
        bool sameKey;     // the repetition carries the first key
    };
    // Status 200, 422 and 401 settle the action, even when the envelope refuses it; 0, 408, 429
    // and 503 leave it open. The rows with a dropped reply show that this is decided without the
    // caller decoding anything.
    const Case cases[] = {
        {"success", 200, false, true, false},
        {"success, reply dropped", 200, false, false, false},
        {"refusal in a 200 envelope", 200, true, true, false},
        {"422 stok habis", 422, false, true, false},
        {"422 stok habis, reply dropped", 422, false, false, false},
        {"401", 401, false, true, false},
        {"no answer", 0, false, true, true},
        {"no answer, reply dropped", 0, false, false, true},
        {"408", 408, false, true, true},
        {"429", 429, false, true, true},
        {"503 envelope", 503, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clearRequests();
        JsonValue body = JsonValue::makeObject();
        // The case name makes each body unique, so a key left over from one case cannot be picked
        // up by the next.
        body.set("kasus", JsonValue(c.name));
        if (c.status == 0) cloud.inject("stok", "kurangi", FaultPlan::closeWithoutAnswer().once());
        // With 0 the injected fault decides the first request and the handler's status has no part
        // in it; 200 is just a valid value to hold.
        status = c.status == 0 ? 200 : c.status;
        refuse = c.refused;
        auto first = apiPost("stok.php", {paramAction("kurangi")}, body, L"tok");
        // The request is held until it is done, so its owner was still there when the answer came.
        // Dropping it earlier would be an abandoned request, which follows another rule.
        ASSERT_TRUE(eventually([&] { return first->done.load(); }));
        if (c.readsReply) {
            EXPECT_EQ(parseApiResponse(first->result()).httpStatus, c.status);
        }
        first.reset();

        status = 200;
        refuse = false;
        EXPECT_TRUE(finish(apiPost("stok.php", {paramAction("kurangi")}, body, L"tok")).ok);
        auto seen = cloud.requestsTo("stok", "kurangi");
        ASSERT_EQ(seen.size(), 2u);
        // Comparing two booleans checks both directions: a key that wrongly survives fails just
        // like one that is wrongly lost.
        EXPECT_EQ(keyOf(seen[0]) == keyOf(seen[1]), c.sameKey);
    }
}

// A 502 normally keeps the key for a retry. This test covers the exception, where the owner has
// left before the answer, and its limit, where a second owner shares the key.
TEST_F(ApiClientIt, AbandonedRequestForgetsItsKeyUnlessAnotherOwnerStillWaits) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setApiBaseUrlForTests(cloud.baseUrl());
    cloud.on("stok", "kurangi", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(); });
    JsonValue body = JsonValue::makeObject();
    body.set("item", JsonValue(7));
    auto post = [&] { return apiPost("stok.php", {paramAction("kurangi")}, body, L"tok"); };
    // Returns the keys in the order the server recorded the requests, counted from the last
    // clearRequests.
    auto keys = [&] {
        std::vector<std::string> out;
        for (const FakeCloudRequest& r : cloud.requestsTo("stok", "kurangi")) out.push_back(keyOf(r));
        return out;
    };

    // Dropped while the service still works on it, then the gateway fails: nobody will retry.
    FaultPlan gateway = FaultPlan::html(502).untilReleased();
    gateway.times = 1;
    cloud.inject("stok", "kurangi", gateway);
    // Only a weak_ptr is kept, so the request has no owner from this line on, while the server
    // still holds the answer back.
    std::weak_ptr<HttpRequest> abandoned = post();
    // The request has to reach the server before the release, so that it is dropped in the middle
    // of its work and not before it started.
    ASSERT_TRUE(cloud.waitForRequests(1, 60000));
    cloud.release();
    // The key is dealt with as the request ends. Posting again before that could still find the
    // old key.
    ASSERT_TRUE(eventually([&] { return abandoned.expired(); }));
    EXPECT_TRUE(finish(post()).ok);
    ASSERT_EQ(keys().size(), 2u);
    EXPECT_NE(keys()[0], keys()[1]);

    // Two attempts with one key: the dropped one ending does not take the key from the one
    // whose owner is told to retry.
    cloud.clearRequests();
    gateway.times = 2;
    cloud.inject("stok", "kurangi", gateway);
    // Both attempts are in flight together with the same URL, body and token, so they carry one
    // key; only the second has an owner.
    std::weak_ptr<HttpRequest> dropped = post();
    auto kept = post();
    ASSERT_TRUE(cloud.waitForRequests(2, 60000));
    cloud.release();
    cloud.release();
    // The dropped attempt must be completely gone while kept is still held. Otherwise the test
    // would not show that its end leaves the shared key alone.
    ASSERT_TRUE(eventually([&] { return dropped.expired(); }));
    EXPECT_EQ(finish(kept).httpStatus, 502);
    kept.reset();
    EXPECT_TRUE(finish(post()).ok);
    const std::vector<std::string> three = keys();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], three[1]);
    EXPECT_EQ(three[1], three[2]) << "the retry after the 502";
}

// Runs one GET per fault and compares status, text and code. A 502 or 504 page gets the gateway
// text with a code, a 503 page a plain text without one, and envelopes keep the service's own
// words.
TEST_F(ApiClientIt, ServiceFailuresBecomeTextsForTheOperator) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setApiBaseUrlForTests(cloud.baseUrl());
    // The action is empty because these requests carry no action parameter.
    cloud.on("ping", "", [](FakeCloudState&, const FakeCloudRequest&) { return okReply(nullptr, "pong"); });

    struct Case {
        const char* name;
        FaultPlan plan;
        bool ok;
        int status;
        std::wstring message;
        std::wstring code;
    };
    const Case cases[] = {
        {"answer", FaultPlan::late(0), true, 200, L"pong", L""},
        {"late answer", FaultPlan::late(300), true, 200, L"pong", L""},
        {"401", FaultPlan::unauthorized(), false, 401, L"Sesi tidak valid, silakan masuk lagi", L"UNAUTHORIZED"},
        {"502 page", FaultPlan::html(502), false, 502,
         L"Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi.", L"GATEWAY_TIMEOUT"},
        {"503 page", FaultPlan::html(503), false, 503, L"Server sedang bermasalah (503).", L""},
        {"504 page", FaultPlan::html(504), false, 504,
         L"Server hosting terlambat merespons (504). Tunggu sebentar lalu coba lagi.", L"GATEWAY_TIMEOUT"},
        {"refusal", FaultPlan::refuse("Stok habis", "OUT_OF_STOCK"), false, 200, L"Stok habis", L"OUT_OF_STOCK"},
    };
    for (const Case& c : cases) {
        cloud.inject("ping", "", c.plan);
        ApiResponse r = finish(apiGet("ping.php", {{"q", "1"}}, L"tok"));
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.httpStatus, c.status) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        // In all these cases an HTTP answer arrived, however bad. The flag is meant for requests
        // without one, as the closed connection at the end shows.
        EXPECT_FALSE(r.networkError) << c.name;
    }
    // A GET carries the token but no body headers.
    auto seen = cloud.requestsTo("ping", "");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(seen[0].header("Content-Type"), "");

    cloud.inject("ping", "", FaultPlan::closeWithoutAnswer());
    ApiResponse dropped = finish(apiGet("ping.php", {}, L"tok"));
    EXPECT_TRUE(dropped.networkError);
    EXPECT_EQ(dropped.httpStatus, 0);
}

TEST_F(ApiClientIt, StandaloneFakeCloudServesUntilStopped) {
    // The peer program is built next to the test programs.
    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    ASSERT_GT(n, 0);
    self.resize(size_t(n));
    const std::string program = self.substr(0, self.rfind('/')) + "/rilo-fake-cloud";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, through which it reports its
    // port.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 asks the system for a free port, so parallel runs do not collide. The list must end
    // with a null pointer, and the casts are needed because posix_spawn takes non-const strings.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--port"),
                               const_cast<char*>("0"), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not set errno, so the result is kept
    // and checked after the cleanup.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);

    FILE* in = ::fdopen(out[0], "r");
    int port = 0;
    // Blocks until the child prints its port, which also means it is ready to be asked. As the
    // parent's write end is closed, a child that dies early gives end of file here and not a hang.
    ASSERT_EQ(std::fscanf(in, "%d", &port), 1);
    std::fclose(in);
    ASSERT_GT(port, 0);

    setApiBaseUrlForTests("http://127.0.0.1:" + std::to_string(port) + "/mobile/api_native");
    LoginResult login = parseLogin(finish(apiPost(
        "auth.php", {paramAction("login")}, loginBody(fake_accounts::kAdminUser, fake_accounts::kAdminPassword), L"")));
    EXPECT_TRUE(login.ok);
    EXPECT_TRUE(login.user.isAdmin());

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by an unhandled SIGTERM would not count as exited. The check passes only if
    // the server catches the signal and leaves with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
