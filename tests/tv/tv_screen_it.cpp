// The TV control page against the loopback fake cloud: made at sign-in, the shop's units
// and catalogs loaded, the service's clock learnt, live timers read by other pages, kept
// across page changes and gone at sign-out; list failures, the reload guard, and a demo
// session that sends the service nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "platform/input.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

class TvOnline : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        // The shop's clock runs 90 s ahead of this counter PC.
        setFakeTvClock(cloud, localEpochSeconds() + 90);
    }
    void TearDown() override {
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
    }

    App& app() { return h->app(); }
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }

    void signIn() {
        const std::string token = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.id = 2;
        op.username = toWide(fake_accounts::kStaffUser);
        op.role = L"pegawai";
        op.rentalName = toWide(fake_accounts::kRentalName);
        app().setSession(toWide(token), op);
        app().navigate(ScreenDashboard, 0);
    }

    // Frames until `done` holds, waiting in real time for the loopback service between them.
    bool runUntil(const std::function<bool()>& done, int realMs = 20000) {
        return h->framesUntil(done, realMs);
    }
    bool loaded() {
        TvScreen* tv = screen();
        return tv && tv->unitsLoaded && !tv->unitsRequest && !tv->packagesRequest && !tv->categoriesRequest &&
               !tv->voucherRequest;
    }
    size_t requestsTo(const char* endpoint) { return cloud.requestsTo(endpoint, "").size(); }
    const std::wstring& lastToast() { return app().toasts.text; }
    const TvUnit* named(const wchar_t* name) {
        for (const TvUnit& u : screen()->units)
            if (u.name == name) return &u;
        return nullptr;
    }
    const TvUnitSummary* summaryOf(const std::vector<TvUnitSummary>& all, const wchar_t* name) {
        for (const TvUnitSummary& s : all)
            if (s.name == name) return &s;
        return nullptr;
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(TvOnline, TheShopIsLoadedAtSignInAndLivesUntilSignOut) {
    h->frameAfter(16);
    EXPECT_FALSE(app().tv.screen) << "nobody signed in";
    signIn();
    h->frameAfter(16);
    ASSERT_NE(screen(), nullptr) << "made on the first frame after a real sign-in";
    // The counter's clock stands still while the loopback service answers, however slowly:
    // the times below are read to the second.
    ASSERT_TRUE(h->framesUntil([&] { return loaded(); }, 20000, 0));
    for (const char* endpoint : {"tv", "paket", "kategori", "voucher"}) {
        const auto seen = cloud.requestsTo(endpoint, "");
        ASSERT_EQ(seen.size(), 1u) << endpoint;
        EXPECT_EQ(seen[0].method, "GET") << endpoint;
        EXPECT_TRUE(seen[0].params.empty()) << endpoint;
        EXPECT_FALSE(seen[0].bearer().empty()) << endpoint;
    }

    const TvScreen& tv = *screen();
    EXPECT_EQ(tv.units.size(), 22u);
    EXPECT_TRUE(tv.unitsError.empty());
    EXPECT_EQ(tv.categoryFilters,
              (std::vector<std::wstring>{L"Semua Kategori", L"PlayStation", L"Ruang VIP", L"Simulator"}));
    EXPECT_EQ(tv.categories.size(), 3u);
    EXPECT_EQ(tv.packages.size(), 8u);
    EXPECT_TRUE(tv.packagesLoaded);
    EXPECT_TRUE(tv.vouchersLoaded);
    EXPECT_EQ(serverClockOffset(), 90) << "the service's clock, learnt from the list";

    // Vouchers: inactive ones stay listed, with their state read from either flag.
    ASSERT_EQ(tv.vouchers.size(), 6u);
    std::map<std::wstring, bool> active;
    for (const TvVoucher& v : tv.vouchers) active[v.kode] = v.aktif;
    EXPECT_FALSE(active[L"LEBARAN23"]);
    EXPECT_TRUE(active[L"WEEKEND15"]);
    EXPECT_TRUE(active[L"HEMAT10K"]);

    // Every kind of session of the shop, as the list tells it.
    const TvUnit* ps1 = named(L"PS 1");
    ASSERT_NE(ps1, nullptr);
    EXPECT_EQ(ps1->remainingSeconds(), 2145);
    EXPECT_EQ(ps1->amountDue(), 10000);
    const TvUnit* ps2 = named(L"PS 2");
    EXPECT_EQ(ps2->amountDue(), 0) << "paid in advance";
    const TvUnit* ps3 = named(L"PS 3");
    EXPECT_TRUE(ps3->open);
    EXPECT_EQ(ps3->package, L"Open Billing");
    EXPECT_EQ(ps3->status, L"paused");
    EXPECT_EQ(ps3->runningBill(), 7500);
    const TvUnit* ps5 = named(L"PS 5");
    EXPECT_EQ(ps5->fnbTotal, 16000);
    EXPECT_EQ(ps5->amountDue(), 35000);
    const TvUnit* ps6 = named(L"PS 6");
    EXPECT_EQ(ps6->openElapsed(), 3725) << "open time on the service's clock";
    EXPECT_EQ(ps6->runningBill(), 31000);
    EXPECT_EQ(named(L"PS 10")->amountDue(), 0) << "paid from a member's balance";
    EXPECT_EQ(named(L"PS 4")->status, L"available");
    EXPECT_TRUE(named(L"PS 4")->package.empty());
    for (const TvUnit& u : tv.units)
        if (!u.ip.empty()) {
            EXPECT_EQ(u.ip.rfind(L"127.0.0.1:", 0), 0u) << u.tvId;
        }

    // Other pages read live values through the application object.
    h->clock().advance(60000);
    h->frameAfter(16);
    const auto summaries = app().tvUnitSummaries();
    ASSERT_EQ(summaries.size(), 22u);
    EXPECT_EQ(summaryOf(summaries, L"PS 1")->secondsLeft, 2085);
    EXPECT_EQ(summaryOf(summaries, L"PS 6")->openBillingElapsed, 3785);
    EXPECT_EQ(summaryOf(summaries, L"PS 6")->runningBill, 31500);
    EXPECT_EQ(summaryOf(summaries, L"PS 3")->runningBill, 7500);
    EXPECT_FALSE(summaryOf(summaries, L"PS 11")->raConfigured);

    // F2 shows the same page; leaving it keeps the page and its timers running.
    std::weak_ptr<TvControlPage> page = app().tv.screen;
    app().onKeyDown(platform::vk::F1 + 1, false, false);
    EXPECT_EQ(app().currentScreenId, ScreenTv);
    EXPECT_EQ(app().currentScreen, app().tv.screen);
    ASSERT_TRUE(runUntil([&] { return requestsTo("tv") == 2 && loaded(); })) << "every visit reloads";
    h->run(1200, 16);
    ASSERT_TRUE(h->saveFrame("tv_control_list.png"));
    EXPECT_GT(h->nonUniformFraction(), 0.2);
    app().onKeyDown(platform::vk::F1, false, false);
    h->run(1000, 16);
    EXPECT_EQ(app().tv.screen, page.lock());
    EXPECT_EQ(requestsTo("tv"), 2u);

    // Sign-out: the page goes with nothing left running.
    app().logout();
    EXPECT_FALSE(app().tv.screen);
    EXPECT_TRUE(page.expired());
    const size_t seen = cloud.requests().size();
    h->run(3000, 100);
    for (size_t i = seen; i < cloud.requests().size(); ++i)
        EXPECT_NE(cloud.requests()[i].endpoint, "tv") << "no list after sign-out";
}

TEST_F(TvOnline, AFailedListShowsItsTextAndA401SignsOut) {
    struct Case {
        const char* what;
        FaultPlan fault;
        const wchar_t* error;
        bool signedOut;
    };
    const Case cases[] = {
        {"refused", FaultPlan::refuse("Database sedang sibuk").once(), L"Database sedang sibuk", false},
        {"hosting gateway down", FaultPlan::html(502).once(),
         L"Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi.", false},
        {"session over", FaultPlan::unauthorized().once(), nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearRequests();
        cloud.inject("tv", "", c.fault);
        signIn();
        h->frameAfter(16);
        // A quick 401 may already have ended the page within its first frame.
        if (!c.signedOut) {
            ASSERT_NE(screen(), nullptr);
        }
        std::weak_ptr<TvControlPage> page = app().tv.screen;
        ASSERT_TRUE(runUntil([&] { return !screen() || !screen()->unitsLoading; }));
        if (c.signedOut) {
            EXPECT_TRUE(page.expired());
            EXPECT_TRUE(app().session.token.empty());
            EXPECT_EQ(app().currentScreenId, ScreenLogin);
            continue;
        }
        EXPECT_EQ(screen()->unitsError, c.error);
        // The first sign-in has nothing kept; later ones show the list an earlier load kept.
        EXPECT_EQ(screen()->units.empty(), &c == &cases[0]);
        EXPECT_FALSE(app().session.token.empty());
        // The next visit loads the list and clears the text.
        app().navigate(ScreenTv, 0);
        EXPECT_TRUE(screen()->unitsError.empty()) << "cleared when a load starts";
        ASSERT_TRUE(runUntil([&] { return loaded(); }));
        EXPECT_EQ(screen()->units.size(), 22u);
        app().logout();
    }
}

TEST_F(TvOnline, AFailedCatalogKeepsTheSessionAndAsksAgainLater) {
    cloud.inject("kategori", "", FaultPlan::unauthorized().once());
    cloud.inject("paket", "", FaultPlan::html(502).once());
    signIn();
    h->frameAfter(16);
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    EXPECT_FALSE(app().session.token.empty()) << "only the unit list signs out";
    EXPECT_TRUE(screen()->categories.empty());
    EXPECT_TRUE(screen()->categoriesStale);
    EXPECT_TRUE(screen()->packages.empty());
    EXPECT_FALSE(screen()->packagesLoaded);
    EXPECT_EQ(screen()->units.size(), 22u);

    screen()->reload(app());
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    EXPECT_EQ(screen()->categories.size(), 3u);
    EXPECT_FALSE(screen()->categoriesStale);
    EXPECT_EQ(screen()->packages.size(), 8u);
    // Packages once loaded are not asked for again until the page is entered anew.
    screen()->reload(app());
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    EXPECT_EQ(requestsTo("paket"), 2u);
    EXPECT_EQ(requestsTo("kategori"), 2u);
    EXPECT_EQ(requestsTo("voucher"), 3u);
    EXPECT_EQ(requestsTo("tv"), 3u);
}

TEST_F(TvOnline, NoListIsAskedForWhileOneRunsOrActionsWaitInTheQueue) {
    cloud.inject("sewa", "", FaultPlan::closeWithoutAnswer());
    signIn();
    // A start an earlier run of this account left in its queue.
    OfflineAction left;
    left.uid = "run-sebelumnya-1";
    left.action = "start";
    left.tv_id = 4;
    left.paket_id = 1;
    left.minutes = 60;
    left.at = localEpochSeconds() + 90 - 120;
    left.payload = JsonValue::makeObject();
    left.payload.set("tv_id", left.tv_id);
    left.payload.set("paket_id", left.paket_id);
    left.payload.set("client_uid", left.uid);
    left.payload.set("offline_at", left.at);
    ASSERT_TRUE(OfflineQueue::Append(left));

    h->run(2000, 16);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->offlineCount, 1);
    // The replay goes out on its own thread: on a busy machine it may reach the service a
    // little after these frames.
    EXPECT_TRUE(runUntil([&] { return cloud.requestsTo("sewa", "start").size() >= 1; })) << "replayed on entry, unanswered";
    EXPECT_EQ(screen()->offlineCount, 1);
    // The list loads all the same, with the queued start on top of it.
    ASSERT_TRUE(runUntil([&] { return screen()->unitsLoaded; }));
    EXPECT_EQ(named(L"PS 4")->status, L"active");
    EXPECT_NEAR(named(L"PS 4")->remainingSeconds(), 3600 - 120, 30) << "counted from when it happened";

    // The service answers again: the replay empties the queue, then the list follows.
    cloud.clearFaults();
    ASSERT_TRUE(runUntil([&] { return screen()->offlineCount == 0 && !screen()->replayRequest && loaded(); }));
    ASSERT_TRUE(runUntil([&] { return loaded() && named(L"PS 4")->trxId >= 1; })) << "the service's own view";
    EXPECT_EQ(named(L"PS 4")->status, L"active");
    EXPECT_NEAR(named(L"PS 4")->remainingSeconds(), 3600 - 120, 30);
    EXPECT_EQ(cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable].size(); }), 1u);

    const size_t lists = requestsTo("tv");
    screen()->reload(app());
    screen()->reload(app());  // one list at a time
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    EXPECT_EQ(requestsTo("tv"), lists + 1);

    // A rental request in flight holds the list back; it is asked for once afterwards.
    screen()->actionRequest = std::make_shared<HttpRequest>();
    screen()->reload(app());
    screen()->actionRequest.reset();
    screen()->replayRequest = std::make_shared<HttpRequest>();
    screen()->reload(app());
    EXPECT_TRUE(screen()->reloadWanted);
    h->run(200, 16);
    EXPECT_EQ(requestsTo("tv"), lists + 1) << "not while the replay runs";
    screen()->replayRequest.reset();
    ASSERT_TRUE(runUntil([&] { return loaded() && requestsTo("tv") == lists + 2; }));
    h->run(300, 16);
    EXPECT_EQ(requestsTo("tv"), lists + 2);
}

