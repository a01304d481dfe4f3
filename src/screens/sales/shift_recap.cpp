// The shift page's two outputs: the 32-column recap for the receipt printer and the CSV of
// the running shift and the closed ones. Both read only what the page shows; neither asks
// the service anything.
#include <string>

#include "app/app.h"
#include "foundation/csv.h"
#include "foundation/format.h"
#include "foundation/operator.h"
#include "foundation/printing.h"
#include "foundation/settings.h"
#include "screens/sales/sales_shell.h"
#include "screens/sales/shift_screen.h"

// Builds the text line by line, each ended with CR LF. An empty rental, cashier or start time gets
// a fixed text, so no label is left without a value.
std::wstring ShiftScreen::teksRekap(App& app) const {
    const std::wstring equals(32, L'='), hyphens(32, L'-');
    std::wstring t;
    auto line = [&t](const std::wstring& s) { t += s + L"\r\n"; };
    const std::wstring& rental = salesOperator(app).rentalName;
    line(equals);
    line(L"   REKAP SHIFT KASIR RILO POS   ");
    line(equals);
    line(L"Rental   : " + (rental.empty() ? std::wstring(L"Rilo Billing") : rental));
    line(L"Kasir    : " + (namaKasir.empty() ? std::wstring(L"Operator") : namaKasir));
    line(L"Mulai    : " + (mulai.empty() ? std::wstring(L"-") : mulai));
    line(L"Dicetak  : " + formatTodayLong() + L" " + formatClockHHMM());
    line(hyphens);
    line(L"Kas Tunai   : " + formatRupiah(totalTunai));
    line(L"QRIS        : " + formatRupiah(totalQris));
    line(L"Transfer    : " + formatRupiah(totalTransfer));
    line(hyphens);
    line(L"TOTAL OMSET : " + formatRupiah(totalSemua));
    line(L"Jumlah Trx  : " + std::to_wstring(jumlahTransaksi) + L" transaksi");
    line(equals);
    // The footer is a static member of Settings, so the settings are loaded right before it is
    // read.
    Settings::load();
    line(Settings::receiptFooter);
    return t;
}

std::wstring ShiftScreen::teksCsv() const {
    std::wstring csv = L"ID,Kasir,Mulai,Selesai,Total Omset,Kas Fisik,Selisih Kas,Jumlah Trx,Catatan\r\n";
    auto num = [](int64_t v) { return std::to_wstring(v); };
    // The running shift has no count yet: its Kas Fisik column carries the system's cash and its
    // difference is a plain 0. The nine values must stay in the heading's order.
    if (hasCurrentShift)
        csv += L" AKTIF," + csvField(namaKasir) + L"," + csvField(mulai) + L"," + csvField(L"Sedang Berjalan") + L"," +
               num(totalSemua) + L"," + num(totalTunai) + L",0," + num(jumlahTransaksi) + L"," +
               csvField(L"Shift Aktif") + L"\r\n";
    // Texts go through csvField, while numbers are written as bare digits. A shift without a
    // recorded difference gives 0, the same as one that matched.
    for (const ShiftHistoryRow& r : history)
        csv += num(r.id) + L"," + csvField(r.namaKasir) + L"," + csvField(r.mulai) + L"," + csvField(r.selesai) + L"," +
               num(r.totalOmset) + L"," + num(r.kasFisik) + L"," + num(r.adaSelisih ? r.selisihKas : 0) + L"," +
               num(r.jumlahTransaksi) + L"," + csvField(r.catatan) + L"\r\n";
    return csv;
}

// A false result with an empty status shows nothing; only a failure that brings a text becomes an
// error toast.
void ShiftScreen::cetakRekap(App& app) {
    std::wstring status;
    if (printReceipt(0, teksRekap(app), status))
        app.toast(status, false);
    else if (!status.empty())
        app.toast(status, true);
}

// The CSV text is built before the dialog runs, so the file holds the figures of the moment of the
// press.
void ShiftScreen::eksporCsv(App& app) {
    std::wstring path, error;
    if (saveCsvDialog(0, kShiftCsvName, teksCsv(), path, &error))
        app.toast(L"CSV Rekap Shift berhasil disimpan: " + path, false);
    else if (!error.empty())
        app.toast(error, true);
}
