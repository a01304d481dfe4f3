// Open billing, stop and pay and the receipt without a service: the bodies written to the
// queue, the cash check (amounts as the cashier sees them), the receipt text byte for byte,
// the steps each action queues, the overlay block of the timer messages, the busy answer and
// the start beep. Posts go to a closed loopback port and are never answered here.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "foundation/api_client.h"
#include "foundation/settings.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "tv/offline_queue.h"
#include "tv/recording_action_host.h"
#include "tv/rental_receipt.h"
#include "tv/server_clock.h"
#include "tv/tv_overlay_params.h"
#include "tv/expiry_guard.h"
#include "tv/tv_screen.h"
#include "tv/tv_test_json.h"

namespace {

// Unix time in seconds. SetUp multiplies it by 1000 because the fake clock takes milliseconds, and
// queue entries take their time from it directly, as in kNow - 60.
constexpr int64_t kNow = 1767225600;

// Builds a unit with just the fields the billing checks read. Address, pairing code, plug and
// prepayment keep their defaults, so a test that needs one sets it on tv.units afterwards.
TvUnit unitOf(int64_t id, const wchar_t* status, const wchar_t* package, int64_t total) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.status = status;
    u.package = package;
    u.total = total;
    u.categoryId = 1;
    u.syncTick = tickSeconds();
    return u;
}

// Each test gets a new screen and host, but the queue, the API base URL and the clock offset live
// outside the fixture and outlast a test. SetUp therefore sets all three again, and TearDown
// resets the queue once more so that no entry reaches the next test.
class RentalBilling : public ::testing::Test {
protected:
    void SetUp() override {
        clock->setUnixMs(kNow * 1000);
        setServerClockOffset(0);
        setApiBaseUrlForTests("http://127.0.0.1:1/mobile/api_native");
        OfflineQueue::ResetForTests();
        // The queue is reset before the account is chosen, and its folder is the temporary home,
        // so entries written here stay apart from a real cashier's queue.
        OfflineQueue::SetAccount("http://127.0.0.1:1/mobile/api_native/|kasir", home.appData());
        tv.packages = {{1, L"Paket 1 Jam", 10000, 1, 60}, {2, L"Paket 2 Jam", 20000, 1, 120}};
        // A unit's index is its id minus one: tv.units[2] is PS 3. PS 1 still owes 45000, PS 3 is
        // free for starts, and PS 4 is paused so that it can be resumed.
        tv.units = {unitOf(1, L"active", L"Paket 1 Jam", 45000), unitOf(2, L"active", L"Paket 2 Jam", 20000),
                    unitOf(3, L"available", L"", 0), unitOf(4, L"paused", L"Paket 1 Jam", 10000)};
        // PS 2 was paid at the start, without F&B.
        tv.units[1].payStatus = L"paid";
        // The prepayment of 20000 equals the total of 20000, so nothing is left to pay. That is
        // why stopping PS 2 in cash needs no amount in the cash field.
        tv.units[1].hasPrepaid = true;
        tv.units[1].prepaid = 20000;
        tv.units[3].secondsLeft = 300;
    }
    void TearDown() override { OfflineQueue::ResetForTests(); }

    // The body of the one queued entry, without the members submission adds.
    std::string queuedBody() {
        // With no entry, or more than one, the count comes back as text. The comparison then fails
        // with a readable message such as "entries: 0" instead of indexing an empty vector.
        const std::vector<OfflineAction> q = OfflineQueue::Load();
        if (q.size() != 1) return "entries: " + std::to_string(q.size());
        // Submission's members come last.
        const std::string text = q[0].payload.dump();
        // The cut starts at the comma before client_uid and a closing brace is put back, so
        // {"tv_id":3,"client_uid":"x"} becomes {"tv_id":3}. This holds while client_uid is the
        // first member that submission adds. Without that member the whole text is returned.
        const size_t tail = text.find(",\"client_uid\":");
        return tail == std::string::npos ? text : text.substr(0, tail) + "}";
    }
    // Brings the screen back to idle between cases. The queue is emptied so that queuedBody finds
    // one entry, the request slot is released so that the next press is not answered as busy, and
    // the recorded toasts, sounds and steps start from zero. Units, input fields, bulkActions and
    // tvCallbacks are left alone, so a case that depends on them must set them itself.
    void fresh() {
        OfflineQueue::Load();
        OfflineQueue::Save({});
        tv.actionRequest.reset();
        tv.inFlightAction = RentalAction();
        host.forget();
    }

