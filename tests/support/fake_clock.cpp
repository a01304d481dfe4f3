/*
 * Turns calendar fields into milliseconds since 1970 and stores them in the fake wall clock: UTC
 * by integer arithmetic alone, local time through mktime and the process's TZ. The tick is left as
 * it was.
 */
#include "support/fake_clock.h"

#include <ctime>

int64_t FakeClock::utcToUnixMs(int year, int month, int day, int hour, int minute, int second,
                               int ms) {
    // Days from civil date (H. Hinnant's algorithm), valid for any proleptic Gregorian date.
    int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Months count from March, so the leap day comes last in the year: 7 March gives mp 0 and doy
    // 6.
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe - 719468;
    return ((days * 24 + hour) * 60 + minute) * 60000 + int64_t(second) * 1000 + ms;
}

void FakeClock::setUtc(int year, int month, int day, int hour, int minute, int second, int ms) {
    unix_.store(utcToUnixMs(year, month, day, hour, minute, second, ms));
}

void FakeClock::setLocal(int year, int month, int day, int hour, int minute, int second, int ms) {
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 leaves it to mktime whether daylight saving applies on that date.
    parts.tm_isdst = -1;
    time_t t = mktime(&parts);
    unix_.store(int64_t(t) * 1000 + ms);
}
