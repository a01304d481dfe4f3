// Direct2D drawing for every Windows device, the offscreen device and its factory, and
// PNG output.
//
// Index
//   what the system's Direct2D does right (layers, gradient alpha), gradient tables
//   resources, attachment, frame bracket, transform
//   clips and groups (the one push/pop stack)
//   shapes, gradients (system brushes or pictures), paths (curves as segments), text,
//   bitmaps
//   read-back
//   offscreen device + factory, writePngFile
#include "platform/win32/d2d_canvas.h"

#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/image_codec.h"
#include "platform/win32/dwrite_text_engine.h"
#include "platform/win32/wic_factory.h"
#include "platform/win32/wide_path.h"

using Microsoft::WRL::ComPtr;

namespace platform::win32 {
namespace {

// Draws shapes, gradients, paths, text and bitmaps on a Direct2D target, and builds an offscreen
// device and a PNG writer around that. attach supplies the target and beginDraw opens a frame;
// drawing then goes to the current target, which is the main one or the innermost group's own
// bitmap. Clips and groups share one stack that must be undone in reverse order, and endDraw
// unwinds what is left and reports errors. Two probes, run once when first needed, decide whether
// groups and gradients use the system's own support or are composed here from bitmaps.
D2D1_COLOR_F colorOf(DevColor c) { return D2D1::ColorF(c.r, c.g, c.b, c.a); }

// A rectangle with its corners in order, whatever the sign of its size.
D2D1_RECT_F rectOf(DevRect r) {
    // With x 10 and w -4 the box runs from 6 to 10.
    return D2D1::RectF(std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::max(r.x, r.x + r.w),
                       std::max(r.y, r.y + r.h));
}

// Geometry alone limits the radius to half the short side; the 6-pixel rule is the Renderer's.
D2D1_ROUNDED_RECT roundedOf(DevRect r, float radius) {
    D2D1_RECT_F box = rectOf(r);
    // A radius of 50 on a 40 by 20 box becomes 10. The negated test below also turns a NaN radius
    // into 0, which callers draw as a plain rectangle.
    float rad = std::min({radius, (box.right - box.left) / 2, (box.bottom - box.top) / 2});
    if (!(rad > 0)) rad = 0;
    return D2D1::RoundedRect(box, rad, rad);
}

// Auto leaves the choice to the probe; the other values force one way. Atomic, so setting it on
// one thread while another draws is no data race.
std::atomic<GroupPath> gGroupPath{GroupPath::Auto};
std::atomic<GradientPath> gGradientPath{GradientPath::Auto};

// Draws a half-opaque white layer over black on a small picture and reads it back.
bool probeSystemLayers() {
    // Works on a factory and bitmap of its own, so no device or open frame is disturbed.
    ComPtr<IWICImagingFactory> wic = wicFactory();
    ComPtr<ID2D1Factory> factory;
    if (!wic || FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf())))
        return true;  // nothing to ask: trust the system
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1Layer> layer;
    ComPtr<ID2D1SolidColorBrush> brush;
    const auto props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    if (FAILED(wic->CreateBitmap(4, 4, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap)) ||
        FAILED(factory->CreateWicBitmapRenderTarget(bitmap.Get(), props, &target)) ||
        FAILED(target->CreateLayer(nullptr, &layer)) ||
        FAILED(target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &brush)))
        return true;
    target->BeginDraw();
    target->Clear(D2D1::ColorF(0, 0, 0, 1));
    // The opacity of 0.5 is applied when the layer is popped; that step is what is being tested.
    target->PushLayer(D2D1::LayerParameters(D2D1::InfiniteRect(), nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                            D2D1::IdentityMatrix(), 0.5f),
                      layer.Get());
    target->FillRectangle(D2D1::RectF(0, 0, 4, 4), brush.Get());
    target->PopLayer();
    if (FAILED(target->EndDraw())) return true;
    WICRect all{0, 0, 4, 4};
    uint32_t px[16] = {};
    if (FAILED(bitmap->CopyPixels(&all, 16, sizeof px, reinterpret_cast<BYTE*>(px)))) return true;
    // Index 5 is the pixel at column 1, row 1, and bits 16 to 23 are its red. Half white over
    // black gives about 128; an ignored opacity gives 255 and a lost layer 0.
    const int level = int((px[5] >> 16) & 0xFF);
    return level > 100 && level < 160;
}

// Fills a strip with a gradient from opaque red to transparent red over black and reads
// its far end: dark where the stops' alpha is honoured.
bool probeGradientAlpha() {
    ComPtr<IWICImagingFactory> wic = wicFactory();
    ComPtr<ID2D1Factory> factory;
    if (!wic || FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf()))) return true;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1GradientStopCollection> stops;
    ComPtr<ID2D1LinearGradientBrush> brush;
    // Both stops are the same red and differ in alpha alone, so the red read back shows just what
    // was done with alpha.
    const D2D1_GRADIENT_STOP s[2] = {{0, D2D1::ColorF(1, 0, 0, 1)}, {1, D2D1::ColorF(1, 0, 0, 0)}};
    const auto props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96, 96);
    if (FAILED(wic->CreateBitmap(16, 1, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap)) ||
        FAILED(factory->CreateWicBitmapRenderTarget(bitmap.Get(), props, &target)) ||
        FAILED(target->CreateGradientStopCollection(s, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, &stops)) ||
        FAILED(target->CreateLinearGradientBrush(
            D2D1::LinearGradientBrushProperties(D2D1::Point2F(0, 0), D2D1::Point2F(16, 0)), stops.Get(), &brush)))
        return true;
    target->BeginDraw();
    target->Clear(D2D1::ColorF(0, 0, 0, 1));
    target->FillRectangle(D2D1::RectF(0, 0, 16, 1), brush.Get());
    if (FAILED(target->EndDraw())) return true;
    WICRect last{15, 0, 1, 1};
    uint32_t px = 0;
    if (FAILED(bitmap->CopyPixels(&last, 4, 4, reinterpret_cast<BYTE*>(&px)))) return true;
    // The last pixel's centre lies at 15.5 of 16, where about 3 percent alpha is left: red is near
    // 8 when alpha counts and 255 when it does not.
    return ((px >> 16) & 0xFF) < 64;
}

