// Open billing, stop and pay, and the receipt of a paid stop. Like the other rental actions
// they queue their TV and plug steps, record the action and go through the write-ahead
// queue; the receipt is printed from the stop's body and its reply alone, so a stop replayed
// from the queue long after it was entered still prints.
//
// Index: open billing · stop and pay · the receipt
#include <utility>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/printing.h"
#include "foundation/settings.h"
#include "tv/rental_receipt.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

void closeUnitDialogs(TvScreen& screen) {
    if (screen.hooks.closeDialogs) screen.hooks.closeDialogs(screen);
}

std::wstring widened(const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

} // namespace

// ---------------------------------------------------------------------------------------
// Open billing
// ---------------------------------------------------------------------------------------

SubmitOutcome TvScreen::mulaiOpenBilling(App& app, int64_t tvId) {
    AppTvActionHost host(app, *this);
    return mulaiOpenBilling(host, tvId);
}

SubmitOutcome TvScreen::mulaiOpenBilling(TvActionHost& host, int64_t tvId) {
    TvUnit* unit = findUnit(tvId);
    if (!unit || unit->categoryId <= 0) {
        host.toast(L"TV ini belum punya kategori untuk Open Billing. Atur Kategori Unit dulu.", true);
        return SubmitOutcome::Refused;
    }
    host.infoSound();

    if (host.sessionToken() == L"demo") {
        unit->status = L"active";
        unit->package = L"Open Billing";
        unit->customer = L"Umum";
        unit->total = 0;
        unit->secondsLeft = 0;
        unit->open = true;
        unit->openStart = localEpochSeconds();
        unit->tariffPerMin = 500;
        unit->syncTick = tickSeconds();
        host.toast(L"Open Billing dimulai pada " + unit->name + L".", false);
        closeUnitDialogs(*this);
        return SubmitOutcome::Demo;
    }
    if (actionRequest) {
        host.toast(kMutationBusyText, true);
        return SubmitOutcome::Ignored;
    }

    tvCallbacks.clear();
    host.queueActionSteps(L"start_open", tvId, 0, 0);

    JsonValue body = JsonValue::makeObject();
    body.set("tv_id", tvId);
    if (!voucherInput.text.empty()) body.set("kode_voucher", toUtf8(voucherInput.text));

    RentalAction a;
    a.action = L"start_open";
    a.tvId = tvId;
    a.method = "Cash";
    inFlightAction = std::move(a);
    const SubmitOutcome outcome = submitAction(host, "start_open", std::move(body));
    closeUnitDialogs(*this);
    return outcome;
}

// ---------------------------------------------------------------------------------------
// Stop and pay
// ---------------------------------------------------------------------------------------

SubmitOutcome TvScreen::selesaiSewa(App& app, int64_t tvId, const std::string& paymentMethod) {
    AppTvActionHost host(app, *this);
    return selesaiSewa(host, tvId, paymentMethod);
}

SubmitOutcome TvScreen::selesaiSewa(TvActionHost& host, int64_t tvId, const std::string& paymentMethod) {
    // The receipt request belongs to this stop alone: whether it goes out or is refused here
    // (short cash, a busy slot, demo mode), the next stop of any unit starts without it.
    const bool printReceipt = std::exchange(printAfterStop, false);
    TvUnit* unit = findUnit(tvId);
    const int64_t due = unit ? unit->amountDue() : 0;
    const bool settled = unit && due <= 0;

    if (paymentMethod == "Cash") {
        cashReceived = settled ? 0 : readCashAmount(cashInput.text);
        if (!unit || cashReceived < 0 || cashReceived < due) {
            host.toast(L"Uang tunai tidak valid atau belum cukup.", true);
            return SubmitOutcome::Refused;
        }
    } else if (settled) {
        cashReceived = 0;
    }

    if (host.sessionToken() == L"demo") {
        if (!unit) return SubmitOutcome::Refused;
        const int64_t total = unit->total;
        unit->endSession();
        unit->syncTick = tickSeconds();
        host.toast(L"Sewa " + unit->name + L" selesai (" + formatRupiah(total) + L" \u2022 " + widened(paymentMethod) +
                       L").",
                   false);
        closeUnitDialogs(*this);
        return SubmitOutcome::Demo;
    }
    if (actionRequest) {
        host.toast(kMutationBusyText, true);
        return SubmitOutcome::Ignored;
    }

    tvCallbacks.clear();
    if (unit) host.queueActionSteps(L"stop_pay", tvId, 0, 0);

    JsonValue body = JsonValue::makeObject();
    body.set("tv_id", tvId);
    body.set("payment_method", paymentMethod);
    if (paymentMethod == "Cash" && unit && due > 0) body.set("cash_received", cashReceived);
    if (printReceipt) {
        body.set("print_receipt", true);
        if (unit) body.set("receipt_unit", toUtf8(unit->name));
        if (unit && unit->hasPrepaid) body.set("receipt_dibayar_depan", unit->prepaid);
    }

    RentalAction a;
    a.action = L"stop";
    a.tvId = tvId;
    a.method = paymentMethod;
    inFlightAction = std::move(a);
    const SubmitOutcome outcome = submitAction(host, "stop", std::move(body));
    closeUnitDialogs(*this);
    return outcome;
}

// ---------------------------------------------------------------------------------------
// The receipt
// ---------------------------------------------------------------------------------------

void TvScreen::cetakStruk(App&, const ApiResponse& reply, const JsonValue& body) {
    if (!body.get("print_receipt").asBool(false)) return;
    Settings::load();
    const std::wstring text = rentalReceiptText(reply.data, body, Settings::receiptFooter);
    // The cashier already saw the stop's own toast; where the receipt went is not news.
    std::wstring status;
    printReceipt(0, text, status);
}
