// The expiry guard against loopback peers: a fake RA Rerada TV, a fake Tuya plug and the fake
// cloud. Each way a session can end (expiry medium, automatic power-off with and without RA
// Rerada or a plug, power-off off, fully paid, demo) with the exact toast, TV messages, plug
// state and stop request; then the guard inside the running program: handled on another
// page, once per end, armed again by a real extension only, and quiet while signed out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/api_client.h"
#include "foundation/operator.h"
#include "foundation/settings.h"
#include "plugs/plug_jobs.h"
#include "plugs/plug_cache.h"
#include "plugs/tuya_session.h"
#include "support/fake_cloud.h"
#include "support/fake_plug.h"
#include "support/fake_tv.h"
#include "support/headless_app.h"
#include "tv/expiry_guard.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

// The expected stop body further down spells this number out as "tv_id":4, so the two must change
// together.
constexpr int64_t kUnit = 4;  // "PS 4" in the fake shop
constexpr int64_t kPlugId = 41;

// Polls done() every 5 ms until it holds or ms have passed. The deadline is on the steady clock,
// so a change of the system time cannot shorten or stretch the wait.
template <typename F>
bool waitFor(F done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline: a thread that slept past the end still reports a condition
    // that has become true meanwhile.
    return done();
}

// Calls the guard directly, at a fixed time and with callbacks that record toasts and beeps, while
// the plug, the TV and the cloud answer over loopback. The watch list, the request list, the
// reload flag and the plug port are shared by the whole process, so SetUp and TearDown both reset
// them.
class ExpiryPeers : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this when audio starts, so it is set before anything else; the dummy driver
        // needs no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A fatal failure in SetUp skips the test body, so no test runs against a peer that did
        // not start. TearDown still runs.
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(tvs.ok());
        FakePlugOptions o;
        o.bindAddress = platform::kIpv4Loopback + 1;  // 127.0.0.2
        plug = std::make_unique<FakePlug>(o);
        ASSERT_TRUE(plug->start());
        plug->setPower("1", true);
        // The fake listens on a port of its own, and the client has to be pointed at it before the
        // first plug job.
        TuyaLocal::SetLanPort(plug->port());
        TuyaLocal::OnAccountChanged();
        cloud.withState([&](FakeCloudState& s) {
            // The row takes its device id and key from the same options as the fake plug and names
            // the address it is bound to. If one of them differed, the job would not reach this
            // plug and its power would stay on.
            s.tables[fake_tuya::kPlugsTable] =
                json::array({{{"id", kPlugId}, {"tv_id", kUnit}, {"nama", "Colokan PS 4"}, {"device_id", o.deviceId},
                              {"ip_address", "127.0.0.2"}, {"local_key", o.localKey}, {"version", "3.3"},
                              {"last_state", nullptr}}});
            return 0;
        });
        // The same code stands in the watch entry's pairingCode and is expected back as the token
        // of each TV command.
        tvs.addTv("KODE-PS4");
        setApiBaseUrlForTests(cloud.baseUrl());
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
        // Entries and requests left by an earlier test in this process would otherwise add to the
        // toasts and job counts of this one.
        clearExpiryWatch();
        expiryRequests().clear();
        expiryReloadRequested() = false;
    }
    void TearDown() override {
        // The guard's jobs finish before their peers go.
        waitFor([] {
            // The wait's result is not checked: a job that hangs costs 20 s here and teardown goes
            // on. An empty slot counts as finished.
            for (auto& r : expiryRequests())
                if (r && !r->done.load()) return false;
            return true;
        });
        expiryRequests().clear();
        clearExpiryWatch();
        // Puts the real port back, or later tests in the process would dial the port of a plug
        // that is gone.
        TuyaLocal::SetLanPort(TuyaLocal::kTuyaTcpPort);
        TuyaLocal::OnAccountChanged();
    }

    // The callbacks hold a pointer to the fixture, so a context must not outlive the test. Passing
    // an empty token gives the signed-out case, and L"demo" the demo one.
    ExpiryGuardContext context(const std::wstring& sessionToken) {
        ExpiryGuardContext c;
        c.token = sessionToken;
        c.username = L"kasir";
        // The tests place their ends around this second: an end equal to it or before it has come,
        // while 1741338304 is still one second away.
        c.now = 1741338303;
        c.toast = [this](const std::wstring& t) { toasts.push_back(t); };
        c.beep = [this] { ++beeps; };
        // The real local switch-off with state 0, not a recorder: the tests read its effect from
        // the fake plug.
        c.plugsOff = [](int64_t tvId, const std::wstring& t) { return TuyaLocal::ToggleTv(tvId, 0, t); };
        return c;
    }
    // Returns a copy of the rows, so the checks work on a snapshot and not on the table the fake
    // cloud writes to.
    std::vector<json> unitControlLog() {
        return cloud.withState([](FakeCloudState& s) {
            std::vector<json> out;
            for (const json& e : s.tables[fake_unit_control::kLogTable]) out.push_back(e);
            return out;
        });
    }

    // Members are destroyed in reverse order, the plug before the TVs and the cloud last, once
    // TearDown has waited for the jobs that talk to them.
    FakeCloud cloud;
    FakeTv tvs;
    std::unique_ptr<FakePlug> plug;
    std::wstring token;
    std::vector<std::wstring> toasts;
    int beeps = 0;
};

} // namespace

