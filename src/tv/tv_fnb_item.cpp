/*
 * Builds an item from one JSON row, narrowing its stock figures to 32 bits, and refuses rows whose
 * stock is below 1.
 */
#include "tv/tv_fnb_item.h"

#include "foundation/json_value.h"
#include "tv/saturating_math.h"

std::optional<TvFnbItem> TvFnbItem::fromJson(const JsonValue& row) {
    TvFnbItem f;
    f.id = row.get("id").asInt64(0);
    f.nama_barang = row.get("nama_barang").asWString();
    f.harga_jual = row.get("harga_jual").asInt64(0);
    f.stok = clampToInt32(row.get("stok").asInt64(0));
    f.kategori = row.get("kategori").asWString();
    f.stok_minimum = clampToInt32(row.get("stok_minimum").asInt64(0));
    // Negative stock is refused just like zero.
    if (f.stok < 1) return std::nullopt;
    return f;
}
