// The roads a real outage takes, against the loopback fake cloud and without the application
// object: a restart while the service still fails with entries queued, a first list that
// fails, a lost answer followed by a crash and a timer recovery, a list that lands after an
// action it does not know of, and a clock estimate that moves back. Each case ends at the
// fake cloud: every action the cashier was told about is applied there exactly once, in
// order, with the right amount, and nothing else. A "restart" drops the page object without
// any orderly end, as a kill does, and makes a new one on the same data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/api_client.h"
#include "support/fake_cloud.h"
#include "support/temp_home.h"
#include "tv/account_memory.h"
#include "tv/offline_queue.h"
#include "tv/recording_action_host.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

bool waitFor(const std::function<bool()>& done, int realMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

class RentalOutage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        setApiBaseUrlForTests(cloud.baseUrl());
        OfflineQueue::ResetForTests();
        AccountMemory::ResetForTests();
        account = cloud.baseUrl() + "/|" + fake_accounts::kStaffUser;
        OfflineQueue::SetAccount(account, home.appData());
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
    }
    void TearDown() override {
        host.reset();
        tv.reset();
        OfflineQueue::ResetForTests();
        AccountMemory::ResetForTests();
        setServerClockOffset(0);
    }

    // The program starts (again): a new page on the same data folder, nothing in memory, its
    // timer-recovery file read as at the first entry of a signed-in session.
    void startProgram() {
        host.reset();
        tv.reset();
        OfflineQueue::ResetForTests();
        AccountMemory::ResetForTests();
        OfflineQueue::SetAccount(account, home.appData());
        tv = std::make_unique<TvScreen>();
        host = std::make_unique<RecordingActionHost>(*tv, token);
        tv->timerRecovery.load(account, home.appData());
        tv->enteredOnce = true;
        tv->loadRememberedUnits(*host);
    }
    // A start with the service answering: the list and the packages arrive (and are kept).
    void loadOnline() {
        tv->reload(*host);
        ASSERT_TRUE(runUntil([&] { return tv->unitsLoaded && tv->packagesLoaded && !tv->unitsLoading; }));
    }

    // One frame of the page's own work in the application's order (without the TV, plug and
    // dialog steps, which need the application object).
    void frame(float dt = 0.016f) {
        tv->powerLossGuard(*host, dt);
        const TvScreen::ListOutcome list = tv->takeUnitList(*host);
        if (list == TvScreen::ListOutcome::Failed || list == TvScreen::ListOutcome::SignedOut) return;
        tv->takeCatalogReplies();
        if (!tv->takeActionReply(*host)) return;
        tv->takeReplayReply(*host);
        if (host->sessionToken().empty()) return;
        tv->checkOfflineQueue(*host, dt);
        tv->stepListReload(*host, dt);
    }
    bool runUntil(const std::function<bool()>& done, float dt = 0.016f) {
        return waitFor([&] {
            frame(dt);
            return done();
        });
    }
    static bool answered(const std::shared_ptr<HttpRequest>& r) {
        return r && waitFor([&] { return r->done.load(); });
    }
    bool settled() {
        return OfflineQueue::Load().empty() && !tv->replayRequest && !tv->actionRequest && !tv->unitsLoading &&
               tv->unitsLoaded;
    }

    int64_t idOf(const wchar_t* name) {
        for (const TvUnit& u : tv->units)
            if (u.name == name) return u.tvId;
        ADD_FAILURE() << "no unit " << toUtf8(name);
        return 0;
    }
    const TvUnit& unit(const wchar_t* name) { return *tv->findUnit(idOf(name)); }
    size_t lists() { return cloud.requestsTo("tv", "").size(); }
    json sessionAtService(int64_t tvId) {
        return cloud.withState([&](FakeCloudState& s) {
            for (const json& u : s.tables[fake_tv::kUnitsTable])
                if (u.value("id", int64_t(0)) == tvId) return u["session"];
            return json();
        });
    }
    json applied() {
        return cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    }
    std::vector<std::string> appliedUids() {
        std::vector<std::string> out;
        for (const json& a : applied()) out.push_back(a.value("client_uid", std::string()));
        return out;
    }
    static std::vector<std::string> queuedUids() {
        std::vector<std::string> out;
        for (const OfflineAction& a : OfflineQueue::Load()) out.push_back(a.uid);
        return out;
    }

    TempHome home;
    FakeCloud cloud;
    std::string account;
    std::wstring token;
    std::unique_ptr<TvScreen> tv;
    std::unique_ptr<RecordingActionHost> host;
};

} // namespace

