// Plug conversations over real TCP on 127.0.0.1 against the loopback fake plug.
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "platform/net.h"
#include "plugs/tuya_session.h"
#include "support/fake_plug.h"

using namespace TuyaLocal;

namespace {

// Expected when the plug accepts the connection but closes it without a reply, as it does here for
// a version it does not speak.
const char* const kClosedText =
    "Colokan menutup koneksi tanpa menjawab. Biasanya Local Key atau versi protokol tidak cocok.";
const char* const kWrongKeyText = "Kunci (Local Key) salah atau versi protokol tidak cocok.";

// Call this after start(), when the port is known. The key is the one the client is configured
// with; a plug with a different deviceKey still gets a target holding localKey. Without a device
// id version 3.3 is left out of the attempts.
LanTarget targetOf(const FakePlug& plug, const std::string& storedVersion, bool withDeviceId = true) {
    LanTarget t;
    t.ip = "127.0.0.1";
    t.port = plug.port();
    t.localKey = plug.options().localKey;
    t.deviceId = withDeviceId ? plug.options().deviceId : "";
    t.version = storedVersion;
    return t;
}

// One entry per connection in the order they were made, repeats included, so the result shows both
// the order of the attempts and their number.
std::vector<std::string> versionsSeen(const FakePlug& plug) {
    std::vector<std::string> v;
    for (const FakePlugConnection& c : plug.connections()) v.push_back(c.version);
    return v;
}

// The steady clock keeps the time bounds valid when the system clock is adjusted during a test.
int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(TuyaSessionLoopback, EachVersionReadsAndSwitches) {
    struct Case {
        const char* version;
        bool variant;   // 3.3: reply with clear header; 3.4/3.5: dps under "data"
    } cases[] = {{"3.3", false}, {"3.3", true}, {"3.4", false}, {"3.4", true}, {"3.5", false}, {"3.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.variant ? " variant" : ""));
        FakePlugOptions o;
        o.versions = {c.version};
        o.clearHeaderInReply = c.variant;
        o.dpsUnderData = c.variant;
        FakePlug plug(o);
        ASSERT_TRUE(plug.start());
        // The switch starts on, so the set to off that follows has a visible effect and the second
        // query must differ from the first.
        plug.setPower("1", true);
        const LanTarget target = targetOf(plug, c.version);

        OpResult r = QueryStatus(target);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.versionUsed, c.version);
        // The argument is the opposite of the expected state, here and in the later reads, so a
        // result that merely echoed it would fail.
        EXPECT_TRUE(r.dps.get("1").asBool(false));

        r = RunWithVersionFallback(target, false, false, "1");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_FALSE(plug.power("1"));

        r = QueryStatus(target);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.dps.isObject());
        EXPECT_FALSE(r.dps.get("1").asBool(true));

        // One connection per request; 3.4/3.5 negotiate first (commands 3 and 5).
        ASSERT_TRUE(plug.waitClosedConnections(3, 5000));
        // The log is read after three connections have closed, because the plug may still be
        // recording the last one when the client already has its answer. The order is query, set,
        // query.
        const auto log = plug.connections();
        ASSERT_EQ(log.size(), 3u);
        const bool negotiates = std::string(c.version) != "3.3";
        const std::vector<uint32_t> query = negotiates ? std::vector<uint32_t>{3, 5, 16} : std::vector<uint32_t>{10};
        const std::vector<uint32_t> set = negotiates ? std::vector<uint32_t>{3, 5, 13} : std::vector<uint32_t>{7};
        EXPECT_EQ(log[0].commands, query);
        EXPECT_EQ(log[1].commands, set);
        for (const FakePlugConnection& conn : log) EXPECT_EQ(conn.version, c.version);
    }
}

