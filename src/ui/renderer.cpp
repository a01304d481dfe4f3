// Renderer: device and frame lifecycle, shape primitives, opacity groups and the render
// log lines. Text and images live in renderer_text.cpp, icons in renderer_icons.cpp.
//
// Index
//   log formatting helpers
//   Path
//   set-up: createTarget, setSoftwareMode, resize, releaseAll
//   frame: begin, end, translate, clips
//   shapes: rectangles, gradients, circles, lines, shadow, glows, opacity, spinner, paths
//   cursor
#include "ui/renderer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/storage.h"
#include "ui/hit_areas.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/ui_kit.h"

namespace {

// Process-wide values: the origin of the frame clock, the frame counter and the time of
// the last heartbeat line.
bool gClockStarted = false;
// Set from the tick of the first advanceTime call in the process, so every renderer measures its
// time from the same instant.
uint64_t gClockOrigin = 0;
// Doubles as the age stamp for cached layouts: end() compares it with each entry's lastUsed.
uint64_t gFrameCounter = 0;
bool gHeartbeatStarted = false;
uint64_t gLastHeartbeat = 0;

// Numbers in log lines never depend on the process locale.
std::string fixed(double v, int decimals) {
    // A value whose fixed notation needs more than 64 characters makes to_chars report an error,
    // and the log then shows "?" instead of cut digits. fixed(1.5, 2) gives "1.50".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return "?";
    return std::string(buf, res.ptr);
}

std::string hex8(unsigned long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08lX", v);
    return buf;
}

std::string num(uint64_t v) { return std::to_string(v); }

platform::DevColor dev(Color c) { return {c.r, c.g, c.b, c.a}; }
platform::DevRect dev(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
platform::DevPoint dev(Vec2 p) { return {p.x, p.y}; }

// Corner radius of every rounded primitive: at most 6 logical pixels, at most half the
// short side, never negative.
float cappedRadius(float radius, float w, float h) {
    // The caps run in sequence, so the smallest wins: radius 10 on an 8 x 40 rectangle goes to 6,
    // then to 4. A negative side would pull the radius below zero, which the last line turns into
    // 0.
    float r = radius;
    if (r > 6) r = 6;
    if (r > w / 2) r = w / 2;
    if (r > h / 2) r = h / 2;
    return r < 0 ? 0 : r;
}

} // namespace

// ---- Path ----

Path& Path::moveTo(Vec2 p) {
    // Each command has three point slots; a move or line fills the first, a quad two, a cubic
    // three, and the rest stay zero.
    path.commands.push_back({platform::PathCommand::Move, {dev(p), {}, {}}});
    return *this;
}
Path& Path::lineTo(Vec2 p) {
    path.commands.push_back({platform::PathCommand::Line, {dev(p), {}, {}}});
    return *this;
}
Path& Path::quadTo(Vec2 control, Vec2 end) {
    path.commands.push_back({platform::PathCommand::Quad, {dev(control), dev(end), {}}});
    return *this;
}
Path& Path::cubicTo(Vec2 c1, Vec2 c2, Vec2 end) {
    path.commands.push_back({platform::PathCommand::Cubic, {dev(c1), dev(c2), dev(end)}});
    return *this;
}
Path& Path::close() {
    path.commands.push_back({platform::PathCommand::Close, {}});
    return *this;
}

// ---- Set-up ----

Renderer::Renderer() : logSink([](const std::string& line) { logLine(line); }) {}

Renderer::~Renderer() = default;

uint64_t Renderer::frameCount() { return gFrameCounter; }

void Renderer::log(const std::string& line) {
    if (logSink) logSink(line);
}

// Everything that belongs to the target: cached images, layers, the opacity stack and the
// target itself.
void Renderer::dropDeviceResources() {
    // Bitmaps and layers come from the target, so they go before it. Zeroing clipDepth makes later
    // popClip calls for clips of the old target harmless. Text formats stay, since they do not
    // depend on the target.
    clearImageCache();
    layers.clear();
    opacityStack.clear();
    clipDepth = 0;
    renderTarget.reset();
}

void Renderer::releaseTextFormats() {
    // Layout keys hold an index into textFormats, so the two must be emptied together; otherwise
    // an old layout could be found under an index that now means another format.
    layoutCache.clear();
    textFormats.clear();
}

bool Renderer::createTarget(uint32_t pixelWidth, uint32_t pixelHeight) {
    // Checked before anything is dropped, so a call without a factory leaves the present target as
    // it was.
    if (!deviceFactory) return false;
    dropDeviceResources();

    unsigned long code = platform::kDeviceOk;
    auto kind = softwareMode ? platform::DeviceKind::Software : platform::DeviceKind::Hardware;
    renderTarget = deviceFactory->createDevice(kind, pixelWidth, pixelHeight, code);
    if (!renderTarget && !softwareMode) {
        log("[RENDER-ERR] hardware target gagal hr=" + hex8(code) + ", coba software");
        // The switch is lasting: later targets are made in software at once, without trying
        // hardware again, until setSoftwareMode(false).
        softwareMode = true;
        code = platform::kDeviceOk;
        renderTarget = deviceFactory->createDevice(platform::DeviceKind::Software, pixelWidth, pixelHeight, code);
    }
    if (!renderTarget) {
        log("[RENDER-ERR] createTarget failed hr=" + hex8(code) + " pixel=" + num(pixelWidth) + "x" +
            num(pixelHeight) + " dpi=" + fixed(dpiScale, 2));
        return false;
    }
    translateX = translateY = 0;
    applyTransform();
    log("[RENDER] createTarget ok pixel=" + num(pixelWidth) + "x" + num(pixelHeight) +
        " logical=" + fixed(pixelWidth / dpiScale, 1) + "x" + fixed(pixelHeight / dpiScale, 1) +
        " dpi=" + fixed(dpiScale, 2) + " mode=" + (softwareMode ? "software" : "hardware"));
    return true;
}

void Renderer::setSoftwareMode(bool on) {
    // Asking for the current mode while no target exists still goes on, which resets the failure
    // count. No target is made here; the next begin() does that.
    if (on == softwareMode && renderTarget) return;
    softwareMode = on;
    endDrawFailures = 0;
    failureWindowStart = 0;
    log(on ? "[RENDER] mode software (kompatibilitas) aktif" : "[RENDER] mode hardware (GPU) aktif");
    dropDeviceResources();
}

void Renderer::resize(uint32_t pixelWidth, uint32_t pixelHeight, float scale) {
    // Written as a negation so that NaN falls back to 1 as well as zero and negative scales; the
    // divisions below rely on it.
    if (!(scale > 0)) scale = 1;
    // Must be worked out before the fields below are overwritten, because it compares the new size
    // with the old. At scale 1.25, 1920 pixels are 1536 logical; going to 1921 gives 1536.8, a
    // change of 0.8, which counts.
    bool significant = scale != dpiScale || std::fabs(pixelWidth / scale - logicalWidth) > 0.5f ||
                       std::fabs(pixelHeight / scale - logicalHeight) > 0.5f;
    dpiScale = scale;
    logicalWidth = pixelWidth / scale;
    logicalHeight = pixelHeight / scale;
    if (!renderTarget) return;

    // The device is never given a zero side, while logicalWidth and logicalHeight keep the real
    // size, even 0.
    unsigned long code = renderTarget->resize(pixelWidth < 1 ? 1 : pixelWidth, pixelHeight < 1 ? 1 : pixelHeight);
    // Small changes still resize the device but write no log line; a failure always gets past this
    // point to be logged and handled.
    if (code == platform::kDeviceOk && !significant) return;
    log("[RENDER] resize pixel=" + num(pixelWidth) + "x" + num(pixelHeight) + " logical=" +
        fixed(logicalWidth, 1) + "x" + fixed(logicalHeight, 1) + " dpi=" + fixed(dpiScale, 2) + " hr=" + hex8(code));
    if (code != platform::kDeviceOk) {
        dropDeviceResources();
        return;
    }
    applyTransform();
}

void Renderer::releaseAll() {
    // Device resources go first, then layouts and formats, and only then the engine and the
    // factory they were made with.
    dropDeviceResources();
    releaseTextFormats();
    textEngine.reset();
    deviceFactory.reset();
}

// ---- Frame ----

void Renderer::advanceTime() {
    uint64_t now = platform::tickMs();
    if (!gClockStarted) {
        gClockStarted = true;
        gClockOrigin = now;
    }
    // The gap before the first frame after a rest was rest as well.
    if ((timeHeld || wasHeld) && lastBeginTick != 0 && now >= lastBeginTick) heldMs += now - lastBeginTick;
    // Stored only after the gap has been measured against the previous tick. Keeping last call's
    // timeHeld in wasHeld makes the gap that follows a rest count as held too.
    lastBeginTick = now;
    wasHeld = timeHeld;
    // Held time is taken off in whole milliseconds before the change to seconds: origin 1000, now
    // 6000 and 2000 held give 3.0. If heldMs were ever larger, the result would be 0, not a
    // wrapped unsigned number.
    const uint64_t running = now - gClockOrigin;
    timeSecondsValue = static_cast<float>((running >= heldMs ? running - heldMs : 0) * 0.001);
}

namespace {

std::vector<Rect>& hitAreasOfFrame() {
    // Allocated once and never deleted, so references from frameHitAreas stay valid until the
    // process ends, even while other static objects are destroyed.
    static auto* areas = new std::vector<Rect>;
    return *areas;
}

// A frame that is drawn without begin() (a test's direct draw) still keeps a bounded list.
constexpr size_t kMaxFrameHitAreas = 4096;

void rememberHitArea(const Rect& inWindow) {
    std::vector<Rect>& areas = hitAreasOfFrame();
    if (areas.size() < kMaxFrameHitAreas) areas.push_back(inWindow);
}

} // namespace

// This is the live list, not a snapshot: it grows with each successful hitRect and is emptied by
// the next begin().
const std::vector<Rect>& frameHitAreas() { return hitAreasOfFrame(); }

void Renderer::begin(Color clear) {
    // The hit lists and the clock are renewed before the target is looked at, so hit testing and
    // time keep working in a frame that has no device.
    hitClips.clear();
    hitAreasOfFrame().clear();
    advanceTime();

    if (!renderTarget) {
        log("[RENDER] begin: rt_ null, recreating render target");
        uint32_t w = 1, h = 1;
        if (deviceFactory) deviceFactory->clientPixelSize(w, h);
        if (!createTarget(w < 1 ? 1 : w, h < 1 ? 1 : h)) return;
    }
    opacityStack.clear();
    clipDepth = 0;
    // The device's transform is set again for every frame, after beginDraw, so a shift left over
    // from the previous frame cannot move this one.
    renderTarget->beginDraw();
    translateX = translateY = 0;
    applyTransform();
    renderTarget->clear(dev(clear));
}

void Renderer::end() {
    if (!renderTarget) return;
    // Layers still open are popped here so that pushes and pops balance before endDraw. Entries
    // that are false have no layer on the target and are only removed.
    if (!opacityStack.empty()) {
        log("[RENDER-ERR] unpopped opacity layers=" + num(opacityStack.size()) + " at end()");
        while (!opacityStack.empty()) {
            bool pushed = opacityStack.back();
            opacityStack.pop_back();
            if (pushed) renderTarget->popLayer();
        }
    }
    // Raised before the present is known to have worked, so failed frames count as well.
    ++gFrameCounter;
    unsigned long code = renderTarget->endDraw();
    uint64_t now = platform::tickMs();
    if (code != platform::kDeviceOk) {
        // The window starts at its first failure, and successful frames do not reset it. Failures
        // at 10 s and 40 s count 2; one at 75 s is 65 s after the start, so it opens a new window
        // with count 1.
        if (failureWindowStart == 0 || now - failureWindowStart > 60000) {
            failureWindowStart = now;
            endDrawFailures = 0;
        }
        endDrawFailures += 1;
        log("[RENDER-ERR] EndDraw failed hr=" + hex8(code) + " frame=" + num(gFrameCounter) +
            " w=" + fixed(logicalWidth, 1) + " h=" + fixed(logicalHeight, 1) + " dpi=" + fixed(dpiScale, 2) +
            " imgCache=" + num(imageCache.size()) + " fmtCache=" + num(textFormats.size()) +
            " layers=" + num(layers.size()));
        // Everything goes, text formats included, so the next frame starts from scratch.
        dropDeviceResources();
        releaseTextFormats();
        return;
    }
    // The first good frame only starts the interval; the first heartbeat line comes at least 60
    // seconds later.
    if (!gHeartbeatStarted) {
        gHeartbeatStarted = true;
        gLastHeartbeat = now;
    } else if (now - gLastHeartbeat >= 60000) {
        gLastHeartbeat = now;
        log("[RENDER-HB] frames=" + num(gFrameCounter) + " w=" + fixed(logicalWidth, 0) + "x" +
            fixed(logicalHeight, 0) + " dpi=" + fixed(dpiScale, 2) + " imgCache=" + num(imageCache.size()) +
            " fmtCache=" + num(textFormats.size()));
    }

    // Shaped text nobody drew for a few frames goes; a live screen redraws its texts every
    // frame, so they stay.
    if (!layoutCache.empty()) {
        for (auto it = layoutCache.begin(); it != layoutCache.end();) {
            // An entry stamped 10 survives while the counter is at 13 and goes at 14. erase
            // returns the next iterator, so the loop must not advance it again.
            if (gFrameCounter - it->second.lastUsed > 3)
                it = layoutCache.erase(it);
            else
                ++it;
        }
    }
}

void Renderer::applyTransform() {
    if (renderTarget) renderTarget->setTransform(dpiScale, translateX, translateY);
}

void Renderer::translate(float dx, float dy) {
    if (!renderTarget) return;
    // The shift replaces the earlier one instead of adding to it: translate(10, 0) followed by
    // translate(5, 0) leaves 5.
    translateX = dx;
    translateY = dy;
    applyTransform();
}

void Renderer::pushClip(const Rect& r) {
    // Kept in window coordinates because the translation may change before hitRect is called. The
    // device gets the unshifted rectangle, since its own transform already adds the shift.
    Rect shown(r.x + translateX, r.y + translateY, r.w, r.h);
    if (!hitClips.empty()) shown = shown.intersect(hitClips.back());
    hitClips.push_back(shown);
    if (!renderTarget) return;
    renderTarget->pushClip(dev(r));
    ++clipDepth;
}

void Renderer::popClip() {
    // Runs with or without a target, just as pushClip records the clip either way, so the hit list
    // stays paired.
    if (!hitClips.empty()) hitClips.pop_back();
    // A pop that matches a push made before the target was dropped has nothing to undo.
    if (!renderTarget || clipDepth == 0) return;
    --clipDepth;
    renderTarget->popClip();
}


Rect Renderer::hitRect(const Rect& drawn) const {
    const Rect nothing(0, 0, -1, -1);
    if (drawn.w <= 0 || drawn.h <= 0) return nothing;
    const Rect inWindow(drawn.x + translateX, drawn.y + translateY, drawn.w, drawn.h);
    if (hitClips.empty()) {
        rememberHitArea(inWindow);
        return drawn;
    }
    // Cutting is done in window coordinates and the result is shifted back. With translateY -100,
    // a button at y 120, height 30, lies at 20..50 in the window; a clip starting at 30 leaves
    // 30..50, returned as y 130, height 20.
    const Rect shown = inWindow.intersect(hitClips.back());
    if (shown.w <= 0 || shown.h <= 0) return nothing;
    rememberHitArea(shown);
    return Rect(shown.x - translateX, shown.y - translateY, shown.w, shown.h);
}

// ---- Shapes ----

void Renderer::fillRect(const Rect& r, Color c) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || c.a <= 0) return;
    renderTarget->fillRect(dev(r), dev(c));
}