    // Members are built in this order and destroyed in reverse. The host is constructed from tv,
    // so tv must be declared before it, and the temporary home outlives everything below it.
    TempHome home;
    FakeClockGuard clock;
    TvScreen tv;
    RecordingActionHost host{tv};
};

} // namespace

// A refusal is -1, which keeps it distinct from a valid 0. Dots are accepted as thousands
// separators when the first group has one to three digits and the later ones exactly three:
// "1.500.000" passes, while "5.0000" and "1234.567" do not. A currency prefix and outer spaces are
// dropped, but a sign, a suffix or an inner space refuses the whole text. The largest 64-bit value
// still passes; a longer number is refused, not wrapped.
TEST(RentalCash, TheCashFieldReadsWholeAmountsAsTheyAreShown) {
    const struct {
        const wchar_t* text;
        int64_t amount;
    } cases[] = {
        {L"50000", 50000},
        {L"50.000", 50000},
        {L"  1.500.000 ", 1500000},
        {L"Rp 50.000", 50000},
        {L"IDR 45000", 45000},
        {L"0", 0},
        {L"", -1},
        {L"   ", -1},
        {L"50.00", -1},       // a decimal part, not 5,000 or 50
        {L"50.000,00", -1},
        {L"5.0000", -1},
        {L"1234.567", -1},
        {L".500", -1},
        {L"500.", -1},
        {L"-50000", -1},
        {L"+50000", -1},
        {L"50rb", -1},        // never read as 50
        {L"5 0000", -1},
        {L"99999999999999999999", -1},
        {L"9223372036854775807", 9223372036854775807LL},
    };
    // The text is converted for the failure message because a narrow stream cannot print a wide
    // string as text.
    for (const auto& c : cases) EXPECT_EQ(readCashAmount(c.text), c.amount) << toUtf8(c.text);
}

TEST(RentalReceipt, TheTextIsLaidOutLineByLineWithCrLf) {
    const JsonValue body = parseJson(
        R"({"tv_id":2,"payment_method":"Cash","cash_received":20000,"print_receipt":true,"receipt_unit":"PS 2","receipt_dibayar_depan":20000})");
    // The transaction number and total come from the service's answer; the unit, prepayment and
    // cash come from the request body. The remainder is 35000 - 20000 = 15000, and the change is
    // counted from that remainder, not from the total: 20000 - 15000 = 5000.
    EXPECT_EQ(rentalReceiptText(parseJson(R"({"trx_id":5012,"total_bayar":35000})"), body, L"Terima kasih!"),
              L"RILO BILLING\r\nTransaksi #5012\r\nUnit: PS 2\r\nTOTAL: Rp 35.000\r\n"
              L"DIBAYAR DI DEPAN: Rp 20.000\r\nSISA TAGIHAN: Rp 15.000\r\nTUNAI: Rp 20.000\r\nKEMBALI: Rp 5.000\r\n"
              L"Terima kasih!");

    // The service's own prepaid figure wins, also when it is 0; no cash member, no cash lines;
    // an empty footer leaves the text ending in a line break.
    const JsonValue noCash = parseJson(R"({"print_receipt":true,"receipt_unit":"PS 2","receipt_dibayar_depan":20000})");
    // The body says 20000 was prepaid but the answer says 0, so both the prepayment line and the
    // remainder line disappear.
    EXPECT_EQ(rentalReceiptText(parseJson(R"({"trx_id":7,"total_bayar":35000,"dibayar_depan":0})"), noCash, L""),
              L"RILO BILLING\r\nTransaksi #7\r\nUnit: PS 2\r\nTOTAL: Rp 35.000\r\n");
    // Nothing from the service: zeroes, and the body's unit.
    EXPECT_EQ(rentalReceiptText(JsonValue(), parseJson(R"({"cash_received":50000})"), L"F"),
              L"RILO BILLING\r\nTransaksi #0\r\nUnit: \r\nTOTAL: Rp 0\r\nTUNAI: Rp 50.000\r\nKEMBALI: Rp 50.000\r\nF");
}

