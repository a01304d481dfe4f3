// Reading a number a person typed or pasted into a form field. There is one reader per kind
// of number the program asks for, and every number field of every form goes through it, for
// typing and paste alike; nothing else in the program turns typed text into a number.
//
// Each reader reads back exactly what the program itself shows ("10.000" = 10000,
// "Rp 1.500.000" = 1500000 for an amount) and refuses everything that is not one whole number
// of its kind: a decimal part, two numbers, letters, a value out of range, a sign where none
// belongs, and an empty text where a value is required. A refusal comes with an Indonesian
// message that names the field by its label, so the form can stay open with what was typed.
#pragma once
#include <cstdint>
#include <string>

enum class NumberKind {
    Rupiah,       // whole rupiah, 0 and up; "Rp"/"IDR" label and ",-" / ",00" endings allowed
    Minutes,      // a duration in minutes, 0 and up
    Quantity,     // pieces, stock, quota, points, order of display: 0 and up
    SignedCount,  // a count that may be below zero (a stock correction)
    Percent,      // 0..100, an optional "%" after it
    Id,           // a record number, 0 and up, written without grouping
};

struct NumberReading {
    bool ok = false;
    bool empty = false;  // the text held nothing but blanks (ok only when not required)
    int64_t value = 0;   // the number when ok; `emptyValue` for an accepted empty text
    std::wstring error;  // the message when refused, naming the field's label
};

// The grammar every reader shares, for callers that need the plain yes/no (parseRupiahInput).
// Blanks around the text, "." grouping thousands in groups of three (or no grouping at all)
// and a ",0" / ",00" ending are always allowed; the rules add the rest.
struct WholeNumberRules {
    bool currencyLabel = false;  // "Rp", "Rp.", "IDR" before the digits
    bool dashEnding = false;     // "15.000,-"
    bool percentSign = false;    // "10%"
    bool signAllowed = false;    // "-3", "+3"
    bool zeroDecimals = true;    // "15.000,00"
};
enum class WholeNumberFault { None, Empty, Negative, Decimal, TooLarge, NotANumber };
// Reads within the 64-bit range; `out` is set only when the result is None.
WholeNumberFault scanWholeNumber(const std::wstring& text, const WholeNumberRules& rules, int64_t& out);

// Reads `text` as one number of `kind`. An empty (or blank) text is refused with
// "<label> wajib diisi." when `required`, else accepted as `emptyValue` with `empty` set.
NumberReading readNumber(NumberKind kind, const std::wstring& text, const std::wstring& label,
                         bool required = true, int64_t emptyValue = 0);

// The form a field of `kind` shows `value` in, which readNumber reads back unchanged:
// grouped thousands ("10.000") for amounts, minutes and counts, plain digits for percents
// and ids.
std::wstring numberFieldText(NumberKind kind, int64_t value);

// The largest value each kind accepts.
int64_t numberKindMax(NumberKind kind);
