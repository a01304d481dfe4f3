// StrukData: the receipt of one rental or F&B transaction as struk.php sends it (or the
// sample one of demo mode), and the plain receipt text that copying, printing and sharing
// all use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "screens/sales/riwayat_item.h"

struct StrukFnbLine {
    std::wstring nama_barang;
    int32_t qty = 1;
    int64_t total_harga = 0;  // rupiah, the line's total
};

struct StrukData {
    int64_t trx_id = 0;
    std::wstring jenis;  // "sewa" or "fnb"
    std::wstring nama_rental;
    std::wstring alamat;
    std::wstring whatsapp;
    std::wstring unit;
    std::wstring paket;       // package name, or "Open Billing"
    std::wstring start_time;  // display form
    std::wstring end_time;
    int32_t durasi_menit = 0;
    int64_t total_bayar = 0;  // rental charge
    int64_t diskon = 0;       // a positive amount taken off
    int64_t total_fnb = 0;
    int64_t grand_total = 0;  // what was paid
    std::wstring payment_method;
    std::wstring kasir;
    std::vector<StrukFnbLine> fnb;
};

// The reply's data object. Lenient like every reader here: a missing key gives an empty
// text or 0, a quantity that cannot be read gives 1, counts beyond 32 bits are held at the
// nearest 32-bit value.
StrukData strukFromJson(const JsonValue& data);

// The sample receipt of demo mode for transaction `id`; when `rows` holds that id, the row's
// unit, detail and amount replace the sample ones (an F&B row becomes a second item line).
StrukData strukDemo(int64_t id, const std::wstring& jenis, const std::vector<RiwayatItem>& rows);

// The receipt as text, every line ended by CR LF, closing with `footer` (the shop's receipt
// footer setting), which may be empty.
std::wstring teksStruk(const StrukData& s, const std::wstring& footer);
