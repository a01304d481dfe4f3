// Closing a shift: the permission and the two presses that open the dialog, the dialog's
// four fields and quick cash buttons, the live cash status against the system's cash, and
// the dialog as drawn over the whole window with its clicks.
//
// Index
//   cashStatusOf
//   tekanTutupShift, bukaDialog, fieldAt, applyFocus
//   tekanTombolCepat, statusKas
//   drawDialog, onDialogMouseDown
#include <algorithm>
#include <string>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "foundation/operator.h"
#include "foundation/shop_rights.h"
#include "screens/sales/sales_shell.h"
#include "screens/sales/shift_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

bool hits(const Rect& r, Vec2 p) { return !r.isEmpty() && r.contains(p); }

struct QuickButton {
    const wchar_t* label;
    int64_t add;  // 0 for the two that set the field
};
// The position matters: tekanTombolCepat and quickColour pick out 3 and 4 by index, so a new
// amount put before them shifts both and needs those numbers, quickRects and the loops over 5
// changed too.
constexpr QuickButton kQuick[5] = {
    {L"+100rb", 100000}, {L"+50rb", 50000}, {L"+20rb", 20000}, {L"Samakan Sistem", 0}, {L"Reset 0", 0}};

Color quickColour(int i) {
    if (i == 3) return rgb(0x22C55E);
    if (i == 4) return rgb(0xEF4444);
    return Palette::accentLight();
}

} // namespace

CashStatus cashStatusOf(std::optional<int64_t> counted, int64_t systemCash) {
    CashStatus s;
    if (!counted) {
        s.state = CashState::TidakTerbaca;
        s.text = L"STATUS KAS: JUMLAH TIDAK TERBACA (tulis angka, mis. 1.500.000)";
        s.colour = 0xEF4444;
        return s;
    }
    // Saturating, and never the one value whose negation does not exist.
    int64_t d = 0;
    // On overflow the sign of systemCash tells the direction: subtracting a negative overflows
    // upward, so 5 minus INT64_MIN becomes INT64_MAX, while subtracting a positive overflows
    // downward.
    if (__builtin_sub_overflow(*counted, systemCash, &d)) d = systemCash < 0 ? INT64_MAX : INT64_MIN;
    if (d == INT64_MIN) d = INT64_MIN + 1;
    s.difference = d;
    if (d == 0) {
        s.state = CashState::Pas;
        s.text = L"STATUS KAS: PAS / KLOP DENGAN SISTEM (Selisih Rp 0)";
        s.colour = 0x22C55E;
    } else if (d > 0) {
        s.state = CashState::Lebih;
        s.text = L"STATUS KAS: LEBIH +" + formatRupiah(d);
        s.colour = 0x10B981;
    } else {
        s.state = CashState::Kurang;
        s.text = L"STATUS KAS: KURANG / SELISIH -" + formatRupiah(-d);
        s.colour = 0xEF4444;
    }
    return s;
}

// ---- Opening ------------------------------------------------------------------------------

void ShiftScreen::tekanTutupShift(App& app) {
    if (!mayDo(salesOperator(app), ShopAction::ShiftClose)) {
        app.toast(L"Anda tidak punya izin menutup shift.", true);
        return;
    }
    // update counts this timer down, so a second press within kShiftArmSeconds opens the dialog,
    // and a later one only arms it again.
    if (closeArmTimer > 0) {
        bukaDialog();
        return;
    }
    closeArmTimer = kShiftArmSeconds;
    app.toast(L"Tekan sekali lagi untuk membuka formulir Tutup Shift.", false);
}

void ShiftScreen::bukaDialog() {
    dialogOpen = true;
    // Fresh fields also drop the old carets and focus. Texts kept from a refused close must be put
    // back after this reset, or it would wipe them.
    for (TextInput* f : {&catatanInput, &kasFisikInput, &kasAwalInput, &kasSetorInput}) *f = TextInput{};
    if (keepFieldsOnOpen) {
        // The service refused the last close: what the cashier counted and wrote comes back.
        keepFieldsOnOpen = false;
        for (int i = 0; i < 4; ++i) fieldAt(i).text = sentFields[size_t(i)];
    }
    // The count starts empty: the drawer is counted, not copied from the system's figure.
    kasFisikInput.caret = kasFisikInput.text.size();
    focusIndex = 1;
    applyFocus();
}

