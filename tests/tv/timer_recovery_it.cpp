// Timer recovery against the loopback fake cloud: the program killed with SIGKILL while
// sessions run and started again recovers every timer in the paused state through the
// service, holding the page until it has; an ordinary sign-out (the button or a 401) never
// leads to a recovery; a damaged snapshot holds the page for the run and is never written.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/files.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"
#include "tv/expiry_guard.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

extern char** environ;

namespace {

using nlohmann::json;

constexpr const wchar_t* kCrashText = L"Aplikasi sebelumnya berhenti mendadak. Memulihkan timer dalam keadaan jeda...";
constexpr const wchar_t* kHeldText = L"Tunggu pemulihan timer selesai. Koneksi ke API diperlukan.";
constexpr const wchar_t* kUnreadableText =
    L"File pemulihan timer tidak terbaca. File dipertahankan; hubungi administrator.";

std::string fileText(const std::string& path) {
    std::string text;
    platform::readFile(path, text);
    return text;
}

// The running sessions of the fake shop, as {tv_id: trx_id}.
json runningSessions(FakeCloud& cloud) {
    return cloud.withState([](FakeCloudState& s) {
        json out = json::object();
        for (const json& u : s.tables[fake_tv::kUnitsTable])
            if (u["session"].is_object() && u["session"]["status"] == "active")
                out[std::to_string(u["id"].get<int64_t>())] = u["session"]["trx_id"];
        return out;
    });
}

class Recovery : public ::testing::Test {
public:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        registerTvSubsystem();
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
    }
    void TearDown() override {
        h.reset();
        dataHome.reset();
        clearScreenMakers();
        clearExpiryWatch();
        setServerClockOffset(0);
    }
    // The application, its data folder the shared one.
    void startApp() {
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        dataHome = std::make_unique<ScopedEnvVar>("XDG_DATA_HOME", data.path().c_str());
    }
    App& app() { return h->app(); }
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    void signIn() {
        Operator op;
        op.id = 2;
        op.username = toWide(fake_accounts::kStaffUser);
        op.role = L"pegawai";
        op.rentalName = toWide(fake_accounts::kRentalName);
        app().setSession(toWide(token), op);
        app().navigate(ScreenDashboard, 0);
    }
    bool runUntil(const std::function<bool()>& done, int realMs = 30000) {
        return h->framesUntil(done, realMs);
    }
    std::string snapshotPath() {
        return data.path() + "/RiloBilling/timer_recovery_" +
               sha256Hex(cloud.baseUrl() + "/|" + fake_accounts::kStaffUser) + ".json";
    }
    size_t recoveries() { return cloud.requestsTo("unit_control", "recover_power").size(); }

    FakeCloud cloud;
    ScratchDir data{"rilo-recovery"};
    std::string token;
    std::unique_ptr<HeadlessApp> h;
    std::unique_ptr<ScopedEnvVar> dataHome;
};

// Starts the child with its temporary folders inside `tmp`; its standard output on `out`.
pid_t startChild(const std::vector<std::string>& args, const std::string& tmp, int& out) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    env.push_back("TMPDIR=" + tmp);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    out = fds[0];
    return pid;
}

// The first line the child writes, or "" when it ends first.
std::string firstLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

} // namespace

