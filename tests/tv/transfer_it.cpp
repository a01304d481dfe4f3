// Moving a session and selling F&B onto a running bill, against the fake cloud's shop, one
// fake RA Rerada TV for every paired unit and two fake Tuya plugs: the move's TV and plug
// steps follow only the service's yes, the new TV gets the session's time, and F&B sold onto
// a bill reaches the amount due and the receipt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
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
#include "tv/bill_dialog_layout.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

// Seeded shop: "PS 1" runs a fixed session for Budi Santoso, "PS 6" open billing for Yoga
// Saputra; "PS 4" and "PS 8" are free. All four are paired; PS 1 and PS 4 get a plug.
constexpr int64_t kFixed = 1;
constexpr int64_t kOpen = 6;
constexpr int64_t kFree = 4;
constexpr int64_t kFree2 = 8;

// An empty text becomes -1, because std::stoll throws on it and a failed expectation tells more
// than an exception.
int64_t number(const std::string& text) { return text.empty() ? -1 : std::stoll(text); }

// Holds the fakes and a headless app talking to them. Each test calls signIn() first, acts on the
// TV page, runs frames until idle(), and then compares three views: the requests and tables in the
// fake cloud, the commands each fake TV got, and the power state of the plugs.
class MoveAndBill : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the app is built, so that SDL picks its dummy driver and needs no sound
        // device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(tvs.ok());
        setServerClockOffset(0);

        FakePlugOptions a;
        a.bindAddress = platform::kIpv4Loopback + 1;  // 127.0.0.2
        a.deviceId = "bf31c0ffee00000000a1";
        fixedPlug = std::make_unique<FakePlug>(a);
        ASSERT_TRUE(fixedPlug->start());
        // A copy, so both plugs share every option that is not set again below.
        FakePlugOptions b = a;
        b.bindAddress = platform::kIpv4Loopback + 2;  // 127.0.0.3, same port
        // TuyaLocal takes a single LAN port for all plugs, so the second plug has to listen on the
        // port the first one got. That is known only after the first has started, and only the
        // loopback addresses tell the two apart.
        b.port = fixedPlug->port();
        b.deviceId = "bf31c0ffee00000000b4";
        freePlug = std::make_unique<FakePlug>(b);
        ASSERT_TRUE(freePlug->start());
        // Gives the plugs opposite states to begin with, so a move has to flip both and a refused
        // one has to leave both as they were.
        fixedPlug->setPower("1", true);  // the running session's console is on
        TuyaLocal::SetLanPort(fixedPlug->port());

        const std::string address = toUtf8(tvs.address());
        // Points the paired units at the fake TVs and returns their pairing tokens by unit id. The
        // ids become strings because JSON object keys are strings; the loop below turns them back
        // into numbers.
        const json codes = cloud.withState([&](FakeCloudState& s) {
            json out = json::object();
            for (json& u : s.tables[fake_tv::kUnitsTable]) {
                // A unit without an address stays unlinked and gets no fake TV.
                if (u["ip_address"].get<std::string>().empty()) continue;
                // All paired units share one address, so a command can be traced to its unit only
                // by its pairing token.
                u["ip_address"] = address;
                out[std::to_string(u["id"].get<int64_t>())] = u["pairing_token"];
            }
            json plugs = json::array();
            // The plug ids follow from the unit ids by 10 * id + 1: unit 1 gets plug 11 and unit 4
            // gets plug 41. Each row carries the same device id and key as the fake plug it
            // describes.
            for (const auto& [id, o] : {std::pair<int64_t, const FakePlugOptions*>{kFixed, &a}, {kFree, &b}})
                plugs.push_back({{"id", 10 * id + 1}, {"tv_id", id}, {"nama", "Colokan " + std::to_string(id)},
                                 {"device_id", o->deviceId},
                                 {"ip_address", id == kFixed ? "127.0.0.2" : "127.0.0.3"},
                                 {"local_key", o->localKey}, {"version", "3.3"}, {"last_state", nullptr}});
            s.tables[fake_tuya::kPlugsTable] = plugs;
            return out;
        });
        for (const auto& [id, code] : codes.items()) {
            tvs.addTv(code.get<std::string>());
            codeOf[std::stoll(id)] = code.get<std::string>();
        }

        // The TV page has to be registered before the app is built; TearDown() clears the makers
        // again once the app is gone.
        registerTvSubsystem();
        HeadlessOptions ho;
        ho.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(ho));
    }
    void TearDown() override {
        // The app goes first, while the settings it ran with still stand. The clock offset, plug
        // port and print backend are process-wide and would otherwise leak into the next test.
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
        TuyaLocal::SetLanPort(TuyaLocal::kTuyaTcpPort);
        // The receipt test installs a pointer to a backend that is its own local object, so it
        // must not stay installed.
        platform::setPrintBackend(nullptr);
    }

    App& app() { return h->app(); }
    // Dereferences the cast unchecked, so it may be used only once the page exists, which signIn()
    // waits for.
    TvScreen& tv() { return *dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    // The id must be in the list. Ask again after an action instead of keeping the reference,
    // since the list is reloaded; the tests copy the numbers they need beforehand.
    const TvUnit& unit(int64_t id) { return *tv().findUnit(id); }

    // Leaves the page loaded, quiet and with no recorded commands, so the exact counts in the
    // tests start from zero.
    void signIn() {
        signInAsStaff(app(), cloud);
        app().navigate(ScreenDashboard, 0);
        // The exact messages of the rental actions are counted here; the heartbeat and the
        // resynchronisation it brings have their own tests against the same fake TVs.
        // The page comes to life in the first frame after sign-in.
        ASSERT_TRUE(runUntil([&] { return app().tv.screen != nullptr; }));
        TvScreen* page = dynamic_cast<TvScreen*>(app().tv.screen.get());
        ASSERT_NE(page, nullptr);
        // Without the ping round no new heartbeat starts, and clearing the pending pings drops any
        // that the first frame began. Either could otherwise add commands to the ones counted.
        page->hooks.pingRound = nullptr;
        page->raLink.pendingPings.clear();
        ASSERT_TRUE(runUntil([&] { return idle() && tv().media.loaded && !tv().media.request; }));
        tvs.clearCommands();
    }
    bool runUntil(const std::function<bool()>& done, int realMs = 30000) {
        return h->framesUntil(done, realMs);
    }
    // True when the list is loaded and no request, TV callback, queued plug switch or side command
    // is outstanding. It can be polled from the first frame, as it is false while there is no
    // page. It says that work has ended, not that it succeeded, so the tests check the outcome
    // separately.
    bool idle() {
        TvScreen* s = dynamic_cast<TvScreen*>(app().tv.screen.get());
        return s && s->unitsLoaded && !s->unitsRequest && !s->actionRequest && !s->replayRequest &&
               s->tvCallbacks.empty() && !s->plugRequest && s->plugQueue.empty() && s->sideCommandRequests.empty();
    }
    // Returns a copy of the session as the service holds it. JSON null means the unit has none,
    // but an unknown id gives null too.
    json session(int64_t id) {
        return cloud.withState([id](FakeCloudState& s) {
            for (const json& u : s.tables[fake_tv::kUnitsTable])
                if (u["id"] == id) return u["session"];
            return json();
        });
    }
    // The commands one TV got, once `count` arrived and a moment passed for any stray one.
    std::vector<FakeTvCommand> received(int64_t id, size_t count) {
        // Running out of time is no failure here: whatever has arrived is returned, and the
        // caller's check on the size or on find() reports the gap.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (tvs.commandsFor(codeOf[id]).size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return tvs.commandsFor(codeOf[id]);
    }
    // Gives the first command with that action, or null. The pointer leads into the vector passed
    // in, so that vector must outlive it; a temporary will do only for a comparison with null in
    // the same expression.
    static const FakeTvCommand* find(const std::vector<FakeTvCommand>& all, const std::string& action) {
        for (const FakeTvCommand& c : all)
            if (c.action == action) return &c;
        return nullptr;
    }
    // Sets the dialog state by hand, without a press. The source unit has to be stored here
    // because pindahUnit() is given only the target.
    void openMoveDialog(int64_t from) {
        tv().dialogType = static_cast<int>(UnitDialogKind::MoveUnit);
        tv().dialogUnitId = from;
    }
    json tableOf(const char* name) {
        return cloud.withState([name](FakeCloudState& s) { return s.tables[name]; });
    }

    // Members are destroyed in reverse order, so the fakes outlive the app even if TearDown() did
    // not reset it.
    FakeCloud cloud;
    FakeTv tvs;
    std::unique_ptr<FakePlug> fixedPlug, freePlug;
    std::map<int64_t, std::string> codeOf;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(MoveAndBill, AnAcceptedMoveHandsTheFixedSessionToTheNewTvAndPlug) {
    signIn();
    ASSERT_EQ(unit(kFixed).status, L"active");
    const int32_t left = unit(kFixed).remainingSeconds();
    // Enough time left that the session cannot run out during the test, and that the lower bound
    // of left - 60 further down stays well above zero.
    ASSERT_GT(left, 2000);

    openMoveDialog(kFixed);
    tv().pindahUnit(app(), kFree);
    EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::None));
    // The plugs' own power state is part of the condition, since idle() does not tell which way
    // they were switched.
    ASSERT_TRUE(runUntil([&] { return idle() && !fixedPlug->power("1") && freePlug->power("1"); }));

    const auto moves = cloud.requestsTo("sewa", "pindah");
    ASSERT_EQ(moves.size(), 1u);
    // The client uid differs from one request to the next, so it is removed before the exact text
    // is compared.
    EXPECT_EQ(bodyWithoutClientUid(moves[0].body), R"({"from_tv_id":1,"to_tv_id":4})");
    EXPECT_TRUE(session(kFixed).is_null());
    EXPECT_EQ(session(kFree)["nama_pelanggan"], "Budi Santoso");
    EXPECT_EQ(unit(kFree).status, L"active") << "the list was reloaded";
    EXPECT_EQ(unit(kFixed).status, L"available");

    // Exactly two commands, STOP and SLEEP. They are looked up by action, so the test does not
    // depend on the order they arrive in.
    const auto old = received(kFixed, 2);
    ASSERT_EQ(old.size(), 2u);
    const FakeTvCommand* stop = find(old, "STOP");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->param("s_customer"), "Budi Santoso");
    EXPECT_EQ(stop->param("s_tv_no"), "PS 1");
    EXPECT_NE(find(old, "SLEEP"), nullptr);

    // TIMER at the move, WAKE, and the service's own time after the reload.
    const auto fresh = received(kFree, 3);
    ASSERT_EQ(fresh.size(), 3u);
    const FakeTvCommand* timer = find(fresh, "TIMER");
    ASSERT_NE(timer, nullptr);
    const std::vector<std::string> head = {"s_customer",        "s_tv_no",           "s_rental",     "i_seconds",
                                           "l_target_timestamp", "l_start_timestamp", "l_server_time"};
    const std::vector<std::string> keys = timer->keys();
    ASSERT_GE(keys.size(), head.size());
    // Only the first seven keys and their order are fixed; further keys may follow them.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
    EXPECT_EQ(timer->param("s_customer"), "Budi Santoso");
    EXPECT_EQ(timer->param("s_tv_no"), "PS 4");
    EXPECT_EQ(timer->param("s_rental"), fake_accounts::kRentalName);
    const int64_t seconds = number(timer->param("i_seconds"));
    // The countdown goes on while the test runs, so the new TV may get a little less than was read
    // before the move, never more. With 2100 s left, anything from 2040 to 2100 passes.
    EXPECT_LE(seconds, left);
    EXPECT_GE(seconds, left - 60);
    // The two timestamps must span exactly the seconds sent, so a TV gets the same end whether it
    // uses the duration or the target.
    EXPECT_EQ(number(timer->param("l_target_timestamp")) - number(timer->param("l_start_timestamp")), seconds);
    EXPECT_NE(find(fresh, "WAKE"), nullptr);
    EXPECT_EQ(tv().pendingTimerPush, 0) << "the service's time went out after the list";
}

