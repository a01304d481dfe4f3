// Text forms of numbers, rupiah amounts and dates as the interface shows them, in Indonesian
// conventions: "." groups thousands, "," is the decimal sign, day and month names in
// Indonesian. Every result is a wide string; nothing here depends on the process locale.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"

// Indexed by the day of the week, Sunday = 0.
extern const wchar_t* const kDayNames[7];
// Indexed by the month number minus 1.
extern const wchar_t* const kMonthNames[12];

// The digits with "." between groups of three, counted from the right. Not validated:
// whatever characters the text holds are grouped.
std::wstring groupThousands(const std::wstring& digits);
// Grouped integer, "-" in front when negative.
std::wstring formatInt(int64_t value);

// The currency label used by formatRupiah(value): "IDR " when set, else "Rp ". The settings
// record calls this whenever it loads or changes its `useIdr` field; until something has,
// the first use of the label loads the settings file.
void setCurrencyLabelIdr(bool useIdr);
bool currencyLabelIdr();

// Label + grouped whole rupiah; a negative amount puts "-" in front of the label.
std::wstring formatRupiah(int64_t value);
std::wstring formatRupiah(int64_t value, bool useIdr);
// Compact amount for charts and cards: "2,5 M", "1,5 jt", "250 rb", "999".
std::wstring formatRupiahShort(int64_t value);

// Reads an amount or a count typed the way the program shows one: "15.000", "1.250.000",
// "Rp 50.000", "IDR 50.000", "50000", "Rp 15.000,-" (surrounding blanks allowed, the label in
// any case). Anything that is not one whole number of rupiah is refused rather than read in
// part: a decimal part ("15,5", "15.00"), letters, an empty text, a value beyond 64 bits, and a
// "-" unless `allowNegative`. Returns false and leaves `out` alone when refused.
bool parseRupiahInput(const std::wstring& text, int64_t& out, bool allowNegative = false);

// Today's local date, e.g. "Jumat, 7 Maret 2025"; the overload formats a given time.
std::wstring formatTodayLong();
std::wstring formatTodayLong(const platform::LocalTime& now);
// The local time as "HH:MM"; the overload formats a given time.
std::wstring formatClockHHMM();
std::wstring formatClockHHMM(const platform::LocalTime& now);

// A server date-time "2025-03-07 14:30:00" as "7 Maret 2025 • 14:30"; any text that does not
// read as such a date comes back unchanged.
std::wstring formatServerDateTime(const std::wstring& text);
