// Index
//   1. The speech bubble (tail, title row, typewriter text, link line or quick buttons,
//      lifetime bar)
//   2. The mascot (glow, shadow, orbit dots, body, visor, eyes, mouth, sparkles)
//   3. Badge and tooltip
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "assistant/assistant.h"
#include "assistant/assistant_feature.h"
#include "foundation/utf.h"
#include "ui/hit_areas.h"

namespace {

Color scaled(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

} // namespace

// Tries the wanted place first, then scans a 16-pixel grid for the nearest clear one. In a window
// too small for the grid the loops do not run and the wanted place is returned.
Vec2 clearPlaceForBubble(float x, float y, float w, float h, float windowW, float windowH, const Rect& alsoAvoid) {
    // Beside the mascot unless that covers a button the page drew this frame (its rows' and
    // cards' buttons); then the clear place nearest to it in the lower part of the window,
    // right of the sidebar (the toolbars above are not in the list); where nothing is clear
    // it stays beside the mascot and yields to the pointer (Assistant::onPointerMove).
    const std::vector<Rect>& buttons = frameHitAreas();
    auto clear = [&](float px, float py) {
        // The place is tested 6 pixels larger on every side, so the bubble keeps a gap to the
        // buttons. Areas that merely touch do not block, as an overlap needs both width and
        // height.
        const Rect place(px - 6, py - 6, w + 12, h + 12);
        const Rect other = place.intersect(alsoAvoid);
        if (!alsoAvoid.isEmpty() && other.w > 0 && other.h > 0) return false;
        for (const Rect& b : buttons) {
            const Rect both = place.intersect(b);
            if (both.w > 0 && both.h > 0) return false;
        }
        return true;
    };
    if (clear(x, y)) return Vec2(x, y);
    constexpr float kStep = 16;
    constexpr float kLeftMost = 210;  // right of the sidebar
    // The scan starts at 40% of the height but not above 70: a window 720 high starts at 288.
    const float top = std::max(70.0f, windowH * 0.4f);
    const float bottom = windowH - h - 8;
    const float right = std::min(x, windowW - w - 8);
    Vec2 best(x, y);
    // Negative means nothing clear was found yet; `best` is still the wanted place.
    float bestDistance = -1;
    for (float py = top; py <= bottom; py += kStep) {
        for (float px = kLeftMost; px <= right; px += kStep) {
            const float d = (px - x) * (px - x) + (py - y) * (py - y);
            // The cheap distance test comes before clear(), which walks the button list. Squared
            // distances are enough for comparing, and of two equally near places the first one
            // scanned stays.
            if (bestDistance >= 0 && d >= bestDistance) continue;
            if (!clear(px, py)) continue;
            best = Vec2(px, py);
            bestDistance = d;
        }
    }
    return best;
}

std::wstring mascotBadgeText(int sum) { return sum >= 10 ? L"9+" : std::to_wstring(sum); }

// Draws from the state step() has advanced and writes back what depends on the layout: the
// mascot's centre, the pupils' targets and the bubble's rectangles. step() holds the bubble's
// timer while the pointer is inside bubbleRect, so that rectangle must match what is on screen.
void Assistant::draw(App& app, Renderer& r) {
    const float W = r.width();
    const float H = r.height();
    const float t = app.uptime;
    const float e = easeOutBack(visibility);
    if (e <= 0.01f) {
        // Nothing is drawn yet, so no rectangle of an earlier frame may stay behind to be hit.
        bubbleRect = bubbleCloseRect = quickButtonRects[0] = quickButtonRects[1] = Rect();
        return;
    }
    const float bob = 3 * std::sin(1.8f * t);
    const float R = mascotRadius * e * (1 + 0.035f * std::sin(2.2f * t)) * (1 + 0.06f * hover.value);
    const float cx = W - 56;
    // `pop` runs from 1 to 0 after a hint appears. The sine is zero at both ends, so the hop
    // starts and lands without a jump; at 0.5 the mascot is 5 pixels up.
    const float cy = H - 60 + bob - 10 * pop * std::sin(3.14159f * pop);
    mascotCentre = Vec2(cx, cy);

    const bool urgentLook = bubble.urgent && bubbleShown;
    Color body = Palette::accent();
    if (urgentLook) body = lerpColor(body, rgb(0xF59E0B), 0.65f);
    // Mixed in after the amber, so a full reaction turns the body green even while an urgent hint
    // shows.
    if (reaction > 0) body = lerpColor(body, rgb(0x22C55E), std::min(reaction, 1.0f));
    const Color second = urgentLook ? rgb(0xFFC56B) : Palette::accentLight();
    const Color eye = urgentLook ? rgb(0xFFD58A) : rgb(0x9FF5DA);
    const bool happy = hover.value > 0.5f || reaction > 0;
    // The mouth moves for as long as the typewriter types, hence the same 0.022 seconds a
    // character: 50 characters take 1.1 seconds.
    const bool talking = bubbleShown && bubbleTimer < 0.022f * float(bubble.text.size());

    // The pupils reach their limit when the pointer is 260 pixels away; 130 pixels to the right
    // asks for 1.8. Only the target is set here, and step() moves the value.
    pupilX.target = clampf((pointer.x - cx) / 260, -1, 1) * 3.6f;
    pupilY.target = clampf((pointer.y - cy) / 260, -1, 1) * 2.6f;

    // ---- 1. The speech bubble ----
    const float v = std::min(bubbleShow.value, 1.0f);
    // Cleared on every draw and filled in again below, so a hidden bubble, or a hint without quick
    // buttons, leaves no pressable area.
    bubbleRect = bubbleCloseRect = quickButtonRects[0] = quickButtonRects[1] = Rect();
    if (v > 0.02f && !bubble.text.empty()) {
        const TextStyle textStyle(11.5f, 500, false, false, true);
        // The whole text is measured, not the part typed so far, so the bubble has its final size
        // from the first character.
        const Vec2 size = r.measureText(bubble.text, textStyle, 270);
        // A timer warning has an action too, but it gets the two quick buttons instead of the link
        // line.
        const bool linkLine = bubble.actionKind != 0 && bubble.timerStage == 0;
        const bool buttons = bubble.timerStage != 0;
        const float BW = std::max(200.0f, std::min(size.x, 270.0f) + 32);
        // Room for the link line or the buttons is reserved from the start. Text 30 pixels high
        // gives 94 with a link line and 116 with buttons.
        const float BH = size.y + 30 + (linkLine ? 22.0f : 0.0f) + (buttons ? 44.0f : 0.0f) + 12;
        // The chat's minimised note is drawn above the bubble: it is kept clear too.
        const Vec2 at = clearPlaceForBubble(cx - mascotRadius - 20 - BW, cy - BH + 14 - bubbleLift, BW, BH, W, H,
                                            owner_.chat.bubbleRect);
        const float x = at.x;
        // The bubble rises its last 12 pixels while it fades in. bubbleRect includes that shift,
        // so the hit area moves along with the picture.
        const float y = at.y + (1 - v) * 12;
        bubbleRect = Rect(x, y, BW, BH);
        const bool overBubble = bubbleRect.contains(pointer);
        const Color colour = bubble.colour;

        // While yielding, the bubble drops to 12% of its opacity so that what lies under it can be
        // seen.
        ScopedOpacity fade(r, bubbleYielding ? 0.12f * v : v);
        r.softShadow(bubbleRect, 14, 0.75f, 24, 10);
        r.fillRoundRectGradient(bubbleRect, 14, rgb(0x171822, 0.98f), rgb(0x0F1017, 0.98f), true);
        r.strokeRoundRect(bubbleRect, 14, withAlpha(colour, 0.4f), 1);
        for (int i = 0; i < 3; ++i) {
            // The tail is three circles shrinking towards the mascot, with radii 4, 2.9 and 1.8.
            const Vec2 c(x + BW + 6 + 7 * float(i), y + BH - 18 + 4 * float(i));
            const float radius = 4 - 1.1f * float(i);
            r.fillCircle(c, radius, rgb(0x171822, 0.98f));
            r.strokeCircle(c, radius, withAlpha(colour, 0.4f * (1 - float(i) / 6)), 1);
        }

        r.drawIcon(IconId(bubble.icon), Rect(x + 14, y + 12, 14, 14), colour, 1.6f);
        r.drawText(L"Rilo AI", Rect(x + 34, y + 9, 80, 18), TextStyle(9.5f, 800), rgb(0xF3F4F6));
        r.fillCircle(Vec2(x + 84, y + 18.5f), 3, rgb(0x10B981, 0.55f + 0.45f * (0.5f + 0.5f * std::sin(3 * t))));
        r.drawText(L"aktif", Rect(x + 90, y + 10, 40, 18), TextStyle(8.5f, 600), rgb(0x10B981, 0.9f));

        bubbleCloseRect = Rect(x + BW - 26, y + 8, 18, 18);
        const Rect& xr = bubbleCloseRect;
        const Color cross = rgb(0x8B8D94, xr.contains(pointer) ? 1.0f : 0.6f);
        r.line(Vec2(xr.x + 5, xr.y + 5), Vec2(xr.right() - 5, xr.bottom() - 5), cross, 1.4f);
        r.line(Vec2(xr.right() - 5, xr.y + 5), Vec2(xr.x + 5, xr.bottom() - 5), cross, 1.4f);

        // The typewriter: about 45 characters a second, the first one at once.
        const size_t typed = std::min(bubble.text.size(), size_t(bubbleTimer / 0.022f) + 1);
        r.drawText(firstUnits(bubble.text, typed), Rect(x + 16, y + 32, 270, size.y + 4), textStyle, rgb(0xF3F4F6, 0.92f));

        // The link line waits until the text is fully typed.
        if (linkLine && typed == bubble.text.size()) {
            r.drawText(L"Klik untuk membuka  \u2192", Rect(x + 16 + (overBubble ? 3.0f : 0.0f), y + BH - 26, 200, 16),
                       TextStyle(9.5f, 700), withAlpha(colour, overBubble ? 1.0f : 0.8f));
        }
        if (buttons) {
            // The 40 pixels are the two 16-pixel side margins and the 8-pixel gap: a bubble 200
            // wide has buttons of 80.
            const float bw = (BW - 40) / 2;
            quickButtonRects[0] = Rect(x + 16, y + BH - 46, bw, 30);
            quickButtonRects[1] = Rect(x + 16 + bw + 8, y + BH - 46, bw, 30);
            const TextStyle label(10, 800, true);
            const Rect& b1 = quickButtonRects[0];
            const bool hot1 = b1.contains(pointer);
            const Color top = hot1 ? lerpColor(Palette::accent(), Palette::accentLight(), 0.4f) : Palette::accent();
            r.fillRoundRectGradient(b1, 8, top, Palette::accentDark(), false);
            r.strokeRoundRect(b1, 8, white(hot1 ? 0.3f : 0.16f), 1);
            r.drawText(L"+30 menit", b1, label, white(1));

            const Rect& b2 = quickButtonRects[1];
            const bool hot2 = b2.contains(pointer);
            const bool timeUp = bubble.timerStage == 2;
            const Color c2 = timeUp ? rgb(0xEF4444) : rgb(0x10B981);
            r.fillRoundRect(b2, 8, withAlpha(c2, hot2 ? 0.24f : 0.14f));
            r.strokeRoundRect(b2, 8, withAlpha(c2, hot2 ? 0.7f : 0.45f), 1);
            r.drawText(timeUp ? L"Selesaikan" : L"Lihat unit", b2, label, c2);
        }
        // The share of the lifetime still left: a timer warning lasts 30 seconds, so after 7.5 the
        // bar is at 0.75. It stands still while the pointer rests on the bubble, because step()
        // then stops the timer.
        const float left = std::clamp(1 - bubbleTimer / bubbleLifetime(), 0.0f, 1.0f);
        r.fillRoundRect(Rect(x + 14, y + BH - 4, (BW - 28) * left, 2), 1, withAlpha(colour, 0.35f));
    }

    // ---- 2. The mascot ----
    for (int n = 5; n >= 0; --n) {
        // Faint discs from 2.85 R down to 1.25 R lie on top of each other; their alphas add up, so
        // the glow is strongest near the body.
        const float k = float(n) / 5;
        r.fillCircle(Vec2(cx, cy + 3), (1.25f + 1.6f * k) * R, withAlpha(body, (1 - 0.55f * k) * (0.035f + 0.02f * hover.value)));
    }
    r.glowCircle(Vec2(cx, cy + R + 14 + bob / 2), 1.1f * R, Color(0, 0, 0, 0.35f), 0);

    auto orbitDots = [&](bool front) {
        for (int i = 0; i < 3; ++i) {
            const float a = (1.5f + 0.5f * hover.value) * t + 2.094f * float(i);
            // Splits the orbit into halves: the pass before the body takes dots with a negative
            // sine, the pass after it takes the rest. Each dot is thus drawn once a frame, behind
            // or in front of the mascot.
            if ((std::sin(a) < 0) == front) continue;
            const float s = front ? 0.95f : 0.35f;
            const Vec2 p(cx + std::cos(a) * (R + 11), cy + 0.32f * std::sin(a) * (R + 11) - 2);
            const Color c = i == 1 ? rgb(0x10B981) : second;
            r.glowCircle(p, 9, withAlpha(c, 0.35f * s), 0);
            r.fillCircle(p, front ? 2.4f : 1.8f, withAlpha(c, s));
        }
    };
    orbitDots(false);

    // Each further disc is smaller, brighter and shifted more to the upper left, which makes the
    // flat circles look like a lit ball. The order matters, as each covers part of the one before.
    r.fillCircle(Vec2(cx, cy), R, scaled(body, 0.6f));
    r.fillCircle(Vec2(cx - 0.06f * R, cy - 0.08f * R), 0.92f * R, scaled(body, 0.85f));
    r.fillCircle(Vec2(cx - 0.14f * R, cy - 0.18f * R), 0.74f * R, body);
    r.fillCircle(Vec2(cx - 0.22f * R, cy - 0.28f * R), 0.5f * R, lerpColor(body, second, 0.55f));
    r.strokeCircle(Vec2(cx, cy), R, white(0.22f + 0.15f * hover.value), 1.2f);
    r.fillCircle(Vec2(cx - 0.38f * R, cy - 0.46f * R), 0.22f * R, white(0.28f));
    r.fillCircle(Vec2(cx - 0.18f * R, cy - 0.62f * R), 0.08f * R, white(0.35f));

    const Rect visor(cx - 0.68f * R, cy - 0.36f * R, 1.36f * R, 0.8f * R);
    r.fillRoundRect(visor, 0.4f * R, rgb(0x090A12, 0.88f));
    r.strokeRoundRect(visor, 0.4f * R, withAlpha(second, 0.35f), 1);

    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + pupilX.value + 0.3f * R * float(side);
        const float ey = cy + 0.04f * R + pupilY.value - 1;
        r.glowCircle(Vec2(ex, ey), 8, withAlpha(eye, 0.45f), 0);
        if (happy) {
            Path caret;
            caret.moveTo(Vec2(ex - 3.5f, ey + 1.5f)).lineTo(Vec2(ex, ey - 2)).lineTo(Vec2(ex + 3.5f, ey + 1.5f));
            r.strokePath(caret, eye, 2.2f);
        } else {
            // Over a blink the factor falls from 1 to 0 at the middle and rises again; a phase of
            // 0.25 gives a half-open eye. The minimum height below keeps a closed eye visible as a
            // thin line.
            const float k = blinkPhase > 0 ? std::fabs(1 - 2 * blinkPhase) : 1.0f;
            const float h = std::max(1.6f, 0.36f * R * k);
            r.fillRoundRect(Rect(ex - 2.6f, ey - h / 2, 5.2f, h), 2.6f, eye);
        }
    }