// Plugs push metering reports (other data points only) just before their answers, and some
// 3.3 plugs turn the plain status query down; the switch is still read and set right.
TEST(TuyaSessionLoopback, StatusIsTheAnswerPastReportsAndRefusals) {
    struct Case {
        const char* version;
        bool refusesPlainQuery;
        std::vector<uint32_t> queryCommands;
    } cases[] = {
        {"3.3", false, {10}},
        {"3.3", true, {10, 13}},
        {"3.4", false, {3, 5, 16}},
        {"3.5", false, {3, 5, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.refusesPlainQuery ? " refusing the plain query" : ""));
        FakePlugOptions o;
        o.versions = {c.version};
        o.reportBeforeStatus = true;
        o.refusesPlainQuery = c.refusesPlainQuery;
        FakePlug plug(o);
        ASSERT_TRUE(plug.start());
        const LanTarget target = targetOf(plug, c.version);
        // Both states are tried, so a reading stuck at one value cannot pass. Each round makes one
        // query and one set, which gives the four connections awaited below.
        for (bool on : {true, false}) {
            plug.setPower("1", on);
            OpResult r = QueryStatus(target);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.versionUsed, c.version);
            ASSERT_TRUE(r.dps.contains("1")) << r.dps.dump();
            EXPECT_EQ(r.dps.get("1").asBool(!on), on);
            EXPECT_FALSE(r.dps.contains("19")) << "a metering report was taken as the status";

            r = RunWithVersionFallback(target, false, !on, "1");
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(plug.power("1"), !on);
        }
        ASSERT_TRUE(plug.waitClosedConnections(4, 5000));
        // The first connection is the first query. With the plain query refused it shows 10 and
        // then 13, so the second form is sent over the same connection and not over a new one.
        EXPECT_EQ(plug.connections()[0].commands, c.queryCommands);
    }
}

