// The shift page's state over time: entering, the three shift.php loads (or the sample
// figures), taking their replies, the on-duty toggle and the close request with its body.
//
// Index
//   shiftHistoryRowFromJson, setShiftClosedHook
//   onEnter, muatShift, fillDemo
//   update and the four reply takers
//   ubahJaga, parseCashInput, closeBody, tutupShift
#include "screens/sales/shift_screen.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "foundation/operator.h"
#include "screens/sales/sales_shell.h"

namespace {

// A field holding nothing but blanks counts as left empty.
bool blankText(const std::wstring& t) {
    for (wchar_t ch : t)
        if (ch != L' ' && ch != L'\t') return false;
    return true;
}

// The hook lives in a function-local static, made on first use, so it can be set before a page
// exists and is not tied to one page object.
std::function<void(App&)>& closedHook() {
    static std::function<void(App&)> hook;
    return hook;
}

} // namespace

ShiftHistoryRow shiftHistoryRowFromJson(const JsonValue& v) {
    ShiftHistoryRow row;
    row.id = v.get("id").asInt64(0);
    row.namaKasir = v.get("nama_kasir").asWString();
    row.mulai = formatServerDateTime(v.get("mulai").asWString());
    row.selesai = formatServerDateTime(v.get("selesai").asWString());
    row.totalOmset = v.get("total_semua").asInt64(0);
    row.kasFisik = v.get("kas_fisik").asInt64(0);
    const JsonValue& selisih = v.get("selisih_kas");
    // Null means that no difference was recorded, which is not the same as a difference of 0; the
    // flag keeps the two apart after the number falls back to 0.
    row.adaSelisih = !selisih.isNull();
    row.selisihKas = row.adaSelisih ? selisih.asInt64(0) : 0;
    row.jumlahTransaksi = v.get("jumlah_transaksi").asInt64(0);
    row.catatan = v.get("catatan").asWString();
    return row;
}

void setShiftClosedHook(std::function<void(App&)> hook) { closedHook() = std::move(hook); }

// ---- Entering and loading -----------------------------------------------------------------

void ShiftScreen::onEnter(App& app) {
    dialogOpen = false;
    scrollTarget = 0;
    muatShift(app);
}

void ShiftScreen::muatShift(App& app) {
    // loading follows the current-shift request alone, so a new load can begin while the duty or
    // history reply of the last one is still out.
    if (loading) return;
    if (salesDemoMode(app)) {
        fillDemo();
        return;
    }
    loading = true;
    errorText.clear();
    const std::wstring& token = salesSessionToken(app);
    // Assigning drops the page's hold on an older request, so a late duty or history answer from
    // the last load is not taken over the newer one.
    currentRequest = apiGet(kShiftEndpoint, {{"action", "current"}}, token);
    jagaRequest = apiGet(kShiftEndpoint, {{"action", "jaga"}}, token);
    riwayatRequest = apiGet(kShiftEndpoint, {{"action", "riwayat"}, {"limit", "15"}}, token);
}

// The sample totals agree: 845.000 + 320.000 + 110.000 = 1.275.000. Each call puts the two sample
// rows back, so closes recorded in demo mode last until the next load.
void ShiftScreen::fillDemo() {
    namaKasir = L"Kasir Demo";
    mulai = L"8 November 2026 \u2022 08:00";
    totalTunai = 845000;
    totalQris = 320000;
    totalTransfer = 110000;
    totalSemua = 1275000;
    jumlahTransaksi = 18;
    hasCurrentShift = true;
    onDuty = true;
    onDutyName = L"Kasir Demo";
    onDutySince = L"08:00";
    history = {
        {1, L"Kasir Demo", L"7 Nov 08:00", L"7 Nov 20:00", 1420000, 950000, 0, true, 22, L"Aman"},
        {2, L"Rani", L"6 Nov 08:00", L"6 Nov 20:00", 1180000, 810000, -5000, true, 17, L""},
    };
}

// ---- Every frame --------------------------------------------------------------------------

void ShiftScreen::update(App& app, float dt) {
    advanceClock(clock, dt);
    for (ButtonAnim* a : {&closeAnim, &dutyAnim, &refreshAnim, &cancelAnim, &printAnim, &csvAnim}) a->step(dt);
    for (TextInput* f : {&catatanInput, &kasFisikInput, &kasAwalInput, &kasSetorInput}) f->focusAnim.step(dt);
    if (closeArmTimer > 0) closeArmTimer -= dt;
    // Each frame covers a share of the remaining way, about 21 percent at a dt of 0.016. The clamp
    // makes a long frame land on the target, where a dt of 0.1 would give 1.3 and overshoot.
    scrollY += (scrollTarget - scrollY) * std::clamp(dt * 13.0f, 0.0f, 1.0f);

    // Goes first because a 401 here signs the operator out, and the check below must see that
    // before the other replies are touched.
    takeCurrentReply(app);
    // A sign-out replaced this page; its remaining replies are nobody's business.
    if (!salesDemoMode(app) && salesSessionToken(app).empty()) return;
    takeJagaReply();
    takeRiwayatReply();
    takeActionReply(app);
}

