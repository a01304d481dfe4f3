// The start and finish-and-pay dialogs against the loopback fake cloud: what opening the
// start dialog asks the service for, the start bodies a cashier's choices make (paid up
// front with a method and a voucher as typed, a member's time balance), and a cash stop
// with change and a printed receipt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/payment_method_row.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"

namespace {

using nlohmann::json;

// Drives a real headless app whose HTTP calls land in a FakeCloud, then checks the screen's state
// and the bodies the cloud recorded. The fixture signs in and loads the dashboard, and each test
// opens a dialog through the screen's hooks. Presses are aimed by calling the layout functions
// with the state the dialog should be in, so a test takes a new layout when a choice changes that
// state. Requests finish only while frames run, hence the waits between steps.
constexpr int64_t kUnit = 4;  // "PS 4": free, category PlayStation (four packages)

class UnitDialogsOnline : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the app exists, so that SDL picks its dummy driver and needs no sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        signInAsStaff(app(), cloud);
        app().navigate(ScreenDashboard, 0);
        ASSERT_TRUE(runUntil([&] { return idle(); })) << "the shop loaded";
    }
    void TearDown() override {
        // The app goes first, while the screen makers and the cloud it talks to still exist.
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
    }

    App& app() { return h->app(); }
    // Dereferences the cast unchecked, so call it only once the TV screen exists; idle() does its
    // own null check for the time before that.
    TvScreen& tv() { return *dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    float sw() { return app().renderer.width(); }
    float sh() { return app().renderer.height(); }

    bool runUntil(const std::function<bool()>& done, int realMs = 30000) {
        return h->framesUntil(done, realMs);
    }
    // True once the units are loaded, no request slot is taken and nothing waits in the offline
    // count.
    bool idle() {
        TvScreen* t = dynamic_cast<TvScreen*>(app().tv.screen.get());
        return t && t->unitsLoaded && !t->unitsRequest && !t->packagesRequest && !t->voucherRequest &&
               !t->memberRequest && !t->actionRequest && !t->replayRequest && t->offlineCount == 0;
    }
    void press(const Rect& r) { tv().hooks.dialogMouseDown(tv(), app(), Vec2(r.centerX(), r.centerY())); }
    void type(const std::wstring& text) {
        for (wchar_t c : text) tv().hooks.dialogChar(tv(), app(), c);
    }
    // Opens the start dialog on PS 4, waits for its catalogs and picks the package in `row`.
    void startWithPackage(size_t row) {
        tv().hooks.openUnitDialog(tv(), app(), UnitDialogKind::StartPackage, kUnit);
        ASSERT_TRUE(runUntil([&] { return idle() && tv().dialogAnim.done; }));
        // The 4 must match the number of packages kUnit's category offers. Rows count from 0 and
        // package ids from 1 here: row 1 is sent as paket_id 2.
        press(packageListLayout(4, true, sw(), sh(), 1).row(row));
        ASSERT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::PaymentStep));
        ASSERT_TRUE(runUntil([&] { return tv().dialogAnim.done; }));
    }
    // Returns null JSON if no start arrives in time; value() throws on null, so the calling test
    // fails there.
    json startBody() {
        if (!runUntil([&] { return !cloud.requestsTo("sewa", "start").empty(); }))
            return json();
        return cloud.requestsTo("sewa", "start").back().json();
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(UnitDialogsOnline, TheStartDialogAsksForFreshVouchersAndMembers) {
    // Drops the requests made while the shop loaded, so the counts below belong to the dialog
    // alone.
    cloud.clearRequests();
    tv().hooks.openUnitDialog(tv(), app(), UnitDialogKind::StartPackage, kUnit);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    const auto vouchers = cloud.requestsTo("voucher", "");
    ASSERT_EQ(vouchers.size(), 1u);
    EXPECT_TRUE(vouchers[0].params.empty());
    const auto members = cloud.requestsTo("pelanggan", "");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].param("limit"), "100");
    EXPECT_TRUE(cloud.requestsTo("paket", "").empty()) << "the packages are already there";
    EXPECT_TRUE(tv().membersLoaded);
    EXPECT_TRUE(tv().vouchersLoaded);
}

