// What the history page does to the loaded rows rather than to one receipt: the CSV export
// of the page, and voiding or deleting a transaction. Both corrections are armed by a first
// click and carried out by a second click on the same button of the same row within
// kRiwayatConfirmSeconds; deleting also needs the right hapus_riwayat. Demo mode changes the
// sample rows instead of the service.
#include <string>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/csv.h"
#include "foundation/operator.h"
#include "foundation/printing.h"
#include "foundation/shop_rights.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/sales_shell.h"

namespace {

// The two-click rule shared by Void and Hapus: true when this click confirms the action armed
// on (id, jenis) in time, which disarms it; otherwise it arms the action for this row, drops
// the other one and asks for the second click.
bool confirmsArmed(RiwayatScreen& page, App& app, int64_t& armedId, int64_t& otherId, int64_t id,
                   const std::wstring& jenis, const wchar_t* prompt) {
    if (armedId == id && page.pendingJenis == jenis && page.confirmTimer > 0) {
        armedId = 0;
        page.confirmTimer = 0;
        return true;
    }
    armedId = id;
    page.pendingJenis = jenis;
    otherId = 0;
    page.confirmTimer = kRiwayatConfirmSeconds;
    app.toast(prompt, false);
    return false;
}

// {"id": number, "jenis": text}, the start of both correction bodies.
JsonValue correctionBody(int64_t id, const std::wstring& jenis) {
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(static_cast<long long>(id)));
    body.set("jenis", JsonValue(jenis));
    return body;
}

} // namespace

bool RiwayatScreen::bisaVoid(const RiwayatItem& row) {
    return row.status != L"void" && row.status != L"batal" && row.jenis != kJenisBooking && row.jenis != kJenisTopup;
}

bool RiwayatScreen::bisaHapus(const RiwayatItem& row, bool mayDelete) {
    return mayDelete && row.status != L"ongoing" && row.status != L"paused";
}

std::wstring RiwayatScreen::teksCsv() const {
    std::wstring csv = L"No_ID,Jenis,Unit_atau_Pelanggan,Rincian,Waktu,Status,Sistem_Bayar,Metode_Bayar,Nominal\r\n";
    for (const RiwayatItem& r : rows) {
        std::wstring sistem = labelSistemBayar(r.paymentTiming);
        if (sistem.empty()) sistem = L"-";
        csv += std::to_wstring(r.id) + L"," + csvField(r.jenis) + L"," + csvField(r.unitOrCustomer) + L"," +
               csvField(r.rincian) + L"," + csvField(r.waktu) + L"," + csvField(r.status) + L"," + csvField(sistem) +
               L"," + csvField(r.paymentMethod) + L"," + std::to_wstring(r.nominal) + L"\r\n";
    }
    return csv;
}

void RiwayatScreen::eksporCsv(App& app) {
    std::wstring path, error;
    if (saveCsvDialog(0, kRiwayatCsvName, teksCsv(), path, &error)) app.toast(L"Data transaksi diekspor ke: " + path, false);
    else if (!error.empty()) app.toast(error, true);
}

void RiwayatScreen::voidTransaksi(App& app, int64_t id, const std::wstring& jenis) {
    if (!confirmsArmed(*this, app, pendingVoidId, pendingDeleteId, id, jenis,
                       L"Klik Void sekali lagi untuk membatalkan transaksi ini."))
        return;
    if (salesDemoMode(app)) {
        for (RiwayatItem& r : rows) {
            if (r.id != id) continue;
            r.status = L"void";
            app.toast(L"Transaksi #" + std::to_wstring(id) + L" dibatalkan (Void).", false);
            break;
        }
        return;
    }
    // One correction at a time: the confirming click is used up and nothing is sent.
    if (actionRequest) return;
    JsonValue body = correctionBody(id, jenis);
    body.set("alasan", JsonValue(L"Dibatalkan dari aplikasi Windows"));
    actionRequest = apiPost(kRiwayatEndpoint, {paramAction("void")}, body, salesSessionToken(app));
}

void RiwayatScreen::hapusRiwayat(App& app, int64_t id, const std::wstring& jenis) {
    if (!mayDo(salesOperator(app), ShopAction::HistoryDelete)) {
        app.toast(L"Anda tidak punya izin menghapus riwayat transaksi.", true);
        return;
    }
    if (!confirmsArmed(*this, app, pendingDeleteId, pendingVoidId, id, jenis,
                       L"Klik Hapus sekali lagi untuk menghapus permanen."))
        return;
    if (salesDemoMode(app)) {
        std::erase_if(rows, [&](const RiwayatItem& r) { return r.id == id; });
        total = int64_t(rows.size());
        app.toast(L"Riwayat transaksi dihapus.", false);
        return;
    }
    if (actionRequest) return;
    actionRequest =
        apiPost(kRiwayatEndpoint, {paramAction("hapus")}, correctionBody(id, jenis), salesSessionToken(app));
}

void RiwayatScreen::takeActionReply(App& app) {
    if (!actionRequest || !actionRequest->done.load()) return;
    const ApiResponse reply = parseApiResponse(actionRequest->result());
    actionRequest.reset();
    // A 401 here leaves the session alone; the list load is the one that signs out.
    if (!reply.ok) {
        app.toast(reply.message.empty() ? L"Aksi gagal." : reply.message, true);
        return;
    }
    app.toast(reply.message.empty() ? L"Berhasil diproses." : reply.message, false);
    // A load already under way may have been answered before the change landed.
    if (loading)
        reloadAfterLoad = true;
    else
        muatRiwayat(app);
}
