// Splitting http(s) URLs and judging hosts, the same on every OS: the transfer connects to
// exactly the host and port found here, so a check made on the parts holds for the request.
#include "platform/http_transport.h"

#include <cstdint>
#include <string_view>

#include "platform/net.h"

namespace platform {
namespace {

// Turns an http or https URL into a lower-case scheme and host, a port and a path, or refuses it.
// splitUrl screens the characters first, then cuts off scheme, authority, host and port in that
// order, and hands hosts without brackets to numericHost, which rewrites short, octal and
// hexadecimal IPv4 spellings as a dotted address. The output is filled in the last step, so a
// refused URL leaves the caller's parts as they were. isLoopbackHost takes such a host and accepts
// the IPv6 loopback with or without brackets.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }
bool isAlpha(char c) { return lower(c) >= 'a' && lower(c) <= 'z'; }

// One part of a numeric host: decimal, 0x hexadecimal or 0-led octal, as resolvers read it.
bool parseNumberPart(std::string_view s, uint64_t& out) {
    // An empty label is no number, so "1..2" ends as Invalid in numericHost.
    if (s.empty()) return false;
    unsigned base = 10;
    if (s.size() >= 2 && s[0] == '0' && lower(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
        if (s.empty()) {  // "0x" alone is zero
            out = 0;
            return true;
        }
    } else if (s.size() >= 2 && s[0] == '0') {
        // "010" is read as 8. A lone "0" fails the size test above and stays decimal.
        base = 8;
        s.remove_prefix(1);
    }
    uint64_t value = 0;
    for (char c : s) {
        unsigned digit = 0;
        if (isDigit(c)) digit = unsigned(c - '0');
        else if (isHexDigit(c)) digit = unsigned(lower(c) - 'a' + 10);
        else return false;
        // Refuses letters in a decimal part and 8 or 9 in an octal one, such as "08".
        if (digit >= base) return false;
        value = value * base + digit;
        // Checked after every digit: the value is below 2^32 before the next multiplication, so 64
        // bits cannot overflow however long the part is.
        if (value > 0xFFFFFFFFull) return false;
    }
    out = value;
    return true;
}

enum class NumericHost { NotNumeric, Address, Invalid };

// "127.1", "0x7f.1", "2130706433": a host whose last label is a number is an IPv4 address
// in one of the short or non-decimal spellings, brought to the dotted form; one that looks
// numeric but does not fit is refused rather than guessed at.
NumericHost numericHost(std::string_view host, uint32_t& address) {
    std::string_view labels = host;
    // One trailing dot marks the root and adds no label: "127.0.0.1." has four parts.
    if (!labels.empty() && labels.back() == '.') labels.remove_suffix(1);
    const size_t lastDot = labels.rfind('.');
    const std::string_view last = lastDot == std::string_view::npos ? labels : labels.substr(lastDot + 1);
    uint64_t probe = 0;
    bool allDigits = !last.empty();
    for (char c : last) allDigits = allDigits && isDigit(c);
    if (!allDigits && !parseNumberPart(last, probe)) return NumericHost::NotNumeric;

    uint64_t parts[4];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = labels.find('.', start);
        const std::string_view part = labels.substr(start, dot == std::string_view::npos ? labels.npos : dot - start);
        // The count is tested first, so a fifth label is refused before parts[4] could be written.
        if (count == 4 || !parseNumberPart(part, parts[count])) return NumericHost::Invalid;
        ++count;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    uint64_t value = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 255) return NumericHost::Invalid;
        // Every part but the last fills one byte from the top: the 127 of "127.1" becomes
        // 0x7F000000.
        value |= parts[i] << (8 * (3 - i));
    }
    const uint64_t rest = parts[count - 1];
    // The last part covers all the bytes left over. With two parts that is 24 bits, so "127.1"
    // gives 0x7F000001; with one part it is the full 32.
    if (rest >= (uint64_t(1) << (8 * (5 - count)))) return NumericHost::Invalid;
    value |= rest;
    address = uint32_t(value);
    return NumericHost::Address;
}

bool validIpv6Text(std::string_view s) {
    if (s.size() < 2) return false;
    bool colon = false;
    for (char c : s) {
        if (c == ':') colon = true;
        else if (!isHexDigit(c) && c != '.') return false;
    }
    return colon;
}

bool validNameHost(std::string_view s) {
    // An empty text passes; splitUrl refuses it later.
    for (char c : s)
        if (!(isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_')) return false;
    return true;
}

} // namespace

bool splitUrl(const std::string& url, UrlParts& out) {
    std::string_view u(url);
    for (char c : u)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') return false;

    // Runs after the character test on the whole URL, so no part cut from here on can hold a
    // space, line break or backslash.
    const size_t colon = u.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme;
    for (char c : u.substr(0, colon)) scheme.push_back(lower(c));
    if (scheme != "http" && scheme != "https") return false;
    u.remove_prefix(colon + 3);

    const size_t authorityEnd = u.find_first_of("/?#");
    std::string_view authority = u.substr(0, authorityEnd);
    std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view() : u.substr(authorityEnd);
    // User information ends at the last '@', so "x@y@host" connects to "host".
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view hostText;
    std::string_view portText;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        // The brackets stay in the host, and the colons between them are not taken for the port
        // separator.
        hostText = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            portText = after.substr(1);
        }
        if (!validIpv6Text(hostText.substr(1, hostText.size() - 2))) return false;
    } else {
        // Cuts at the first colon; a second one lands in the port text and fails the digit test.
        const size_t portColon = authority.find(':');
        hostText = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) portText = authority.substr(portColon + 1);
        if (!validNameHost(hostText)) return false;
    }
    if (hostText.empty()) return false;

    int port = scheme == "https" ? 443 : 80;
    if (!portText.empty()) {
        // Five digits at most keep the int from overflowing; "00080" is still 80.
        if (portText.size() > 5) return false;
        int value = 0;
        for (char c : portText) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return false;
        port = value;
    }

    std::string host;
    for (char c : hostText) host.push_back(lower(c));
    if (host[0] != '[') {
        uint32_t address = 0;
        switch (numericHost(host, address)) {
        case NumericHost::Invalid: return false;
        case NumericHost::Address: host = formatIpv4(address); break;
        case NumericHost::NotNumeric:
            while (!host.empty() && host.back() == '.') host.pop_back();
            // Refuses empty labels, as in ".a" or "a..b", and a host made of dots alone.
            if (host.empty() || host.front() == '.' || host.find("..") != std::string::npos) return false;
            break;
        }
    }

    // A fragment is for the client and is not part of a request.
    const size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
    std::string path(rest);
    if (path.empty() || path[0] == '?') path.insert(0, "/");

    out.scheme = std::move(scheme);
    out.host = std::move(host);
    out.port = port;
    out.path = std::move(path);
    return true;
}

bool isLoopbackHost(const std::string& host) {
    if (equalsIgnoreCase(host, "localhost")) return true;
    if (host == "[::1]" || host == "::1") return true;
    uint32_t address = 0;
    return parseIpv4(host, address) && (address >> 24) == 127;
}

} // namespace platform
