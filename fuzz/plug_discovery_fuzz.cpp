// Discovery datagrams come from anyone on the LAN: every byte string must either yield a
// device with an id or nothing, without reading outside the datagram.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugs/lan_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string datagram(reinterpret_cast<const char*>(data), size);
    TuyaLocal::LanScanResult hit;
    if (TuyaLocal::ParseUdpPacket(datagram, "198.51.100.1", hit) && (hit.id.empty() || hit.ip.empty()))
        __builtin_trap();
    return 0;
}