// Premultiplied colours of the gradient at the centres of n equal steps from 0 to 1:
// straight-alpha interpolation between the stops, the end stops held beyond them.
std::vector<uint32_t> gradientTable(const GradientStop* stops, size_t count, int n) {
    std::vector<uint32_t> table(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        // Centres, not edges: for n = 4 the samples sit at 0.125, 0.375, 0.625 and 0.875. The
        // caller must pass at least one stop, with positions in rising order.
        const float t = (float(i) + 0.5f) / float(n);
        DevColor c = stops[0].color;
        // Past this test t is below the last position, so the search further down ends on a valid
        // stop.
        if (t >= stops[count - 1].position) {
            c = stops[count - 1].color;
        } else if (t > stops[0].position) {
            size_t k = 1;
            while (k < count && stops[k].position < t) ++k;
            const GradientStop& a = stops[k - 1];
            const GradientStop& b = stops[k];
            const float span = b.position - a.position;
            // Stop a lies below t and b at or above it. With stops at 0 and 0.5, t = 0.125 gives f
            // = 0.25.
            const float f = span > 0 ? (t - a.position) / span : 1.0f;
            c = {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                 a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
        }
        auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        const float a = unit(c.a);
        // Alpha is multiplied in after the interpolation. Full red at half alpha becomes
        // 0x80800000.
        const auto byte = [&](float v) { return uint32_t(unit(v) * a * 255 + 0.5f); };
        table[size_t(i)] = uint32_t(a * 255 + 0.5f) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return table;
}

} // namespace

// Affects layers created from now on. A layer keeps the kind it was made with, and pushLayer goes
// by the layer, not by this setting.
void setGroupPath(GroupPath path) { gGroupPath = path; }

bool systemGradientsHonourAlpha() {
    // The static runs the probe on the first call and keeps its answer for the life of the
    // process.
    static const bool honoured = probeGradientAlpha();
    return honoured;
}

// Takes effect with the next gradient drawn, because gradient brushes are built per call.
void setGradientPath(GradientPath path) { gGradientPath = path; }

namespace {
bool gradientsFromSystem() {
    switch (gGradientPath.load()) {
    case GradientPath::SystemBrushes:
        return true;
    case GradientPath::Pictures:
        return false;
    case GradientPath::Auto:
        break;
    }
    // Reached for Auto alone, so a forced path does not run the probe.
    return systemGradientsHonourAlpha();
}
} // namespace

bool systemLayersHonourOpacity() {
    static const bool honoured = probeSystemLayers();
    return honoured;
}

// Decides in createLayer which kind of layer is made: true for a bitmap target, false for a
// Direct2D layer.
bool D2DCanvas::groupsOnTargets() const {
    switch (gGroupPath.load()) {
    case GroupPath::SystemLayers:
        return false;
    case GroupPath::BitmapTargets:
        return true;
    case GroupPath::Auto:
        break;
    }
    return !systemLayersHonourOpacity();
}

// ---- Resources, attachment, frame, transform ----

bool D2DResources::create(unsigned long& code) {
    // A single-threaded factory does no locking, so it and everything made from it must not be
    // used by two threads at once.
    HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr))
        hr = factory->CreateStrokeStyle(D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND,
                                                                    D2D1_CAP_STYLE_ROUND, D2D1_LINE_JOIN_ROUND, 10.0f,
                                                                    D2D1_DASH_STYLE_SOLID, 0.0f),
                                        nullptr, 0, stroke.ReleaseAndGetAddressOf());
    // Both are dropped together: a factory that is set means the stroke style exists too, and
    // OffscreenFactory relies on that test.
    if (FAILED(hr)) {
        code = static_cast<unsigned long>(hr);
        factory.Reset();
        stroke.Reset();
        return false;
    }
    return true;
}

D2DCanvas::D2DCanvas(const D2DResources& resources) : resources_(resources) {}

// Ends a frame still open before the target is released.
D2DCanvas::~D2DCanvas() { detach(); }

bool D2DCanvas::attach(ComPtr<ID2D1RenderTarget> target, uint32_t w, uint32_t h, unsigned long& code) {
    // The old target goes first, so a failed attach leaves the canvas without one. The target
    // passed in must not be null.
    detach();
    ComPtr<ID2D1SolidColorBrush> brush;
    const HRESULT hr = target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), &brush);
    if (FAILED(hr)) {
        code = static_cast<unsigned long>(hr);
        return false;
    }
    // One target pixel per device pixel; the scale lives in the transform.
    target->SetDpi(96, 96);
    // Members change once the brush exists. Scale and offsets are not touched; beginDraw applies
    // them to the new target.
    target_ = std::move(target);
    brush_ = std::move(brush);
    current_ = target_.Get();
    width_ = w;
    height_ = h;
    clip_ = {0, 0, int(w), int(h)};
    return true;
}

void D2DCanvas::detach() {
    // An open frame is closed in order, groups and clips before the target. The result of EndDraw
    // is dropped because the frame is being abandoned.
    if (drawing_) {
        popAll();
        target_->EndDraw();
        drawing_ = false;
    }
    stack_.clear();
    brush_.Reset();
    target_.Reset();
    // A plain pointer into target_ or a group, so it must be cleared along with them.
    current_ = nullptr;
    width_ = height_ = 0;
    clip_ = {};
}