// Each row runs the guard three times: the first round acts, the second at the same second must
// add nothing, and the third comes after the jobs have finished. All rows share one plug, one TV
// and one cloud, so what a row leaves behind is reset at the top of the loop.
TEST_F(ExpiryPeers, EachWayASessionEndsSaysAndSendsExactlyItsPart) {
    struct Case {
        const char* what;
        bool demo;
        bool bridge;
        bool hasPlug;
        bool autoOff;
        const char* mediaMode;
        const char* mediaUrl;
        bool fullyPaid;
        const wchar_t* toast;
        const char* tvAction;  // "" none
        bool plugOff;
    };
    // The rows show what wins. A usable medium beats automatic power-off, though autoOff is true
    // in the first row. The toast says the TV was turned off only if autoOff is set and there is
    // RA Rerada or a plug to do it. Being fully paid is independent of both: it adds the stop
    // request even where nothing is powered off, as with the setting off.
    const Case cases[] = {
        {"medium on a paired unit keeps the TV on", false, true, true, true, "image", "https://cdn.test/habis.png", false,
         L"Waktu sewa PS 4 habis. Media waktu habis dikirim ke TV.", "EXPIRE", false},
        {"image without an address counts as none", false, true, true, true, "image", "", false,
         L"Waktu sewa PS 4 sudah habis. TV dimatikan.", "SLEEP", true},
        {"power-off with RA Rerada and a plug", false, true, true, true, "none", "", true,
         L"Waktu sewa PS 4 sudah habis. TV dimatikan.", "SLEEP", true},
        {"power-off with a plug only", false, false, true, true, "none", "", false,
         L"Waktu sewa PS 4 sudah habis. TV dimatikan.", "", true},
        {"power-off setting off", false, true, true, false, "none", "", true, L"Waktu sewa PS 4 sudah habis.", "", false},
        {"neither RA Rerada nor a plug", false, false, false, true, "none", "", false, L"Waktu sewa PS 4 sudah habis.",
         "", false},
        {"demo: the TV hears it, nothing else", true, true, true, true, "none", "", true,
         L"Waktu sewa PS 4 sudah habis. TV dimatikan.", "SLEEP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvs.clearCommands();
        // The row before may have switched it off; without this, a row that expects the plug to
        // stay on would fail for its predecessor's work.
        plug->setPower("1", true);
        toasts.clear();
        beeps = 0;
        // Only the log table is emptied. The cloud's list of received requests keeps growing from
        // row to row, which is why the stop is read from its back.
        cloud.withState([](FakeCloudState& s) { return s.tables[fake_unit_control::kLogTable] = json::array(); });

        ExpiryWatchEntry e;
        e.tvId = kUnit;
        e.name = L"PS 4";
        // Without a bridge both the address and the pairing code stay empty, and the guard must
        // send the TV nothing.
        if (c.bridge) {
            e.ip = tvs.address();
            e.pairingCode = L"KODE-PS4";
        }
        e.targetEpoch = 1741338303;
        e.autoOff = c.autoOff;
        e.hasPlug = c.hasPlug;
        e.fullyPaid = c.fullyPaid;
        e.paymentMethod = "QRIS";
        // A new entry replaces the one the previous row marked as expired, so the guard has an
        // unhandled end again.
        expiryWatchList() = {e};

        ExpiryGuardContext ctx = context(c.demo ? L"demo" : token);
        ctx.mediaMode = c.mediaMode;
        ctx.mediaUrl = c.mediaUrl;
        runExpiryGuard(ctx);
        EXPECT_TRUE(expiryWatchList()[0].expired);
        EXPECT_EQ(beeps, 1);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0], c.toast);
        // The plug job and the stop request count, the TV message does not. Power-off of a fully
        // paid unit gives 1 + 1 = 2, the medium row 0, and the demo row 0 although it is paid and
        // has a plug.
        const size_t jobs = (c.plugOff ? 1u : 0u) + (c.fullyPaid && !c.demo ? 1u : 0u);
        EXPECT_EQ(expiryRequests().size(), jobs);

        // A second round at the same moment does nothing more.
        runExpiryGuard(ctx);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(toasts.size(), 1u);

        // Everything sent has arrived once the jobs are done and the TV had its moment.
        ASSERT_TRUE(waitFor([] {
            for (auto& r : expiryRequests())
                if (!r->done.load()) return false;
            return true;
        }));
        if (std::string(c.tvAction).empty()) {
            // Silence cannot be waited for, so a fixed pause gives a wrongly sent message time to
            // arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_TRUE(tvs.commands().empty());
        } else {
            ASSERT_TRUE(tvs.waitForCommands(1, 20000));
            // The wait above ends at the first command; the pause lets a second one show up and
            // break the count of exactly one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto got = tvs.commands();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].action, c.tvAction);
            EXPECT_EQ(got[0].token, "KODE-PS4");
            if (std::string(c.tvAction) == "EXPIRE") {
                EXPECT_EQ(got[0].keys(), (std::vector<std::string>{"s_expiry_mode", "s_expiry_url"}));
                EXPECT_EQ(got[0].param("s_expiry_mode"), "image");
                EXPECT_EQ(got[0].param("s_expiry_url"), "https://cdn.test/habis.png");
            } else {
                EXPECT_TRUE(got[0].keys().empty());
            }
        }
        // Read only after the jobs are done; before that the plug could still be on in a row that
        // turns it off.
        EXPECT_EQ(plug->power("1"), !c.plugOff);
        const auto log = unitControlLog();
        if (c.fullyPaid && !c.demo) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0]["action"], "stop");
            const auto stops = cloud.requestsTo("unit_control", "stop");
            ASSERT_FALSE(stops.empty());
            // The client uid is taken out first, so the rest can be compared as one exact string:
            // the unit's id and the payment method of the watch entry.
            EXPECT_EQ(bodyWithoutClientUid(stops.back().body), R"({"tv_id":4,"payment_method":"QRIS"})");
            EXPECT_EQ(stops.back().bearer(), toUtf8(token));
        } else {
            EXPECT_TRUE(log.empty());
        }

        // The next round drops the finished jobs and asks the page for a fresh list.
        expiryReloadRequested() = false;
        // The flag was cleared just before, so what it holds afterwards comes from this round
        // alone. Rows without a job, such as the medium and the demo, must leave it false.
        runExpiryGuard(ctx);
        EXPECT_TRUE(expiryRequests().empty());
        EXPECT_EQ(expiryReloadRequested(), jobs > 0);
    }
}

