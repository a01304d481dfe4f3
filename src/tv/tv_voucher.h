// TvVoucher: one voucher of voucher.php. Inactive and used-up vouchers stay in the list, so
// the start dialog can say why a typed code does not apply.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvVoucher {
    int64_t id = 0;
    std::wstring kode;
    std::wstring tipe;  // "diskon_nominal", "diskon_persen", "saldo_waktu_menit", "bermain_gratis", ...
    int64_t nilai = 0;
    int64_t kuota = 0;  // 0 when absent or null: no limit
    int64_t terpakai = 0;
    bool aktif = true;
    std::wstring keterangan;

    // Nothing for a row without a code. "aktif" defaults to true; a false "aktif" still
    // counts as active when the older "is_active" (default 1) is 1.
    static std::optional<TvVoucher> fromJson(const JsonValue& row);
};

// A typed or stored voucher code as codes are compared: without blanks, tabs and line ends
// around it, upper-cased; empty when nothing but blanks was typed.
std::wstring normalizeVoucherCode(const std::wstring& text);
