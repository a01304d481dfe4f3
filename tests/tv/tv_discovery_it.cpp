// Discovery over real UDP on loopback: requests go to 127.255.255.255 or 127.0.0.1 only,
// where fake TVs answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/fake_clock.h"
#include "support/fake_tv.h"
#include "tv/tv_discovery.h"

namespace {

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;  // 127.255.255.255
constexpr uint32_t kSecondLoopback = 0x7F000002u;     // 127.0.0.2

bool waitDone(const TvDiscovery& search) {
    for (int i = 0; i < 60000 && !search.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return search.done();
}

class TvDiscoveryLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        saved = tvDiscoveryConfig();
        ASSERT_TRUE(tv.startDiscovery(0));
    }
    void TearDown() override { setTvDiscoveryConfig(saved); }
    void aim(uint32_t target) {
        TvDiscoveryConfig config;
        config.port = tv.udpPort();
        config.target = target;
        setTvDiscoveryConfig(config);
    }

    TvDiscoveryConfig saved;
    FakeTv tv;
};

TEST_F(TvDiscoveryLoopback, CollectsOneEntryPerAddressFromEveryTvShowingTheCode) {
    aim(kLoopbackBroadcast);
    FakeTv second;
    ASSERT_TRUE(second.startDiscovery(tv.udpPort()));
    // The first TV answers every request three times, with its code in lower case and no
    // address; among its answers are datagrams the search must ignore.
    tv.setDiscoveryAnswers("RB7K2M9Q", {
        {"RILO_FOUND:rb7k2m9q::", platform::kIpv4Loopback, 3},
        {"RILO_FOUND:RBOTHER1:127.0.0.9:7979"},
        {"rilo_found:RB7K2M9Q:127.0.0.8:7979"},
        {"RILO_FOUND:RB7K2M9Q:tv.evil.example:7979"},
        {"RILO_FOUND:RB7K2M9Q:127.0.0.7:" + std::string(600, '1')},
    });
    // The second shows the same code and answers from 127.0.0.2 with 0.0.0.0.
    second.setDiscoveryAnswers("RB7K2M9Q", {{"RILO_FOUND:RB7K2M9Q:0.0.0.0:8080", kSecondLoopback}});

    const auto search = TvDiscovery::start(L"Rb7K2m9Q", 2.5f);
    ASSERT_TRUE(waitDone(*search));

    // Three requests each, with the code as typed.
    const std::vector<std::string> requests(3, "RILO_DISCOVER:Rb7K2m9Q");
    EXPECT_EQ(tv.discoveryRequests(), requests);
    EXPECT_EQ(second.discoveryRequests(), requests);
    std::vector<TvDiscoveryFound> found = search->results();
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.ip < b.ip; });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].ip, L"127.0.0.1");
    EXPECT_EQ(found[0].code, L"rb7k2m9q");
    EXPECT_EQ(found[0].port, 7979);
    EXPECT_EQ(found[1].ip, L"127.0.0.2");
    EXPECT_EQ(found[1].code, L"RB7K2M9Q");
    EXPECT_EQ(found[1].port, 8080);
}

// Counts every read of the tick, so the test knows the search has looked at the clock
// since the test last moved it.
class CountingClock : public FakeClock {
public:
    uint64_t tickMs() override {
        reads.fetch_add(1);
        return FakeClock::tickMs();
    }
    void waitReads(uint64_t more) {
        const uint64_t target = reads.load() + more;
        for (int i = 0; i < 60000 && reads.load() < target; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(reads.load(), target);
    }
    std::atomic<uint64_t> reads{0};
};

TEST_F(TvDiscoveryLoopback, SendsAtZeroFourHundredAndEightHundredMsAndEndsAtItsTimeOut) {
    aim(platform::kIpv4Loopback);
    tv.addTv("RB1");
    CountingClock clock;
    const uint64_t t0 = 5000000;
    clock.setTickMs(t0);
    ScopedClock installed(clock);

    const auto search = TvDiscovery::start(L"RB1", 2.5f);
    ASSERT_TRUE(tv.waitForDiscoveryRequests(1, 60000));
    struct Step {
        uint64_t at;     // ms after the start
        size_t requests; // sent by then
    };
    const Step steps[] = {{0, 1}, {399, 1}, {400, 2}, {799, 2}, {800, 3}, {2000, 3}, {2499, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        clock.setTickMs(t0 + step.at);
        ASSERT_TRUE(tv.waitForDiscoveryRequests(step.requests, 60000));
        // Several turns of the loop at this time: no further request, still running.
        clock.waitReads(4);
        EXPECT_EQ(tv.discoveryRequests().size(), step.requests);
        EXPECT_FALSE(search->done());
    }
    clock.setTickMs(t0 + 2500);
    ASSERT_TRUE(waitDone(*search));
    EXPECT_EQ(tv.discoveryRequests().size(), 3u);
    ASSERT_EQ(search->results().size(), 1u);
    EXPECT_EQ(search->results()[0].ip, L"127.0.0.1");
    EXPECT_EQ(search->results()[0].port, tv.port());
}

} // namespace
