// Digits are read by hand, character by character: no C library conversion is involved, so
// the process locale (an Indonesian one swaps "." and ",") cannot change what is read.
#include "foundation/amount_input.h"

#include <limits>

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0; }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

wchar_t lowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

// Consumes `label` (lower-case ASCII) at `i`, ignoring letter case.
bool takeLabel(const std::wstring& s, size_t& i, size_t end, const wchar_t* label) {
    size_t j = i;
    for (const wchar_t* p = label; *p; ++p, ++j)
        if (j >= end || lowerAscii(s[j]) != *p) return false;
    i = j;
    return true;
}

void skipBlanks(const std::wstring& s, size_t& i, size_t end) {
    while (i < end && isBlank(s[i])) ++i;
}

} // namespace

bool parseRupiahInput(const std::wstring& text, int64_t& out, bool allowNegative) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;

    size_t i = begin;
    bool negative = false;
    if (i < end && text[i] == L'-') {
        negative = true;
        ++i;
    }
    if (takeLabel(text, i, end, L"rp") || takeLabel(text, i, end, L"idr")) {
        skipBlanks(text, i, end);
        if (!negative && i < end && text[i] == L'-') {
            negative = true;
            ++i;
        }
    }
    if (negative && !allowNegative) return false;
    if (i >= end || !isDigit(text[i])) return false;

    // The magnitude is gathered as unsigned so that the most negative value still fits.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    size_t leading = 0;  // digits before the first "."
    bool grouped = false;
    size_t groupDigits = 0;
    for (; i < end; ++i) {
        const wchar_t c = text[i];
        if (c == L'.') {
            // A separator needs a full group behind it: 1 to 3 digits first, exactly 3 later.
            if (grouped ? groupDigits != 3 : (leading == 0 || leading > 3)) return false;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (!isDigit(c)) return false;
        const uint64_t digit = uint64_t(c - L'0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
        if (grouped)
            ++groupDigits;
        else
            ++leading;
    }
    if (grouped && groupDigits != 3) return false;

    out = negative ? int64_t(0 - value) : int64_t(value);
    return true;
}