TEST_F(RentalOutage, ARestartDuringTheOutageStartsFromTheKeptListAndEveryActionReachesTheService) {
    startProgram();
    loadOnline();
    const int64_t ps1 = idOf(L"PS 1");
    const json before = sessionAtService(ps1);
    ASSERT_TRUE(before.is_object());

    // The service goes down; an extension made now waits in the queue.
    cloud.inject("sewa", "", FaultPlan::refuseWith(503, "Server sedang sibuk"));
    cloud.inject("tv", "", FaultPlan::refuseWith(503, "Server sedang sibuk"));
    cloud.inject("paket", "", FaultPlan::closeWithoutAnswer());
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 30, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(answered(tv->actionRequest));
    frame();
    ASSERT_EQ(OfflineQueue::Load().size(), 1u);
    const int32_t shownBefore = unit(L"PS 1").remainingSeconds();

    // Killed, and started again while the service still fails: the kept list with the queued
    // extension on top, not an empty page.
    startProgram();
    ASSERT_FALSE(tv->units.empty()) << "a start during an outage has units to act on";
    EXPECT_NEAR(unit(L"PS 1").remainingSeconds(), shownBefore, 5) << "the queued extension is on the card";
    EXPECT_EQ(unit(L"PS 1").total, 10000 + 5000);
    tv->reload(*host);
    ASSERT_TRUE(answered(tv->unitsRequest));
    frame();
    EXPECT_FALSE(tv->units.empty()) << "a failed list keeps what the page shows";
    EXPECT_GT(tv->listRetryIn, 0) << "and is asked for again later";

    // A new action made now is queued behind the first, priced from the kept packages.
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 15, false, "Cash", false, 0), SubmitOutcome::Waiting);
    const std::vector<std::string> told = queuedUids();
    ASSERT_EQ(told.size(), 2u);

    // The service comes back.
    cloud.clearFaults();
    ASSERT_TRUE(runUntil([&] { return settled(); }, 0.5f));
    EXPECT_EQ(appliedUids(), told) << "each action once, in order, nothing else";
    const json after = sessionAtService(ps1);
    EXPECT_EQ(after.value("total_bayar", int64_t(0)), before.value("total_bayar", int64_t(0)) + 5000 + 2500);
    EXPECT_EQ(after.value("target_epoch", int64_t(0)), before.value("target_epoch", int64_t(0)) + 45 * 60);
}

TEST_F(RentalOutage, AFailedListIsAskedForAgainWithAGrowingWaitAndAtOnceWhenTheServiceAnswers) {
    cloud.inject("tv", "", FaultPlan::refuseWith(503, "Server sedang sibuk"));
    startProgram();
    ASSERT_TRUE(tv->units.empty()) << "nothing kept yet";
    tv->reload(*host);
    // Waits of 2, 4, 8, 16, 30 and 30 s: never earlier, never every frame.
    for (float wait : {2.f, 4.f, 8.f, 16.f, 30.f, 30.f}) {
        ASSERT_TRUE(answered(tv->unitsRequest));
        const size_t asked = lists();
        frame(0);
        EXPECT_FLOAT_EQ(tv->listRetryIn, wait);
        for (float t = 0; t < wait - 0.6f; t += 0.5f) frame(0.5f);
        EXPECT_EQ(lists(), asked) << "not before its wait";
        frame(1.0f);
        ASSERT_TRUE(waitFor([&] { return lists() == asked + 1; })) << "asked again after " << wait << " s";
    }

    // Any answer of the service to another request brings the list forward.
    ASSERT_TRUE(answered(tv->unitsRequest));
    frame(0);
    ASSERT_GT(tv->listRetryIn, 1);
    OfflineAction e;
    e.uid = "antre-1";
    e.action = "extend";
    e.tv_id = 1;
    e.minutes = 30;
    e.harga = 5000;
    e.at = serverEpochSeconds();
    e.payload = JsonValue::makeObject();
    e.payload.set("tv_id", 1);
    e.payload.set("tambah_menit", 30);
    e.payload.set("tambah_harga", 5000);
    e.payload.set("client_uid", "antre-1");
    e.payload.set("offline_at", e.at);
    OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::Save({e}));
    cloud.clearFaults();
    const size_t asked = lists();
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(answered(tv->replayRequest));
    frame(0.016f);
    ASSERT_TRUE(waitFor([&] { return lists() == asked + 1; })) << "asked at once";
    ASSERT_TRUE(runUntil([&] { return settled(); }));
    EXPECT_FALSE(tv->units.empty());
    EXPECT_EQ(tv->listBackoff, 2) << "the wait starts afresh";
    EXPECT_EQ(appliedUids(), std::vector<std::string>{"antre-1"});

    // After a recovery a failing list waits out its back-off as well.
    cloud.inject("tv", "", FaultPlan::refuseWith(503, "Server sedang sibuk"));
    tv->reloadAfterRecovery = true;
    const size_t base = lists();
    for (int i = 0; i < 60; ++i) {
        frame(0.016f);
        if (tv->unitsRequest) answered(tv->unitsRequest);
    }
    EXPECT_LE(lists(), base + 1) << "one try, then the wait";
}

