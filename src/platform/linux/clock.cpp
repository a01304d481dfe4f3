// The system clock on Linux: CLOCK_BOOTTIME ticks, CLOCK_REALTIME, localtime_r.
#include "platform/clock.h"

#include <ctime>

namespace platform {
namespace {

int64_t readMs(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return 0;
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class SystemClock final : public ClockSource {
public:
    // BOOTTIME keeps counting while the machine sleeps, so rental timers measured in
    // ticks do not lose the time the counter PC spent suspended.
    uint64_t tickMs() override { return uint64_t(readMs(CLOCK_BOOTTIME)); }
    int64_t unixMs() override { return readMs(CLOCK_REALTIME); }
    LocalTime localTime() override { return localTimeOf(unixMs()); }
};

} // namespace

ClockSource& systemClock() {
    // Never destroyed: worker threads may read the clock while the process exits.
    static SystemClock* instance = new SystemClock;
    return *instance;
}

LocalTime localTimeOf(int64_t unixMs) {
    // Floor division so instants before 1970 still land on the right second.
    int64_t sec = unixMs / 1000;
    int64_t ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        sec -= 1;
    }
    time_t t = time_t(sec);
    tm parts{};
    LocalTime out;
    if (!localtime_r(&t, &parts)) return out;
    out.year = parts.tm_year + 1900;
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
