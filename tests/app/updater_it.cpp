// Self-update against real loopback services: the fake cloud's release check and program
// file, a file host that stalls or drops, and the whole way from a published release to the
// restarted stand-in program.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "app/updater.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/update_fixture.h"
#include "foundation/api_client.h"
#include "support/fake_cloud.h"
#include "support/scoped_env_var.h"
#include "support/raw_http_peer.h"
#include "support/server_wait.h"
#include "support/test_tls.h"

using namespace updtest;

namespace {

// A file host on 127.0.0.1 for the transfers the cloud fake does not stage: replies that
// stall half-way (to watch the progress) and one that drops the connection.
class FileHost {
public:
    // The routes are registered before the server starts to listen. The constructor returns only
    // once it is listening, so the address can be used at once and the destructor's stop() meets a
    // running server.
    explicit FileHost(std::string program) : program_(std::move(program)) {
        routes();
        port_ = server_.bind_to_any_port("127.0.0.1");
        EXPECT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        waitUntilListening(server_);
    }
    // The order matters. A handler may still be waiting in gatedWrite, and the listening thread
    // cannot finish before its handlers do, so without the release the join could hang. Joining
    // here also ends the thread before the members it uses are destroyed.
    ~FileHost() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The gated routes send their first 100,000 bytes, then wait for this.
    void release() {
        {
            // The flag changes under the mutex so that a handler which has just found it false,
            // but is not yet asleep, cannot miss the notification. It is never set back, so a host
            // can be gated only once.
            std::lock_guard<std::mutex> l(m_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    void routes() {
        // Without Content-Length: the client learns no total.
        server_.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                [this](size_t offset, httplib::DataSink& sink) { return gatedWrite(offset, sink, true); });
        });
        // With Content-Length.
        server_.Get("/sized", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again with a growing offset until the announced length
            // has been sent. The requested length is ignored, because gatedWrite decides how much
            // goes out in each call.
            res.set_content_provider(program_.size(), "application/octet-stream",
                [this](size_t offset, size_t, httplib::DataSink& sink) { return gatedWrite(offset, sink, false); });
        });
        // Announces the whole file and drops the connection half-way.
        server_.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
            const size_t half = program_.size() / 2;
            res.set_content_provider(program_.size(), "application/octet-stream",
                [this, half](size_t offset, size_t, httplib::DataSink& sink) {
                    // The first call sends half, for example 210,000 of 420,000 bytes. The second
                    // arrives with that offset, and returning false makes httplib give up the
                    // reply although the header promised the full length.
                    if (offset >= half) return false;
                    sink.write(program_.data(), half);
                    return true;
                });
        });
    }

    // Runs in two steps. At offset 0 it sends 100,000 bytes and returns without waiting; the next
    // call, at offset 100,000, blocks until release() and then sends the rest, 320,000 of a
    // 420,000-byte program. The host therefore needs a program longer than the first piece.
    bool gatedWrite(size_t offset, httplib::DataSink& sink, bool chunked) {
        const size_t first = 100000;
        if (offset == 0) {
            sink.write(program_.data(), first);
            return true;
        }
        if (offset < program_.size()) {
            std::unique_lock<std::mutex> l(m_);
            // The predicate lets a release that came earlier pass straight through, and it guards
            // against spurious wake-ups.
            cv_.wait(l, [this] { return released_; });
            sink.write(program_.data() + offset, program_.size() - offset);
        }
        // A chunked reply has no length to reach, so its end must be declared; the sized reply
        // ends by itself once all its bytes are written.
        if (chunked) sink.done();
        return true;
    }

    const std::string program_;
    httplib::Server server_;
    // Started in the constructor's body, not in its initialiser list, so the mutex, condition and
    // flag declared below already exist when a handler first runs.
    std::thread thread_;
    int port_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
};

