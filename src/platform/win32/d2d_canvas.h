// Direct2D drawing shared by every Windows device: the window render target and the
// offscreen (WIC bitmap) target draw with this class and differ only in their target.
//
// Opacity groups: where the system's layers honour their opacity (Windows), a group is an
// ID2D1Layer pushed on the target. Where they do not (Wine draws a layer's content at
// full strength), a group is drawn into a transparent render target compatible with the
// window's and composited back with its opacity when it is popped; the pixel clip of the
// moment is pushed on that target too, so the picture is the same either way. Gradients
// likewise fall back to a bitmap of their colours where the system drops the stops' alpha.
#pragma once
#include <windows.h>
#include <d2d1.h>
#include <wrl/client.h>

#include <vector>

#include "platform/draw_device.h"

namespace platform::win32 {

// How opacity groups are drawn; Auto asks the system once whether its layers work.
enum class GroupPath { Auto, SystemLayers, BitmapTargets };
void setGroupPath(GroupPath path);
// Whether Direct2D's own layers draw their content at the opacity given (checked once).
bool systemLayersHonourOpacity();
// Whether Direct2D's gradient brushes keep the alpha of their stops (checked once). Where
// they do not (Wine), gradients are drawn from a picture of their colours instead.
bool systemGradientsHonourAlpha();
enum class GradientPath { Auto, SystemBrushes, Pictures };
void setGradientPath(GradientPath path);

// The Direct2D factory and the one stroke style (round caps and joins, miter limit 10)
// of a set of devices.
struct D2DResources {
    Microsoft::WRL::ComPtr<ID2D1Factory> factory;
    Microsoft::WRL::ComPtr<ID2D1StrokeStyle> stroke;
    // False when Direct2D is missing; `code` holds the failure.
    bool create(unsigned long& code);
};

class D2DBitmap : public DeviceBitmap {
public:
    D2DBitmap(Microsoft::WRL::ComPtr<ID2D1Bitmap> bitmap, uint32_t w, uint32_t h)
        : bitmap_(std::move(bitmap)), w_(w), h_(h) {}
    uint32_t width() const override { return w_; }
    uint32_t height() const override { return h_; }
    ID2D1Bitmap* bitmap() const { return bitmap_.Get(); }

private:
    Microsoft::WRL::ComPtr<ID2D1Bitmap> bitmap_;
    uint32_t w_, h_;
};

class D2DLayer : public DeviceLayer {
public:
    Microsoft::WRL::ComPtr<ID2D1Layer> layer;                 // system layers
    Microsoft::WRL::ComPtr<ID2D1BitmapRenderTarget> target;   // group targets, target-sized
    uint32_t width = 0, height = 0;
};

class D2DCanvas : public DrawDevice {
public:
    explicit D2DCanvas(const D2DResources& resources);
    ~D2DCanvas() override;

    uint32_t pixelWidth() const override { return width_; }
    uint32_t pixelHeight() const override { return height_; }
    void beginDraw() override;
    unsigned long endDraw() override;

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
    // Draw on `target` (pixel size w x h) from now on; drops the pushed clips and layers
    // and every resource of the former target. False when no brush can be made for it.
    bool attach(Microsoft::WRL::ComPtr<ID2D1RenderTarget> target, uint32_t w, uint32_t h, unsigned long& code);
    void detach();
    ID2D1RenderTarget* base() const { return target_.Get(); }
    bool drawing() const { return drawing_; }
    // Called after the frame's EndDraw succeeded (the offscreen device keeps its pixels).
    virtual void frameDone() {}

private:
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        PixelBox intersect(const PixelBox& o) const;
    };
    struct Entry {
        bool isLayer = false;
        ID2D1RenderTarget* target = nullptr;  // clip: where it was pushed; group: the parent
        bool systemLayer = false;             // an ID2D1Layer pushed on `target`
        D2DLayer* group = nullptr;            // drawn on group->target, composited on pop
        bool groupClip = false;               // the clip of the moment pushed on the group target
        float opacity = 1;
        PixelBox savedClip;
    };

    ID2D1RenderTarget* current() const { return current_; }
    bool ready() const { return drawing_ && current_ && brush_; }
    ID2D1SolidColorBrush* brush(DevColor c);
    D2D1_MATRIX_3X2_F matrix() const;
    void pushPixelClip(ID2D1RenderTarget* target, const PixelBox& box);
    PixelBox snapped(const DevRect& r) const;
    void popEntry();
    void popAll();
    bool groupsOnTargets() const;
    Microsoft::WRL::ComPtr<ID2D1GradientStopCollection> stopsOf(const GradientStop* stops, size_t count);
    Microsoft::WRL::ComPtr<ID2D1Brush> linearBrush(DevRect r, DevPoint from, DevPoint to, const GradientStop* stops,
                                                   size_t count);
    Microsoft::WRL::ComPtr<ID2D1Brush> radialBrush(DevPoint centre, float radius, const GradientStop* stops,
                                                   size_t count);
    // A brush of premultiplied pixels placed by `placement` (picture -> logical pixels).
    Microsoft::WRL::ComPtr<ID2D1BitmapBrush> pictureBrush(const std::vector<uint32_t>& px, uint32_t w, uint32_t h,
                                                         const D2D1_MATRIX_3X2_F& placement);
    Microsoft::WRL::ComPtr<ID2D1PathGeometry> geometryOf(const DevPath& path);

    D2DResources resources_;
    Microsoft::WRL::ComPtr<ID2D1RenderTarget> target_;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush_;
    ID2D1RenderTarget* current_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
    float scale_ = 1, dx_ = 0, dy_ = 0;
    PixelBox clip_;
    std::vector<Entry> stack_;
    bool drawing_ = false;
    bool unbalanced_ = false;
    HRESULT groupFailure_ = S_OK;
};

} // namespace platform::win32
