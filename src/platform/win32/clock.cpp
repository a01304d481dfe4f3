// The system clock on Windows: the interrupt-time tick (counts through sleep, like the
// original tick count), the precise system time, and the local zone's calendar time.
#include "platform/clock.h"

#include <windows.h>

#include <ctime>

namespace platform {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000LL;

class SystemClock final : public ClockSource {
public:
    uint64_t tickMs() override { return GetTickCount64(); }
    int64_t unixMs() override {
        FILETIME ft{};
        GetSystemTimePreciseAsFileTime(&ft);
        const int64_t t = (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        return (t - kEpochDifference) / 10000;
    }
    LocalTime localTime() override { return localTimeOf(unixMs()); }
};

} // namespace

ClockSource& systemClock() {
    // Never destroyed: worker threads may read the clock while the process exits.
    static SystemClock* instance = new SystemClock;
    return *instance;
}

LocalTime localTimeOf(int64_t unixMs) {
    int64_t sec = unixMs / 1000;
    int64_t ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        sec -= 1;
    }
    // The C runtime refuses instants before 1970; the calendar (weekdays too) repeats every
    // 400 years, so such an instant is read that many years later and moved back.
    constexpr int64_t kCycleSeconds = 146097LL * 86400;
    int cycles = 0;
    while (sec < 0) {
        sec += kCycleSeconds;
        ++cycles;
    }
    // The C runtime's zone: TZ when set (as tests do), else the system's time zone.
    const __time64_t t = sec;
    std::tm parts{};
    LocalTime out;
    if (_localtime64_s(&parts, &t) != 0) return out;
    out.year = parts.tm_year + 1900 - 400 * cycles;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.millisecond = int(ms);
    out.weekday = parts.tm_wday;
    return out;
}

} // namespace platform
