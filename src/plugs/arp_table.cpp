/*
 * Renders the system's IPv4 neighbours as text pairs, and strips MAC texts to bare digits so that
 * spellings with different separators or case compare equal.
 */
#include "plugs/arp_table.h"

#include <algorithm>
#include <cstdint>

#include "platform/net.h"

namespace TuyaLocal {

namespace {

std::string macText(const uint8_t (&bytes)[6]) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 6; ++i) {
        if (i) s.push_back('-');
        // High half first, and a leading zero stays: 0x0A gives "0A", so the text is always 17
        // characters.
        s.push_back(kDigits[bytes[i] >> 4]);
        s.push_back(kDigits[bytes[i] & 0xF]);
    }
    return s;
}

} // namespace

std::vector<ArpEntry> ArpEntriesOf(std::vector<platform::ArpNeighbour> neighbours) {
    std::stable_sort(neighbours.begin(), neighbours.end(),
                     [](const platform::ArpNeighbour& a, const platform::ArpNeighbour& b) { return a.address < b.address; });
    std::vector<ArpEntry> out;
    out.reserve(neighbours.size());
    for (const platform::ArpNeighbour& n : neighbours) out.emplace_back(macText(n.mac), platform::formatIpv4(n.address));
    return out;
}

std::vector<ArpEntry> ReadArpTable() {
    std::vector<platform::ArpNeighbour> neighbours;
    // A failed read looks the same to the caller as an empty table.
    if (!platform::readArpTable(neighbours)) return {};
    return ArpEntriesOf(std::move(neighbours));
}

// The length is not checked: "Cafe" gives "CAFE", and text without hex digits gives an empty
// string.
std::string NormalizeMac(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
        else if (c >= 'a' && c <= 'f') out.push_back(static_cast<char>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'F') out.push_back(c);
    }
    return out;
}

// Must keep the same rules as the narrow overload, or the two forms stop matching.
std::wstring NormalizeMac(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') out.push_back(c);
        else if (c >= L'a' && c <= L'f') out.push_back(static_cast<wchar_t>(c - L'a' + L'A'));
        else if (c >= L'A' && c <= L'F') out.push_back(c);
    }
    return out;
}

} // namespace TuyaLocal
