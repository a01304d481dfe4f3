// Finish and pay: what a running session still owes, the cashier's cash with its change,
// QRIS, a transfer to one of the shop's banks or an e-wallet, and the thermal receipt. A
// session that owes nothing (paid up front, or from a member's time) gets a short
// confirmation instead. The stop itself is selesaiSewa's, which checks the cash once more.
//
// Index: drawing (short, cashier) · presses
#include <algorithm>
#include <string>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "tv/payment_method_row.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/widgets.h"

namespace {

int64_t dueOf(const TvUnit* unit) { return unit ? unit->amountDue() : 0; }

std::string methodOfSettled(const TvUnit& unit) {
    return unit.payMethod.empty() ? std::string("Cash") : toUtf8(unit.payMethod);
}

// A session that was paid for (in front, or from a member's time) as against one that simply
// has not cost anything yet (open billing in its first minute, a free session).
bool paidInFront(const TvUnit& unit) { return unit.payStatus == L"paid" || (unit.hasPrepaid && unit.prepaid > 0); }

} // namespace

int64_t sessionSecondsPlayed(const TvUnit& unit) {
    if (unit.open) return unit.openElapsed();
    if (unit.startEpoch > 0) return std::max<int64_t>(0, serverEpochSeconds() - unit.startEpoch);
    return -1;
}

std::wstring playedTimeText(int64_t seconds) {
    if (seconds < 0) return L"-";
    if (seconds < 60) return L"kurang dari 1 menit";
    const int64_t hours = seconds / 3600, minutes = seconds % 3600 / 60;
    std::wstring out;
    if (hours > 0) out = std::to_wstring(hours) + L" jam";
    if (minutes > 0) out += (out.empty() ? L"" : L" ") + std::to_wstring(minutes) + L" menit";
    return out;
}

