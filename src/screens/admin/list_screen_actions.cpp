// ListScreen's row actions: make-member, QR-order stages, operator activation, and the
// four dialogs (time-balance top-up, booking status, balance correction, booking payment)
// with their validation, requests and demo changes.
#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "foundation/utf.h"
#include "screens/admin/list_screen.h"

namespace {

// Puts the caret behind the last character, so typing carries on after the prefilled text.
void setText(TextInput& in, const std::wstring& text) {
    in.text = text;
    in.caret = in.text.size();
}

// The caller marks one field of a dialog as focused, and that field must be the one modalFocus
// points at.
TextInput field(const std::wstring& text, bool focused) {
    TextInput in;
    setText(in, text);
    in.focused = focused;
    return in;
}

// The match is exact: an empty text, "0" or "Ya" with a capital all count as inactive.
bool isActiveFlag(const std::wstring& v) { return v == L"1" || v == L"ya" || v == L"true"; }

// int64_t is long on some platforms and long long on others; the cast hands JsonValue the same
// type on both.
JsonValue num(int64_t v) { return JsonValue(static_cast<long long>(v)); }

} // namespace

// The order of each list is the drawing order from the right edge, so RowKoreksi comes out
// rightmost on a member row and RowMakeMember furthest left.
std::vector<int> ListScreen::rowPills(App& app, const ListRow& row) const {
    const bool allowed = canEdit(app);
    switch (moduleKind) {
    case ModuleMember:
        if (allowed) return {RowKoreksi, RowTopUp, RowMakeMember};
        return {};
    case ModuleQrOrder:
        // Moving a kitchen order on is the F&B right, the same the F&B page asks for.
        if (allowed) return {RowTolak, RowSelesai, RowProses};
        return {};
    case ModuleBooking:
        if (allowed) return {RowBayar, RowBookingStatus};
        return {};
    case ModuleOperator:
        if (allowed) return {RowOperatorActive};
        return {};
    case ModuleUnitSewa:
        // The QR link only reads; the photos change the unit's record and follow its right.
        if (allowed) return {RowLinkQr, RowFoto};
        return {RowLinkQr};
    default:
        (void)row;
        return {};
    }
}

