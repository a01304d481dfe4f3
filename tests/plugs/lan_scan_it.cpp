// Discovery over real UDP on loopback: the scan binds ports of its own and broadcasts its
// request to 127.255.255.255, where fake plugs answer.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "platform/net.h"
#include "plugs/lan_scan.h"
#include "support/fake_plug.h"
#include "support/wine_check.h"

using namespace TuyaLocal;

namespace {

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;   // 127.255.255.255

// Free UDP ports for one scan (distinct, currently unused).
std::vector<uint16_t> freePorts(size_t count) {
    // The sockets stay bound together until the function returns, so the system cannot hand out
    // the same port twice in one call. Binding them one after another and letting each go at once
    // could give duplicates.
    std::vector<platform::UdpSocket> holders(count);
    std::vector<uint16_t> ports;
    for (platform::UdpSocket& s : holders) {
        // Port 0 lets the system choose. One failure gives an empty list instead of a short one,
        // which the first test catches by asserting three ports.
        if (!s.create() || !s.bind(platform::kIpv4Any, 0)) return {};
        ports.push_back(s.localPort());
    }
    return ports;
}

// Gives three ports, so a test can put a different responder on each. `durationMs` is the longest
// the scan may run, and a scan with no wanted ids uses it up.
LanScanConfig loopbackConfig(int durationMs) {
    LanScanConfig c;
    c.bindAddress = platform::kIpv4Any;
    c.ports = freePorts(3);
    c.broadcastAddress = kLoopbackBroadcast;
    c.durationMs = durationMs;
    return c;
}

FakePlugOptions plugWithId(const std::string& id) {
    FakePlugOptions o;
    o.deviceId = id;
    return o;
}

int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(LanScanLoopback, AnswersToTheRequestAreCollectedAndMerged) {
    const LanScanConfig config = loopbackConfig(8000);
    ASSERT_EQ(config.ports.size(), 3u);
    FakePlug a(plugWithId("bfplugaaaaaaaaaaaaa1"));
    FakePlug b(plugWithId("bfplugbbbbbbbbbbbbb2"));
    PlugAnnouncement a33;   // no "ip": the sender's address is taken
    a33.version = "";
    PlugAnnouncement a35;
    a35.version = "3.5";
    a35.ip = "127.0.0.1";
    PlugAnnouncement b34;
    b34.version = "3.4";
    // Plug a answers on two ports (once without a version), plug b on the third.
    ASSERT_TRUE(a.startDiscoveryResponder(config.ports[0], kLoopbackBroadcast, PlugAnnounceFormat::Ecb55AA, {a33}));
    // A second plug object with the id of `a` stands for the same device answering on another
    // port. Its reply has to be merged into one result with that of `a`.
    FakePlug a2(plugWithId("bfplugaaaaaaaaaaaaa1"));
    ASSERT_TRUE(a2.startDiscoveryResponder(config.ports[1], kLoopbackBroadcast, PlugAnnounceFormat::Gcm6699, {a35}));
    ASSERT_TRUE(b.startDiscoveryResponder(config.ports[2], kLoopbackBroadcast, PlugAnnounceFormat::Clear55AA, {b34}));

    const auto start = std::chrono::steady_clock::now();
    const std::vector<LanScanResult> results = ScanLan({"bfplugaaaaaaaaaaaaa1", "bfplugbbbbbbbbbbbbb2"}, config);
    const int64_t took = elapsedMs(start);

    // Every wanted id heard: the scan ends long before its 8 s.
    EXPECT_LT(took, 5000);
    EXPECT_EQ(a.discoveryRequestsSeen(), 1u);
    EXPECT_EQ(b.discoveryRequestsSeen(), 1u);
    ASSERT_EQ(results.size(), 2u);
    std::set<std::string> ids;
    for (const LanScanResult& r : results) {
        ids.insert(r.id);
        EXPECT_EQ(r.ip, "127.0.0.1");
        EXPECT_EQ(r.productKey, "pkFakePlug000001");
        // Only the version of b is compared, since the two responders with the id of `a` announce
        // different ones: one empty, one "3.5".
        if (r.id == "bfplugbbbbbbbbbbbbb2") {
            EXPECT_EQ(r.version, "3.4");
        }
    }
    // Two results with two distinct ids show that the replies from `a` and `a2` did not become
    // separate entries.
    EXPECT_EQ(ids.size(), 2u);
}

TEST(LanScanLoopback, LaterDatagramsFillButNeverReplace) {
    const LanScanConfig config = loopbackConfig(1500);
    FakePlug plug(plugWithId("bfplugcccccccccccccc"));
    PlugAnnouncement first;
    first.ip = "127.0.0.1";
    first.version = "";
    first.productKey = "pkFirst";
    PlugAnnouncement second;
    second.ip = "127.0.0.9";
    second.version = "3.5";
    second.productKey = "pkSecond";
    ASSERT_TRUE(plug.startDiscoveryResponder(config.ports[0], kLoopbackBroadcast, PlugAnnounceFormat::RawJson,
                                             {first, second}));
    // The list is empty on purpose: with the id in it, the scan could end after the first datagram
    // and never read the second.
    const std::vector<LanScanResult> results = ScanLan({}, config);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].id, "bfplugcccccccccccccc");
    EXPECT_EQ(results[0].ip, "127.0.0.1");
    EXPECT_EQ(results[0].version, "3.5");
    EXPECT_EQ(results[0].productKey, "pkFirst");
}

