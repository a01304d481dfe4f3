// The whole self-update inside the application object, against the fake cloud on loopback:
// the check four seconds after start, presses on the dialog's buttons as drawn, the
// download, the install over a stand-in program, and the orderly close before the restart.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/update_fixture.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "platform/single_instance.h"
#include "support/scoped_env_var.h"
#include "test_pages.h"

using namespace updtest;

namespace {

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

struct AppUpdate : ::testing::Test {
    ScopedNoProxy noProxy;
    FakeCloud cloud;
    StandInInstall inst;
    RecordingPages pages;
    std::vector<std::string> events;
    std::unique_ptr<HeadlessApp> h;

    void SetUp() override { ASSERT_TRUE(cloud.ok()); }

    // Signed out on the login page; `host` is the window's part of the restart, and `adjust`
    // may change the options last.
    void start(const std::function<void(HeadlessOptions&)>& adjust = nullptr) {
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        o.updater.programPath = inst.program;
        o.updater.stagingDir = inst.staging;
        o.updater.restartArgs = {"rilo-billing", "--cpu"};
        o.updater.beforeRestart = [this] {
            events.push_back("host: tv snapshot clean " + std::to_string(pages.tv ? pages.tv->markedClean : -1));
        };
        o.updater.exec = [this](const std::string& path, const std::vector<std::string>& args) {
            std::string line = "exec " + path;
            for (const std::string& a : args) line += " " + a;
            events.push_back(line);
            return true;
        };
        if (adjust) adjust(o);
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The TV page is what the application's close marks clean.
        h->app().tv.screen = std::make_shared<RecordingTvPage>();
        pages.tv = std::static_pointer_cast<RecordingTvPage>(h->app().tv.screen);
    }

    // Frames 16 ms apart until `until` holds; false after 60 s of real time.
    bool runUntil(const std::function<bool()>& until) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!until()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h->frameAfter(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    Updater& u() { return h->app().updater; }
};

} // namespace

TEST_F(AppUpdate, PublishedReleaseIsInstalledThroughTheDialogAndTheProgramRestarts) {
    publishFakeRelease(cloud,
                       {{"version", "1.0.19"},
                        {"notes", "Perbaikan stabilitas. Struk lebih rapi."},
                        {"released", "2025-03-07"},
                        {"size_mb", 0.4}},
                       inst.newBytes);
    start();
    for (int i = 0; i < 38; ++i) h->frameSpaced(100);  // the idle loop, short of 4 s
    EXPECT_FALSE(u().checkStarted);
    ASSERT_TRUE(runUntil([&] { return u().state != 1 && u().checkStarted; }));
    ASSERT_EQ(u().state, 2);
    h->run(500, 16);
    ASSERT_TRUE(h->saveFrame("update_flow_available.png"));
    EXPECT_EQ(u().highlights.size(), 2u);

    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));  // "Update Sekarang"
    EXPECT_EQ(u().state, 3);
    ASSERT_TRUE(runUntil([&] { return u().state != 3; }));
    ASSERT_EQ(u().state, 4) << toUtf8(u().error);
    h->run(200, 16);
    ASSERT_TRUE(h->saveFrame("update_flow_ready.png"));
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes) << "nothing replaced before the operator says so";
    EXPECT_TRUE(events.empty());

    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));  // "Restart & Pasang"
    EXPECT_EQ(events, (std::vector<std::string>{"host: tv snapshot clean 1",
                                                "exec " + inst.program + " rilo-billing --cpu"}))
        << "the application closes in order before the host lets go of the lock";
    EXPECT_EQ(readBytes(inst.program), inst.newBytes);
}

TEST_F(AppUpdate, RefusedDownloadKeepsTheProgramAndTheDialogCanBeRetriedOrClosed) {
    nlohmann::json m = {{"version", "2.0"}, {"mandatory", true}};
    m["sha256"] = sha256Hex(inst.newBytes + "x");  // published for other bytes
    publishFakeRelease(cloud, m, inst.newBytes);
    start();
    ASSERT_TRUE(runUntil([&] { return u().checkStarted && u().state != 1; }));
    ASSERT_EQ(u().state, 2);
    h->run(300, 16);
    EXPECT_TRUE(h->app().updateDialog.laterButton.isEmpty()) << "a mandatory release cannot be postponed";

    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));
    ASSERT_TRUE(runUntil([&] { return u().state != 3; }));
    ASSERT_EQ(u().state, 5);
    EXPECT_EQ(u().error, L"Hash file update tidak cocok. Update dibatalkan demi keamanan.");
    h->run(100, 16);
    ASSERT_TRUE(h->saveFrame("update_flow_refused.png"));
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);

    // "Coba Lagi" downloads again (nothing was accepted), and fails the same way.
    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));
    EXPECT_EQ(u().state, 3);
    ASSERT_TRUE(runUntil([&] { return u().state != 3; }));
    EXPECT_EQ(cloud.requestsTo("update_file", "").size(), 2u);
    h->run(100, 16);
    h->app().onMouseDown(centre(h->app().updateDialog.closeButton));  // "Tutup"
    EXPECT_EQ(u().state, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(readBytes(inst.program), inst.oldBytes);
}

TEST_F(AppUpdate, AFailedRestartLeavesThisCopyHoldingTheLockWithItsSnapshotInUse) {
    publishFakeRelease(cloud, {{"version", "1.0.19"}, {"notes", "Perbaikan."}}, inst.newBytes);
    const std::string lockDir = (std::filesystem::path(inst.staging).parent_path() / "lock").string();
    std::filesystem::create_directories(lockDir);
    platform::SingleInstance instance;
    ASSERT_EQ(instance.acquire(lockDir), platform::SingleInstance::Role::First);
    bool freeWhileStarting = false;
    start([&](HeadlessOptions& o) {
        handOverInstanceLock(o.updater, instance, lockDir);
        o.updater.exec = [&](const std::string&, const std::vector<std::string>&) {
            // The new program would be the first copy: the lock is free while it starts.
            platform::SingleInstance newProgram;
            freeWhileStarting = newProgram.acquire(lockDir) == platform::SingleInstance::Role::First;
            return false;  // and then it does not start
        };
    });
    ASSERT_TRUE(runUntil([&] { return u().checkStarted && u().state != 1; }));
    ASSERT_EQ(u().state, 2);
    h->run(300, 16);
    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));
    ASSERT_TRUE(runUntil([&] { return u().state != 3; }));
    ASSERT_EQ(u().state, 4) << toUtf8(u().error);
    h->run(200, 16);
    h->app().onMouseDown(centre(h->app().updateDialog.primaryButton));  // "Restart & Pasang"

    EXPECT_TRUE(freeWhileStarting);
    EXPECT_EQ(u().state, 5);
    EXPECT_EQ(pages.tv->markedClean, 1);
    EXPECT_EQ(pages.tv->markedInUse, 1) << "the snapshot is in use again";
    // Reopening the program now only brings this window forward: the lock is held again.
    platform::SingleInstance reopened;
    EXPECT_EQ(reopened.acquire(lockDir), platform::SingleInstance::Role::Second);
}
