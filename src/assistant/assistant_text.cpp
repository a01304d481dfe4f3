/*
 * Trims typed text, formats local times and makes hexadecimal identifiers. randomHex asks the
 * system source first and turns to a sequence seeded from two clocks only when that source fails.
 */
#include "assistant/assistant_text.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/crypto.h"

bool isWideSpace(wchar_t c) {
    const uint32_t u = uint32_t(c);
    if ((u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680) return true;
    if (u >= 0x2000 && u <= 0x200A) return true;
    return u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// The second loop stops at `begin`, so text of nothing but blanks gives an empty string.
std::wstring trimWString(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isWideSpace(text[begin])) ++begin;
    while (end > begin && isWideSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::wstring formatClockDot(const platform::LocalTime& t) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%02d.%02d", t.hour, t.minute);
    return buf;
}

std::wstring formatClockDot() { return formatClockDot(platform::localNow()); }

std::string formatLocalStamp(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

namespace {

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0x2E becomes "2e".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace

std::string fallbackRandomHex(size_t bytes, uint8_t seed) {
    // The seed itself is the first byte. Seed 1 gives 1, 46, then 2071 mod 256 = 23, so three
    // bytes read "012e17".
    std::vector<uint8_t> out(bytes);
    uint8_t b = seed;
    for (size_t i = 0; i < bytes; ++i) {
        out[i] = b;
        b = uint8_t(b * 45 + 1);
    }
    return hexOf(out);
}

std::string randomHex(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    // Zero bytes give an empty string without asking the source.
    if (bytes == 0 || platform::randomBytes(out.data(), bytes)) return hexOf(out);
    const uint64_t counter = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return fallbackRandomHex(bytes, uint8_t((counter ^ platform::tickMs()) & 0xFF));
}
