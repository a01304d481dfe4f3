// ListScreen's add/edit form: opening with its presets and picker loads, closing, saving
// (demo and online), deleting, the picker choices and the two-click delete.
#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "foundation/utf.h"
#include "screens/admin/list_screen.h"

namespace {

// Both two-click deletes load their timer with this value; a timer above zero means the next
// matching click deletes.
constexpr float kDeleteArmSeconds = 4.0f;

// Moves the caret to the end of the new text, since the old position could lie past a shorter one.
// Focus and masking flags are left alone.
void setText(TextInput& in, const std::wstring& text) {
    in.text = text;
    in.caret = in.text.size();
}

// The number sent for a Number field, read by the field's kind; false with the message (naming
// the field) when the text is not one such number.
bool numberFor(const ModuleDef& m, int i, const std::vector<TextInput>& inputs, int64_t& out, std::wstring& error) {
    // How a number field is read can depend on the voucher type, which the Voucher form keeps in
    // input 1. It is passed for whichever module is open, and is empty when there are fewer than
    // two inputs.
    const std::wstring& voucherType = inputs.size() > 1 ? inputs[1].text : std::wstring();
    const NumberReading n =
        readNumber(fieldNumberKind(m, i, voucherType), inputs[static_cast<size_t>(i)].text, m.fieldLabels[i],
                   m.numberRequired[i]);
    if (!n.ok) {
        error = n.error;
        return false;
    }
    // Written on success alone, so a caller that gets false must not use out.
    out = n.value;
    return true;
}

} // namespace

// Opens the add form for id 0 or the edit form for a positive id. State is reset first, then
// presets or the row's values go in, then picker lists are requested without waiting; drawForm
// shows a loading text until options arrive.
void ListScreen::bukaForm(App& app, int64_t id) {
    const ModuleDef& m = modul();
    // A module with no create action has no form at all, and this covers editing too, because
    // RowEdit also comes through here.
    if (!m.createAction || !*m.createAction) return;
    if (tuya.active(*this) && !tuya.bolehKelola(app)) return;
    formMode = id > 0 ? 2 : 1;
    formId = id;
    modalError.clear();
    // An armed delete must not carry over from the previous form to the row opened now.
    deleteArmTimer = 0;
    formFocus = 0;
    // Fresh inputs drop text, reveal state and focus from the last opening. The cap of six is the
    // same one formFieldTypable and pilihKategori use.
    formInputs.assign(static_cast<size_t>(std::clamp(m.fieldCount, 0, 6)), TextInput());
    for (size_t i = 0; i < formInputs.size(); ++i) {
        formInputs[i].password = m.fieldKinds[i] == FieldPassword;
        formInputs[i].focused = i == 0;
    }
    const std::wstring title = m.title;
    // The type of a new voucher is chosen by chip and cannot be typed, so it starts on a valid
    // choice that drawForm can show as selected.
    if (title == L"Voucher" && id == 0 && formInputs.size() >= 4) {
        setText(formInputs[1], L"diskon_nominal");
        setText(formInputs[3], L"0");
    }
    if (id >= 1) {
        // Row values are matched to inputs by position, so values must be kept in field order, as
        // the demo save does. With four values and five inputs the fifth stays blank.
        for (const ListRow& r : rows) {
            if (r.id != id) continue;
            for (size_t j = 0; j < std::min(r.values.size(), formInputs.size()); ++j) setText(formInputs[j], r.values[j]);
            break;
        }
    }
    formOpen = true;
    const bool demo = isDemo(app);
    showKategoriPicker = std::string_view(m.endpoint) == "paket.php";
    // Asked for once: options already held or a request still running stop a second load. Demo
    // mode sends nothing.
    if (showKategoriPicker && kategoriOptions.empty() && !kategoriRequest && !demo)
        kategoriRequest = apiGet("kategori.php", {}, app.session.token);
    if (moduleKind == ModuleMember && id == 0 && formInputs.size() >= 4) {
        // simpanForm sends the amount and minutes from these members, so a package picked for an
        // earlier member has to be forgotten before this form can be saved.
        memberPaketId = 0;
        memberNominal = 0;
        memberKeterangan = L"Saldo awal member";
        setText(formInputs[2], L"0");
        setText(formInputs[3], L"0");
        if (demo) {
            // Demo mode has no server to ask, so two packages are made up locally, and just once
            // because the list is kept.
            if (paketOptions.empty()) {
                paketOptions.push_back({1, L"1 JAM", 5000, 60});
                paketOptions.push_back({2, L"2 JAM", 9000, 120});
            }
        } else if (paketOptions.empty() && !paketRequest) {
            paketRequest = apiGet("paket.php", {}, app.session.token);
        }
    }
    if (moduleKind == ModuleBooking && id == 0) {
        bookingTvId = 0;
        bookingUnitId = 0;
        if (formInputs.size() >= 5) {
            // The preset in input 2 makes bookingTakeHome() false, so the form opens on the TV
            // list; input 4 is the duration that pilihUnitBooking multiplies by.
            setText(formInputs[2], L"di_tempat");
            setText(formInputs[4], L"1");
        }
        // Unlike packages and categories, these lists are requested again on each opening of an
        // add form even when options are held, because the chips show availability. A request
        // still running is not doubled.
        if (!demo) {
            if (!tvRequest) tvRequest = apiGet("tv.php", {}, app.session.token);
            if (!unitRequest) unitRequest = apiGet("booking.php", {{"units", "1"}}, app.session.token);
        }
    }
}

