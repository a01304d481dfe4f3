// The TV page's unit dialogs against the loopback fake cloud and one fake RA Rerada TV for
// every paired unit, driven as the cashier drives them (card buttons, presses where the
// dialogs drew, typed keys): what reached the service and the TVs is what is checked.
//   - a member-balance start charges only the member highlighted on the screen;
//   - a receipt prints only for the stop that asked for it, never for a later one;
//   - "Selesai" on a session with nothing to collect asks once before it ends anything;
//   - the unit editor's pairing search ends with the editor;
//   - one unit's overlay hide and show reach its TV in the order they were pressed;
//   - an F&B quantity is capped by the plus button's reach and the item's stock;
//   - the cash field's pre-filled amount is replaced by the first digit typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "platform/input.h"
#include "support/fake_cloud.h"
#include "support/fake_tv.h"
#include "foundation/format.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/bill_dialog_layout.h"
#include "tv/fnb_sale_quantity.h"
#include "tv/payment_method_row.h"
#include "tv/server_clock.h"
#include "tv/tv_discovery.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/text_input.h"

namespace {

using nlohmann::json;
namespace vk = platform::vk;

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;  // 127.255.255.255

Vec2 mid(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// Seeded shop (tests/support/fake_cloud_tv.cpp): PS 1 runs a pay-later hour for Budi
// Santoso, PS 2 a prepaid session, PS 5 carries F&B, PS 10 is paid from a member's time,
// VIP 1 carries F&B; PS 4, PS 8 and VIP 2 are free. Members: Budi Santoso (id 1, 240 min),
// Rina Amelia (id 2, 150 min).
constexpr int64_t kPs1 = 1, kPs2 = 2, kPs4 = 4, kPs5 = 5, kPs8 = 8, kPs9 = 9, kPs10 = 10, kVip1 = 13, kVip2 = 14;

class DialogGuards : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        ASSERT_TRUE(tvs.ok());
        savedDiscovery = tvDiscoveryConfig();
        setServerClockOffset(0);
        const std::string address = toUtf8(tvs.address());
        const json codes = cloud.withState([&](FakeCloudState& s) {
            json out = json::object();
            for (json& u : s.tables[fake_tv::kUnitsTable]) {
                if (u["ip_address"].get<std::string>().empty()) continue;
                u["ip_address"] = address;
                out[std::to_string(u["id"].get<int64_t>())] = u["pairing_token"];
            }
            return out;
        });
        for (const auto& [id, code] : codes.items()) {
            tvs.addTv(code.get<std::string>());
            codeOf[std::stoll(id)] = code.get<std::string>();
        }
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
    }
    void TearDown() override {
        setClipboardReader(nullptr);
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
        setTvDiscoveryConfig(savedDiscovery);
    }

