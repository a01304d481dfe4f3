// Renderer text and images: the text-format cache, drawing and measuring text through
// cached shaped layouts, ellipsizing, and the keyed cache of decoded pictures.
//
// Index
//   font family choice
//   textFormat, layout cache
//   drawText, measureText, ellipsize
//   decodeImage, image cache, drawImageCover, drawImageRounded
#include <cmath>

#include "foundation/utf.h"
#include "platform/image_codec.h"
#include "ui/renderer.h"

namespace {

// Chosen once per process, the first time a format is made.
bool gFamilyChosen = false;
std::string gFamily;

const char* const kFamilyPreference[] = {"Segoe UI Variable Text", "Segoe UI", "Inter"};
const char* const kLastResortFamily = "Noto Sans";
const char* const kLocale = "id-ID";

int alignCode(const TextStyle& s) { return s.center ? 1 : (s.right ? 2 : 0); }

platform::TextAlign alignOf(int code) {
    return code == 1 ? platform::TextAlign::Center : (code == 2 ? platform::TextAlign::Trailing : platform::TextAlign::Leading);
}

// Entries unused for a few frames leave at the end of each frame; this bound only matters
// when one frame shapes an enormous number of different texts.
constexpr size_t kLayoutCacheLimit = 20000;

} // namespace

const std::string& Renderer::fontFamily() { return gFamily; }

// ---- Formats and layouts ----

int Renderer::textFormatIndex(const TextStyle& s) {
    int align = alignCode(s);
    for (size_t i = 0; i < textFormats.size(); ++i) {
        const TextFormatEntry& e = textFormats[i];
        if (e.size == s.size && e.weight == s.weight && e.align == align && e.wrap == s.wrap) return static_cast<int>(i);
    }
    if (!textEngine) return -1;
    if (!gFamilyChosen) {
        gFamilyChosen = true;
        gFamily = kLastResortFamily;
        for (const char* family : kFamilyPreference) {
            if (textEngine->hasFamily(family)) {
                gFamily = family;
                break;
            }
        }
    }
    auto format = textEngine->createFormat(gFamily, s.size, s.weight, alignOf(align), s.wrap, kLocale);
    if (!format && gFamily != kLastResortFamily)
        format = textEngine->createFormat(kLastResortFamily, s.size, s.weight, alignOf(align), s.wrap, kLocale);
    if (!format) return -1;
    TextFormatEntry entry;
    entry.size = s.size;
    entry.weight = s.weight;
    entry.align = align;
    entry.wrap = s.wrap;
    entry.format = std::move(format);
    textFormats.push_back(std::move(entry));
    return static_cast<int>(textFormats.size() - 1);
}

const platform::TextFormat* Renderer::textFormat(const TextStyle& s) {
    int i = textFormatIndex(s);
    return i < 0 ? nullptr : textFormats[i].format.get();
}

