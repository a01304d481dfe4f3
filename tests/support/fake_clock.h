// A clock that stands still until the test moves it, and a guard that installs a clock
// for one scope. Local calendar time follows the process's TZ, like the real clock.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clock.h"

class FakeClock : public platform::ClockSource {
public:
    FakeClock() = default;
    explicit FakeClock(int64_t unixMs, uint64_t tickMs = 1000000) : unix_(unixMs), tick_(tickMs) {}

    uint64_t tickMs() override { return tick_.load(); }
    int64_t unixMs() override { return unix_.load(); }
    platform::LocalTime localTime() override { return platform::localTimeOf(unix_.load()); }

    void setTickMs(uint64_t ms) { tick_.store(ms); }
    void setUnixMs(int64_t ms) { unix_.store(ms); }
    // Moves the tick and the wall clock on together.
    void advance(int64_t ms) {
        tick_.fetch_add(uint64_t(ms));
        unix_.fetch_add(ms);
    }

    // Sets the wall clock to a UTC calendar time.
    void setUtc(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    // Sets the wall clock to a calendar time in the process's time zone (TZ).
    void setLocal(int year, int month, int day, int hour, int minute, int second, int ms = 0);

    // Milliseconds since 1970 of a UTC calendar time (proleptic Gregorian).
    static int64_t utcToUnixMs(int year, int month, int day, int hour, int minute, int second,
                               int ms = 0);

private:
    std::atomic<int64_t> unix_{1741338303000};  // 2025-03-07 09:05:03 UTC
    std::atomic<uint64_t> tick_{1000000};
};

// Installs `source` for the guard's lifetime and puts the previous clock back afterwards.
class ScopedClock {
public:
    explicit ScopedClock(platform::ClockSource& source) : previous_(&platform::clock()) {
        platform::setClock(&source);
    }
    ~ScopedClock() { platform::setClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    platform::ClockSource* previous_;
};

// A FakeClock installed for one scope: `FakeClockGuard clock; clock->setLocal(...)`.
class FakeClockGuard {
public:
    FakeClockGuard() : guard_(clock_) {}
    explicit FakeClockGuard(int64_t unixMs) : clock_(unixMs), guard_(clock_) {}
    FakeClock* operator->() { return &clock_; }
    FakeClock& operator*() { return clock_; }

private:
    FakeClock clock_;
    ScopedClock guard_;
};