void Renderer::fillRoundRect(const Rect& r, float radius, Color c) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || c.a <= 0) return;
    renderTarget->fillRoundRect(dev(r), cappedRadius(radius, r.w, r.h), dev(c));
}

void Renderer::strokeRoundRect(const Rect& r, float radius, Color c, float strokeWidth) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f || c.a <= 0) return;
    renderTarget->strokeRoundRect(dev(r), cappedRadius(radius, r.w, r.h), dev(c), strokeWidth);
}

void Renderer::fillRoundRectGradient(const Rect& r, float radius, Color from, Color to, bool diagonal) {
    if (!renderTarget || r.w <= 0.5f || r.h <= 0.5f) return;
    platform::GradientStop stops[2] = {{0.0f, dev(from)}, {1.0f, dev(to)}};
    platform::DevPoint a{r.x, r.y};
    // The gradient axis runs from the top left corner straight down, or to the bottom right corner
    // when diagonal.
    platform::DevPoint b{diagonal ? r.x + r.w : r.x, r.y + r.h};
    renderTarget->fillRoundRectLinear(dev(r), cappedRadius(radius, r.w, r.h), a, b, stops, 2);
}

void Renderer::fillCircle(Vec2 centre, float radius, Color c) {
    if (!renderTarget || radius <= 0 || c.a <= 0) return;
    renderTarget->fillEllipse(dev(centre), radius, radius, dev(c));
}