TEST_F(RentalOutage, ALostAnswerThenAKillNeverLetsTheTimerRecoveryUndoTheExtension) {
    startProgram();
    loadOnline();
    const int64_t ps1 = idOf(L"PS 1");
    // The running page writes its snapshot of the sessions.
    ASSERT_TRUE(runUntil([&] { return !tv->timerRecovery.doc.get("entries").items.empty(); }));
    const JsonValue snapshot = tv->timerRecovery.doc;
    const json before = sessionAtService(ps1);

    // The service applies "+60 menit" but its answer never arrives; then the program is killed.
    cloud.inject("sewa", "", FaultPlan::lostReply().once());
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 60, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(answered(tv->actionRequest));
    frame();
    const std::vector<std::string> told = queuedUids();
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(appliedUids(), told) << "the service did it";

    startProgram();
    ASSERT_TRUE(tv->timerRecovery.isPending()) << "no orderly end: a recovery waits";
    tv->reload(*host);
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(runUntil([&] { return !tv->timerRecovery.isPending() && !tv->reloadAfterRecovery && settled(); }));

    EXPECT_EQ(appliedUids(), told) << "the replay was answered from the service's memory";
    const json after = sessionAtService(ps1);
    EXPECT_EQ(after.value("status", std::string()), "active") << "not put back to the paused snapshot";
    EXPECT_EQ(after.value("target_epoch", int64_t(0)), before.value("target_epoch", int64_t(0)) + 3600);
    EXPECT_EQ(after.value("total_bayar", int64_t(0)), before.value("total_bayar", int64_t(0)) + 10000);
    const json log = cloud.withState([](FakeCloudState& s) { return s.tables[fake_unit_control::kLogTable]; });
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().value("action", std::string()), "recover_power");
    const json& sent = log.back()["body"];
    for (const json& e : sent["entries"]) EXPECT_NE(e.value("tv_id", int64_t(0)), ps1) << "its entry was dropped";
    EXPECT_FALSE(sent["entries"].empty()) << "the other sessions were recovered";

    // The service keeps the rule on its side as well: the old snapshot is refused for it.
    auto again = apiPost("unit_control.php", {{"action", "recover_power"}}, snapshot, token);
    ASSERT_TRUE(answered(again));
    const ApiResponse reply = parseApiResponse(again->result());
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.data.get("restored").asInt64(-1), 0);
    EXPECT_EQ(sessionAtService(ps1).value("status", std::string()), "active");
}

TEST_F(RentalOutage, AListOlderThanAConfirmedActionIsDroppedAndAskedForAgain) {
    startProgram();
    loadOnline();
    const int64_t ps1 = idOf(L"PS 1");
    // A list goes out and is held by the service; meanwhile a pause is confirmed.
    cloud.inject("tv", "", FaultPlan().untilReleased().once());
    tv->reload(*host);
    ASSERT_TRUE(waitFor([&] { return lists() >= 2; }));
    ASSERT_EQ(tv->kirimAksi(*host, L"pause", ps1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(answered(tv->actionRequest));
    ASSERT_TRUE(tv->takeActionReply(*host));

    cloud.release();
    ASSERT_TRUE(answered(tv->unitsRequest));
    EXPECT_EQ(tv->takeUnitList(*host), TvScreen::ListOutcome::Dropped);
    ASSERT_TRUE(runUntil([&] { return tv->unitsLoaded && !tv->unitsLoading && lists() >= 3; }));
    EXPECT_EQ(unit(L"PS 1").status, L"paused") << "the newer list shows the pause";
    EXPECT_EQ(sessionAtService(ps1).value("status", std::string()), "paused");
    EXPECT_EQ(applied().size(), 1u);
}

TEST_F(RentalOutage, AClockEstimateThatMovesBackNeverStampsAUnitsActionEarlier) {
    startProgram();
    loadOnline();
    const int64_t ps1 = idOf(L"PS 1");
    const json before = sessionAtService(ps1);
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 15, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return settled(); }));
    // A late reply moved the estimate of the service's clock back by a minute.
    setServerClockOffset(serverClockOffset() - 60);
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 15, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return settled(); }));
    // And after a restart the unit's stamps still only grow.
    startProgram();
    setServerClockOffset(-120);
    loadOnline();
    setServerClockOffset(-120);
    ASSERT_EQ(tv->kirimAksi(*host, L"extend", ps1, 0, 15, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return settled(); }));

    ASSERT_EQ(applied().size(), 3u) << "none refused as out of order";
    const std::vector<FakeCloudRequest> sent = cloud.requestsTo("sewa", "");
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_LT(sent[i - 1].json().value("offline_at", int64_t(0)), sent[i].json().value("offline_at", int64_t(0)))
            << "the unit's stamps only grow";
    for (const RecordingActionHost::Toast& t : host->toasts) EXPECT_TRUE(!t.error) << toUtf8(t.text);
    EXPECT_EQ(sessionAtService(ps1).value("total_bayar", int64_t(0)), before.value("total_bayar", int64_t(0)) + 3 * 2500);
}
