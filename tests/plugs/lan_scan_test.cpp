/*
 * Checks how LAN scan replies are decoded and which addresses are accepted from them, using data
 * in memory instead of network traffic. Datagrams come from a `FakePlug` or are put together by
 * hand, then go through `ParseUdpPacket` with the sender's address as text, and the filled
 * `LanScanResult` is compared. The choice between announced and sender address is tested apart,
 * with `LocalAddressFor` and a made-up list of interfaces. The remaining tests cover the JSON
 * helpers, the ordering of ARP entries and the normal form of MAC addresses.
 */
#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "plugs/arp_table.h"
#include "plugs/lan_scan.h"
#include "plugs/tuya_ciphers.h"
#include "support/fake_plug.h"

using namespace TuyaLocal;

namespace {

// The digest is written out because a round trip cannot notice a wrong key: the brace test below
// encrypts with `UdpKey()` itself and would still pass.
TEST(LanScan, UdpKeyIsTheDigestOfTheProtocolKeyText) {
    EXPECT_EQ(platform::toHexLower(UdpKey()), "6c1ec8e2bb9bb59ab50b0daf649b410a");
}

TEST(LanScan, ParsesEveryDatagramForm) {
    FakePlug plug;
    const std::string id = plug.options().deviceId;
    struct Case {
        const char* name;
        PlugAnnounceFormat format;
        PlugAnnouncement content;
        std::string id, ip, version;
    };
    // The announced address lies outside the sender's network 198.51.100.x and is still expected
    // back. `ParseUdpPacket` reads the address, and the comparison with local networks belongs to
    // `LocalAddressFor`.
    PlugAnnouncement withIp;
    withIp.ip = "192.0.2.44";
    withIp.version = "3.4";
    PlugAnnouncement noCode;
    noCode.returnCode = false;
    PlugAnnouncement devId;
    devId.idMember = "devId";
    // Here the id is expected as the text "512" and not as the plug's own `deviceId`.
    PlugAnnouncement numericId;
    numericId.idMember = "id";
    PlugAnnouncement v35;
    v35.version = "3.5";
    const Case cases[] = {
        {"raw json, sender address", PlugAnnounceFormat::RawJson, {}, id, "198.51.100.9", "3.3"},
        {"raw json with ip", PlugAnnounceFormat::RawJson, withIp, id, "192.0.2.44", "3.4"},
        {"55AA clear with code", PlugAnnounceFormat::Clear55AA, {}, id, "198.51.100.9", "3.3"},
        {"55AA clear without code", PlugAnnounceFormat::Clear55AA, noCode, id, "198.51.100.9", "3.3"},
        {"55AA ECB with code", PlugAnnounceFormat::Ecb55AA, withIp, id, "192.0.2.44", "3.4"},
        {"55AA ECB without code", PlugAnnounceFormat::Ecb55AA, noCode, id, "198.51.100.9", "3.3"},
        {"6699 GCM", PlugAnnounceFormat::Gcm6699, v35, id, "198.51.100.9", "3.5"},
        {"devId member", PlugAnnounceFormat::Ecb55AA, devId, id, "198.51.100.9", "3.3"},
        {"numeric id member", PlugAnnounceFormat::RawJson, numericId, "512", "198.51.100.9", "3.3"},
    };
    for (const Case& c : cases) {
        LanScanResult hit;
        ASSERT_TRUE(ParseUdpPacket(plug.announcementDatagram(c.format, c.content), "198.51.100.9", hit)) << c.name;
        EXPECT_EQ(hit.id, c.id) << c.name;
        EXPECT_EQ(hit.ip, c.ip) << c.name;
        EXPECT_EQ(hit.version, c.version) << c.name;
        EXPECT_EQ(hit.productKey, "pkFakePlug000001") << c.name;
    }
}

// A ciphertext with a "{" before a "}" must still be decrypted, not taken for clear JSON.
TEST(LanScan, EncryptedBodyThatLooksLikeBracesStillParses) {
    // A fixed seed gives the same noise in every run, so a failure can be repeated with the `i` it
    // prints.
    uint32_t seed = 12345;
    int found = 0;
    for (int i = 0; i < 5000 && found < 5; ++i) {
        std::string noise;
        for (int k = 0; k < 40; ++k) {
            // The unsigned product wraps at 32 bits, which is well defined. From 12345 the first
            // step gives 3554416254; its upper 16 bits are 54236, a multiple of 26, so the first
            // letter is 'a'. Plain letters need no escaping in the JSON.
            seed = seed * 1103515245u + 12345u;
            noise.push_back(static_cast<char>('a' + (seed >> 16) % 26));
        }
        const std::string json = "{\"r\":\"" + noise + "\",\"gwId\":\"bfbraces000000000001\",\"version\":\"3.3\"}";
        const std::string body = AesEcb(true, UdpKey(), json, true);
        const size_t open = body.find('{');
        // Only a ciphertext that happens to hold a '{' with a '}' somewhere after it can be
        // mistaken for clear JSON; other bodies are passed over.
        if (open == std::string::npos || body.rfind('}') == std::string::npos || body.rfind('}') < open) continue;
        ++found;
        std::string datagram;
        // Four big-endian 32-bit words form the header, the last being the length of what follows:
        // 4 bytes of return code, the body and 8 closing bytes. A 96-byte body gives 108, written
        // as 00 00 00 6C.
        for (uint32_t v : {0x55AAu, 0u, 19u, static_cast<uint32_t>(body.size() + 12)}) {
            for (int shift = 24; shift >= 0; shift -= 8) datagram.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
        // The closing 8 bytes are left zero, and the datagram is still expected to parse.
        datagram += std::string(4, '\0') + body + std::string(8, '\0');
        LanScanResult hit;
        ASSERT_TRUE(ParseUdpPacket(datagram, "198.51.100.9", hit)) << i;
        EXPECT_EQ(hit.id, "bfbraces000000000001");
    }
    // Without this count the test would pass even if no ciphertext had contained the braces it is
    // about.
    EXPECT_EQ(found, 5);
}

TEST(LanScan, RejectsDatagramsWithoutADevice) {
    FakePlug plug;
    std::string sealed = plug.announcementDatagram(PlugAnnounceFormat::Gcm6699, {});
    sealed[40] ^= 1;   // damaged: the tag no longer verifies
    std::string oversized = plug.announcementDatagram(PlugAnnounceFormat::Clear55AA, {});
    // Byte 12 is the highest byte of the big-endian length, after three 4-byte words, so the
    // length becomes at least 0xFF000000. The case still expects a hit, as the body itself is
    // whole.
    oversized[12] = '\xFF';   // length far beyond the datagram: read up to its end
    const struct {
        const char* name;
        std::string datagram;
        bool hit;
    } cases[] = {
        {"discovery request", "{\"from\":\"app\"}", false},
        {"empty ids", "{\"gwId\":\"\",\"devId\":\"\"}", false},
        {"no json", "hello plug", false},
        {"not an object", "[1]", false},
        {"damaged 6699", sealed, false},
        {"empty", "", false},
        {"length beyond datagram", oversized, true},
    };
    for (const auto& c : cases) {
        LanScanResult hit;
        EXPECT_EQ(ParseUdpPacket(c.datagram, "198.51.100.9", hit), c.hit) << c.name;
    }
}

TEST(LanScan, ExtractAndJsonStringHelpers) {
    std::string text;
    // The text runs to the outer closing brace; stopping at the first '}' would cut the nested
    // object short.
    EXPECT_TRUE(ExtractJsonObject("xx{\"a\":{\"b\":1}}yy", text));
    EXPECT_EQ(text, "{\"a\":{\"b\":1}}");
    EXPECT_FALSE(ExtractJsonObject("}{", text));
    EXPECT_FALSE(ExtractJsonObject("{", text));
    bool ok = false;
    const JsonValue o = JsonValue::parse("{\"s\":\"x\",\"n\":-12.7,\"b\":true,\"z\":null}", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(TuyaLocal::JsonString(o, "s"), "x");
    // A number becomes text without its fraction, cut toward zero: -12.7 gives "-12", not "-13".
    // Booleans, null and missing members all give an empty string.
    EXPECT_EQ(TuyaLocal::JsonString(o, "n"), "-12");
    EXPECT_EQ(TuyaLocal::JsonString(o, "b"), "");
    EXPECT_EQ(TuyaLocal::JsonString(o, "z"), "");
    EXPECT_EQ(TuyaLocal::JsonString(o, "missing"), "");
}

TEST(ArpTable, EntriesAreSortedByAddressWithDashedUpperCaseMacs) {
    auto neighbour = [](const char* ip, std::initializer_list<uint8_t> mac) {
        platform::ArpNeighbour n;
        // `EXPECT_TRUE` is used because the fatal `ASSERT_` macros cannot stand in a lambda that
        // returns a value.
        EXPECT_TRUE(platform::parseIpv4(ip, n.address));
        std::copy(mac.begin(), mac.end(), n.mac);
        return n;
    };
    const std::vector<ArpEntry> expected = {
        {"DE-AD-BE-EF-00-01", "192.0.2.9"},
        {"00-11-22-33-44-55", "192.0.2.100"},
        {"AA-BB-CC-DD-EE-0F", "198.51.100.20"},
    };
    EXPECT_EQ(ArpEntriesOf({neighbour("198.51.100.20", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x0f}),
                            neighbour("192.0.2.100", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}),
                            neighbour("192.0.2.9", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01})}),
              expected);
    EXPECT_TRUE(ArpEntriesOf({}).empty());
}

