// Cairo drawing for every real device, the offscreen device and its factory, and PNG
// output.
//
// Index
//   PixelBox
//   surface attachment, frame bracket, transform
//   clips and layers (the one push/pop stack)
//   shapes, paths, text, bitmaps
//   read-back
//   offscreen device + factory, writePngFile
#include "platform/linux/cairo_canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/image_codec.h"
#include "platform/linux/pango_text_engine.h"

namespace platform {

// Boxes that don't overlap give an inverted result, not a normalised one: {0,0,4,4} with {6,0,9,4}
// has x0 = 6 and x1 = 4. Callers therefore test empty() or clamp the size at zero, as applyClip
// does.
PixelBox PixelBox::intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// An empty side is left out of the union, because its corner coordinates mean nothing and would
// otherwise stretch the result towards them.
PixelBox PixelBox::unite(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

namespace {
constexpr double kPi = 3.14159265358979323846;

// A shape with a coordinate or size that is not a finite number draws nothing: Cairo would
// turn its context into an error state for good (so the next frames could not even be
// cleared), and the rasteriser's pixel bounds would be undefined.
bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// ---- Surface, frame, transform ----

CairoCanvas::~CairoCanvas() {
    // Detaching comes first because it pops open layers, which still draw into the attached
    // surface. The sprites belong to the canvas and outlive any attach or detach, so they are
    // released here.
    detach();
    for (ShadowSprite& sprite : sprites_) cairo_surface_destroy(sprite.surface);
}

// The surface is borrowed: whoever attaches it keeps ownership and must keep it alive until
// detach. The old surface is let go before the new one is checked, so a failed attach leaves the
// canvas detached, with cr_ null, and the drawing methods then return early. The scale and shift
// survive from one surface to the next.
bool CairoCanvas::attach(cairo_surface_t* surface) {
    detach();
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return false;
    }
    surface_ = surface;
    cr_ = cr;
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    prepareContext(cr_);
    clip_ = {0, 0, width_, height_};
    applyMatrix(cr_);
    return true;
}

// Open entries are unwound while cr_ still exists, since popping a clip restores its context and
// popping a layer composites into its parent. The surface itself is not destroyed here.
void CairoCanvas::detach() {
    while (!stack_.empty()) popEntry();
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    surface_ = nullptr;
    width_ = height_ = 0;
    clip_ = {};
}

// Takes the context as a parameter because each layer has a context of its own. Without the same
// settings there, a shape would change its look when a group becomes translucent.
void CairoCanvas::prepareContext(cairo_t* cr) const {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, 10.0);
    // Shapes are antialiased on a 4 x 4 grid per pixel: no eye tells it from the default at
    // interface sizes, and a frame of cards and outlines draws about a fifth faster. Text
    // keeps its own (grey, full-quality) antialiasing from the text engine's font options.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
}

// The shift is in layout units and is applied before the scale, so a point p lands at scale * (p +
// shift). With scale 1.5 and dx 10, x = 20 becomes 1.5 * 20 + 15 = 45 pixels.
void CairoCanvas::applyMatrix(cairo_t* cr) const {
    cairo_matrix_t m;
    cairo_matrix_init(&m, scale_, 0, 0, scale_, scale_ * dx_, scale_ * dy_);
    cairo_set_matrix(cr, &m);
}

// The box is already in device pixels, so the matrix is set to identity for the rectangle and put
// back afterwards. Cairo can only narrow a clip, so a caller that wants the old one back must save
// the context first. An inverted box becomes a zero-sized rectangle, which shuts out all drawing.
void CairoCanvas::applyClip(cairo_t* cr, const PixelBox& box) const {
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.x0, box.y0, std::max(0, box.x1 - box.x0), std::max(0, box.y1 - box.y0));
    cairo_clip(cr);
    applyMatrix(cr);
}

// Entries left over from an unfinished frame are popped before the context may be replaced,
// because their save and restore pairs belong to the old one.
void CairoCanvas::startFrame() {
    while (!stack_.empty()) popEntry();
    if (cr_ && cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        // A context in an error state ignores every later call: the window would keep the
        // old picture. A new one on the same surface draws again.
        std::fprintf(stderr, "[RENDER] cairo context error %s, context made again\n",
                     cairo_status_to_string(cairo_status(cr_)));
        // The new context is made before the old one goes, so that a failure here still leaves cr_
        // non-null and the next frame can try again.
        cairo_t* fresh = cairo_create(surface_);
        if (cairo_status(fresh) == CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr_);
            cr_ = fresh;
            prepareContext(cr_);
            applyMatrix(cr_);
        } else {
            cairo_destroy(fresh);
        }
    }
    unbalanced_ = false;
    clip_ = {0, 0, width_, height_};
    // clip_ mirrors Cairo's own clip and the rasterizer obeys only clip_, so both must go back to
    // the full surface together.
    if (cr_) cairo_reset_clip(cr_);
}

bool CairoCanvas::finishFrame() {
    // Read before the stack is unwound, as unwinding would hide what was left open. A pushClip
    // without its pop makes the result false, yet the picture is still completed and flushed.
    bool balanced = !unbalanced_ && stack_.empty();
    while (!stack_.empty()) popEntry();
    unbalanced_ = false;
    if (surface_) cairo_surface_flush(surface_);
    return balanced;
}

// Open layers draw through their own contexts and need the new matrix as well. Clip entries need
// nothing here: they share a context that is already covered, and popEntry sets the matrix again
// after its restore.
void CairoCanvas::setTransform(float scale, float dx, float dy) {
    scale_ = scale;
    dx_ = dx;
    dy_ = dy;
    if (cr_) applyMatrix(cr_);
    for (Entry& e : stack_)
        if (e.isLayer && e.cr) applyMatrix(e.cr);
}