TEST_F(Recovery, KilledWhileSessionsRunEveryTimerComesBackPausedThroughTheService) {
    const json running = runningSessions(cloud);
    ASSERT_GE(running.size(), 3u);

    // 1. The program runs the shop and is killed without warning.
    ScratchDir tmp("rilo-child-tmp");
    int out = -1;
    const pid_t pid = startChild({RILO_TIMER_RECOVERY_CHILD, "--api", cloud.baseUrl(), "--token", token, "--data",
                                  data.path()},
                                 tmp.path(), out);
    ASSERT_GT(pid, 0);
    const std::string ready = firstLine(out);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out);
    ASSERT_EQ(ready, "ready " + snapshotPath());
    EXPECT_TRUE(WIFSIGNALED(status));

    const std::string snapshot = fileText(snapshotPath());
    const json doc = json::parse(snapshot);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["clean"], false);
    ASSERT_EQ(doc["entries"].size(), running.size()) << snapshot;
    for (const json& e : doc["entries"]) {
        EXPECT_EQ(running[std::to_string(e["tv_id"].get<int64_t>())], e["trx_id"]) << e.dump();
        EXPECT_GE(e["seconds"].get<int64_t>(), 1);
    }
    EXPECT_EQ(doc["client_uid"].get<std::string>().rfind("power-", 0), 0u);

    // 2. The next start of the account: the toast, the page held, the recovery sent once the
    // unit list is in, and answered only when the test lets it through.
    cloud.inject("unit_control", "recover_power", FaultPlan::late(0).untilReleased().once());
    startApp();
    signIn();
    h->frameAfter(16);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(app().toasts.text, kCrashText);
    EXPECT_TRUE(screen()->timerRecoveryPending());
    ASSERT_TRUE(runUntil([&] { return recoveries() == 1; }));
    EXPECT_TRUE(screen()->onMouseDown(app(), Vec2(400, 300)));
    EXPECT_EQ(app().toasts.text, kHeldText);
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_TRUE(expiryWatchList().empty()) << "nothing expires during a recovery";
    const auto sent = cloud.requestsTo("unit_control", "recover_power")[0];
    EXPECT_EQ(sent.body, snapshot) << "the snapshot exactly as the file holds it, its client_uid included";
    EXPECT_EQ(sent.bearer(), token);
    EXPECT_EQ(fileText(snapshotPath()), snapshot) << "no snapshot while the recovery waits";

    cloud.release();
    const std::wstring result = L"Pemulihan: " + std::to_wstring(running.size()) +
                                L" sesi dijeda; 0 sesi berubah dilewati. Tekan Lanjut saat siap.";
    ASSERT_TRUE(runUntil([&] { return app().toasts.text == result; }));
    EXPECT_FALSE(app().toasts.isError);
    EXPECT_FALSE(screen()->timerRecoveryPending());
    EXPECT_EQ(fileText(snapshotPath()), R"({"version":1,"clean":false,"entries":[]})");
    EXPECT_TRUE(runningSessions(cloud).empty()) << "every session waits paused on the service";

    // The page takes presses again once the fresh list is in.
    ASSERT_TRUE(runUntil([&] { return !screen()->reloadAfterRecovery && screen()->unitsLoaded; }));
    for (const auto& [id, trx] : running.items()) {
        const TvUnit* u = screen()->findUnit(std::stoll(id));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->status, L"paused") << id;
    }
    app().toast(L"-", false);
    EXPECT_FALSE(screen()->onMouseDown(app(), Vec2(400, 300)));
    EXPECT_EQ(app().toasts.text, L"-");
    h->run(3000, 50);
    EXPECT_EQ(recoveries(), 1u);
}

TEST_F(Recovery, ASignOutOfAnyKindIsAnOrderlyEndAndNeverLeadsToARecovery) {
    struct Case {
        const char* what;
        std::function<void(Recovery&)> signOut;
    };
    const Case cases[] = {
        {"the sign-out button", [](Recovery& t) { t.app().logout(); }},
        {"the service ends the session (401)",
         [](Recovery& t) {
             t.cloud.inject("tv", "", FaultPlan::unauthorized().once());
             t.screen()->reload(t.app());
             t.runUntil([&] { return !t.app().signedIn(); });
         }},
    };
    startApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        signIn();
        ASSERT_TRUE(runUntil([&] {
            const std::string text = fileText(snapshotPath());
            if (!screen() || !screen()->unitsLoaded || text.empty()) return false;
            const json doc = json::parse(text);
            return doc["clean"] == false && !doc["entries"].empty();
        })) << "sessions run and are snapshotted";
        c.signOut(*this);
        ASSERT_FALSE(app().signedIn());
        const json after = json::parse(fileText(snapshotPath()));
        EXPECT_EQ(after["clean"], true);
        EXPECT_FALSE(after["entries"].empty()) << "the sessions stay listed; only the mark changed";

        app().toast(L"-", false);
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        signIn();
        h->frameAfter(16);
        ASSERT_NE(screen(), nullptr);
        EXPECT_FALSE(screen()->timerRecoveryPending());
        EXPECT_NE(app().toasts.text, kCrashText);
        h->run(2000, 50);
        EXPECT_EQ(recoveries(), 0u);
        app().logout();
    }
}

