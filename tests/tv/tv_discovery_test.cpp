// Discovery replies, pairing-code comparison and broadcast targets, without a socket.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tv/tv_discovery.h"

namespace {

// The address the datagram came from. The parser falls back on it when a reply names no address or
// 0.0.0.0.
constexpr uint32_t kSender = 0x7F00002Au;  // 127.0.0.42

TEST(TvDiscoveryReply, ParsesCodeAddressAndPortAndIgnoresEverythingElse) {
    struct Case {
        // A std::string and not a C string, because some datagrams hold a zero byte; those are
        // built with an explicit length, as the plain constructor would stop there.
        std::string datagram;
        bool accepted;
        const wchar_t* code;
        const wchar_t* ip;
        int32_t port;
    };
    // The well-formed head is 30 bytes and the filler 483, so this is 513 bytes: one over 512, and
    // refused for its length alone.
    const std::string big = "RILO_FOUND:RB1:127.0.0.5:7979:" + std::string(512 - 29, 'x');
    // A bad port does not spoil a reply: 0, 70000, -80, text or an overflowing number all give
    // 7979, while leading blanks and trailing text around a valid number are skipped. A bad
    // address does refuse it, as does a wrong prefix or a missing address field.
    const Case cases[] = {
        {"RILO_FOUND:RB7K2M9Q:127.0.0.51:7979", true, L"RB7K2M9Q", L"127.0.0.51", 7979},
        {"RILO_FOUND:rb7k2m9q:127.0.0.51:8080", true, L"rb7k2m9q", L"127.0.0.51", 8080},
        {"RILO_FOUND:RB1:127.0.0.51", true, L"RB1", L"127.0.0.51", 7979},
        {"RILO_FOUND:RB1::7000", true, L"RB1", L"127.0.0.42", 7000},
        {"RILO_FOUND:RB1:0.0.0.0", true, L"RB1", L"127.0.0.42", 7979},
        {"RILO_FOUND:RB1:", true, L"RB1", L"127.0.0.42", 7979},
        {"RILO_FOUND:RB1:127.0.0.5:0", true, L"RB1", L"127.0.0.5", 7979},
        {"RILO_FOUND:RB1:127.0.0.5:70000", true, L"RB1", L"127.0.0.5", 7979},
        {"RILO_FOUND:RB1:127.0.0.5:-80", true, L"RB1", L"127.0.0.5", 7979},
        {"RILO_FOUND:RB1:127.0.0.5:abc", true, L"RB1", L"127.0.0.5", 7979},
        {"RILO_FOUND:RB1:127.0.0.5: \t8080/tcp", true, L"RB1", L"127.0.0.5", 8080},
        {"RILO_FOUND:RB1:127.0.0.5:99999999999999999999", true, L"RB1", L"127.0.0.5", 7979},
        {"RILO_FOUND:RB1:127.0.0.5:81:extra:pieces", true, L"RB1", L"127.0.0.5", 81},
        {std::string("RILO_FOUND:RB1:127.0.0.5:82\0:9", 29), true, L"RB1", L"127.0.0.5", 82},
        {"RILO_FOUND::127.0.0.5", true, L"", L"127.0.0.5", 7979},
        // Not replies.
        {"rilo_found:RB1:127.0.0.5:7979", false, L"", L"", 0},
        {"RILO_FOUND:RB1", false, L"", L"", 0},
        {"RILO_FOUND", false, L"", L"", 0},
        {"RILO_DISCOVER:RB1", false, L"", L"", 0},
        {std::string("\0RILO_FOUND:RB1:127.0.0.5", 24), false, L"", L"", 0},
        {big, false, L"", L"", 0},
        // Only a plain IPv4 address may become a unit's address.
        {"RILO_FOUND:RB1:tv.evil.example", false, L"", L"", 0},
        {"RILO_FOUND:RB1:127.0.0.5/cmd", false, L"", L"", 0},
        {"RILO_FOUND:RB1:10.0.0", false, L"", L"", 0},
        {"RILO_FOUND:RB1:10.0.0.256", false, L"", L"", 0},
        {"RILO_FOUND:RB1: 127.0.0.5", false, L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagram);
        TvDiscoveryFound found;
        // A marker that shows whether a refused reply left the caller's result alone.
        found.code = L"untouched";
        ASSERT_EQ(parseTvDiscoveryReply(c.datagram, kSender, found), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(found.code, L"untouched");
            continue;
        }
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.ip, c.ip);
        EXPECT_EQ(found.port, c.port);
    }
}