void D2DCanvas::beginDraw() {
    if (!target_) return;
    if (drawing_) {
        // A frame that was never ended: close it quietly, the new one starts clean.
        popAll();
        target_->EndDraw();
    }
    stack_.clear();
    current_ = target_.Get();
    // The clip is tracked in device pixels and starts as the whole target.
    clip_ = {0, 0, int(width_), int(height_)};
    unbalanced_ = false;
    groupFailure_ = S_OK;
    target_->BeginDraw();
    // The transform outlives the frame: the last setTransform values apply again without a new
    // call.
    target_->SetTransform(matrix());
    drawing_ = true;
}

unsigned long D2DCanvas::endDraw() {
    if (!target_ || !drawing_) return kDeviceOk;
    // Read before popAll, which empties the stack and would hide a missing pop.
    const bool balanced = !unbalanced_ && stack_.empty();
    popAll();
    drawing_ = false;
    unbalanced_ = false;
    // A failure of the main target is reported first, then the first failure of a group, then
    // missing or extra pops. frameDone runs when neither target failed, even for an unbalanced
    // frame.
    const HRESULT hr = target_->EndDraw();
    if (FAILED(hr)) return static_cast<unsigned long>(hr);
    if (FAILED(groupFailure_)) return static_cast<unsigned long>(groupFailure_);
    frameDone();
    return balanced ? kDeviceOk : kDeviceUnbalanced;
}

D2D1_MATRIX_3X2_F D2DCanvas::matrix() const {
    // The offset is added before scaling: with scale 2 and dx 5, x = 10 lands on pixel 30. snapped
    // repeats this formula and must change with it.
    return D2D1::Matrix3x2F(scale_, 0, 0, scale_, scale_ * dx_, scale_ * dy_);
}

void D2DCanvas::setTransform(float scale, float dx, float dy) {
    scale_ = scale;
    dx_ = dx;
    dy_ = dy;
    // Reaches the current target alone; a parent target keeps its own transform while a group is
    // open.
    if (current_) current_->SetTransform(matrix());
}

// One brush is recoloured for every solid fill, so use the result before the next call changes its
// colour.
ID2D1SolidColorBrush* D2DCanvas::brush(DevColor c) {
    brush_->SetColor(colorOf(c));
    brush_->SetOpacity(1.0f);
    return brush_.Get();
}

// ---- Clips and groups ----

