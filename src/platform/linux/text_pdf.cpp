// Plain text on PDF pages: one Pango layout as wide as the text area, its lines placed page
// by page so that a long receipt continues on the next sheet instead of being cut off.
#include "platform/linux/text_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace platform {
namespace {

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool renderTextPdf(const std::string& text, const std::string& title, const TextPageStyle& style,
                   const PageGeometry& page, std::string& pdf, int* pages) {
    if (!(page.widthPoints > 0) || !(page.heightPoints > 0)) return false;
    std::string out;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendToString, &out, page.widthPoints, page.heightPoints);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    if (!title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_t* cr = cairo_create(surface);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Unhinted metrics: the page is a vector document, not a screen grid.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fontOptions);
    cairo_font_options_destroy(fontOptions);
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.fontFamily.c_str());
    pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
    // User space of a PDF surface is in points, so an absolute size is the point size.
    pango_font_description_set_absolute_size(font, style.fontPoints * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    const double margin = style.marginPoints;
    const double printableWidth = page.widthPoints - page.unprintableLeft - page.unprintableRight;
    const double printableHeight = page.heightPoints - page.unprintableTop - page.unprintableBottom;
    const double right = std::max(printableWidth - margin, margin + style.minTextWidthPoints);
    const double bottom = std::max(printableHeight - margin, margin + style.minTextHeightPoints);
    const double textWidth = right - margin;
    const double textHeight = bottom - margin;
    const double left = page.unprintableLeft + margin;
    const double top = page.unprintableTop + margin;

    pango_layout_set_width(layout, int(textWidth * PANGO_SCALE));
    // Words wrap; a word wider than the line breaks between characters rather than vanish.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // ...and without a hyphen of Pango's own: a long code or number must print as it is.
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // Pango refuses text with NUL bytes wholesale; one stray byte must not blank the page.
    std::string clean = text;
    std::replace(clean.begin(), clean.end(), '\0', ' ');
    pango_layout_set_text(layout, clean.c_str(), int(clean.size()));

    cairo_set_source_rgb(cr, style.red / 255.0, style.green / 255.0, style.blue / 255.0);

    int pageCount = 1;
    double pageStart = 0;  // layout y at the top of the current page
    bool lineOnPage = false;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        const double lineTop = double(y0) / PANGO_SCALE;
        const double lineBottom = double(y1) / PANGO_SCALE;
        if (lineOnPage && lineBottom - pageStart > textHeight) {
            cairo_show_page(cr);
            ++pageCount;
            lineOnPage = false;
        }
        if (!lineOnPage) pageStart = lineTop;
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        cairo_move_to(cr, left + double(logical.x) / PANGO_SCALE, top + baseline - pageStart);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
        lineOnPage = true;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    cairo_show_page(cr);

    g_object_unref(layout);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok || out.empty()) return false;
    pdf = std::move(out);
    if (pages) *pages = pageCount;
    return true;
}

} // namespace platform
