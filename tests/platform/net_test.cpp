/*
 * Checks the address helpers on fixed text and the interface and neighbour listings on whatever
 * the running machine has. The listings vary between machines, so those tests assert rules that
 * hold for each entry, and only the loopback interface is required to be present.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net.h"

namespace {

// Stricter than the classic inet_aton, which also takes short forms such as "127.1" and
// hexadecimal parts.
TEST(Net, ParsesOnlyDottedQuads) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001u}, {"0.0.0.0", true, 0},           {"255.255.255.255", true, 0xFFFFFFFFu},
        {"192.0.2.7", true, 0xC0000207u}, {"", false, 0},                 {"127.1", false, 0},
        {"256.0.0.1", false, 0},          {"1.2.3.4 ", false, 0},         {"1.2.3.4.5", false, 0},
        {"0x7f.0.0.1", false, 0},         {"1.2.3.4:6668", false, 0},     {"abcdefghijklmnopq", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t v = 0;
        EXPECT_EQ(platform::parseIpv4(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(platform::formatIpv4(v), c.text);
        }
    }
}

TEST(Net, ListsTheLoopbackInterfaceWithItsPrefix) {
    std::vector<platform::Ipv4InterfaceAddress> interfaces;
    ASSERT_TRUE(platform::listIpv4Interfaces(interfaces));
    bool loopback = false;
    for (const platform::Ipv4InterfaceAddress& item : interfaces) {
        EXPECT_GE(item.prefixLength, 0);
        EXPECT_LE(item.prefixLength, 32);
        if (item.address == platform::kIpv4Loopback) {
            loopback = true;
            EXPECT_TRUE(item.loopback);
            EXPECT_TRUE(item.up);
            EXPECT_EQ(item.prefixLength, 8);
        }
    }
    EXPECT_TRUE(loopback);
}

TEST(Net, NeighbourTableHoldsOnlyNeighbours) {
    std::vector<platform::ArpNeighbour> neighbours;
    ASSERT_TRUE(platform::readArpTable(neighbours));
    for (const platform::ArpNeighbour& n : neighbours) {
        SCOPED_TRACE(platform::formatIpv4(n.address));
        EXPECT_NE(n.address, 0u);
        // Neither an unresolved entry (all zeros) nor a broadcast or multicast group.
        EXPECT_FALSE(std::all_of(n.mac, n.mac + 6, [](uint8_t b) { return b == 0; }));
        // The lowest bit of the first byte marks a group address; FF, as in a broadcast, has it
        // set too.
        EXPECT_EQ(n.mac[0] & 1, 0);
    }
}

} // namespace