// Runs frames of 16 ms until `until` holds; false after 60 s of real time.
bool runFrames(Updater& u, const std::function<bool()>& until) {
    // Real time, because the loopback transfers run at their own pace while the frames advance the
    // Updater's clock by a fixed step. The limit turns a hang into a failed test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!until()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Finished requests are picked up in frame(), so waiting without calling it would never
        // see the state change.
        u.frame(0.016f, L"tok");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Starts the first check at once and waits until its reply is taken.
void runCheck(Updater& u) {
    // One long frame crosses the four-second delay without waiting for it.
    u.frame(4.0f, L"tok");
    ASSERT_TRUE(u.checkStarted);
    // The request pointer is cleared once the reply has been handled. A failed ASSERT leaves only
    // this helper, not the test, so callers still check the state themselves.
    ASSERT_TRUE(runFrames(u, [&] { return !u.checkRequest; }));
}

// Leaves out the address and the hash, which tests add or override when they matter. The two
// sentences in the notes become two highlights.
nlohmann::json release(const std::string& version) {
    return {{"version", version},
            {"notes", "Perbaikan stabilitas. Struk lebih rapi."},
            {"mandatory", false},
            {"released", "2025-03-07"},
            {"size_mb", 0.4}};
}

struct UpdateService : ::testing::Test {
    // Declared first, so it is in place before the cloud starts and is undone only after
    // everything else is gone.
    ScopedNoProxy noProxy;
    FakeCloud cloud;
    StandInInstall inst;
    std::vector<std::string> events;

    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        // The base address is shared by the whole process. Setting it for each test also undoes
        // the change made by tests that point it elsewhere.
        setApiBaseUrlForTests(cloud.baseUrl());
    }
    // The callbacks hold a pointer to the fixture, so an Updater built from these options must not
    // outlive the test. Both write to one list, which lets a test check their order, and exec
    // reports success without starting anything.
    UpdaterOptions options() {
        UpdaterOptions o;
        o.programPath = inst.program;
        o.stagingDir = inst.staging;
        o.beforeRestart = [this] { events.push_back("close"); };
        o.exec = [this](const std::string& path, const std::vector<std::string>&) {
            events.push_back("exec " + path);
            return true;
        };
        return o;
    }
    // The check, then "Update Sekarang", until the download is taken.
    void checkAndDownload(Updater& u) {
        runCheck(u);
        ASSERT_EQ(u.state, 2);
        u.onButton(UpdateButton::Primary);
        EXPECT_EQ(u.state, 3);
        // Leaving state 3 means either ready (4) or failed (5); which one is right is for the
        // caller to check.
        ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; }));
    }
};

} // namespace

