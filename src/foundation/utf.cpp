// Wide strings hold one code point per wchar_t. Invalid UTF-8 is replaced per maximal
// ill-formed subsequence (the Unicode recommendation), so one bad byte costs one U+FFFD and
// the text after it survives.
#include "foundation/utf.h"

#include <cstdint>

namespace {

// Expects a valid code point, since it checks neither surrogates nor the upper limit; toUtf8
// filters those first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 2);
    } else if (cp < 0x10000) {
        char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 3);
    } else {
        char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(b, 4);
    }
}

} // namespace

std::string toUtf8(const std::wstring& w) {
    std::string out;
    if (w.empty()) return out;
    // Exact for pure ASCII; other characters need more bytes, and the string grows as required.
    out.reserve(w.size());
    const size_t n = w.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = static_cast<uint32_t>(w[i]);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
            // A surrogate pair that reached a wide string intact still names one character.
            const uint32_t low = static_cast<uint32_t>(w[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits above the 0x10000 offset: D83D DE00 gives 0x10000 +
                // 0xF400 + 0x200 = U+1F600. The extra step of i keeps the low half from being read
                // again as a lone surrogate.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // What is still a surrogate here had no partner. A negative wchar_t became a huge unsigned
        // value in the cast above and is caught by the upper limit.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

// The caller must keep i below s.size(), because the first byte is read unchecked. Every path
// moves i forward by at least one byte, which is what ends the loop in toWide.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    const unsigned char b0 = p[i];
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    uint32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;      // no overlong forms
        else if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;      // no overlong forms
        else if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up cannot start a character, so it
        // is consumed alone.
        ++i;
        return 0xFFFD;
    }
    size_t j = i + 1;
    bool good = true;
    for (int k = 0; k < need; ++k, ++j) {
        // Only the second byte has a narrowed range; later ones accept 80 to BF.
        const unsigned char lower = k == 0 ? lo : 0x80;
        const unsigned char upper = k == 0 ? hi : 0xBF;
        if (j >= n || p[j] < lower || p[j] > upper) {
            good = false;
            break;
        }
        cp = (cp << 6) | (p[j] & 0x3F);
    }
    // On failure j stands on the offending byte, which is left for the next call. E2 82 41 thus
    // gives one U+FFFD for the first two bytes, and then the letter A.
    i = j;
    return good ? cp : 0xFFFD;
}

std::wstring toWide(std::string_view s) {
    std::wstring out;
    if (s.empty()) return out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) appendCodePoint(out, decodeUtf8(s, i));
    return out;
}

void appendCodePoint(std::wstring& out, char32_t cp) {
    // Where wchar_t has 16 bits, a code point above U+FFFF is split into a surrogate pair: for
    // U+1F600, v is 0xF600, giving D83D and DE00. With a wider wchar_t the value is stored as it
    // is.
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
            return;
        }
        if (cp > 0xFFFF) cp = 0xFFFD;
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// Moves a cut that would split a surrogate pair back by one unit. If a pair fills units 0 and 1,
// asking for 1 gives 0, so firstUnits returns an empty string rather than half a character.
size_t wholeCharCut(std::wstring_view s, size_t n) {
    if (n >= s.size()) return s.size();
    if (n > 0 && isHighSurrogate(s[n - 1]) && isLowSurrogate(s[n])) return n - 1;
    return n;
}

// A high surrogate without its partner counts as one character. Below the end the result is
// greater than i, so a forward walk cannot stall.
size_t nextCharStart(std::wstring_view s, size_t i) {
    if (i >= s.size()) return s.size();
    if (isHighSurrogate(s[i]) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) return i + 2;
    return i + 1;
}

// An index past the end is treated as the end, and 0 stays 0. The i >= 2 test keeps the look at
// the unit before the pair inside the string.
size_t prevCharStart(std::wstring_view s, size_t i) {
    if (i > s.size()) i = s.size();
    if (i == 0) return 0;
    if (i >= 2 && isLowSurrogate(s[i - 1]) && isHighSurrogate(s[i - 2])) return i - 2;
    return i - 1;
}

std::wstring firstUnits(const std::wstring& s, size_t n) { return s.substr(0, wholeCharCut(s, n)); }

std::wstring firstChar(const std::wstring& s) { return s.substr(0, nextCharStart(s, 0)); }

// Changes only A to Z, whatever the locale; accented letters keep their case.
std::wstring toLowerW(const std::wstring& w) {
    std::wstring out(w);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}
