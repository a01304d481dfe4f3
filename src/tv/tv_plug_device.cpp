/*
 * Reads one JSON plug row and refuses it when its id is not positive.
 */
#include "tv/tv_plug_device.h"

#include "foundation/json_value.h"

std::optional<TvPlugDevice> TvPlugDevice::fromJson(const JsonValue& row) {
    TvPlugDevice d;
    d.id = row.get("id").asInt64(0);
    d.nama = row.get("nama").asWString();
    if (d.nama.empty()) d.nama = row.get("nama_device").asWString();
    d.tv_id = row.get("tv_id").asInt64(0);
    d.tv_nama = row.get("tv_nama").asWString();
    d.on = row.get("last_state").asInt64(0) == 1;
    // Zero is also the fallback id, so a row lacking one ends here.
    if (d.id < 1) return std::nullopt;
    return d;
}