D2DCanvas::PixelBox D2DCanvas::PixelBox::intersect(const PixelBox& o) const {
    // Boxes that do not meet come out reversed: 0..10 with 20..30 gives x0 = 20 and x1 = 10.
    // Further intersections keep it reversed, and pushPixelClip turns it into an empty clip.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Rounds the edges, not the size, so neighbours that share an edge share a pixel border. At scale
// 1.5 with no offset, x = 1 and w = 3 give 1.5 and 6, so the box runs from 2 to 6.
D2DCanvas::PixelBox D2DCanvas::snapped(const DevRect& r) const {
    // Whole device pixels: the clip is then a plain pixel region, never an antialiased mask.
    const double x0 = std::round(scale_ * (r.x + dx_)), y0 = std::round(scale_ * (r.y + dy_));
    const double x1 = std::round(scale_ * (r.x + r.w + dx_)), y1 = std::round(scale_ * (r.y + r.h + dy_));
    // Limits the box to the target. The min and max in the result put the corners in order for a
    // negative size.
    auto clampi = [](double v, uint32_t hi) { return int(std::clamp(v, 0.0, double(hi))); };
    return {clampi(std::min(x0, x1), width_), clampi(std::min(y0, y1), height_), clampi(std::max(x0, x1), width_),
            clampi(std::max(y0, y1), height_)};
}

void D2DCanvas::pushPixelClip(ID2D1RenderTarget* target, const PixelBox& box) {
    // The box is already in device pixels, so the drawing transform must not apply to it; it is
    // put back afterwards.
    target->SetTransform(D2D1::IdentityMatrix());
    target->PushAxisAlignedClip(D2D1::RectF(float(box.x0), float(box.y0), float(std::max(box.x0, box.x1)),
                                            float(std::max(box.y0, box.y1))),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    target->SetTransform(matrix());
}

void D2DCanvas::pushClip(DevRect r) {
    if (!ready()) return;
    Entry e;
    // The entry remembers the target it was pushed on, since a clip must be popped from that same
    // one.
    e.target = current_;
    e.savedClip = clip_;
    // Holds the intersection of all open clips, so a nested clip can narrow the area but not widen
    // it.
    clip_ = clip_.intersect(snapped(r));
    pushPixelClip(current_, clip_);
    stack_.push_back(e);
}

void D2DCanvas::popClip() {
    if (stack_.empty() || stack_.back().isLayer) {
        // A pop without its push, or across a group: the frame is broken; reported at its end.
        unbalanced_ = true;
        return;
    }
    popEntry();
}

std::unique_ptr<DeviceLayer> D2DCanvas::createLayer(unsigned long& code) {
    if (!target_) {
        code = kDeviceFailed;
        return nullptr;
    }
    auto layer = std::make_unique<D2DLayer>();
    HRESULT hr;
    if (groupsOnTargets()) {
        // Size in units and size in pixels are equal, which gives 96 DPI and one group pixel per
        // target pixel.
        hr = target_->CreateCompatibleRenderTarget(
            D2D1::SizeF(float(width_), float(height_)), D2D1::SizeU(width_, height_),
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
            D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &layer->target);
        if (SUCCEEDED(hr)) {
            layer->target->SetDpi(96, 96);
            // A group starts transparent, and sub-pixel text needs an opaque background.
            layer->target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
            layer->width = width_;
            layer->height = height_;
        }
    } else {
        // Without a size Direct2D sizes the layer itself when it is pushed.
        hr = target_->CreateLayer(nullptr, &layer->layer);
    }
    if (FAILED(hr)) {
        code = static_cast<unsigned long>(hr);
        return nullptr;
    }
    return layer;
}

void D2DCanvas::pushLayer(DeviceLayer& base, float opacity) {
    if (!ready()) return;
    // The layer must come from this canvas type and must not be pushed again while it is open: it
    // has one surface, which would be begun twice.
    auto& layer = static_cast<D2DLayer&>(base);
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    Entry e;
    e.isLayer = true;
    e.target = current_;
    e.opacity = opacity;
    e.savedClip = clip_;
    if (layer.layer) {
        // Drawing stays on the same target, and Direct2D blends the layer in at PopLayer. The
        // infinite bounds add no limit; clips already open still hold.
        current_->PushLayer(D2D1::LayerParameters(D2D1::InfiniteRect(), nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                  D2D1::IdentityMatrix(), opacity),
                            layer.layer.Get());
        e.systemLayer = true;
    } else if (layer.target && opacity < 1.0f) {
        // A fully opaque group looks exactly like drawing straight onto the parent.
        if (layer.width != width_ || layer.height != height_) {
            // The layer was made for another target size. If the new one cannot be made, the sizes
            // still differ and the block below is skipped.
            ComPtr<ID2D1BitmapRenderTarget> resized;
            if (SUCCEEDED(target_->CreateCompatibleRenderTarget(
                    D2D1::SizeF(float(width_), float(height_)), D2D1::SizeU(width_, height_),
                    D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                    D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &resized))) {
                resized->SetDpi(96, 96);
                resized->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
                layer.target = std::move(resized);
                layer.width = width_;
                layer.height = height_;
            }
        }
        if (layer.width == width_ && layer.height == height_) {
            ID2D1BitmapRenderTarget* group = layer.target.Get();
            // The group is a target of its own, with its own frame to begin and end.
            group->BeginDraw();
            group->SetTransform(D2D1::IdentityMatrix());
            // Clear obeys clips, so it comes before the clip is pushed; otherwise old pixels
            // outside it would stay.
            group->Clear(D2D1::ColorF(0, 0, 0, 0));
            // A clip belongs to the target it was pushed on, so the group needs its own copy of
            // the current one. A clip covering the whole target is left out.
            if (clip_.x0 > 0 || clip_.y0 > 0 || clip_.x1 < int(width_) || clip_.y1 < int(height_)) {
                pushPixelClip(group, clip_);
                e.groupClip = true;
            }
            group->SetTransform(matrix());
            e.group = &layer;
            // From here until popEntry all drawing lands in the group's bitmap.
            current_ = group;
        }
    }
    // Pushed even when no group was opened, so the matching popLayer finds its entry. The content
    // then goes straight to the parent.
    stack_.push_back(e);
}

void D2DCanvas::popLayer() {
    // Clips pushed inside the group and still open break the pairing; they go with it.
    if (stack_.empty()) {
        unbalanced_ = true;
        return;
    }
    // With no group on the stack this removes all open clips, and the frame is reported as
    // unbalanced.
    while (!stack_.empty() && !stack_.back().isLayer) {
        unbalanced_ = true;
        popEntry();
    }
    if (!stack_.empty()) popEntry();
}

void D2DCanvas::popEntry() {
    // Copied before the pop, because the reference would not survive it.
    Entry e = stack_.back();
    stack_.pop_back();
    clip_ = e.savedClip;
    if (!e.isLayer) {
        e.target->PopAxisAlignedClip();
        return;
    }
    if (e.systemLayer) {
        e.target->PopLayer();
        return;
    }
    // A group drawn straight onto its parent has nothing to close or copy.
    if (!e.group) return;
    ID2D1BitmapRenderTarget* group = e.group->target.Get();
    // Must come before EndDraw, which fails while a clip is still pushed.
    if (e.groupClip) group->PopAxisAlignedClip();
    const HRESULT hr = group->EndDraw();
    // The parent takes over before the result is checked, so later drawing does not go to a closed
    // group.
    current_ = e.target;
    if (FAILED(hr)) {
        // Keeps the first failure for endDraw; the frame itself goes on.
        if (SUCCEEDED(groupFailure_)) groupFailure_ = hr;
        return;
    }
    ComPtr<ID2D1Bitmap> picture;
    // A fully transparent group is closed but not copied.
    if (e.opacity > 0 && SUCCEEDED(group->GetBitmap(&picture))) {
        const D2D1_RECT_F all = D2D1::RectF(0, 0, float(width_), float(height_));
        // The group's pixels already carry the scale. The identity transform and nearest-neighbour
        // sampling copy them one to one, and the parent's own clips still apply.
        current_->SetTransform(D2D1::IdentityMatrix());
        current_->DrawBitmap(picture.Get(), all, e.opacity, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, all);
        current_->SetTransform(matrix());
    }
}

// Undoes the innermost entry first, so each group is drawn into a parent that is still open.
void D2DCanvas::popAll() {
    while (!stack_.empty()) popEntry();
    current_ = target_.Get();
    if (current_) current_->SetTransform(matrix());
}

// ---- Shapes ----

void D2DCanvas::clear(DevColor c) {
    if (!ready()) return;
    // Limited to the open clips, like any other drawing.
    current_->Clear(colorOf(c));
}

void D2DCanvas::fillRect(DevRect r, DevColor c) {
    if (!ready()) return;
    current_->FillRectangle(rectOf(r), brush(c));
}

void D2DCanvas::fillRoundRect(DevRect r, float radius, DevColor c) {
    if (!ready()) return;
    const D2D1_ROUNDED_RECT rr = roundedOf(r, radius);
    if (rr.radiusX > 0)
        current_->FillRoundedRectangle(rr, brush(c));
    else
        current_->FillRectangle(rr.rect, brush(c));
}

void D2DCanvas::strokeRoundRect(DevRect r, float radius, DevColor c, float width) {
    // Written as a negation so that a NaN width is refused as well. The other stroke calls do the
    // same.
    if (!ready() || !(width > 0)) return;
    const D2D1_ROUNDED_RECT rr = roundedOf(r, radius);
    if (rr.radiusX > 0)
        current_->DrawRoundedRectangle(rr, brush(c), width, resources_.stroke.Get());
    else
        current_->DrawRectangle(rr.rect, brush(c), width, resources_.stroke.Get());
}

void D2DCanvas::fillRoundRectLayers(const RoundRectLayer* layers, size_t count) {
    // Drawn in array order: the first is at the bottom.
    for (size_t i = 0; i < count; ++i) fillRoundRect(layers[i].rect, layers[i].radius, layers[i].color);
}

ComPtr<ID2D1GradientStopCollection> D2DCanvas::stopsOf(const GradientStop* stops, size_t count) {
    ComPtr<ID2D1GradientStopCollection> collection;
    // The array below holds 64 stops. More than that gives no collection, and the gradient is then
    // not drawn.
    if (!stops || count == 0 || count > 64) return collection;
    D2D1_GRADIENT_STOP s[64];
    for (size_t i = 0; i < count; ++i) s[i] = {stops[i].position, colorOf(stops[i].color)};
    if (FAILED(target_->CreateGradientStopCollection(s, UINT32(count), D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                     &collection)))
        collection.Reset();
    return collection;
}

// Takes w * h premultiplied words, row by row without gaps. placement maps picture pixels to the
// coordinates the shape is drawn in.
ComPtr<ID2D1BitmapBrush> D2DCanvas::pictureBrush(const std::vector<uint32_t>& px, uint32_t w, uint32_t h,
                                                 const D2D1_MATRIX_3X2_F& placement) {
    ComPtr<ID2D1BitmapBrush> fill;
    ComPtr<ID2D1Bitmap> picture;
    const auto props = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    if (FAILED(target_->CreateBitmap(D2D1::SizeU(w, h), px.data(), w * 4, props, &picture)) ||
        FAILED(target_->CreateBitmapBrush(picture.Get(),
                                          D2D1::BitmapBrushProperties(D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                                                      D2D1_BITMAP_INTERPOLATION_MODE_LINEAR),
                                          &fill))) {
        fill.Reset();
        return fill;
    }
    // Outside the picture the clamp modes repeat its border pixels, so a shape slightly larger
    // than the picture has no gap.
    fill->SetTransform(placement);
    return fill;
}

// Gives null when there is nothing to paint with, and the caller then draws nothing. The rectangle
// matters for the picture path alone.
ComPtr<ID2D1Brush> D2DCanvas::linearBrush(DevRect r, DevPoint from, DevPoint to, const GradientStop* stops,
                                          size_t count) {
    ComPtr<ID2D1Brush> result;
    if (!stops || count == 0) return result;
    if (gradientsFromSystem()) {
        ComPtr<ID2D1GradientStopCollection> collection = stopsOf(stops, count);
        ComPtr<ID2D1LinearGradientBrush> gradient;
        if (collection &&
            SUCCEEDED(target_->CreateLinearGradientBrush(
                D2D1::LinearGradientBrushProperties(D2D1::Point2F(from.x, from.y), D2D1::Point2F(to.x, to.y)),
                collection.Get(), &gradient)))
            result = gradient;
        return result;
    }
    // A picture of the gradient over the filled box, stretched onto it without rotation
    // (the one placement every Direct2D draws right). A gradient along one axis needs one
    // row or column of it.
    const D2D1_RECT_F box = rectOf(r);
    const float bw = box.right - box.left, bh = box.bottom - box.top;
    // An empty or NaN box has no picture, and the divisions below need a positive size.
    if (!(bw > 0) || !(bh > 0)) return result;
    const float dx = to.x - from.x, dy = to.y - from.y, len2 = dx * dx + dy * dy;
    // A box 100 wide at scale 2 gets 200 columns, and more than 512 are not made. A gradient
    // straight down has dx = 0 and needs a single column.
    const uint32_t w = dx == 0 ? 1 : uint32_t(std::clamp(std::ceil(bw * scale_), 1.0f, 512.0f));
    const uint32_t h = dy == 0 ? 1 : uint32_t(std::clamp(std::ceil(bh * scale_), 1.0f, 512.0f));
    constexpr int kTable = 1024;
    const std::vector<uint32_t> table = gradientTable(stops, count, kTable);
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float pxl = box.left + (float(x) + 0.5f) * bw / float(w);
            const float pyl = box.top + (float(y) + 0.5f) * bh / float(h);
            // Projects the pixel's centre onto the line between the two points. From x = 0 to x =
            // 100, a centre at 25 gives 2500 / 10000 = 0.25. Two equal points give 1, the end of
            // the table.
            float t = len2 > 0 ? ((pxl - from.x) * dx + (pyl - from.y) * dy) / len2 : 1.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            // t = 0.25 reads entry 256. The min is for t = 1, which would read entry 1024, one
            // past the end.
            px[size_t(y) * w + x] = table[std::min(size_t(t * kTable), size_t(kTable - 1))];
        }
    // The left factor applies first: picture pixels are stretched to the size of the box, then
    // moved to its corner.
    result = pictureBrush(px, w, h,
                          D2D1::Matrix3x2F::Scale(bw / float(w), bh / float(h)) *
                              D2D1::Matrix3x2F::Translation(box.left, box.top));
    return result;
}

ComPtr<ID2D1Brush> D2DCanvas::radialBrush(DevPoint centre, float radius, const GradientStop* stops, size_t count) {
    ComPtr<ID2D1Brush> result;
    // The radius must be positive, since it scales the picture below.
    if (!stops || count == 0 || !(radius > 0)) return result;
    if (gradientsFromSystem()) {
        ComPtr<ID2D1GradientStopCollection> collection = stopsOf(stops, count);
        ComPtr<ID2D1RadialGradientBrush> gradient;
        if (collection && SUCCEEDED(target_->CreateRadialGradientBrush(
                              D2D1::RadialGradientBrushProperties(D2D1::Point2F(centre.x, centre.y),
                                                                  D2D1::Point2F(0, 0), radius, radius),
                              collection.Get(), &gradient)))
            result = gradient;
        return result;
    }
    // A square picture of the disc, scaled onto it; its border already holds the last stop.
    constexpr uint32_t kSide = 128;
    constexpr int kTable = 1024;
    const std::vector<uint32_t> table = gradientTable(stops, count, kTable);
    std::vector<uint32_t> px(size_t(kSide) * kSide);
    const float half = kSide / 2.0f;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            // Offsets are measured in radii, from -1 to 1 across the picture, so their length is
            // the gradient position.
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            // The corners lie outside the circle and are held at 1.
            const float t = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            px[size_t(y) * kSide + x] = table[std::min(size_t(t * kTable), size_t(kTable - 1))];
        }
    // The picture spans the diameter: a radius of 32 gives 64 / 128 = 0.5 units per picture pixel.
    const float k = 2 * radius / kSide;
    result = pictureBrush(px, kSide, kSide,
                          D2D1::Matrix3x2F::Scale(k, k) *
                              D2D1::Matrix3x2F::Translation(centre.x - radius, centre.y - radius));
    return result;
}

