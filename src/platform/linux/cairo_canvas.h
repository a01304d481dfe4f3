// Cairo drawing shared by every real device: the offscreen image and both window devices
// draw with this class onto an image surface and differ only in where the picture goes.
//
// Opacity layers are kept surfaces, one per nesting depth, as large as the target. Every
// primitive drawn inside a layer widens the layer's dirty box, so pushing and popping a
// group clears and composites only the pixels it touched, not the whole window.
#pragma once
#include <cairo.h>

#include <vector>

#include "platform/draw_device.h"
#include "platform/linux/raster.h"

namespace platform {

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox intersect(const PixelBox& o) const;
    PixelBox unite(const PixelBox& o) const;
};

class CairoBitmap : public DeviceBitmap {
public:
    CairoBitmap(cairo_surface_t* surface, uint32_t w, uint32_t h) : surface_(surface), w_(w), h_(h) {}
    ~CairoBitmap() override {
        cairo_surface_destroy(surface_);
        if (reduced_) cairo_surface_destroy(reduced_);
    }
    uint32_t width() const override { return w_; }
    uint32_t height() const override { return h_; }
    cairo_surface_t* surface() const { return surface_; }
    // The picture to draw from when it appears at `factor` times its size (device pixels
    // per picture pixel), and the size of that picture relative to the original. A photo
    // shown much smaller than it is gets a reduced copy, made once with a proper filter and
    // kept while the factor stays: filtering the full picture on every frame costs far more.
    cairo_surface_t* sourceFor(double factor, double& relativeX, double& relativeY) const;

private:
    cairo_surface_t* surface_;
    uint32_t w_, h_;
    mutable cairo_surface_t* reduced_ = nullptr;
    mutable int reducedW_ = 0, reducedH_ = 0;
};

class CairoLayer : public DeviceLayer {
public:
    ~CairoLayer() override {
        if (surface) cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface = nullptr;  // ARGB32, fully transparent between uses
    int width = 0;
    int height = 0;
};

class CairoCanvas : public DrawDevice {
public:
    ~CairoCanvas() override;

    uint32_t pixelWidth() const override { return static_cast<uint32_t>(width_); }
    uint32_t pixelHeight() const override { return static_cast<uint32_t>(height_); }

    void setTransform(float scale, float dx, float dy) override;
    void clear(DevColor c) override;
    void fillRect(DevRect r, DevColor c) override;
    void fillRoundRect(DevRect r, float radius, DevColor c) override;
    void strokeRoundRect(DevRect r, float radius, DevColor c, float width) override;
    void fillRoundRectLinear(DevRect r, float radius, DevPoint from, DevPoint to, const GradientStop* stops,
                             size_t count) override;
    void fillRoundRectLayers(const RoundRectLayer* layers, size_t count) override;
    void fillEllipse(DevPoint centre, float rx, float ry, DevColor c) override;
    void strokeEllipse(DevPoint centre, float rx, float ry, DevColor c, float width) override;
    void line(DevPoint from, DevPoint to, DevColor c, float width) override;
    void fillDiscRadial(DevPoint centre, float radius, const GradientStop* stops, size_t count) override;
    void fillRectRadial(DevRect r, DevPoint centre, float radius, const GradientStop* stops, size_t count) override;
    void fillPath(const DevPath& path, DevColor c) override;
    void strokePath(const DevPath& path, DevColor c, float width) override;
    std::unique_ptr<DeviceLayer> createLayer(unsigned long& code) override;
    void pushLayer(DeviceLayer& layer, float opacity) override;
    void popLayer() override;
    void pushClip(DevRect r) override;
    void popClip() override;
    void drawTextLayout(const TextLayout& layout, DevPoint origin, const DevRect& clip, bool clipToBox,
                        DevColor c) override;
    std::unique_ptr<DeviceBitmap> createBitmap(const DecodedImage& image) override;
    void drawBitmap(const DeviceBitmap& bitmap, DevRect dst, DevRect src, float opacity) override;
    void fillRoundRectBitmap(DevRect r, float radius, const DeviceBitmap& bitmap, float scale,
                             DevPoint offset) override;
    bool readPixels(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) override;

protected:
    // Draw onto `surface` (not owned) from now on; drops every pushed clip and layer.
    bool attach(cairo_surface_t* surface);
    void detach();
    cairo_surface_t* surface() const { return surface_; }
    // Frame bracket for the subclasses: startFrame resets the stack; finishFrame pops what
    // was left and reports whether the frame's pushes and pops matched.
    void startFrame();
    bool finishFrame();

private:
    struct Entry {
        bool isLayer = false;
        CairoLayer* layer = nullptr;  // null: a layer drawn straight onto its parent
        cairo_t* cr = nullptr;        // the layer's own context
        float opacity = 1;
        PixelBox dirty;
        PixelBox savedClip;
    };

    cairo_t* cr() const { return topLayerCr_ ? topLayerCr_ : cr_; }
    void prepareContext(cairo_t* cr) const;
    void applyMatrix(cairo_t* cr) const;
    void applyClip(cairo_t* cr, const PixelBox& box) const;
    PixelBox toPixels(float x0, float y0, float x1, float y1, float pad) const;
    void touch(float x0, float y0, float x1, float y1, float pad);
    void touchPixels(PixelBox box);
    void refreshTop();
    void setColor(DevColor c);
    void roundRectPath(DevRect r, float radius);
    static void roundRectPath(cairo_t* cr, DevRect r, float radius);
    void buildPath(const DevPath& path);
    void popEntry();
    // Direct drawing with the analytic rasterizer on the surface drawn to now.
    bool rasterTarget(raster::Target& t, cairo_surface_t*& s);
    void rasterDone(cairo_surface_t* s, raster::Box box);
    void rasterRoundRect(DevRect r, float radius, float strokeWidth, const raster::Paint& paint);
    float X(float x) const { return scale_ * (x + dx_); }
    float Y(float y) const { return scale_ * (y + dy_); }

    // Soft shadows are drawn once into a small picture and then copied each frame: a
    // shadow is many large translucent fills, a copy is one. Kept by everything that
    // shapes them (sizes in device pixels, radii, alphas, sub-pixel offset).
    struct ShadowSprite {
        std::vector<float> key;
        size_t hash = 0;  // of `key`, compared first
        cairo_surface_t* surface = nullptr;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    void drawRings(cairo_t* cr, const RoundRectLayer* layers, size_t count);
    cairo_surface_t* shadowSprite(const std::vector<float>& key, const RoundRectLayer* layers, size_t count,
                                  float originX, float originY, int w, int h);
    std::vector<ShadowSprite> sprites_;
    std::vector<size_t> spriteCandidates_;  // hashes of keys asked for once, oldest first
    size_t spriteBytes_ = 0;
    uint64_t spriteClock_ = 0;

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    cairo_t* topLayerCr_ = nullptr;
    Entry* topLayer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1, dx_ = 0, dy_ = 0;
    PixelBox clip_;
    std::vector<Entry> stack_;
    bool unbalanced_ = false;
};

} // namespace platform