TEST_F(ExpiryPeers, SignedOutNothingHappensAndTwoEndsInOneFrameGoInListOrder) {
    ExpiryWatchEntry a;
    a.tvId = 1;
    a.name = L"PS 1";
    a.targetEpoch = 1741338300;
    ExpiryWatchEntry b = a;
    b.tvId = 2;
    b.name = L"PS 2";
    ExpiryWatchEntry later = a;
    later.tvId = 3;
    later.name = L"PS 3";
    later.targetEpoch = 1741338304;
    // The entry that is not due stands between the two that are: the guard has to pass over it and
    // go on, and index 1 below is that entry.
    expiryWatchList() = {a, later, b};

    // The first context is tried twice, without a token and then with a token but no username:
    // either one missing keeps the guard quiet. The second context is complete and handles the two
    // ends.
    for (ExpiryGuardContext ctx : {context(L""), context(token)}) {
        if (ctx.token.empty()) {
            runExpiryGuard(ctx);
            ctx.token = token;
            ctx.username.clear();
            runExpiryGuard(ctx);
            EXPECT_TRUE(toasts.empty());
            EXPECT_EQ(beeps, 0);
            continue;
        }
        runExpiryGuard(ctx);
    }
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(toasts, (std::vector<std::wstring>{L"Waktu sewa PS 1 sudah habis.", L"Waktu sewa PS 2 sudah habis."}));
    EXPECT_FALSE(expiryWatchList()[1].expired);

    // A handled entry whose end now lies more than 30 s ahead is watched again.
    expiryWatchList()[0].targetEpoch = 1741338303 + 31;
    // Exactly 30 s ahead is the last distance that stays handled; the other entry, at 31 s, is
    // armed again and, its end being still ahead, does not fire in the same round.
    expiryWatchList()[2].targetEpoch = 1741338303 + 30;
    runExpiryGuard(context(token));
    EXPECT_FALSE(expiryWatchList()[0].expired);
    EXPECT_TRUE(expiryWatchList()[2].expired);
}