TEST(LanScanLoopback, TruncatedDatagramsAreDroppedAndEmptyWishListsRunFull) {
    const LanScanConfig config = loopbackConfig(1500);
    FakePlug big(plugWithId("bfplugbigbigbigbig01"));
    FakePlug small(plugWithId("bfplugsmallsmall0002"));
    PlugAnnouncement oversized;
    oversized.padding = std::string(2100, 'p');
    ASSERT_TRUE(big.startDiscoveryResponder(config.ports[0], kLoopbackBroadcast, PlugAnnounceFormat::RawJson, {oversized}));
    ASSERT_TRUE(small.startDiscoveryResponder(config.ports[1], kLoopbackBroadcast, PlugAnnounceFormat::RawJson, {PlugAnnouncement{}}));
    const auto start = std::chrono::steady_clock::now();
    const std::vector<LanScanResult> results = ScanLan({}, config);
    // With no wanted ids there is nothing to complete early, so the whole 1500 ms must pass. The
    // 50 ms less allows for timer rounding.
    EXPECT_GE(elapsedMs(start), 1450);
    // The big plug did get the request, so its absence from the results comes from its reply and
    // not from never being asked.
    EXPECT_EQ(big.discoveryRequestsSeen(), 1u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].id, "bfplugsmallsmall0002");
}

TEST(LanScanLoopback, NoBindablePortGivesNothingAtOnce) {
    if (runningUnderWine())
        GTEST_SKIP() << "Wine binds a datagram socket to an address this machine does not have, "
                        "where Windows refuses it";
    LanScanConfig config;
    config.bindAddress = 0xCB00714Du;   // 203.0.113.77: no address of this machine, bind fails
    // The port is a free one, so the bind can fail only because of the address. The quick return
    // then shows that the scan does not wait without a socket.
    config.ports = freePorts(1);
    config.broadcastAddress = kLoopbackBroadcast;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ScanLan({"x"}, config).empty());
    EXPECT_LT(elapsedMs(start), 1000);
}

} // namespace

// The plug is kept but its announced address is not: the result carries the loopback address the
// datagram came from. This takes the rule tested on plain numbers for `LocalAddressFor` through a
// whole scan.
TEST(LanScanLoopback, AnAddressOffTheLocalNetworkIsNeverOffered) {
    const LanScanConfig config = loopbackConfig(1500);
    FakePlug plug(plugWithId("bfplugdddddddddddddd"));
    PlugAnnouncement elsewhere;
    elsewhere.ip = "203.0.113.8";  // a documentation address, named in the reply only
    ASSERT_TRUE(plug.startDiscoveryResponder(config.ports[0], kLoopbackBroadcast, PlugAnnounceFormat::RawJson, {elsewhere}));
    const std::vector<LanScanResult> results = ScanLan({"bfplugdddddddddddddd"}, config);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ip, "127.0.0.1") << "the address the reply came from";
}