size_t Renderer::LayoutKeyHash::operator()(const LayoutKey& k) const {
    size_t h = std::hash<std::wstring>()(k.text);
    h ^= std::hash<uint32_t>()(k.format) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<float>()(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void Renderer::setLayoutCacheEnabled(bool on) {
    layoutCacheEnabled = on;
    if (!on) layoutCache.clear();
}

const platform::TextLayout* Renderer::layoutFor(const std::wstring& text, int formatIndex, float width,
                                                std::unique_ptr<platform::TextLayout>& owner) {
    const platform::TextFormat& format = *textFormats[formatIndex].format;
    if (!layoutCacheEnabled) {
        owner = textEngine->createLayout(toUtf8(text), format, width);
        return owner.get();
    }
    LayoutKey key{text, static_cast<uint32_t>(formatIndex), width};
    auto it = layoutCache.find(key);
    if (it != layoutCache.end()) {
        it->second.lastUsed = frameCount();
        return it->second.layout.get();
    }
    auto layout = textEngine->createLayout(toUtf8(text), format, width);
    if (!layout) return nullptr;
    if (layoutCache.size() >= kLayoutCacheLimit) layoutCache.clear();
    CachedLayout& slot = layoutCache[std::move(key)];
    slot.layout = std::move(layout);
    slot.lastUsed = frameCount();
    return slot.layout.get();
}

// ---- Drawing and measuring ----

void Renderer::drawText(const std::wstring& text, const Rect& r, const TextStyle& s, Color c) {
    if (!renderTarget || text.empty() || c.a <= 0) return;
    int fi = textFormatIndex(s);
    if (fi < 0) return;
    // Text is clipped to its box, so an empty box shows nothing, and neither does a box
    // outside the clip (a pixel's margin for the clip's snapping to whole pixels).
    if (!(r.w > 0) || !(r.h > 0)) return;
    if (!hitClips.empty()) {
        const Rect shown = Rect(r.x + translateX - 1, r.y + translateY - 1, r.w + 2, r.h + 2).intersect(hitClips.back());
        if (!(shown.w > 0) || !(shown.h > 0)) return;
    }
    const TextFormatEntry& entry = textFormats[fi];
    std::unique_ptr<platform::TextLayout> owner;
    const platform::TextLayout* layout = layoutFor(text, fi, entry.wrap ? r.w : -1.0f, owner);
    if (!layout) return;

    // Wrapped text is aligned inside its width by the layout; a single-line layout is as
    // wide as its text and is placed here. Both are centred vertically.
    float x = r.x;
    if (!entry.wrap) {
        if (entry.align == 1)
            x += (r.w - layout->width()) / 2;
        else if (entry.align == 2)
            x += r.w - layout->width();
    }
    float y = r.y + (r.h - layout->height()) / 2;
    bool inside = x + layout->inkLeft() >= r.x && y + layout->inkTop() >= r.y &&
                  x + layout->inkRight() <= r.x + r.w && y + layout->inkBottom() <= r.y + r.h;
    renderTarget->drawTextLayout(*layout, {x, y}, {r.x, r.y, r.w, r.h}, !inside, {c.r, c.g, c.b, c.a});
}

Vec2 Renderer::measureText(const std::wstring& text, const TextStyle& s, float maxWidth) {
    Vec2 fallback{0, 1.4f * s.size};
    if (!textEngine || text.empty()) return fallback;
    int fi = textFormatIndex(s);
    if (fi < 0) return fallback;
    std::unique_ptr<platform::TextLayout> owner;
    const platform::TextLayout* layout = layoutFor(text, fi, textFormats[fi].wrap ? maxWidth : -1.0f, owner);
    if (!layout) return fallback;
    return {layout->width(), layout->height()};
}

float Renderer::textWidth(const std::wstring& text, const TextStyle& s) {
    return text.empty() ? 0.0f : measureText(text, s, 10000.0f).x;
}

std::wstring ellipsize(const std::wstring& text, size_t n) {
    if (text.size() > n && n > 3) return firstUnits(text, n - 1) + L"\u2026";
    return text;
}

// ---- Images ----

std::unique_ptr<platform::DeviceBitmap> decodeImage(platform::DrawDevice* target, const uint8_t* data, size_t size) {
    if (!target || !data || size == 0) return nullptr;
    platform::DecodedImage image;
    if (platform::decodeImageBytes(data, size, image) != platform::DecodeStatus::Ok) return nullptr;
    return target->createBitmap(image);
}

const platform::DeviceBitmap* Renderer::cachedImage(const Rect& r, const std::string& key,
                                                    const std::vector<uint8_t>& bytes) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || key.empty() || bytes.empty()) return nullptr;
    auto it = imageCache.find(key);
    if (it == imageCache.end()) {
        // A failed decode caches nothing, so the next call tries the bytes again.
        auto bitmap = decodeImage(renderTarget.get(), bytes.data(), bytes.size());
        if (!bitmap) return nullptr;
        it = imageCache.emplace(key, std::move(bitmap)).first;
    }
    const platform::DeviceBitmap* bitmap = it->second.get();
    if (bitmap->width() == 0 || bitmap->height() == 0) return nullptr;
    return bitmap;
}

bool Renderer::drawImageCover(const Rect& r, const std::string& key, const std::vector<uint8_t>& bytes, float opacity) {
    const platform::DeviceBitmap* bitmap = cachedImage(r, key, bytes);
    if (!bitmap) return false;
    float iw = static_cast<float>(bitmap->width());
    float ih = static_cast<float>(bitmap->height());
    float s = std::fmax(r.h / ih, r.w / iw);
    float sw = std::fmin(r.w / s, iw);
    float sh = std::fmin(r.h / s, ih);
    renderTarget->drawBitmap(*bitmap, {r.x, r.y, r.w, r.h}, {(iw - sw) / 2, (ih - sh) / 2, sw, sh}, opacity);
    return true;
}

bool Renderer::imageSize(const std::string& key, const std::vector<uint8_t>& bytes, float& width, float& height) {
    const platform::DeviceBitmap* bitmap = cachedImage(Rect(0, 0, 1, 1), key, bytes);
    if (!bitmap) return false;
    width = static_cast<float>(bitmap->width());
    height = static_cast<float>(bitmap->height());
    return true;
}

bool Renderer::drawImageRounded(const Rect& r, float radius, const std::string& key, const std::vector<uint8_t>& bytes) {
    const platform::DeviceBitmap* bitmap = cachedImage(r, key, bytes);
    if (!bitmap) return false;
    float iw = static_cast<float>(bitmap->width());
    float ih = static_cast<float>(bitmap->height());
    float s = std::fmax(r.h / ih, r.w / iw);
    platform::DevPoint offset{r.x - (s * iw - r.w) / 2, r.y - (s * ih - r.h) / 2};
    // The radius is the caller's, not limited to 6: photos keep the corners they ask for.
    renderTarget->fillRoundRectBitmap({r.x, r.y, r.w, r.h}, radius, *bitmap, s, offset);
    return true;
}