void ShiftScreen::takeCurrentReply(App& app) {
    if (!currentRequest || !currentRequest->done.load()) return;
    const HttpResult result = currentRequest->result();
    currentRequest.reset();
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    // Read and cleared before any return, so a queued reload belongs to this reply and cannot set
    // off a second one later.
    const bool queued = reloadAfterLoad;
    reloadAfterLoad = false;
    if (!reply.ok) {
        errorText = reply.message;
        if (reply.httpStatus == 401) {
            app.logout();
            return;
        }
        // A close was answered meanwhile: this load asked before it, so ask once more.
        if (queued) muatShift(app);
        return;
    }
    hasCurrentShift = true;
    const JsonValue& d = reply.data;
    namaKasir = d.get("nama_kasir").asWString();
    mulai = d.contains("mulai") ? formatServerDateTime(d.get("mulai").asWString()) : std::wstring();
    totalTunai = d.get("total_tunai").asInt64(0);
    totalQris = d.get("total_qris").asInt64(0);
    totalTransfer = d.get("total_transfer").asInt64(0);
    // The service's own total wins when it is sent; the three methods are added up only when the
    // key is missing.
    if (d.contains("total_semua")) {
        totalSemua = d.get("total_semua").asInt64(0);
    } else {
        // Saturating, so a wild reply shows a wrong-looking figure rather than wrapping.
        int64_t sum = 0;
        // A sum can only overflow in the direction of the part being added, so the sign of that
        // part picks the limit: INT64_MAX plus 1 stays INT64_MAX.
        for (int64_t part : {totalTunai, totalQris, totalTransfer})
            if (__builtin_add_overflow(sum, part, &sum)) sum = part > 0 ? INT64_MAX : INT64_MIN;
        totalSemua = sum;
    }
    jumlahTransaksi = d.get("jumlah_transaksi").asInt64(0);
    if (queued) muatShift(app);
}

void ShiftScreen::takeJagaReply() {
    if (!jagaRequest || !jagaRequest->done.load()) return;
    const HttpResult result = jagaRequest->result();
    jagaRequest.reset();
    const ApiResponse reply = parseApiResponse(result);
    // A failed answer leaves the last known duty state as it was, with no toast.
    if (!reply.ok) return;
    onDuty = reply.data.get("sedang_jaga").asBool(false);
    const JsonValue& jaga = reply.data.get("jaga");
    // Name and time are filled only when duty is on and its object came along; otherwise both are
    // cleared, so no earlier cashier stays shown.
    if (onDuty && jaga.isObject()) {
        onDutyName = jaga.get("nama_kasir").asWString();
        onDutySince = formatServerDateTime(jaga.get("mulai").asWString());
    } else {
        onDutyName.clear();
        onDutySince.clear();
    }
}

void ShiftScreen::takeRiwayatReply() {
    if (!riwayatRequest || !riwayatRequest->done.load()) return;
    const HttpResult result = riwayatRequest->result();
    riwayatRequest.reset();
    const ApiResponse reply = parseApiResponse(result);
    // Anything but a good array keeps the list already held; an empty array clears it.
    if (!reply.ok || !reply.data.isArray()) return;
    history.clear();
    for (const JsonValue& v : reply.data.items) history.push_back(shiftHistoryRowFromJson(v));
}

void ShiftScreen::takeActionReply(App& app) {
    if (!actionRequest || !actionRequest->done.load()) return;
    const HttpResult result = actionRequest->result();
    actionRequest.reset();
    // Taken out first: the slot is free again for the next action, while the copy still tells a
    // close from a duty change below.
    const Action action = pendingAction;
    pendingAction = Action::None;
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        app.toast(reply.message.empty() ? std::wstring(L"Gagal memproses shift.") : reply.message, true);
        if (action == Action::Close) keepFieldsOnOpen = true;
        return;
    }
    app.toast(reply.message.empty() ? std::wstring(L"Berhasil.") : reply.message, false);
    if (action == Action::Close) keepFieldsOnOpen = false;
    // muatShift does nothing while a load runs, so the wish is stored and takeCurrentReply carries
    // it out.
    if (loading)
        reloadAfterLoad = true;
    else
        muatShift(app);
    if (action == Action::Close && closedHook()) closedHook()(app);
}

// ---- Actions ------------------------------------------------------------------------------