void D2DCanvas::fillRoundRectLinear(DevRect r, float radius, DevPoint from, DevPoint to, const GradientStop* stops,
                                    size_t count) {
    if (!ready()) return;
    ComPtr<ID2D1Brush> gradient = linearBrush(r, from, to, stops, count);
    // Without a brush the shape is left out rather than filled with a plain colour.
    if (!gradient) return;
    const D2D1_ROUNDED_RECT rr = roundedOf(r, radius);
    if (rr.radiusX > 0)
        current_->FillRoundedRectangle(rr, gradient.Get());
    else
        current_->FillRectangle(rr.rect, gradient.Get());
}

void D2DCanvas::fillEllipse(DevPoint centre, float rx, float ry, DevColor c) {
    if (!ready() || !(rx > 0) || !(ry > 0)) return;
    current_->FillEllipse(D2D1::Ellipse(D2D1::Point2F(centre.x, centre.y), rx, ry), brush(c));
}

void D2DCanvas::strokeEllipse(DevPoint centre, float rx, float ry, DevColor c, float width) {
    if (!ready() || !(width > 0) || !(rx > 0) || !(ry > 0)) return;
    current_->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(centre.x, centre.y), rx, ry), brush(c), width,
                          resources_.stroke.Get());
}

void D2DCanvas::line(DevPoint from, DevPoint to, DevColor c, float width) {
    if (!ready() || !(width > 0)) return;
    current_->DrawLine(D2D1::Point2F(from.x, from.y), D2D1::Point2F(to.x, to.y), brush(c), width,
                       resources_.stroke.Get());
}