void Renderer::strokeCircle(Vec2 centre, float radius, Color c, float strokeWidth) {
    if (!renderTarget || radius <= 0 || c.a <= 0) return;
    renderTarget->strokeEllipse(dev(centre), radius, radius, dev(c), strokeWidth);
}

void Renderer::line(Vec2 from, Vec2 to, Color c, float strokeWidth) {
    if (!renderTarget || c.a <= 0) return;
    renderTarget->line(dev(from), dev(to), dev(c), strokeWidth);
}

void Renderer::softShadow(const Rect& r, float radius, float intensity, float spread, float offsetY) {
    if (!renderTarget) return;
    // Seven translucent layers, widest first; where they overlap they add up to a soft edge.
    platform::RoundRectLayer stack[7];
    size_t count = 0;
    for (int i = 7; i >= 1; --i) {
        float k = i / 7.0f;
        float grow = k * spread;
        Rect layer{r.x - grow, r.y - grow + offsetY, r.w + 2 * grow, r.h + 2 * grow};
        // Inner layers are stronger: at intensity 1 the widest (k = 1) has alpha 0.04 and the
        // narrowest (k = 1/7) about 0.104.
        float alpha = ((1 - k) * 0.075f + 0.04f) * intensity;
        // Skipped layers leave no gap, because count moves on only for stored ones and the device
        // reads the first count entries.
        if (layer.w <= 0.5f || layer.h <= 0.5f || alpha <= 0) continue;
        stack[count++] = {dev(layer), cappedRadius(radius + grow, layer.w, layer.h), {0, 0, 0, alpha}};
    }
    if (count > 0) renderTarget->fillRoundRectLayers(stack, count);
}

