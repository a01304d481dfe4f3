/*
 * Copies one JSON package row into a TvPackage field by field, with zero as the numeric fallback.
 */
#include "tv/tv_package.h"

#include "foundation/json_value.h"
#include "tv/saturating_math.h"

std::optional<TvPackage> TvPackage::fromJson(const JsonValue& row) {
    TvPackage p;
    p.id = row.get("id").asInt64(0);
    p.nama_paket = row.get("nama_paket").asWString();
    p.harga = row.get("harga").asInt64(0);
    p.kategori_id = row.get("kategori_id").asInt64(0);
    // Limited to 32 bits, not wrapped.
    p.durasi_menit = clampToInt32(row.get("durasi_menit").asInt64(0));
    return p;
}
