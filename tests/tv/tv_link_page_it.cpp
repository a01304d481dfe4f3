// The RA Rerada link as the TV page runs it, against the loopback fake cloud and two fake TVs
// on their own loopback ports: the heartbeat marks both online, a TV that goes silent is
// marked offline with its message and, when it answers again, gets its settings and its
// timer state; Scan LAN and the editor's pairing search find a TV by its code through a
// discovery sent to the loopback broadcast address only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "support/fake_cloud.h"
#include "support/fake_tv.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;  // 127.255.255.255
constexpr int64_t kRunning = 1;                      // "PS 1": a fixed session counting down
constexpr int64_t kPausedOpen = 3;                   // "PS 3": open billing, paused at 940 s

class TvLinkPage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(tvA.ok());
        ASSERT_TRUE(tvB.ok());
        savedDiscovery = tvDiscoveryConfig();
        setServerClockOffset(0);
        // Two paired units, one on each fake TV; every other unit has no link.
        const json codes = cloud.withState([&](FakeCloudState& s) {
            json out = json::object();
            for (json& u : s.tables[fake_tv::kUnitsTable]) {
                const int64_t id = u["id"].get<int64_t>();
                if (id == kRunning) u["ip_address"] = toUtf8(tvA.address());
                else if (id == kPausedOpen) u["ip_address"] = toUtf8(tvB.address());
                else u["ip_address"] = "";
                out[std::to_string(id)] = u["pairing_token"];
            }
            return out;
        });
        codeA = codes[std::to_string(kRunning)].get<std::string>();
        codeB = codes[std::to_string(kPausedOpen)].get<std::string>();
        tvA.addTv(codeA);
        tvB.addTv(codeB);

        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        setFakeTvClock(cloud, localEpochSeconds());
    }
    void TearDown() override {
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
        setTvDiscoveryConfig(savedDiscovery);
    }

    App& app() { return h->app(); }
    TvScreen* tv() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    TvUnit& unit(int64_t id) { return *tv()->findUnit(id); }
    bool runUntil(const std::function<bool()>& done, int realMs = 30000) { return h->framesUntil(done, realMs); }

    void openThePage() {
        signInAsStaff(app(), cloud, {"kelola_unit_tv"});
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        ASSERT_NE(tv(), nullptr);
        ASSERT_TRUE(runUntil([&] { return tv()->unitsLoaded && !tv()->unitsLoading; }));
    }
    // The next frame starts a heartbeat cycle; true once its pings are all answered.
    bool heartbeat() {
        tv()->heartbeatTimer = 0;
        h->frameAfter(16);
        return runUntil([&] { return tv()->raLink.pendingPings.empty(); });
    }
    // The commands a fake TV got other than the heartbeat's own pings.
    static std::vector<FakeTvCommand> sent(const FakeTv& fake) {
        std::vector<FakeTvCommand> out;
        for (const FakeTvCommand& c : fake.commands())
            if (c.action != "PING") out.push_back(c);
        return out;
    }
    static std::vector<std::string> actions(const std::vector<FakeTvCommand>& commands) {
        std::vector<std::string> out;
        for (const FakeTvCommand& c : commands) out.push_back(c.action);
        return out;
    }
    void discoverOnLoopback(FakeTv& fake) {
        ASSERT_TRUE(fake.startDiscovery(0));
        TvDiscoveryConfig config;
        config.port = fake.udpPort();
        config.target = kLoopbackBroadcast;
        setTvDiscoveryConfig(config);
    }

    FakeCloud cloud;
    FakeTv tvA, tvB;
    std::string codeA, codeB;
    TvDiscoveryConfig savedDiscovery;
    std::unique_ptr<HeadlessApp> h;
};

TEST_F(TvLinkPage, MarksBothTvsOnlineAndResynchronisesTheOneThatComesBack) {
    openThePage();
    // The list that just arrived started a cycle of its own.
    ASSERT_TRUE(runUntil([&] { return unit(kRunning).bridgeOnline && unit(kPausedOpen).bridgeOnline; }));
    ASSERT_TRUE(tvA.waitForCommands(3, 20000));  // PING, SETTINGS, TIMER
    ASSERT_TRUE(tvB.waitForCommands(3, 20000));  // PING, SETTINGS, RESTORE_PAUSED
    EXPECT_EQ(tv()->unitSummaries()[0].raOnline, true) << "the cards and the other pages see the link";

    // A TV already told its state hears nothing but the pings.
    tvA.clearCommands();
    tvB.clearCommands();
    ASSERT_TRUE(heartbeat());
    EXPECT_TRUE(unit(kRunning).bridgeOnline);
    EXPECT_TRUE(sent(tvA).empty());
    EXPECT_TRUE(sent(tvB).empty());

    // PS 3's TV goes silent: offline, said once.
    tvB.setAnswer(codeB, FakeTvAnswer::Drop);
    ASSERT_TRUE(heartbeat());
    EXPECT_FALSE(unit(kPausedOpen).bridgeOnline);
    EXPECT_TRUE(unit(kRunning).bridgeOnline);
    EXPECT_EQ(app().toasts.text, L"TV PS 3 terputus dari RA Rerada.");
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_EQ(tv()->raLink.bridgeSignatures.count(kPausedOpen), 0u);

    // It answers again: its settings, then the paused open bill with the time frozen at the pause.
    tvB.setAnswer(codeB, FakeTvAnswer::Ok);
    tvB.clearCommands();
    tvA.clearCommands();
    ASSERT_TRUE(heartbeat());
    ASSERT_TRUE(unit(kPausedOpen).bridgeOnline);
    ASSERT_TRUE(tvB.waitForCommands(3, 20000));
    // Each message travels on its own request, so they may arrive in either order.
    std::vector<FakeTvCommand> resync = sent(tvB);
    std::sort(resync.begin(), resync.end(),
              [](const FakeTvCommand& a, const FakeTvCommand& b) { return a.action > b.action; });
    ASSERT_EQ(actions(resync), (std::vector<std::string>{"SETTINGS", "RESTORE_PAUSED"}));
    EXPECT_TRUE(resync[0].has("b_ov_hidden")) << "SETTINGS carries the overlay block";
    EXPECT_EQ(resync[1].param("i_seconds"), std::to_string(unit(kPausedOpen).secondsAtPause));
    EXPECT_EQ(resync[1].param("b_recovery_open"), "true");
    EXPECT_EQ(resync[1].param("s_customer"), "Dimas Pratama");
    EXPECT_EQ(resync[0].token, codeB);
    EXPECT_TRUE(sent(tvA).empty()) << "the TV that stayed online is not resent anything";
    EXPECT_EQ(tv()->raLink.bridgeSignatures[kPausedOpen], L"paused|o");
}