// Tab, key and character handling ask this before touching a field. Its chip conditions must agree
// with those in drawForm, or a field would be drawn as chips yet accept typing.
bool ListScreen::formFieldTypable(int i) const {
    const ModuleDef& m = modul();
    if (i < 0 || i >= std::min(m.fieldCount, 6)) return false;
    const std::string_view key = m.fieldKeys[i];
    // These are chosen with chips, not typed: the category picker, the voucher's use, and a
    // new member's opening balance (a package, paid for).
    if (showKategoriPicker && key == "kategori_id") return false;
    if (std::wstring_view(m.title) == L"Voucher" && i == 1) return false;
    if (moduleKind == ModuleMember && formId == 0 && i == 2) return false;
    return true;
}

// Closes without saving. formId becomes 0 here, so callers must have finished using it; the input
// rectangles go too, so that nothing from the closed form can be hit.
void ListScreen::tutupForm() {
    formOpen = false;
    formInputRects.clear();
    formMode = 0;
    formId = 0;
    modalError.clear();
}

// Demo mode edits rows directly. Online, the inputs become a JSON body sent through actionRequest,
// and the form closes at once without waiting for the answer. A number that does not read keeps
// the form open with modalError set and sends nothing.
void ListScreen::simpanForm(App& app) {
    const ModuleDef& m = modul();
    const std::wstring title = m.title;
    // Returns a reference, so an index past the inputs needs a static empty string that outlives
    // the call.
    auto input = [&](size_t i) -> const std::wstring& {
        static const std::wstring empty;
        return i < formInputs.size() ? formInputs[i].text : empty;
    };
    if (isDemo(app)) {
        if (formId < 1) {
            // The new id is one past the highest: rows 3 and 7 give 8, and an empty list gives 1.
            // It therefore never equals the id of a loaded row.
            int64_t maxId = 0;
            for (const ListRow& r : rows) maxId = std::max(maxId, r.id);
            ListRow r;
            r.id = std::max<int64_t>(maxId + 1, 1);
            r.title = input(0).empty() ? L"Data Baru" : input(0);
            r.subtitle = input(1).empty() ? L"Baru ditambahkan" : input(1);
            r.status = input(2).empty() ? L"Aktif" : input(2);
            // The raw texts are kept in field order so that bukaForm can refill the inputs by
            // position when this row is edited.
            for (const TextInput& in : formInputs) r.values.push_back(in.text);
            rows.insert(rows.begin(), std::move(r));
            app.toast(title + L" baru berhasil ditambahkan.", false);
        } else {
            for (ListRow& r : rows) {
                if (r.id != formId) continue;
                // An emptied input keeps the old title or subtitle, while values below takes the
                // texts exactly as they stand.
                if (!input(0).empty()) r.title = input(0);
                if (!input(1).empty()) r.subtitle = input(1);
                r.values.clear();
                for (const TextInput& in : formInputs) r.values.push_back(in.text);
                break;
            }
            app.toast(title + L" berhasil diperbarui.", false);
        }
        tutupForm();
        return;
    }
    // One write at a time: the form stays open with its texts, and the user can press save again
    // later.
    if (writePending()) return;

    JsonValue body = JsonValue::makeObject();
    if (formId > 0) body.set("id", JsonValue(static_cast<long long>(formId)));
    // Editing through pegawai.php treats the password apart from the other fields: it goes out
    // under another key and may be left out.
    const bool operatorEdit = std::string_view(m.endpoint) == "pegawai.php" && formId >= 1;
    for (int i = 0; i < std::min<int>(m.fieldCount, static_cast<int>(formInputs.size())); ++i) {
        const char* key = m.fieldKeys[i];
        const std::wstring& text = formInputs[static_cast<size_t>(i)].text;
        if (operatorEdit && std::string_view(key) == "password") {
            // An empty password on edit keeps the old one; only a typed one is sent.
            if (!text.empty()) body.set("new_password", JsonValue(text));
            continue;
        }
        if (m.fieldKinds[i] == FieldNumber) {
            int64_t v = 0;
            std::wstring error;
            // The first unreadable number ends the save; the body built so far is local and simply
            // dropped.
            if (!numberFor(m, i, formInputs, v, error)) {
                modalError = error;
                return;
            }
            body.set(key, JsonValue(static_cast<long long>(v)));
        } else {
            body.set(key, JsonValue(text));
        }
    }
    // pilihUnitBooking zeroes one id whenever it sets the other, and an id of 0 is left out of the
    // body.
    if (moduleKind == ModuleBooking) {
        if (bookingTvId > 0) body.set("tv_id", JsonValue(static_cast<long long>(bookingTvId)));
        if (bookingUnitId > 0) body.set("unit_id", JsonValue(static_cast<long long>(bookingUnitId)));
    }
    if (moduleKind == ModuleMember && formId == 0) {
        // The opening balance is the chosen package's minutes, paid for below; it is never typed.
        int64_t minutes = 0;
        // With no package chosen memberPaketId is 0 and minutes stay 0. In demo numbers, package 2
        // would give 120.
        for (const PaketOption& p : paketOptions)
            if (memberPaketId > 0 && p.id == memberPaketId) minutes = p.durasiMenit;
        if (m.fieldCount > 2 && std::string_view(m.fieldKeys[2]) == "saldo_menit")
            body.set("saldo_menit", JsonValue(static_cast<long long>(minutes)));
        body.set("nominal_bayar", JsonValue(static_cast<long long>(std::max<int64_t>(memberNominal, 0))));
        if (!memberKeterangan.empty()) body.set("keterangan", JsonValue(memberKeterangan));
        // A new member goes to a fixed endpoint and action rather than the module's own, so this
        // branch must return before the general request below.
        actionRequest = apiPost("member.php", {paramAction("create_member")}, body, app.session.token);
        tutupForm();
        return;
    }
    // An edit falls back to the create action when the module has no update action; the id already
    // placed in the body still marks the row.
    const char* action = (formId > 0 && m.updateAction && *m.updateAction) ? m.updateAction : m.createAction;
    if (!action || !*action) {
        tutupForm();
        return;
    }
    ParamList query{paramAction(action)};
    // Has to run before tutupForm(), which resets formId. The id in the query is in addition to
    // the one in the body.
    if (formId > 0 && m.idInQuery) query.push_back(paramId(std::to_string(formId)));
    actionRequest = apiPost(m.endpoint, query, body, app.session.token);
    tutupForm();
}