TEST_F(UpdateService, NewerReleaseOpensTheDialogFourSecondsAfterStart) {
    publishFakeRelease(cloud, release("1.0.19"), inst.newBytes);
    Updater u(options());
    // Just short of the delay: nothing may be started or sent yet.
    u.frame(3.9f, L"tok");
    EXPECT_FALSE(u.checkStarted);
    EXPECT_TRUE(cloud.requestsTo("update", "").empty());
    runCheck(u);
    auto sent = cloud.requestsTo("update", "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // The service is told which system's program file this build can run.
#ifdef _WIN32
    EXPECT_EQ(sent[0].param("platform"), "windows-x86_64");
#else
    EXPECT_EQ(sent[0].param("platform"), "linux-x86_64");
#endif
    // Every frame was given a token, yet the release check goes out without it.
    EXPECT_EQ(sent[0].header("Authorization"), "");
    EXPECT_EQ(u.state, 2);
    EXPECT_EQ(u.version, L"1.0.19");
    EXPECT_EQ(u.released, L"7 Mar 2025");
    EXPECT_EQ(u.sizeText, L"0,4 MB");
    EXPECT_EQ(u.highlights.size(), 2u);
}

TEST_F(UpdateService, NothingNewerOrAFailedCheckEndsSilently) {
    struct Case { const char* what; nlohmann::json manifest; FaultPlan fault; };
    const Case cases[] = {
        {"nothing published", nullptr, {}},
        {"same version", release("1.0.18.0"), {}},
        {"older by number", release("1.0.9"), {}},
        {"refused", release("9.0"), FaultPlan::refuse("Tidak ada")},
        {"gateway page", release("9.0"), FaultPlan::html(502)},
        {"server error page", release("9.0"), FaultPlan::html(500)},
        {"connection dropped", release("9.0"), FaultPlan::closeWithoutAnswer()},
    };
    for (const auto& c : cases) {
        // Keeps the fault of one case from reaching the next.
        cloud.clearFaults();
        if (!c.manifest.is_null()) publishFakeRelease(cloud, c.manifest, inst.newBytes);
        if (c.fault.kind != FakeFault::None) cloud.inject("update", "", c.fault);
        Updater u(options());
        runCheck(u);
        EXPECT_EQ(u.state, 0) << c.what;
        EXPECT_TRUE(u.error.empty()) << c.what;
    }
    // One request per case, seven in all, so a failed check is not repeated.
    EXPECT_EQ(cloud.requestsTo("update", "").size(), std::size(cases));
}

TEST_F(UpdateService, ReleaseOverHttpsNeedsAVerifiedCertificate) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    FakeCloud::Options tlsOptions;
    tlsOptions.certFile = certs.certFile();
    tlsOptions.keyFile = certs.keyFile();
    FakeCloud secure(tlsOptions);
    ASSERT_TRUE(secure.ok());
    publishFakeRelease(secure, release("9.0.0"), inst.newBytes);
    // The fixture's plain cloud stays up but is no longer asked; from here on the check goes to
    // the TLS one.
    setApiBaseUrlForTests(secure.baseUrl());
    {
        // The machine's roots do not know the test authority: refused, silently.
        Updater u(options());
        runCheck(u);
        EXPECT_EQ(u.state, 0);
        EXPECT_TRUE(u.error.empty());
    }
    {
        // OpenSSL takes its default roots from this variable. It is set before the Updater is
        // built and restored after the Updater is gone, so the trust ends with this block.
        ScopedEnvVar trust("SSL_CERT_FILE", certs.caFile().c_str());
        Updater u(options());
        runCheck(u);
        EXPECT_EQ(u.state, 2);
        EXPECT_EQ(u.version, L"9.0.0");
    }
}

TEST_F(UpdateService, PlainHttpOffLoopbackIsNeverAsked) {
    // Refused before any request is made: nothing is resolved or sent.
    setApiBaseUrlForTests("http://update.example.invalid/mobile/api_native");
    Updater u(options());
    u.frame(4.0f, L"tok");
    EXPECT_TRUE(u.checkStarted);
    // No request exists after the very frame that began the check, so the address was turned down
    // on the spot and not after a failed lookup.
    EXPECT_FALSE(u.checkRequest);
    EXPECT_EQ(u.state, 0);
}

TEST_F(UpdateService, PublishedReleaseIsDownloadedVerifiedInstalledAndRestarted) {
    nlohmann::json m = release("1.1.0");
    // Published in capitals to show that the comparison with the computed hash ignores case.
    m["sha256"] = upper(inst.newHash());
    publishFakeRelease(cloud, m, inst.newBytes);
    Updater u(options());
    checkAndDownload(u);
    ASSERT_EQ(u.state, 4) << toUtf8(u.error);
    EXPECT_EQ(cloud.requestsTo("update_file", "").size(), 1u);
    // A verified download alone changes nothing; the program is replaced only on the second press.
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
    u.onButton(UpdateButton::Primary);  // "Restart & Pasang"
    EXPECT_EQ(events, (std::vector<std::string>{"close", "exec " + inst.program}));
    EXPECT_EQ(readBytes(inst.program), inst.newBytes);
    // Runs the installed file for real. The old program exits with 1 and the new one with 0, so
    // this also shows that the replacement may be executed.
    EXPECT_EQ(std::system(("'" + inst.program + "'").c_str()), 0);
}