TEST(ArpTable, NormalizeMac) {
    EXPECT_EQ(NormalizeMac(std::string("aa:bb:cc:01:02:03")), "AABBCC010203");
    EXPECT_EQ(NormalizeMac(std::string("aa-bb-cc-dd-ee-ff")), NormalizeMac(std::string("AA:BB:CC:DD:EE:FF")));
    EXPECT_EQ(NormalizeMac(std::string("AABB.CCDD.EEFF")), "AABBCCDDEEFF");
    // Text that is no MAC gives an empty string, not a partial one.
    EXPECT_EQ(NormalizeMac(std::string("xyz")), "");
    EXPECT_EQ(NormalizeMac(std::wstring(L"aa:bb:cc:dd:ee:ff")), L"AABBCCDDEEFF");
}

} // namespace

namespace {

platform::Ipv4InterfaceAddress network(const char* address, int prefix, bool up = true) {
    platform::Ipv4InterfaceAddress n;
    platform::parseIpv4(address, n.address);
    n.prefixLength = prefix;
    n.up = up;
    return n;
}

} // namespace

// An announcement's "ip" becomes a plug's address, which later receives its commands: only a
// plain address on the network the reply came from is believed. A pure check on numbers:
// nothing is sent. The shop's networks are the documentation ranges (RFC 5737), which no
// network routes; they cannot be loopback ones, since the loopback network always counts as
// local here and the check is about a network that does not.
TEST(LanScan, AnnouncedAddressesAreCheckedAgainstTheSendersNetwork) {
    const std::vector<platform::Ipv4InterfaceAddress> shop = {network("192.0.2.10", 24), network("198.51.100.1", 24, false)};
    uint32_t sender = 0;
    ASSERT_TRUE(platform::parseIpv4("192.0.2.44", sender));
    const struct {
        const char* announced;
        const char* kept;
    } cases[] = {
        {"192.0.2.44", "192.0.2.44"},
        {"192.0.2.45", "192.0.2.45"},     // another address of the same network
        {"203.0.113.8", "192.0.2.44"},    // somewhere else: the sender's own address
        {"198.51.100.5", "192.0.2.44"},   // an interface that is down is no local network
        {"", "192.0.2.44"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalAddressFor(c.announced, sender, shop), c.kept) << c.announced;
    uint32_t outsider = 0;
    ASSERT_TRUE(platform::parseIpv4("203.0.113.4", outsider));
    // The announced address is in the shop's network, yet the sender is not, so there is no
    // address to fall back on and the result is empty.
    EXPECT_EQ(LocalAddressFor("192.0.2.44", outsider, shop), "") << "a reply from outside the LAN is not believed";
}

TEST(LanScan, AnnouncementTextsAreCapped) {
    const auto parse = [](const std::string& json, LanScanResult& hit) { return ParseUdpPacket(json, "192.0.2.9", hit); };
    // The same `hit` serves every call, so the empty version expected further down also shows that
    // the earlier "3.3" does not linger.
    LanScanResult hit;
    ASSERT_TRUE(parse(R"({"gwId":"bf01","ip":"127.0.0.1; rm -rf","version":"3.3"})", hit));
    EXPECT_EQ(hit.ip, "192.0.2.9") << "not a dotted address: the sender's";
    ASSERT_TRUE(parse(R"({"gwId":"bf01","ip":"plug.local"})", hit));
    EXPECT_EQ(hit.ip, "192.0.2.9");
    // Groups padded with zeros are not taken as a plain address either.
    ASSERT_TRUE(parse(R"({"gwId":"bf01","ip":"127.000.0.1"})", hit));
    EXPECT_EQ(hit.ip, "192.0.2.9");
    const std::string longText(2000, 'a');
    // Overlong side texts are dropped whole, not shortened, and the device still counts. An
    // overlong id, below, rejects the entire datagram.
    ASSERT_TRUE(parse(R"({"gwId":"bf01","version":")" + longText + R"(","productKey":")" + longText + "\"}", hit));
    EXPECT_EQ(hit.version, "");
    EXPECT_EQ(hit.productKey, "");
    EXPECT_FALSE(parse(R"({"gwId":")" + longText + "\"}", hit)) << "an id of 2000 characters is no device";
    EXPECT_FALSE(parse(R"({"gwId":"bf 01"})", hit));
    // The doubled backslash leaves a JSON escape in the text, so the decoded id contains a real
    // line break.
    EXPECT_FALSE(parse("{\"gwId\":\"bf\\n01\"}", hit));
    // The limit is inclusive: an id of exactly `kDeviceIdMax` characters is accepted.
    EXPECT_TRUE(parse(R"({"gwId":")" + std::string(kDeviceIdMax, 'b') + "\"}", hit));
}
