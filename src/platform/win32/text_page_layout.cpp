// Word wrapping and page breaking for text printed through a driver.
#include "platform/win32/text_page_layout.h"

#include <algorithm>

namespace platform::win32 {
namespace {

std::wstring expandTabs(std::wstring_view paragraph) {
    std::wstring out;
    out.reserve(paragraph.size());
    for (wchar_t c : paragraph) {
        if (c == L'\t') {
            out.append(8 - out.size() % 8, L' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void wrapParagraph(std::wstring_view rest, int width, const FitCount& fit, std::vector<std::wstring>& out) {
    if (rest.empty()) {
        out.emplace_back();
        return;
    }
    while (!rest.empty()) {
        size_t n = std::min(fit(rest, width), rest.size());
        if (n == rest.size()) {
            out.emplace_back(rest);
            return;
        }
        // The last space at or before the first character that does not fit.
        size_t brk = rest.find_last_of(L' ', n);
        size_t lineEnd = brk;
        if (brk != std::wstring_view::npos) {
            while (lineEnd > 0 && rest[lineEnd - 1] == L' ') --lineEnd;
        }
        if (brk == std::wstring_view::npos || lineEnd == 0) {
            // One word wider than the line (or only indentation before it): cut between
            // characters, at least one per line, keeping a surrogate pair together.
            size_t cut = std::max<size_t>(n, 1);
            if (cut < rest.size() && isLowSurrogate(rest[cut])) cut = cut > 1 ? cut - 1 : cut + 1;
            out.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
            continue;
        }
        out.emplace_back(rest.substr(0, lineEnd));
        size_t next = brk;
        while (next < rest.size() && rest[next] == L' ') ++next;
        rest.remove_prefix(next);
    }
}

} // namespace

std::vector<std::wstring> wrapTextLines(std::wstring_view text, int width, const FitCount& fit) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring_view paragraph = text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos
                                                                                         : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
        wrapParagraph(expandTabs(paragraph), width, fit, lines);
        if (end == std::wstring_view::npos) break;
        start = end + 1;
        if (start == text.size()) break;  // a final line feed ends the last line, no new one
    }
    return lines;
}

std::vector<std::vector<std::wstring>> splitPages(std::vector<std::wstring> lines, int linesPerPage) {
    const size_t per = size_t(std::max(1, linesPerPage));
    std::vector<std::vector<std::wstring>> pages;
    for (size_t i = 0; i < lines.size(); i += per) {
        const size_t end = std::min(lines.size(), i + per);
        pages.emplace_back(std::make_move_iterator(lines.begin() + long(i)),
                           std::make_move_iterator(lines.begin() + long(end)));
    }
    if (pages.empty()) pages.emplace_back();
    return pages;
}

} // namespace platform::win32
