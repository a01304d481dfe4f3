#include "ui/ui_kit.h"

#include <cmath>

#include "ui/ui_preferences.h"

Rect Rect::intersect(const Rect& o) const {
    float left = x > o.x ? x : o.x;
    float top = y > o.y ? y : o.y;
    float r = right() < o.right() ? right() : o.right();
    float b = bottom() < o.bottom() ? bottom() : o.bottom();
    float iw = r - left;
    float ih = b - top;
    return {left, top, iw < 0 ? 0.0f : iw, ih < 0 ? 0.0f : ih};
}

Color Color::fromRgb(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Color Color::withAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

Color lerpColor(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

namespace {
const AccentTheme kAccentThemes[kAccentThemeCount] = {
    {0x635BFF, 0x8A83F7, 0x4A4AD8, 0x6C6CF5, L"Ungu"},
    {0x2F6BFF, 0x6E9BFF, 0x1F4FD8, 0x4A7DF5, L"Biru"},
    {0x16A34A, 0x4ADE80, 0x13803C, 0x22A355, L"Hijau"},
    {0xE8458F, 0xF27BB4, 0xC0307A, 0xE0559A, L"Pink"},
    {0xF0731A, 0xFB9A4E, 0xCC5A0C, 0xF08530, L"Oranye"},
};
} // namespace

const AccentTheme* accentThemes() { return kAccentThemes; }

const AccentTheme& currentAccent() { return accentTheme(uiPreferences().accentIndex()); }

const AccentTheme& accentTheme(int index) {
    // Read as unsigned, so negative values land far outside the table and select row 0.
    unsigned u = static_cast<unsigned>(index);
    return kAccentThemes[u < static_cast<unsigned>(kAccentThemeCount) ? u : 0];
}

namespace Palette {
Color background() { return Color::fromRgb(0x060608); }
Color panel() { return Color::fromRgb(0x101014); }
Color panelRaised() { return Color::fromRgb(0x16161C); }
Color text() { return Color::fromRgb(0xF3F4F6); }
Color textMuted() { return Color::fromRgb(0x8B8D94); }
Color textDim() { return Color::fromRgb(0x52545B); }
Color border() { return {1, 1, 1, 0.075f}; }
Color borderStrong() { return {1, 1, 1, 0.15f}; }
Color emerald() { return Color::fromRgb(0x10B981); }
Color green() { return Color::fromRgb(0x22C55E); }
Color amber() { return Color::fromRgb(0xF59E0B); }
Color red() { return Color::fromRgb(0xEF4444); }
Color accent() { return Color::fromRgb(currentAccent().base); }
Color accentLight() { return Color::fromRgb(currentAccent().light); }
Color accentDark() { return Color::fromRgb(currentAccent().dark); }
} // namespace Palette

float clamp01(float x) { return x < 0 ? 0.0f : (x > 1 ? 1.0f : x); }

float clampf(float x, float lo, float hi) {
    if (x < lo) return lo;
    return hi < x ? hi : x;
}

float easeOutCubic(float t) {
    float c = clamp01(t);
    float k = 1 - c;
    return 1 - k * k * k;
}

float easeInOutCubic(float t) {
    if (t < 0) return 0;
    float c = t < 1 ? t : 1.0f;
    if (c < 0.5f) return 4 * c * c * c;
    float k = 2 - 2 * c;
    return 1 - k * k * k / 2;
}

float easeOutBack(float t) {
    float c = clamp01(t) - 1;
    return 1 + 2.70158f * c * c * c + 1.70158f * c * c;
}

namespace {
uint64_t gMotionSteps = 0;
} // namespace

uint64_t uiMotionSteps() { return gMotionSteps; }

void noteUiMotion() { ++gMotionSteps; }

void Spring::step(float dt) {
    // The last stretch of a settling spring (a few thousandths from its target) is not
    // visible motion: it ends in the quiet frames without keeping the normal pace.
    if (dt > 0 && (std::fabs(target - value) >= 0.002f || std::fabs(velocity) >= 0.02f)) ++gMotionSteps;
    // Long frames count as 0.05 s so a stall never makes the spring explode.
    float h = dt < 0 ? 0.0f : (dt > 0.05f ? 0.05f : dt);
    // One explicit step is only stable up to about 1/30 s with this stiffness and damping;
    // at 0.05 s (software pacing idles at 100 ms frames) the spring would swing ever wider.
    // So a long frame is taken in pieces of at most 1/60 s.
    const int pieces = h > 0 ? static_cast<int>(std::ceil(h * 60.0f - 1e-4f)) : 1;
    const float piece = h / static_cast<float>(pieces < 1 ? 1 : pieces);
    for (int i = 0; i < pieces; ++i) {
        velocity += ((target - value) * 320.0f - velocity * 34.0f) * piece;
        value += velocity * piece;
    }
    if (std::fabs(target - value) < 0.0004f && std::fabs(velocity) < 0.004f) {
        value = target;
        velocity = 0;
    }
}

void ButtonAnim::step(float dt) {
    hover.step(dt);
    press.step(dt);
}

void Tween::step(float dt) {
    if (done) return;
    if (dt > 0) ++gMotionSteps;
    if (delay > 0) {
        delay -= dt;
        if (delay > 0) return;
    }
    progress += duration > 0 ? dt / duration : 1.0f;
    if (progress >= 1) {
        progress = 1;
        done = true;
    }
}

float Tween::eased() const { return easeOutCubic(progress); }

void AnimatedNumber::setTarget(double v, float dur) {
    if (std::fabs(v - to) < 0.5) return;
    from = value;
    to = v;
    duration = dur;
    t = 0;
}

void AnimatedNumber::update(float dt) {
    if (t >= 1) return;
    if (dt > 0) ++gMotionSteps;
    t += dt / (duration > 0 ? duration : 1.0f);
    if (t > 1) t = 1;
    double c = clamp01(t);
    double k = 1 - c;
    value = from + (to - from) * (1 - k * k * k);
}

int64_t AnimatedNumber::rounded() const {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return static_cast<int64_t>(std::nearbyint(value));
}

void advanceClock(float& clock, float dt) {
    clock += dt;
    if (clock > 1000.0f) clock = 0;
}
