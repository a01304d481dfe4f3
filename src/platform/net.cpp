// The address text of the LAN layer, the same on every OS.
#include "platform/net.h"

#include <charconv>

namespace platform {

bool parseIpv4(std::string_view text, uint32_t& out) {
    // Exactly four decimal parts of 0..255: no octal or hex, no leading zeros, no short forms.
    if (text.empty() || text.size() > 15) return false;
    uint32_t value = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
        const size_t start = i;
        unsigned octet = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) octet = octet * 10 + unsigned(text[i++] - '0');
        const size_t digits = i - start;
        if (digits == 0 || octet > 255 || (digits > 1 && text[start] == '0')) return false;
        value = (value << 8) | octet;
    }
    if (i != text.size()) return false;
    out = value;
    return true;
}

std::string formatIpv4(uint32_t address) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char buf[4];
        const auto r = std::to_chars(buf, buf + sizeof buf, (address >> shift) & 0xFF);
        s.append(buf, r.ptr);
        if (shift) s.push_back('.');
    }
    return s;
}

} // namespace platform
