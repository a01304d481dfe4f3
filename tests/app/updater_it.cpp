// Self-update against a real loopback service: the release check, the download with its
// progress, and the whole way from a published release to the restarted stand-in program.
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

using namespace updtest;

namespace {

// The cloud service's update endpoint and a file host, on 127.0.0.1.
class UpdateService {
public:
    explicit UpdateService(const std::string& certFile = "", const std::string& keyFile = "") {
        if (certFile.empty()) server_ = std::make_unique<httplib::Server>();
        else server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
        routes();
        port_ = server_->bind_to_any_port("127.0.0.1");
        EXPECT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    ~UpdateService() {
        release();
        server_->stop();
        thread_.join();
    }

    std::string origin() const {
        return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
    }
    std::string apiBase() const { return origin() + "/mobile/api_native"; }
    bool tls() const { return dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr; }

    // What update.php answers.
    void answer(int status, std::string body) {
        std::lock_guard<std::mutex> l(m_);
        status_ = status;
        body_ = std::move(body);
    }
    void publish(const std::string& manifestData) {
        answer(200, R"({"success":true,"message":"","data":)" + manifestData + "}");
    }
    void serveProgram(std::string bytes) {
        std::lock_guard<std::mutex> l(m_);
        program_ = std::move(bytes);
    }

    int checks() {
        std::lock_guard<std::mutex> l(m_);
        return checks_;
    }
    std::string lastQuery(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        auto it = query_.find(name);
        return it == query_.end() ? "" : it->second;
    }
    bool sawAuthorization() {
        std::lock_guard<std::mutex> l(m_);
        return sawAuth_;
    }

    // The gated routes send their first 100,000 bytes, then wait for release().
    void release() {
        {
            std::lock_guard<std::mutex> l(m_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    void routes() {
        server_->Get("/mobile/api_native/update", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            ++checks_;
            query_.clear();
            for (const auto& p : req.params) query_[p.first] = p.second;
            sawAuth_ = req.has_header("Authorization");
            res.status = status_;
            res.set_content(body_, status_ == 200 ? "application/json" : "text/html");
        });
        server_->Get("/files/rilo-billing", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            res.set_content(program_, "application/octet-stream");
        });
        // Without Content-Length: the client learns no total.
        server_->Get("/files/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                [this](size_t offset, httplib::DataSink& sink) { return gatedWrite(offset, sink, true); });
        });
        // With Content-Length.
        server_->Get("/files/sized", [this](const httplib::Request&, httplib::Response& res) {
            size_t size;
            {
                std::lock_guard<std::mutex> l(m_);
                size = program_.size();
            }
            res.set_content_provider(size, "application/octet-stream",
                [this](size_t offset, size_t, httplib::DataSink& sink) { return gatedWrite(offset, sink, false); });
        });
        // Announces the whole file and drops the connection half-way.
        server_->Get("/files/cut", [this](const httplib::Request&, httplib::Response& res) {
            size_t size;
            {
                std::lock_guard<std::mutex> l(m_);
                size = program_.size();
            }
            res.set_content_provider(size, "application/octet-stream",
                [this, size](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= size / 2) return false;
                    std::lock_guard<std::mutex> l(m_);
                    sink.write(program_.data(), size / 2);
                    return true;
                });
        });
    }

    bool gatedWrite(size_t offset, httplib::DataSink& sink, bool chunked) {
        std::unique_lock<std::mutex> l(m_);
        const size_t first = 100000;
        if (offset == 0) {
            sink.write(program_.data(), first);
            return true;
        }
        if (offset >= program_.size()) {
            if (chunked) sink.done();
            return true;
        }
        cv_.wait(l, [this] { return released_; });
        sink.write(program_.data() + offset, program_.size() - offset);
        if (chunked) sink.done();
        return true;
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    int status_ = 200;
    std::string body_ = R"({"success":true,"data":{}})";
    std::string program_;
    int checks_ = 0;
    std::map<std::string, std::string> query_;
    bool sawAuth_ = false;
    bool released_ = false;
};

// Runs frames of 16 ms until `until` holds; false after 60 s of real time.
bool runFrames(Updater& u, const std::function<bool()>& until, const std::wstring& token = L"tok") {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!until()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        u.frame(0.016f, token);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Starts the first check at once and waits until its reply is taken.
void runCheck(Updater& u) {
    u.frame(4.0f, L"tok");
    ASSERT_TRUE(u.checkStarted);
    ASSERT_TRUE(runFrames(u, [&] { return !u.checkRequest; }));
}

std::string manifestFor(const std::string& version, const std::string& url, const std::string& hash,
                        bool mandatory = false) {
    return R"({"version":")" + version + R"(","url":")" + url + R"(","sha256":")" + hash +
           R"(","mandatory":)" + (mandatory ? "true" : "false") +
           R"(,"notes":"Perbaikan stabilitas. Struk lebih rapi.","released":"2025-03-07","size_mb":0.4})";
}

struct ServiceFixture : ::testing::Test {
    UpdateService service;
    StandInInstall inst;
    std::vector<std::string> events;

