/*
 * Turns one customer row of JSON into a member value, or into nothing when the row cannot be used.
 */
#include "tv/tv_member.h"

#include "foundation/json_value.h"
#include "tv/saturating_math.h"

std::optional<TvMember> TvMember::fromJson(const JsonValue& row) {
    TvMember m;
    m.id = row.get("id").asInt64(0);
    m.nama_lengkap = row.get("nama_lengkap").asWString();
    m.no_whatsapp = row.get("no_whatsapp").asWString();
    int64_t minutes = row.get("saldo_menit").asInt64(0);
    // The division drops the remainder: 119 seconds give 1 minute, while 59 give 0 and leave a
    // non-member without a value.
    if (minutes == 0 && row.contains("saldo_waktu_detik")) minutes = row.get("saldo_waktu_detik").asInt64(0) / 60;
    m.balance = clampToInt32(minutes);
    const JsonValue& flag = row.get("is_member");
    const bool member = flag.asInt64(0) == 1 || flag.asBool(false);
    if (m.id < 1 || m.nama_lengkap.empty() || !(member || m.balance >= 1)) return std::nullopt;
    return m;
}
