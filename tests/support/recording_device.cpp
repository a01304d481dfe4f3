/*
 * Appends a DrawCall to `calls` for each drawing operation, through add, so a test can read back
 * what was asked for and in what order. beginDraw empties the record and endDraw closes the frame,
 * returning either a code scripted in the factory or a verdict on whether clips and layers were
 * balanced. The push and pop methods share openStack and unbalanced_ for that verdict. Device and
 * factory point at each other without owning, so a factory that is passed in must outlive its
 * devices.
 */
#include "support/recording_device.h"

#include "platform/text_engine.h"

namespace {
// Carries no state: pushLayer ignores which layer it gets, so createLayer only needs a non-null
// object to hand out.
class RecordingLayer : public platform::DeviceLayer {};
} // namespace

RecordingDevice::RecordingDevice(RecordingFactory* factory, platform::DeviceKind kind, uint32_t w, uint32_t h)
    : factory_(factory), kind_(kind), w_(w), h_(h) {}

RecordingDevice::~RecordingDevice() {
    // A replacement may be created before this device dies; the factory then already points at the
    // new one, and that pointer must survive.
    if (factory_ && factory_->device == this) factory_->device = nullptr;
}

DrawCall& RecordingDevice::add(const std::string& op) {
    calls.push_back(DrawCall{});
    calls.back().op = op;
    // The reference points into the vector, so it holds only until the next add, which may
    // reallocate. Callers fill it in first.
    return calls.back();
}

std::vector<DrawCall> RecordingDevice::named(const std::string& op) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

void RecordingDevice::beginDraw() {
    // Calls made between frames, such as resize or createBitmap, are dropped here too;
    // layersCreated and the transform carry over.
    calls.clear();
    openStack.clear();
    unbalanced_ = false;
    add("beginDraw");
}

unsigned long RecordingDevice::endDraw() {
    add("endDraw");
    // Worked out before the reset below. unbalanced_ remembers bad pops, while a non-empty
    // openStack means a push was left open.
    bool balanced = !unbalanced_ && openStack.empty();
    openStack.clear();
    unbalanced_ = false;
    // Each endDraw uses up one entry. A failure code hides the balance verdict, but a queued
    // kDeviceOk falls through to it.
    if (factory_ && !factory_->presentResults.empty()) {
        unsigned long code = factory_->presentResults.front();
        factory_->presentResults.pop_front();
        if (code != platform::kDeviceOk) return code;
    }
    return balanced ? platform::kDeviceOk : platform::kDeviceUnbalanced;
}

unsigned long RecordingDevice::resize(uint32_t w, uint32_t h) {
    add("resize").rect = {0, 0, float(w), float(h)};
    // Unlike presentResults, this code stays in force until the test changes it. A failed resize
    // is recorded but keeps the old size.
    if (factory_ && factory_->resizeResult != platform::kDeviceOk) return factory_->resizeResult;
    w_ = w;
    h_ = h;
    return platform::kDeviceOk;
}

// Not added to `calls`: only the latest values are kept, and recorded coordinates are the ones
// passed in, before any transform.
void RecordingDevice::setTransform(float s, float x, float y) {
    scale = s;
    dx = x;
    dy = y;
}

void RecordingDevice::clear(platform::DevColor c) { add("clear").color = c; }

void RecordingDevice::fillRect(platform::DevRect r, platform::DevColor c) {
    DrawCall& d = add("fillRect");
    d.rect = r;
    d.color = c;
}

void RecordingDevice::fillRoundRect(platform::DevRect r, float radius, platform::DevColor c) {
    DrawCall& d = add("fillRoundRect");
    d.rect = r;
    d.radius = radius;
    d.color = c;
}

void RecordingDevice::strokeRoundRect(platform::DevRect r, float radius, platform::DevColor c, float width) {
    DrawCall& d = add("strokeRoundRect");
    d.rect = r;
    d.radius = radius;
    d.color = c;
    d.width = width;
}

void RecordingDevice::fillRoundRectLinear(platform::DevRect r, float radius, platform::DevPoint from,
                                          platform::DevPoint to, const platform::GradientStop* stops, size_t count) {
    DrawCall& d = add("fillRoundRectLinear");
    d.rect = r;
    d.radius = radius;
    d.a = from;
    d.b = to;
    // Copied, so the caller's array need not outlive the call.
    d.stops.assign(stops, stops + count);
}

void RecordingDevice::fillRoundRectLayers(const platform::RoundRectLayer* layers, size_t count) {
    // The layer count is stored in `width`. Three layers give four entries: this one with width 3,
    // then three "fillRoundRect" entries that named("fillRoundRect") also finds.
    add("fillRoundRectLayers").width = static_cast<float>(count);
    for (size_t i = 0; i < count; ++i) fillRoundRect(layers[i].rect, layers[i].radius, layers[i].color);
}

// Only the horizontal radius is kept: radii 10 and 5 are recorded as radius 10.
void RecordingDevice::fillEllipse(platform::DevPoint centre, float rx, float, platform::DevColor c) {
    DrawCall& d = add("fillEllipse");
    d.a = centre;
    d.radius = rx;
    d.color = c;
}

void RecordingDevice::strokeEllipse(platform::DevPoint centre, float rx, float, platform::DevColor c, float width) {
    DrawCall& d = add("strokeEllipse");
    d.a = centre;
    d.radius = rx;
    d.color = c;
    d.width = width;
}

