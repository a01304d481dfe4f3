// A whole rental against loopback peers: the fake cloud's shop, a fake RA Rerada TV for every
// paired unit, a fake Tuya plug for one unit and a real IPP printer. Start, extend, pause,
// resume, stop and pay with change and a printed receipt, online and with the service down,
// and every message the TV receives, decoded by the HTTP library rather than our encoder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "platform/linux/printer_cups.h"
#include "plugs/tuya_session.h"
#include "support/fake_cloud.h"
#include "support/fake_plug.h"
#include "support/fake_tv.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "support/ipp_peers.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

constexpr int64_t kUnit = 4;  // "PS 4": free, paired, with one plug, category PlayStation
constexpr int64_t kPlugId = 41;

const std::vector<std::string> kCommon = {"s_customer", "s_tv_no", "s_rental"};
const std::vector<std::string> kBlock = {
    "s_expiry_mode",     "s_expiry_url",      "s_ov_pos_timer",      "s_ov_pos_tvno",     "s_ov_pos_customer",
    "s_ov_pos_rental",   "i_ov_timer_size",   "i_ov_label_size",     "i_ov_info_size",    "i_ov_rental_size",
    "i_ov_margin",       "s_ov_color_normal", "s_ov_color_warning",  "s_ov_color_danger", "s_ov_color_openbill",
    "s_ov_color_info",   "s_ov_color_label",  "i_ov_show_tvno",      "i_ov_show_customer", "i_ov_show_rental",
    "i_ov_show_label",   "b_ov_hidden"};

std::vector<std::string> keys(std::vector<std::string> head, const std::vector<std::string>& own, bool block) {
    head.insert(head.end(), own.begin(), own.end());
    if (block) head.insert(head.end(), kBlock.begin(), kBlock.end());
    return head;
}

int64_t number(const std::string& text) { return text.empty() ? -1 : std::stoll(text); }

class RentalEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(tvs.ok());
        setServerClockOffset(0);

        FakePlugOptions o;
        o.bindAddress = platform::kIpv4Loopback + 1;  // 127.0.0.2
        plug = std::make_unique<FakePlug>(o);
        ASSERT_TRUE(plug->start());
        TuyaLocal::SetLanPort(plug->port());

        // Every paired unit's TV app answers on the one fake, by its own pairing code.
        const std::string address = toUtf8(tvs.address());
        const json codes = cloud.withState([&](FakeCloudState& s) {
            json out = json::object();
            for (json& u : s.tables[fake_tv::kUnitsTable]) {
                if (u["ip_address"].get<std::string>().empty()) continue;
                u["ip_address"] = address;
                out[std::to_string(u["id"].get<int64_t>())] = u["pairing_token"];
            }
            s.tables[fake_tuya::kPlugsTable] =
                json::array({{{"id", kPlugId}, {"tv_id", kUnit}, {"nama", "Colokan PS 4"}, {"device_id", o.deviceId},
                              {"ip_address", "127.0.0.2"}, {"local_key", o.localKey}, {"version", "3.3"},
                              {"last_state", nullptr}}});
            return out;
        });
        for (const auto& [id, code] : codes.items()) tvs.addTv(code.get<std::string>());
        code = codes[std::to_string(kUnit)].get<std::string>();

        registerTvSubsystem();
        HeadlessOptions ho;
        ho.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(ho));
    }
    void TearDown() override {
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
        TuyaLocal::SetLanPort(TuyaLocal::kTuyaTcpPort);
        platform::setPrintBackend(nullptr);
    }

    App& app() { return h->app(); }
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    const TvUnit& unit() { return *screen()->findUnit(kUnit); }

    void signIn() {
        signInAsStaff(app(), cloud);
        app().navigate(ScreenDashboard, 0);
        // The exact messages of the rental actions are counted here; the heartbeat and the
        // resynchronisation it brings have their own tests against the same fake TVs.
        // The page comes to life in the first frame after sign-in.
        ASSERT_TRUE(runUntil([&] { return app().tv.screen != nullptr; }));
        TvScreen* page = dynamic_cast<TvScreen*>(app().tv.screen.get());
        ASSERT_NE(page, nullptr);
        page->hooks.pingRound = nullptr;
        page->raLink.pendingPings.clear();
    }
    // `stepMs` of the page's clock per frame: the replay's waits are counted in frame time.
    bool runUntil(const std::function<bool()>& done, int realMs = 30000, int stepMs = 16) {
        return h->framesUntil(done, realMs, stepMs);
    }
    // Nothing of the page in flight or waiting: replies taken, steps run, plugs switched,
    // the list reloaded.
    bool idle() {
        TvScreen* tv = screen();
        return tv && tv->unitsLoaded && !tv->unitsRequest && !tv->actionRequest && !tv->replayRequest &&
               tv->tvCallbacks.empty() && !tv->plugRequest && tv->plugQueue.empty() && tv->offlineCount == 0;
    }
    json session() {
        return cloud.withState([](FakeCloudState& s) {
            for (const json& u : s.tables[fake_tv::kUnitsTable])
                if (u["id"] == kUnit) return u["session"];
            return json();
        });
    }
    // The commands this unit's TV got, once `count` of them arrived and a moment passed for
    // any stray one.
    std::vector<FakeTvCommand> received(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tvs.commandsFor(code).size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return tvs.commandsFor(code);
    }
    static const FakeTvCommand* find(const std::vector<FakeTvCommand>& all, const std::string& action,
                                     const std::function<bool(const FakeTvCommand&)>& also = {}) {
        for (const FakeTvCommand& c : all)
            if (c.action == action && (!also || also(c))) return &c;
        return nullptr;
    }
    void expectCommon(const FakeTvCommand& c) {
        EXPECT_EQ(c.token, code);
        EXPECT_TRUE(c.strictForm) << c.target;
        EXPECT_EQ(c.param("s_customer"), "Umum");
        EXPECT_EQ(c.param("s_tv_no"), "PS 4");
        EXPECT_EQ(c.param("s_rental"), fake_accounts::kRentalName);
    }
    bool plugOn() { return plug->power("1"); }

    FakeCloud cloud;
    FakeTv tvs;
    std::unique_ptr<FakePlug> plug;
    std::string code;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(RentalEndToEnd, AWholeRentalReachesTheServiceTheTvThePlugAndThePrinter) {
    testpeers::IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    testpeers::FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend(platform::CupsPrintBackend::Options{scheduler.server()});
    platform::setPrintBackend(&backend);

    // The shop's media settings come after the unit list, so there are TVs to tell.
    cloud.inject("tv_media", "", FaultPlan().untilReleased().once());
    signIn();
    ASSERT_TRUE(runUntil([&] { return idle() && screen()->media.request; }));
    cloud.release();
    ASSERT_TRUE(runUntil([&] { return screen()->media.loaded && !screen()->media.request; }));
    ASSERT_EQ(unit().status, L"available");
    {
        // The shop's media settings arrived: every paired TV gets SETTINGS, the block alone.
        const auto got = received(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].action, "SETTINGS");
        EXPECT_EQ(got[0].keys(), kBlock);
        EXPECT_EQ(tvs.commandsFor("").size(), 0u);
        size_t paired = 0;
        for (const TvUnit& u : screen()->units) paired += u.bridgeConfigured() ? 1 : 0;
        EXPECT_EQ(tvs.commands().size(), paired);
    }
    ASSERT_TRUE(unit().hasPlug);
    ASSERT_FALSE(plugOn());

    // ---- Start with "Paket 1 Jam": TIMER for an hour, WAKE, the plug on; then the TIMER
    // again with the service's own time, after the fresh list.
    tvs.clearCommands();
    ASSERT_EQ(screen()->kirimAksi(app(), L"start", kUnit, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle() && plugOn(); }));
    EXPECT_EQ(session()["nama_paket"], "Paket 1 Jam");
    EXPECT_EQ(session()["status"], "active");
    EXPECT_EQ(unit().status, L"active");
    {
        const auto got = received(3);
        ASSERT_EQ(got.size(), 3u);
        const FakeTvCommand* timer = find(got, "TIMER", [](const FakeTvCommand& c) { return c.param("i_seconds") == "3600"; });
        ASSERT_NE(timer, nullptr);
        expectCommon(*timer);
        EXPECT_EQ(timer->keys(), keys(kCommon, {"i_seconds", "l_target_timestamp", "l_start_timestamp", "l_server_time"}, true));
        EXPECT_EQ(number(timer->param("l_target_timestamp")) - number(timer->param("l_start_timestamp")), 3600);
        EXPECT_EQ(timer->param("l_start_timestamp"), timer->param("l_server_time"));
        EXPECT_EQ(timer->param("b_ov_hidden"), "false");
        EXPECT_EQ(timer->param("s_expiry_mode"), "none");
        const FakeTvCommand* wake = find(got, "WAKE");
        ASSERT_NE(wake, nullptr);
        EXPECT_TRUE(wake->params.empty());
        const FakeTvCommand* again = find(got, "TIMER", [&](const FakeTvCommand& c) { return &c != timer; });
        ASSERT_NE(again, nullptr) << "the service's time follows the list";
        EXPECT_GE(number(again->param("i_seconds")), 3500);
        EXPECT_LE(number(again->param("i_seconds")), 3600);
        EXPECT_EQ(screen()->pendingTimerPush, 0);
    }

    // ---- Extend by another "Paket 1 Jam": the new total goes to the TV.
    tvs.clearCommands();
    ASSERT_EQ(screen()->kirimAksi(app(), L"extend", kUnit, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(session()["total_bayar"], 20000);
    {
        const auto got = received(2);
        ASSERT_EQ(got.size(), 2u);
        for (const FakeTvCommand& c : got) {
            EXPECT_EQ(c.action, "TIMER");
            expectCommon(c);
            EXPECT_GE(number(c.param("i_seconds")), 7000);
            EXPECT_LE(number(c.param("i_seconds")), 7200);
        }
    }

    // ---- Pause: PAUSE with the time left, without the overlay block.
    tvs.clearCommands();
    ASSERT_EQ(screen()->kirimAksi(app(), L"pause", kUnit, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(session()["status"], "paused");
    int64_t left = 0;
    {
        const auto got = received(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].action, "PAUSE");
        expectCommon(got[0]);
        EXPECT_EQ(got[0].keys(), keys(kCommon, {"i_seconds", "l_server_time"}, false));
        left = number(got[0].param("i_seconds"));
        EXPECT_GE(left, 7000);
        EXPECT_EQ(session()["paused_left"], left) << "the service froze what the TV froze";
    }
    EXPECT_EQ(screen()->raLink.bridgeSignatures[kUnit], L"paused|f");

    // ---- Resume: RESUME from the frozen time, then the service's TIMER.
    tvs.clearCommands();
    ASSERT_EQ(screen()->kirimAksi(app(), L"resume", kUnit, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(session()["status"], "active");
    {
        const auto got = received(2);
        ASSERT_EQ(got.size(), 2u);
        const FakeTvCommand* resume = find(got, "RESUME");
        ASSERT_NE(resume, nullptr);
        expectCommon(*resume);
        EXPECT_EQ(resume->keys(),
                  keys(kCommon, {"i_seconds", "l_target_timestamp", "l_start_timestamp", "l_server_time"}, true));
        EXPECT_EQ(number(resume->param("i_seconds")), left);
        EXPECT_EQ(number(resume->param("l_target_timestamp")) - number(resume->param("l_start_timestamp")), left);
        EXPECT_NE(find(got, "TIMER"), nullptr);
    }
    EXPECT_EQ(screen()->raLink.bridgeSignatures[kUnit], L"active|f");

    // ---- Stop and pay 20,000 in cash with 50.000 handed over, receipt printed: STOP and
    // SLEEP, the plug off, change on paper.
    tvs.clearCommands();
    ASSERT_EQ(unit().amountDue(), 20000);
    screen()->cashInput.text = L"50.000";
    screen()->printAfterStop = true;
    ASSERT_EQ(screen()->selesaiSewa(app(), kUnit, "Cash"), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle() && !plugOn() && !printer.keptDocuments().empty(); }));
    EXPECT_TRUE(session().is_null());
    EXPECT_EQ(unit().status, L"available");
    const json trx = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kTransactionsTable].back(); });
    EXPECT_EQ(trx["tv_id"], kUnit);
    EXPECT_EQ(trx["total_bayar"], 20000);
    EXPECT_EQ(trx["payment_method"], "Cash");
    EXPECT_EQ(trx["cash_received"], 50000);
    {
        const auto got = received(2);
        ASSERT_EQ(got.size(), 2u);
        const FakeTvCommand* stop = find(got, "STOP");
        ASSERT_NE(stop, nullptr);
        expectCommon(*stop);
        EXPECT_EQ(stop->keys(), kCommon);
        const FakeTvCommand* sleep = find(got, "SLEEP");
        ASSERT_NE(sleep, nullptr);
        EXPECT_TRUE(sleep->params.empty());
    }
    const std::vector<std::string> docs = printer.keptDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(testpeers::readWholeFile(docs[0]),
              "RILO BILLING\r\nTransaksi #" + std::to_string(trx["trx_id"].get<int64_t>()) +
                  "\r\nUnit: PS 4\r\nTOTAL: Rp 20.000\r\nTUNAI: Rp 50.000\r\nKEMBALI: Rp 30.000\r\n"
                  "Terima kasih telah bermain di rental kami!\r\n\r\n\r\n");

    // Only this unit's TV was told anything.
    for (const FakeTvCommand& c : tvs.commands()) EXPECT_EQ(c.token, code) << c.action;
}

