// Number, money and date texts. Digits come from std::to_chars, never from printf, so an
// Indonesian process locale cannot slip its own separators in; the Indonesian conventions are
// applied here on purpose instead.

#include "foundation/format.h"

#include <atomic>
#include <charconv>
#include <limits>

#include "foundation/number_input.h"
#include "foundation/settings.h"

const wchar_t* const kDayNames[7] = {L"Minggu", L"Senin", L"Selasa", L"Rabu", L"Kamis", L"Jumat", L"Sabtu"};
const wchar_t* const kMonthNames[12] = {L"Januari", L"Februari", L"Maret",     L"April",   L"Mei",      L"Juni",
                                        L"Juli",    L"Agustus",  L"September", L"Oktober", L"November", L"Desember"};

namespace {

std::atomic<bool> g_useIdr{false};
// Whether anything has told us the label yet: the settings record does on loading.
std::atomic<bool> g_labelKnown{false};

// The magnitude as unsigned, so the smallest 64-bit value has one too.
uint64_t magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

void appendAscii(std::wstring& out, const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
}

std::wstring digitsOf(uint64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::wstring out;
    appendAscii(out, buf, r.ptr);
    return out;
}

void appendInt(std::wstring& out, long long value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    appendAscii(out, buf, r.ptr);
}

// printf's "%02d".
void appendTwoDigits(std::wstring& out, int value) {
    if (value >= 0 && value < 10) out.push_back(L'0');
    appendInt(out, value);
}

// printf's "%.<precision>f", which rounds the exact binary value (ties to even).
void appendFixed(std::wstring& out, double value, int precision) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    appendAscii(out, buf, r.ptr);
}

// Index into a table of n names, kept in range whatever the caller's value.
int wrapIndex(int value, int n) {
    const int i = value % n;
    return i < 0 ? i + n : i;
}

bool isAsciiSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d" of scanf: optional white space and sign, then at least one digit. Values beyond
// the int range are held at its limits.
bool scanInt(const std::wstring& s, size_t& pos, int& out) {
    size_t i = pos;
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    const size_t digits = i;
    long long value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        if (value < 10000000000LL) value = value * 10 + (s[i] - L'0');
    }
    if (i == digits) return false;
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    if (value < -2147483648LL) value = -2147483648LL;
    out = static_cast<int>(value);
    pos = i;
    return true;
}

} // namespace

std::wstring groupThousands(const std::wstring& digits) {
    std::wstring out;
    out.reserve(digits.size() + digits.size() / 3);
    size_t taken = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        out.push_back(digits[i]);
        if (++taken % 3 == 0 && i > 0) out.push_back(L'.');
    }
    return std::wstring(out.rbegin(), out.rend());
}

std::wstring formatInt(int64_t value) {
    std::wstring grouped = groupThousands(digitsOf(magnitude(value)));
    return value < 0 ? L"-" + grouped : grouped;
}

void setCurrencyLabelIdr(bool useIdr) {
    g_useIdr.store(useIdr, std::memory_order_relaxed);
    g_labelKnown.store(true, std::memory_order_relaxed);
}

bool currencyLabelIdr() {
    // A money text drawn before the application loaded its settings (a page of its own, a
    // test, a tool) must still show the shop's choice; loading sets the label.
    if (!g_labelKnown.load(std::memory_order_relaxed)) Settings::load();
    return g_useIdr.load(std::memory_order_relaxed);
}

std::wstring formatRupiah(int64_t value) {
    return formatRupiah(value, currencyLabelIdr());
}

std::wstring formatRupiah(int64_t value, bool useIdr) {
    std::wstring out;
    if (value < 0) out.push_back(L'-');
    out += useIdr ? L"IDR " : L"Rp ";
    out += groupThousands(digitsOf(magnitude(value)));
    return out;
}

std::wstring formatRupiahShort(int64_t value) {
    const uint64_t m = magnitude(value);
    const double md = static_cast<double>(m);
    std::wstring out;
    if (value < 0) out.push_back(L'-');
    if (m >= 1000000000ULL) {
        appendFixed(out, md / 1e9, 1);
        out += L" M";
    } else if (m >= 1000000ULL) {
        const double x = md / 1e6;
        appendFixed(out, x, x < 100 ? 1 : 0);
        out += L" jt";
    } else if (m >= 1000ULL) {
        appendFixed(out, md / 1000.0, 0);
        out += L" rb";
    } else {
        out += digitsOf(m);
    }
    for (wchar_t& c : out) {
        if (c == L'.') c = L',';
    }
    return out;
}

std::wstring formatTodayLong() {
    return formatTodayLong(platform::localNow());
}

std::wstring formatTodayLong(const platform::LocalTime& now) {
    std::wstring out = kDayNames[wrapIndex(now.weekday, 7)];
    out += L", ";
    appendInt(out, now.day);
    out.push_back(L' ');
    out += kMonthNames[wrapIndex(now.month - 1, 12)];
    out.push_back(L' ');
    appendInt(out, now.year);
    return out;
}

std::wstring formatClockHHMM() {
    return formatClockHHMM(platform::localNow());
}

std::wstring formatClockHHMM(const platform::LocalTime& now) {
    std::wstring out;
    appendTwoDigits(out, now.hour);
    out.push_back(L':');
    appendTwoDigits(out, now.minute);
    return out;
}

std::wstring formatServerDateTime(const std::wstring& text) {
    if (text.size() < 16) return text;
    // The character between date and time is not looked at, so "T" works as well as a blank.
    const std::wstring date = text.substr(0, 10);
    std::wstring time = text.substr(11, 5);
    int year = 0, month = 0, day = 0;
    size_t pos = 0;
    const bool read = scanInt(date, pos, year) && pos < date.size() && date[pos++] == L'-' &&
                      scanInt(date, pos, month) && pos < date.size() && date[pos++] == L'-' &&
                      scanInt(date, pos, day);
    // Month 0 or below (an all-zero date) names no month; show the server's text as it came.
    if (!read || month < 1) return text;
    // The time is shown as text up to an embedded zero character, like a C string.
    const size_t zero = time.find(L'\0');
    if (zero != std::wstring::npos) time.resize(zero);
    std::wstring out;
    appendInt(out, day);
    out.push_back(L' ');
    out += kMonthNames[(month - 1) % 12];
    out.push_back(L' ');
    appendInt(out, year);
    out += L" \u2022 ";
    out += time;
    return out;
}

bool parseRupiahInput(const std::wstring& text, int64_t& out, bool allowNegative) {
    return scanWholeNumber(text, WholeNumberRules{true, true, false, allowNegative}, out) == WholeNumberFault::None;
}
