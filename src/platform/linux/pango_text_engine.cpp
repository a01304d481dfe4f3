// TextEngine on Pango + fontconfig. One private font map and context (not Pango's
// process default), with metrics hinting off and unrounded glyph positions: a layout is
// then valid at any scale or offset, which is what lets the Renderer cache it.
#include <strings.h>

#include <vector>

#include "platform/linux/pango_text_engine.h"

namespace platform {
namespace {

// Owns desc_ and frees it in the destructor, so whoever passes a description in must not free it.
// language_ is different: Pango interns language tags for the life of the process, so the pointer
// is neither copied nor freed.
class PangoTextFormat : public TextFormat {
public:
    PangoTextFormat(PangoFontDescription* desc, TextAlign align, bool wrap, PangoLanguage* language)
        : desc_(desc), align_(align), wrap_(wrap), language_(language) {}
    ~PangoTextFormat() override { pango_font_description_free(desc_); }
    TextAlign align() const override { return align_; }
    bool wrap() const override { return wrap_; }
    const PangoFontDescription* desc() const { return desc_; }
    PangoLanguage* language() const { return language_; }

private:
    PangoFontDescription* desc_;
    TextAlign align_;
    bool wrap_;
    PangoLanguage* language_;
};

// Every layout is made from context_, so the font options, resolution and default language set in
// the constructor apply to all text. Changing them later would not update the sizes a
// PangoTextLayout has already measured.
class PangoTextEngine : public TextEngine {
public:
    PangoTextEngine() {
        fontMap_ = pango_cairo_font_map_new();
        context_ = pango_font_map_create_context(fontMap_);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        // The context keeps its own copy of the options, which is why they can be destroyed right
        // after.
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        // Sizes are given as absolute pixels, so the resolution only keeps Pango from
        // guessing one.
        pango_cairo_context_set_resolution(context_, 96.0);
        pango_context_set_round_glyph_positions(context_, FALSE);
        defaultLanguage_ = pango_language_from_string("id-id");
        pango_context_set_language(context_, defaultLanguage_);
    }
    // These drop only the engine's references. A layout holds its own reference to the context, so
    // one that outlives the engine stays usable.
    ~PangoTextEngine() override {
        g_object_unref(context_);
        g_object_unref(fontMap_);
    }

    bool hasFamily(const std::string& family) override {
        PangoFontFamily** families = nullptr;
        int count = 0;
        pango_font_map_list_families(fontMap_, &families, &count);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            const char* name = pango_font_family_get_name(families[i]);
            found = name && strcasecmp(name, family.c_str()) == 0;
        }
        // Only the array belongs to the caller; the families in it belong to the font map.
        g_free(families);
        return found;
    }

    std::unique_ptr<TextFormat> createFormat(const std::string& family, float size, int weight, TextAlign align,
                                             bool wrap, const std::string& locale) override {
        // Written as a negation so that a NaN size is refused along with zero and negative ones.
        if (family.empty() || !(size > 0)) return nullptr;
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, family.c_str());
        // Pango counts in units of 1/PANGO_SCALE (1024) pixel, so a size of 12.5 becomes 12800.
        pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
        // Clamped to 100..1000: 0 becomes 100 and 1200 becomes 1000.
        int w = weight < 100 ? 100 : (weight > 1000 ? 1000 : weight);
        pango_font_description_set_weight(desc, static_cast<PangoWeight>(w));
        pango_font_description_set_style(desc, PANGO_STYLE_NORMAL);
        pango_font_description_set_stretch(desc, PANGO_STRETCH_NORMAL);
        return std::make_unique<PangoTextFormat>(desc, align, wrap, pango_language_from_string(locale.c_str()));
    }