TEST_F(Recovery, ADamagedSnapshotHoldsThePageForTheRunAndIsNeverWritten) {
    std::string tooLarge = R"({"version":1,"clean":false,"entries":[]})";
    tooLarge.resize(2097153, ' ');
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"one byte over the limit", tooLarge},
        {"unknown version", R"({"version":2,"clean":false,"entries":[{"tv_id":1}]})"},
    };
    startApp();
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(platform::ensureDir(data.path() + "/RiloBilling"));
        ASSERT_TRUE(platform::atomicWriteFile(snapshotPath(), text));
        token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        signIn();
        h->frameAfter(16);
        ASSERT_NE(screen(), nullptr);
        EXPECT_TRUE(screen()->timerRecoveryPending());
        // On screen as an error: the newest toast, or stacked above a later one (a unit's
        // one-minute warning may come in the same frame).
        bool shownAsError = app().toasts.text == kUnreadableText && app().toasts.isError;
        for (const auto& w : app().toasts.waiting) shownAsError = shownAsError || (w.text == kUnreadableText && w.isError);
        EXPECT_TRUE(shownAsError) << toUtf8(app().toasts.text);
        // Shown once: the frames that follow never say it again.
        app().toast(L"-", false);
        bool again = false;
        ASSERT_TRUE(runUntil([&] {
            again = again || app().toasts.text == kUnreadableText;
            return screen()->unitsLoaded && !screen()->unitsRequest;
        }));
        h->run(3000, 50);
        again = again || app().toasts.text == kUnreadableText;
        EXPECT_FALSE(again);
        EXPECT_TRUE(screen()->onMouseDown(app(), Vec2(400, 300)));
        EXPECT_EQ(app().toasts.text, kHeldText);
        EXPECT_TRUE(expiryWatchList().empty());
        app().logout();
        EXPECT_TRUE(fileText(snapshotPath()) == text) << "never written, not even by the sign-out";
        EXPECT_EQ(recoveries(), 0u);
    }
}

// Through an outage the other units go on being snapshotted: a crash after an hour of queued
// actions must not give every running session that hour back. The unit whose action is out or
// queued keeps the entry it had before the action.
TEST_F(Recovery, WhileAnActionIsOutOrQueuedItsUnitKeepsItsEntryAndTheOthersGoOn) {
    startApp();
    signIn();
    auto snapshotted = [&] {
        const std::string text = fileText(snapshotPath());
        return !text.empty() && !json::parse(text)["entries"].empty();
    };
    ASSERT_TRUE(runUntil([&] { return screen() && screen()->unitsLoaded && snapshotted(); }));
    auto entryOf = [&](int64_t tvId) {
        const json doc = json::parse(fileText(snapshotPath()));
        for (const json& e : doc["entries"])
            if (e["tv_id"] == tvId) return e;
        return json();
    };
    ASSERT_FALSE(entryOf(1).is_null());
    ASSERT_FALSE(entryOf(2).is_null());

    struct Case {
        const char* what;
        int64_t tvId;
        FaultPlan fault;
    };
    const Case cases[] = {
        {"the pause is out", 1, FaultPlan::late(0).untilReleased().once()},
        {"the pause waits in the offline queue", 2, FaultPlan::closeWithoutAnswer()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.inject("sewa", "", c.fault);
        ASSERT_TRUE(runUntil([&] { return !screen()->unitsLoading && !screen()->actionRequest; }));
        const json kept = entryOf(c.tvId);
        screen()->kirimAksi(app(), L"pause", c.tvId, 0, 0, false, "Cash", false, 0);
        ASSERT_TRUE(runUntil([&] { return screen()->actionRequest || OfflineQueue::Count() == 1; }));
        const json before = json::parse(fileText(snapshotPath()));
        // The other running units are snapshotted on; this one's entry is the one from before
        // its action, never the page's local view of it.
        ASSERT_TRUE(runUntil([&] { return json::parse(fileText(snapshotPath()))["saved_at"] != before["saved_at"]; },
                             10000))
            << "no snapshot while an action was out or queued";
        EXPECT_EQ(entryOf(c.tvId), kept);
        // PS 6, open billing: its played time moved on in the file.
        json played;
        for (const json& e : before["entries"])
            if (e["tv_id"] == 6) played = e;
        ASSERT_FALSE(played.is_null());
        EXPECT_GT(entryOf(6).value("seconds", int64_t(0)), played.value("seconds", int64_t(0)));
        h->run(1500, 50);
        EXPECT_EQ(entryOf(c.tvId), kept);

        // Once the service has the pause, snapshots go on without the paused session.
        cloud.clearFaults();
        cloud.release();
        ASSERT_TRUE(runUntil([&] { return entryOf(c.tvId).is_null(); }, 60000));
        EXPECT_EQ(OfflineQueue::Count(), 0);
    }
}
