/*
 * Builds a TvVoucher from one JSON row, reading each field with a fallback value, and gives
 * nothing back when the code read from the row is empty.
 */
#include "tv/tv_voucher.h"

#include "foundation/json_value.h"

std::optional<TvVoucher> TvVoucher::fromJson(const JsonValue& row) {
    TvVoucher v;
    v.id = row.get("id").asInt64(0);
    v.kode = row.get("kode").asWString();
    v.tipe = row.get("tipe").asWString();
    v.nilai = row.get("nilai").asInt64(0);
    v.kuota = row.get("kuota").asInt64(0);
    v.terpakai = row.get("terpakai").asInt64(0);
    v.aktif = row.get("aktif").asBool(true) || row.get("is_active").asInt64(1) == 1;
    v.keterangan = row.get("keterangan").asWString();
    if (v.kode.empty()) return std::nullopt;
    return v;
}
