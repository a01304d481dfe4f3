// The finish-and-pay dialog: the change line read the way the stop reads the cash, and in a
// demo session the cashier with its quick amounts, the refusal of short cash, every method
// and bank passing its own name to the stop, the short confirmation of a settled session,
// and which presses close the dialog.
#include <gtest/gtest.h>

#include "foundation/format.h"
#include "tv/payment_method_row.h"
#include "tv/rental_receipt.h"
#include "tv/server_clock.h"
#include "unit_dialog_fixture.h"

// Runs each cash text through both cashChangeLine and readCashAmount against the same 57000 due,
// so what the dialog displays cannot drift from what the stop accepts. Rp60000, for instance, must
// read as 60000 and show 3000 change.
TEST(CashChangeLine, TheLineAndTheStopReadTheCashAlike) {
    const int64_t due = 57000;
    struct Case {
        const wchar_t* cash;
        std::wstring line;
        bool enough;
    };
    // Expected for text that cannot be read as an amount: it gets its own message instead of a
    // shortfall, because a figure worked out from a misread text would mislead the cashier.
    const std::wstring unreadable = L"NOMINAL TIDAK TERBACA \u2014 ISI ANGKA SAJA";
    const Case cases[] = {
        {L"100000", L"KEMBALIAN TUNAI:  " + formatRupiah(43000), true},
        {L"57000", L"KEMBALIAN TUNAI:  " + formatRupiah(0), true},
        {L"50000", L"KURANG BAYAR:  -" + formatRupiah(7000), false},
        {L"", L"KURANG BAYAR:  -" + formatRupiah(57000), false},
        {L"100.000", L"KEMBALIAN TUNAI:  " + formatRupiah(43000), true},
        {L"Rp 100.000", L"KEMBALIAN TUNAI:  " + formatRupiah(43000), true},
        {L"Rp60000", L"KEMBALIAN TUNAI:  " + formatRupiah(3000), true},
        // Texts the stop would refuse are never shown as enough.
        {L"50rb", unreadable, false},
        {L"1.5", unreadable, false},
        {L"99999999999999999999", unreadable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        const CashChangeLine line = cashChangeLine(c.cash, due);
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.enough, c.enough);
        // Empty text is left out of the comparison with the stop's reading. The line treats it as
        // nothing received yet and shows the full 57000 as missing.
        if (*c.cash) {
            // For the unreadable cases this also demands that readCashAmount returns something
            // below the amount due, so a failed reading can never pass as enough cash.
            EXPECT_EQ(line.enough, readCashAmount(c.cash) >= due) << "the stop's own reading";
        }
    }
}

namespace {

class PayDialog : public UnitDialogs {
protected:
    // PS 1 running with `bill` still to pay.
    void owing(int64_t bill) {
        // A closed session without prepaid money leaves exactly `bill` to pay, with no running
        // time added. The tests rely on that when they compare the cash field with a fixed number.
        TvUnit& u = unit(1);
        u.status = L"active";
        u.open = false;
        u.total = bill;
        u.payStatus = L"pending";
        // Loops reuse the same unit after a finished stop, so the method of the previous round has
        // to go as well.
        u.payMethod.clear();
        u.hasPrepaid = false;
        u.prepaid = 0;
    }
    // The first argument picks the layout: false gives the full cashier, true the short
    // confirmation. It uses the fixture's screen size, so the rectangles match what is on screen.
    FinishPayLayout cashier() { return finishPayLayout(false, sw(), sh(), 1); }
    // The success toast carries both the bill and the method name, which lets a test see which
    // name reached the stop without looking inside it.
    std::wstring finished(int64_t bill, const char* method) {
        return L"Sewa PS 1 selesai (" + formatRupiah(bill) + L" \u2022 " + toWide(method) + L").";
    }
};

} // namespace