// The loopback plug's 3.3 frames carry what a device puts before the ciphertext: a return
// code on every reply, then the clear "3.3" header on a pushed report.
TEST(TuyaSessionLoopback, PlugFramesHaveTheDeviceLayout) {
    struct Case {
        const char* name;
        bool refusesPlainQuery;
        uint32_t command;
        std::string payload;
        // per frame: command, length field, return code, whether the clear header follows
        std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool>> frames;
    };
    // The payloads must name the plug's own id. The plugs below keep the default id, so it can be
    // taken from a default-constructed options object.
    const std::string id = FakePlugOptions{}.deviceId;
    // A length of 12 is the 4-byte return code plus 8 for CRC and suffix, with no data. 0x2c is
    // 44, which leaves 32 bytes of data after a code of 1. Zero in the length column means that
    // the length is not compared, as for the pushed reports.
    const Case cases[] = {
        {"set", false, kCmdControl, SetPayload("3.3", id, "1", true, 1700000000), {{7, 12, 0, false}, {8, 0, 0, true}}},
        {"refused query", true, kCmdQuery, StatusPayload("3.3", id, 1700000000), {{10, 0x2c, 1, false}}},
        {"null query", true, kCmdControlNew, NullDpsQueryPayload(id, "1", 1700000000), {{13, 12, 0, false}, {8, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlugOptions o;
        o.versions = {"3.3"};
        o.refusesPlainQuery = c.refusesPlainQuery;
        FakePlug plug(o);
        ASSERT_TRUE(plug.start());
        TuyaSession session;
        session.version = "3.3";
        // Version 3.3 negotiates nothing, so the local key serves in all three places and frames
        // can be sent right after Connect.
        session.localKey = session.cipherKey = session.hmacKey = o.localKey;
        std::string error;
        ASSERT_TRUE(Connect(session.socket, targetOf(plug, "3.3"), error)) << error;
        ASSERT_TRUE(SendFrame(session, c.command, c.payload, error)) << error;
        for (const auto& [command, length, code, header] : c.frames) {
            std::string frame;
            char buffer[4096];
            // Cutting comes before reading: one receive can deliver both the reply and the report,
            // and waiting for more data while the second frame already sits in rxBuffer would run
            // into the 5 s limit.
            while (!CutFrame(session, frame)) {
                ASSERT_EQ(session.socket.waitReadable(5000), platform::NetWait::Ready);
                const platform::NetIo io = session.socket.receive(buffer, sizeof buffer);
                ASSERT_NE(io.status, platform::NetIo::Closed);
                // Just a successful read carries bytes to append; other results except a close go
                // back to waiting.
                if (io.status == platform::NetIo::Ok) session.rxBuffer.append(buffer, io.bytes);
            }
            EXPECT_EQ(GetBe32(frame, 8), command);
            if (length != 0) {
                EXPECT_EQ(GetBe32(frame, 12), length);
            }
            EXPECT_EQ(GetBe32(frame, 16), code);
            // Offset 20 is behind the 16-byte header and the return code. In a 28-byte reply only
            // 8 bytes remain there, so the comparison with the 15-byte header comes out unequal
            // without reading past the end.
            EXPECT_EQ(frame.compare(20, 15, VersionHeader("3.3")) == 0, header);
            ReplyFrame reply;
            EXPECT_TRUE(DecodeFrame(session, frame, reply, error)) << error;
        }
    }
}

// The stored version is tried first and the others follow. The result names the version that
// worked, 3.4, which a caller can tell from the stored 3.5.
TEST(TuyaSessionLoopback, StoredVersionIsOnlyAHint) {
    FakePlugOptions o;
    o.versions = {"3.4"};
    FakePlug plug(o);
    ASSERT_TRUE(plug.start());
    const OpResult r = RunWithVersionFallback(targetOf(plug, "3.5"), false, true, "1");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.versionUsed, "3.4");
    EXPECT_TRUE(plug.power("1"));
    // A successful set returns no data points, so the new state is checked on the plug itself.
    EXPECT_TRUE(r.dps.isNull());
    ASSERT_TRUE(plug.waitClosedConnections(2, 5000));
    EXPECT_EQ(versionsSeen(plug), (std::vector<std::string>{"3.5", "3.4"}));
}

TEST(TuyaSessionLoopback, EveryVersionFailingReturnsTheFirstFailure) {
    FakePlugOptions o;
    o.versions = {"3.3"};
    FakePlug plug(o);
    ASSERT_TRUE(plug.start());
    // Stored 3.3 without a device id: 3.3 cannot be spoken, only 3.5 and 3.4 are tried.
    const OpResult r = QueryStatus(targetOf(plug, "3.3", false));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.stopTrying);
    // The plug speaks 3.3 alone, so both attempts fail, and the reported version and error belong
    // to the first of them, 3.5.
    EXPECT_EQ(r.versionUsed, "3.5");
    EXPECT_EQ(r.error, kClosedText);
    ASSERT_TRUE(plug.waitClosedConnections(2, 5000));
    EXPECT_EQ(versionsSeen(plug), (std::vector<std::string>{"3.5", "3.4"}));
}

TEST(TuyaSessionLoopback, WrongKeysAndRefusals) {
    struct Case {
        const char* name;
        FakePlugOptions options;
        const char* stored;
        bool withDeviceId;
        std::string error;
        const char* versionUsed;
        size_t connections;
    };
    FakePlugOptions wrongKey;
    // The plug works with this key while the target still carries localKey, which gives the
    // mismatch.
    wrongKey.deviceKey = "another-key-0000";
    FakePlugOptions badProof;
    badProof.badProof = true;
    badProof.versions = {"3.4"};
    FakePlugOptions refuse;
    refuse.refuseCode = 1;
    refuse.versions = {"3.3"};
    // Copies the refusal code; the next line replaces the version list, so the same refusal is
    // tested in the 6699 layout.
    FakePlugOptions refuse35 = refuse;
    refuse35.versions = {"3.5"};
    // A refusal or wrong key does not end the run: the remaining versions are tried as well, and
    // the first error is returned. The connection counts follow from that, three with a device id
    // and two without, where 3.3 drops out.
    const Case cases[] = {
        {"wrong key", wrongKey, "3.5", false, kWrongKeyText, "3.5", 2},
        {"wrong proof", badProof, "3.4", false, "Verifikasi negosiasi gagal - Local Key kemungkinan salah.", "3.4", 2},
        {"refusal 3.3", refuse, "3.3", true, "Perangkat menolak perintah (kode 1).", "3.3", 3},
        {"refusal 3.5", refuse35, "3.5", false, "Perangkat menolak perintah (kode 1).", "3.5", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlug plug(c.options);
        ASSERT_TRUE(plug.start());
        const OpResult r = QueryStatus(targetOf(plug, c.stored, c.withDeviceId));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.stopTrying);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.versionUsed, c.versionUsed);
        EXPECT_TRUE(plug.waitClosedConnections(c.connections, 5000));
        // The exact count is checked after the wait, so a surplus attempt is noticed too.
        EXPECT_EQ(plug.connections().size(), c.connections);
    }
}