void Renderer::softShadowUnderOpaque(const Rect& r, float radius, float intensity, float spread, float offsetY) {
    if (!renderTarget) return;
    // The body's inside: two pixels in from its sides, clear of its corners, on whole pixels.
    const float inset = cappedRadius(radius, r.w, r.h) + 2;
    // Rounding goes inwards so the hole never leaves the body: x 10.4 and width 100 give
    // ceil(12.4) = 13 and floor(108.4) = 108.
    const float x0 = std::ceil(r.x + 2), x1 = std::floor(r.right() - 2);
    const float y0 = std::ceil(r.y + inset), y1 = std::floor(r.bottom() - inset);
    // A hole under 8 pixels either way is not worth four clipped passes. With radius 6 the inset
    // is 8, so a body at y 0 and 22 high leaves only 6 and gets the plain shadow.
    if (x1 - x0 < 8 || y1 - y0 < 8) {
        softShadow(r, radius, intensity, spread, offsetY);
        return;
    }
    // The widest layer grows by spread and is moved by offsetY, so this reach holds the whole
    // shadow with two pixels to spare.
    const float reach = spread + std::fabs(offsetY) + 2;
    const Rect all(r.x - reach, r.y - reach, r.w + 2 * reach, r.h + 2 * reach);
    // Top and bottom bands take the full width, left and right only the height between them. They
    // must not overlap, or the translucent shadow would be drawn twice there and look darker.
    const Rect bands[4] = {
        Rect(all.x, all.y, all.w, y0 - all.y),
        Rect(all.x, y1, all.w, all.bottom() - y1),
        Rect(all.x, y0, x0 - all.x, y1 - y0),
        Rect(x1, y0, all.right() - x1, y1 - y0),
    };
    for (const Rect& band : bands) {
        pushClip(band);
        softShadow(r, radius, intensity, spread, offsetY);
        popClip();
    }
}

