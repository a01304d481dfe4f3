// Font lookup, text formats and shaped text layouts. Independent of any drawing surface:
// measuring works before the first frame and while no device exists.
#pragma once
#include <memory>
#include <string>

namespace platform {

enum class TextAlign { Leading, Center, Trailing };

// A font request: family, size in logical pixels, weight (400 regular .. 800 extra bold),
// horizontal alignment, wrapping and the language used for shaping and line breaking.
class TextFormat {
public:
    virtual ~TextFormat() = default;
    virtual TextAlign align() const = 0;
    virtual bool wrap() const = 0;
};

// Shaped text, ready to draw on any device. Metrics are in logical pixels relative to the
// layout's top-left corner.
class TextLayout {
public:
    virtual ~TextLayout() = default;
    // Widest line without trailing white space.
    virtual float width() const = 0;
    // Height of all lines.
    virtual float height() const = 0;
    // Box of the inked pixels: may reach outside the width and height above.
    virtual float inkLeft() const = 0;
    virtual float inkTop() const = 0;
    virtual float inkRight() const = 0;
    virtual float inkBottom() const = 0;
};

class TextEngine {
public:
    virtual ~TextEngine() = default;
    // Whether the system's fonts hold that family (exact name, case-insensitive).
    virtual bool hasFamily(const std::string& family) = 0;
    // nullptr when the request cannot be served.
    virtual std::unique_ptr<TextFormat> createFormat(const std::string& family, float size, int weight,
                                                     TextAlign align, bool wrap, const std::string& locale) = 0;
    // Lays UTF-8 text out. With a wrapping format lines break at maxWidth (words that do
    // not fit break between characters) and align within it; without wrapping maxWidth
    // is ignored and the layout is as wide as its longest line, left aligned, so the
    // caller places it. nullptr on failure.
    virtual std::unique_ptr<TextLayout> createLayout(const std::string& utf8, const TextFormat& format,
                                                     float maxWidth) = 0;
};

// The system text engine (Pango + fontconfig).
std::shared_ptr<TextEngine> createTextEngine();

} // namespace platform