// This index is shared by focusIndex, fieldRects and sentFields, so a change of order here must be
// made for all of them. Any index outside 1 to 3 gives the note.
TextInput& ShiftScreen::fieldAt(int index) {
    switch (index) {
    case 1:
        return kasFisikInput;
    case 2:
        return kasAwalInput;
    case 3:
        return kasSetorInput;
    default:
        return catatanInput;
    }
}

void ShiftScreen::applyFocus() {
    for (int i = 0; i < 4; ++i) fieldAt(i).focused = focusIndex == i;
}

// ---- Quick buttons and status ---------------------------------------------------------------

void ShiftScreen::tekanTombolCepat(App& app, int index) {
    if (index < 0 || index > 4) return;
    if (index == 3) {
        kasFisikInput.text = numberFieldText(NumberKind::Rupiah, totalTunai);
    } else if (index == 4) {
        // A written 0 stands for a drawer counted and found empty; clearing the field instead
        // would bring back the not-counted status, and the close would be refused.
        kasFisikInput.text = L"0";
    } else {
        // A blank field reads as 0 here, so +50rb on an empty field gives 50.000.
        const std::optional<int64_t> now = parseCashInput(kasFisikInput);
        if (!now) {
            // Adding to a number nobody can read would invent one; the cashier fixes it first.
            app.toast(L"Jumlah Kas Tunai Fisik tidak terbaca. Tulis angka rupiah saja, mis. 1.500.000.", true);
        } else {
            // Both numbers are far below the 64-bit limit, so the sum is exact before it is cut:
            // 999.999.999.950.000 plus 100.000 ends at kShiftCashMax.
            kasFisikInput.text = numberFieldText(NumberKind::Rupiah, std::min(*now + kQuick[index].add, kShiftCashMax));
        }
    }
    kasFisikInput.caret = kasFisikInput.text.size();
    focusIndex = 1;
    applyFocus();
}

CashStatus ShiftScreen::statusKas() const {
    // parseCashInput turns a blank into 0, which would show the whole system cash as missing, or
    // Pas when that is 0. The empty flag of this reading tells a blank from a typed 0.
    const NumberReading counted = readNumber(NumberKind::Rupiah, kasFisikInput.text, L"Kas", false);
    if (counted.ok && counted.empty) {
        // Nothing counted yet is not a drawer that matches.
        CashStatus s;
        s.state = CashState::BelumDihitung;
        s.text = L"STATUS KAS: BELUM DIHITUNG (isi jumlah kas tunai fisik)";
        s.colour = 0xF59E0B;
        return s;
    }
    return cashStatusOf(parseCashInput(kasFisikInput), totalTunai);
}

// ---- The dialog as drawn --------------------------------------------------------------------

