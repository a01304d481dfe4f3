// Finding Tuya plugs on the shop's LAN by their UDP discovery datagrams (ports 6666, 6667
// and 7000): clear JSON, 55AA frames (clear or ECB under the UDP key) and 6699 frames (GCM
// under the UDP key). The scan takes no lock and may run beside a switching run.
//
// Where it listens and where the discovery request goes are injectable (LanScanConfig):
// tests bind their own ports and send only to loopback addresses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json_value.h"
#include "platform/net.h"

namespace TuyaLocal {

// Texts of an announcement are capped: a longer device id drops the datagram, a longer
// version or product key is taken as absent.
constexpr size_t kDeviceIdMax = 64;
constexpr size_t kVersionMax = 8;
constexpr size_t kProductKeyMax = 64;

struct LanScanResult {
    std::string id;
    std::string ip;           // dotted IPv4: the announced one, else the sender's
    std::string version;      // as announced; may be empty
    std::string productKey;   // may be empty
    std::string from;         // the sender's address (dotted IPv4)
};

struct LanScanConfig {
    uint32_t bindAddress = 0;                         // any local address
    std::vector<uint16_t> ports = {6666, 6667, 7000}; // bound and sent to, in this order
    uint32_t broadcastAddress = 0xFFFFFFFFu;          // where the request goes
    int durationMs = 9000;
    // The local networks replies are judged against; empty: the system's interfaces.
    std::vector<platform::Ipv4InterfaceAddress> networks;
};

// The address a device may be given for a reply from `sender`: the announced one when it lies
// on the local network the reply came from, else the sender's own address; "" when the
// sender is on none of `networks` (a reply from outside the shop's LAN is not believed); this
// machine's own loopback network always counts.
std::string LocalAddressFor(const std::string& announced, uint32_t sender,
                            const std::vector<platform::Ipv4InterfaceAddress>& networks);

constexpr size_t kUdpDatagramMax = 2048;
constexpr int kScanSliceMs = 250;

// The configuration ScanLan(wantedIds) uses; a test or a sandboxed run replaces it.
LanScanConfig ScanConfig();
void SetScanConfig(const LanScanConfig& config);

// Listens for up to durationMs; ends early once every wanted id was heard with an address.
// Results in the order each id was first heard, one per id: the first reply names the
// address; a later reply from the same sender may only fill a missing version.
std::vector<LanScanResult> ScanLan(const std::vector<std::string>& wantedIds);
std::vector<LanScanResult> ScanLan(const std::vector<std::string>& wantedIds, const LanScanConfig& config);

bool ParseUdpPacket(std::string_view datagram, const std::string& senderIp, LanScanResult& out);
// 16 bytes: MD5 of the protocol's fixed discovery key text, computed once per process.
std::string UdpKey();
bool DecryptUdpEcb(std::string_view bytes, std::string& text);
// The text from the first "{" through the last "}".
bool ExtractJsonObject(std::string_view bytes, std::string& text);
std::string JsonString(const JsonValue& object, const std::string& key);

} // namespace TuyaLocal
