#include "plugs/arp_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>

#include "platform/net.h"

namespace TuyaLocal {

namespace {

constexpr unsigned kArpFlagComplete = 0x2;

bool parseHex(const std::string& text, unsigned& out) {
    std::string_view v(text);
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.empty()) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out, 16);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// "aa:bb:cc:dd:ee:ff" -> six bytes; anything else (other lengths, other forms) fails.
bool parseHardwareAddress(const std::string& text, unsigned char (&bytes)[6]) {
    if (text.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        if (i < 5 && text[i * 3 + 2] != ':') return false;
        unsigned value = 0;
        const char* first = text.data() + i * 3;
        const auto r = std::from_chars(first, first + 2, value, 16);
        if (r.ec != std::errc() || r.ptr != first + 2) return false;
        bytes[i] = static_cast<unsigned char>(value);
    }
    return true;
}

std::string macText(const unsigned char (&bytes)[6]) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 6; ++i) {
        if (i) s.push_back('-');
        s.push_back(kDigits[bytes[i] >> 4]);
        s.push_back(kDigits[bytes[i] & 0xF]);
    }
    return s;
}

} // namespace

std::vector<ArpEntry> ParseArpTable(const std::string& text) {
    struct Row {
        uint32_t address;
        ArpEntry entry;
    };
    std::vector<Row> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);   // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string ip, hwType, flags, hwAddress;
        if (!(fields >> ip >> hwType >> flags >> hwAddress)) continue;
        uint32_t address = 0;
        unsigned flagBits = 0;
        unsigned char mac[6];
        if (!platform::parseIpv4(ip, address) || !parseHex(flags, flagBits)) continue;
        if (!(flagBits & kArpFlagComplete) || !parseHardwareAddress(hwAddress, mac)) continue;
        rows.push_back({address, {macText(mac), platform::formatIpv4(address)}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.address < b.address; });
    std::vector<ArpEntry> out;
    out.reserve(rows.size());
    for (Row& r : rows) out.push_back(std::move(r.entry));
    return out;
}

std::vector<ArpEntry> ReadArpTable() {
    std::string text;
    if (!platform::readArpTableText(text)) return {};
    return ParseArpTable(text);
}

std::string NormalizeMac(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.push_back(c);
        else if (c >= 'a' && c <= 'f') out.push_back(static_cast<char>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'F') out.push_back(c);
    }
    return out;
}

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