    const float mx = cx + 0.6f * pupilX.value;
    const float my = cy + 0.64f * R;
    if (talking) {
        const float h = 3 * std::fabs(std::sin(15 * t)) + 1.8f;
        r.fillRoundRect(Rect(mx - 3.5f, my - h / 2, 7, h), 1.5f, white(0.85f));
    } else if (happy) {
        Path smile;
        smile.moveTo(Vec2(mx - 5, my - 1.5f)).lineTo(Vec2(mx - 2, my + 1.5f)).lineTo(Vec2(mx + 2, my + 1.5f)).lineTo(Vec2(mx + 5, my - 1.5f));
        r.strokePath(smile, white(0.85f), 1.6f);
    } else {
        r.fillRoundRect(Rect(mx - 3, my - 0.8f, 6, 1.6f), 0.8f, white(0.6f));
    }
    // Must follow the body, visor and face, or the front dots would vanish behind them.
    orbitDots(true);

    if (reaction > 0) {
        for (int j = 0; j < 4; ++j) {
            const float a = 1.57f * float(j) + 0.8f * t;
            // As the reaction fades from 1 to 0 the sparkles fly from R + 10 to R + 28 and shrink;
            // at 0.5 they are at R + 19 with size 2.
            const float d = R + 10 + 18 * (1 - reaction);
            r.fillTriangle(Vec2(cx + std::cos(a) * d, cy + std::sin(a) * d), 4 * reaction, rgb(0x22C55E, reaction));
        }
    }