// ---- Inside the running program --------------------------------------------------------------

namespace {

// Runs the guard through the program's own frames. Time moves only when a test advances the
// headless clock, so 20 s or half an hour of a session pass in moments.
class ExpiryInApp : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        registerTvSubsystem();
        clearExpiryWatch();
        expiryRequests().clear();
        expiryReloadRequested() = false;
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        Settings::tvAutoOff = false;
        // The shop holds its clock: the only time that passes is the counter's.
        setFakeTvClock(cloud, localEpochSeconds());
        // The shop's one session: "Racing Rig 1" (id 19, paid in advance) with 20 s left,
        // without RA Rerada or plug.
        cloud.withState([&](FakeCloudState& s) {
            // The other units lose their sessions, so an expiry toast or a stop request can only
            // come from unit 19.
            for (json& u : s.tables[fake_tv::kUnitsTable])
                if (u["id"] != 19) {
                    u["session"] = nullptr;
                } else {
                    u["session"]["target_epoch"] = fakeTvNow(s) + 20;
                    u["ip_address"] = "";
                    u["pairing_token"] = "";
                    u["has_plug"] = false;
                }
            return 0;
        });
    }
    void TearDown() override {
        // The program goes first, while the cloud it talks to and the registered screen makers are
        // still there.
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
        Settings::tvAutoOff = true;
    }
    App& app() { return h->app(); }
    // Null when there is no TV screen or it is of another type; loaded() relies on that.
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    bool runUntil(const std::function<bool()>& done, int realMs = 20000) {
        return h->framesUntil(done, realMs);
    }
    // True once a list has arrived and none is under way. It does not tell which list: a test that
    // needs a newer one also compares the number of "tv" requests.
    bool loaded() {
        TvScreen* tv = screen();
        return tv && tv->unitsLoaded && !tv->unitsRequest && !tv->unitsLoading;
    }
    // Hands the program a session opened on the fake cloud, without the sign-in form, and leaves
    // it on the dashboard, so the ends come while the TV page is not the current one.
    void signIn() {
        const std::string t = cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.id = 2;
        op.username = toWide(fake_accounts::kStaffUser);
        op.role = L"pegawai";
        op.rentalName = toWide(fake_accounts::kRentalName);
        app().setSession(toWide(t), op);
        app().navigate(ScreenDashboard, 0);
    }
    size_t stops() { return cloud.requestsTo("unit_control", "stop").size(); }
    // Frames for `ms` of the counter's time; whether the expiry toast showed in one of them.
    // (A jump of the clock in one frame would also run the toast's own time out at once.)
    bool expiryToastWithin(int ms) {
        // Counted in the headless clock's ticks, so 3000 ms are 188 frames of 16 ms however long
        // they really take.
        const uint64_t end = h->clock().tickMs() + uint64_t(ms);
        bool seen = false;
        while (h->clock().tickMs() < end) {
            h->frameAfter(16);
            // Looked at in every frame, since the toast may be gone by the last one. The loop does
            // not stop at the first sight, so the same time passes whatever the result.
            seen = seen || app().toasts.text == L"Waktu sewa Racing Rig 1 sudah habis.";
        }
        return seen;
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(ExpiryInApp, AnEndOnAnotherPageIsHandledOnceAndTheListFollowsTheService) {
    signIn();
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    // Taken before the end, so that the list fetched after the stop can be told from this one.
    const size_t lists = cloud.requestsTo("tv", "").size();
    ASSERT_EQ(stops(), 0u);

    // 20 s later, on the dashboard: the paid session is closed on the service.
    h->clock().advance(19000);
    // The 19 s jump leaves about one second of the session's 20; the end itself falls into these
    // small frames.
    ASSERT_TRUE(expiryToastWithin(3000));
    EXPECT_FALSE(app().toasts.isError);
    ASSERT_TRUE(runUntil([&] { return stops() == 1 && cloud.requestsTo("tv", "").size() > lists && loaded(); }));
    EXPECT_EQ(bodyWithoutClientUid(cloud.requestsTo("unit_control", "stop")[0].body),
              R"({"tv_id":19,"payment_method":"Cash"})");
    const TvUnit* rig = screen()->findUnit(19);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->status, L"available") << "the service's view replaced the local one";
    // Two more seconds of frames, in which a guard that forgot it had handled the end would send a
    // second stop.
    h->run(2000, 16);
    EXPECT_EQ(stops(), 1u) << "handled once";

    // Signed out: no guard, no watch list.
    app().logout();
    EXPECT_TRUE(expiryWatchList().empty());
}