// Demo mode removes the row on the spot; online, the row stays in the list and only a request is
// sent. The id arrives by value, so closing the form, which zeroes formId, does not disturb it.
void ListScreen::hapusData(App& app, int64_t id) {
    if (isDemo(app)) {
        std::erase_if(rows, [&](const ListRow& r) { return r.id == id; });
        app.toast(L"Data berhasil dihapus.", false);
        tutupForm();
        return;
    }
    const ModuleDef& m = modul();
    // With another write pending the delete is dropped, not queued, and an open form stays open.
    if (!m.deleteAction || !*m.deleteAction || writePending()) return;
    ParamList query{paramAction(m.deleteAction)};
    JsonValue body = JsonValue::makeObject();
    // The id travels in one place, query or body, unlike saving, where the body carries it in both
    // cases.
    if (m.idInQuery) query.push_back(paramId(std::to_string(id)));
    else body.set("id", JsonValue(static_cast<long long>(id)));
    actionRequest = apiPost(m.endpoint, query, body, app.session.token);
    tutupForm();
}

// The first press arms the button and drawForm changes its label; a second press while the timer
// is above zero deletes. Outside edit mode there is no row to delete, so nothing happens.
void ListScreen::tekanHapusForm(App& app) {
    if (formMode != 2) return;
    if (deleteArmTimer <= 0) {
        deleteArmTimer = kDeleteArmSeconds;
        return;
    }
    hapusData(app, formId);
}

// Arming belongs to one row: pressing delete on row 5 and then on row 8 arms row 8 and deletes
// neither.
void ListScreen::tekanHapusBaris(App& app, int64_t id) {
    if (rowDeleteArmTimer > 0 && rowDeleteArmedId == id) {
        // Disarmed before the delete, so a further click on that row has to start over.
        rowDeleteArmTimer = 0;
        rowDeleteArmedId = 0;
        hapusData(app, id);
        return;
    }
    rowDeleteArmedId = id;
    rowDeleteArmTimer = kDeleteArmSeconds;
    app.toast(L"Klik Hapus sekali lagi untuk menghapus data ini.", false);
}

