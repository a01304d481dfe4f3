/*
 * Checks the real clocks, the conversion to local time and the replacing of the clock source
 * behind unixMs and tickMs. Guards install a fake source or a time zone for one scope and put the
 * former one back on leaving, so they may be nested. The last test switches the source while
 * another thread reads it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/scoped_env_var.h"

namespace {

TEST(Clock, SystemClockReadsTheMachineClocks) {
    // time() drops the fraction of a second, so this value may lie up to 999 ms behind the clock
    // but not ahead of it.
    int64_t before = int64_t(time(nullptr)) * 1000;
    int64_t now = platform::unixMs();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 5000);
    uint64_t t1 = platform::tickMs();
    uint64_t t2 = platform::tickMs();
    EXPECT_GT(t1, 0u);
    EXPECT_GE(t2, t1);
}

TEST(Clock, LocalTimeFollowsTz) {
    // 2025-03-07 09:05:03.250 UTC, a Friday.
    const int64_t ms = FakeClock::utcToUnixMs(2025, 3, 7, 9, 5, 3, 250);
    EXPECT_EQ(ms, 1741338303250);
    // POSIX zone strings count westward. "WIB-7" is therefore UTC+7 and turns 09 into 16, while
    // "XYZ+10" is UTC-10 and turns 09 into 23 on the day before.
    struct Case { const char* tz; int day, hour; } cases[] = {
        {"UTC0", 7, 9}, {"WIB-7", 7, 16}, {"XYZ+10", 6, 23},
    };
    for (const auto& c : cases) {
        ScopedTimeZone tz(c.tz);
        platform::LocalTime lt = platform::localTimeOf(ms);
        EXPECT_EQ(lt.year, 2025) << c.tz;
        EXPECT_EQ(lt.month, 3) << c.tz;
        EXPECT_EQ(lt.day, c.day) << c.tz;
        EXPECT_EQ(lt.hour, c.hour) << c.tz;
        EXPECT_EQ(lt.minute, 5) << c.tz;
        EXPECT_EQ(lt.second, 3) << c.tz;
        EXPECT_EQ(lt.millisecond, 250) << c.tz;
        // Weekdays count from Sunday as 0, so Friday the 7th is 5 and Thursday the 6th is 4.
        EXPECT_EQ(lt.weekday, c.day == 7 ? 5 : 4) << c.tz;
    }
    ScopedTimeZone utc("UTC0");
    // Before 1970 the millisecond part stays positive and the second rounds down.
    platform::LocalTime early = platform::localTimeOf(-1);
    // -1 ms is second -1 plus 999 ms; division toward zero would give second 0 and -1 ms.
    EXPECT_EQ(early.year, 1969);
    EXPECT_EQ(early.month, 12);
    EXPECT_EQ(early.day, 31);
    EXPECT_EQ(early.hour, 23);
    EXPECT_EQ(early.second, 59);
    EXPECT_EQ(early.millisecond, 999);
}

TEST(Clock, FakeClockInstallsAndRestores) {
    platform::ClockSource* system = &platform::clock();
    {
        FakeClockGuard fake(1000);
        fake->setTickMs(500);
        EXPECT_EQ(platform::tickMs(), 500u);
        EXPECT_EQ(platform::unixMs(), 1000);
        // One call moves both clocks by the same amount: 500 to 2000 and 1000 to 2500.
        fake->advance(1500);
        EXPECT_EQ(platform::tickMs(), 2000u);
        EXPECT_EQ(platform::unixMs(), 2500);
        {
            FakeClock inner(77);
            ScopedClock nested(inner);
            EXPECT_EQ(platform::unixMs(), 77);
        }
        EXPECT_EQ(platform::unixMs(), 2500);

        ScopedTimeZone tz("WIB-7");
        // setLocal reads the zone in force, so the zone must be set first: 09:05:03 at UTC+7 is
        // 02:05:03 UTC.
        fake->setLocal(2025, 3, 7, 9, 5, 3);
        EXPECT_EQ(platform::unixMs(), FakeClock::utcToUnixMs(2025, 3, 7, 2, 5, 3));
        platform::LocalTime lt = platform::localNow();
        EXPECT_EQ(lt.hour, 9);
        EXPECT_EQ(lt.day, 7);
    }
    EXPECT_EQ(&platform::clock(), system);
}

TEST(Clock, SwitchingSourcesWhileOtherThreadsRead) {
    FakeClock fake(42);
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop.load()) {
            int64_t v = platform::unixMs();
            // A read may give the fake's 42 or the present time; any other value counts as odd.
            if (v != 42 && v < 1600000000000) odd.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        platform::setClock(&fake);
        platform::setClock(nullptr);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(odd.load(), 0);
}

} // namespace