    App& app() { return h->app(); }
    TvScreen& tv() { return *dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    TvUnit& unit(int64_t id) { return *tv().findUnit(id); }
    float sw() { return app().renderer.width(); }
    float sh() { return app().renderer.height(); }
    bool runUntil(const std::function<bool()>& done, int realMs = 30000) { return h->framesUntil(done, realMs); }
    bool idle() {
        TvScreen* s = dynamic_cast<TvScreen*>(app().tv.screen.get());
        return s && s->unitsLoaded && !s->unitsRequest && !s->actionRequest && !s->replayRequest &&
               s->tvCallbacks.empty() && !s->plugRequest && s->plugQueue.empty();
    }

    // Signed in with the unit editor's right, on the TV page, the heartbeat kept out of the
    // TVs' logs.
    void openThePage() {
        signInAsStaff(app(), cloud, {"kelola_unit_tv"});
        app().navigate(ScreenTv, 0);
        ASSERT_TRUE(runUntil([&] { return app().tv.screen != nullptr; }));
        tv().hooks.pingRound = nullptr;
        ASSERT_TRUE(runUntil([&] { return idle() && app().transition.done && !tv().categories.empty(); }));
        tv().raLink.pendingPings.clear();
        tvs.clearCommands();
        cloud.clearRequests();
    }
    void card(int64_t id, int kind) { tv().cardAction(app(), CardHit{Rect(), kind, id}); }
    bool press(const Rect& r) { return tv().hooks.dialogMouseDown(tv(), app(), Vec2(r.centerX(), r.centerY())); }
    void key(int code, bool ctrl = false) { tv().hooks.dialogKey(tv(), app(), code, ctrl, false); }
    void type(const std::wstring& text) {
        for (wchar_t c : text) tv().hooks.dialogChar(tv(), app(), c);
    }
    int dialog() { return tv().dialogType; }
    std::optional<Rect> rowOf(const std::vector<Rect>& rects, const std::vector<int64_t>& ids, int64_t id) {
        for (size_t i = 0; i < ids.size() && i < rects.size(); ++i)
            if (ids[i] == id) return rects[i];
        return std::nullopt;
    }
    std::vector<json> bodies(const char* endpoint, const char* action) {
        std::vector<json> out;
        for (const FakeCloudRequest& r : cloud.requestsTo(endpoint, action)) out.push_back(json::parse(r.body));
        return out;
    }
    json session(int64_t id) {
        return cloud.withState([id](FakeCloudState& s) {
            for (const json& u : s.tables[fake_tv::kUnitsTable])
                if (u["id"] == id) return u["session"];
            return json();
        });
    }
    PaymentStepLayout paymentLayout() {
        const bool member = tv().paymentTiming == static_cast<int>(PaymentTiming::MemberBalance);
        const size_t shown = member ? tv().membersShown().size() : 0;
        return paymentStepLayout(tv().paymentTiming, shown, !member && !tv().voucherInput.text.empty(), sw(), sh(), 1);
    }

    FakeCloud cloud;
    FakeTv tvs;
    std::map<int64_t, std::string> codeOf;
    TvDiscoveryConfig savedDiscovery;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

// The member search hides the member picked before it: the start neither charges that member
// nor measures the package against that member's balance.
TEST_F(DialogGuards, AMemberBalanceStartChargesOnlyTheMemberOnTheScreen) {
    openThePage();
    struct Case {
        const char* what;
        int64_t unit;
        int64_t pickedFirst;
        const wchar_t* search;
        bool pickedStaysShown;
        int64_t chargedMember;  // picked after the refusals when the first one was hidden
    };
    const Case cases[] = {
        {"Budi picked, then Rina searched", kPs4, 1, L"Rina", false, 2},
        {"Budi picked, then found again by his surname", kPs8, 1, L"santoso", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearRequests();
        card(c.unit, HitStart);
        ASSERT_EQ(dialog(), static_cast<int>(UnitDialogKind::StartPackage));
        ASSERT_TRUE(runUntil([&] {
            return tv().dialogAnim.done && !tv().memberRequest && rowOf(tv().dialogRowRects, tv().dialogRowIds, 1);
        }));
        press(*rowOf(tv().dialogRowRects, tv().dialogRowIds, 1));  // "Paket 1 Jam", 60 minutes
        ASSERT_EQ(dialog(), static_cast<int>(UnitDialogKind::PaymentStep));
        press(paymentLayout().cards[2]);
        ASSERT_TRUE(runUntil([&] { return rowOf(tv().memberRowRects, tv().memberRowIds, c.pickedFirst).has_value(); }));
        press(*rowOf(tv().memberRowRects, tv().memberRowIds, c.pickedFirst));
        ASSERT_EQ(tv().selectedMemberId, c.pickedFirst);
        press(paymentLayout().memberSearch);
        type(c.search);

        const auto pressStart = [&] {
            app().toasts.text.clear();
            press(paymentLayout().startButton);
        };
        if (!c.pickedStaysShown) {
            EXPECT_EQ(tv().selectedMemberId, 0) << "a member no longer listed is no longer chosen";
            pressStart();
            EXPECT_EQ(app().toasts.text, L"Pilih member terlebih dahulu untuk memakai saldo waktu.");
        }
        // The search's own reply replaces the member list.
        ASSERT_TRUE(runUntil([&] { return !cloud.requestsTo("pelanggan", "").empty() && !tv().memberRequest; }));
        h->frameAfter(16);
        if (!c.pickedStaysShown) {
            pressStart();
            EXPECT_EQ(app().toasts.text, L"Pilih member terlebih dahulu untuk memakai saldo waktu.")
                << "not the balance of a member who is not listed";
            EXPECT_EQ(dialog(), static_cast<int>(UnitDialogKind::PaymentStep));
            EXPECT_TRUE(cloud.requestsTo("sewa", "start").empty()) << "nobody was charged";
            ASSERT_TRUE(runUntil([&] {
                return rowOf(tv().memberRowRects, tv().memberRowIds, c.chargedMember).has_value();
            }));
            press(*rowOf(tv().memberRowRects, tv().memberRowIds, c.chargedMember));
        }
        pressStart();
        EXPECT_EQ(dialog(), 0) << toUtf8(app().toasts.text);
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        const auto starts = bodies("sewa", "start");
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0]["tv_id"], c.unit);
        EXPECT_EQ(starts[0]["pelanggan_id"], c.chargedMember);
        EXPECT_EQ(starts[0]["pakai_saldo_waktu"], true);
        EXPECT_EQ(starts[0]["payment_method"], "Potong Saldo Waktu");
    }
}

// A thermal-print stop that is refused leaves nothing behind: the next stop, of another unit
// and by another method, asks for no receipt.
TEST_F(DialogGuards, ARefusedReceiptStopLeavesNoReceiptForTheNextStop) {
    openThePage();
    struct Case {
        const char* what;
        std::function<void()> refuse;  // presses the thermal-print button into a refusal
        int64_t nextStop;
        int methodRow;  // 0 cash, 1 QRIS, 2 transfer
    };
    const auto thermal = [&](int64_t unitId) {
        card(unitId, HitFinish);
        ASSERT_EQ(dialog(), static_cast<int>(UnitDialogKind::FinishPay));
        h->frameAfter(16);
        press(finishPayLayout(false, sw(), sh(), tv().dialogAnim.eased()).button);
    };
    const Case cases[] = {
        {"the slot is busy with a pause",
         [&] {
             cloud.inject("sewa", "pause", FaultPlan::late(800));
             tv().kirimAksi(app(), L"pause", kVip1, 0, 0, false, "Cash", false, 0);
             ASSERT_TRUE(tv().actionRequest);
             thermal(kPs1);
             EXPECT_EQ(app().toasts.text, kMutationBusyText);
             EXPECT_EQ(dialog(), static_cast<int>(UnitDialogKind::FinishPay));
         },
         kPs5, 1},
        {"the unit left the list while its dialog was open",
         [&] {
             tv().hooks.openUnitDialog(tv(), app(), UnitDialogKind::FinishPay, 9999);
             h->run(300);
             press(finishPayLayout(false, sw(), sh(), tv().dialogAnim.eased()).button);
             EXPECT_EQ(app().toasts.text, L"Uang tunai tidak valid atau belum cukup.");
         },
         kPs1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.refuse();
        EXPECT_FALSE(tv().printAfterStop);
        tv().closeDialogs();
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        cloud.clearRequests();
        cloud.clearFaults();

        card(c.nextStop, HitFinish);
        h->frameAfter(16);
        press(finishPayLayout(false, sw(), sh(), tv().dialogAnim.eased()).methodRows[c.methodRow]);
        ASSERT_TRUE(runUntil([&] { return idle() && !cloud.requestsTo("sewa", "stop").empty(); }));
        const auto stops = bodies("sewa", "stop");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0]["tv_id"], c.nextStop);
        EXPECT_FALSE(stops[0].contains("print_receipt")) << stops[0].dump();
        EXPECT_FALSE(stops[0].contains("receipt_unit"));
        EXPECT_TRUE(session(c.nextStop).is_null());
    }