// Runs the row actions that need no dialog. In demo mode it edits the row in place and shows a
// toast; otherwise it starts one request in actionRequest and leaves the row as it is.
void ListScreen::ubahStatus(App& app, int action, int64_t rowId) {
    const bool demo = isDemo(app);
    // actionRequest holds a single write, so a second press while one is pending must not replace
    // it. Demo changes send nothing and skip the check.
    if (!demo && writePending()) return;
    // Stays null when no loaded row has this id. Demo changes need the row, while the member and
    // QR requests can go out with the id alone.
    ListRow* row = nullptr;
    for (ListRow& r : rows)
        if (r.id == rowId) {
            row = &r;
            break;
        }
    switch (action) {
    case RowMakeMember: {
        if (demo) {
            if (!row) return;
            // The flag in extras[0] and the status text describe the same state, so they change
            // together.
            row->extras[0] = L"1";
            row->status = L"Member";
            app.toast(row->title + L" dijadikan Member.", false);
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("pelanggan_id", num(rowId));
        body.set("is_member", num(1));
        actionRequest = apiPost("member.php", {paramAction("set_member")}, body, app.session.token);
        return;
    }
    case RowProses:
    case RowSelesai:
    case RowTolak: {
        // The same word goes into the demo row and into the request body. The case labels let
        // three actions in, so the last branch stands for RowTolak.
        const wchar_t* status = action == RowProses ? L"diproses" : action == RowSelesai ? L"selesai" : L"ditolak";
        if (demo) {
            if (!row) return;
            row->extras[0] = status;
            row->status = status;
            app.toast(std::wstring(L"Status pesanan QR diubah menjadi ") + status + L".", false);
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("id", num(rowId));
        body.set("status", JsonValue(std::wstring(status)));
        actionRequest = apiPost("fnb.php", {paramAction("qr_order_proses")}, body, app.session.token);
        return;
    }
    case RowOperatorActive: {
        // A missing row reads as inactive here, but both paths below return before that value is
        // used.
        const bool active = row && isActiveFlag(row->extras[0]);
        if (demo) {
            if (!row) return;
            row->extras[0] = active ? L"0" : L"1";
            row->status = active ? L"Nonaktif" : L"Aktif";
            app.toast(L"Status operator diperbarui.", false);
            return;
        }
        // Without the row there is no way to know which way to switch; nothing is sent.
        if (!row) return;
        // Asks for the opposite of the present state: a row whose extras[0] is "1" sends
        // "nonaktifkan". The id travels as a parameter, so the body is an empty object.
        actionRequest = apiPost("pegawai.php", {paramAction(active ? "nonaktifkan" : "aktifkan"),
                                                paramId(std::to_string(rowId))},
                                JsonValue::makeObject(), app.session.token);
        return;
    }
    default:
        return;
    }
}

// Field order is a contract with pilihPaketTopUp and topUpSaldo, which read by index: 0 minutes, 1
// amount paid, 2 note.
void ListScreen::bukaTopUp(App& app, int64_t rowId) {
    formId = rowId;
    modal = ModalTopUp;
    // Drops a package picked earlier, which would otherwise be sent as paket_id with this top-up.
    memberPaketId = 0;
    modalError.clear();
    modalInputs = {field(L"", true), field(L"0", false), field(L"Top up saldo waktu", false)};
    modalFocus = 0;
    if (isDemo(app)) {
        if (paketOptions.empty()) {
            paketOptions.push_back({1, L"1 JAM", 5000, 60});
            paketOptions.push_back({2, L"2 JAM", 9000, 120});
        }
    } else if (paketOptions.empty() && !paketRequest) {
        // Loaded packages are kept and a running request is not repeated, so reopening the dialog
        // does not fetch again.
        paketRequest = apiGet("paket.php", {}, app.session.token);
    }
}

// Nothing is typed in this dialog, so no fields are set up; the choice reaches ubahStatusBooking
// as a key.
void ListScreen::bukaStatusBooking(int64_t rowId) {
    formId = rowId;
    modal = ModalBookingStatus;
}

// koreksiSaldo reads these fields by index: 0 the new balance in minutes, 1 the note.
void ListScreen::bukaKoreksi(int64_t rowId) {
    formId = rowId;
    modal = ModalKoreksi;
    modalError.clear();
    modalInputs = {field(L"", true), field(L"", false)};
    modalFocus = 0;
}

// catatPembayaran reads by index: 0 payment type, 1 amount, 2 method, 3 note. Type and method
// start filled in, so the focus goes to the amount.
void ListScreen::bukaPembayaran(int64_t rowId) {
    formId = rowId;
    modal = ModalPembayaran;
    modalError.clear();
    modalInputs = {field(L"dp", false), field(L"", true), field(L"tunai", false), field(L"", false)};
    modalFocus = 1;
}

// Fills the dialog from a package and remembers its id for topUpSaldo. The demo package "2 JAM"
// gives 120 minutes, 9000 rupiah and the note "Top up paket 2 JAM". An index outside the list
// changes nothing.
void ListScreen::pilihPaketTopUp(int index) {
    if (index < 0 || index >= static_cast<int>(paketOptions.size())) return;
    const PaketOption& p = paketOptions[static_cast<size_t>(index)];
    memberPaketId = p.id;
    // The size check keeps the writes in bounds when the current dialog has fewer fields, such as
    // the two of the correction.
    if (modalInputs.size() >= 3) {
        setText(modalInputs[0], numberFieldText(NumberKind::Minutes, p.durasiMenit));
        setText(modalInputs[1], numberFieldText(NumberKind::Rupiah, p.harga));
        setText(modalInputs[2], L"Top up paket " + p.nama);
    }
    modalError.clear();
}

// A null key does nothing and leaves the dialog open. In demo mode the key itself becomes the
// row's status text.
void ListScreen::ubahStatusBooking(App& app, int64_t rowId, const char* statusKey) {
    if (!statusKey) return;
    if (isDemo(app)) {
        for (ListRow& r : rows)
            if (r.id == rowId) {
                r.extras[0] = toWide(statusKey);
                r.status = toWide(statusKey);
                break;
            }
        modal = ModalNone;
        app.toast(L"Status booking diubah menjadi " + toWide(statusKey) + L".", false);
        return;
    }
    // Returns before the dialog is closed, so the choice can be made again once the pending write
    // is done.
    if (writePending()) return;
    JsonValue body = JsonValue::makeObject();
    body.set("status", JsonValue(statusKey));
    actionRequest = apiPost("booking.php", {paramAction("update_status"), paramId(std::to_string(rowId))}, body,
                            app.session.token);
    modal = ModalNone;
}

// Checks minutes first, then the amount paid. The first failure puts its message in modalError and
// leaves the dialog open with the typed text; nothing is sent until both pass.
void ListScreen::topUpSaldo(App& app, int64_t rowId) {
    if (modalInputs.size() < 3) return;
    const bool demo = isDemo(app);
    if (!demo && writePending()) return;
    const NumberReading minutesRead = readNumber(NumberKind::Minutes, modalInputs[0].text, L"Jumlah menit");
    if (!minutesRead.ok) {
        modalError = minutesRead.error;
        return;
    }
    const int64_t minutes = minutesRead.value;
    // Zero can be read as a number, yet a top-up has to add at least one minute.
    if (minutes < 1) {
        modalError = L"Jumlah menit harus lebih dari 0.";
        return;
    }
    const NumberReading paidRead = readNumber(NumberKind::Rupiah, modalInputs[1].text, L"Nominal bayar", false);
    if (!paidRead.ok) {
        modalError = paidRead.error;
        return;
    }
    // Unlike the minutes, the amount paid gets no minimum of its own here; its field starts at 0.
    const int64_t paid = paidRead.value;
    if (demo) {
        modal = ModalNone;
        app.toast(L"Top up +" + std::to_wstring(minutes) + L" menit (" + formatRupiah(paid) +
                      L") berhasil ditambahkan.",
                  false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("pelanggan_id", num(rowId));
    body.set("menit", num(minutes));
    body.set("nominal_bayar", num(paid));
    body.set("payment_method", JsonValue("Cash"));
    // An id of 0 means no package was picked, and paket_id is then left out of the body.
    if (memberPaketId > 0) body.set("paket_id", num(memberPaketId));
    const std::wstring& note = modalInputs[2].text;
    body.set("keterangan", JsonValue(note.empty() ? std::wstring(L"Top up saldo waktu") : note));
    actionRequest = apiPost("member.php", {paramAction("topup")}, body, app.session.token);
    // The dialog closes as soon as the request is started, without waiting for the reply.
    modal = ModalNone;
}

// Replaces the balance where topUpSaldo adds to it: 60 here is sent as menit_baru, the new total.
// This method sets no lower limit, unlike the top-up's minimum of one minute.
void ListScreen::koreksiSaldo(App& app, int64_t rowId) {
    if (modalInputs.size() < 2) return;
    const bool demo = isDemo(app);
    if (!demo && writePending()) return;
    const NumberReading read = readNumber(NumberKind::Minutes, modalInputs[0].text, L"Saldo baru (menit)");
    if (!read.ok) {
        modalError = read.error;
        return;
    }
    const int64_t balance = read.value;
    if (demo) {
        modal = ModalNone;
        app.toast(L"Saldo waktu dikoreksi menjadi " + std::to_wstring(balance) + L" menit.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("pelanggan_id", num(rowId));
    body.set("menit_baru", num(balance));
    const std::wstring& note = modalInputs[1].text;
    body.set("keterangan", JsonValue(note.empty() ? std::wstring(L"Koreksi saldo manual") : note));
    actionRequest = apiPost("member.php", {paramAction("koreksi")}, body, app.session.token);
    modal = ModalNone;
}

// rowId is the booking's id. As in the top-up, a failed check keeps the dialog open with its
// message.
void ListScreen::catatPembayaran(App& app, int64_t rowId) {
    if (modalInputs.size() < 4) return;
    const bool demo = isDemo(app);
    if (!demo && writePending()) return;
    const NumberReading read = readNumber(NumberKind::Rupiah, modalInputs[1].text, L"Nominal pembayaran");
    if (!read.ok) {
        modalError = read.error;
        return;
    }
    const int64_t amount = read.value;
    if (amount < 1) {
        modalError = L"Nominal pembayaran harus lebih dari 0.";
        return;
    }
    if (demo) {
        modal = ModalNone;
        app.toast(L"Pembayaran booking " + formatRupiah(amount) + L" berhasil dicatat.", false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("booking_id", num(rowId));
    // An emptied type or method falls back to the value the dialog opened with, "dp" or "tunai";
    // the note has no default and is sent even when empty.
    body.set("tipe", JsonValue(modalInputs[0].text.empty() ? std::wstring(L"dp") : modalInputs[0].text));
    body.set("nominal", num(amount));
    body.set("metode", JsonValue(modalInputs[2].text.empty() ? std::wstring(L"tunai") : modalInputs[2].text));
    body.set("catatan", JsonValue(modalInputs[3].text));
    actionRequest = apiPost("pembayaran.php", {paramAction("create")}, body, app.session.token);
    modal = ModalNone;
}