    void SetUp() override {
        setApiBaseUrlForTests(service.apiBase());
        service.serveProgram(inst.newBytes);
    }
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
};

} // namespace

TEST_F(ServiceFixture, NewerReleaseOpensTheDialog) {
    service.publish(manifestFor("1.0.19", "x", "y"));
    Updater u(options());
    u.frame(3.9f, L"tok");
    EXPECT_FALSE(u.checkStarted);
    runCheck(u);
    EXPECT_EQ(service.checks(), 1);
    EXPECT_EQ(service.lastQuery("platform"), "linux-x86_64");
    EXPECT_FALSE(service.sawAuthorization());
    EXPECT_EQ(u.state, 2);
    EXPECT_EQ(u.version, L"1.0.19");
    EXPECT_EQ(u.released, L"7 Mar 2025");
    EXPECT_EQ(u.sizeText, L"0,4 MB");
    EXPECT_EQ(u.highlights.size(), 2u);
}

TEST_F(ServiceFixture, NothingNewerOrAFailedCheckEndsSilently) {
    struct Case { const char* what; int status; std::string body; };
    const Case cases[] = {
        {"same version", 200, R"({"success":true,"data":{"version":"1.0.18.0","url":"x"}})"},
        {"older by number", 200, R"({"success":true,"data":{"version":"1.0.9","url":"x"}})"},
        {"no version", 200, R"({"success":true,"data":{"url":"x"}})"},
        {"success false", 200, R"({"success":false,"message":"x","data":{"version":"9"}})"},
        {"gateway page", 502, "<html>Bad Gateway</html>"},
        {"server error page", 500, "<html>oops</html>"},
    };
    for (const auto& c : cases) {
        service.answer(c.status, c.body);
        Updater u(options());
        runCheck(u);
        EXPECT_EQ(u.state, 0) << c.what;
        EXPECT_TRUE(u.error.empty()) << c.what;
    }
    EXPECT_EQ(service.checks(), int(std::size(cases)));
}

TEST_F(ServiceFixture, ReleaseOverUnverifiedHttpsIsRefused) {
    ScratchDir certs;
    const std::string cert = certs / "cert.pem", key = certs / "key.pem";
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                      "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                      "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    UpdateService tls(cert, key);
    tls.publish(manifestFor("9.0.0", "x", "y"));
    setApiBaseUrlForTests(tls.apiBase());
    Updater u(options());
    runCheck(u);
    EXPECT_EQ(u.state, 0);
    EXPECT_TRUE(u.error.empty());
}

TEST_F(ServiceFixture, PlainHttpOffLoopbackIsNeverAsked) {
    // The address is never contacted: the check is refused before any request is made.
    setApiBaseUrlForTests("http://update.example.invalid/mobile/api_native");
    Updater u(options());
    u.frame(4.0f, L"tok");
    EXPECT_TRUE(u.checkStarted);
    EXPECT_FALSE(u.checkRequest);
    EXPECT_EQ(u.state, 0);
}

TEST_F(ServiceFixture, PublishedReleaseIsDownloadedVerifiedInstalledAndRestarted) {
    service.publish(manifestFor("1.1.0", service.origin() + "/files/rilo-billing", upper(inst.newHash())));
    Updater u(options());
    runCheck(u);
    ASSERT_EQ(u.state, 2);
    u.onButton(UpdateButton::Primary);  // "Update Sekarang"
    EXPECT_EQ(u.state, 3);
    ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; }));
    ASSERT_EQ(u.state, 4) << toUtf8(u.error);
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
    u.onButton(UpdateButton::Primary);  // "Restart & Pasang"
    EXPECT_EQ(events, (std::vector<std::string>{"close", "exec " + inst.program}));
    EXPECT_EQ(readBytes(inst.program), inst.newBytes);
    EXPECT_EQ(std::system(("'" + inst.program + "'").c_str()), 0);
}

