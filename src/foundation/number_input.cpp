// The typed-number readers: one grammar, six kinds, one message per way of going wrong.
#include "foundation/number_input.h"

#include <limits>

#include "foundation/format.h"

namespace {

// A fixed list, so the answer doesn't depend on the locale. The no-break space is in it because
// text copied from a formatted page can carry one.
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' || c == L'\u00A0';
}

// ASCII digits only, which keeps `c - L'0'` in scanWholeNumber within 0 to 9.
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

wchar_t asciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Only the text is lowered, so `word` must be given in lower case. `pos` moves only on a full
// match, which lets the caller try another word at the same place. No word boundary is asked for:
// "Rp500" matches "rp" and leaves "500".
bool takeWord(const std::wstring& s, size_t& pos, size_t end, const wchar_t* word) {
    size_t i = pos;
    for (const wchar_t* w = word; *w; ++w, ++i)
        if (i >= end || asciiLower(s[i]) != *w) return false;
    pos = i;
    return true;
}

void skipBlanks(const std::wstring& s, size_t& pos, size_t end) {
    while (pos < end && isBlank(s[pos])) ++pos;
}

void trimEnd(const std::wstring& s, size_t begin, size_t& end) {
    while (end > begin && isBlank(s[end - 1])) --end;
}

// Exact in a JSON number (a double), so a value loaded from the service goes back unchanged.
constexpr int64_t kJsonExactMax = (int64_t(1) << 53) - 1;

const wchar_t* exampleOf(NumberKind kind) {
    switch (kind) {
    case NumberKind::Rupiah: return L"15.000";
    case NumberKind::Minutes: return L"90";
    case NumberKind::Quantity: return L"12";
    case NumberKind::SignedCount: return L"-3";
    case NumberKind::Percent: return L"10";
    case NumberKind::Id: return L"12";
    }
    return L"12";
}

// Sets only what differs from the defaults of WholeNumberRules; Minutes and Quantity take those
// defaults as they are.
WholeNumberRules rulesOf(NumberKind kind) {
    WholeNumberRules r;
    switch (kind) {
    case NumberKind::Rupiah:
        r.currencyLabel = true;
        r.dashEnding = true;
        break;
    case NumberKind::SignedCount:
        r.signAllowed = true;
        break;
    case NumberKind::Percent:
        r.percentSign = true;
        break;
    case NumberKind::Id:
        r.zeroDecimals = false;
        break;
    default:
        break;
    }
    return r;
}

} // namespace

// Cuts the accepted decorations off both ends, then reads what is left strictly from left to
// right. `out` is written only when the result is None.
WholeNumberFault scanWholeNumber(const std::wstring& s, const WholeNumberRules& rules, int64_t& out) {
    size_t pos = 0, end = s.size();
    skipBlanks(s, pos, end);
    trimEnd(s, pos, end);
    if (pos == end) return WholeNumberFault::Empty;
    // Taken off before the ending of zeros is looked for, so "10,00 %" shrinks to "10,00" and then
    // to "10". A lone "%" becomes an empty range, which the digit count below reports as
    // NotANumber, not Empty.
    if (rules.percentSign && s[end - 1] == L'%') {
        --end;
        trimEnd(s, pos, end);
    }
    // "15.000,-" is the shop's way of writing a whole price, "15.000,00" a whole amount with
    // its cents; "15.000,50" and "12,500" stay refused (a decimal part, or another
    // country's grouping).
    if (rules.dashEnding && end - pos >= 2 && s[end - 2] == L',' && s[end - 1] == L'-') end -= 2;
    if (rules.zeroDecimals) {
        for (size_t zeros : {size_t(2), size_t(1)}) {
            // The shortest match is a digit, the comma and the zeros, so this length test also
            // keeps the look at the digit before the comma in range. "12,000" matches neither
            // length and is refused later as a decimal.
            if (end - pos < zeros + 2 || s[end - zeros - 1] != L',') continue;
            bool allZero = true;
            for (size_t k = end - zeros; k < end; ++k) allZero = allZero && s[k] == L'0';
            if (allZero && isDigit(s[end - zeros - 2])) {
                end -= zeros + 1;
                break;
            }
        }
    }

    bool negative = false, plus = false;
    // A sign is read even where the rules forbid it, so that the end of the scan can tell a
    // negative amount from text that is no number.
    if (pos < end && (s[pos] == L'-' || s[pos] == L'+')) {
        negative = s[pos] == L'-';
        plus = !negative;
        ++pos;
    }
    if (rules.currencyLabel) {
        if (takeWord(s, pos, end, L"rp")) {
            // The point of "Rp." must go here, or the digit loop would take it for a separator
            // with no digits before it.
            if (pos < end && s[pos] == L'.') ++pos;
        } else {
            takeWord(s, pos, end, L"idr");
        }
        skipBlanks(s, pos, end);
        // "Rp -2.500" as well as "-Rp 2.500", but only one sign.
        if (!negative && !plus && pos < end && s[pos] == L'-') {
            negative = true;
            ++pos;
        }
    }

    // Digits alone, or a group of one to three digits followed by groups of exactly three
    // after each ".": "15.00" or "1.5" would be a decimal typed with a point.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    // Gathered without a sign, because the lowest int64_t has a magnitude one above the highest;
    // that is the extra one in `limit` after a minus.
    uint64_t value = 0;
    size_t group = 0;
    bool grouped = false, leadingZero = false, tooLarge = false;
    const size_t first = pos;
    for (; pos < end; ++pos) {
        const wchar_t c = s[pos];
        if (c == L'.') {
            // "1500.000" fails at its first point with four digits, "1.50.000" at its second with
            // two.
            if (group == 0 || (grouped ? group != 3 : group > 3)) return WholeNumberFault::NotANumber;
            // "0.500" reads as a decimal, not as five hundred.
            if (!grouped && leadingZero) return WholeNumberFault::Decimal;
            grouped = true;
            group = 0;
            continue;
        }
        if (c == L',') {
            // A comma with digits after it is a decimal part (or foreign grouping).
            return pos + 1 < end && isDigit(s[pos + 1]) && group > 0 ? WholeNumberFault::Decimal
                                                                     : WholeNumberFault::NotANumber;
        }
        if (!isDigit(c)) return WholeNumberFault::NotANumber;
        if (pos == first && c == L'0') leadingZero = true;
        const uint64_t digit = static_cast<uint64_t>(c - L'0');
        // Tests value * 10 + digit > limit without overflowing. With a limit of
        // 9223372036854775807, a value of 922337203685477580 may still take a 7 but not an 8. The
        // loop goes on after that, so a malformed long text is still reported for its form.
        if (tooLarge || value > (limit - digit) / 10) tooLarge = true;
        else value = value * 10 + digit;
        ++group;
    }
    // Also catches a text that ends in a point, such as "15.", since the point has just reset the
    // count.
    if (group == 0) return WholeNumberFault::NotANumber;
    if (grouped && group != 3) return group < 3 && !leadingZero ? WholeNumberFault::Decimal : WholeNumberFault::NotANumber;
    // Judged before the size, so a forbidden minus on a huge amount is reported as Negative. "-0"
    // and "+5" come out as NotANumber.
    if ((negative || plus) && !rules.signAllowed) return negative && value > 0 ? WholeNumberFault::Negative
                                                                                : WholeNumberFault::NotANumber;
    if (tooLarge) return WholeNumberFault::TooLarge;
    // Subtracting in unsigned arithmetic reaches the lowest int64_t too, where negating a signed
    // value would overflow.
    out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return WholeNumberFault::None;
}