void ShiftScreen::drawDialog(App&, Renderer& r, float dt) {
    const float W = r.width(), H = r.height();
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.74f));
    const float dw = std::min(W - 60, 520.0f), dh = 472;
    const float dx = (W - dw) / 2, dy = (H - dh) / 2;
    const Rect panel(dx, dy, dw, dh);
    r.fillRoundRect(panel, 8, rgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(panel, 8, rgb(0xF59E0B, 0.38f), 1.2f);
    r.fillRect(Rect(dx, dy, dw, 2.5f), rgb(0xF59E0B));
    r.drawText(L"Tutup Shift & Rekonsiliasi Kas Laci", Rect(dx + 22, dy + 16, dw - 44, 22), TextStyle(15, 800),
               rgb(0xF3F4F6));
    r.drawText(L"Kas Tunai Sistem: " + formatRupiah(totalTunai) + L"   \u2022   Total Omset Shift: " +
                   formatRupiah(totalSemua),
               Rect(dx + 22, dy + 38, dw - 44, 16), TextStyle(9.8f, 500), Palette::accentLight());

    // focusIndex decides the focus and the flags in the fields follow it; copying it again at each
    // drawing makes a change of the index alone show in the same frame.
    applyFocus();
    // Two margins of 22 and a gap of 12 come off first: a 520 panel leaves 232 for each of the two
    // fields.
    const float half = (dw - 44 - 12) / 2;
    fieldRects[2] = Rect(dx + 22, dy + 64, half, 50);
    fieldRects[3] = Rect(dx + 22 + half + 12, dy + 64, half, 50);
    fieldRects[1] = Rect(dx + 22, dy + 124, dw - 44, 50);
    fieldRects[0] = Rect(dx + 22, dy + 258, dw - 44, 50);
    drawTextField(r, fieldRects[2], kasAwalInput, IconMoney, L"Modal Kas Awal (Rp)", dt);
    drawTextField(r, fieldRects[3], kasSetorInput, IconMoney, L"Kas Disetor (Rp)", dt);
    drawTextField(r, fieldRects[1], kasFisikInput, IconMoney, L"Jumlah Kas Tunai Fisik di Laci (Rp)", dt);
    drawTextField(r, fieldRects[0], catatanInput, IconCheck, L"Catatan Shift / Alasan Selisih", dt);

    // Four gaps of 6 make the 24: at 520 wide each button gets 90.4, and five of them plus the
    // gaps fill the 476 between the margins.
    const float bw = (dw - 44 - 24) / 5;
    for (int i = 0; i < 5; ++i) {
        const Rect b(dx + 22 + float(i) * (bw + 6), dy + 180, bw, 28);
        // Kept for onDialogMouseDown, which tests clicks against the positions last drawn.
        quickRects[size_t(i)] = b;
        const Color c = quickColour(i);
        r.fillRoundRect(b, 4, withAlpha(c, 0.12f));
        r.strokeRoundRect(b, 4, withAlpha(c, 0.32f), 1);
        r.drawText(kQuick[i].label, b, TextStyle(8.8f, 700, true), c);
    }

    // Worked out anew in each frame, so the line follows the typing without any change notice.
    const CashStatus status = statusKas();
    const Rect box(dx + 22, dy + 216, dw - 44, 32);
    r.fillRoundRect(box, 5, rgb(status.colour, 0.12f));
    r.strokeRoundRect(box, 5, rgb(status.colour, 0.35f), 1);
    r.drawText(status.text, box, TextStyle(9.8f, 800, true), rgb(status.colour));

    const float hover = cancelAnim.hover.value;
    // 216 is the submit button's 116, a gap of 8 and this button's own 92, which sets the pair
    // against the right margin.
    cancelRect = Rect(dx + dw - 22 - 216, dy + 420, 92, 38);
    r.fillRoundRect(cancelRect, 6, white(0.04f + 0.04f * hover));
    r.strokeRoundRect(cancelRect, 6, white(0.1f + 0.08f * hover), 1);
    r.drawText(L"Batal", cancelRect, TextStyle(10.5f, 600, true), rgb(0xF3F4F6, 0.9f));
    submitRect = Rect(dx + dw - 22 - 116, dy + 420, 116, 38);
    r.fillRoundRect(submitRect, 6, rgb(0xEF4444));
    r.drawText(L"Tutup Shift", submitRect, TextStyle(10.5f, 800, true), white(1));
}

bool ShiftScreen::onDialogMouseDown(App& app, Vec2 p) {
    for (int i = 0; i < 5; ++i)
        if (hits(quickRects[size_t(i)], p)) {
            tekanTombolCepat(app, i);
            return true;
        }
    for (int i = 0; i < 4; ++i)
        if (hits(fieldRects[size_t(i)], p)) {
            fieldAt(i).pressAt(p.x);
            focusIndex = i;
            applyFocus();
            return true;
        }
    if (hits(cancelRect, p)) {
        // What was typed is dropped: the next bukaDialog resets the fields.
        dialogOpen = false;
    } else if (hits(submitRect, p)) {
        tutupShift(app);
    }
    // The page under the overlay takes no clicks while the dialog is open.
    return true;
}