    std::unique_ptr<TextLayout> createLayout(const std::string& utf8, const TextFormat& format,
                                             float maxWidth) override {
        // The cast is unchecked, so the format must be one that createFormat made.
        const auto& f = static_cast<const PangoTextFormat&>(format);
        PangoLayout* layout = pango_layout_new(context_);
        if (!layout) return nullptr;
        pango_layout_set_font_description(layout, f.desc());
        // Interned tags can be compared by address. Pango lowercases a tag and turns underscores
        // into hyphens first, so "id_ID" gives the same pointer as the default and needs no
        // attribute. A new attribute covers the whole text; the list takes it over, and the layout
        // holds its own reference to the list.
        if (f.language() != defaultLanguage_) {
            PangoAttrList* attrs = pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_language_new(f.language()));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        PangoAlignment alignment = f.align() == TextAlign::Center
                                       ? PANGO_ALIGN_CENTER
                                       : (f.align() == TextAlign::Trailing ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        pango_layout_set_alignment(layout, alignment);
        if (f.wrap()) {
            // A zero, negative or NaN maxWidth becomes 0, because a width of -1 would switch
            // wrapping off. A maxWidth of 200 is passed as 204800. WORD_CHAR breaks inside a word
            // only when the word does not fit on a line by itself.
            float w = maxWidth > 0 ? maxWidth : 0;
            pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else {
            // Without wrapping maxWidth is ignored, and lines are aligned against the longest line
            // of the layout.
            pango_layout_set_width(layout, -1);
        }
        // Invalid UTF-8 would make Pango refuse the text; the caller's converter already
        // replaced it, so this is only a guard.
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return std::make_unique<PangoTextLayout>(layout);
    }

private:
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLanguage* defaultLanguage_ = nullptr;
};

// Width of one line up to the trailing edge of its last character that is not white space.
int lineWidthWithoutTrailingSpace(PangoLayoutLine* line, const char* text) {
    // Both are byte offsets into the text of the whole layout, not character counts.
    int start = line->start_index;
    int end = start + line->length;
    const char* p = text + end;
    while (p > text + start) {
        const char* prev = g_utf8_find_prev_char(text + start, p);
        if (!prev) prev = text + start;
        gunichar ch = g_utf8_get_char(prev);
        // U+200B, the zero width space, is not white space to GLib, so it is tested separately.
        // For "Total  " the loop steps back over both spaces and measures to the right of the "l".
        if (!g_unichar_isspace(ch) && ch != 0x200B) {
            int x = 0;
            pango_layout_line_index_to_x(line, static_cast<int>(prev - text), TRUE, &x);
            return x;
        }
        p = prev;
    }
    // The line is empty or holds nothing but white space.
    return 0;
}

} // namespace

// Measures once, here, so the size getters only return stored pixels. The ink box is relative to
// the layout's origin and may reach outside the logical one.
PangoTextLayout::PangoTextLayout(PangoLayout* layout) : layout_(layout) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout_, &ink, &logical);
    height_ = static_cast<float>(logical.height) / PANGO_SCALE;
    inkLeft_ = static_cast<float>(ink.x) / PANGO_SCALE;
    inkTop_ = static_cast<float>(ink.y) / PANGO_SCALE;
    inkRight_ = static_cast<float>(ink.x + ink.width) / PANGO_SCALE;
    inkBottom_ = static_cast<float>(ink.y + ink.height) / PANGO_SCALE;
    const char* text = pango_layout_get_text(layout_);
    // The logical width would include trailing spaces, so the widest trimmed line is used. Each x
    // counts from the start of its own line, so centring or right alignment adds nothing to it.
    int widest = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout_); l; l = l->next) {
        int w = lineWidthWithoutTrailingSpace(static_cast<PangoLayoutLine*>(l->data), text);
        if (w > widest) widest = w;
    }
    width_ = static_cast<float>(widest) / PANGO_SCALE;
}

PangoTextLayout::~PangoTextLayout() { g_object_unref(layout_); }

std::shared_ptr<TextEngine> createTextEngine() { return std::make_shared<PangoTextEngine>(); }

} // namespace platform