int64_t numberKindMax(NumberKind kind) {
    switch (kind) {
    case NumberKind::Rupiah:
    case NumberKind::Id:
        return kJsonExactMax;
    case NumberKind::Percent:
        return 100;
    default:
        return std::numeric_limits<int32_t>::max();
    }
}

// The scan judges the form of the text, and the range of the kind is applied afterwards.
// `emptyValue` is returned as given, without a range check.
NumberReading readNumber(NumberKind kind, const std::wstring& text, const std::wstring& label, bool required,
                         int64_t emptyValue) {
    NumberReading r;
    int64_t value = 0;
    const WholeNumberFault fault = scanWholeNumber(text, rulesOf(kind), value);
    const int64_t max = numberKindMax(kind);
    switch (fault) {
    case WholeNumberFault::None:
        // The signed range is symmetric: -2147483647 passes and -2147483648 is refused.
        if (value > max || (kind == NumberKind::SignedCount && value < -max)) {
            r.error = label + L" terlalu besar (paling besar " + numberFieldText(kind, max) + L").";
            return r;
        }
        r.ok = true;
        r.value = value;
        return r;
    case WholeNumberFault::Empty:
        if (!required) {
            r.ok = true;
            r.empty = true;
            r.value = emptyValue;
            return r;
        }
        r.error = label + L" wajib diisi.";
        return r;
    case WholeNumberFault::Negative:
        r.error = label + L" tidak boleh negatif.";
        return r;
    case WholeNumberFault::Decimal:
        r.error = label + L" harus angka bulat, tanpa pecahan di belakang koma.";
        return r;
    // Here the number did not even fit the scan's 64 bits; the wording matches the range error
    // above.
    case WholeNumberFault::TooLarge:
        r.error = label + L" terlalu besar (paling besar " + numberFieldText(kind, max) + L").";
        return r;
    case WholeNumberFault::NotANumber:
        break;
    }
    r.error = label + L" harus berupa satu angka bulat, misalnya " + exampleOf(kind) + L".";
    return r;
}

// Percentages and ids are written without grouping points, so the largest id reads
// 9007199254740991. readNumber uses this for the limit in its messages.
std::wstring numberFieldText(NumberKind kind, int64_t value) {
    if (kind == NumberKind::Percent || kind == NumberKind::Id) {
        const std::wstring grouped = formatInt(value);
        std::wstring plain;
        for (wchar_t c : grouped)
            if (c != L'.') plain.push_back(c);
        return plain;
    }
    return formatInt(value);
}
