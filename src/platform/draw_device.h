// The drawing surface the Renderer paints on, in the small terms the Renderer needs.
// Nothing above src/platform sees a Cairo, Pango or SDL type: the Renderer keeps every
// rule of its own (skips, radius limit, shadows, failure accounting, caches) and sends
// only finished primitives here.
//
// Three implementations exist:
//   - window device (linux/sdl_window.cpp): "software" draws straight into the window's
//     shared-memory surface, "hardware" into an image that an accelerated SDL renderer
//     uploads as a streaming texture;
//   - offscreen device (linux/cairo_device.cpp): an image of any size, for tests and PNGs;
//   - a recording fake in tests/support for the Renderer's own unit tests.
//
// Coordinates are logical pixels; the device maps them through the transform last set
// with setTransform (a uniform scale, then a shift in logical pixels). Clips and layers
// nest as one stack: a layer must be popped after every clip pushed inside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TextLayout;
struct DecodedImage;

struct DevColor {
    float r = 0, g = 0, b = 0, a = 0;
};
struct DevPoint {
    float x = 0, y = 0;
};
struct DevRect {
    float x = 0, y = 0, w = 0, h = 0;
};
struct GradientStop {
    float position = 0;
    DevColor color;
};
// One rounded rectangle of a stack drawn in one call (a soft shadow's layers).
struct RoundRectLayer {
    DevRect rect;
    float radius = 0;
    DevColor color;
};

// An outline made of straight and curved segments, built by the caller per draw.
struct PathCommand {
    enum Kind : uint8_t { Move, Line, Quad, Cubic, Close };
    Kind kind = Move;
    DevPoint p[3];  // Move/Line: p[0]; Quad: control p[0], end p[1]; Cubic: p[0], p[1], end p[2]
};
struct DevPath {
    std::vector<PathCommand> commands;
};

// Result codes of the device calls, printed as "hr=0x%08lX" in the render log lines.
inline constexpr unsigned long kDeviceOk = 0;
inline constexpr unsigned long kDeviceFailed = 0x80004005;      // a call of the system failed
inline constexpr unsigned long kDeviceOutOfMemory = 0x8007000E; // no memory for the surface
inline constexpr unsigned long kDeviceLost = 0x8899000C;        // graphics device reset: recreate all
inline constexpr unsigned long kDeviceUnbalanced = 0x88990016;  // clip/layer stack not balanced at the end

enum class DeviceKind {
    Hardware,   // accelerated SDL renderer with a streaming texture
    Software,   // the window's shared-memory surface
    Offscreen,  // an image in memory
};

// A decoded picture held by the device; it belongs to the device that made it.
class DeviceBitmap {
public:
    virtual ~DeviceBitmap() = default;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
};

// The reusable offscreen surface of one opacity nesting depth.
class DeviceLayer {
public:
    virtual ~DeviceLayer() = default;
};

class DrawDevice {
public:
    virtual ~DrawDevice() = default;

    virtual DeviceKind kind() const = 0;
    virtual uint32_t pixelWidth() const = 0;
    virtual uint32_t pixelHeight() const = 0;

    // Frame. endDraw presents (window devices) and reports kDeviceOk or a failure code;
    // it fails with kDeviceUnbalanced when clips or layers were left pushed or popped
    // past their push, after popping whatever was left.
    virtual void beginDraw() = 0;
    virtual unsigned long endDraw() = 0;
    virtual unsigned long resize(uint32_t pixelWidth, uint32_t pixelHeight) = 0;
    virtual void setTransform(float scale, float dx, float dy) = 0;
    virtual void clear(DevColor c) = 0;

