// A plain text laid out on PDF pages with Cairo and Pango: what the print system's drivers
// take as a document.
#pragma once
#include <string>

#include "platform/printer.h"

namespace platform {

// The sheet, in points, and the edges of it the printer cannot reach.
struct PageGeometry {
    double widthPoints = 595.28;   // A4
    double heightPoints = 841.89;
    double unprintableLeft = 0, unprintableTop = 0;
    double unprintableRight = 0, unprintableBottom = 0;
};

// Lays `text` (UTF-8) out with word wrapping inside the style's margins and continues on
// further pages until every line is placed; an empty text gives one blank page. Tab stops,
// ampersands and the like print as themselves. False when the document cannot be made.
// `pages` (optional) receives the number of pages.
bool renderTextPdf(const std::string& text, const std::string& title, const TextPageStyle& style,
                   const PageGeometry& page, std::string& pdf, int* pages = nullptr);

} // namespace platform