    // The stop that asks for it does carry the request.
    cloud.clearRequests();
    thermal(kVip1);
    ASSERT_TRUE(runUntil([&] { return idle() && !cloud.requestsTo("sewa", "stop").empty(); }));
    const auto stops = bodies("sewa", "stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["print_receipt"], true);
    EXPECT_EQ(stops[0]["receipt_unit"], "VIP 1");
}

// Nothing to collect is no reason to end a session on one click: the card's "Selesai" shows
// the unit, the customer, the time played and the amount, and only the confirmation stops it.
TEST_F(DialogGuards, SelesaiOnASessionWithNothingDueAsksOnceBeforeItEnds) {
    // PS 1's bill reads 0 (a free session), the rest as seeded.
    cloud.withState([](FakeCloudState& s) {
        for (json& u : s.tables[fake_tv::kUnitsTable])
            if (u["id"] == kPs1) u["session"]["total_bayar"] = 0;
        return 0;
    });
    openThePage();
    // VIP 2 starts open billing: its first minute costs nothing yet.
    ASSERT_EQ(tv().mulaiOpenBilling(app(), kVip2), SubmitOutcome::Posted);
    ASSERT_TRUE(runUntil([&] { return idle() && tv().findUnit(kVip2)->open; }));
    struct Case {
        const char* what;
        int64_t unit;
        const char* method;
    };
    const Case cases[] = {
        {"paid in front", kPs2, "Cash"},
        {"paid from a member's time", kPs10, "Potong Saldo Waktu"},
        {"open billing in its first minute", kVip2, "Cash"},
        {"a session whose bill is 0", kPs1, "Cash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearRequests();
        ASSERT_LE(unit(c.unit).amountDue(), 0);
        card(c.unit, HitFinish);
        EXPECT_EQ(dialog(), static_cast<int>(UnitDialogKind::FinishPay));
        EXPECT_TRUE(tv().finishPayShortShown);
        h->run(300);
        EXPECT_TRUE(cloud.requestsTo("sewa", "stop").empty()) << "nothing ends before the confirmation";
        EXPECT_FALSE(session(c.unit).is_null());

        // A press beside the button does nothing; the button ends the session.
        const FinishPayLayout l = finishPayLayout(true, sw(), sh(), tv().dialogAnim.eased());
        press(Rect(l.panel.x + 30, l.panel.y + 90, 10, 10));
        EXPECT_EQ(dialog(), static_cast<int>(UnitDialogKind::FinishPay));
        press(l.button);
        EXPECT_EQ(dialog(), 0);
        ASSERT_TRUE(runUntil([&] { return idle() && !cloud.requestsTo("sewa", "stop").empty(); }));
        const auto stops = bodies("sewa", "stop");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0]["tv_id"], c.unit);
        EXPECT_EQ(stops[0]["payment_method"], c.method);
        EXPECT_FALSE(stops[0].contains("cash_received"));
        EXPECT_TRUE(session(c.unit).is_null());
    }
}

