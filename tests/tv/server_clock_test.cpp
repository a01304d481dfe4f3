// The service's clock: the offset a unit list suggests, its dead band and its fallback.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "support/fake_clock.h"
#include "tv/account_memory.h"
#include "tv/server_clock.h"
#include "tv_test_json.h"

namespace {

std::string n(int64_t v) { return std::to_string(v); }

} // namespace

TEST(ServerClock, AListSetsTheOffsetWithATwoSecondDeadBand) {
    const int64_t now = 1741338303;
    const std::string t = n(now);
    struct Case {
        std::string rows;
        int64_t before;
        int64_t after;
    };
    const Case cases[] = {
        {"[{\"server_epoch\": " + n(now + 2) + "}]", 77, 0},
        {"[{\"server_epoch\": " + n(now + 3) + "}]", 77, 3},
        {"[{\"server_epoch\": " + n(now - 2) + "}]", 77, 0},
        {"[{\"server_epoch\": " + n(now - 3) + "}]", 77, -3},
        {"[{\"server_epoch\": \"" + n(now + 600) + "\"}]", 0, 600},
        // The later element wins.
        {"[{\"server_epoch\": " + n(now + 10) + "}, {\"server_epoch\": " + n(now + 40) + "}]", 0, 40},
        // Without any server time: a running fixed session's planned end less its seconds left.
        {"[{\"status\": \"active\", \"jenis_paket\": \"paket\", \"target_selesai_epoch\": " + n(now + 1600) +
             ", \"sisa_detik\": 1000}]",
         0, 600},
        {"[{\"status\": \"active\", \"target_selesai_epoch\": " + n(now + 1001) + ", \"sisa_detik\": 1000}]", 50, 0},
        // Only the first such session counts, and a server time after it overrides it ...
        {"[{\"status\": \"active\", \"target_selesai_epoch\": " + n(now + 1600) +
             ", \"sisa_detik\": 1000}, {\"status\": \"active\", \"target_selesai_epoch\": " + n(now + 9000) +
             ", \"sisa_detik\": 1000}, {\"server_epoch\": " + n(now + 5) + "}]",
         0, 5},
        // ... while one before it is never overridden by the fallback.
        {"[{\"server_epoch\": " + n(now + 5) + "}, {\"status\": \"active\", \"target_selesai_epoch\": " +
             n(now + 1600) + ", \"sisa_detik\": 1000}]",
         0, 5},
        // Sessions that tell nothing: open billing, paused, free, or without a planned end.
        {"[{\"status\": \"active\", \"jenis_paket\": \"open\", \"target_selesai_epoch\": " + n(now + 1600) +
             ", \"sisa_detik\": 1000}, {\"status\": \"paused\", \"target_selesai_epoch\": " + n(now + 1600) +
             "}, {\"status\": \"active\", \"target_selesai_epoch\": 0}, {}]",
         77, 77},
        {"[]", 77, 77},
        {"{\"server_epoch\": " + n(now + 100) + "}", 77, 77},
    };
    for (const Case& c : cases) {
        setServerClockOffset(c.before);
        applyServerClockEstimate(estimateServerClockOffset(parseJson(c.rows), now));
        EXPECT_EQ(serverClockOffset(), c.after) << c.rows;
    }
    setServerClockOffset(0);
}

TEST(ServerClock, TheServiceClockIsTheLocalWallClockPlusTheOffset) {
    FakeClockGuard clock(1741338303999);
    setServerClockOffset(0);
    EXPECT_EQ(localEpochSeconds(), 1741338303);
    EXPECT_EQ(serverEpochSeconds(), 1741338303);
    setServerClockOffset(-90);
    EXPECT_EQ(serverEpochSeconds(), 1741338213);
    clock->setUnixMs(-1500);  // before 1970, floored
    EXPECT_EQ(localEpochSeconds(), -2);
    setServerClockOffset(0);
}

TEST(ServerClock, AnAbsurdServerTimeDoesNotWrapAround) {
    setServerClockOffset(0);
    applyServerClockEstimate(
        estimateServerClockOffset(parseJson("[{\"server_epoch\": -9.3e18}]"), 1741338303));
    EXPECT_EQ(serverClockOffset(), std::numeric_limits<int64_t>::min());
    FakeClockGuard clock;
    EXPECT_LT(serverEpochSeconds(), 0);
    setServerClockOffset(0);
}

TEST(ServerClock, OnlyAQuickListMovesTheClockAndItsTimeIsTheMiddleOfTheRoundTrip) {
    const int64_t now = 1741338303;
    const std::string rows = "[{\"server_epoch\": " + n(now + 600) + "}]";
    struct Case {
        const char* what;
        int64_t sentMs, arrivedMs;
        std::optional<int64_t> estimate;
    };
    const Case cases[] = {
        {"read at once", now * 1000, now * 1000 + 40, 600},
        {"two seconds: the service wrote its clock after one", now * 1000 - 2000, now * 1000, 600 - (-1)},
        {"a reply five seconds late says nothing", now * 1000 - 5000, now * 1000, std::nullopt},
        {"just over the limit", now * 1000, now * 1000 + kClockTrustRoundTripMs + 1, std::nullopt},
        {"a clock that went back during the request", now * 1000, now * 1000 - 10, std::nullopt},
        {"round trip unknown", 0, now * 1000, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimateServerClockOffsetTimed(parseJson(rows), c.sentMs, c.arrivedMs), c.estimate) << c.what;
    }
    // The late reply of the issue: a target taken as "now" would move the clock back 5 s.
    setServerClockOffset(0);
    const std::string late = "[{\"status\": \"active\", \"target_selesai_epoch\": " + n(now + 1000) +
                             ", \"sisa_detik\": 1005}]";
    applyServerClockEstimate(estimateServerClockOffsetTimed(parseJson(late), (now - 5) * 1000, now * 1000));
    EXPECT_EQ(serverClockOffset(), 0);
}

TEST(ServerClock, AUnitsStampsOnlyEverGrow) {
    struct Case {
        int64_t previous, now, stamp;
    };
    const Case cases[] = {
        {0, 1000, 1000},      // the first action: now
        {999, 1000, 1000},    // after an older one: now
        {1000, 1000, 1001},   // the same second: one later
        {1005, 1000, 1006},   // the clock estimate moved back: still after the previous one
        {1000, 1300, 1300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountMemory::stampAfter(c.previous, c.now), c.stamp) << c.previous << " " << c.now;
}
