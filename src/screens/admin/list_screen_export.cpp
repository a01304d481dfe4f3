// ListScreen's CSV export of the loaded rows and the apply step of the date range.
#include "app/app.h"
#include "foundation/csv.h"
#include "foundation/printing.h"
#include "screens/admin/list_screen.h"

namespace {

// Column order must match the order in which teksCsv appends its fields; the line ends in CRLF
// like the rows that follow it.
constexpr const wchar_t* kCsvHeader =
    L"ID,Judul / Nama,Subjudul / Kategori,Status,Nominal (Rp/IDR),Keterangan Tambahan\r\n";

} // namespace

std::wstring csvFileNameFor(const std::wstring& moduleTitle) {
    // The title becomes part of a file name, so separators turn into underscores one for one: "A &
    // B" gives "Rilo_A___B.csv".
    std::wstring name = L"Rilo_" + moduleTitle + L".csv";
    for (wchar_t& c : name)
        if (c == L' ' || c == L'&' || c == L'/' || c == L'\\' || c == L'\u2014') c = L'_';
    return name;
}

// Reads rows in their stored order; the search text, chip and sort mode are not consulted here.
std::wstring ListScreen::teksCsv() const {
    std::wstring csv = kCsvHeader;
    for (const ListRow& row : rows) {
        std::wstring extras;
        for (const std::wstring& e : row.extras) {
            // Empty extras are skipped before joining, so "A", "" and "B" give "A | B" with no
            // doubled separator.
            if (e.empty()) continue;
            if (!extras.empty()) extras += L" | ";
            extras += e;
        }
        // Numbers go out as plain signed decimals; every text through the one cell writer.
        csv += std::to_wstring(row.id) + L"," + csvField(row.title, CsvLineBreaks::Keep) + L"," +
               csvField(row.subtitle, CsvLineBreaks::Keep) + L"," + csvField(row.status, CsvLineBreaks::Keep) + L"," +
               std::to_wstring(row.hasAmount ? row.amount : 0) + L"," + csvField(extras, CsvLineBreaks::Keep) +
               L"\r\n";
    }
    return csv;
}

void ListScreen::eksporCsv(App& app) {
    if (rows.empty()) {
        app.toast(L"Tidak ada data untuk diekspor.", true);
        return;
    }
    const std::wstring title = modul().title;
    std::wstring path, error;
    // A false return with an empty error shows nothing; a toast appears for success or for a
    // stated error.
    if (saveCsvDialog(0, csvFileNameFor(title), teksCsv(), path, &error))
        app.toast(L"Data " + title + L" berhasil diekspor ke CSV / Excel!", false);
    else if (!error.empty())
        app.toast(error, true);
}

void ListScreen::terapkanTanggal(App& app) {
    // Both texts must be valid before normalize() may reorder them; otherwise the message is set
    // and the loaded rows stay.
    if (!isValidIsoDate(dateRange.from.text) || !isValidIsoDate(dateRange.to.text)) {
        errorText = L"Format tanggal harus YYYY-MM-DD.";
        return;
    }
    dateRange.normalize();
    muatData(app);
}
