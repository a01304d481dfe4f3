// What a returning TV is sent, and the heartbeat's clock, without a network.
#include <gtest/gtest.h>

#include "tv/ra_link.h"

namespace {

// Each case pairs one unit with the whole message list it should give. The lists are compared in
// order, so a timer message placed before SETTINGS fails as surely as a missing one.
TEST(RaLinkResync, SettingsFirstThenTheTimerStateOfTheUnit) {
    struct Case {
        const char* name;
        RaResyncInput unit;
        std::vector<RaMessage> expected;
    };
    const int64_t now = 1741338303;
    // Every seconds field gets a different value (600, 940, 815, 1200), so a message that reads
    // the wrong field shows up. A paused open unit must give 600 from secondsAtPause, while a
    // paused fixed unit gives 940 from secondsLeft.
    auto input = [&](const wchar_t* status, bool open) {
        RaResyncInput in;
        in.status = status;
        in.openBilling = open;
        in.customer = L"Budi";
        in.name = L"PS 3";
        in.rental = L"Rilo Game Center";
        in.secondsAtPause = 600;
        in.secondsLeft = 940;
        in.remainingSeconds = 815;
        in.openElapsed = 1200;
        in.now = now;
        return in;
    };
    const TvBridgeParams common = commonTvParams(L"Budi", L"PS 3", L"Rilo Game Center");
    // Parameters are compared as an ordered list: the three common ones come first and the
    // message's own follow.
    auto with = [&](TvBridgeParams extra) {
        TvBridgeParams p = common;
        p.insert(p.end(), extra.begin(), extra.end());
        return p;
    };
    const RaMessage settings{"SETTINGS", {}};
    RaResyncInput pending = input(L"active", false);
    pending.recoveryPending = true;
    RaResyncInput runOut = input(L"active", false);
    // secondsLeft stays at 940 here, so getting only SETTINGS proves that an active fixed unit is
    // judged by remainingSeconds.
    runOut.remainingSeconds = 0;

    const Case cases[] = {
        {"paused open billing", input(L"paused", true),
         {settings, {"RESTORE_PAUSED", with({{"i_seconds", "600"}, {"b_recovery_open", "true"}})}}},
        {"paused fixed", input(L"paused", false),
         {settings, {"RESTORE_PAUSED", with({{"i_seconds", "940"}, {"b_recovery_open", "false"}})}}},
        {"active open billing", input(L"active", true),
         {settings, {"TIMER", with({{"l_start_timestamp", std::to_string(now - 1200)}, {"l_server_time", std::to_string(now)}})}}},
        {"active fixed", input(L"active", false),
         {settings,
          {"TIMER", with({{"i_seconds", "815"},
                          {"l_target_timestamp", std::to_string(now + 815)},
                          {"l_start_timestamp", std::to_string(now)},
                          {"l_server_time", std::to_string(now)}})}}},
        {"active fixed, time used up", runOut, {settings}},
        {"available", input(L"available", false), {settings}},
        {"recovery pending", pending, {settings}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RaMessage> got = resyncMessages(c.unit);
        // Fatal on purpose: the loop below indexes the expected list by the size of the received
        // one.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].action, c.expected[i].action);
            EXPECT_EQ(got[i].params, c.expected[i].params);
        }
    }
}

TEST(RaLinkResync, SignaturesNameStatusAndBillingKind) {
    EXPECT_EQ(stateSignature(L"active", false), L"active|f");
    EXPECT_EQ(stateSignature(L"active", true), L"active|o");
    EXPECT_EQ(stateSignature(L"paused", true), L"paused|o");
    EXPECT_EQ(stateSignature(L"available", false), L"available|f");
}

TEST(RaLinkHeartbeat, ACycleIsDueEveryThirtySecondsOfFrames) {
    RaLink link;
    int cycles = 0;
    // 16 ms frames for 95 s: cycles at 30, 60 and 90 s.
    for (int frame = 0; frame < 95000 / 16; ++frame) cycles += link.heartbeatDue(0.016f);
    EXPECT_EQ(cycles, 3);
    RaLink stalled;
    EXPECT_TRUE(stalled.heartbeatDue(45.0f));  // one long frame: one cycle, not two
    // After a cycle the timer is back at a full period. The 15 s by which the 45 s frame overran
    // are dropped, not carried into the next cycle.
    EXPECT_FLOAT_EQ(stalled.heartbeatTimer, RaLink::kHeartbeatSeconds);
}

} // namespace
