// The kernel's neighbour-table listing as the Linux layer reads it.
#include <gtest/gtest.h>

#include "platform/linux/proc_arp.h"

namespace {

TEST(ProcArp, KeepsCompleteSixByteRowsInOrder) {
    const std::string text =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "198.51.100.20    0x1         0x2         aa:bb:cc:dd:ee:0f     *        eth0\n"
        "192.0.2.100      0x1         0x2         00:11:22:33:44:55     *        eth0\n"
        "192.0.2.9\t0x1\t0x6\tde:ad:be:ef:00:01\t*\teth1\n"
        "192.0.2.50       0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "203.0.113.7      0x20        0x2         80:00:00:48:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:0b:0c *  ib0\n"
        "not-an-address   0x1         0x2         aa:bb:cc:dd:ee:ff     *        eth0\n"
        "192.0.2.10       0x1         0x2         aa-bb-cc-dd-ee-ff     *        eth0\n"
        "192.0.2.11       0x1         zz          aa:bb:cc:dd:ee:ff     *        eth0\n"
        "short line\n";
    std::vector<platform::ArpNeighbour> rows;
    platform::parseProcNetArp(text, rows);
    struct Want {
        const char* ip;
        uint8_t mac[6];
    };
    const Want want[] = {{"198.51.100.20", {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x0f}},
                         {"192.0.2.100", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
                         {"192.0.2.9", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}}};
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(platform::formatIpv4(rows[i].address), want[i].ip);
        EXPECT_TRUE(std::equal(std::begin(want[i].mac), std::end(want[i].mac), rows[i].mac)) << want[i].ip;
    }
    // rows still holds three entries here, so an empty result shows that parsing clears the vector
    // instead of appending.
    platform::parseProcNetArp("", rows);
    EXPECT_TRUE(rows.empty());
}

TEST(ProcArp, TheSystemTableCanBeRead) {
    std::vector<platform::ArpNeighbour> rows;
    // Only the return value is checked, as the entries depend on the machine.
    EXPECT_TRUE(platform::readArpTable(rows));
}

} // namespace