TEST(TuyaSessionLoopback, RefusedConnectionStopsTheRun) {
    FakePlug plug;
    ASSERT_TRUE(plug.start());
    // Taken while the plug runs, since the port must be known; stopping the plug then leaves
    // nobody listening there.
    const LanTarget target = targetOf(plug, "3.5");
    plug.stop();
    const OpResult r = RunWithVersionFallback(target, false, true, "1");
    EXPECT_FALSE(r.ok);
    // A failed TCP connect has nothing to do with the protocol version, so the run ends with the
    // first one. Either error text passes, because the connect may be reported as refused or as a
    // general failure.
    EXPECT_TRUE(r.stopTrying);
    EXPECT_EQ(r.versionUsed, "3.5");
    const std::string where = "127.0.0.1:" + std::to_string(target.port);
    EXPECT_TRUE(r.error == "Koneksi ke " + where + " ditolak." || r.error == "Tidak bisa terhubung ke " + where + ".")
        << r.error;
}

TEST(TuyaSessionLoopback, UnansweredConnectTimesOutOnceAndStops) {
    // A listener whose accept queue is full drops further handshakes: the connect hangs.
    platform::TcpListener listener;
    // Port 0 lets the system choose a free port, and the backlog of 0 keeps the accept queue as
    // short as possible, so that one waiting connection fills it.
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0, 0));
    // This socket must stay open and unaccepted until the test ends, otherwise a place in the
    // queue becomes free and the query's connect could succeed.
    platform::TcpSocket filler;
    ASSERT_TRUE(filler.create());
    int err = 0;
    filler.startConnect(platform::kIpv4Loopback, listener.port(), err);
    ASSERT_EQ(filler.waitConnected(5000), platform::TcpSocket::ConnectWait::Writable);

    LanTarget target;
    target.ip = "127.0.0.1";
    target.port = listener.port();
    target.localKey = "0123456789abcdef";
    target.deviceId = "dev";
    const auto start = std::chrono::steady_clock::now();
    const OpResult r = QueryStatus(target);
    const int64_t took = elapsedMs(start);
    EXPECT_FALSE(r.ok);
    // Stopping here is what keeps the time low: a 3 s wait for each of three versions would take
    // about 9 s and break the upper bound of 6 s.
    EXPECT_TRUE(r.stopTrying);
    EXPECT_EQ(r.error,
              "Colokan 127.0.0.1 tidak menjawab (timeout). Pastikan PC di WiFi toko yang sama, colokan menyala, dan "
              "IP-nya benar.");
    // One 3 s connect wait, not three.
    EXPECT_GE(took, 2900);
    EXPECT_LT(took, 6000);
}

TEST(TuyaSessionLoopback, SilentPlugTimesOutWithinTheSetDeadline) {
    FakePlugOptions o;
    o.silent = true;
    FakePlug plug(o);
    ASSERT_TRUE(plug.start());
    const auto start = std::chrono::steady_clock::now();
    // Attempt speaks just the given version, without fallback, so the measured time is that of one
    // set command. The lower bound allows 50 ms for timer rounding, the upper one 2.5 s for a busy
    // machine.
    const OpResult r = Attempt(targetOf(plug, "3.3"), "3.3", false, true, "1", kSetTimeoutMs);
    const int64_t took = elapsedMs(start);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.stopTrying);
    EXPECT_EQ(r.error, "Colokan tidak menjawab (timeout).");
    EXPECT_GE(took, kSetTimeoutMs - 50);
    EXPECT_LT(took, kSetTimeoutMs + 2500);
    ASSERT_TRUE(plug.waitClosedConnections(1, 5000));
    // The plug did receive the set, and it was not sent a second time while waiting.
    EXPECT_EQ(plug.connections()[0].commands, std::vector<uint32_t>{7});
}