// A search started in the editor of one unit never writes into the editor of another.
TEST_F(DialogGuards, ThePairingSearchEndsWithTheEditor) {
    ASSERT_TRUE(tvs.startDiscovery(0));
    TvDiscoveryConfig config;
    config.port = tvs.udpPort();
    config.target = kLoopbackBroadcast;
    setTvDiscoveryConfig(config);
    // PS 4's TV answers from an address no unit has.
    tvs.setDiscoveryAnswers(codeOf[kPs4], {{"RILO_FOUND:" + codeOf[kPs4] + ":127.0.0.9:7979"}});
    openThePage();

    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Batal", [&] { tv().onMouseDown(app(), mid(tv().editorButtonRects[TvScreen::EdCancel])); }},
        {"Esc", [&] { tv().onKeyDown(app(), vk::Escape, false, false); }},
        {"a click outside the form", [&] { tv().onMouseDown(app(), Vec2(4, sh() - 4)); }},
        {"the other unit's editor opened over it", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t heard = tvs.discoveryRequests().size();
        tv().openUnitEditor(tv(), app(), kPs4);
        h->run(200);
        ASSERT_EQ(tv().editorPairing.text, toWide(codeOf[kPs4]));
        tv().onMouseDown(app(), mid(tv().editorButtonRects[TvScreen::EdSearch]));
        const std::shared_ptr<TvDiscovery> search = tv().raLink.codeSearch;
        ASSERT_TRUE(search);
        ASSERT_TRUE(tvs.waitForDiscoveryRequests(heard + 1, 10000));
        c.close();
        tv().openUnitEditor(tv(), app(), kPs9);
        EXPECT_FALSE(tv().raLink.codeSearch) << "the form's search ended with it";
        ASSERT_TRUE(runUntil([&] { return search->done(); }, 10000));
        h->run(300);
        EXPECT_EQ(tv().editorIp.text, tvs.address()) << "PS 9's own address stays";
        EXPECT_EQ(app().toasts.text.find(L"TV ditemukan"), std::wstring::npos);
        tv().closeUnitEditor();
    }
}

