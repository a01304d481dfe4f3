// The one writer of CSV cells for every export of the program (history, shift recap,
// financial report, module lists). Files go out through saveCsvDialog (printing.h).
#pragma once
#include <string>

// One quoted text cell: CR and LF each become a blank so a record stays on one line, a
// double quote is doubled, and a cell that would start with "=", "+", "-", "@" or TAB gets
// an apostrophe in front, so a spreadsheet shows what a guest or the service typed as text
// instead of running it as a formula. An empty text gives "".
std::wstring csvField(const std::wstring& text);