TEST_F(UpdateService, RefusedDownloadsLeaveTheProgramIntact) {
    FileHost host(inst.newBytes);
    // Only the first two bytes change. The hash is published for these altered bytes, so it
    // matches, and the refusal must come from the check of the file format.
    std::string mz = inst.newBytes;
    mz[0] = 'M';
    mz[1] = 'Z';
    // One byte below the 300,000-byte floor.
    const std::string shortBody = inst.newBytes.substr(0, 299999);
    const std::wstring downloadFailed = L"Gagal mengunduh file update. Coba lagi nanti.";
    const std::wstring hashFailed = L"Hash file update tidak cocok. Update dibatalkan demi keamanan.";
    struct Case { const char* what; std::string served; nlohmann::json extra; std::wstring error; };
    const Case cases[] = {
        {"too short", shortBody, nlohmann::json::object(), downloadFailed},
        {"wrong hash", inst.newBytes, {{"sha256", sha256Hex("lain")}}, hashFailed},
        {"PE file with its right hash", mz, nlohmann::json::object(),
         L"File update bukan program Linux 64-bit (x86-64). Update dibatalkan demi keamanan."},
        {"no hash published", inst.newBytes, {{"sha256", ""}},
         L"Manifest update tidak memiliki hash keamanan. Update dibatalkan."},
        {"missing file", inst.newBytes, {{"url", cloud.baseUrl() + "/tidak_ada.php"}}, downloadFailed},
        // The body stops half-way: a failed transfer, or at the latest a hash that differs.
        {"connection dropped half-way", inst.newBytes, {{"url", host.url("/cut")}}, L""},
    };
    for (const auto& c : cases) {
        nlohmann::json m = release("1.1.0");
        // Overrides fields of the standard release; an empty object leaves it as it is.
        m.update(c.extra);
        publishFakeRelease(cloud, m, c.served);
        Updater u(options());
        checkAndDownload(u);
        EXPECT_EQ(u.state, 5) << c.what;
        // An empty expected text marks the case in which two messages are acceptable, depending on
        // whether the transfer or the hash fails first.
        if (!c.error.empty()) EXPECT_EQ(u.error, c.error) << c.what;
        else EXPECT_TRUE(u.error == downloadFailed || u.error == hashFailed) << c.what << ": " << toUtf8(u.error);
        EXPECT_TRUE(u.filePath.empty()) << c.what;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST_F(UpdateService, DownloadsOnlyOverHttpsOrFromLoopbackWithoutLeavingIt) {
    // Hands the genuine program to whoever asks. A download that got this far would succeed, so an
    // empty request log proves that the address was refused beforehand.
    RawHttpPeer files([&](RawConnection& c, const RawRequest&) { c.send(RawHttpPeer::reply(200, inst.newBytes)); });
    // Refers to the peer above and is declared after it, so it is destroyed first.
    RawHttpPeer forwarding([&](RawConnection& c, const RawRequest&) {
        c.send(RawHttpPeer::reply(302, "", "Location: " + files.url("/program") + "\r\n"));
    });
    const std::wstring insecure = L"Alamat file update tidak aman (bukan https). Update dibatalkan.";
    struct Case { const char* what; std::string url; std::wstring error; };
    const Case cases[] = {
        // Written as an address of another machine; were it fetched, it would still only
        // reach the loopback peer, which would record it.
        {"plain http to another machine", "http://[::ffff:127.0.0.1]:" + std::to_string(files.port()) + "/program",
         insecure},
        {"another protocol", "ftp://127.0.0.1:" + std::to_string(files.port()) + "/program", insecure},
        {"loopback http sent on to another server", forwarding.url("/program"),
         L"Gagal mengunduh file update. Coba lagi nanti."},
    };
    for (const auto& c : cases) {
        nlohmann::json m = release("1.1.0");
        m["url"] = c.url;
        publishFakeRelease(cloud, m, inst.newBytes);
        Updater u(options());
        runCheck(u);
        ASSERT_EQ(u.state, 2) << c.what;
        // checkAndDownload is not used here because it expects state 3 right after the press, and
        // a refused address need not pass through a visible download.
        u.onButton(UpdateButton::Primary);
        ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; })) << c.what;
        EXPECT_EQ(u.state, 5) << c.what;
        EXPECT_EQ(u.error, c.error) << c.what;
        EXPECT_TRUE(files.requests().empty()) << c.what;
    }
    // Only the redirect case contacts this peer, and it does so once: the first address is
    // allowed, the forwarded one is not followed.
    EXPECT_EQ(forwarding.requests().size(), 1u);
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST_F(UpdateService, MandatoryReleaseFromTheService) {
    nlohmann::json m = release("1.2.0");
    // The service may send a word instead of a boolean; "ya" counts as true.
    m["mandatory"] = "ya";
    publishFakeRelease(cloud, m, inst.newBytes);
    Updater u(options());
    runCheck(u);
    ASSERT_EQ(u.state, 2);
    EXPECT_FALSE(u.hasLaterButton());
    EXPECT_EQ(u.metaLine(), L"Rilis 7 Mar 2025  \u2022  0,4 MB  \u2022  Wajib");
    // 0x1B is Esc. Neither it nor a direct "later" press, sent although that button is not
    // offered, may close a mandatory release.
    u.onKey(0x1B);
    u.onButton(UpdateButton::Later);
    EXPECT_EQ(u.state, 2);
}

