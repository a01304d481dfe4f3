#include "foundation/csv.h"

namespace {

// The first characters a spreadsheet reads as the start of a formula or a command.
bool startsFormula(wchar_t c) { return c == L'=' || c == L'+' || c == L'-' || c == L'@' || c == L'\t'; }

} // namespace

std::wstring csvField(const std::wstring& text) {
    std::wstring cell;
    cell.reserve(text.size() + 3);
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n')
            cell += L' ';
        else if (c == L'"')
            cell += L"\"\"";
        else
            cell += c;
    }
    if (!cell.empty() && startsFormula(cell[0])) cell.insert(cell.begin(), L'\'');
    return L"\"" + cell + L"\"";
}