// The corners are sorted, scaled, then padded in pixels and rounded outwards. With scale 2, no
// shift and pad 1, x from 10.3 to 20.2 gives 19.6 to 41.4, so pixels 19 to 42.
PixelBox CairoCanvas::toPixels(float x0, float y0, float x1, float y1, float pad) const {
    double ax = scale_ * (std::min(x0, x1) + dx_) - pad, bx = scale_ * (std::max(x0, x1) + dx_) + pad;
    double ay = scale_ * (std::min(y0, y1) + dy_) - pad, by = scale_ * (std::max(y0, y1) + dy_) + pad;
    // Clamped to one pixel beyond the surface while still a double, because converting a huge
    // value to int is undefined.
    auto clampi = [](double v, int hi) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(hi) + 1)); };
    return PixelBox{clampi(std::floor(ax), width_), clampi(std::floor(ay), height_), clampi(std::ceil(bx), width_),
                    clampi(std::ceil(by), height_)}
        .intersect(clip_);
}

// Bounds matter only while a layer is open, so the work is skipped otherwise. The extra pixel of
// padding takes in antialiased edges.
void CairoCanvas::touch(float x0, float y0, float x1, float y1, float pad) {
    if (!topLayer_) return;
    touchPixels(toPixels(x0, y0, x1, y1, pad + 1));
}

// popEntry composites and clears just the dirty box. A drawing method that reports too little
// would lose pixels from the group and leave them behind in the layer for its next use.
void CairoCanvas::touchPixels(PixelBox box) {
    if (topLayer_) topLayer_->dirty = topLayer_->dirty.unite(box.intersect(clip_));
}

// topLayer_ points at an element of stack_, so this must run after every push and pop or the
// pointer goes stale. Groups without their own context are passed over: what is drawn in them
// belongs to the next layer down.
void CairoCanvas::refreshTop() {
    topLayer_ = nullptr;
    topLayerCr_ = nullptr;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->isLayer && it->cr) {
            topLayer_ = &*it;
            topLayerCr_ = it->cr;
            return;
        }
    }
}

// ---- Clips and layers ----

void CairoCanvas::pushClip(DevRect r) {
    if (!cr_) return;
    // Snapped to whole pixels: a pixel-aligned clip is a cheap region clip in Cairo, not a mask.
    double x0 = std::round(scale_ * (r.x + dx_)), y0 = std::round(scale_ * (r.y + dy_));
    // The far edge is rounded by itself, not as the near edge plus a rounded width, so
    // neighbouring clips meet without gap or overlap. At scale 1, x = 0.4 with width 1.2 covers
    // pixels 0 to 2, and a neighbour starting at 1.6 begins at 2.
    double x1 = std::round(scale_ * (r.x + r.w + dx_)), y1 = std::round(scale_ * (r.y + r.h + dy_));
    auto clampi = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi))); };
    PixelBox box{clampi(std::min(x0, x1), width_), clampi(std::min(y0, y1), height_), clampi(std::max(x0, x1), width_),
                 clampi(std::max(y0, y1), height_)};
    Entry e;
    e.isLayer = false;
    // The context is stored in the entry because popEntry must restore exactly the one that was
    // saved here.
    e.cr = cr();
    // Taken before clip_ is narrowed, since popEntry puts this value back.
    e.savedClip = clip_;
    clip_ = clip_.intersect(box);
    // Must come before applyClip: the restore in popEntry is what undoes the narrowing on Cairo's
    // side.
    cairo_save(e.cr);
    applyClip(e.cr, clip_);
    stack_.push_back(e);
    refreshTop();
}

void CairoCanvas::popClip() {
    if (stack_.empty() || stack_.back().isLayer) {
        // A pop without its push, or across a layer: the frame is broken, as on any system
        // that checks push/pop pairs; it is reported at the end of the frame.
        unbalanced_ = true;
        return;
    }
    popEntry();
}

// A size of zero is raised to one pixel, so a layer can be made while no surface is attached;
// pushLayer then replaces its surface to fit the canvas. The code is written only on failure. A
// new image surface starts out transparent, which is the state that popEntry restores after each
// use.
std::unique_ptr<DeviceLayer> CairoCanvas::createLayer(unsigned long& code) {
    auto layer = std::make_unique<CairoLayer>();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width_, 1), std::max(height_, 1));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        code = kDeviceOutOfMemory;
        return nullptr;
    }
    layer->surface = s;
    layer->width = std::max(width_, 1);
    layer->height = std::max(height_, 1);
    return layer;
}

// The entry keeps a pointer to the layer, so the layer must live until the matching pop. An entry
// is pushed even when no layer surface is used, so that popLayer always finds its partner.
void CairoCanvas::pushLayer(DeviceLayer& base, float opacity) {
    if (!cr_) return;
    Entry e;
    e.isLayer = true;
    e.opacity = opacity;
    e.savedClip = clip_;
    // A fully opaque group looks exactly like drawing straight onto the parent.
    if (opacity < 1.0f) {
        auto& layer = static_cast<CairoLayer&>(base);
        // The canvas may have been resized since the layer was made. The old surface is given up
        // only once its replacement exists. If that fails, the size check below fails too and the
        // group is drawn straight onto the parent, without its opacity.
        if (layer.width != width_ || layer.height != height_) {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
            if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
                if (layer.surface) cairo_surface_destroy(layer.surface);
                layer.surface = s;
                layer.width = width_;
                layer.height = height_;
            } else {
                cairo_surface_destroy(s);
            }
        }
        if (layer.surface && layer.width == width_ && layer.height == height_) {
            cairo_t* lcr = cairo_create(layer.surface);
            prepareContext(lcr);
            // A new context has no clip of its own, so the clip in force outside the group is
            // carried over. This also sets the layer's matrix.
            applyClip(lcr, clip_);
            e.layer = &layer;
            e.cr = lcr;
        }
    }
    stack_.push_back(e);
    refreshTop();
}