void D2DCanvas::fillDiscRadial(DevPoint centre, float radius, const GradientStop* stops, size_t count) {
    if (!ready() || !(radius > 0)) return;
    if (ComPtr<ID2D1Brush> gradient = radialBrush(centre, radius, stops, count))
        current_->FillEllipse(D2D1::Ellipse(D2D1::Point2F(centre.x, centre.y), radius, radius), gradient.Get());
}

// Fills the whole rectangle, not just the disc: beyond the radius the end of the gradient
// continues.
void D2DCanvas::fillRectRadial(DevRect r, DevPoint centre, float radius, const GradientStop* stops, size_t count) {
    if (!ready() || !(radius > 0)) return;
    if (ComPtr<ID2D1Brush> gradient = radialBrush(centre, radius, stops, count))
        current_->FillRectangle(rectOf(r), gradient.Get());
}

// ---- Paths ----

ComPtr<ID2D1PathGeometry> D2DCanvas::geometryOf(const DevPath& path) {
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    // An empty path or a failed call gives null, which fillPath and strokePath skip.
    if (path.commands.empty() || FAILED(resources_.factory->CreatePathGeometry(&geometry)) ||
        FAILED(geometry->Open(&sink))) {
        geometry.Reset();
        return geometry;
    }
    // Overlapping parts of an outline fill once (the non-zero rule).
    sink->SetFillMode(D2D1_FILL_MODE_WINDING);
    // open tells whether a figure has been begun in the sink. hasPoint tells whether start is
    // valid; it stays true after a Close.
    bool open = false, hasPoint = false;
    DevPoint start{}, last{};
    auto pt = [](DevPoint p) { return D2D1::Point2F(p.x, p.y); };
    // Begins a figure when none is open. After a Close it starts from the old first point; with no
    // point so far it starts at the given one.
    auto ensureFigure = [&](DevPoint at) {
        if (open) return;
        sink->BeginFigure(pt(hasPoint ? start : at), D2D1_FIGURE_BEGIN_FILLED);
        if (!hasPoint) start = at;
        last = start;
        open = hasPoint = true;
    };
    // Curves go in as short straight segments, at most 1.5 device pixels long (under a
    // quarter pixel from the true curve at icon sizes): some Direct2D versions (Wine's)
    // outline small curves with long spikes, and straight segments look the same everywhere.
    auto flatten = [&](DevPoint a, DevPoint b, DevPoint c, DevPoint d, bool cubic) {
        auto dist = [](DevPoint u, DevPoint v) { return std::hypot(v.x - u.x, v.y - u.y); };
        // The control polygon is at least as long as the curve, so its length is an upper bound
        // that costs little to compute.
        const float hull = cubic ? dist(a, b) + dist(b, c) + dist(c, d) : dist(a, b) + dist(b, c);
        // A polygon 30 units long at scale 2 is 60 pixels and gives 40 segments. The limits are 2
        // and 128.
        const int n = std::clamp(int(std::ceil(hull * scale_ / 1.5f)), 2, 128);
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n), u = 1 - t;
            DevPoint p;
            if (cubic) {
                p = {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                     u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
            } else {
                p = {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y};
            }
            // The last segment ends on the given end point itself, not on the computed one, so
            // rounding leaves no gap before the next command.
            sink->AddLine(pt(i == n ? (cubic ? d : c) : p));
        }
        last = cubic ? d : c;
    };
    for (const PathCommand& c : path.commands) {
        switch (c.kind) {
        case PathCommand::Move:
            // A sink allows one open figure at a time. An open end is still filled, but a stroke
            // gets no closing line.
            if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
            open = false;
            hasPoint = true;
            start = last = c.p[0];
            sink->BeginFigure(pt(start), D2D1_FIGURE_BEGIN_FILLED);
            open = true;
            break;
        case PathCommand::Line:
            // A segment without a start point starts there (as a move would).
            if (!hasPoint) {
                ensureFigure(c.p[0]);
                break;
            }
            ensureFigure(c.p[0]);
            sink->AddLine(pt(c.p[0]));
            last = c.p[0];
            break;
        case PathCommand::Quad: {
            // Must run before last is read, because it sets last when it begins a figure.
            ensureFigure(c.p[0]);
            const DevPoint a = last, q = c.p[0], e = c.p[1];
            // A quadratic curve has three points; the fourth argument is just a filler here.
            flatten(a, q, e, e, false);
            break;
        }
        case PathCommand::Cubic: {
            ensureFigure(c.p[0]);
            flatten(last, c.p[0], c.p[1], c.p[2], true);
            break;
        }
        case PathCommand::Close:
            // The next segment starts again from the figure's first point.
            if (open) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
            // start and hasPoint are kept, which lets ensureFigure resume from the first point.
            open = false;
            last = start;
            break;
        }
    }
    if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
    // The sink's drawing calls return nothing; an error in any of them shows up here and discards
    // the geometry.
    if (FAILED(sink->Close())) geometry.Reset();
    return geometry;
}

