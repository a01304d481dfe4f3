// The one writer of CSV cells for every export of the program (history, shift recap,
// financial report, module lists, loyalty). Files go out through saveCsvDialog (printing.h).
#pragma once
#include <string>

enum class CsvLineBreaks {
    Blank,  // CR and LF each become a blank, so a record stays on one line
    Keep,   // kept inside the quotes, where a spreadsheet shows them as a line break
};

// One quoted text cell: a double quote is doubled, and a cell whose text starts with "=",
// "+", "-", "@", TAB or CR gets an apostrophe in front, so a spreadsheet shows what a guest
// or the service typed as text instead of running it as a formula. Numbers are never
// written through here: they go out unquoted and unchanged. An empty text gives "".
std::wstring csvField(const std::wstring& text, CsvLineBreaks breaks = CsvLineBreaks::Blank);
