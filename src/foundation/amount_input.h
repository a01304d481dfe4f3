// Reading amounts and counts back the way the program writes them. Money and grouped counts
// are shown with "." between thousands ("Rp 15.000", "1.250.000"); a cashier who types what
// they see must get that number, not the digits before the first dot.
#pragma once
#include <cstdint>
#include <string>

// Whole rupiah (or a whole count) from a typed text: blanks around it, an optional "Rp" or
// "IDR" label (any letter case, blanks after it allowed), then either plain digits ("50000")
// or digits grouped by "." in threes ("15.000", "1.250.000"). With allowNegative a "-" may
// stand before the label or the digits. True with the value in `out`; false, `out`
// untouched, for anything else: an empty text, a decimal part ("15.5"), groups of the wrong
// size ("1.25"), other characters, or a value beyond 64 bits.
bool parseRupiahInput(const std::wstring& text, int64_t& out, bool allowNegative = false);