void D2DCanvas::fillPath(const DevPath& path, DevColor c) {
    if (!ready()) return;
    // The geometry is rebuilt for every call and not cached, so the path may change between calls.
    if (ComPtr<ID2D1PathGeometry> g = geometryOf(path)) current_->FillGeometry(g.Get(), brush(c));
}

void D2DCanvas::strokePath(const DevPath& path, DevColor c, float width) {
    if (!ready() || !(width > 0)) return;
    if (ComPtr<ID2D1PathGeometry> g = geometryOf(path))
        current_->DrawGeometry(g.Get(), brush(c), width, resources_.stroke.Get());
}

// ---- Text ----

void D2DCanvas::drawTextLayout(const TextLayout& layout, DevPoint origin, const DevRect& clip, bool clipToBox,
                               DevColor c) {
    if (!ready()) return;
    // The cast is unchecked: the layout must come from the DirectWrite text engine.
    const auto& dl = static_cast<const DWriteTextLayout&>(layout);
    if (!dl.layout()) return;
    if (clipToBox) {
        // This clip lasts for one call, so it stays off the stack and clip_ is left alone.
        // Intersecting keeps the text inside the open clips too.
        const PixelBox box = clip_.intersect(snapped(clip));
        pushPixelClip(current_, box);
    }
    current_->DrawTextLayout(D2D1::Point2F(origin.x, origin.y), dl.layout(), brush(c), D2D1_DRAW_TEXT_OPTIONS_NONE);
    if (clipToBox) current_->PopAxisAlignedClip();
}

// ---- Bitmaps ----

std::unique_ptr<DeviceBitmap> D2DCanvas::createBitmap(const DecodedImage& image) {
    // The count must match exactly, because CreateBitmap reads height rows of width * 4 bytes from
    // the buffer.
    if (!target_ || image.width == 0 || image.height == 0 || image.pixels.size() != size_t(image.width) * image.height)
        return nullptr;
    // Larger images are refused here; they are not scaled down.
    const UINT32 limit = target_->GetMaximumBitmapSize();
    if (image.width > limit || image.height > limit) return nullptr;
    ComPtr<ID2D1Bitmap> bitmap;
    const auto props = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
    // The words are handed over as they are, so the image must already be premultiplied BGRA.
    if (FAILED(target_->CreateBitmap(D2D1::SizeU(image.width, image.height), image.pixels.data(), image.width * 4, props,
                                     &bitmap)))
        return nullptr;
    return std::make_unique<D2DBitmap>(std::move(bitmap), image.width, image.height);
}

void D2DCanvas::drawBitmap(const DeviceBitmap& bitmap, DevRect dst, DevRect src, float opacity) {
    // Negative sizes are not mirrored: nothing is drawn for them, nor for empty ones.
    if (!ready() || opacity <= 0 || !(dst.w > 0) || !(dst.h > 0) || !(src.w > 0) || !(src.h > 0)) return;
    const auto& b = static_cast<const D2DBitmap&>(bitmap);
    current_->DrawBitmap(b.bitmap(), rectOf(dst), std::min(opacity, 1.0f), D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         rectOf(src));
}

void D2DCanvas::fillRoundRectBitmap(DevRect r, float radius, const DeviceBitmap& bitmap, float scale,
                                    DevPoint offset) {
    if (!ready() || !(scale > 0)) return;
    const auto& b = static_cast<const D2DBitmap&>(bitmap);
    ComPtr<ID2D1BitmapBrush> fill;
    if (FAILED(target_->CreateBitmapBrush(b.bitmap(),
                                          D2D1::BitmapBrushProperties(D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                                                      D2D1_BITMAP_INTERPOLATION_MODE_LINEAR),
                                          &fill)))
        return;
    // Picture pixel p lands at p * scale + offset: with scale 0.5 and offset 10, pixel 20 lies at
    // 20. Past the picture's edge its border pixels repeat.
    fill->SetTransform(D2D1::Matrix3x2F::Scale(scale, scale) * D2D1::Matrix3x2F::Translation(offset.x, offset.y));
    const D2D1_ROUNDED_RECT rr = roundedOf(r, radius);
    if (rr.radiusX > 0)
        current_->FillRoundedRectangle(rr, fill.Get());
    else
        current_->FillRectangle(rr.rect, fill.Get());
}

// ---- Read-back ----