TEST_F(RentalBilling, StopAndPayChecksTheCashAndWritesTheBodyInOrder) {
    // Bodies are compared as text, so the order of the members counts as well as their values. The
    // limit for cash is the amount still due: 45000 passes for PS 1 and 40000 does not. Unit 42 is
    // refused even with 50000, because without a unit there is no amount to check against.
    const struct {
        const char* what;
        int64_t tvId;
        const char* method;
        const wchar_t* cash;
        bool print;
        const char* body;  // "" = refused
    } cases[] = {
        {"cash enough", 1, "Cash", L"50000", false, R"({"tv_id":1,"payment_method":"Cash","cash_received":50000})"},
        {"cash as shown on screen", 1, "Cash", L"50.000", false,
         R"({"tv_id":1,"payment_method":"Cash","cash_received":50000})"},
        {"cash exact", 1, "Cash", L"45000", false, R"({"tv_id":1,"payment_method":"Cash","cash_received":45000})"},
        {"cash short", 1, "Cash", L"40000", true, ""},
        {"cash empty", 1, "Cash", L"", true, ""},
        {"cash with a decimal part", 1, "Cash", L"45.000,50", false, ""},
        {"a unit not in the list cannot be paid in cash", 42, "Cash", L"50000", false, ""},
        {"settled: no cash asked", 2, "Cash", L"", false, R"({"tv_id":2,"payment_method":"Cash"})"},
        {"QRIS ignores the cash field", 1, "QRIS", L"abc", false, R"({"tv_id":1,"payment_method":"QRIS"})"},
        {"printed, with the prepaid amount", 2, "Cash", L"", true,
         R"({"tv_id":2,"payment_method":"Cash","print_receipt":true,"receipt_unit":"PS 2","receipt_dibayar_depan":20000})"},
        {"printed without prepayment", 1, "Transfer BCA", L"", true,
         R"({"tv_id":1,"payment_method":"Transfer BCA","print_receipt":true,"receipt_unit":"PS 1"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the inputs are set and the button is pressed, since the previous case
        // may have left a request in the slot and an entry in the queue.
        fresh();
        tv.cashInput.text = c.cash;
        tv.printAfterStop = c.print;
        const SubmitOutcome out = tv.selesaiSewa(host, c.tvId, c.method);
        EXPECT_FALSE(tv.printAfterStop) << "used once, or cleared by a refusal";
        if (c.body[0] == '\0') {
            // A refusal has to leave no trace: no queued entry that could be replayed later and no
            // request holding the slot.
            EXPECT_EQ(out, SubmitOutcome::Refused);
            EXPECT_EQ(host.lastToast().text, L"Uang tunai tidak valid atau belum cukup.");
            EXPECT_TRUE(host.lastToast().error);
            EXPECT_EQ(OfflineQueue::Count(), 0);
            EXPECT_FALSE(tv.actionRequest);
            continue;
        }
        EXPECT_EQ(out, SubmitOutcome::Posted);
        EXPECT_EQ(queuedBody(), c.body);
        // The action in flight is named "stop" here, although the steps for the TV and plug also
        // know a "stop_pay".
        EXPECT_EQ(tv.inFlightAction.action, L"stop");
        EXPECT_EQ(tv.inFlightAction.method, c.method);
        EXPECT_EQ(OfflineQueue::Load()[0].method, c.method) << "the replay knows the method too";
        EXPECT_EQ(host.stepsQueued, c.tvId == 42 ? 0 : 1);
    }
}

// A category id of 0 means none is set. That press ends before anything is queued or a sound is
// played, so the cashier hears no beep for a start that did not happen.
TEST_F(RentalBilling, OpenBillingNeedsACategoryAndSendsTheVoucher) {
    tv.units[2].categoryId = 0;
    EXPECT_EQ(tv.mulaiOpenBilling(host, 3), SubmitOutcome::Refused);
    EXPECT_EQ(host.lastToast().text, L"TV ini belum punya kategori untuk Open Billing. Atur Kategori Unit dulu.");
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_EQ(host.sounds, 0);

    tv.units[2].categoryId = 1;
    // Set before fresh(), which does not touch the input fields, so the voucher is still there for
    // the press.
    tv.voucherInput.text = L"HEMAT10K";
    fresh();
    EXPECT_EQ(tv.mulaiOpenBilling(host, 3), SubmitOutcome::Posted);
    EXPECT_EQ(queuedBody(), R"({"tv_id":3,"kode_voucher":"HEMAT10K"})");
    EXPECT_EQ(OfflineQueue::Load()[0].action, "start_open");
    // The body carries no payment method, yet the action in flight is recorded with "Cash".
    EXPECT_EQ(tv.inFlightAction.method, "Cash");
    EXPECT_EQ(host.sounds, 1);
    // Counted although no answer ever arrives: the steps follow from the press and do not wait for
    // the service.
    EXPECT_EQ(host.stepsQueued, 1);
}

TEST_F(RentalBilling, ABusySlotAnswersEveryRentalPressAndTheStartStillBeeps) {
    // Enough for the 45000 due on PS 1, so stop and pay cannot be turned away for its cash and the
    // busy slot is what answers.
    tv.cashInput.text = L"50000";
    // A request that was never sent is enough, because holding one in actionRequest is what makes
    // the slot busy.
    tv.actionRequest = std::make_shared<HttpRequest>();
    EXPECT_EQ(tv.kirimAksi(host, L"start", 3, 1, 0, false, "Cash", false, 0), SubmitOutcome::Ignored);
    EXPECT_EQ(tv.mulaiOpenBilling(host, 3), SubmitOutcome::Ignored);
    EXPECT_EQ(tv.selesaiSewa(host, 1, "Cash"), SubmitOutcome::Ignored);
    EXPECT_EQ(tv.kirimAksi(host, L"pause", 1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Ignored);
    ASSERT_EQ(host.toasts.size(), 4u);
    for (const auto& t : host.toasts) EXPECT_EQ(t.text, kMutationBusyText);
    EXPECT_EQ(host.sounds, 2) << "the start and the open billing press";
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_EQ(host.stepsQueued, 0);

    // Resume beeps; in a bulk run only the last step does.
    fresh();
    // An entry still waiting in bulkActions means more steps follow, so this resume stays silent.
    // With the list cleared below, the same call beeps.
    tv.bulkActions = {{L"resume", 4}};
    tv.kirimAksi(host, L"resume", 4, 0, 0, false, "Cash", false, 0);
    EXPECT_EQ(host.sounds, 0);
    fresh();
    tv.bulkActions.clear();
    tv.kirimAksi(host, L"resume", 4, 0, 0, false, "Cash", false, 0);
    EXPECT_EQ(host.sounds, 1);
    fresh();
    tv.kirimAksi(host, L"pause", 1, 0, 0, false, "Cash", false, 0);
    EXPECT_EQ(host.sounds, 0);
}

// Calls queueRentalSteps directly and counts what lands in tvCallbacks. A start gives two steps
// for the TV and one for the plug, so 3, 2, 1 or 0 depending on what the unit has. Extend, pause
// and resume give one step even when a plug is present, because they leave its power alone.
TEST_F(RentalBilling, EachActionQueuesItsStepsOnlyForWhatTheUnitHas) {
    const struct {
        const wchar_t* action;
        bool bridge, plug;
        size_t steps;
    } cases[] = {
        {L"start", true, true, 3},  {L"start", true, false, 2},  {L"start", false, true, 1},
        {L"start", false, false, 0}, {L"extend", true, true, 1}, {L"pause", true, true, 1},
        {L"resume", true, true, 1}, {L"stop", true, true, 2},    {L"stop", false, true, 1},
        {L"start_open", true, true, 2}, {L"stop_pay", true, true, 2}, {L"stop_pay", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.action) + (c.bridge ? " tv" : "") + (c.plug ? " plug" : ""));
        TvUnit& u = tv.units[2];
        // The address alone decides whether the unit counts as having a TV to reach; the pairing
        // code is set in every case and makes no difference to the counts.
        u.ip = c.bridge ? L"127.0.0.1:1" : L"";
        u.pairingCode = L"ABCD2345";
        u.hasPlug = c.plug;
        tv.tvCallbacks.clear();
        tv.queueRentalSteps(L"Rilo", c.action, 3, 1, 0);
        EXPECT_EQ(tv.tvCallbacks.size(), c.steps);
    }
    tv.tvCallbacks.clear();
    tv.queueRentalSteps(L"Rilo", L"start", 99, 1, 0);
    EXPECT_TRUE(tv.tvCallbacks.empty()) << "no unit, no steps";

    // An extension after the expiry guard put the TV to sleep and switched the plugs off:
    // the timer, then WAKE and the plugs on again.
    TvUnit& u = tv.units[2];
    // Set again because the last table case left the unit without a plug. The pairing code is
    // still there from the loop.
    u.ip = L"127.0.0.1:1";
    u.hasPlug = true;
    for (bool autoOff : {true, false}) {
        ExpiryWatchEntry handled;
        handled.tvId = 3;
        handled.expired = true;
        handled.autoOff = autoOff;
        // The list is replaced in each round, so nothing is carried over from the one before. An
        // extension without such an entry queued one step above; an expired entry adds the wake,
        // and autoOff adds the plug.
        expiryWatchList() = {handled};
        tv.tvCallbacks.clear();
        tv.queueRentalSteps(L"Rilo", L"extend", 3, 0, 30);
        EXPECT_EQ(tv.tvCallbacks.size(), autoOff ? 3u : 2u) << "timer, wake" << (autoOff ? ", plug on" : "");
    }
    // The watch list is shared and TearDown does not clear it, so a leftover entry for unit 3
    // could add steps in a later test.
    clearExpiryWatch();
    tv.tvCallbacks.clear();
}

// The temporary home comes first, then the reset and the load, so the members not changed below
// are expected at their default values. Action names are matched by case: "TIMER" carries the
// block and "timer" does not.
TEST(RentalOverlay, TheBlockFollowsTheLayoutInItsOrderOnTheMessagesThatCarryIt) {
    TempHome home;
    Settings::resetForTests();
    Settings::load();
    for (const char* action : {"TIMER", "RESUME", "SETTINGS", "RESTORE_PAUSED"}) EXPECT_TRUE(carriesOverlaySettings(action));
    for (const char* action : {"PAUSE", "STOP", "SLEEP", "WAKE", "EXPIRE", "PING", "timer"})
        EXPECT_FALSE(carriesOverlaySettings(action)) << action;

    Settings::tvOverlay.posTimer = "TR";
    Settings::tvOverlay.timerSize = 90;
    Settings::tvOverlay.showLabel = false;
    // One member is already present, to show that the block is appended after it and does not
    // replace it.
    TvBridgeParams params = {{"s_customer", "Umum"}};
    appendOverlaySettings(params, false);
    // The order is part of the comparison. Note the two ways of writing a switch: the show members
    // are sent as "1" or "0", the hidden member as "true" or "false".
    const TvBridgeParams want = {
        {"s_customer", "Umum"},          {"s_expiry_mode", "none"},        {"s_expiry_url", ""},
        {"s_ov_pos_timer", "TR"},        {"s_ov_pos_tvno", "TL"},          {"s_ov_pos_customer", "TR"},
        {"s_ov_pos_rental", "BR"},       {"i_ov_timer_size", "90"},        {"i_ov_label_size", "11"},
        {"i_ov_info_size", "18"},        {"i_ov_rental_size", "14"},       {"i_ov_margin", "28"},
        {"s_ov_color_normal", "#00FF9D"}, {"s_ov_color_warning", "#FFD84D"}, {"s_ov_color_danger", "#FF4D6A"},
        {"s_ov_color_openbill", "#00E5FF"}, {"s_ov_color_info", "#FFFFFF"}, {"s_ov_color_label", "#CCFFFFFF"},
        {"i_ov_show_tvno", "1"},         {"i_ov_show_customer", "1"},      {"i_ov_show_rental", "1"},
        {"i_ov_show_label", "0"},        {"b_ov_hidden", "false"},
    };
    EXPECT_EQ(params, want);

    // Hidden: by the unit alone, or by the shop's master switch.
    for (const auto& [master, unit, hidden] : {std::tuple{false, true, "true"}, std::tuple{true, false, "true"},
                                               std::tuple{false, false, "false"}}) {
        Settings::tvOverlay.hidden = master;
        TvBridgeParams p;
        appendOverlaySettings(p, unit);
        // The block is 22 members long, which with s_customer makes the 23 above. Stopping here on
        // a wrong size also keeps back() from being called on an empty list.
        ASSERT_EQ(p.size(), 22u);
        EXPECT_EQ(p.back(), (std::pair<std::string, std::string>{"b_ov_hidden", hidden}));
    }
    // Settings are shared by the whole process, so the position, size and label changes would
    // otherwise reach later tests.
    Settings::resetForTests();
}

// Five presses give three toasts. The third call passes true as its last argument and stays
// silent, and unit id 0 is ignored. Id 77 is not in the list, so its message says "TV" where a
// unit name would stand.
TEST_F(RentalBilling, DemoModeSwitchesNoPlugAndOnlySaysSo) {
    RecordingActionHost demo(tv, L"demo");
    tv.queuePlugPower(demo, 1, true, false);
    tv.queuePlugPower(demo, 77, false, false);
    tv.queuePlugPower(demo, 1, false, true);
    tv.queuePlugPower(demo, 0, true, false);
    tv.toggleUnitPlug(demo, 2);
    ASSERT_EQ(demo.toasts.size(), 3u);
    EXPECT_EQ(demo.toasts[0].text, L"Colokan PS 1 dinyalakan (demo).");
    EXPECT_EQ(demo.toasts[1].text, L"Colokan TV dimatikan (demo).");
    EXPECT_EQ(demo.toasts[2].text, L"Colokan pintar Tuya pada PS 2 berhasil di-toggle.");
    EXPECT_TRUE(tv.plugQueue.empty());
    EXPECT_FALSE(tv.plugRequest);
    EXPECT_FALSE(tv.actionRequest);

    // Open billing and stop and pay change the sample unit at once.
    EXPECT_EQ(tv.mulaiOpenBilling(demo, 3), SubmitOutcome::Demo);
    EXPECT_TRUE(tv.units[2].open);
    EXPECT_EQ(tv.units[2].tariffPerMin, 500);
    EXPECT_EQ(tv.units[2].customer, L"Umum");
    EXPECT_EQ(demo.lastToast().text, L"Open Billing dimulai pada PS 3.");
    tv.cashInput.text = L"50.000";
    EXPECT_EQ(tv.selesaiSewa(demo, 1, "Cash"), SubmitOutcome::Demo);
    EXPECT_EQ(tv.units[0].status, L"available");
    // The amount in the message is the bill of 45000, not the 50000 handed over.
    EXPECT_EQ(demo.lastToast().text, L"Sewa PS 1 selesai (Rp 45.000 \u2022 Cash).");
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_TRUE(tv.tvCallbacks.empty());
}

TEST_F(RentalBilling, RefreshLiftsAStoppedReplayAndAsksForTheCatalogsAgain) {
    OfflineAction a;
    a.uid = "antre-1";
    a.action = "pause";
    a.tv_id = 1;
    a.at = kNow - 60;
    OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::Save({a}));
    // The flags start opposite to what refresh should leave behind, so each check below sees a
    // real change. With queueWriteFailed set, the flush must not send the entry although it is
    // waiting.
    tv.queueWriteFailed = true;
    tv.packagesLoaded = tv.fnbLoaded = true;
    tv.categoriesStale = false;
    tv.flushOfflineQueue(host);
    ASSERT_FALSE(tv.replayRequest) << "stopped until the cashier refreshes";

    tv.refresh(host);
    EXPECT_FALSE(tv.queueWriteFailed);
    ASSERT_TRUE(tv.replayRequest);
    // The replay keeps the uid stored with the entry instead of making a new one, so both attempts
    // can be recognised as the same action.
    EXPECT_EQ(tv.replayQueueId, "antre-1") << "sent again with its own key";
    EXPECT_FALSE(tv.packagesLoaded);
    EXPECT_FALSE(tv.fnbLoaded);
    EXPECT_TRUE(tv.categoriesStale);
    EXPECT_FALSE(tv.unitsRequest) << "the local view stays while the queue holds entries";
}
