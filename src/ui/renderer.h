// Renderer: the one drawing object of the program. An immediate-mode layer through which
// every screen, widget, icon and overlay draws once per frame, in logical pixels. It owns
// the drawing device of the window and every device resource, recreates them after a
// lost device, a failed present or a change of render mode, and writes its diagnostic
// lines ("[RENDER]", "[RENDER-ERR]", "[RENDER-HB]") to the log.
//
// Index
//   Set-up ........ deviceFactory / textEngine, createTarget, setSoftwareMode, resize,
//                   releaseAll (renderer.cpp)
//   Frame ......... begin, end, translate, pushClip/popClip (renderer.cpp)
//   Shapes ........ fills, outlines, gradients, shadows, glows, opacity, spinner, paths
//                   (renderer.cpp)
//   Text .......... textFormat, drawText, measureText, ellipsize (renderer_text.cpp)
//   Fitting ....... fitText: a text shortened to the width it is drawn in (renderer_fit.cpp)
//   Images ........ decodeImage, drawImageCover, drawImageRounded (renderer_text.cpp)
//   Icons ......... drawIcon, fillTriangle, consoleSymbol, drawIllustration,
//                   drawHeaderBanner (renderer_icons.cpp)
//
// Set-up by the application object: deviceFactory = window->deviceFactory(); textEngine =
// platform::createTextEngine(); setSoftwareMode(true) when software rendering is wanted;
// resize(pixel size, DPI scale); then begin/draw/end once per frame, reading
// endDrawFailures after each end. releaseAll before the window goes: devices must not
// outlive it.
//
// Rules every drawing call keeps ("drawing never fails"): without a device it does
// nothing; a rectangle 0.5 pixels or thinner, or a fully transparent colour, draws
// nothing; rounded rectangles never get a corner radius above 6 logical pixels (nor above
// half their short side) — only drawImageRounded keeps the radius it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "ui/ui_kit.h"

// The 26 vector icons of Renderer::drawIcon; any other value draws nothing.
enum IconId : int {
    IconTv = 0,
    IconTag = 1,
    IconBurger = 2,
    IconDocument = 3,
    IconChart = 4,
    IconClock = 5,
    IconGrid = 6,
    IconBell = 7,
    IconSearch = 8,
    IconRefresh = 9,
    IconPerson = 10,
    IconSignOut = 11,
    IconChevronRight = 12,
    IconChevronLeft = 13,
    IconEye = 14,
    IconEyeOff = 15,
    IconLock = 16,
    IconCheck = 17,
    IconWarning = 18,
    IconBolt = 19,
    IconMoney = 20,
    IconBox = 21,
    IconPencil = 22,
    IconTrash = 23,
    IconMail = 24,
    IconChat = 25,
};
inline constexpr int kIconCount = 26;

// An outline for fillPath/strokePath, in logical pixels; built per call, never cached.
class Path {
public:
    Path& moveTo(Vec2 p);
    Path& lineTo(Vec2 p);
    Path& quadTo(Vec2 control, Vec2 end);
    Path& cubicTo(Vec2 c1, Vec2 c2, Vec2 end);
    Path& close();
    bool empty() const { return path.commands.empty(); }
    platform::DevPath path;
};