TEST_F(MoveAndBill, AMovedOpenBillCountsOnFromItsStart) {
    signIn();
    ASSERT_TRUE(unit(kOpen).open);
    const int64_t started = unit(kOpen).openStart;
    ASSERT_GT(started, 0);

    openMoveDialog(kOpen);
    tv().pindahUnit(app(), kFree2);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    ASSERT_EQ(cloud.requestsTo("sewa", "pindah").size(), 1u);

    const auto fresh = received(kFree2, 2);
    const FakeTvCommand* timer = find(fresh, "TIMER");
    ASSERT_NE(timer, nullptr);
    // An open bill has no end to count down to: zero minutes, no i_seconds, and the original start
    // time, from which the time already played follows.
    EXPECT_EQ(timer->param("i_minutes"), "0");
    EXPECT_EQ(number(timer->param("l_start_timestamp")), started);
    EXPECT_EQ(timer->param("s_paket"), "Open Bill");
    EXPECT_EQ(timer->param("s_tv_no"), "PS 8");
    EXPECT_EQ(timer->param("s_customer"), "Yoga Saputra");
    EXPECT_FALSE(timer->has("i_seconds"));
    EXPECT_NE(find(fresh, "WAKE"), nullptr);
    EXPECT_EQ(unit(kFree2).status, L"active");
    EXPECT_TRUE(unit(kFree2).open);
}