// Hide and show of one unit's overlay: the show leaves only once the hide is answered or has
// failed, and a show and a second hide pressed meanwhile send nothing the TV already has.
TEST_F(DialogGuards, OneUnitsOverlayHideAndShowReachItsTvInOrder) {
    openThePage();
    struct Case {
        const char* what;
        FakeTvAnswer firstAnswer;
        int presses;
        std::vector<std::string> arrived;  // "b_hidden" of each message, in arrival order
    };
    const Case cases[] = {
        {"hide answered, then show", FakeTvAnswer::Ok, 2, {"true", "false"}},
        {"hide dropped, then show", FakeTvAnswer::Drop, 2, {"true", "false"}},
        {"hide not ready, then show and hide again", FakeTvAnswer::NotReady, 3, {"true"}},
    };
    const std::string code = codeOf[kPs9];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit(kPs9).overlayHidden = false;
        tvs.clearCommands();
        tvs.setAnswer(code, c.firstAnswer, "izin overlay belum aktif");
        tvs.holdAnswers(true);
        card(kPs9, HitOverlay);
        ASSERT_TRUE(tvs.waitForCommands(1, 10000));
        for (int i = 1; i < c.presses; ++i) card(kPs9, HitOverlay);
        h->run(160);
        EXPECT_FALSE(tvs.waitForCommands(2, 300)) << "nothing overtakes the unanswered hide";
        tvs.holdAnswers(false);
        ASSERT_TRUE(runUntil([&] { return tv().raLink.overlaySends.empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<std::string> arrived;
        for (const FakeTvCommand& cmd : tvs.commandsFor(code)) {
            EXPECT_EQ(cmd.action, "OVERLAY_VISIBILITY");
            arrived.push_back(cmd.param("b_hidden"));
        }
        EXPECT_EQ(arrived, c.arrived);
        EXPECT_EQ(unit(kPs9).overlayHidden, c.presses % 2 == 1);
        tvs.setAnswer(code, FakeTvAnswer::Ok);
    }
}

// The quantity of a sale onto a bill: typing and paste stop at what the plus button reaches,
// and a card press never sells more than the shelf holds.
TEST_F(DialogGuards, AnFnbQuantityStopsAtThePlusButtonsReachAndTheStock) {
    openThePage();
    struct Case {
        const char* what;
        const wchar_t* typed;
        const char* pasted;  // after the typing; nullptr: none
        const wchar_t* field;
        const wchar_t* toastWhileTyping;
        int64_t item;
        const wchar_t* refusal;  // at the card press; nullptr: sold
    };
    const Case cases[] = {
        {"5000 typed for an item with 42 in stock", L"5000", nullptr, L"500", kFnbQuantityTooManyText, 1,
         L"Stok Es Teh Manis tinggal 42. Kurangi jumlahnya."},
        {"the largest 32-bit number pasted", L"", "2147483647", L"", kFnbQuantityTooManyText, 1, nullptr},
        {"a decimal pasted", L"", "12,5", L"", kFnbQuantityInvalidText, 1, nullptr},
        {"one more than the stock", L"7", nullptr, L"7", nullptr, 3, L"Stok Mie Instan Goreng tinggal 6. Kurangi jumlahnya."},
        {"the whole stock", L"6", nullptr, L"6", nullptr, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearRequests();
        app().toasts.text.clear();
        card(kPs1, HitAddFnb);
        ASSERT_TRUE(runUntil([&] { return tv().dialogAnim.done && rowOf(tv().dialogRowRects, tv().dialogRowIds, c.item); }));
        key(vk::Tab);  // from the search to the quantity
        ASSERT_TRUE(tv().fnbQtyInput.focused);
        key(vk::Back);  // the "1" it opens with
        type(c.typed);
        if (c.pasted) {
            const std::string text = c.pasted;
            setClipboardReader([text](std::string& out) {
                out = text;
                return true;
            });
            key('V', true);
        }
        EXPECT_EQ(tv().fnbQtyInput.text, c.field);
        if (c.toastWhileTyping) {
            EXPECT_EQ(app().toasts.text, c.toastWhileTyping);
        }
        app().toasts.text.clear();
        press(*rowOf(tv().dialogRowRects, tv().dialogRowIds, c.item));
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        const auto sales = bodies("fnb", "jual");
        const int32_t sold = checkFnbSale(c.field, 1000, L"").quantity;
        if (c.refusal) {
            EXPECT_EQ(app().toasts.text, c.refusal);
            EXPECT_EQ(dialog(), static_cast<int>(UnitDialogKind::AddFnb)) << "kept open with what was typed";
            EXPECT_EQ(tv().fnbQtyInput.text, c.field);
            EXPECT_TRUE(sales.empty());
            tv().closeDialogs();
        } else {
            ASSERT_EQ(sales.size(), 1u) << toUtf8(app().toasts.text);
            EXPECT_EQ(sales[0]["id"], c.item);
            EXPECT_EQ(sales[0]["qty"], sold);
            EXPECT_EQ(dialog(), 0);
        }
    }
}

// The cash field opens with the amount due selected: the first digit starts a new amount, a
// caret move keeps it and types after it. What reaches the service is what the cashier typed.
TEST_F(DialogGuards, TheFirstDigitReplacesThePrefilledCash) {
    openThePage();
    struct Case {
        const char* what;
        int64_t unit;
        std::vector<int> keys;  // before the typing
        const wchar_t* typed;
        std::function<int64_t(int64_t due)> received;
    };
    const Case cases[] = {
        {"digits typed at once", kPs1, {}, L"100000", [](int64_t) { return int64_t(100000); }},
        {"Backspace, then digits", kPs5, {vk::Back}, L"50000", [](int64_t) { return int64_t(50000); }},
        {"End keeps the amount and types after it", kVip1, {vk::End}, L"0", [](int64_t due) { return due * 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cloud.clearRequests();
        card(c.unit, HitFinish);
        ASSERT_EQ(dialog(), static_cast<int>(UnitDialogKind::FinishPay));
        h->run(300);
        const int64_t due = unit(c.unit).amountDue();
        ASSERT_GE(due, 1);
        EXPECT_EQ(tv().cashInput.text, std::to_wstring(due));
        EXPECT_TRUE(tv().cashSelected);
        for (int k : c.keys) key(k);
        type(c.typed);
        EXPECT_EQ(tv().cashInput.text, std::to_wstring(c.received(due)));
        EXPECT_EQ(cashChangeLine(tv().cashInput.text, due).text,
                  L"KEMBALIAN TUNAI:  " + formatRupiah(c.received(due) - due));
        press(finishPayLayout(false, sw(), sh(), tv().dialogAnim.eased()).methodRows[0]);
        ASSERT_TRUE(runUntil([&] { return idle() && !cloud.requestsTo("sewa", "stop").empty(); }));
        const auto stops = bodies("sewa", "stop");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0]["cash_received"], c.received(due));
        EXPECT_EQ(stops[0]["payment_method"], "Cash");
    }
}