TEST_F(TvOnline, ActionsDuringAnOutageAreShownAtOnceAndReachTheServiceInOrderOnce) {
    signIn();
    h->frameAfter(16);
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    std::vector<std::wstring> stepsRan;
    screen()->hooks.queueActionSteps = [&](TvScreen& tv, App&, const std::wstring& action, int64_t tvId, int64_t,
                                           int32_t) {
        tv.tvCallbacks.push_back([&stepsRan, action, tvId](App&) { stepsRan.push_back(action + std::to_wstring(tvId)); });
    };
    const int64_t ps1 = named(L"PS 1")->tvId;
    const int32_t left = named(L"PS 1")->remainingSeconds();
    const size_t listsBefore = requestsTo("tv");

    // The internet drops; the cashier pauses PS 1.
    cloud.inject("sewa", "", FaultPlan::closeWithoutAnswer());
    EXPECT_EQ(screen()->kirimAksi(app(), L"pause", ps1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return !screen()->actionRequest; }));
    EXPECT_EQ(lastToast(), L"Mode offline: aksi disimpan & akan disinkronkan saat online.");
    EXPECT_EQ(named(L"PS 1")->status, L"paused");
    EXPECT_EQ(stepsRan, std::vector<std::wstring>{L"pause1"});

    // ...resumes it, and the floor plan asks for 30 more minutes: both wait behind the pause.
    EXPECT_EQ(screen()->kirimAksi(app(), L"resume", ps1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Waiting);
    EXPECT_EQ(lastToast(), L"Aksi disimpan dan menunggu sinkronisasi berurutan.");
    app().requestTvAction(0, L"PS 1", L"extend", 30, false);
    h->frameAfter(16);
    EXPECT_EQ(named(L"PS 1")->status, L"active");
    EXPECT_NEAR(named(L"PS 1")->remainingSeconds(), left + 1800, 2);
    EXPECT_EQ(stepsRan, (std::vector<std::wstring>{L"pause1", L"resume1", L"extend1"}));
    EXPECT_EQ(screen()->offlineCount, 3);

    // The replay keeps trying; the list is not reloaded over the counter's view.
    h->run(12000, 50);
    EXPECT_GE(cloud.requestsTo("sewa", "pause").size(), 3u);
    EXPECT_EQ(cloud.requestsTo("sewa", "resume").size(), 0u) << "nothing overtakes the first entry";
    EXPECT_EQ(requestsTo("tv"), listsBefore);
    EXPECT_EQ(named(L"PS 1")->status, L"active");

    // The service is back: everything goes, oldest first, once, and the page shows its view.
    cloud.clearFaults();
    ASSERT_TRUE(runUntil([&] { return screen()->offlineCount == 0 && requestsTo("tv") > listsBefore && loaded(); }));
    const json applied = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    ASSERT_EQ(applied.size(), 3u);
    const char* order[] = {"pause", "resume", "extend"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(applied[i].value("action", std::string()), order[i]);
        EXPECT_EQ(applied[i].value("tv_id", int64_t(0)), ps1);
    }
    EXPECT_EQ(named(L"PS 1")->status, L"active");
    EXPECT_NEAR(named(L"PS 1")->remainingSeconds(), left + 1800, 30) << "the service counted what the counter showed";
    EXPECT_EQ(stepsRan.size(), 3u) << "no TV step runs twice";
}

