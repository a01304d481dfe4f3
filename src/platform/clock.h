// Every clock the program reads (tick count, wall time, local calendar time) goes
// through one replaceable source, so tests can hold time still or move it on.
#pragma once
#include <cstdint>

namespace platform {

// Local calendar time, as the shop's wall clock shows it.
struct LocalTime {
    int year = 1970;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4;    // 0 = Sunday .. 6 = Saturday
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Milliseconds since an arbitrary start; counts through suspend (CLOCK_BOOTTIME on
    // Linux, the interrupt-time tick on Windows).
    virtual uint64_t tickMs() = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t unixMs() = 0;
    // The local calendar time of unixMs() in the process's time zone (TZ).
    virtual LocalTime localTime() = 0;
};

// The source in use; the system clock unless a test installed another.
ClockSource& clock();
// Installs a source (not owned; it must outlive its use). nullptr restores the system clock.
void setClock(ClockSource* source);
// The system's own clock, whatever is installed (each OS folder provides it).
ClockSource& systemClock();

inline uint64_t tickMs() { return clock().tickMs(); }
inline int64_t unixMs() { return clock().unixMs(); }
inline LocalTime localNow() { return clock().localTime(); }

// Local calendar time of a given UTC instant, through the process's time zone.
LocalTime localTimeOf(int64_t unixMs);

} // namespace platform
