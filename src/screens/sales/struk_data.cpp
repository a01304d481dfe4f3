/*
 * Builds the data of one receipt, from a server reply or from sample values, and turns it into
 * plain text. Both sources fill the same StrukData, so the text writer does not need to know where
 * a receipt came from. Amounts are taken over as given: the grand total is never recalculated from
 * charge, discount and items. Fields left empty or at zero mostly drop their line from the text.
 */
#include "screens/sales/struk_data.h"

#include <algorithm>
#include <limits>

#include "foundation/format.h"

namespace {

// Clamps instead of casting directly, which could turn a large count into a negative one:
// 3000000000 becomes 2147483647.
int32_t heldTo32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

StrukFnbLine lineFromJson(const JsonValue& v) {
    StrukFnbLine line;
    line.nama_barang = v.get("nama_barang").asWString();
    line.qty = heldTo32(v.get("qty").asInt64(1));
    line.total_harga = v.get("total_harga").asInt64(0);
    return line;
}

// "Unit    : " — every label is as wide as the widest one.
std::wstring label(const wchar_t* name) {
    std::wstring l = name;
    // The size test also protects the subtraction, which is unsigned and would wrap for a name
    // longer than 8.
    if (l.size() < 8) l.append(8 - l.size(), L' ');
    return l + L": ";
}

} // namespace

StrukData strukFromJson(const JsonValue& d) {
    StrukData s;
    auto text = [&](const char* key) { return d.get(key).asWString(); };
    s.trx_id = d.get("trx_id").asInt64(0);
    s.jenis = text("jenis");
    const JsonValue& shop = d.get("rental");
    if (shop.isObject()) {
        s.nama_rental = shop.get("nama_rental").asWString();
        s.alamat = shop.get("alamat").asWString();
        s.whatsapp = shop.get("whatsapp").asWString();
    }
    s.unit = text("unit");
    // The unit's name may come under either key; unit_label is read only when unit is empty.
    if (s.unit.empty()) s.unit = text("unit_label");
    s.paket = text("paket");
    // An open session may come without a package name, so the receipt shows a fixed one; a name
    // that was sent wins.
    if (s.paket.empty() && text("jenis_paket") == L"open") s.paket = L"Open Billing";
    s.start_time = formatServerDateTime(text("start_time"));
    s.end_time = formatServerDateTime(text("end_time"));
    s.durasi_menit = heldTo32(d.get("durasi_menit").asInt64(0));
    s.total_bayar = d.get("total_bayar").asInt64(0);
    s.diskon = d.get("diskon").asInt64(0);
    s.total_fnb = d.get("total_fnb").asInt64(0);
    s.grand_total = d.get("grand_total").asInt64(0);
    s.payment_method = text("payment_method");
    s.kasir = text("kasir");
    const JsonValue& lines = d.get("fnb");
    if (lines.isArray())
        for (const JsonValue& v : lines.items) s.fnb.push_back(lineFromJson(v));
    return s;
}

// Fills in a complete sample first, so an id that is not in the rows still gives a full receipt.
StrukData strukDemo(int64_t id, const std::wstring& jenis, const std::vector<RiwayatItem>& rows) {
    StrukData s;
    s.trx_id = id;
    s.jenis = jenis;
    s.nama_rental = L"Kendara Game Center";
    s.alamat = L"Jl. Merdeka No. 17, Bandung";
    s.whatsapp = L"081234567890";
    s.unit = L"PS 1";
    s.paket = L"Paket 1 Jam";
    s.start_time = L"15:12";
    s.end_time = L"16:12";
    s.durasi_menit = 60;
    s.total_bayar = 25000;
    s.total_fnb = 8000;
    s.grand_total = 33000;
    s.payment_method = L"Cash";
    s.kasir = L"Kasir Demo";
    s.fnb.push_back({L"Es Teh Manis", 1, 8000});
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const RiwayatItem& r) { return r.id == id; });
    if (row == rows.end()) return s;
    s.unit = row->unitOrCustomer;
    s.paket = row->rincian;
    s.total_bayar = row->nominal;
    s.grand_total = row->nominal;
    if (row->jenis == kJenisFnb) {
        s.fnb.push_back({row->unitOrCustomer, 1, row->nominal});
        // A zero rental charge makes teksStruk leave out the "Sewa TV" line for an F&B sale.
        s.total_bayar = 0;
        s.total_fnb = row->nominal;
    }
    return s;
}

// Optional lines appear only when their text is filled or their amount is above zero; number,
// total and cashier are always printed, with "-" for an unnamed cashier.
std::wstring teksStruk(const StrukData& s, const std::wstring& footer) {
    const std::wstring rule(30, L'-');
    std::wstring t;
    auto line = [&](const std::wstring& l) { t += l + L"\r\n"; };
    line(L"=== " + (s.nama_rental.empty() ? std::wstring(L"RILO BILLING") : s.nama_rental) + L" ===");
    if (!s.alamat.empty()) line(s.alamat);
    if (!s.whatsapp.empty()) line(L"WA: " + s.whatsapp);
    line(rule);
    line(label(L"No. Trx") + L"#" + std::to_wstring(s.trx_id));
    if (!s.unit.empty()) line(label(L"Unit") + s.unit);
    if (!s.paket.empty()) line(label(L"Paket") + s.paket);
    if (s.durasi_menit > 0) line(label(L"Durasi") + std::to_wstring(s.durasi_menit) + L" menit");
    if (s.total_bayar > 0) line(label(L"Sewa TV") + formatRupiah(s.total_bayar));
    // The discount is stored as a positive amount, so the minus sign is added here.
    if (s.diskon > 0) line(label(L"Diskon") + L"-" + formatRupiah(s.diskon));
    for (const StrukFnbLine& f : s.fnb)
        line(f.nama_barang + L" x" + std::to_wstring(f.qty) + L" : " + formatRupiah(f.total_harga));
    line(rule);
    line(label(L"TOTAL") + formatRupiah(s.grand_total) + L" (" + s.payment_method + L")");
    line(label(L"Kasir") + (s.kasir.empty() ? std::wstring(L"-") : s.kasir));
    line(rule);
    line(footer);
    return t;
}
