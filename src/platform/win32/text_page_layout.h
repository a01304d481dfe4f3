// A plain text broken into lines that fit a width and into pages of a given number of
// lines: the layout of a document sent through a printer driver. Measuring is left to the
// caller (GDI on the printer's device context; a fixed width per character in tests).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

// How many leading characters (UTF-16 units) of `text` fit in `width`; may be 0.
using FitCount = std::function<size_t(std::wstring_view text, int width)>;

// Paragraphs are the text's lines ("\r\n" or "\n"); each wraps at its last space that fits
// (the spaces at the break are dropped), and a word wider than the line breaks between
// characters, never inside a surrogate pair. Tabs become spaces up to the next multiple of
// eight columns. An empty paragraph is an empty line; an empty text is one empty line.
std::vector<std::wstring> wrapTextLines(std::wstring_view text, int width, const FitCount& fit);

// The lines in pages of `linesPerPage` (at least 1); no lines still give one empty page.
std::vector<std::vector<std::wstring>> splitPages(std::vector<std::wstring> lines, int linesPerPage);

} // namespace platform::win32