void CairoCanvas::popLayer() {
    // Clips pushed inside the group and still open break the pairing; they go with it.
    if (stack_.empty()) {
        unbalanced_ = true;
        return;
    }
    // With no layer on the stack at all, this loop drops every open clip, and the frame is
    // reported as unbalanced.
    while (!stack_.empty() && !stack_.back().isLayer) {
        unbalanced_ = true;
        popEntry();
    }
    if (!stack_.empty()) popEntry();
}

// Undoes one push of either kind. The entry is copied because pop_back destroys it, and clip_ goes
// back to its value from before the push.
void CairoCanvas::popEntry() {
    Entry e = stack_.back();
    stack_.pop_back();
    clip_ = e.savedClip;
    if (!e.isLayer) {
        cairo_restore(e.cr);
        // The restore also brought back the matrix from the time of the push, and setTransform may
        // have been called since.
        applyMatrix(e.cr);
        refreshTop();
        return;
    }
    // Run before the group is composited, so that topLayer_ is already the parent when touchPixels
    // records the result.
    refreshTop();
    // The group had no surface of its own, so its shapes are already on the parent.
    if (!e.cr) return;
    PixelBox region = e.dirty.intersect({0, 0, width_, height_});
    if (!region.empty()) {
        // A group with opacity 0 skips the composite but still goes through the clearing below,
        // because its shapes were drawn into the layer.
        if (e.opacity > 0 && cr()) {
            cairo_t* parent = cr();
            cairo_save(parent);
            cairo_identity_matrix(parent);
            cairo_set_source_surface(parent, e.layer->surface, 0, 0);
            cairo_rectangle(parent, region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
            cairo_clip(parent);
            // The opacity is applied once to the finished group, not to each shape. Two
            // overlapping opaque shapes at 0.5 stay at 0.5 where they overlap, while drawing each
            // at 0.5 would give 0.75 there.
            cairo_paint_with_alpha(parent, e.opacity);
            cairo_restore(parent);
            // The parent may be a layer itself, and then it has to composite and clear these
            // pixels in its turn.
            touchPixels(region);
        }
        // Leave the layer transparent for its next use.
        cairo_reset_clip(e.cr);
        // The region is in device pixels, so the layer's scale and shift must not apply to it.
        cairo_identity_matrix(e.cr);
        cairo_set_operator(e.cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(e.cr, region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
        cairo_fill(e.cr);
    }
    cairo_destroy(e.cr);
}

// ---- Shapes ----

void CairoCanvas::setColor(DevColor c) { cairo_set_source_rgba(cr(), c.r, c.g, c.b, c.a); }

void CairoCanvas::clear(DevColor c) {
    if (!cr_) return;
    cairo_t* cr = this->cr();
    cairo_save(cr);
    // The colour replaces what is there instead of blending with it, so clearing with a
    // transparent colour really empties the pixels. The current clip still limits it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_paint(cr);
    cairo_restore(cr);
    touchPixels(clip_);
}

void CairoCanvas::roundRectPath(DevRect r, float radius) { roundRectPath(cr(), r, radius); }

void CairoCanvas::roundRectPath(cairo_t* cr, DevRect r, float radius) {
    // Geometry alone limits the radius to half the short side; the 6-pixel rule is the
    // Renderer's.
    double rad = std::min({static_cast<double>(radius), r.w / 2.0, r.h / 2.0});
    // A 40 x 10 box with radius 8 gets min(8, 20, 5) = 5. The test is negated so that a NaN
    // radius, like a negative one, ends up as a plain rectangle.
    if (!(rad > 0.01)) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        return;
    }
    double x = r.x, y = r.y, w = r.w, h = r.h;
    // Keeps the first arc from being joined by a line to an earlier point. drawRings relies on
    // this when it puts two boxes into one path.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner, and Cairo adds the straight side between
    // each arc and the next.
    cairo_arc(cr, x + w - rad, y + rad, rad, -kPi / 2, 0);
    cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, kPi / 2);
    cairo_arc(cr, x + rad, y + h - rad, rad, kPi / 2, kPi);
    cairo_arc(cr, x + rad, y + rad, rad, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Gives the rasterizer direct access to the pixels of the innermost layer, or of the main surface
// if none is open. False means there is nothing to draw on, for example under an empty clip. After
// drawing, the caller must pass the same surface to rasterDone.
bool CairoCanvas::rasterTarget(raster::Target& t, cairo_surface_t*& s) {
    s = topLayer_ ? topLayer_->layer->surface : surface_;
    if (!s || clip_.empty()) return false;
    // Pending Cairo drawing has to reach the memory before it is read or written directly.
    cairo_surface_flush(s);
    t.data = cairo_image_surface_get_data(s);
    t.stride = cairo_image_surface_get_stride(s);
    t.width = cairo_image_surface_get_width(s);
    t.height = cairo_image_surface_get_height(s);
    // The rasterizer doesn't see Cairo's clip, so the clip box is passed along, limited to the
    // real size of the buffer.
    t.clipX0 = std::max(clip_.x0, 0);
    t.clipY0 = std::max(clip_.y0, 0);
    t.clipX1 = std::min(clip_.x1, t.width);
    t.clipY1 = std::min(clip_.y1, t.height);
    return t.data != nullptr;
}

// Cairo has to be told which pixels changed behind its back, and an open layer has to add them to
// its dirty box. An empty box means that nothing was written.
void CairoCanvas::rasterDone(cairo_surface_t* s, raster::Box box) {
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;
    cairo_surface_mark_dirty_rectangle(s, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    touchPixels({box.x0, box.y0, box.x1, box.y1});
}

// Shared by fills and outlines: a stroke width of 0 means fill. Sizes are given in layout units
// and scaled here, because the rasterizer works in device pixels.
void CairoCanvas::rasterRoundRect(DevRect r, float radius, float strokeWidth, const raster::Paint& paint) {
    if (!finite({r.x, r.y, r.w, r.h, radius, strokeWidth})) return;
    raster::Target t;
    cairo_surface_t* s = nullptr;
    if (!rasterTarget(t, s)) return;
    float x0 = X(r.x), x1 = X(r.x + r.w), y0 = Y(r.y), y1 = Y(r.y + r.h);
    // A negative width or height puts the corners in reverse order, so they are sorted before the
    // call.
    rasterDone(s, raster::roundRect(t, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                                    radius * scale_, strokeWidth * scale_, paint));
}

// Solid boxes, rounded boxes and their outlines are most of a frame's shapes: they go
// through the analytic rasterizer too (Cairo's general path filler costs several times
// more for the same edges). The device transform is a scale and a shift, so boxes stay
// axis-aligned in device pixels.
void CairoCanvas::fillRect(DevRect r, DevColor c) {
    if (!cr_ || !finite({r.x, r.y, r.w, r.h})) return;
    raster::Target t;
    cairo_surface_t* s = nullptr;
    if (!rasterTarget(t, s)) return;
    float x0 = X(r.x), x1 = X(r.x + r.w), y0 = Y(r.y), y1 = Y(r.y + r.h);
    rasterDone(s, raster::rect(t, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                               raster::Paint::solid(c)));
}

void CairoCanvas::fillRoundRect(DevRect r, float radius, DevColor c) {
    if (!cr_) return;
    // The limit is in device pixels. A NaN radius fails the comparison and gives square corners,
    // while an infinite one goes on and is rejected by rasterRoundRect.
    if (!(radius * scale_ > 0.01f)) {
        fillRect(r, c);
        return;
    }
    rasterRoundRect(r, radius, 0, raster::Paint::solid(c));
}

void CairoCanvas::strokeRoundRect(DevRect r, float radius, DevColor c, float width) {
    // Besides negative and NaN widths this must stop a width of 0, which rasterRoundRect would
    // take as a request to fill the box.
    if (!cr_ || !(width > 0)) return;
    rasterRoundRect(r, std::max(radius, 0.0f), width, raster::Paint::solid(c));
}

namespace {
bool inside(const DevRect& a, const DevRect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}
} // namespace

// Layers of one colour that nest are drawn as rings, each with the alpha of all the
// layers over it composited: the same picture, with each pixel written once.
void CairoCanvas::drawRings(cairo_t* cr, const RoundRectLayer* layers, size_t count) {
    // With two nested outlines in one path, the even-odd rule fills only the band between them.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    float keep = 1;  // how much of the background the layers so far let through
    for (size_t i = 0; i < count; ++i) {
        // For alphas 0.2 and 0.5 from the outside in, keep goes to 0.8 and then 0.4, so the outer
        // ring is drawn with alpha 0.2 and the inner area with 0.6, the same as stacking the two.
        keep *= 1 - std::clamp(layers[i].color.a, 0.0f, 1.0f);
        roundRectPath(cr, layers[i].rect, layers[i].radius);
        // The next layer's outline cuts the hole. The last layer has none after it and is filled
        // whole.
        if (i + 1 < count) roundRectPath(cr, layers[i + 1].rect, layers[i + 1].radius);
        const DevColor& c = layers[i].color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1 - keep);
        cairo_fill(cr);
    }
    // Back to Cairo's default, which the other shapes on this context are filled with.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The returned surface belongs to the cache and may be evicted by a later call, so it must be used
// at once and not destroyed. Null tells the caller to draw the rings directly.
cairo_surface_t* CairoCanvas::shadowSprite(const std::vector<float>& key, const RoundRectLayer* layers, size_t count,
                                           float originX, float originY, int w, int h) {
    ++spriteClock_;
    size_t hash = key.size();
    for (float f : key) {
        uint32_t bits;
        // The bits are hashed, so 0.0 and -0.0 differ here although they compare equal. That can
        // cost a second sprite but can't pick a wrong one, since a match also needs equal keys.
        std::memcpy(&bits, &f, sizeof bits);
        hash = (hash ^ bits) * 0x100000001B3ull;
    }
    for (ShadowSprite& sprite : sprites_) {
        if (sprite.hash == hash && sprite.key == key) {
            sprite.lastUse = spriteClock_;
            return sprite.surface;
        }
    }
    // A shadow gets its sprite the second time it is asked for: one that changes every
    // frame (a card lifting, a dialog fading in) is drawn directly instead of filling the
    // cache with sprites used once.
    if (std::find(spriteCandidates_.begin(), spriteCandidates_.end(), hash) == spriteCandidates_.end()) {
        // The list is in order of arrival, so this forgets the older half. A forgotten shadow just
        // needs one more request before it gets a sprite.
        if (spriteCandidates_.size() >= 256) spriteCandidates_.erase(spriteCandidates_.begin(), spriteCandidates_.begin() + 128);
        spriteCandidates_.push_back(hash);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // Sprite pixels = device pixels, the first layer's corner at (originX, originY).
    cairo_matrix_t m;
    // The shift cancels the rectangle's own position: with scale 2, x = 10 and originX 0.25, the
    // corner lands at 20 + 0.25 - 20 = 0.25.
    cairo_matrix_init(&m, scale_, 0, 0, scale_, originX - scale_ * layers[0].rect.x, originY - scale_ * layers[0].rect.y);
    cairo_set_matrix(cr, &m);
    drawRings(cr, layers, count);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // Old sprites go once the cache passes its budget (60 floor plan cards at every
    // fraction of a pixel stay well inside it).
    const size_t kBudget = 12u << 20;
    size_t bytes = static_cast<size_t>(w) * h * 4;
    // A sprite may be larger than the whole budget: 4 million pixels take 16,000,000 bytes against
    // 12,582,912. The test for an empty cache ends the loop then, and the sprite is kept alone
    // until the next one is built.
    while (!sprites_.empty() && (spriteBytes_ + bytes > kBudget || sprites_.size() >= 96)) {
        auto oldest = std::min_element(sprites_.begin(), sprites_.end(),
                                       [](const ShadowSprite& a, const ShadowSprite& b) { return a.lastUse < b.lastUse; });
        spriteBytes_ -= oldest->bytes;
        cairo_surface_destroy(oldest->surface);
        sprites_.erase(oldest);
    }
    // Added after the eviction, so the new sprite can't be chosen as the oldest.
    sprites_.push_back({key, hash, surface, bytes, spriteClock_});
    spriteBytes_ += bytes;
    return surface;
}

void CairoCanvas::fillRoundRectLayers(const RoundRectLayer* layers, size_t count) {
    if (!cr_ || count == 0) return;
    // Rings need one colour throughout and each box inside the one before it. A single layer
    // passes without any check and is drawn as one filled box.
    bool rings = true;
    for (size_t i = 1; i < count && rings; ++i) {
        const DevColor& a = layers[i].color;
        const DevColor& b = layers[0].color;
        rings = a.r == b.r && a.g == b.g && a.b == b.b && inside(layers[i].rect, layers[i - 1].rect);
    }
    if (!rings) {
        // Blended one over the other in the order given, so the last layer ends up on top.
        for (size_t i = 0; i < count; ++i) fillRoundRect(layers[i].rect, layers[i].radius, layers[i].color);
        return;
    }
    const DevRect& outer = layers[0].rect;
    // drawRings doesn't report its bounds, so they are recorded here. The first box covers all the
    // others because they nest.
    touch(outer.x, outer.y, outer.x + outer.w, outer.y + outer.h, 0);
    float x0 = X(outer.x), y0 = Y(outer.y);
    // The position is split into a whole pixel, where the sprite is placed, and a fraction, which
    // is drawn into it. For x0 = 10.3, ix is 10 and fx is round(2.4) / 8 = 0.25.
    float ix = std::floor(x0), iy = std::floor(y0);
    // Positions are kept to 1/8 pixel, which no eye can tell from exact.
    float fx = std::round((x0 - ix) * 8) / 8, fy = std::round((y0 - iy) * 8) / 8;
    // With fx = 0.25 and a width of 20 pixels this is 21 + 1 = 22; the spare pixel leaves room at
    // the far edge.
    int w = static_cast<int>(std::ceil(fx + outer.w * scale_)) + 1;
    int h = static_cast<int>(std::ceil(fy + outer.h * scale_)) + 1;
    // Very large shadows are drawn directly each time instead of filling the cache. The product is
    // taken in double because it could overflow an int.
    if (w <= 0 || h <= 0 || static_cast<double>(w) * h > 4e6) {
        drawRings(cr(), layers, count);
        return;
    }
    std::vector<float> key;
    key.reserve(4 + count * 8);
    key.insert(key.end(), {static_cast<float>(count), fx, fy, scale_});
    for (size_t i = 0; i < count; ++i) {
        const RoundRectLayer& l = layers[i];
        // Positions are relative to the first box, so a shadow that moves by whole pixels finds
        // the same sprite again.
        key.insert(key.end(), {l.rect.x - outer.x, l.rect.y - outer.y, l.rect.w, l.rect.h, l.radius, l.color.r,
                               l.color.g, l.color.b, l.color.a});
    }
    cairo_surface_t* sprite = shadowSprite(key, layers, count, fx, fy, w, h);
    if (!sprite) {
        drawRings(cr(), layers, count);
        return;
    }
    // Composited by the rasterizer (the same sums as Cairo's source-over at a whole-pixel
    // offset, without a path and a clip set up per shadow).
    raster::Target t;
    cairo_surface_t* s = nullptr;
    if (rasterTarget(t, s)) {
        rasterDone(s, raster::image(t, cairo_image_surface_get_data(sprite), cairo_image_surface_get_stride(sprite),
                                    static_cast<int>(ix), static_cast<int>(iy), cairo_image_surface_get_width(sprite),
                                    cairo_image_surface_get_height(sprite)));
        return;
    }
    // Reached when rasterTarget refuses, for example under an empty clip. The matrix is identity
    // because sprite pixels are already device pixels.
    cairo_t* cr = this->cr();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, sprite, ix, iy);
    cairo_rectangle(cr, ix, iy, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CairoCanvas::fillRoundRectLinear(DevRect r, float radius, DevPoint from, DevPoint to,
                                      const GradientStop* stops, size_t count) {
    // Only the gradient's end points are checked here; rasterRoundRect checks the box and the
    // radius.
    if (!cr_ || !finite({from.x, from.y, to.x, to.y})) return;
    rasterRoundRect(r, radius, 0, raster::Paint::linear(X(from.x), Y(from.y), X(to.x), Y(to.y), stops, count));
}

void CairoCanvas::fillEllipse(DevPoint centre, float rx, float ry, DevColor c) {
    // A flat ellipse covers nothing (and would make Cairo's scale singular).
    if (!cr_ || !finite({centre.x, centre.y, rx, ry}) || !(rx > 0) || !(ry > 0)) return;
    if (rx == ry) {
        // A circle is a square with fully rounded corners.
        rasterRoundRect({centre.x - rx, centre.y - rx, 2 * rx, 2 * rx}, rx, 0, raster::Paint::solid(c));
        return;
    }
    cairo_t* cr = this->cr();
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path isn't part of the saved state: the restore drops the shift and scale but keeps the
    // ellipse they shaped.
    cairo_restore(cr);
    setColor(c);
    cairo_fill(cr);
    touch(centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry, 0);
}

void CairoCanvas::strokeEllipse(DevPoint centre, float rx, float ry, DevColor c, float width) {
    if (!cr_ || !(width > 0) || !finite({centre.x, centre.y, rx, ry, width}) || !(rx > 0) || !(ry > 0)) return;
    if (rx == ry) {
        rasterRoundRect({centre.x - rx, centre.y - rx, 2 * rx, 2 * rx}, rx, width, raster::Paint::solid(c));
        return;
    }
    cairo_t* cr = this->cr();
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);  // the outline's width is not scaled with the ellipse
    setColor(c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // The outline reaches half its width outwards, so a full width of padding is more than enough.
    touch(centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry, width * scale_);
}

void CairoCanvas::line(DevPoint from, DevPoint to, DevColor c, float width) {
    if (!cr_ || !(width > 0) || !finite({from.x, from.y, to.x, to.y, width})) return;
    raster::Target t;
    cairo_surface_t* s = nullptr;
    if (!rasterTarget(t, s)) return;
    rasterDone(s, raster::segment(t, X(from.x), Y(from.y), X(to.x), Y(to.y), width * scale_,
                                  raster::Paint::solid(c).color));
}

void CairoCanvas::fillDiscRadial(DevPoint centre, float radius, const GradientStop* stops, size_t count) {
    if (!cr_ || !finite({centre.x, centre.y, radius})) return;
    // The square around the circle, with the gradient ending at the rim: centre 10 and radius 4
    // cover 6 to 14.
    rasterRoundRect({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, radius, 0,
                    raster::Paint::radial(X(centre.x), Y(centre.y), radius * scale_, stops, count));
}

void CairoCanvas::fillRectRadial(DevRect r, DevPoint centre, float radius, const GradientStop* stops, size_t count) {
    if (!cr_ || !finite({r.x, r.y, r.w, r.h, centre.x, centre.y, radius})) return;
    raster::Target t;
    cairo_surface_t* s = nullptr;
    if (!rasterTarget(t, s)) return;
    float x0 = X(r.x), x1 = X(r.x + r.w), y0 = Y(r.y), y1 = Y(r.y + r.h);
    rasterDone(s, raster::rect(t, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                               raster::Paint::radial(X(centre.x), Y(centre.y), radius * scale_, stops, count)));
}

// Leaves the path on the context for the caller to fill or stroke, and reports its bounds to an
// open layer. Control points count towards the bounds: a curve stays within the hull of its
// points, so the box may be too large but not too small.
void CairoCanvas::buildPath(const DevPath& path) {
    cairo_t* cr = this->cr();
    DevPoint current{}, start{};
    // Starts inverted, so that the first point sets all four sides. A path without points stays
    // inverted and is not reported at the end.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    auto grow = [&](DevPoint p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    cairo_new_path(cr);
    for (const PathCommand& c : path.commands) {
        switch (c.kind) {
        case PathCommand::Move:
            cairo_move_to(cr, c.p[0].x, c.p[0].y);
            current = start = c.p[0];
            grow(c.p[0]);
            break;
        case PathCommand::Line:
            cairo_line_to(cr, c.p[0].x, c.p[0].y);
            current = c.p[0];
            grow(c.p[0]);
            break;
        case PathCommand::Quad: {
            // A quadratic segment is the cubic with both controls 2/3 of the way to its control.
            DevPoint q = c.p[0], e = c.p[1];
            // From 0 through control 3 to 6, the cubic's controls are 0 + 2/3 * 3 = 2 and 6 - 2/3
            // * 3 = 4.
            cairo_curve_to(cr, current.x + 2.0 / 3 * (q.x - current.x), current.y + 2.0 / 3 * (q.y - current.y),
                           e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y), e.x, e.y);
            current = e;
            grow(q);
            grow(e);
            break;
        }
        case PathCommand::Cubic:
            cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
            current = c.p[2];
            grow(c.p[0]);
            grow(c.p[1]);
            grow(c.p[2]);
            break;
        case PathCommand::Close:
            cairo_close_path(cr);
            // Closing moves Cairo's current point back to the start of the figure, and a quadratic
            // segment that follows is computed from there.
            current = start;
            break;
        }
    }
    if (x0 <= x1) touch(x0, y0, x1, y1, 0);
}

void CairoCanvas::fillPath(const DevPath& path, DevColor c) {
    if (!cr_) return;
    buildPath(path);
    setColor(c);
    cairo_fill(cr());
}

void CairoCanvas::strokePath(const DevPath& path, DevColor c, float width) {
    if (!cr_) return;
    buildPath(path);
    // The outline reaches half its width (more at joins) beyond the points.
    if (topLayer_) {
        double x0, y0, x1, y1;
        // Has to be read before the stroke, which uses up the path. The extents are in layout
        // units, as touch expects, while the padding is in pixels.
        cairo_path_extents(cr(), &x0, &y0, &x1, &y1);
        touch(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
              width * scale_ * 2);
    }
    setColor(c);
    cairo_set_line_width(cr(), width);
    cairo_stroke(cr());
}

// ---- Text ----

void CairoCanvas::drawTextLayout(const TextLayout& layout, DevPoint origin, const DevRect& clip, bool clipToBox,
                                 DevColor c) {
    if (!cr_) return;
    const auto& pl = static_cast<const PangoTextLayout&>(layout);
    cairo_t* cr = this->cr();
    // clip_ is narrowed along with Cairo's clip while the text is drawn, so that touch doesn't
    // report ink which the box cut off.
    PixelBox saved = clip_;
    if (clipToBox) {
        cairo_save(cr);
        double x0 = std::round(scale_ * (clip.x + dx_)), y0 = std::round(scale_ * (clip.y + dy_));
        double x1 = std::round(scale_ * (clip.x + clip.w + dx_)), y1 = std::round(scale_ * (clip.y + clip.h + dy_));
        PixelBox box{static_cast<int>(std::max(x0, -1.0)), static_cast<int>(std::max(y0, -1.0)),
                     static_cast<int>(std::min(x1, width_ + 1.0)), static_cast<int>(std::min(y1, height_ + 1.0))};
        clip_ = clip_.intersect(box);
        applyClip(cr, clip_);
    }
    // Pango places the layout's top left corner at the current point, not its baseline.
    cairo_move_to(cr, origin.x, origin.y);
    setColor(c);
    pango_cairo_show_layout(cr, pl.layout());
    // The layout's glyphs leave a current point behind; the next shape must not join it.
    cairo_new_path(cr);
    // The ink bounds are used because glyphs can reach outside their layout box. This must come
    // before clip_ is put back.
    touch(origin.x + pl.inkLeft(), origin.y + pl.inkTop(), origin.x + pl.inkRight(), origin.y + pl.inkBottom(), 1);
    if (clipToBox) {
        cairo_restore(cr);
        applyMatrix(cr);
        clip_ = saved;
    }
}

// ---- Bitmaps ----

std::unique_ptr<DeviceBitmap> CairoCanvas::createBitmap(const DecodedImage& image) {
    // The row copies below rely on the pixel count matching the size; a mismatch would read past
    // the end of the image.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                                    static_cast<int>(image.height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Copied row by row, because Cairo's stride may be longer than width * 4. The values are not
    // converted, so they must already be premultiplied ARGB in native byte order.
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, image.pixels.data() + static_cast<size_t>(y) * image.width,
                    image.width * 4);
    cairo_surface_mark_dirty(s);
    return std::make_unique<CairoBitmap>(s, image.width, image.height);
}

void CairoCanvas::drawBitmap(const DeviceBitmap& bitmap, DevRect dst, DevRect src, float opacity) {
    if (!cr_ || opacity <= 0 || !(dst.w > 0) || !(dst.h > 0) || !(src.w > 0) || !(src.h > 0)) return;
    const auto& b = static_cast<const CairoBitmap&>(bitmap);
    cairo_t* cr = this->cr();
    // Device pixels per source pixel, taken from the axis that shrinks more, so that sourceFor can
    // choose a reduced copy.
    double factor = std::min(dst.w * scale_ / src.w, dst.h * scale_ / src.h);
    double kx = 1, ky = 1;
    cairo_surface_t* source = b.sourceFor(factor, kx, ky);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
    double sx = src.w / dst.w, sy = src.h / dst.h;
    cairo_matrix_t m;
    // A pattern matrix maps from the drawing to the source. With src from 10 to 210 and dst from
    // 100 to 150, sx is 4: x = 100 gives 400 - 390 = 10 and x = 150 gives 210. kx and ky then
    // convert to the pixels of the reduced copy.
    cairo_matrix_init(&m, sx * kx, 0, 0, sy * ky, (src.x - dst.x * sx) * kx, (src.y - dst.y * sy) * ky);
    cairo_pattern_set_matrix(p, &m);
    // Repeats the edge pixels outwards; otherwise the bilinear filter would mix transparency into
    // the bitmap's borders.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, dst.x, dst.y, dst.w, dst.h);
    if (opacity >= 1) {
        cairo_fill(cr);
    } else {
        // cairo_fill takes no opacity, so the rectangle becomes a temporary clip and the source is
        // painted through it.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(p);
    touch(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, 0);
}

void CairoCanvas::fillRoundRectBitmap(DevRect r, float radius, const DeviceBitmap& bitmap, float scale,
                                      DevPoint offset) {
    if (!cr_ || !(scale > 0)) return;
    const auto& b = static_cast<const CairoBitmap&>(bitmap);
    cairo_t* cr = this->cr();
    double kx = 1, ky = 1;
    cairo_surface_t* source = b.sourceFor(scale * scale_, kx, ky);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
    cairo_matrix_t m;
    // The bitmap's origin lies at offset in layout coordinates, not relative to r, and one bitmap
    // pixel covers scale units. With scale 2 and offset 10, x = 30 shows bitmap pixel (30 - 10) /
    // 2 = 10.
    cairo_matrix_init(&m, kx / scale, 0, 0, ky / scale, -offset.x * kx / scale, -offset.y * ky / scale);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    roundRectPath(r, radius);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    touch(r.x, r.y, r.x + r.w, r.y + r.h, 0);
}

// Below a factor of 0.75 a smaller copy is made and kept. The bilinear filter used by the draw
// calls reads only neighbouring pixels and would skip detail in a strong reduction. The result
// stays owned by the bitmap, and the two ratios convert full-size coordinates into those of the
// returned surface.
cairo_surface_t* CairoBitmap::sourceFor(double factor, double& relativeX, double& relativeY) const {
    relativeX = relativeY = 1;
    if (!(factor < 0.75) || !(factor > 0)) return surface_;
    int rw = std::max(1, static_cast<int>(std::ceil(w_ * factor)));
    int rh = std::max(1, static_cast<int>(std::ceil(h_ * factor)));
    // One copy is kept at a time, so drawing the same bitmap at two reduced sizes in turn rebuilds
    // it on every change.
    if (!reduced_ || rw != reducedW_ || rh != reducedH_) {
        if (reduced_) cairo_surface_destroy(reduced_);
        reduced_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rw, rh);
        if (cairo_surface_status(reduced_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(reduced_);
            reduced_ = nullptr;
            // Both ratios are still 1 here, which fits the full-size surface.
            return surface_;
        }
        cairo_t* cr = cairo_create(reduced_);
        cairo_scale(cr, static_cast<double>(rw) / w_, static_cast<double>(rh) / h_);
        cairo_set_source_surface(cr, surface_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(reduced_);
        reducedW_ = rw;
        reducedH_ = rh;
    }
    // Computed from the rounded size, not from the factor: 100 pixels at 0.333 become 34, so the
    // ratio is 0.34.
    relativeX = static_cast<double>(rw) / w_;
    relativeY = static_cast<double>(rh) / h_;
    return reduced_;
}

// ---- Read-back ----

bool CairoCanvas::readPixels(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) {
    if (!surface_) return false;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    if (!data) return false;
    int stride = cairo_image_surface_get_stride(surface_);
    // The top byte of an RGB24 pixel is undefined in Cairo, so it is set to full alpha for the
    // result.
    bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
    width = static_cast<uint32_t>(width_);
    height = static_cast<uint32_t>(height_);
    argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint32_t* out = argb.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) out[x] = opaque ? (row[x] | 0xFF000000u) : row[x];
    }
    return true;
}

// ---- Offscreen device ----

namespace {

class OffscreenDevice : public CairoCanvas {
public:
    // Detached while the surface is still alive, because unwinding open layers draws into it.
    ~OffscreenDevice() override {
        detach();
        if (own_) cairo_surface_destroy(own_);
    }
    bool create(uint32_t w, uint32_t h) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || !attach(s)) {
            cairo_surface_destroy(s);
            return false;
        }
        // attach has already moved the canvas to the new surface, so nothing draws into the old
        // one any more. On failure above, own_ is kept but the canvas is left detached, which
        // resize has to repair.
        if (own_) cairo_surface_destroy(own_);
        own_ = s;
        return true;
    }
    DeviceKind kind() const override { return DeviceKind::Offscreen; }
    void beginDraw() override { startFrame(); }
    unsigned long endDraw() override { return finishFrame() ? kDeviceOk : kDeviceUnbalanced; }
    // The new surface starts blank; the old picture isn't copied over. An unchanged size keeps the
    // picture as it is.
    unsigned long resize(uint32_t w, uint32_t h) override {
        if (w == pixelWidth() && h == pixelHeight()) return kDeviceOk;
        cairo_surface_t* old = own_;
        // Cleared so that create doesn't destroy the old surface, which is needed again if the new
        // one can't be made.
        own_ = nullptr;
        if (!create(w, h)) {
            // Keep drawing on the old picture rather than on nothing.
            own_ = old;
            attach(old);
            return kDeviceOutOfMemory;
        }
        cairo_surface_destroy(old);
        return kDeviceOk;
    }

private:
    cairo_surface_t* own_ = nullptr;
};

class OffscreenFactory : public OffscreenDeviceFactory {
public:
    OffscreenFactory(uint32_t w, uint32_t h) : w_(w), h_(h) {}
    std::unique_ptr<DrawDevice> createDevice(DeviceKind, uint32_t w, uint32_t h, unsigned long& code) override {
        auto device = std::make_unique<OffscreenDevice>();
        // The kind asked for is ignored. A size of zero or above 32767 is reported with the same
        // code as a failed allocation.
        if (w == 0 || h == 0 || w > 32767 || h > 32767 || !device->create(w, h)) {
            code = kDeviceOutOfMemory;
            return nullptr;
        }
        code = kDeviceOk;
        return device;
    }
    void clientPixelSize(uint32_t& w, uint32_t& h) override {
        w = w_;
        h = h_;
    }
    // Changes only the size that clientPixelSize reports; devices already created keep theirs
    // until resize is called.
    void setClientSize(uint32_t w, uint32_t h) override {
        w_ = w;
        h_ = h;
    }

private:
    uint32_t w_, h_;
};

} // namespace

std::unique_ptr<OffscreenDeviceFactory> createOffscreenDeviceFactory(uint32_t width, uint32_t height) {
    return std::make_unique<OffscreenFactory>(width, height);
}

bool writePngFile(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) {
    // Works on a copy, so the caller's pixels keep their alpha while the file is written fully
    // opaque.
    std::vector<uint32_t> opaque(argb);
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    std::vector<uint8_t> bytes;
    if (!encodePng(opaque, width, height, bytes)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write. Its result counts because
    // buffered data may only reach the disk at that point. After a failure, a partial file can
    // remain at the path.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace platform