TEST(TvDiscoveryReply, SplittingKeepsEmptyPiecesAndDecodesUtf8) {
    // Neighbouring and trailing colons give empty pieces, so a field keeps its position even when
    // the one before it is empty. The two bytes C3 A9 become a single character.
    const std::vector<std::wstring> pieces = splitOnColon("a::\xC3\xA9:");
    const std::vector<std::wstring> expected = {L"a", L"", L"\u00e9", L""};
    EXPECT_EQ(pieces, expected);
    // Empty input still gives one empty piece, so there is always a first piece to read.
    EXPECT_EQ(splitOnColon(""), std::vector<std::wstring>{L""});
}

TEST(TvDiscoveryReply, ShownTextLosesControlCharactersAndIsCapped) {
    // Escape, CR, LF and U+0085 are dropped one by one. The printable rest of the escape sequence,
    // "[31m", stays, and so does the accented letter.
    EXPECT_EQ(cleanTvReplyText(L"RB\x1b[31m7K\r\n2M\u00859Q\u00e9"), L"RB[31m7K2M9Q\u00e9");
    EXPECT_EQ(cleanTvReplyText(std::wstring(300, L'A')).size(), 64u);
}

TEST(TvDiscoveryCode, SamePairingCodeIgnoresLetterCaseOnly) {
    EXPECT_TRUE(samePairingCode(L"RB7K2M9Q", L"rb7k2m9q"));
    EXPECT_TRUE(samePairingCode(L"rb-\u00e9", L"RB-\u00e9"));
    EXPECT_FALSE(samePairingCode(L"RB7K2M9Q", L"RB7K2M9Q "));
    EXPECT_FALSE(samePairingCode(L"RB7K2M9Q", L"RB7K2M9"));
    // Two empty codes do not match although they are equal. The parser accepts a reply with an
    // empty code, which would otherwise fit any unit without one.
    EXPECT_FALSE(samePairingCode(L"", L""));
    EXPECT_FALSE(samePairingCode(L"RB1", L""));
}

TEST(TvDiscoveryTargets, DirectedBroadcastPerUsableInterfaceAddress) {
    using Item = platform::Ipv4InterfaceAddress;
    // Each entry gives name, address, prefix length, whether the interface is up and whether it is
    // loopback.
    const std::vector<Item> interfaces = {
        {"lo", 0x7F000001u, 8, true, true},          // loopback: skipped
        {"eth0", 0xC0A80133u, 24, true, false},      // 127.0.0.51/24
        {"eth0", 0xC0A80134u, 24, true, false},      // a second address of that subnet
        {"wg0", 0x0A000005u, 32, true, false},       // /32: its broadcast is itself
        {"tun0", 0x0A000006u, 0, true, false},       // /0: skipped
        {"eth1", 0xAC100A05u, 20, false, false},     // down: skipped
        {"eth2", 0x00000000u, 24, true, false},      // 0.0.0.0: skipped
        {"eth3", 0x0A0A0A0Au, 33, true, false},      // impossible prefix: skipped
        {"wlan0", 0x0A0A0A0Au, 1, true, false},      // 10.10.10.10/1
        {"eth4", 0xAC100A04u, 31, true, false},      // 172.16.10.4/31
    };
    // The host bits of each usable address are set to one: 0xAC100A04 with /31 has a single host
    // bit and gives 0xAC100A05, and /1 keeps only the top bit and gives 0x7FFFFFFF. The results
    // follow the order of the interfaces, and the shared subnet of the two eth0 addresses appears
    // twice.
    const std::vector<uint32_t> expected = {0xC0A801FFu, 0xC0A801FFu, 0x7FFFFFFFu, 0xAC100A05u};
    EXPECT_EQ(directedBroadcasts(interfaces), expected);
}

TEST(TvDiscoverySearch, AnEmptyCodeEndsAtOnceWithoutAnswers) {
    // Nothing can be sent: the worker stops before it opens a socket.
    const auto search = TvDiscovery::start(L"", 2.5f);
    // The search ends on its own worker, so the test polls for up to about 30 seconds and reads
    // the results only after done() is true.
    for (int i = 0; i < 30000 && !search->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(search->done());
    EXPECT_TRUE(search->results().empty());
}

} // namespace
