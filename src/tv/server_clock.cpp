/*
 * Supplies the local times and the service's time, which is the local wall clock plus one stored
 * offset. A unit list yields an estimate, timed or plain, and that estimate changes
 * serverEpochSeconds only once applyServerClockEstimate has taken it in.
 */
#include "tv/server_clock.h"

#include "foundation/json_value.h"
#include "platform/clock.h"
#include "tv/saturating_math.h"

namespace {

// Read and written on the UI thread only.
int64_t gServerClockOffset = 0;

} // namespace

double tickSeconds() { return static_cast<double>(platform::tickMs()) / 1000.0; }

int64_t localEpochSeconds() {
    const int64_t ms = platform::unixMs();
    // Integer division rounds toward zero, so negative times are floored by hand: -1 ms gives -1,
    // not 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int64_t serverEpochSeconds() { return saturatingAdd(localEpochSeconds(), gServerClockOffset); }

int64_t serverClockOffset() { return gServerClockOffset; }

void setServerClockOffset(int64_t seconds) { gServerClockOffset = seconds; }

std::optional<int64_t> estimateServerClockOffset(const JsonValue& rows, int64_t now) {
    std::optional<int64_t> estimate;
    if (!rows.isArray()) return estimate;
    for (const JsonValue& row : rows.items) {
        if (row.contains("server_epoch")) {
            estimate = saturatingSub(row.get("server_epoch").asInt64(0), now);
            continue;
        }
        // The fallback fills only an empty estimate, while a "server_epoch" in a later row still
        // replaces it above. Example: target 10000, now 9390 and 600 s left give an offset of 10.
        if (estimate) continue;
        std::wstring status = row.get("status").asWString();
        if (status.empty()) status = L"available";
        const bool open = row.get("jenis_paket").asWString() == L"open";
        const int64_t target = row.get("target_selesai_epoch").asInt64(0);
        if (status == L"active" && !open && target >= 1)
            estimate = saturatingSub(saturatingSub(target, now), row.get("sisa_detik").asInt64(0));
    }
    return estimate;
}

std::optional<int64_t> estimateServerClockOffsetTimed(const JsonValue& rows, int64_t sentMs, int64_t arrivedMs) {
    if (sentMs <= 0 || arrivedMs <= 0) return std::nullopt;
    const int64_t roundTrip = saturatingSub(arrivedMs, sentMs);
    if (roundTrip < 0 || roundTrip > kClockTrustRoundTripMs) return std::nullopt;
    // Sent at 10000 and read at 11000 gives 10500, thus second 10.
    const int64_t middleMs = sentMs + roundTrip / 2;
    // Floored to the second, as localEpochSeconds is.
    const int64_t middle = middleMs >= 0 ? middleMs / 1000 : -((-middleMs + 999) / 1000);
    return estimateServerClockOffset(rows, middle);
}

void applyServerClockEstimate(std::optional<int64_t> estimate) {
    if (!estimate) return;
    // A small estimate resets the offset rather than keeping the old one: 50 followed by an
    // estimate of 1 becomes 0.
    gServerClockOffset = (*estimate >= -2 && *estimate <= 2) ? 0 : *estimate;
}