TEST_F(ExpiryInApp, AnEndMovedByAnExtensionIsHandledAgainOnlyWhenItMovedMoreThan30Seconds) {
    signIn();
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    // The session is not paid: nothing is stopped, so it stays on the list at 0 s left.
    cloud.withState([](FakeCloudState& s) {
        // All the marks of payment have to go: with the session still counted as paid, the guard
        // would stop it and the unit would leave the list.
        for (json& u : s.tables[fake_tv::kUnitsTable])
            if (u["id"] == 19) {
                u["session"].erase("dibayar_depan");
                u["session"]["payment_status"] = "unpaid";
                u["session"]["payment_timing"] = "bayar_nanti";
            }
        return 0;
    });
    screen()->reload(app());
    // loaded() alone could still speak of the old list; an amount due shows that the changed
    // session has arrived.
    ASSERT_TRUE(runUntil([&] { return loaded() && screen()->findUnit(19)->amountDue() > 0; }));
    h->clock().advance(19000);
    ASSERT_TRUE(expiryToastWithin(3000));

    struct Step {
        const char* what;
        int64_t moreSeconds;  // added on the service to the passed end
        bool handledAgain;
    };
    // Each step counts from the time at which it starts, not from the step before. 30 s is the
    // most that does not arm the guard again; 1800 s lies well beyond.
    const Step steps[] = {{"+30 s", 30, false}, {"+30 min", 1800, true}};
    for (const Step& s : steps) {
        // Overwrites the earlier expiry toast, whose text would otherwise be taken for a new one.
        app().toast(L"-", false);
        // The shop's clock stands still while the counter's was advanced, so it is brought up to
        // date before the new end is reckoned from it.
        setFakeTvClock(cloud, localEpochSeconds());
        cloud.withState([&](FakeCloudState& st) {
            for (json& u : st.tables[fake_tv::kUnitsTable])
                if (u["id"] == 19) u["session"]["target_epoch"] = fakeTvNow(st) + s.moreSeconds;
            return 0;
        });
        const size_t lists = cloud.requestsTo("tv", "").size();
        screen()->reload(app());
        ASSERT_TRUE(runUntil([&] { return cloud.requestsTo("tv", "").size() > lists && loaded(); })) << s.what;
        // The new end comes.
        h->clock().advance((s.moreSeconds - 1) * 1000);
        // The clock was moved to one second before the new end, 29 s or 1799 s on, and these
        // frames carry it across. After +30 s the end passes without a toast, because the entry
        // was never armed again.
        EXPECT_EQ(expiryToastWithin(3000), s.handledAgain) << s.what;
    }
    EXPECT_EQ(stops(), 0u) << "an open amount is the cashier's to collect";
}