TEST_F(RentalEndToEnd, WithTheServiceDownTheTvAndPlugFollowAtOnceAndTheReceiptPrintsAtTheReplay) {
    testpeers::IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    testpeers::FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend(platform::CupsPrintBackend::Options{scheduler.server()});
    platform::setPrintBackend(&backend);

    signIn();
    ASSERT_TRUE(runUntil([&] { return idle() && screen()->media.loaded && !screen()->media.request; }));
    cloud.inject("sewa", "", FaultPlan::html(502));

    // The start waits in the queue; the TV and the plug do not wait for the service.
    tvs.clearCommands();
    ASSERT_EQ(screen()->kirimAksi(app(), L"start", kUnit, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] {
        return !screen()->actionRequest && screen()->tvCallbacks.empty() && !screen()->plugRequest && plugOn();
    }));
    EXPECT_EQ(OfflineQueue::Count(), 1);
    EXPECT_EQ(unit().status, L"active") << "shown at once";
    {
        const auto got = received(2);
        EXPECT_NE(find(got, "TIMER", [](const FakeTvCommand& c) { return c.param("i_seconds") == "3600"; }), nullptr);
        EXPECT_NE(find(got, "WAKE"), nullptr);
    }

    // The stop with its receipt waits behind it: the TV sleeps, the plug goes off, no paper yet.
    tvs.clearCommands();
    screen()->cashInput.text = L"10000";
    screen()->printAfterStop = true;
    ASSERT_EQ(screen()->selesaiSewa(app(), kUnit, "Cash"), SubmitOutcome::Waiting);
    ASSERT_TRUE(runUntil([&] { return !screen()->plugRequest && screen()->plugQueue.empty() && !plugOn(); }));
    EXPECT_EQ(OfflineQueue::Count(), 2);
    {
        const auto got = received(2);
        EXPECT_NE(find(got, "STOP"), nullptr);
        EXPECT_NE(find(got, "SLEEP"), nullptr);
    }
    EXPECT_TRUE(printer.keptDocuments().empty());

    // Back online: both replayed in order, the receipt printed from the queued body.
    cloud.clearFaults();
    ASSERT_TRUE(runUntil([&] { return idle() && !printer.keptDocuments().empty(); }, 60000, 250));
    EXPECT_TRUE(session().is_null());
    const json trx = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kTransactionsTable].back(); });
    EXPECT_EQ(trx["cash_received"], 10000);
    const std::string doc = testpeers::readWholeFile(printer.keptDocuments().at(0));
    EXPECT_EQ(doc, "RILO BILLING\r\nTransaksi #" + std::to_string(trx["trx_id"].get<int64_t>()) +
                       "\r\nUnit: PS 4\r\nTOTAL: Rp 10.000\r\nTUNAI: Rp 10.000\r\nKEMBALI: Rp 0\r\n"
                       "Terima kasih telah bermain di rental kami!\r\n\r\n\r\n");
    EXPECT_EQ(printer.keptDocuments().size(), 1u) << "printed once";
}

