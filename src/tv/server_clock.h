// The clocks of the rental side: the local tick (seconds, counts through suspend), the
// local wall clock, and the cloud service's clock, which is the local wall clock plus one
// process-wide offset learnt from every unit list. All of them read the platform's one
// replaceable clock source, so tests hold time still or move it on.
#pragma once
#include <cstdint>
#include <optional>

struct JsonValue;

// Local monotonic time in seconds (the base of every countdown).
double tickSeconds();
// Local wall clock, whole seconds since 1970 (floored).
int64_t localEpochSeconds();
// The cloud service's wall clock: localEpochSeconds() + serverClockOffset().
int64_t serverEpochSeconds();

// Seconds to add to the local wall clock to get the service's; 0 until a list reply sets it.
int64_t serverClockOffset();
void setServerClockOffset(int64_t seconds);

// The offset a unit list suggests, `now` being the local wall clock when it was read.
// A row's "server_epoch" gives server_epoch - now (a later row wins over an earlier one);
// without any "server_epoch" so far, the first running fixed session with a planned end
// gives target_selesai_epoch - now - sisa_detik. Nothing when no row tells.
std::optional<int64_t> estimateServerClockOffset(const JsonValue& rows, int64_t now);
// A list tells the service's clock only as well as its round trip: a reply that took long
// may have been written long before it was read, and taking its clock as "now" would move
// the estimate back. The longest round trip whose clock is trusted, in milliseconds.
inline constexpr int64_t kClockTrustRoundTripMs = 2000;
// The estimate of a list asked for at local millisecond `sentMs` and read at `arrivedMs`:
// the service wrote its clock somewhere in between, so the middle of the two is its "now".
// Nothing when the round trip is unknown (either moment 0 or less), negative or slower
// than kClockTrustRoundTripMs.
std::optional<int64_t> estimateServerClockOffsetTimed(const JsonValue& rows, int64_t sentMs, int64_t arrivedMs);
// Takes an estimate into the process-wide offset: differences of up to 2 s either way are
// the delay of the reply itself and count as none. Without an estimate the offset stays.
void applyServerClockEstimate(std::optional<int64_t> estimate);
