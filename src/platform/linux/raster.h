// A small analytic rasterizer for the shapes a frame is made of: rounded rectangles
// (filled or outlined; circles are rounded squares) with a solid colour or a linear or
// radial gradient. Coverage comes from the exact signed distance to the shape, so edges
// are antialiased; rows are split into spans so that the inside of a shape is filled
// without a per-pixel distance and the hole of an outline is skipped.
//
// Pixman does the same work through a general scan converter and mask (and evaluates
// gradients per pixel in double precision), which costs several times more for the large
// translucent cards, shadows and glows of this interface. Everything else (text, images,
// paths, groups) stays with Cairo.
#pragma once
#include <cstdint>

#include "platform/draw_device.h"

namespace platform::raster {

// A 32-bit premultiplied image (Cairo's ARGB32 or RGB24 layout) and the box that may be
// written, in device pixels.
struct Target {
    uint8_t* data = nullptr;
    int stride = 0;  // bytes
    int width = 0;
    int height = 0;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// How the colour of a covered pixel is found. Gradients are sampled from a table made
// once per call from the stops (straight-alpha interpolation, clamped ends).
class Paint {
public:
    static Paint solid(DevColor c);
    static Paint linear(float ax, float ay, float bx, float by, const GradientStop* stops, size_t count);
    static Paint radial(float cx, float cy, float radius, const GradientStop* stops, size_t count);

    enum Kind { Solid, Linear, Radial } kind = Solid;
    uint32_t color = 0;  // Solid: premultiplied 0xAARRGGBB
    float ax = 0, ay = 0, dx = 0, dy = 0, inv = 0;  // gradient geometry (device pixels)
    static constexpr int kTable = 1024;
    // Premultiplied colours along the gradient, kept by the rasterizer for the last few
    // distinct stop lists (a frame fills many shapes with the same gradient); valid until
    // eight other stop lists have been used on this thread.
    const uint32_t* table = nullptr;
    bool opaque = false;     // every colour of the table has full alpha
    uint32_t at(float px, float py) const;
};

// Rounded rectangle in device pixels (x0 < x1, y0 < y1), radius already limited by the
// caller. `strokeWidth` 0 fills; above 0 draws an outline of that width centred on the
// edge. Returns the touched box (x0, y0, x1, y1), or an empty one.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box roundRect(const Target& t, float x0, float y0, float x1, float y1, float radius, float strokeWidth,
              const Paint& paint);
// A line from (ax, ay) to (bx, by) of the given width with round ends, solid colour only
// (a zero-length line is a dot).
Box segment(const Target& t, float ax, float ay, float bx, float by, float width, uint32_t premultiplied);
// A premultiplied 32-bit image of w x h pixels (rows `stride` bytes apart) composited
// source-over with its top-left corner on device pixel (x, y): the same sums as Cairo's
// own source-over of such an image at a whole-pixel offset.
Box image(const Target& t, const uint8_t* data, int stride, int x, int y, int w, int h);
// Axis-aligned rectangle with fractional edges (covered area per pixel).
Box rect(const Target& t, float x0, float y0, float x1, float y1, const Paint& paint);

} // namespace platform::raster