TEST_F(RentalEndToEnd, PlugJobsRunOneAfterTheOtherAndSilentOrPluglessOutcomesSayNothing) {
    // A second plug, on "PS 8", behind the same port on 127.0.0.3.
    FakePlugOptions o;
    o.bindAddress = platform::kIpv4Loopback + 2;
    o.port = plug->port();
    o.deviceId = "bf31c0ffee00000000bb";
    FakePlug second(o);
    ASSERT_TRUE(second.start());
    cloud.withState([&](FakeCloudState& s) {
        s.tables[fake_tuya::kPlugsTable].push_back({{"id", 81}, {"tv_id", 8}, {"nama", "Colokan PS 8"},
                                                    {"device_id", o.deviceId}, {"ip_address", "127.0.0.3"},
                                                    {"local_key", o.localKey}, {"version", "3.3"},
                                                    {"last_state", nullptr}});
        return 0;
    });
    signIn();
    ASSERT_TRUE(runUntil([&] { return idle(); }));

    // Two requests in one frame: the second waits for the first's reply.
    TvScreen& tv = *screen();
    tv.queuePlugPower(app(), kUnit, true, false);
    tv.queuePlugPower(app(), 8, true, false);
    EXPECT_TRUE(tv.plugRequest);
    ASSERT_EQ(tv.plugQueue.size(), 1u);
    EXPECT_EQ(tv.plugQueue[0].tvId, 8);
    EXPECT_EQ(tv.plugCurrent.tvId, kUnit);
    ASSERT_TRUE(runUntil([&] { return !tv.plugRequest && tv.plugQueue.empty() && plugOn() && second.power("1"); }));
    const json reports = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tuya::kReportsTable]; });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["items"][0]["id"], kPlugId);
    EXPECT_EQ(reports[1]["items"][0]["id"], 81) << "switched in the order asked";
    EXPECT_EQ(app().toasts.text, L"Colokan Colokan PS 8 dinyalakan (LAN)");

    // A unit without a plug, and a silent switch that fails: nothing is said.
    app().toast(L"sebelumnya", false);
    tv.queuePlugPower(app(), 9, false, false);
    ASSERT_TRUE(runUntil([&] { return !tv.plugRequest; }));
    EXPECT_EQ(app().toasts.text, L"sebelumnya");
    second.stop();
    tv.plugQueue.push_back({8, false, true});
    tv.queuePlugPower(app(), 0, true, false);  // no unit: nothing queued
    EXPECT_EQ(tv.plugQueue.size(), 1u);
    AppTvActionHost host(app(), tv);
    tv.pumpPlugQueue(host);
    ASSERT_TRUE(runUntil([&] { return !tv.plugRequest; }, 60000));
    EXPECT_EQ(app().toasts.text, L"sebelumnya");
    EXPECT_TRUE(second.power("1")) << "it never heard the switch";
}