// Stores the category id as text in the kategori_id input; drawForm reads it back to mark the chip
// and simpanForm sends it like any other field.
void ListScreen::pilihKategori(int index) {
    if (index < 0 || index >= static_cast<int>(kategoriOptions.size())) return;
    const ModuleDef& m = modul();
    for (size_t i = 0; i < formInputs.size() && i < 6; ++i)
        if (std::string_view(m.fieldKeys[i]) == "kategori_id")
            setText(formInputs[i], std::to_wstring(kategoriOptions[static_cast<size_t>(index)].first));
}

void ListScreen::pilihTipeVoucher(int chip) {
    // Same order as the chips drawn by drawForm. Chips count from 1, so chip 3 gives
    // saldo_waktu_menit.
    static const wchar_t* const kKinds[] = {L"diskon_nominal", L"diskon_persen", L"saldo_waktu_menit",
                                            L"bermain_gratis"};
    if (chip < 1 || chip > 4 || formInputs.size() < 2) return;
    setText(formInputs[1], kKinds[chip - 1]);
}

// Chip 0 means no balance and chip k means package k-1, matching the order in which drawForm lays
// them out. With the demo packages, chip 2 sets 9000 to pay and shows 120 minutes.
void ListScreen::pilihSaldoAwal(int chip) {
    if (chip == 0) {
        memberPaketId = 0;
        memberNominal = 0;
        memberKeterangan = L"Saldo awal member";
        if (formInputs.size() >= 3) setText(formInputs[2], L"0");
        return;
    }
    if (chip < 1 || chip > static_cast<int>(paketOptions.size())) return;
    const PaketOption& p = paketOptions[static_cast<size_t>(chip - 1)];
    memberPaketId = p.id;
    memberNominal = p.harga;
    memberKeterangan = L"Saldo awal paket " + p.nama;
    // This text is for the form's own field; the minutes in the request are looked up again from
    // memberPaketId.
    if (formInputs.size() >= 3) setText(formInputs[2], numberFieldText(NumberKind::Minutes, p.durasiMenit));
}

// Looks for either word anywhere in input 2, so the answer follows the text as it is edited. Both
// the chip drawing and the chip click rely on it to choose the same list.
bool ListScreen::bookingTakeHome() const {
    if (formInputs.size() < 3) return false;
    const std::wstring& kind = formInputs[2].text;
    return kind.find(L"gamekoper") != std::wstring::npos || kind.find(L"bawa_pulang") != std::wstring::npos;
}

// Records the chosen TV or unit and fills input 5 with the total. Three days at 50000 give 150000;
// two hours at 100 per minute give 2 x 6000 = 12000.
void ListScreen::pilihUnitBooking(int index) {
    const ModuleDef& m = modul();
    int64_t duration = 1;
    // A duration that does not read gives no total: the cashier fixes the duration (saving
    // says what is wrong with it) rather than getting a total for some other one.
    bool durationRead = true;
    if (formInputs.size() >= 5) {
        const NumberReading n = readNumber(NumberKind::Quantity, formInputs[4].text, m.fieldLabels[4], false, 1);
        durationRead = n.ok;
        // A readable duration below 1 is priced as 1.
        if (n.ok) duration = std::max<int64_t>(n.value, 1);
    }
    // A total past the 64-bit range would wrap; it is left for the cashier to type instead.
    auto total = [&](int64_t a, int64_t b, std::wstring& out) {
        int64_t t = 0;
        // The builtin returns true on overflow, so the lambda returns false and the total field
        // keeps its text.
        if (__builtin_mul_overflow(a, b, &t)) return false;
        out = numberFieldText(NumberKind::Rupiah, t);
        return true;
    };
    std::wstring text;
    if (bookingTakeHome()) {
        if (index < 0 || index >= static_cast<int>(unitOptions.size())) return;
        const UnitOption& u = unitOptions[static_cast<size_t>(index)];
        // The choice is recorded before the price is considered, so it holds even when no total
        // can be worked out.
        bookingUnitId = u.id;
        bookingTvId = 0;
        if (durationRead && formInputs.size() >= 6 && u.hargaPerHari >= 1 && total(duration, u.hargaPerHari, text))
            setText(formInputs[5], text);
    } else {
        if (index < 0 || index >= static_cast<int>(tvOptions.size())) return;
        const TvOption& t = tvOptions[static_cast<size_t>(index)];
        bookingTvId = t.id;
        bookingUnitId = 0;
        int64_t perHour = 0;
        // The hourly rate is checked for overflow on its own, before it is multiplied by the
        // duration.
        if (durationRead && formInputs.size() >= 6 && t.tarifPerMenit >= 1 &&
            !__builtin_mul_overflow(t.tarifPerMenit, 60, &perHour) &&
            total(duration, perHour, text))
            setText(formInputs[5], text);
    }
}
