// The system's IPv4 ARP table as (MAC, IPv4) text pairs, and MAC texts brought to one form
// so that the Tuya import can match a device's MAC to an address on the LAN.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/net.h"

namespace TuyaLocal {

using ArpEntry = std::pair<std::string, std::string>;   // ("AA-BB-CC-DD-EE-FF", "192.0.2.7")

// Complete entries with a 6-byte hardware address, sorted by IPv4 number; empty when the
// table cannot be read.
std::vector<ArpEntry> ReadArpTable();
// The same from the system's neighbour entries.
std::vector<ArpEntry> ArpEntriesOf(std::vector<platform::ArpNeighbour> neighbours);

// Only the hexadecimal digits, upper-cased, in order: "aa:bb:cc:01:02:03" -> "AABBCC010203".
std::string NormalizeMac(const std::string& text);
std::wstring NormalizeMac(const std::wstring& text);

} // namespace TuyaLocal