// Window targets keep their pixels on the screen; only the offscreen device reads back.
bool D2DCanvas::readPixels(std::vector<uint32_t>&, uint32_t&, uint32_t&) { return false; }

// ---- Offscreen device ----

namespace {

// Draws into a bitmap in memory. readPixels returns frame_, a copy taken at the end of a frame, so
// drawing in progress does not show in it.
class OffscreenDevice : public D2DCanvas {
public:
    explicit OffscreenDevice(const D2DResources& resources) : D2DCanvas(resources), resources_(resources) {}

    unsigned long create(uint32_t w, uint32_t h) {
        ComPtr<IWICImagingFactory> wic = wicFactory();
        if (!wic) return kDeviceFailed;
        ComPtr<IWICBitmap> bitmap;
        HRESULT hr = wic->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap);
        // Running out of memory gets its own device code; other failures pass their HRESULT on.
        if (FAILED(hr)) return hr == E_OUTOFMEMORY ? kDeviceOutOfMemory : static_cast<unsigned long>(hr);
        ComPtr<ID2D1RenderTarget> target;
        hr = resources_.factory->CreateWicBitmapRenderTarget(
            bitmap.Get(),
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                                         96, 96),
            &target);
        if (FAILED(hr)) return static_cast<unsigned long>(hr);
        // A picture with transparent parts takes no sub-pixel text.
        target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        unsigned long code = kDeviceOk;
        if (!attach(std::move(target), w, h, code)) return code;
        bitmap_ = std::move(bitmap);
        // Opaque black until the first frame ends, so readPixels has a picture of the right size
        // from the start.
        frame_.assign(size_t(w) * h, 0xFF000000u);
        return kDeviceOk;
    }

    DeviceKind kind() const override { return DeviceKind::Offscreen; }

    unsigned long resize(uint32_t w, uint32_t h) override {
        // The same size keeps the target and the last picture.
        if (w == pixelWidth() && h == pixelHeight()) return kDeviceOk;
        // The same bounds as in createDevice, tested before anything is allocated.
        if (w == 0 || h == 0 || w > 32767 || h > 32767) return kDeviceOutOfMemory;
        // The old picture stays until the new one exists.
        OffscreenDevice next(resources_);
        const unsigned long code = next.create(w, h);
        if (code != kDeviceOk) return code;
        unsigned long ignored = 0;
        // Holds its own reference, so the target survives the detach of the temporary device
        // below.
        ComPtr<ID2D1RenderTarget> target(next.base());
        ComPtr<IWICBitmap> bitmap = next.bitmap_;
        next.detach();
        if (!attach(std::move(target), w, h, ignored)) return ignored;
        bitmap_ = std::move(bitmap);
        frame_.assign(size_t(w) * h, 0xFF000000u);
        return kDeviceOk;
    }

    bool readPixels(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) override {
        // Empty until create has succeeded.
        if (frame_.empty()) return false;
        argb = frame_;
        width = pixelWidth();
        height = pixelHeight();
        return true;
    }

protected:
    // The picture of the frame just ended, kept as opaque words (the offscreen image has
    // no use for its alpha: the window it stands for has none).
    void frameDone() override {
        // endDraw calls this after a successful EndDraw, when the drawing has reached the bitmap.
        const uint32_t w = pixelWidth(), h = pixelHeight();
        WICRect all{0, 0, int(w), int(h)};
        std::vector<uint32_t> px(size_t(w) * h);
        // A failed copy keeps the previous picture.
        if (FAILED(bitmap_->CopyPixels(&all, w * 4, UINT(px.size() * 4), reinterpret_cast<BYTE*>(px.data())))) return;
        for (uint32_t& p : px) p |= 0xFF000000u;
        frame_ = std::move(px);
    }

private:
    // Copied, not referenced: it holds its own references to the factory and stroke style.
    D2DResources resources_;
    ComPtr<IWICBitmap> bitmap_;
    std::vector<uint32_t> frame_;
};

// Stands in for a window's device factory: it makes offscreen devices whatever kind is asked for,
// and its client size is just a stored pair of numbers.
class OffscreenFactory : public OffscreenDeviceFactory {
public:
    OffscreenFactory(uint32_t w, uint32_t h) : w_(w), h_(h) {}
    std::unique_ptr<DrawDevice> createDevice(DeviceKind, uint32_t w, uint32_t h, unsigned long& code) override {
        // Made with the first device and shared by later ones. After a failure the next call tries
        // again.
        if (!resources_.factory && !resources_.create(code)) return nullptr;
        if (w == 0 || h == 0 || w > 32767 || h > 32767) {
            code = kDeviceOutOfMemory;
            return nullptr;
        }
        auto device = std::make_unique<OffscreenDevice>(resources_);
        code = device->create(w, h);
        if (code != kDeviceOk) return nullptr;
        return device;
    }
    void clientPixelSize(uint32_t& w, uint32_t& h) override {
        w = w_;
        h = h_;
    }
    // Existing devices do not follow; they change through their own resize.
    void setClientSize(uint32_t w, uint32_t h) override {
        w_ = w;
        h_ = h;
    }

private:
    D2DResources resources_;
    uint32_t w_, h_;
};

} // namespace
} // namespace platform::win32

namespace platform {

std::unique_ptr<OffscreenDeviceFactory> createOffscreenDeviceFactory(uint32_t width, uint32_t height) {
    return std::make_unique<win32::OffscreenFactory>(width, height);
}

bool writePngFile(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) {
    // Works on a copy, so the caller's pixels keep their alpha.
    std::vector<uint32_t> opaque(argb);
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    std::vector<uint8_t> bytes;
    // Encoded before the file is opened, so a failure here leaves an existing file untouched.
    if (!encodePng(opaque, width, height, bytes)) return false;
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    FILE* f = _wfopen(wide.c_str(), L"wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that it runs even after a failed write. Its result
    // counts because buffered bytes may be written just then.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace platform
