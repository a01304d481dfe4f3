// The kernel's text listing of the neighbour table, read by readArpTable().
#pragma once
#include <string>
#include <vector>

#include "platform/net.h"

namespace platform {

// /proc/net/arp: a header line, then one row per entry: address, hardware type, flags,
// hardware address, mask, device. Keeps complete rows with a 6-byte address, in order.
void parseProcNetArp(const std::string& text, std::vector<ArpNeighbour>& out);

} // namespace platform