TEST_F(TvOnline, ATvThatAnswersKeepsItsLinkStateAcrossLists) {
    signIn();
    h->frameAfter(16);
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    // No heartbeat here: the shop's TV addresses have nobody answering, and its replies
    // would mark them offline whatever the list keeps.
    screen()->hooks.pingRound = nullptr;
    screen()->raLink.pendingPings.clear();
    for (TvUnit& u : screen()->units) u.bridgeOnline = u.name == L"VIP 1";
    // A unit the service no longer lists, and one it lists anew.
    cloud.withState([](FakeCloudState& s) {
        json& units = s.tables[fake_tv::kUnitsTable];
        units.erase(units.begin());
        units.push_back({{"id", 40}, {"nama_tv", "VIP 7"}, {"kategori_id", 2}, {"ip_address", "127.0.0.1:17140"},
                         {"pairing_token", "NEWCODE7"}, {"has_plug", true}, {"session", nullptr}});
    });
    screen()->reload(app());
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    ASSERT_EQ(screen()->units.size(), 22u);
    EXPECT_EQ(screen()->units.front().name, L"PS 2");
    EXPECT_EQ(screen()->units.back().name, L"VIP 7");
    for (const TvUnit& u : screen()->units) EXPECT_EQ(u.bridgeOnline, u.name == L"VIP 1") << u.tvId;
}

TEST(TvDemo, ADemoSessionSendsTheServiceNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    registerTvSubsystem();
    {
        HeadlessOptions o;
        o.demo = true;
        o.apiBase = cloud.baseUrl();
        HeadlessApp h(std::move(o));
        h.run(200, 50);
        h->onKeyDown(platform::vk::F1 + 1, false, false);
        h.run(600, 50);
        auto* tv = dynamic_cast<TvScreen*>(h->tv.screen.get());
        ASSERT_NE(tv, nullptr);
        EXPECT_EQ(tv->units.size(), 6u);
        tv->reload(h.app());
        h.run(1200, 50);
        ASSERT_TRUE(h.saveFrame("tv_control_demo.png"));
    }
    clearScreenMakers();
    for (const FakeCloudRequest& r : cloud.requests())
        for (const char* endpoint : {"tv", "paket", "kategori", "voucher", "pelanggan", "fnb", "tuya"})
            EXPECT_NE(r.endpoint, endpoint);
}