bool TvScreen::finishPayShort() const {
    const TvUnit* unit = findUnit(dialogUnitId);
    return unit && unit->amountDue() < 1;
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

void TvScreen::drawFinishPayDialog(App&, Renderer& r, float dt) {
    const float sw = r.width(), sh = r.height();
    const float e = dialogAnim.eased();
    const TvUnit* unit = findUnit(dialogUnitId);
    const int64_t due = dueOf(unit);
    const bool shortForm = unit && due < 1;
    finishPayShortShown = shortForm;
    const FinishPayLayout l = finishPayLayout(shortForm, sw, sh, e);
    const Rect& pn = l.panel;
    const Color green = Palette::green(), em = Palette::emerald(), accent = Palette::accent();
    dialogRowRects.clear();
    dialogRowIds.clear();

    if (shortForm) {
        // The one question before a session ends without taking money: which unit, whose
        // session, how long it ran and what it comes to.
        const bool paid = paidInFront(*unit);
        drawDialogFrame(r, pn, e, green, 0.42f, 1.1f);
        drawDialogIconBox(r, Rect(pn.x + 20, pn.y + 16, 36, 36), green, IconCheck, green, 1.8f);
        const float tx = pn.x + 20 + 36 + 12;
        r.drawText(titleForUnit(L"Selesaikan Sewa", unit), Rect(tx, pn.y + 15, pn.right() - 20 - tx, 20),
                   TextStyle(14.5f, 800), Palette::text());
        r.drawText(paid ? L"Sesi sudah lunas di awal / pakai saldo member"
                        : L"Belum ada tagihan. Yakin sesi ini diakhiri sekarang?",
                   Rect(tx, pn.y + 36, pn.right() - 20 - tx, 16), TextStyle(10.2f, 600), Palette::textMuted());
        const Rect box(pn.x + 20, pn.y + 72, pn.w - 40, 76);
        r.fillRoundRect(box, 7, withAlpha(green, 0.12f));
        r.strokeRoundRect(box, 7, withAlpha(green, 0.4f), 1);
        r.drawText(paid ? L"SUDAH LUNAS \u2014 TIDAK PERLU BAYAR LAGI" : L"TIDAK ADA YANG PERLU DIBAYAR",
                   Rect(box.x + 14, box.y + 10, box.w - 28, 18), TextStyle(11.5f, 800), green);
        const std::wstring customer = unit->customer.empty() ? std::wstring(L"Umum") : unit->customer;
        // Without a start time in the list, the time still left says as much about the session.
        const int64_t played = sessionSecondsPlayed(*unit);
        const std::wstring time = played >= 0 ? L"Main: " + playedTimeText(played)
                                              : L"Sisa waktu: " + playedTimeText(unit->remainingSeconds());
        const TextStyle lineStyle(10.2f, 600);
        r.drawText(r.fitTextBefore(L"Pelanggan: " + customer, L"  \u2022  " + time, lineStyle, box.w - 28),
                   Rect(box.x + 14, box.y + 32, box.w - 28, 16), lineStyle, Palette::text());
        const std::wstring method = unit->payMethod.empty() ? std::wstring(paid ? L"Lunas di Depan" : L"-")
                                                            : unit->payMethod;
        // The figures stay whole; a long method name gives way.
        r.drawText(r.fitTextBefore(L"Metode: " + method,
                                   L"  \u2022  Tagihan: " + formatRupiah(unit->runningBill()) + L"  \u2022  Sisa: " +
                                       formatRupiah(due),
                                   lineStyle, box.w - 28),
                   Rect(box.x + 14, box.y + 52, box.w - 28, 16), lineStyle, Palette::text());
        r.fillRoundRect(l.button, 7, withAlpha(green, payButtonHover ? 0.32f : 0.2f));
        r.strokeRoundRect(l.button, 7, withAlpha(green, 0.65f), 1.1f);
        r.drawText(L"Konfirmasi & Selesaikan Sesi", Rect(l.button.x, l.button.y + 10, l.button.w, 18),
                   TextStyle(11.5f, 800, true), Palette::text());
        return;
    }

    drawDialogFrame(r, pn, e, green, 0.38f, 1.2f);
    const float x = pn.x, y = pn.y, w = pn.w;
    r.drawText(titleForUnit(L"Selesaikan Sewa & Kasir Pembayaran", unit), Rect(x + 20, y + 14, w - 40, 22),
               TextStyle(14.5f, 800), Palette::text());
    std::wstring total = L"Total Tagihan: " + formatRupiah(due);
    if (unit && unit->hasPrepaid && unit->prepaid > 0)
        total += L"  (sudah dibayar di depan " + formatRupiah(unit->prepaid) + L")";
    r.drawText(total, Rect(x + 20, y + 38, w - 40, 16), TextStyle(11, 700),
               unit && unit->payStatus == L"paid" ? green : Palette::accentLight());

    drawTextField(r, l.cashField, cashInput, IconMoney, L"Uang Tunai Diterima (Rp)", dt);
    if (cashSelected && cashInput.focused && !cashInput.text.empty()) {
        // The selection over the value, where the field widget draws it.
        const float width = r.measureText(cashInput.text, TextStyle(13.5f, 500), 10000).x;
        const float left = l.cashField.x + 42 - cashInput.scrollX;
        const float room = l.cashField.right() - 16 - left;
        r.pushClip(l.cashField);
        r.fillRoundRect(Rect(left - 2, l.cashField.y + 22, std::min(width, room) + 4, l.cashField.h - 28), 3,
                        withAlpha(Palette::accent(), 0.35f));
        r.popClip();
    }
    for (int i = 0; i < 4; ++i) {
        const Rect& chip = l.quickCash[i];
        r.fillRoundRect(chip, 6, withAlpha(em, 0.12f));
        r.strokeRoundRect(chip, 6, withAlpha(em, 0.32f), 1);
        r.drawText(kQuickCashAmounts[i].label, Rect(chip.x, chip.y + 6, chip.w, 14), TextStyle(8.8f, 700, true), em);
    }

    const CashChangeLine change = cashChangeLine(cashInput.text, due);
    const Color lineColour = change.enough ? green : Palette::red();
    r.fillRoundRect(l.changeLine, 5, withAlpha(lineColour, 0.12f));
    r.strokeRoundRect(l.changeLine, 5, withAlpha(lineColour, 0.35f), 1);
    r.drawText(change.text, Rect(l.changeLine.x, l.changeLine.y + 7, l.changeLine.w, 16), TextStyle(10.5f, 800, true),
               lineColour);

    for (int i = 0; i < 4; ++i) {
        const Rect& row = l.methodRows[i];
        const bool hot = hoverRow == i;
        r.fillRoundRect(row, 6, hot ? withAlpha(green, 0.18f) : white(0.03f));
        r.strokeRoundRect(row, 6, hot ? withAlpha(green, 0.45f) : white(0.07f), 1);
        r.drawText(kPaymentMethodRows[i].label, Rect(row.x + 14, row.y + 11, row.w - 140, 18), TextStyle(11.5f, 700),
                   Palette::text());
        r.drawText(L"Selesai & Bayar \u2192", Rect(row.right() - 14 - 112, row.y + 12, 112, 16),
                   TextStyle(10, 700, false, true), withAlpha(green, 0.95f));
        dialogRowRects.push_back(row);
        dialogRowIds.push_back(i);
    }
    r.fillRoundRect(l.qrisPill, 4, white(1));
    r.drawText(L"QRIS", Rect(l.qrisPill.x, l.qrisPill.y + 4, l.qrisPill.w, 12), TextStyle(9, 800, true),
               rgb(0x0A0A0A));

    r.drawText(L"Transfer Bank:", Rect(l.bankLabel.x, l.bankLabel.y + 4, l.bankLabel.w, 14), TextStyle(9, 600),
               withAlpha(Palette::textMuted(), 0.9f));
    for (int i = 0; i < 4; ++i) {
        const Rect& chip = l.bankChips[i];
        r.fillRoundRect(chip, 5, rgb(kBankChips[i].colour));
        r.strokeRoundRect(chip, 5, white(0.25f), 1);
        r.drawText(kBankChips[i].label, Rect(chip.x, chip.y + 8, chip.w, 14), TextStyle(9, 800, true), white(1));
    }

    r.fillRoundRect(l.button, 6, withAlpha(accent, payButtonHover ? 0.32f : 0.18f));
    r.strokeRoundRect(l.button, 6, withAlpha(accent, 0.55f), 1);
    r.drawText(L"Selesai Tunai & Cetak Struk Thermal", Rect(l.button.x, l.button.y + 10, l.button.w, 16),
               TextStyle(10.5f, 800, true), Palette::accentLight());
}

// ---------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------

void TvScreen::pressFinishPayDialog(App& app, Vec2 p) {
    const TvUnit* unit = findUnit(dialogUnitId);
    const int64_t tvId = dialogUnitId;
    const int64_t due = dueOf(unit);
    // The press belongs to the form the cashier sees: the one drawn last.
    const bool shortForm = finishPayShortShown;
    const FinishPayLayout l =
        finishPayLayout(shortForm, app.renderer.width(), app.renderer.height(), dialogAnim.eased());

    if (shortForm) {
        // Nothing to take: only the confirmation ends the session, a stray press does nothing.
        // A bill that started to count since (open billing past its first minute, F&B added)
        // is not ended here: the next frame shows the cashier's form.
        if (l.button.contains(p) && unit && due < 1) selesaiSewa(app, tvId, methodOfSettled(*unit));
        return;
    }

    if (l.cashField.contains(p)) {
        // A click into the field keeps what is there and puts the caret after it; the first
        // click that focuses it selects the amount, as opening does.
        if (cashInput.focused) {
            cashSelected = false;
            cashInput.caret = cashInput.text.size();
        } else {
            selectCashText();
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (!l.quickCash[i].contains(p)) continue;
        // "Uang Pas" is what is due now: open billing keeps counting while the dialog is open.
        cashInput.text = std::to_wstring(kQuickCashAmounts[i].amount > 0 ? kQuickCashAmounts[i].amount : due);
        selectCashText();
        return;
    }
    if (l.button.contains(p)) {
        const int64_t cash = cashFieldAmount(cashInput.text);
        if (cash < 0 || cash < due) {
            app.toast(L"Uang tunai masih kurang.", true);
            return;
        }
        printAfterStop = true;
        cashReceived = cash;
        selesaiSewa(app, tvId, "Cash");
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (l.bankChips[i].contains(p)) {
            selesaiSewa(app, tvId, kBankChips[i].value);
            return;
        }
    for (int i = 0; i < 4; ++i)
        if (l.methodRows[i].contains(p)) {
            selesaiSewa(app, tvId, kPaymentMethodRows[i].value);
            return;
        }
    closeDialogs();
}
