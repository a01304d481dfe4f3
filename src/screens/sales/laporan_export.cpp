// The report as a CSV file for a spreadsheet: the three summary figures, then the daily
// series, payment methods, unit categories, best units and busy hours, one line per row.
// The week comparison, packages, retention, forecast, best member and heat map stay on the
// page. Labels go through the program's one CSV cell writer (quoted, formula-safe).
#include <string>

#include "app/app.h"
#include "foundation/csv.h"
#include "foundation/printing.h"
#include "screens/sales/laporan_screen.h"

std::wstring LaporanScreen::teksCsv() const {
    std::wstring csv = L"Bagian,Label / Hari / Unit,Nominal (Rp/IDR),Jumlah Sesi / Trx\r\n";
    auto num = [](int64_t v) { return std::to_wstring(v); };
    // The figures of the reply itself: the cards may still be counting towards them.
    csv += L"Ringkasan,Total Omset Bersih," + num(totals.omset) + L"," + num(totals.jumlah) + L"\r\n";
    csv += L"Ringkasan,Pendapatan Billing TV," + num(totals.billing) + L",-\r\n";
    csv += L"Ringkasan,Penjualan F&B POS," + num(totals.fnb) + L",-\r\n";
    auto section = [&](const wchar_t* name, const std::vector<ReportRow>& rows) {
        for (const ReportRow& r : rows)
            csv += std::wstring(name) + L"," + csvField(r.label) + L"," + num(r.amount) + L"," + num(r.count) + L"\r\n";
    };
    section(L"Tren Harian", dailySeries);
    section(L"Metode Pembayaran", paymentMethods);
    section(L"Kategori Unit", unitCategories);
    section(L"Unit TV Teratas", topUnits);
    section(L"Jam Sibuk", busyHours);
    return csv;
}

void LaporanScreen::eksporCsv(App& app) {
    std::wstring path, error;
    // A cancelled dialog says nothing; a file that could not be written says so.
    if (saveCsvDialog(0, kLaporanCsvName, teksCsv(), path, &error))
        app.toast(L"Laporan Keuangan & Insight berhasil diekspor ke CSV / Excel!", false);
    else if (!error.empty())
        app.toast(error, true);
}
