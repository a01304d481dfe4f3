/*
 * Turns a category row into a TvCategory; id and price fall back to 0, but an empty name rejects
 * the row.
 */
#include "tv/tv_category.h"

#include "foundation/json_value.h"

std::optional<TvCategory> TvCategory::fromJson(const JsonValue& row) {
    TvCategory c;
    c.id = row.get("id").asInt64(0);
    c.nama_kategori = row.get("nama_kategori").asWString();
    c.tarif_open_per_menit = row.get("tarif_open_per_menit").asInt64(0);
    if (c.nama_kategori.empty()) return std::nullopt;
    return c;
}
