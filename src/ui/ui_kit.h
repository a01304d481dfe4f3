// The small value types every screen, widget and the renderer share: geometry in logical
// pixels (1/96 inch; the renderer applies the DPI scale), colours, the fixed palette, the
// five accent themes, easing curves and the motion types stepped once per frame.
// Nothing here allocates, owns a resource or fails; UI thread only.
//
// Index
//   Vec2, Rect ............ points and rectangles
//   Color, TextStyle ...... colours (straight alpha) and the font request
//   AccentTheme, Palette .. the named colours and the selectable accent rows
//   drawing shorthands .... kPi, rgb, white, withAlpha
//   clamps, easings ....... pure helpers
//   Spring, ButtonAnim, Tween, AnimatedNumber, advanceClock
#pragma once
#include <cstdint>

struct Vec2 {
    float x = 0;
    float y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    Rect() = default;
    Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float centerX() const { return x + w * 0.5f; }
    float centerY() const { return y + h * 0.5f; }
    // All four edges count as inside, so a click on the last pixel row still hits.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Rect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    bool isEmpty() const { return w <= 0.5f || h <= 0.5f; }
    Rect intersect(const Rect& o) const;
};

// Straight (not premultiplied) alpha, channels 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    Color() = default;
    Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static Color fromRgb(uint32_t rgb, float alpha = 1.0f);
    static Color withAlpha(Color c, float alpha);
};

Color lerpColor(Color from, Color to, float t);

// ---- drawing shorthands: the forms every drawing file wants, defined once here ----------
inline constexpr float kPi = 3.14159265358979f;
// A packed 0xRRGGBB colour.
inline Color rgb(uint32_t packed, float alpha = 1.0f) { return Color::fromRgb(packed, alpha); }
inline Color white(float alpha) { return Color(1, 1, 1, alpha); }
inline Color withAlpha(Color c, float alpha) { return Color::withAlpha(c, alpha); }

// The font request of every text operation and the key of the renderer's format cache.
// `center` wins over `right`; neither means left aligned.
struct TextStyle {
    float size = 14.0f;
    int weight = 400;
    bool center = false;
    bool right = false;
    bool wrap = false;
    TextStyle() = default;
    TextStyle(float size_, int weight_ = 400, bool center_ = false, bool right_ = false, bool wrap_ = false)
        : size(size_), weight(weight_), center(center_), right(right_), wrap(wrap_) {}
};

struct AccentTheme {
    uint32_t base;
    uint32_t light;
    uint32_t dark;
    uint32_t mid;
    const wchar_t* name;
};

inline constexpr int kAccentThemeCount = 5;
// The read-only table of the five rows, in the order the accent setting numbers them.
const AccentTheme* accentThemes();
// Row `index` when it lies in 0..4 (read as unsigned), else row 0.
const AccentTheme& accentTheme(int index);
// The row the accent preference selects (ui_preferences.h), looked up anew on every call so
// a change of the choice recolours the interface from the next frame on.
const AccentTheme& currentAccent();

namespace Palette {
Color background();
Color panel();
Color panelRaised();
Color text();
Color textMuted();
Color textDim();
Color border();
Color borderStrong();
Color emerald();
Color green();
Color amber();
Color red();
Color accent();
Color accentLight();
Color accentDark();
} // namespace Palette

float clamp01(float x);
// The lower bound is tested first, so lo wins when lo > hi.
float clampf(float x, float lo, float hi);

float easeOutCubic(float t);
float easeInOutCubic(float t);
// Overshoots above 1 before settling at 1.
float easeOutBack(float t);

// Stiff, nearly critically damped spring (stiffness 320, damping 34, unit mass).
struct Spring {
    float value = 0;
    float target = 0;
    float velocity = 0;
    void step(float dt);
};

struct ButtonAnim {
    Spring hover;
    Spring press;
    void step(float dt);
};

struct Tween {
    float progress = 0;
    float duration = 0;
    float delay = 0;
    bool done = false;
    void step(float dt);
    float eased() const;
};

struct AnimatedNumber {
    double value = 0;
    double from = 0;
    double to = 0;
    float t = 0;
    float duration = 0;
    void setTarget(double v, float duration);
    void update(float dt);
    int64_t rounded() const;
};

// Steps of springs, tweens and animated numbers that moved something, counted over the
// process (UI thread). The window's idle loop keeps the normal pace while it grows, so an
// animation runs to its end smoothly and the loop goes quiet once everything is at rest.
uint64_t uiMotionSteps();
// Counts one such step for an animation kept by hand (a fade stepped with dt), so it too runs
// to its end at the normal pace.
void noteUiMotion();

// Adds dt; past 1000 seconds the clock starts again at 0 so float precision never erodes.
void advanceClock(float& clock, float dt);
