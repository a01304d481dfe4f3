/*
 * Paints an outlined button and a page header band straight through the renderer, with positions
 * worked out from the given rectangle and the measured text. The button advances an animation
 * object that its caller owns and reports hover from it, while the header keeps no state and
 * derives its motion from the time passed in. Later fills cover earlier ones, so backgrounds come
 * before icons and text.
 */
#include "app/shell_paint.h"

#include <algorithm>
#include <cmath>

bool drawShellSecondaryButton(Renderer& r, const Rect& rect, const std::wstring& label, IconId icon,
                              ButtonAnim& anim) {
    // The step is fixed, so two calls in one frame would run the hover at double speed. The hover
    // target is not set here; the caller has to set it.
    anim.step(1.0f / 120.0f);
    const float v = anim.hover.value;
    r.fillRoundRect(rect, 6, Color(1, 1, 1, 0.03f + 0.05f * v));
    r.strokeRoundRect(rect, 6, Color(1, 1, 1, 0.08f + 0.08f * v), 1);
    const TextStyle style(12, 600);
    const Color textColour = Color::withAlpha(Palette::text(), 0.9f);
    const float tw = r.measureText(label, style, 10000).x;
    // Icon 14, gap 7 and text are centred as one group that starts at least 8 inside the left
    // edge: at width 120, text 60 gives 19.5, while text 110 would give -5.5 and so gets 8.
    const float ix = std::max(rect.x + rect.w / 2 - (tw + 21) / 2, rect.x + 8);
    r.drawIcon(icon, Rect(ix, rect.y + rect.h / 2 - 7, 14, 14), textColour, 1.65f);
    r.drawText(label, Rect(ix + 21, rect.y, tw + 16, rect.h), style, textColour);
    return v > 0.5f;
}

void drawShellHeader(Renderer& r, const Rect& band, IconId icon, Color accent, const std::wstring& kicker,
                     const std::wstring& title, const std::wstring& description, float t) {
    if (band.w <= 0.5f || band.h <= 0.5f) return;
    const float tx = band.x + 24;
    const float ty = band.y + band.h / 2 - 30;
    const float p = 0.5f + 0.5f * std::sin(3 * t);

    r.fillRoundRectGradient(band, 0, Color::fromRgb(0x0E1018, 0.98f), Color::fromRgb(0x08090D, 0.98f), true);
    r.fillRect(Rect(band.x, band.bottom() - 1, band.w, 1), Color(1, 1, 1, 0.065f));
    r.fillRect(Rect(band.x, band.y, band.w, 1.5f), Color::withAlpha(accent, 0.22f));
    // The streak crosses once in about 3.6 s; taking its own 180 off the travel makes it end at
    // the band's right edge.
    r.fillRect(Rect(band.x + std::fmod(0.28f * t, 1.0f) * (band.w - 180), band.y, 180, 2),
               Color::withAlpha(accent, 0.75f));

    const Rect tile(tx, ty, 60, 60);
    r.glowCircle(Vec2(tile.centerX(), tile.centerY()), 48, Color::withAlpha(accent, 0.22f + 0.1f * p), 0);
    r.fillRoundRectGradient(tile, 6, Color::withAlpha(accent, 0.18f), Color::fromRgb(0x0A0C12, 0.95f), true);
    r.strokeRoundRect(tile, 6, Color::withAlpha(accent, 0.42f + 0.2f * p), 1.3f);
    const float a = 3 + 1.5f * p;
    const Color bracket = Color::withAlpha(accent, 0.75f);
    const float cx[2] = {tile.x - a, tile.right() + a};
    const float cy[2] = {tile.y - a, tile.bottom() + a};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Both arms point inwards from their corner, hence the sign flips on the right and at
            // the bottom.
            const float sx = i == 0 ? 7.0f : -7.0f;
            const float sy = j == 0 ? 7.0f : -7.0f;
            r.line(Vec2(cx[i], cy[j]), Vec2(cx[i] + sx, cy[j]), bracket, 1.5f);
            r.line(Vec2(cx[i], cy[j]), Vec2(cx[i], cy[j] + sy), bracket, 1.5f);
        }
    r.drawIcon(icon, Rect(tx + 13, ty + 13 + 1.6f * std::sin(2.6f * t), 34, 34), accent, 2.2f);

    const float n = tx + 80;
    const TextStyle kickerStyle(9, 800);
    const float k = r.measureText(kicker, kickerStyle, 10000).x;
    const Rect pill(n, ty - 1, k + 18, 18);
    r.fillRoundRect(pill, 3, Color::withAlpha(accent, 0.16f));
    r.strokeRoundRect(pill, 3, Color::withAlpha(accent, 0.38f), 1);
    r.fillRect(Rect(n, ty - 1, 2.5f, 18), accent);
    r.drawText(kicker, Rect(n + 8, ty - 1, k + 8, 18), kickerStyle, Color::withAlpha(accent, 0.98f));
    r.drawText(title, Rect(n, ty + 19, 520, 26), TextStyle(21, 800), Palette::text());
    r.drawText(description, Rect(n, ty + 45, 620, 16), TextStyle(10.5f, 500), Color::fromRgb(0x8B8D94, 0.92f));
}