void Renderer::glowCircle(Vec2 centre, float radius, Color c, float edgeAlpha) {
    // Radial gradients are the costliest fill there is; software mode does without them.
    if (softwareMode || !renderTarget || radius <= 0) return;
    // The middle stop scales with the colour's own alpha, while edgeAlpha is used as it is given.
    platform::GradientStop stops[3] = {
        {0.0f, dev(c)},
        {0.55f, dev(Color::withAlpha(c, 0.34f * c.a))},
        {1.0f, dev(Color::withAlpha(c, edgeAlpha))},
    };
    renderTarget->fillDiscRadial(dev(centre), radius, stops, 3);
}

void Renderer::glowRect(const Rect& r, Color c, float centreAlpha) {
    if (softwareMode || !renderTarget || r.w <= 0.5f || r.h <= 0.5f) return;
    // Here the given colour is the outer end and centreAlpha sets the middle, the reverse of
    // glowCircle.
    platform::GradientStop stops[3] = {
        {0.0f, dev(Color::withAlpha(c, centreAlpha))},
        {0.62f, dev(Color::withAlpha(c, 0.35f * c.a))},
        {1.0f, dev(c)},
    };
    // For a 200 x 100 rectangle at the origin the radius is 156, around a centre at (100, 42), a
    // little above the middle.
    float radius = 0.78f * (r.w > r.h ? r.w : r.h);
    renderTarget->fillRectRadial(dev(r), {r.x + r.w / 2, r.y + 0.42f * r.h}, radius, stops, 3);
}