TEST_F(UpdateService, DownloadProgressAndInputWhileDownloading) {
    for (const char* path : {"/chunked", "/sized"}) {
        const bool sized = std::string(path) == "/sized";
        // A new host for each pass, since a released gate stays open. It is declared before the
        // Updater and so outlives it.
        FileHost host(inst.newBytes);
        nlohmann::json m = release("1.1.0");
        m["url"] = host.url(path);
        publishFakeRelease(cloud, m, inst.newBytes);
        Updater u(options());
        runCheck(u);
        ASSERT_EQ(u.state, 2);
        u.onButton(UpdateButton::Primary);
        // The host now holds back the rest, so the transfer stands still at exactly 100,000 bytes
        // and the figures below cannot shift.
        ASSERT_TRUE(runFrames(u, [&] { return u.bytesReceived() >= 100000; })) << path;
        EXPECT_EQ(u.state, 3);
        if (sized) {
            EXPECT_EQ(u.bytesTotal(), int64_t(inst.newBytes.size()));
            // 100,000 / 1,048,576 is about 0.095 and 420,000 / 1,048,576 about 0.4, shown with one
            // decimal; 100,000 / 420,000 is 23.8%, rounded to 24.
            EXPECT_EQ(u.progressLabel(), L"0,1 MB / 0,4 MB   24%");  // 100,000 of 420,000
            EXPECT_NEAR(u.progressFraction(), 100000.0 / 420000.0, 1e-4);
        } else {
            // Without Content-Length the total stays 0, so the fraction stays 0 as well instead of
            // dividing by it.
            EXPECT_EQ(u.bytesTotal(), 0);
            EXPECT_EQ(u.progressLabel(), L"0,1 MB");
            EXPECT_FLOAT_EQ(u.progressFraction(), 0);
        }
        // Every key and press is swallowed while the file comes in.
        u.onKey(0x1B);
        for (auto b : {UpdateButton::Primary, UpdateButton::Later, UpdateButton::Close}) u.onButton(b);
        EXPECT_EQ(u.state, 3) << path;
        EXPECT_FALSE(u.hasPrimaryButton());
        // Opened only after the checks above; any earlier and the download could finish and leave
        // state 3 while they run.
        host.release();
        ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; })) << path;
        EXPECT_EQ(u.state, 4) << path << ": " << toUtf8(u.error);
    }
}