TEST_F(TvLinkPage, WhileARecoveryIsPendingAReturningTvGetsItsSettingsOnly) {
    openThePage();
    ASSERT_TRUE(runUntil([&] { return unit(kRunning).bridgeOnline; }));
    ASSERT_TRUE(tvA.waitForCommands(3, 20000));
    tv()->hooks.timerRecoveryPending = [](const TvScreen&) { return true; };
    tvA.clearCommands();
    tv()->resyncTv(app(), unit(kRunning));
    ASSERT_TRUE(tvA.waitForCommands(1, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for a stray TIMER
    EXPECT_EQ(actions(tvA.commands()), (std::vector<std::string>{"SETTINGS"}));

    tv()->hooks.timerRecoveryPending = [](const TvScreen&) { return false; };
    tvA.clearCommands();
    tv()->resyncTv(app(), unit(kRunning));
    ASSERT_TRUE(tvA.waitForCommands(2, 20000));
    const std::vector<FakeTvCommand> got = tvA.commands();
    const FakeTvCommand* timer = nullptr;
    for (const FakeTvCommand& c : got)
        if (c.action == "TIMER") timer = &c;
    ASSERT_NE(timer, nullptr);
    const int64_t seconds = std::stoll(timer->param("i_seconds"));
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 2145);
    EXPECT_EQ(std::stoll(timer->param("l_target_timestamp")) - std::stoll(timer->param("l_start_timestamp")), seconds);
}

TEST_F(TvLinkPage, ScanLanAndThePairingSearchFindATvByItsCodeOnLoopback) {
    // PS 1's stored address is stale: its TV has moved to the fake's port.
    cloud.withState([&](FakeCloudState& s) {
        for (json& u : s.tables[fake_tv::kUnitsTable])
            if (u["id"] == kRunning) u["ip_address"] = "127.0.0.1:1";
        return 0;
    });
    discoverOnLoopback(tvA);
    openThePage();

    // The toolbar's Scan LAN: one search per distinct code, every matching unit updated.
    tv()->hooks.scanLan(*tv(), app());
    EXPECT_EQ(app().toasts.text, L"Mencari 19 kode RA Rerada di jaringan lokal\u2026");
    ASSERT_TRUE(runUntil([&] { return !tv()->raLink.scanActive; }));
    EXPECT_EQ(app().toasts.text, L"Scan LAN selesai: 1 RA Rerada ditemukan/diperbarui.");
    EXPECT_FALSE(app().toasts.isError);
    EXPECT_EQ(unit(kRunning).ip, tvA.address());
    EXPECT_TRUE(unit(kRunning).bridgeOnline);
    const std::vector<std::string> heard = tvA.discoveryRequests();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "RILO_DISCOVER:" + codeA), heard.end());

    // The editor's search fills the address of a new unit from the code typed in any case.
    tv()->openUnitEditor(*tv(), app(), 0);
    std::string lower = codeA;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tv()->editorPairing.text = toWide(lower);
    tv()->searchTvByCode(app(), tv()->editorPairing.text);
    ASSERT_TRUE(runUntil([&] { return !tv()->raLink.codeSearch; }));
    EXPECT_EQ(tv()->editorIp.text, tvA.address());
    EXPECT_EQ(tv()->editorIp.caret, tv()->editorIp.text.size());
    EXPECT_EQ(tv()->editorPairing.text, toWide(lower)) << "a code already typed is kept";
    EXPECT_EQ(app().toasts.text, L"TV ditemukan di " + tvA.address() + L". IP diisi otomatis.");
}

TEST_F(TvLinkPage, TheEditorsConnectionTestMarksTheUnitByTheAnswer) {
    openThePage();
    ASSERT_TRUE(runUntil([&] { return unit(kRunning).bridgeOnline; }));
    tvA.setAnswer(codeA, FakeTvAnswer::NotReady, "");
    tv()->openUnitEditor(*tv(), app(), kRunning);
    h->frameAfter(16);
    tv()->testConnection(app());
    EXPECT_EQ(app().toasts.text, L"Menghubungi TV " + tvA.address() + L"\u2026");
    tv()->testConnection(app());  // a second press while the first runs does nothing
    ASSERT_TRUE(runUntil([&] { return !tv()->raLink.connectionTest; }));
    EXPECT_EQ(app().toasts.text,
              L"TV terhubung, tapi belum siap: izin 'Tampil di atas app lain' di TV belum aktif.");
    EXPECT_FALSE(unit(kRunning).bridgeOnline);
}

} // namespace