void Renderer::pushOpacity(float opacity) {
    if (!renderTarget) return;
    size_t depth = opacityStack.size();
    // Nested groups each need their own layer, so the depth serves as the index; layers made
    // earlier are reused.
    while (layers.size() <= depth) {
        unsigned long code = platform::kDeviceOk;
        auto layer = renderTarget->createLayer(code);
        if (!layer) {
            log("[RENDER-ERR] CreateLayer failed hr=" + hex8(code) + " depth=" + num(depth));
            // The failed push is still recorded so that the matching popOpacity stays in step; the
            // block is then drawn without the group's opacity.
            opacityStack.push_back(false);
            return;
        }
        layers.push_back(std::move(layer));
    }
    renderTarget->pushLayer(*layers[depth], clamp01(opacity));
    opacityStack.push_back(true);
}

void Renderer::popOpacity() {
    if (opacityStack.empty()) {
        log("[RENDER-ERR] popOpacity underflow");
        return;
    }
    bool pushed = opacityStack.back();
    opacityStack.pop_back();
    if (pushed && renderTarget) renderTarget->popLayer();
}

void Renderer::spinner(Vec2 centre, float radius, float phase, Color c) {
    // A spinner on screen is an animation: the frames keep their pace while it shows, or it
    // would stand still the moment the rest of the window is quiet.
    noteUiMotion();
    const float kTwoPi = 6.28318530717958647692f;
    // The dots never get smaller than 1.4: radius 10 gives 1.6, while any radius below 8.75 uses
    // the minimum.
    float dot = 0.16f * radius > 1.4f ? 0.16f * radius : 1.4f;
    for (int i = 0; i < 8; ++i) {
        float f = i / 8.0f;
        // Brightness peaks where f + phase is half a turn. At phase 0 that is dot 4, with the full
        // alpha of c, while dot 0 has a quarter of it. The angle uses the same sum, so for phases
        // from 0 up the dots travel round and light up as they pass the left side.
        float brightness = clamp01(1 - std::fabs(std::fmod(f + phase, 1.0f) - 0.5f) * 2);
        float alpha = (brightness * 0.75f + 0.25f) * c.a;
        float angle = kTwoPi * f + kTwoPi * phase;
        fillCircle({centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius}, dot,
                   Color::withAlpha(c, alpha));
    }
}

void Renderer::fillPath(const Path& p, Color c) {
    if (!renderTarget || p.empty() || c.a <= 0) return;
    renderTarget->fillPath(p.path, dev(c));
}

void Renderer::strokePath(const Path& p, Color c, float strokeWidth) {
    if (!renderTarget || p.empty() || c.a <= 0) return;
    renderTarget->strokePath(p.path, dev(c), strokeWidth);
}

void Renderer::clearImageCache() { imageCache.clear(); }

// ---- Cursor ----

namespace {
// Starts false, so a first setHandCursor(false) returns without touching the system cursor.
bool gHandWanted = false;
}

void setHandCursor(bool hand) {
    if (hand == gHandWanted) return;
    gHandWanted = hand;
    platform::setSystemCursor(hand);
}