TEST_F(ServiceFixture, RefusedDownloadsLeaveTheProgramIntact) {
    std::string mz = inst.newBytes;
    mz[0] = 'M';
    mz[1] = 'Z';
    struct Case { const char* what; std::string served; std::string path; std::string hash; const wchar_t* error; };
    const Case cases[] = {
        {"too short", inst.newBytes.substr(0, 299999), "/files/rilo-billing",
         sha256Hex(inst.newBytes.substr(0, 299999)), L"Gagal mengunduh file update. Coba lagi nanti."},
        {"wrong hash", inst.newBytes, "/files/rilo-billing", sha256Hex("lain"),
         L"Hash file update tidak cocok. Update dibatalkan demi keamanan."},
        {"PE file with its right hash", mz, "/files/rilo-billing", sha256Hex(mz),
         L"File update bukan program Linux 64-bit (x86-64). Update dibatalkan demi keamanan."},
        {"connection dropped half-way", inst.newBytes, "/files/cut", inst.newHash(), nullptr},
        {"missing file", inst.newBytes, "/files/tidak-ada", inst.newHash(),
         L"Gagal mengunduh file update. Coba lagi nanti."},
    };
    for (const auto& c : cases) {
        service.serveProgram(c.served);
        service.publish(manifestFor("1.1.0", service.origin() + c.path, c.hash));
        Updater u(options());
        runCheck(u);
        ASSERT_EQ(u.state, 2) << c.what;
        u.onButton(UpdateButton::Primary);
        ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; })) << c.what;
        EXPECT_EQ(u.state, 5) << c.what;
        if (c.error) EXPECT_EQ(u.error, c.error) << c.what;
        else
            EXPECT_TRUE(u.error == L"Gagal mengunduh file update. Coba lagi nanti." ||
                        u.error == L"Hash file update tidak cocok. Update dibatalkan demi keamanan.")
                << c.what << ": " << toUtf8(u.error);
        EXPECT_TRUE(u.filePath.empty()) << c.what;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST_F(ServiceFixture, DownloadProgressAndInputWhileDownloading) {
    for (const char* path : {"/files/chunked", "/files/sized"}) {
        const bool sized = std::string(path) == "/files/sized";
        UpdateService gated;
        gated.serveProgram(inst.newBytes);
        service.publish(manifestFor("1.1.0", gated.origin() + path, inst.newHash(), /*mandatory=*/false));
        Updater u(options());
        runCheck(u);
        ASSERT_EQ(u.state, 2);
        u.onButton(UpdateButton::Primary);
        ASSERT_TRUE(runFrames(u, [&] { return u.bytesReceived() >= 100000; })) << path;
        EXPECT_EQ(u.state, 3);
        if (sized) {
            EXPECT_EQ(u.bytesTotal(), int64_t(inst.newBytes.size()));
            EXPECT_EQ(u.progressLabel(), L"0,1 MB / 0,4 MB   24%");  // 100,000 of 420,000
            EXPECT_NEAR(u.progressFraction(), 100000.0 / 420000.0, 1e-4);
        } else {
            EXPECT_EQ(u.bytesTotal(), 0);
            EXPECT_EQ(u.progressLabel(), L"0,1 MB");
            EXPECT_FLOAT_EQ(u.progressFraction(), 0);
        }
        // Every key and press is swallowed while the file comes in.
        u.onKey(0x1B);
        for (auto b : {UpdateButton::Primary, UpdateButton::Later, UpdateButton::Close}) u.onButton(b);
        EXPECT_EQ(u.state, 3) << path;
        EXPECT_FALSE(u.hasPrimaryButton());
        gated.release();
        ASSERT_TRUE(runFrames(u, [&] { return u.state != 3; })) << path;
        EXPECT_EQ(u.state, 4) << path << ": " << toUtf8(u.error);
    }
}
