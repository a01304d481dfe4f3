// TVs that misbehave on the LAN against the heartbeat and "Reconnect": one that trickles its
// answer a byte at a time, one that floods an endless chunked body, one that sends a 30 MB
// reply. However often the rounds come, the program's threads, descriptors and memory stay
// bounded and return to where they were, and the TVs count as online again once they behave.
// The deadlines are shortened through the link's own test hook, so no round waits seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <optional>
#include <thread>

#include "foundation/utf.h"
#include "support/raw_http_peer.h"
#include "support/scoped_env_var.h"
#include "tv/ra_link.h"

namespace {

struct ProcessFigures {
    int threads = 0;
    int descriptors = 0;
    long rssKiB = 0;
};

ProcessFigures measure() {
    ProcessFigures f;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) f.threads = std::stoi(line.substr(8));
        if (line.rfind("VmRSS:", 0) == 0) f.rssKiB = std::stol(line.substr(6));
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++f.descriptors;
    }
    return f;
}

std::string tokenOf(const RawRequest& request) {
    const std::string line = request.requestLine();
    const size_t at = line.find("token=");
    if (at == std::string::npos) return {};
    return line.substr(at + 6, line.find_first_of("& ", at + 6) - at - 6);
}

// One peer stands for every TV; the pairing code says how that TV misbehaves.
class HostileTvs {
public:
    HostileTvs()
        : block_(1 << 20, 'x'),
          peer_([this](RawConnection& c, const RawRequest& r) { serve(c, r); }) {}
    bool ok() const { return peer_.ok(); }
    std::wstring address() const { return L"127.0.0.1:" + std::to_wstring(peer_.port()); }
    void behave() { behave_.store(true); }
    size_t requestsFor(char kind) const {
        size_t n = 0;
        for (const RawRequest& r : peer_.requests()) n += tokenOf(r)[0] == kind ? 1 : 0;
        return n;
    }

private:
    void serve(RawConnection& c, const RawRequest& r) {
        if (behave_.load()) {
            c.send(RawHttpPeer::reply(200, "OK"));
            return;
        }
        switch (tokenOf(r)[0]) {
        case 'T':  // a byte every 100 ms, the head included
            for (char byte : std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"))
                if (!c.pause(100) || !c.send(std::string(1, byte))) return;
            return;
        case 'F':  // an endless chunked body
            if (!c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
            while (c.send("100000\r\n") && c.send(block_) && c.send("\r\n")) {}
            return;
        case 'H': {  // 30 MB announced and sent as fast as the client takes it
            if (!c.send("HTTP/1.1 200 OK\r\nContent-Length: 31457280\r\n\r\n")) return;
            for (int i = 0; i < 30 && c.send(block_); ++i) {}
            return;
        }
        default:
            c.send(RawHttpPeer::reply(401, ""));
        }
    }

    const std::string block_;
    std::atomic<bool> behave_{false};
    RawHttpPeer peer_;
};

struct TestUnit {
    int64_t id;
    std::wstring name, ip, code;
    bool online = false;
};

std::vector<RaLinkUnit> views(std::vector<TestUnit>& units) {
    std::vector<RaLinkUnit> out;
    for (TestUnit& u : units) out.push_back({u.id, u.name, u.ip, u.code, u.online, stateSignature(L"available", false)});
    return out;
}

class RaLinkHostile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tvs.ok());
        setTvBridgeDeadlinesForTests(300, 300);
        int id = 1;
        for (char kind : {'T', 'F', 'H'})
            for (int i = 1; i <= 4; ++i)
                units.push_back({id++, L"PS " + std::to_wstring(id), tvs.address(), std::wstring(1, kind) + std::to_wstring(i)});
    }
    void TearDown() override { setTvBridgeDeadlinesForTests(0, 0); }

    // One frame of the TV page: apply what finished; keeps the highest figures seen.
    void frame() {
        std::vector<RaLinkUnit> v = views(units);
        link.poll(v, {});
        const ProcessFigures now = measure();
        peak.threads = std::max(peak.threads, now.threads);
        peak.descriptors = std::max(peak.descriptors, now.descriptors);
        peak.rssKiB = std::max(peak.rssKiB, now.rssKiB);
        peakInFlight = std::max(peakInFlight, tvBridgeInFlight());
        peakPending = std::max(peakPending, link.pendingPings.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Frames until every ping is back (each ends by its deadline at the latest).
    void settle() {
        for (int i = 0; i < 4000 && (!link.pendingPings.empty() || tvBridgeInFlight() > 0); ++i) frame();
        ASSERT_TRUE(link.pendingPings.empty());
        ASSERT_EQ(tvBridgeInFlight(), 0);
    }

    ScopedNoProxy noProxy;
    HostileTvs tvs;
    std::vector<TestUnit> units;
    RaLink link;
    ProcessFigures peak;
    int peakInFlight = 0;
    size_t peakPending = 0;
};

TEST_F(RaLinkHostile, TricklingFloodingAndHugeRepliesCostBoundedThreadsDescriptorsAndMemory) {
    const ProcessFigures before = measure();
    peak = before;

    // "Reconnect" pressed five times in a row while every TV misbehaves: one ping per TV.
    for (int press = 0; press < 5; ++press) {
        link.pingRound(views(units));
        frame();
    }
    settle();
    EXPECT_EQ(tvs.requestsFor('T'), 4u) << "no second ping to a TV whose first is still out";

    // Ten heartbeat rounds.
    for (int round = 0; round < 10; ++round) {
        link.pingRound(views(units));
        settle();
    }
    for (const TestUnit& u : units) EXPECT_FALSE(u.online) << toUtf8(u.code);

    // Back to where it was once the TVs' connections are gone.
    ProcessFigures after = measure();
    for (int i = 0; i < 400 && (after.threads > before.threads || after.descriptors > before.descriptors); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        after = measure();
    }
    std::printf("[figures] threads %d -> peak %d -> %d; descriptors %d -> peak %d -> %d; RSS %ld -> peak %ld -> %ld KiB; "
                "requests in flight at most %d\n",
                before.threads, peak.threads, after.threads, before.descriptors, peak.descriptors, after.descriptors,
                before.rssKiB, peak.rssKiB, after.rssKiB, peakInFlight);
    EXPECT_LE(peakInFlight, 12);
    EXPECT_LE(peakPending, 12u);
    // Per TV a worker here and the peer's thread there, a socket at each end and the
    // transfer's own wake-up pair, and no more.
    EXPECT_LE(peak.threads - before.threads, 2 * 12 + 4);
    EXPECT_LE(peak.descriptors - before.descriptors, 5 * 12 + 4);
    EXPECT_LE(after.threads, before.threads);
    EXPECT_LE(after.descriptors, before.descriptors);
    // 8 TVs × 11 rounds of 30 MB or endless bodies would be gigabytes; a reply is capped at
    // a few KiB, so the process barely grows (about 6 MB in the shipped build). Under the
    // address checker the peers' bodies and every freed block wait in its quarantine, which
    // alone has come to 70 MB on a machine of two cores.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kGrowthKiB = 160 * 1024;
#else
    constexpr long kGrowthKiB = 64 * 1024;
#endif
    EXPECT_LT(peak.rssKiB - before.rssKiB, kGrowthKiB);

    // The TVs behave again: the next round finds them all.
    tvs.behave();
    link.pingRound(views(units));
    settle();
    for (const TestUnit& u : units) EXPECT_TRUE(u.online) << toUtf8(u.code);
}

TEST_F(RaLinkHostile, AConnectionTestAgainstAHugeReplyEndsWithAMessage) {
    std::optional<RaToast> started = link.testConnection(1, tvs.address(), L"H1");
    ASSERT_TRUE(started);
    for (int i = 0; i < 4000 && link.connectionTest; ++i) {
        std::vector<RaLinkUnit> v = views(units);
        for (const RaToast& t : link.poll(v, {})) {
            EXPECT_TRUE(t.error);
            EXPECT_EQ(t.text, L"TV tidak merespons. Cek IP, WiFi, dan apakah aplikasi rilo_tv aktif.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(link.connectionTest);
}

} // namespace
