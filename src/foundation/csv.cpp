#include "foundation/csv.h"

namespace {

// The first characters a spreadsheet reads as the start of a formula or a command.
bool startsFormula(wchar_t c) {
    return c == L'=' || c == L'+' || c == L'-' || c == L'@' || c == L'\t' || c == L'\r' || c == L'\n';
}

} // namespace

std::wstring csvField(const std::wstring& text, CsvLineBreaks breaks) {
    std::wstring cell;
    cell.reserve(text.size() + 4);
    cell += L'"';
    // Judged on the text as typed: a leading CR or LF is a command start even where it is
    // blanked (a spreadsheet may drop the break and read what follows as a formula).
    if (!text.empty() && startsFormula(text[0])) cell += L'\'';
    for (wchar_t c : text) {
        if ((c == L'\r' || c == L'\n') && breaks == CsvLineBreaks::Blank)
            cell += L' ';
        else if (c == L'"')
            cell += L"\"\"";
        else
            cell += c;
    }
    cell += L'"';
    return cell;
}