TEST_F(MoveAndBill, ARefusedOrFailedMoveSwitchesNothing) {
    signIn();
    struct Case {
        const char* what;
        FaultPlan fault;
        // Null where only the error flag is checked and not the wording.
        const wchar_t* toast;
    };
    const Case cases[] = {
        {"refused", FaultPlan::refuseWith(409, "Unit tujuan sedang dipakai."), L"Unit tujuan sedang dipakai."},
        {"gateway down", FaultPlan::html(502), nullptr},
        {"no answer", FaultPlan::closeWithoutAnswer(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.inject("sewa", "pindah", c.fault);
        tvs.clearCommands();
        openMoveDialog(kFixed);
        tv().pindahUnit(app(), kFree);
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        EXPECT_TRUE(app().toasts.isError);
        if (c.toast) {
            EXPECT_EQ(app().toasts.text, c.toast);
        }
        // Leaves time for a wrongly sent command to arrive; checked at once, the list could be
        // empty merely because it was early.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(tvs.commands().empty()) << tvs.commands().front().action;
        EXPECT_TRUE(fixedPlug->power("1"));
        EXPECT_FALSE(freePlug->power("1"));
        EXPECT_TRUE(tableOf(fake_tuya::kReportsTable).empty());
        EXPECT_EQ(session(kFixed)["nama_pelanggan"], "Budi Santoso");
        EXPECT_TRUE(OfflineQueue::Load().empty()) << "a move never goes to the queue";
        // Faults are removed so that the next case meets only its own.
        cloud.clearFaults();
    }
}

TEST_F(MoveAndBill, MovesAndBillSalesWaitForTheOfflineQueue) {
    signIn();
    // A start of the free unit that the service has not received yet.
    cloud.inject("sewa", "start", FaultPlan::html(502));
    ASSERT_EQ(tv().kirimAksi(app(), L"start", kFree2, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    // Waits for less than idle() does, because idle() also asks for no replay, and the start now
    // in the queue cannot get through while the fault stands.
    ASSERT_TRUE(runUntil([&] { return !tv().actionRequest && tv().tvCallbacks.empty(); }));
    ASSERT_EQ(OfflineQueue::Count(), 1);
    cloud.clearRequests();

    openMoveDialog(kFree2);
    tv().pindahUnit(app(), kFree);
    EXPECT_EQ(app().toasts.text, L"Tunggu sinkronisasi antrean offline.");
    EXPECT_TRUE(app().toasts.isError);
    // Opened by hand so that the check below can show that the refusal leaves it open.
    tv().dialogType = static_cast<int>(UnitDialogKind::AddFnb);
    tv().fnbQtyInput.text = L"1";
    tv().tambahFnb(app(), kFree2, 1);
    EXPECT_EQ(app().toasts.text, L"Tunggu sinkronisasi antrean offline.");
    EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::AddFnb)) << "the dialog stays for a retry";
    // No frame has run since the calls, so this shows that both were turned down on the spot,
    // before anything was sent.
    EXPECT_FALSE(tv().actionRequest);
    EXPECT_TRUE(cloud.requestsTo("sewa", "pindah").empty());
    EXPECT_TRUE(cloud.requestsTo("fnb", "jual").empty());

    // Synced: the sale goes through.
    cloud.clearFaults();
    // Both parts are needed: an empty queue alone could still leave the list reload running. The
    // longer limit leaves room for the page to replay the start in its own time.
    ASSERT_TRUE(runUntil([&] { return idle() && OfflineQueue::Count() == 0; }, 60000));
    tv().tambahFnb(app(), kFree2, 1);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(cloud.requestsTo("fnb", "jual").size(), 1u);
}

TEST_F(MoveAndBill, FnbOnABillReachesTheAmountDueAndTheReceipt) {
    testpeers::IppEvePrinter printer;
    ASSERT_TRUE(printer.running()) << printer.failure();
    // The print job goes from the backend to this scheduler's queue and on to the printer, which
    // keeps the document. All three are locals and must live until the document has been read.
    testpeers::FakeIppScheduler scheduler("Kasir_Depan", printer.uri());
    platform::CupsPrintBackend backend(platform::CupsPrintBackend::Options{scheduler.server()});
    platform::setPrintBackend(&backend);
    signIn();
    const int64_t before = unit(kFixed).amountDue();

    // Three "Kopi Susu Gula Aren" (15,000), then the same sale again: two sales, two keys.
    for (int i = 0; i < 2; ++i) {
        tv().dialogType = static_cast<int>(UnitDialogKind::AddFnb);
        // Two sales of 3 x 15,000 make 90,000, the amount expected below.
        tv().fnbQtyInput.text = L"3";
        tv().tambahFnb(app(), kFixed, 2);
        EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::None));
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        EXPECT_FALSE(app().toasts.isError) << toUtf8(app().toasts.text);
    }
    const auto sales = cloud.requestsTo("fnb", "jual");
    ASSERT_EQ(sales.size(), 2u);
    for (const auto& sale : sales)
        EXPECT_EQ(bodyWithoutClientUid(sale.body), R"({"id":2,"qty":3,"tv_id":1,"bayar_sekarang":false})");
    const json recorded = tableOf(fake_fnb::kBillSalesTable);
    ASSERT_EQ(recorded.size(), 2u);
    // The two bodies are alike except for this key, which is what marks the second as a new sale
    // and not a repeat of the first.
    EXPECT_NE(recorded[0]["client_uid"], recorded[1]["client_uid"]);

    EXPECT_EQ(unit(kFixed).fnbTotal, 90000);
    EXPECT_EQ(unit(kFixed).fnbSummary, L"Kopi Susu Gula Aren x3, Kopi Susu Gula Aren x3");
    EXPECT_EQ(unit(kFixed).amountDue(), before + 90000);

    tv().cashInput.text = L"200.000";
    tv().printAfterStop = true;
    ASSERT_EQ(tv().selesaiSewa(app(), kFixed, "Cash"), SubmitOutcome::Posted);
    // The document is waited for as well, because idle() does not cover printing.
    ASSERT_TRUE(runUntil([&] { return idle() && !printer.keptDocuments().empty(); }));
    const std::string doc = testpeers::readWholeFile(printer.keptDocuments().at(0));
    // The 90,000 of F&B is contained in this total, which leaves 10,000 for the rest of the bill.
    EXPECT_NE(doc.find("TOTAL: Rp 100.000"), std::string::npos) << doc;
}