void ShiftScreen::ubahJaga(App& app) {
    if (salesDemoMode(app)) {
        if (onDuty) {
            onDuty = false;
            onDutyName.clear();
            onDutySince.clear();
            app.toast(L"Selesai jaga shift kasir.", false);
        } else {
            onDuty = true;
            onDutyName = salesOperator(app).displayName;
            if (onDutyName.empty()) onDutyName = L"Kasir Demo";
            onDutySince = formatClockHHMM();
            app.toast(L"Mulai jaga shift kasir.", false);
        }
        return;
    }
    // Duty and close share this one request slot, so a press while either is unanswered is
    // ignored.
    if (actionRequest) return;
    pendingAction = Action::Jaga;
    // onDuty picks the opposite action and is not changed here; the reload after a good reply
    // brings the new state.
    actionRequest = apiPost(kShiftEndpoint, {{"action", onDuty ? "selesai_jaga" : "mulai_jaga"}},
                            JsonValue::makeObject(), salesSessionToken(app));
}

std::optional<int64_t> ShiftScreen::parseCashInput(const TextInput& field) {
    if (blankText(field.text)) return int64_t(0);
    const NumberReading n = readNumber(NumberKind::Rupiah, field.text, L"Kas");
    // The cap is inclusive: 999.999.999.999.999 is taken, one more is refused.
    if (!n.ok || n.value > kShiftCashMax) return std::nullopt;
    return n.value;
}

std::optional<JsonValue> ShiftScreen::closeBody(std::wstring* bad) const {
    JsonValue body = JsonValue::makeObject();
    body.set("catatan", JsonValue(catatanInput.text));
    const std::pair<const char*, const TextInput*> cash[] = {
        {"kas_fisik", &kasFisikInput}, {"kas_awal", &kasAwalInput}, {"kas_setor", &kasSetorInput}};
    const wchar_t* const names[] = {L"Jumlah Kas Tunai Fisik", L"Modal Kas Awal", L"Kas Disetor"};
    for (size_t i = 0; i < 3; ++i) {
        // The drawer's count is what the close is for: it is never left out. The two other
        // figures may be.
        if (blankText(cash[i].second->text)) {
            // A blank opening float or handed-over sum leaves its key out of the body, while a
            // typed 0 is sent as 0.
            if (i != 0) continue;
            if (bad) *bad = std::wstring(names[i]) + L" wajib diisi: hitung uang di laci dulu.";
            return std::nullopt;
        }
        // This reading supplies the error text, and parseCashInput adds the cap. So when v is
        // missing although n is ok, the amount was too large.
        const NumberReading n = readNumber(NumberKind::Rupiah, cash[i].second->text, names[i]);
        const std::optional<int64_t> v = parseCashInput(*cash[i].second);
        if (!v) {
            if (bad)
                *bad = !n.ok ? n.error
                             : std::wstring(names[i]) + L" terlalu besar (paling besar " +
                                   formatInt(kShiftCashMax) + L").";
            return std::nullopt;
        }
        body.set(cash[i].first, JsonValue(static_cast<long long>(*v)));
    }
    return body;
}

void ShiftScreen::tutupShift(App& app) {
    if (actionRequest) return;
    std::wstring bad;
    const std::optional<JsonValue> body = closeBody(&bad);
    if (!body) {
        app.toast(bad, true);
        return;
    }
    if (salesDemoMode(app)) {
        // closeBody has already refused a blank or unreadable count, so the fallback of 0 is not
        // reached.
        const int64_t counted = parseCashInput(kasFisikInput).value_or(0);
        ShiftHistoryRow row;
        row.id = int64_t(history.size()) + 1;
        row.namaKasir = namaKasir.empty() ? std::wstring(L"Kasir Demo") : namaKasir;
        row.mulai = mulai.empty() ? std::wstring(L"08:00") : mulai;
        row.selesai = L"Hari ini " + formatClockHHMM();
        row.totalOmset = totalSemua;
        row.kasFisik = counted;
        // The same sum as in the status line: 840.000 counted against 845.000 records -5.000.
        row.selisihKas = cashStatusOf(counted, totalTunai).difference;
        row.adaSelisih = true;
        row.jumlahTransaksi = jumlahTransaksi;
        row.catatan = catatanInput.text;
        history.insert(history.begin(), std::move(row));
        dialogOpen = false;
        app.toast(L"Shift berhasil ditutup dan disimpan ke riwayat.", false);
        if (closedHook()) closedHook()(app);
        return;
    }
    pendingAction = Action::Close;
    // Copied before sending, because the next bukaDialog wipes the fields; takeActionReply decides
    // whether they come back.
    for (int i = 0; i < 4; ++i) sentFields[size_t(i)] = fieldAt(i).text;
    actionRequest = apiPost(kShiftEndpoint, {{"action", "close"}}, *body, salesSessionToken(app));
    // Closes without waiting for the answer; a refusal arrives later as a toast.
    dialogOpen = false;
}