    // Shapes. Strokes use round caps and joins (miter limit 10); an outline is centred
    // on the geometry's edge.
    virtual void fillRect(DevRect r, DevColor c) = 0;
    virtual void fillRoundRect(DevRect r, float radius, DevColor c) = 0;
    virtual void strokeRoundRect(DevRect r, float radius, DevColor c, float width) = 0;
    // Linear gradient from `from` to `to`, clamped beyond both ends.
    virtual void fillRoundRectLinear(DevRect r, float radius, DevPoint from, DevPoint to,
                                     const GradientStop* stops, size_t count) = 0;
    // Fills the rounded rectangles in order, each composited over the ones before (the
    // same picture as one fillRoundRect per layer; devices may draw it more cheaply when
    // every layer lies inside the one before it).
    virtual void fillRoundRectLayers(const RoundRectLayer* layers, size_t count) = 0;
    virtual void fillEllipse(DevPoint centre, float rx, float ry, DevColor c) = 0;
    virtual void strokeEllipse(DevPoint centre, float rx, float ry, DevColor c, float width) = 0;
    virtual void line(DevPoint from, DevPoint to, DevColor c, float width) = 0;
    // Radial gradient centred on `centre` with radius `radius`, clamped beyond it, filling
    // a disc of that radius or the given rectangle.
    virtual void fillDiscRadial(DevPoint centre, float radius, const GradientStop* stops, size_t count) = 0;
    virtual void fillRectRadial(DevRect r, DevPoint centre, float radius, const GradientStop* stops,
                                size_t count) = 0;
    virtual void fillPath(const DevPath& path, DevColor c) = 0;
    virtual void strokePath(const DevPath& path, DevColor c, float width) = 0;

    // Groups. createLayer returns nullptr and sets `code` when no layer can be made.
    virtual std::unique_ptr<DeviceLayer> createLayer(unsigned long& code) = 0;
    virtual void pushLayer(DeviceLayer& layer, float opacity) = 0;
    virtual void popLayer() = 0;
    // Axis-aligned clip, snapped to whole device pixels.
    virtual void pushClip(DevRect r) = 0;
    virtual void popClip() = 0;

    // Text laid out by the TextEngine, its top-left corner at `origin`; clipped to `clip`
    // when `clipToBox` is set.
    virtual void drawTextLayout(const TextLayout& layout, DevPoint origin, const DevRect& clip, bool clipToBox,
                                DevColor c) = 0;

    // Images. createBitmap copies premultiplied pixels into a bitmap of this device.
    virtual std::unique_ptr<DeviceBitmap> createBitmap(const DecodedImage& image) = 0;
    // The part `src` of the bitmap (bitmap pixels) scaled into `dst`, linear filtering.
    virtual void drawBitmap(const DeviceBitmap& bitmap, DevRect dst, DevRect src, float opacity) = 0;
    // Fills a rounded rectangle with the bitmap scaled by `scale` and placed with its
    // top-left corner at `offset`; the edge pixels extend beyond the picture.
    virtual void fillRoundRectBitmap(DevRect r, float radius, const DeviceBitmap& bitmap, float scale,
                                     DevPoint offset) = 0;

    // Reads the last drawn picture as 0xAARRGGBB words (alpha 0xFF), row by row. False
    // when the device cannot give its pixels back.
    virtual bool readPixels(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) = 0;
};

// Makes devices for one window (or one offscreen size). A failed creation returns nullptr
// and sets `code`.
class DrawDeviceFactory {
public:
    virtual ~DrawDeviceFactory() = default;
    virtual std::unique_ptr<DrawDevice> createDevice(DeviceKind kind, uint32_t pixelWidth, uint32_t pixelHeight,
                                                     unsigned long& code) = 0;
    // The current client size in device pixels.
    virtual void clientPixelSize(uint32_t& width, uint32_t& height) = 0;
};

// Offscreen devices: every request, software or hardware, gets an image in memory of the
// size asked for; the client size is the one given here (and changed with setClientSize).
class OffscreenDeviceFactory : public DrawDeviceFactory {
public:
    virtual void setClientSize(uint32_t width, uint32_t height) = 0;
};
std::unique_ptr<OffscreenDeviceFactory> createOffscreenDeviceFactory(uint32_t width, uint32_t height);

// Writes 0xAARRGGBB pixels (alpha ignored) as an opaque RGB PNG file. False on failure.
bool writePngFile(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);

} // namespace platform