TEST(TuyaSessionLoopback, SilentPlugTimesOutInNegotiation) {
    FakePlugOptions o;
    o.silent = true;
    FakePlug plug(o);
    ASSERT_TRUE(plug.start());
    const auto start = std::chrono::steady_clock::now();
    // The status timeout is passed, but the time is measured against kNegotiateWaitMs: the plug is
    // silent from the first negotiation message on, so the status query is not reached.
    const OpResult r = Attempt(targetOf(plug, "3.5"), "3.5", true, false, "1", kStatusTimeoutMs);
    const int64_t took = elapsedMs(start);
    EXPECT_EQ(r.error, "Colokan tidak menjawab (timeout).");
    EXPECT_GE(took, kNegotiateWaitMs - 50);
    EXPECT_LT(took, kNegotiateWaitMs + 2500);
}

TEST(TuyaSessionLoopback, UnreadableReplies) {
    const std::string noise(100, 'x');
    struct Case {
        // The array is valid JSON but not an object, so it counts as a refusal like the noise
        // does. The quoted reply is cut to 80 of the 100 bytes. An empty "dps" under "data" is
        // still taken as the answer, which is why it fails over the missing switch and not by
        // timeout.
        const char* name;
        std::string reply;
        std::string error;
    } cases[] = {
        {"not json", noise, "Colokan menolak perintah: " + noise.substr(0, 80)},
        {"json array", "[1,2]", "Colokan menolak perintah: [1,2]"},
        // Frames without "dps" are waited through until the status timeout.
        {"no dps", "{\"x\":1}", "Status colokan tidak terbaca."},
        // An answer without the switch is a failure, never an "off".
        {"no switch", "{\"dps\":{\"19\":215}}", "Status colokan tidak memuat saklar (DP 1)."},
        {"no switch under data", "{\"protocol\":4,\"data\":{\"dps\":{}}}", "Status colokan tidak memuat saklar (DP 1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlugOptions o;
        o.versions = {"3.4"};
        o.statusOverride = c.reply;
        FakePlug plug(o);
        ASSERT_TRUE(plug.start());
        const OpResult r = Attempt(targetOf(plug, "3.4"), "3.4", true, false, "1", kStatusTimeoutMs);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(TuyaSessionLoopback, SendingToAClosedPeerFailsWithoutSignal) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(platform::kIpv4Loopback, 0));
    TuyaSession session;
    session.version = "3.3";
    session.localKey = session.cipherKey = session.hmacKey = "0123456789abcdef";
    LanTarget target;
    target.ip = "127.0.0.1";
    target.port = listener.port();
    std::string error;
    ASSERT_TRUE(Connect(session.socket, target, error)) << error;
    ASSERT_EQ(listener.waitAcceptable(5000), platform::NetWait::Ready);
    {
        // The inner scope closes the accepted socket as soon as it is left, while the listener and
        // the client's session stay alive.
        platform::TcpSocket peer;
        ASSERT_TRUE(listener.accept(peer));
    }   // the peer closes at once
    // A closed peer makes the socket readable, so this wait makes sure the close has arrived
    // before the first send.
    ASSERT_EQ(session.socket.waitReadable(5000), platform::NetWait::Ready);
    bool failed = false;
    // The first sends may succeed, because TCP accepts data locally until the peer's reset comes
    // back. On POSIX a write after that raises SIGPIPE by default, which would end the test
    // program, so reaching the check below also shows that the signal is suppressed.
    for (int i = 0; i < 50 && !failed; ++i) failed = !SendFrame(session, 10, "{}", error);
    ASSERT_TRUE(failed);
    EXPECT_EQ(error, "Koneksi ke colokan terputus saat mengirim.");
}

} // namespace