TEST_F(UnitDialogsOnline, PayingUpFrontSendsTheMethodAndTheVoucherAsTyped) {
    startWithPackage(1);
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).cards[1]);
    // The first argument is the index of the chosen card: 0 until the press above, 1 after it.
    const PaymentStepLayout step = paymentStepLayout(1, 0, false, sw(), sh(), 1);
    press(step.methodChips[1]);
    press(step.voucherField);
    type(L" hemat10k ");
    // The third argument turns true now that a voucher has been entered, so the button's rectangle
    // is computed again.
    press(paymentStepLayout(1, 0, true, sw(), sh(), 1).startButton);
    EXPECT_EQ(tv().dialogType, 0);

    const json body = startBody();
    EXPECT_EQ(body.value("tv_id", 0), kUnit);
    EXPECT_EQ(body.value("paket_id", 0), 2);
    EXPECT_EQ(body.value("bayar_di_depan", false), true);
    EXPECT_EQ(body.value("payment_method", ""), "QRIS");
    EXPECT_EQ(body.value("kode_voucher", ""), " hemat10k ") << "the service reads the code itself";
    // Tests for the key itself, since value() with a false default could not tell an absent key
    // from one sent as false.
    EXPECT_FALSE(body.contains("pakai_saldo_waktu"));
}

TEST_F(UnitDialogsOnline, AMembersTimeBalancePaysWhenItCoversThePackage) {
    startWithPackage(2);  // 180 minutes
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).cards[2]);
    // The member count is an input of the layout, so it is read before the rows are located.
    const size_t shown = tv().membersShown().size();
    ASSERT_GE(shown, 2u);
    const PaymentStepLayout step = paymentStepLayout(2, shown, false, sw(), sh(), 1);
    press(step.memberRow(1));  // 150 minutes
    EXPECT_EQ(tv().selectedMemberId, 2);
    // 150 minutes against a package of 180: the start is refused with a toast and the dialog stays
    // open.
    press(step.startButton);
    EXPECT_EQ(app().toasts.text, L"Saldo waktu member tidak mencukupi untuk paket ini.");
    EXPECT_EQ(tv().dialogType, static_cast<int>(UnitDialogKind::PaymentStep));

    // 240 covers 180. The card and member count are unchanged, so the same layout still serves.
    press(step.memberRow(0));  // 240 minutes
    press(step.startButton);
    const json body = startBody();
    EXPECT_EQ(body.value("paket_id", 0), 3);
    EXPECT_EQ(body.value("pakai_saldo_waktu", false), true);
    EXPECT_EQ(body.value("pelanggan_id", 0), 1);
    EXPECT_EQ(body.value("bayar_di_depan", false), true);
    EXPECT_EQ(body.value("payment_method", ""), kMemberBalanceMethod);
}

TEST_F(UnitDialogsOnline, ACashStopTakesTheChangeAndPrintsTheReceipt) {
    startWithPackage(0);
    // No card is pressed, so the default choice stands and the session starts with an amount still
    // due.
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).startButton);
    ASSERT_TRUE(runUntil([&] {
        const TvUnit* u = tv().findUnit(kUnit);
        return idle() && u && u->status == L"active" && u->amountDue() > 0;
    }));
    const int64_t due = tv().findUnit(kUnit)->amountDue();
    // Keeps the 50000 note above the bill, so that there is change to give.
    ASSERT_LT(due, 50000);

    std::vector<json> printed;
    // Stands in for the printer and keeps each body. It refers to the local vector, so printing
    // must be over before the test returns.
    tv().hooks.printReceipt = [&](TvScreen&, App&, const ApiResponse&, const JsonValue& body) {
        // Goes through text to turn the app's own JSON type into the one the checks use.
        printed.push_back(json::parse(body.dump()));
    };
    tv().hooks.openUnitDialog(tv(), app(), UnitDialogKind::FinishPay, kUnit);
    ASSERT_TRUE(runUntil([&] { return tv().dialogAnim.done; }));
    // The field opens filled with the exact amount due; the quick-cash press below replaces it
    // with 50000.
    EXPECT_EQ(tv().cashInput.text, std::to_wstring(due));
    const FinishPayLayout l = finishPayLayout(false, sw(), sh(), 1);
    press(l.quickCash[1]);
    press(l.button);
    EXPECT_EQ(tv().dialogType, 0);

    // Waits for both, as a printed receipt alone does not show that the requests have finished.
    ASSERT_TRUE(runUntil([&] { return !printed.empty() && idle(); }));
    const auto stops = cloud.requestsTo("sewa", "stop");
    ASSERT_EQ(stops.size(), 1u);
    const json body = stops[0].json();
    EXPECT_EQ(body.value("payment_method", ""), "Cash");
    EXPECT_EQ(body.value("cash_received", 0), 50000);
    EXPECT_EQ(body.value("print_receipt", false), true);
    EXPECT_EQ(printed[0].value("cash_received", 0), 50000);
    EXPECT_FALSE(tv().printAfterStop);
    // The unit's new status is awaited separately, as idle() says nothing about it.
    ASSERT_TRUE(runUntil([&] { return tv().findUnit(kUnit)->status == L"available"; }));
}