// Walks one dialog through typing, a refusal and a successful payment. The order matters: the
// refusal must leave the dialog and session intact for the later presses to work on.
TEST_F(PayDialog, TheCashierTakesEnoughCashAndRefusesLess) {
    owing(57000);
    open(UnitDialogKind::FinishPay, 1);
    ASSERT_EQ(kind(), UnitDialogKind::FinishPay);
    EXPECT_EQ(tv().cashInput.text, L"57000") << "the amount due to start with";
    EXPECT_TRUE(tv().cashInput.focused);
    type(L"abc");
    EXPECT_EQ(tv().cashInput.text, L"57000") << "only digits are typed";
    // One backspace for each of the five digits of 57000; without them the new digits would join
    // the old amount.
    for (int i = 0; i < 5; ++i) key(0x08);
    type(L"100000");
    EXPECT_EQ(tv().cashInput.text, L"100000");
    picture("tv_dialog_finish_cashier.png");
    EXPECT_EQ(cashChangeLine(tv().cashInput.text, 57000).text, L"KEMBALIAN TUNAI:  " + formatRupiah(43000));

    const FinishPayLayout l = cashier();
    // The second quick amount is 50000, which is 7000 short of the bill and so sets up the refusal
    // below.
    press(l.quickCash[1]);
    EXPECT_EQ(tv().cashInput.text, L"50000");
    // The caret has to land behind the last of the five digits, so typing or backspacing continues
    // at the end of the new amount.
    EXPECT_EQ(tv().cashInput.caret, 5u);
    press(l.button);
    EXPECT_EQ(toast(), L"Uang tunai masih kurang.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(kind(), UnitDialogKind::FinishPay);
    EXPECT_FALSE(tv().printAfterStop);
    EXPECT_EQ(unit(1).status, L"active");

    // A quick amount replaces the text and does not add to it: after 200000 the first button
    // brings back exactly 57000.
    press(l.quickCash[3]);
    EXPECT_EQ(tv().cashInput.text, L"200000");
    press(l.quickCash[0]);
    EXPECT_EQ(tv().cashInput.text, L"57000");
    app().toasts.timeLeft = 0;  // the refusal has run its time (a new toast waits while it shows)
    press(l.button);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    // Cash equal to the amount due is the boundary case and must be accepted, with the sum kept as
    // the cash received.
    EXPECT_EQ(tv().cashReceived, 57000);
    EXPECT_EQ(unit(1).status, L"available");
    EXPECT_EQ(toast(), finished(57000, "Cash"));
}

TEST_F(PayDialog, UangPasTakesWhatOpenBillingOwesAtThePress) {
    TvUnit& u = unit(1);
    u.status = L"active";
    u.open = true;
    u.total = 0;
    u.tariffPerMin = 500;
    // Ten minutes at 500 per minute, so the session already owes around 5000 when the dialog
    // opens.
    u.openStart = serverEpochSeconds() - 10 * 60;
    u.payStatus = L"pending";
    open(UnitDialogKind::FinishPay, 1);
    const int64_t atOpen = u.amountDue();
    EXPECT_EQ(tv().cashInput.text, std::to_wstring(atOpen));
    // Five minutes pass with the dialog open, in milliseconds. The prefilled text is now out of
    // date, so the exact-cash button has to ask the unit again and not reuse the opening figure.
    h->clock().advance(5 * 60 * 1000);
    h->frameAfter(16);
    press(cashier().quickCash[0]);
    EXPECT_EQ(tv().cashInput.text, std::to_wstring(u.amountDue()));
    // Five more minutes cost at least 2500. The check is a lower bound because a little extra time
    // may be billed too.
    EXPECT_GE(u.amountDue(), atOpen + 5 * 500);
}

TEST_F(PayDialog, EveryMethodAndBankPassesItsOwnName) {
    struct Case {
        // A plain function pointer suffices since the lambdas capture nothing; the rectangle is
        // looked up after the dialog has opened.
        Rect (*where)(const FinishPayLayout&);
        const char* method;
    };
    const Case cases[] = {
        {[](const FinishPayLayout& l) { return l.methodRows[0]; }, "Cash"},
        {[](const FinishPayLayout& l) { return l.methodRows[1]; }, "QRIS"},
        {[](const FinishPayLayout& l) { return l.methodRows[2]; }, "Transfer"},
        {[](const FinishPayLayout& l) { return l.methodRows[3]; }, "E-Wallet"},
        {[](const FinishPayLayout& l) { return l.bankChips[0]; }, "Transfer BCA"},
        {[](const FinishPayLayout& l) { return l.bankChips[1]; }, "Transfer Mandiri"},
        {[](const FinishPayLayout& l) { return l.bankChips[2]; }, "Transfer BNI"},
        {[](const FinishPayLayout& l) { return l.bankChips[3]; }, "Transfer BRI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The previous round's stop left the unit available, so the session must be set up again
        // before the next press.
        owing(20000);
        open(UnitDialogKind::FinishPay, 1);
        // A single press on a row or chip both chooses the method and finishes the session. The
        // cash row succeeds here because the field starts with the full 20000.
        press(c.where(cashier()));
        EXPECT_EQ(kind(), UnitDialogKind::None);
        EXPECT_EQ(toast(), finished(20000, c.method));
        EXPECT_EQ(unit(1).status, L"available");
    }

    // The cash row checks the same field: short cash keeps the dialog and the session.
    owing(20000);
    open(UnitDialogKind::FinishPay, 1);
    press(cashier().quickCash[1]);
    press(cashier().cashField);
    for (int i = 0; i < 5; ++i) key(0x08);
    type(L"9");
    press(cashier().methodRows[0]);
    EXPECT_EQ(kind(), UnitDialogKind::FinishPay);
    EXPECT_EQ(unit(1).status, L"active");
    EXPECT_TRUE(toastIsError());
}

TEST_F(PayDialog, ASettledSessionOnlyAsksForConfirmation) {
    // A paid session with no stored method is covered too; the stop then reports it as Cash.
    for (const wchar_t* stored : {L"QRIS", L""}) {
        SCOPED_TRACE(stored);
        owing(38000);
        TvUnit& u = unit(1);
        u.payStatus = L"paid";
        u.payMethod = stored;
        open(UnitDialogKind::FinishPay, 1);
        EXPECT_TRUE(tv().finishPayShort());
        if (*stored) picture("tv_dialog_finish_settled.png");
        const FinishPayLayout l = finishPayLayout(true, sw(), sh(), 1);
        press(Vec2(l.panel.x + 120, l.panel.y + 22));  // the title
        // The same corner press closes the full cashier, as the next test shows, but here the
        // confirmation has to stay.
        press(Vec2(5, 5));
        EXPECT_EQ(kind(), UnitDialogKind::FinishPay) << "stray presses do nothing here";
        move(Vec2(l.button.centerX(), l.button.centerY()));
        EXPECT_TRUE(tv().payButtonHover);
        press(l.button);
        EXPECT_EQ(kind(), UnitDialogKind::None);
        EXPECT_EQ(toast(), finished(38000, *stored ? "QRIS" : "Cash"));
    }
}

TEST_F(PayDialog, PressesOffTheCashiersControlsClose) {
    // The unary plus turns each lambda into a function pointer, giving all three the one type the
    // braced list needs. The places are the title, the bank label and a corner of the screen.
    for (auto where : {+[](const FinishPayLayout& l) { return Vec2(l.panel.x + 60, l.panel.y + 22); },
                       +[](const FinishPayLayout& l) { return Vec2(l.bankLabel.x + 10, l.bankLabel.centerY()); },
                       +[](const FinishPayLayout&) { return Vec2(5, 5); }}) {
        owing(20000);
        open(UnitDialogKind::FinishPay, 1);
        press(where(cashier()));
        EXPECT_EQ(kind(), UnitDialogKind::None);
        // Closing is not finishing: the session keeps running and the cash field gives up the
        // keyboard.
        EXPECT_EQ(unit(1).status, L"active");
        EXPECT_FALSE(tv().cashInput.focused);
    }
}

TEST_F(PayDialog, AUnitNoLongerListedGetsTheCashierWithNothingDue) {
    open(UnitDialogKind::FinishPay, 99);
    EXPECT_FALSE(tv().finishPayShort());
    EXPECT_EQ(tv().cashInput.text, L"0");
    picture("tv_dialog_finish_missing_unit.png");
    // Zero cash covers zero due, so the shortfall check does not stop this press and the refusal
    // has to come from the stop.
    press(cashier().button);
    EXPECT_TRUE(toastIsError()) << "the stop itself refuses a unit it cannot find";
    EXPECT_FALSE(tv().printAfterStop);
}

TEST(PlayedTime, TheConfirmationSaysHowLongASessionRan) {
    // Seconds are dropped, not rounded, and a zero part is left out: 7259 is 2 hours and 59
    // seconds and reads "2 jam", while 3900 is 65 minutes and reads "1 jam 5 menit". A negative
    // length gives a dash.
    const std::pair<int64_t, const wchar_t*> cases[] = {
        {-1, L"-"},          {0, L"kurang dari 1 menit"}, {59, L"kurang dari 1 menit"}, {60, L"1 menit"},
        {2700, L"45 menit"}, {3600, L"1 jam"},             {3900, L"1 jam 5 menit"},     {7259, L"2 jam"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(playedTimeText(seconds), text) << seconds;
}