    // ---- 3. Badge and tooltip ----
    if (lastBadgeSum >= 1) {
        const float bx = cx + 0.78f * R;
        const float by = cy - 0.78f * R;
        // The ring grows from 8 to 16 in 1.6 seconds and is fully faded at the end, so its restart
        // does not show as a jump.
        const float p = std::fmod(t, 1.6f) / 1.6f;
        r.strokeCircle(Vec2(bx, by), 8 + 8 * p, rgb(0xEF4444, 0.35f * (1 - p)), 1.5f);
        r.fillCircle(Vec2(bx, by), 8.5f, rgb(0xEF4444));
        r.drawText(mascotBadgeText(lastBadgeSum), Rect(bx - 9, by - 8, 18, 16), TextStyle(8, 800, true), white(1));
    }
    if (hover.value > 0.05f && !bubbleShown) {
        const std::wstring tip = L"Tanya Rilo AI  (Ctrl+I)";
        const TextStyle style(9.5f, 700, true);
        const float TW = r.textWidth(tip, style) + 20;
        // Placed 30 pixels left of centred over the mascot. A tip wider than 152 would then come
        // closer than 10 pixels to the window's right edge, so the first value takes over.
        const Rect box(std::min(W - TW - 10, cx - TW / 2 - 30), cy - R - 40, TW, 24);
        ScopedOpacity fade(r, std::min(hover.value, 1.0f));
        r.fillRoundRect(box, 12, rgb(0x171822, 0.98f));
        r.strokeRoundRect(box, 12, withAlpha(Palette::accentLight(), 0.4f), 1);
        r.drawText(tip, box, style, rgb(0xF3F4F6));
    }
}