// The cashier's own path: the card's "Pindah" and "+F&B" buttons open the dialogs, and presses
// at the places the dialogs drew move the session and sell onto its bill.
TEST_F(MoveAndBill, TheCardButtonsDialogsMoveTheSessionAndSellOntoItsBill) {
    signIn();
    app().navigate(ScreenTv, 0);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    tvs.clearCommands();
    // Presses the centre of a rectangle through the page's own mouse hook, so the dialog's hit
    // test decides what happens.
    const auto pressAt = [&](const Rect& r) {
        return tv().hooks.dialogMouseDown(tv(), app(), Vec2(r.centerX(), r.centerY()));
    };
    // Ids and rectangles are parallel lists, so the loop stops at the shorter one. Nothing is
    // returned for a row that is absent or not drawn yet, which lets a wait poll it.
    const auto rowOf = [&](int64_t id) -> std::optional<Rect> {
        for (size_t i = 0; i < tv().dialogRowIds.size() && i < tv().dialogRowRects.size(); ++i)
            if (tv().dialogRowIds[i] == id) return tv().dialogRowRects[i];
        return std::nullopt;
    };

    tv().cardAction(app(), CardHit{Rect(), HitMove, kFixed, Rect()});
    ASSERT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::MoveUnit));
    // The rectangles are used only once the opening animation is done and the row exists, so the
    // press lands where the row finally stands.
    ASSERT_TRUE(runUntil([&] { return tv().dialogAnim.done && rowOf(kFree).has_value(); }));
    EXPECT_FALSE(rowOf(kOpen).has_value()) << "a running unit is no target";
    pressAt(*rowOf(kFree));
    EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::None));
    ASSERT_TRUE(runUntil([&] { return idle() && freePlug->power("1"); }));
    EXPECT_TRUE(session(kFixed).is_null());
    EXPECT_EQ(session(kFree)["nama_pelanggan"], "Budi Santoso");
    EXPECT_NE(find(received(kFixed, 2), "STOP"), nullptr);
    EXPECT_NE(find(received(kFree, 2), "TIMER"), nullptr);

    // Two sales onto the moved session: two Kopi Susu Gula Aren (15,000), one Es Teh Manis (8,000).
    const int64_t due = unit(kFree).amountDue();
    struct Sale {
        int64_t item;
        // The quantity starts at 1 and each press on plus adds one: one press sells 2 x 15,000,
        // none sells 1 x 8,000, together the 38,000 checked at the end.
        int pluses;
    };
    for (const Sale& sale : {Sale{2, 1}, Sale{1, 0}}) {
        SCOPED_TRACE(sale.item);
        tv().cardAction(app(), CardHit{Rect(), HitAddFnb, kFree, Rect()});
        ASSERT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::AddFnb));
        ASSERT_TRUE(runUntil([&] { return tv().dialogAnim.done && rowOf(sale.item).has_value(); }));
        // Computed from the renderer's current size, so that the plus button is pressed where the
        // dialog has it.
        const FnbDialogLayout l = fnbDialogLayout(app().renderer.width(), app().renderer.height(), 1);
        for (int i = 0; i < sale.pluses; ++i) pressAt(l.plusButton);
        pressAt(*rowOf(sale.item));
        EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::None));
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        EXPECT_FALSE(app().toasts.isError) << toUtf8(app().toasts.text);
    }
    const auto sales = cloud.requestsTo("fnb", "jual");
    ASSERT_EQ(sales.size(), 2u);
    EXPECT_EQ(bodyWithoutClientUid(sales[0].body), R"({"id":2,"qty":2,"tv_id":4,"bayar_sekarang":false})");
    EXPECT_EQ(bodyWithoutClientUid(sales[1].body), R"({"id":1,"qty":1,"tv_id":4,"bayar_sekarang":false})");
    // The same sum is checked in the service's session, in the reloaded list and in the amount
    // due, so a sale lost between any two of them shows up.
    EXPECT_EQ(session(kFree)["fnb_total"], 38000);
    EXPECT_EQ(unit(kFree).fnbTotal, 38000) << "the list after the sale";
    EXPECT_EQ(unit(kFree).amountDue(), due + 38000);
}