// One cached text format; the key is size (exact), weight, alignment code (0 left,
// 1 centre, 2 right) and wrap.
struct TextFormatEntry {
    float size = 0;
    int weight = 0;
    int align = 0;
    bool wrap = false;
    std::unique_ptr<platform::TextFormat> format;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Fields (public: the application object sets the factories up and reads the
    //      failure count after each frame) ----

    // Makes the drawing device of the window; set before the first target, released only
    // by releaseAll.
    std::unique_ptr<platform::DrawDeviceFactory> deviceFactory;
    // The drawing surface; none until createTarget succeeds and again after any failure
    // that drops it.
    std::unique_ptr<platform::DrawDevice> renderTarget;
    // Fonts, formats and layouts; independent of the target, so measuring works without it.
    std::shared_ptr<platform::TextEngine> textEngine;
    // One layer per opacity nesting depth, created on first need and reused every frame.
    std::vector<std::unique_ptr<platform::DeviceLayer>> layers;
    // One entry per pushOpacity not yet popped: true when a layer was pushed on the target.
    std::vector<bool> opacityStack;
    // Decoded images by caller-chosen key; they belong to the target that made them.
    std::map<std::string, std::unique_ptr<platform::DeviceBitmap>> imageCache;
    float logicalWidth = 0;
    float logicalHeight = 0;
    float dpiScale = 1;
    float timeSecondsValue = 0;
    // While set, timeSeconds stands still from frame to frame (the shell rests); once
    // cleared it goes on from where it stood instead of jumping ahead.
    bool timeHeld = false;
    bool wasHeld = false;
    // Moves timeSeconds on (begin does it as well); a frame that draws nothing calls it, so
    // the held spans are counted as they happen.
    void advanceTime();
    uint64_t heldMs = 0;
    uint64_t lastBeginTick = 0;
    bool softwareMode = false;
    // Failed presents in the current 60-second window, which began at failureWindowStart
    // (tick milliseconds; 0 = no window yet).
    int endDrawFailures = 0;
    uint64_t failureWindowStart = 0;
    std::vector<TextFormatEntry> textFormats;

    // Where the log lines go; logLine unless a test listens.
    std::function<void(const std::string&)> logSink;

    // ---- Set-up and frame ----
    bool createTarget(uint32_t pixelWidth, uint32_t pixelHeight);
    void setSoftwareMode(bool on);
    void resize(uint32_t pixelWidth, uint32_t pixelHeight, float dpiScale);
    void begin(Color clear);
    void end();
    void releaseAll();
    // Transform = DPI scale followed by a shift of (dx, dy) logical pixels; (0, 0)
    // restores the plain scale.
    void translate(float dx, float dy);
    float width() const { return logicalWidth; }
    float height() const { return logicalHeight; }
    float timeSeconds() const { return timeSecondsValue; }
    platform::DrawDevice* target() const { return renderTarget.get(); }

    // Axis-aligned clip for screens; pairs must nest inside opacity groups. Without a target
    // nothing is clipped on screen (and the matching pop then undoes nothing there), but the
    // clip still counts for hitRect.
    void pushClip(const Rect& r);
    void popClip();
    // The part of `drawn` (in the coordinates drawing uses now) that the clips in force let
    // show: the hit area to record for a button drawn there, so that a press can only reach
    // what the user sees. A rectangle that shows nowhere gives one that contains no point
    // (negative size). Every page records the rectangles its input tests through this.
    Rect hitRect(const Rect& drawn) const;

    // ---- Shapes ----
    void fillRect(const Rect& r, Color c);
    void fillRoundRect(const Rect& r, float radius, Color c);
    void strokeRoundRect(const Rect& r, float radius, Color c, float strokeWidth);
    void fillRoundRectGradient(const Rect& r, float radius, Color from, Color to, bool diagonal);
    void fillCircle(Vec2 centre, float radius, Color c);
    void strokeCircle(Vec2 centre, float radius, Color c, float strokeWidth);
    void line(Vec2 from, Vec2 to, Color c, float strokeWidth);
    void softShadow(const Rect& r, float radius, float intensity, float spread, float offsetY);
    // The same shadow for a body the caller fills opaque over `r` right after: what would
    // lie under the body's inside is not drawn (it is painted over anyway).
    void softShadowUnderOpaque(const Rect& r, float radius, float intensity, float spread, float offsetY);
    void glowCircle(Vec2 centre, float radius, Color c, float edgeAlpha);
    void glowRect(const Rect& r, Color c, float centreAlpha);
    void pushOpacity(float opacity);
    void popOpacity();
    void spinner(Vec2 centre, float radius, float phase, Color c);
    // Filled or outlined path (icons, illustrations); skips without a target, for an
    // empty path or a transparent colour.
    void fillPath(const Path& p, Color c);
    void strokePath(const Path& p, Color c, float strokeWidth);
    void clearImageCache();

    // ---- Text (renderer_text.cpp) ----
    const platform::TextFormat* textFormat(const TextStyle& s);
    void drawText(const std::wstring& text, const Rect& r, const TextStyle& s, Color c);
    Vec2 measureText(const std::wstring& text, const TextStyle& s, float maxWidth);
    // The width of one unwrapped line; 0 for an empty text.
    float textWidth(const std::wstring& text, const TextStyle& s);
    // The family every format uses, chosen the first time a format is made.
    static const std::string& fontFamily();

    // ---- Fitting (renderer_fit.cpp) ----
    // The text as one line in style `s` no wider than `maxWidth`: unchanged when it fits,
    // otherwise the longest run of whole characters that fits with a trailing "…" (blanks
    // before the "…" dropped), "…" alone when nothing more fits, and nothing when not even
    // that does. Names and labels drawn into a box pass through here, so a name of wide
    // letters is cut at the box's edge and one of narrow letters keeps what fits. Results
    // are kept by (text, size, weight, width), so calling it every frame costs one lookup.
    std::wstring fitText(const std::wstring& text, const TextStyle& s, float maxWidth);
    // head + tail in one line no wider than `maxWidth`, shortening only the head: a name
    // followed by figures ("Metode: …  •  Sisa: Rp 5.000") keeps its figures whole. A tail
    // that alone is too wide is fitted as it is, without the head.
    std::wstring fitTextBefore(const std::wstring& head, const std::wstring& tail, const TextStyle& s, float maxWidth);
    size_t fitCacheSize() const { return fitCache.size(); }

    // ---- Images (renderer_text.cpp) ----
    bool drawImageCover(const Rect& r, const std::string& key, const std::vector<uint8_t>& bytes, float opacity);
    bool drawImageRounded(const Rect& r, float radius, const std::string& key, const std::vector<uint8_t>& bytes);
    // Pixel size of the cached image (decoded on first use); false when it cannot be decoded.
    bool imageSize(const std::string& key, const std::vector<uint8_t>& bytes, float& width, float& height);

    // ---- Icons (renderer_icons.cpp) ----
    void drawIcon(IconId type, const Rect& r, Color c, float strokeWidth);
    // Four-pointed star with concave sides whose points lie `size` from `centre`.
    void fillTriangle(Vec2 centre, float size, Color c);
    // Outline of a controller face-button symbol: kind % 4 = 0 triangle, 1 circle,
    // 2 cross, anything else a square.
    void consoleSymbol(int kind, Vec2 centre, float size, Color c, float strokeWidth);
    // The dashboard's TV-and-controller picture fitted into `r` at animation time `t`.
    void drawIllustration(const Rect& r, float t);
    // The banner at the top of a page; `rightLimit` is where the right-hand decoration
    // must end (0 or less for the default).
    void drawHeaderBanner(const Rect& r, IconId icon, Color accent, const std::wstring& kicker,
                          const std::wstring& title, const std::wstring& description, float t, float rightLimit);

    // ---- Layout cache ----
    // Shaped text is kept by (text, style, width) so a frame does not shape unchanged
    // text again; entries unused for a few frames go at the end of a frame. Switching it
    // off (benchmarks) shapes every text anew.
    void setLayoutCacheEnabled(bool on);
    size_t layoutCacheSize() const { return layoutCache.size(); }

    // Frames presented by this process (every end() that found a target).
    static uint64_t frameCount();

private:
    struct LayoutKey {
        std::wstring text;
        uint32_t format = 0;  // index into textFormats
        float width = -1;     // -1 for layouts that do not wrap (their width does not matter)
        bool operator==(const LayoutKey& o) const {
            return format == o.format && width == o.width && text == o.text;
        }
    };
    struct LayoutKeyHash {
        size_t operator()(const LayoutKey& k) const;
    };
    struct CachedLayout {
        std::unique_ptr<platform::TextLayout> layout;
        uint64_t lastUsed = 0;
    };

    void log(const std::string& line);
    void dropDeviceResources();
    void releaseTextFormats();
    int textFormatIndex(const TextStyle& s);
    // A layout from the cache (or made now); `owner` keeps an uncached one alive.
    const platform::TextLayout* layoutFor(const std::wstring& text, int formatIndex, float width,
                                          std::unique_ptr<platform::TextLayout>& owner);
    const platform::DeviceBitmap* cachedImage(const Rect& r, const std::string& key, const std::vector<uint8_t>& bytes);
    void applyTransform();

    float translateX = 0;
    float translateY = 0;
    int clipDepth = 0;
    // The clips pushed in this frame, each already cut by the one below it, in window
    // coordinates (translation applied); kept with or without a target.
    std::vector<Rect> hitClips;
    bool layoutCacheEnabled = true;
    std::unordered_map<LayoutKey, CachedLayout, LayoutKeyHash> layoutCache;

    struct FitKey {
        std::wstring text;
        float size = 0;
        int weight = 0;
        float width = 0;
        bool operator==(const FitKey& o) const {
            return size == o.size && weight == o.weight && width == o.width && text == o.text;
        }
    };
    struct FitKeyHash {
        size_t operator()(const FitKey& k) const;
    };
    // Width of `text` measured in format `formatIndex` without storing the layout.
    float probeWidth(const std::wstring& text, int formatIndex);
    std::unordered_map<FitKey, std::wstring, FitKeyHash> fitCache;
    // The engine the kept results were measured with; another engine starts afresh.
    const platform::TextEngine* fitEngine = nullptr;
};

// An opacity layer for one block of drawing, popped at the end of the scope. A fully opaque
// block skips the layer (it would only cost a group the size of its clip), and so does a
// renderer without a target.
class ScopedOpacity {
public:
    ScopedOpacity(Renderer& r, float opacity) : r_(r), pushed_(opacity < 0.999f && r.target() != nullptr) {
        if (pushed_) r_.pushOpacity(opacity);
    }
    ~ScopedOpacity() {
        if (pushed_) r_.popOpacity();
    }
    ScopedOpacity(const ScopedOpacity&) = delete;
    ScopedOpacity& operator=(const ScopedOpacity&) = delete;

private:
    Renderer& r_;
    bool pushed_;
};

// Decodes image bytes (PNG, JPEG, WebP) into a bitmap of `target`; nullptr when the target,
// the data or the size is missing or the bytes are no picture we can read safely.
std::unique_ptr<platform::DeviceBitmap> decodeImage(platform::DrawDevice* target, const uint8_t* data, size_t size);

// The text shortened to at most n characters with a trailing "…" when it is longer and
// n > 3; otherwise unchanged. A count of characters says nothing about width: a text drawn
// into a box is shortened with Renderer::fitText instead.
std::wstring ellipsize(const std::wstring& text, size_t n);

// Shows the hand cursor or the arrow. The wanted state is shared by the whole process
// (starting as arrow); the system cursor is set only when it changes.
void setHandCursor(bool hand);