void RecordingDevice::line(platform::DevPoint from, platform::DevPoint to, platform::DevColor c, float width) {
    DrawCall& d = add("line");
    d.a = from;
    d.b = to;
    d.color = c;
    d.width = width;
}

void RecordingDevice::fillDiscRadial(platform::DevPoint centre, float radius, const platform::GradientStop* stops,
                                     size_t count) {
    DrawCall& d = add("fillDiscRadial");
    d.a = centre;
    d.radius = radius;
    d.stops.assign(stops, stops + count);
}

void RecordingDevice::fillRectRadial(platform::DevRect r, platform::DevPoint centre, float radius,
                                     const platform::GradientStop* stops, size_t count) {
    DrawCall& d = add("fillRectRadial");
    d.rect = r;
    d.a = centre;
    d.radius = radius;
    d.stops.assign(stops, stops + count);
}

// The path's geometry is not kept, only how it was painted.
void RecordingDevice::fillPath(const platform::DevPath&, platform::DevColor c) { add("fillPath").color = c; }

void RecordingDevice::strokePath(const platform::DevPath&, platform::DevColor c, float width) {
    DrawCall& d = add("strokePath");
    d.color = c;
    d.width = width;
}

std::unique_ptr<platform::DeviceLayer> RecordingDevice::createLayer(unsigned long& code) {
    add("createLayer");
    // The attempt is already recorded; layersCreated counts successes only.
    if (factory_ && factory_->layerResult != platform::kDeviceOk) {
        code = factory_->layerResult;
        return nullptr;
    }
    ++layersCreated;
    return std::make_unique<RecordingLayer>();
}

void RecordingDevice::pushLayer(platform::DeviceLayer&, float opacity) {
    add("pushLayer").opacity = opacity;
    openStack += 'L';
}

void RecordingDevice::popLayer() {
    add("popLayer");
    // Clips opened inside the layer are discarded and flagged. With "LC", both entries go and the
    // stack ends empty, yet endDraw still sees the frame as unbalanced.
    while (!openStack.empty() && openStack.back() == 'C') {
        unbalanced_ = true;
        openStack.pop_back();
    }
    if (openStack.empty())
        unbalanced_ = true;
    else
        openStack.pop_back();
}

void RecordingDevice::pushClip(platform::DevRect r) {
    add("pushClip").rect = r;
    openStack += 'C';
}

void RecordingDevice::popClip() {
    add("popClip");
    // On a mismatch the stack is left alone, so with "CL" the layer's own popLayer still finds its
    // 'L'.
    if (openStack.empty() || openStack.back() != 'C')
        unbalanced_ = true;
    else
        openStack.pop_back();
}

void RecordingDevice::drawTextLayout(const platform::TextLayout& layout, platform::DevPoint origin,
                                     const platform::DevRect& clip, bool clipToBox, platform::DevColor c) {
    DrawCall& d = add("drawTextLayout");
    d.a = origin;
    d.rect = clip;
    d.clipped = clipToBox;
    d.color = c;
    d.width = layout.width();
}

std::unique_ptr<platform::DeviceBitmap> RecordingDevice::createBitmap(const platform::DecodedImage& image) {
    add("createBitmap");
    // Must come before pixels[0] is read below, which needs at least one pixel.
    if (image.width == 0 || image.height == 0 || image.pixels.empty()) return nullptr;
    return std::make_unique<RecordingBitmap>(image.width, image.height, image.pixels[0]);
}

void RecordingDevice::drawBitmap(const platform::DeviceBitmap& bitmap, platform::DevRect dst, platform::DevRect src,
                                 float opacity) {
    DrawCall& d = add("drawBitmap");
    d.rect = dst;
    // `rect` holds the destination, so the source is split: its origin in `a`, its size in `b`.
    d.a = {src.x, src.y};
    d.b = {src.w, src.h};
    d.opacity = opacity;
    // The cast is unchecked, so the bitmap must be a RecordingBitmap, as createBitmap returns.
    d.bitmapTag = static_cast<const RecordingBitmap&>(bitmap).tag();
}

void RecordingDevice::fillRoundRectBitmap(platform::DevRect r, float radius, const platform::DeviceBitmap& bitmap,
                                          float scale, platform::DevPoint offset) {
    DrawCall& d = add("fillRoundRectBitmap");
    d.rect = r;
    d.radius = radius;
    d.width = scale;
    d.a = offset;
    d.bitmapTag = static_cast<const RecordingBitmap&>(bitmap).tag();
}

std::unique_ptr<platform::DrawDevice> RecordingFactory::createDevice(platform::DeviceKind kind, uint32_t w, uint32_t h,
                                                                     unsigned long& code) {
    // Noted before the outcome is known, so failed attempts appear in `requests` but not in
    // devicesMade.
    requests.push_back(kind);
    unsigned long result = kind == platform::DeviceKind::Hardware ? hardwareResult : softwareResult;
    if (result != platform::kDeviceOk) {
        code = result;
        return nullptr;
    }
    code = platform::kDeviceOk;
    ++devicesMade;
    auto d = std::make_unique<RecordingDevice>(this, kind, w, h);
    // Non-owning: the caller owns the device, and a later success overwrites this pointer.
    device = d.get();
    return d;
}
