// Base64 with the standard alphabet and padding.
#include "foundation/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time: 'A' gives 0, '/' gives 63, and -1 marks every byte outside
// the alphabet, "=" included.
constexpr std::array<int8_t, 256> makeReverse() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[uint8_t(kAlphabet[i])] = int8_t(i);
    return table;
}

constexpr std::array<int8_t, 256> kReverse = makeReverse();

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The uint8_t casts keep bytes from 0x80 up from sign-extending into their neighbours'
        // bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One byte left fills two characters, the second padded with zero bits: "M" (0x4D) gives 19
    // and 16, so "TQ==".
    if (rest == 1) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool base64Decode(std::string_view text, std::string& out) {
    // An empty text passes and decodes to an empty result.
    if (text.size() % 4 != 0) return false;
    std::string result;
    result.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only in the last group; any other "=" reaches the table lookup and fails
        // there.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int8_t d = 0;
            if (k >= 4 - pad) {
                d = 0;
            } else {
                d = kReverse[uint8_t(text[i + k])];
                if (d < 0) return false;
            }
            v = v << 6 | uint32_t(d);
        }
        // Bits that padding hides must be zero, or two texts would decode alike.
        if (pad == 2 && (v & 0xFFFF) != 0) return false;
        // The third character's low two bits land here: "TWE=" passes, "TWF=" leaves 0x40 and is
        // refused.
        if (pad == 1 && (v & 0xFF) != 0) return false;
        result += char(v >> 16);
        if (pad < 2) result += char((v >> 8) & 0xFF);
        if (pad < 1) result += char(v & 0xFF);
    }
    // Assigned only after every group has passed, so a failure leaves the caller's string alone.
    out = std::move(result);
    return true;
}
