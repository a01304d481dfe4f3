// The common widgets. All geometry is in logical pixels; text sizes and weights are font
// sizes in logical pixels and font weights (400 regular .. 800 extra bold).
//
// Index
//   colour helpers
//   drawCard, drawPrimaryButton, drawSecondaryButton
//   drawTextField
//   drawCheckbox, drawErrorBanner
//   drawStatCard, drawSkeleton, drawSectionTitle
//   drawChip, drawStatusPill, drawRefreshButton, drawEmptyState, drawScrollShadow
#include "ui/widgets.h"

#include <cmath>

#include "foundation/utf.h"
#include "ui/ui_preferences.h"

namespace {

// Secondary buttons, chips and the refresh button step their springs by a fixed amount
// per draw, whatever the frame rate.
constexpr float kFixedStep = 1.0f / 120.0f;


// These four look the row up and unpack it on each call, so no colour is held between draws. They
// come out opaque; callers apply their own alpha.
Color accentBase() { return Color::fromRgb(currentAccent().base); }
Color accentLight() { return Color::fromRgb(currentAccent().light); }
Color accentDark() { return Color::fromRgb(currentAccent().dark); }
Color accentMid() { return Color::fromRgb(currentAccent().mid); }

// With the start position 0, rfind can match only at the beginning, so a miss does not scan the
// rest of the string.
bool startsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

// The reference lets a caller advance or reset the phase. It lasts as long as the process, so a
// button that turns busy later carries on from where the last spinner stopped.
float& busySpinnerPhase() {
    static float phase = 0;
    return phase;
}

// ---- Card and buttons ----

void drawCard(Renderer& r, const Rect& rect, float radius, const Color& fill) {
    // The border goes down after the fill, otherwise the fill would cover its inner half.
    r.fillRoundRect(rect, radius, fill);
    r.strokeRoundRect(rect, radius, Palette::border(), 1);
}

bool drawPrimaryButton(Renderer& r, const Rect& rect, const std::wstring& label, ButtonAnim& anim, bool busy,
                       bool enabled, float dt) {
    // Both springs advance even while the button is busy or disabled, so a press still eases back
    // after the click has started its work.
    anim.hover.step(dt);
    anim.press.step(dt);
    float v = anim.hover.value, p = anim.press.value;

    // A press sinks the button a little about its centre.
    float s = 1 - 0.018f * p;
    // At p = 1 a 200 x 40 button becomes 196.4 x 39.28, with its left edge 1.8 px further in. Only
    // the drawing shrinks; the caller goes on hit-testing the full rect.
    Rect R{rect.centerX() - rect.w * s / 2, rect.centerY() - rect.h * s / 2, rect.w * s, rect.h * s};

    Color top, bottom;
    if (enabled) {
        top = lerpColor(accentBase(), accentLight(), v);
        bottom = lerpColor(accentDark(), accentMid(), v);
        // The shadow is drawn before the fill, so opaque gradient ends keep it from showing
        // through the button's face.
        top.a = bottom.a = 1;
        r.softShadow(R, 6, 0.5f + 0.5f * v, 16 + 8 * v, 8);
    } else {
        top = Color::fromRgb(0x33384A);
        bottom = Color::fromRgb(0x272B3A);
    }
    r.fillRoundRectGradient(R, 6, top, bottom, false);
    r.strokeRoundRect(R, 6, white(0.16f + 0.1f * v), 1);

    if (busy) {
        // One turn per 1/1.6 s; the phase wraps so it keeps its precision in long sessions.
        float& phase = busySpinnerPhase();
        // At 60 frames a second each frame adds about 0.027 of a turn; a phase of 0.99 then
        // becomes about 0.017.
        phase = std::fmod(phase + 1.6f * dt, 1.0f);
        r.spinner({R.centerX(), R.centerY()}, 9, phase, white(0.95f));
    } else {
        r.drawText(label, R, TextStyle(14, 700, true), white(enabled ? 0.98f : 0.45f));
    }
    // The target changes the moment the owner sets it, while the eased value takes some frames to
    // follow, so the cursor can change without a delay.
    return anim.hover.target > 0.5f;
}

bool drawSecondaryButton(Renderer& r, const Rect& rect, const std::wstring& label, IconId icon, ButtonAnim& anim,
                         bool enabled) {
    // At 60 draws a second the spring receives half a second of motion per second, at 120 the full
    // second. The value returned below is the eased one, so it turns true a few draws after the
    // pointer arrives.
    anim.step(kFixedStep);
    float v = anim.hover.value;
    r.fillRoundRect(rect, 6, white(0.03f + 0.05f * v));
    r.strokeRoundRect(rect, 6, white(0.08f + 0.08f * v), 1);

    TextStyle style(12, 600);
    Color colour = withAlpha(Palette::text(), enabled ? 0.9f : 0.35f);
    float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (!label.empty()) {
        // The 21 is the 14 px icon plus a 7 px gap. With w = 160 and tw = 60 the group is 81 wide
        // and starts at x + 39.5; with tw = 160 it would start at x - 10.5, so the floor of x + 8
        // applies.
        float tw = r.measureText(label, style, 10000).x;
        // Icon and label are centred as a group, but a long label never pushes the icon out.
        float iconX = std::fmax(x + w / 2 - (tw + 21) / 2, x + 8);
        r.drawIcon(icon, {iconX, y + h / 2 - 7, 14, 14}, colour, 1.65f);
        r.drawText(label, {iconX + 21, y, tw + 16, h}, style, colour);
    } else {
        r.drawIcon(icon, {x + w / 2 - 7, y + h / 2 - 7, 14, 14}, colour, 1.65f);
    }
    return v > 0.5f;
}

// ---- Text field ----

Rect drawTextField(Renderer& r, const Rect& rect, TextInput& input, IconId icon, const std::wstring& label, float dt) {
    // The stages depend on each other: a waiting press is turned into a caret, the scroll then
    // follows that caret, and the text, selection and caret bar are drawn with the new scroll.
    // Drawing earlier would show the previous frame's position.
    float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    input.noticeFocus();
    input.focusAnim.target = input.focused ? 1.0f : 0.0f;
    input.focusAnim.step(dt);
    input.revealHover.step(dt);
    float f = input.focusAnim.value;
    // The value is drawn in the lower part of the field, so the label has to leave the middle as
    // soon as there is text or a caret to show.
    bool raised = input.focused || !input.text.empty();

    r.fillRoundRect(rect, 6, white(0.03f + 0.025f * f));
    // Focus takes the border from white at 0.075 alpha to the accent at 0.85. The width does not
    // blend; it switches once f passes one half.
    r.strokeRoundRect(rect, 6, withAlpha(lerpColor(white(1), accentMid(), f), 0.075f + 0.775f * f), f > 0.5f ? 1.4f : 1.0f);
    r.drawIcon(icon, {x + 14, y + h / 2 - 9, 18, 18}, withAlpha(Palette::text(), 0.55f + 0.4f * f), 1.7f);

    float textX = x + 42;
    // The eye button starts 40 px from the right edge, so 46 leaves a 6 px gap before it. A
    // password field 300 wide keeps 300 - 42 - 46 = 212 px for its text.
    float reserve = input.password ? 46.0f : 16.0f;
    float A = w - 42 - reserve;

    // One bullet stands for each wchar_t, so an index into shown is also an index into input.text.
    // The press search and the caret rely on that equal length.
    std::wstring shown = input.password && !input.reveal ? std::wstring(input.text.size(), L'\u2022') : input.text;

    // The label jumps between its two places; it is not animated.
    Color labelColour = withAlpha(lerpColor(Palette::textMuted(), accentLight(), f), 0.75f + 0.2f * f);
    if (raised)
        r.drawText(label, {textX, y + 7, A, 16}, TextStyle(9.5f, 600), labelColour);
    else
        r.drawText(label, {textX, y + h / 2 - 8, A, 16}, TextStyle(12.5f, 600), labelColour);

    float caretX = 0;
    TextStyle valueStyle(13.5f, 500);
    // A negative pressX means that no press is waiting. It is resolved while drawing, where the
    // field's position is known and the renderer can measure text.
    if (input.pressX >= 0) {
        // The caret goes to the character boundary nearest the press. Prefix widths grow
        // with the prefix, so the boundary is found by halving.
        const float want = input.pressX - (textX - input.scrollX);
        // Throughout the search the prefix of length lo fits left of the press, and no prefix
        // longer than hi does. A press left of the text makes want negative and leaves lo at 0;
        // one past the end leaves lo at the full length.
        size_t lo = 0, hi = shown.size();
        while (lo < hi) {
            // The middle is rounded up because lo = mid must make progress: with lo = 0 and hi =
            // 1, rounding down would give 0 again and the loop would never end.
            const size_t mid = (lo + hi + 1) / 2;
            if (r.measureText(shown.substr(0, mid), valueStyle, 10000).x <= want) lo = mid;
            else hi = mid - 1;
        }
        if (lo < shown.size()) {
            const float left = lo == 0 ? 0.0f : r.measureText(shown.substr(0, lo), valueStyle, 10000).x;
            const float right = r.measureText(shown.substr(0, lo + 1), valueStyle, 10000).x;
            // With the character's edges at 20 and 28 and the press at 25, the distances are 5 and
            // 3, so the caret goes after it. An exact tie keeps the caret before the character.
            if (want - left > right - want) ++lo;
        }
        // The search counts wchar_t units and could stop between the two halves of a surrogate
        // pair, so the index goes through wholeCharCut, applied to the real text and not to the
        // bullets.
        input.caret = wholeCharCut(input.text, lo);
        // Marks the press as used. Otherwise each later frame would put the caret back here and
        // undo any movement by keyboard.
        input.pressX = -1;
        input.allSelected = false;
    }
    if (!shown.empty()) {
        // The caret can lie past the end when the text was shortened elsewhere. It is limited here
        // for measuring only; input.caret keeps its value.
        size_t upto = input.caret < shown.size() ? input.caret : shown.size();
        caretX = upto == 0 ? 0.0f : r.measureText(shown.substr(0, upto), valueStyle, 10000).x;
        // Ease towards the least scroll that keeps the caret in view. The step is capped at
        // the whole distance so a long frame lands on the target instead of overshooting it.
        float target = 0;
        // With A = 200, a caret at 260 and no scroll gives the target 60, which puts the caret at
        // the right edge. A caret at 30 under a scroll of 60 gives 30, the left edge. A caret
        // already in view leaves the target at 0, so unneeded scroll runs back.
        if (caretX - input.scrollX > A)
            target = caretX - A;
        else if (caretX - input.scrollX < 0)
            target = caretX;
        // At 60 frames a second k is 0.0875, so each frame covers about 9 % of the remaining
        // distance. The cap takes effect for frames longer than about 0.19 s.
        float k = std::fmin(0.35f * (dt * 60 * 0.25f), 1.0f);
        input.scrollX += (target - input.scrollX) * k;

        Rect area{textX, y + 21, A, h - 24};
        float fullWidth = r.measureText(shown, valueStyle, 10000).x;
        // The clip keeps scrolled text from running over the leading icon on one side and the eye
        // button on the other.
        r.pushClip(area);
        if (input.allSelected && input.focused)
            r.fillRoundRect({textX - input.scrollX - 2, y + 23, fullWidth + 4, h - 28}, 3, withAlpha(accentMid(), 0.35f));
        // The box starts scrollX to the left of textX, so a width of A + scrollX makes it end
        // exactly at the clip's right edge; a longer text widens it further. It is drawn after the
        // selection so the highlight lies behind the letters.
        r.drawText(shown, {textX - input.scrollX, y + 21, std::fmax(fullWidth + 4, A + input.scrollX), h - 24},
                   valueStyle, Palette::text());
        r.popClip();
    }

    if (input.focused) {
        // The bar shows for 0.62 s of every 1.06 s. A blinkTime of 1.5 leaves 0.44 and shows it,
        // 1.7 leaves 0.64 and hides it; setting the time to 0 makes it visible at once.
        input.blinkTime += dt;
        if (std::fmod(input.blinkTime, 1.06f) < 0.62f) {
            // An empty field skips the scroll update above, so scrollX may still hold the value of
            // a text since deleted. The caret ignores it and stands at textX.
            float cx = shown.empty() ? textX : textX + caretX - input.scrollX;
            r.fillRect({cx, y + 24, 1.6f, h - 30}, accentLight());
        }
    }

    // A caller can tell this answer from a real button with isEmpty().
    if (!input.password) return Rect{0, 0, 0, 0};
    // The returned rectangle is 24 px square, 3 px larger on each side than the drawn eye, which
    // gives the pointer a bigger target.
    Rect eye{x + w - 40, y + h / 2 - 12, 24, 24};
    r.drawIcon(input.reveal ? IconEyeOff : IconEye, {eye.x + 3, eye.y + 3, 18, 18},
               withAlpha(Palette::text(), 0.45f + 0.45f * input.revealHover.value), 1.6f);
    return eye;
}

// ---- Checkbox and error banner ----

void drawCheckbox(Renderer& r, const Rect& rect, CheckboxState& state, const std::wstring& label, float dt) {
    state.anim.target = state.checked ? 1.0f : 0.0f;
    state.anim.step(dt);
    float t = state.anim.value;
    Rect box{rect.x, rect.y + rect.h / 2 - 9, 18, 18};
    // Colour and alpha move together: white at 0.05 when unticked, the solid accent when ticked.
    r.fillRoundRect(box, 4, withAlpha(lerpColor(white(1), accentBase(), t), 0.05f + 0.95f * t));
    r.strokeRoundRect(box, 4, withAlpha(lerpColor(white(1), accentLight(), t), 0.15f + 0.85f * t), 1.2f);
    // A tick at 5 % alpha or less would hardly be seen, so it is left out until the spring has
    // moved that far.
    if (t > 0.05f) r.drawIcon(IconCheck, {rect.x + 2.5f, box.y + 2.5f, 13, 13}, white(t), 2.2f);
    r.drawText(label, {rect.x + 28, rect.y, rect.w - 28, rect.h}, TextStyle(12, 500), Palette::textMuted());
}

void drawErrorBanner(Renderer& r, const Rect& rect, const std::wstring& message) {
    // A rectangle at most half a pixel wide or high draws nothing either, so a caller may pass a
    // collapsed banner without testing it first.
    if (message.empty() || rect.w <= 0.5f || rect.h <= 0.5f) return;
    Color red = Color::fromRgb(0xEF4444);
    r.fillRoundRect(rect, 6, withAlpha(red, 0.12f));
    r.strokeRoundRect(rect, 6, withAlpha(red, 0.32f), 1);
    r.drawIcon(IconWarning, {rect.x + 10, rect.y + rect.h / 2 - 8, 16, 16}, red, 1.7f);
    r.drawText(message, {rect.x + 34, rect.y, rect.w - 46, rect.h}, TextStyle(12, 500), withAlpha(red, 0.95f));
}

// ---- Stat card, skeleton, section title ----

void drawStatCard(Renderer& r, const Rect& rect, IconId icon, const Color& accent, const std::wstring& title,
                  const std::wstring& value, const std::wstring& sub, float appear) {
    if (appear <= 0.001f) return;
    // Values above 1 are accepted and count as fully shown, so a caller may let its clock run past
    // the end.
    float e = clamp01(appear);
    float x = rect.x, w = rect.w, h = rect.h;
    float clock = r.timeSeconds();
    const Color& C = accent;
    // The offset follows the easing curve while every alpha follows e directly, so the card's rise
    // and its fade keep different paces. All rows below are placed from K.y and move with it.
    Rect K{x, rect.y + 12 * (1 - easeOutCubic(e)), w, h};

    r.fillRoundRect(K, 6, withAlpha(Palette::panel(), 0.98f * e));
    r.strokeRoundRect(K, 6, withAlpha(C, 0.26f * e), 1);
    // The glow near the right edge would otherwise spread outside the card. Nothing may return
    // before the matching popClip, or later drawing would stay clipped to this card.
    r.pushClip(K);

    r.fillRect({x, K.y, w, 2}, withAlpha(C, 0.72f * e));
    // The streak crosses in about 2.2 s and stops with its right end at the card's edge: for w =
    // 240 it has 176 px to travel and stands at 79.2 after one second. The lower limit of 1 keeps
    // the distance positive on cards narrower than the streak.
    r.fillRect({x + std::fmod(clock * 0.45f, 1.0f) * std::fmax(w - 64, 1.0f), K.y, 64, 2.5f}, white(0.45f * e));
    r.glowCircle({x + w - 28, K.y + h / 2}, 74, withAlpha(C, 0.13f * e), 0);
    // Cards at different x bob out of phase.
    r.drawIcon(icon, {x + w - 64, K.y + h / 2 - 24 + 2 * std::sin(clock * 2.2f + x * 0.01f), 50, 50},
               withAlpha(C, 0.16f * e), 1.85f);

    Rect tile{x + 15, K.y + 11, 32, 32};
    r.fillRoundRect(tile, 5, withAlpha(C, 0.16f * e));
    r.strokeRoundRect(tile, 5, withAlpha(C, 0.38f * e), 1);
    r.drawIcon(icon, {x + 22, K.y + 18, 18, 18}, withAlpha(C, 0.98f * e), 1.75f);

    // The value is judged by its text alone. The space belongs to each prefix, so "Rp 30.000"
    // counts as money but a word such as "Rpm" does not.
    bool money = startsWith(value, L"Rp ") || startsWith(value, L"IDR ") || startsWith(value, L"-Rp ") ||
                 startsWith(value, L"-IDR ");
    if (money) {
        Rect badge{x + w - 48, K.y + 13, 34, 16};
        r.fillRoundRect(badge, 4, withAlpha(C, 0.16f * e));
        r.strokeRoundRect(badge, 4, withAlpha(C, 0.34f * e), 1);
        // The label comes from the preference and not from the prefix that matched. Since both
        // spellings pass the test, a value formatted before the choice changed still gets its
        // badge.
        r.drawText(uiPreferences().currencyIsIdr() ? L"IDR" : L"RP", badge, TextStyle(8, 800, true), withAlpha(C, 0.96f * e));
    } else {
        r.fillRoundRect({x + w - 25, K.y + 15, 10, 10}, 3, withAlpha(C, 0.2f * e));
        r.fillRect({x + w - 22, K.y + 18, 4, 4}, withAlpha(C, 0.92f * e));
    }

    // The three text rows end 62, 88 and 105 px below the card's top, so a card lower than 105 px
    // has its last row cut by the clip.
    r.drawText(title, {x + 15, K.y + 47, w - 30, 15}, TextStyle(10.8f, 600), withAlpha(Palette::textMuted(), 0.92f * e));
    r.drawText(value, {x + 15, K.y + 63, w - 26, 25}, TextStyle(19.5f, 800), withAlpha(Palette::text(), e));
    if (!sub.empty()) r.drawText(sub, {x + 15, K.y + 90, w - 30, 15}, TextStyle(9.8f, 600), withAlpha(C, 0.92f * e));
    r.popClip();
}

void drawSkeleton(Renderer& r, const Rect& rect, float radius, float timeSeconds) {
    r.fillRoundRect(rect, radius, white(0.035f));
    float b = std::fmax(0.45f * rect.w, 120.0f);
    // The first band starts wholly left of the rectangle and leaves wholly on the right. For a
    // width of 200, b is 120 and the cycle 440 px, about 1.3 s; the band's left edge runs from
    // -120 to 320.
    float d = std::fmod(timeSeconds * 340, rect.w + 2 * b);
    r.pushClip(rect);
    // Each further band is fainter and wider and starts 26 px further left. As b is at least 120,
    // it reaches past the one before on both sides, so the overlap is brightest in the middle and
    // fades outwards.
    for (int i = 0; i < 3; ++i)
        r.fillRoundRect({rect.x - b + d - 26 * i, rect.y, (1 + 0.35f * i) * b, rect.h}, radius, white(0.03f - 0.009f * i));
    r.popClip();
}

void drawSectionTitle(Renderer& r, const Rect& rect, const std::wstring& title, const std::wstring& subtitle) {
    r.drawText(title, {rect.x, rect.y, rect.w, 20}, TextStyle(14.5f, 700), withAlpha(Palette::text(), 0.96f));
    if (!subtitle.empty())
        r.drawText(subtitle, {rect.x, rect.y + 20, rect.w, 16}, TextStyle(10.5f, 500), withAlpha(Palette::textMuted(), 0.85f));
}

// ---- Chip, pill, refresh button, empty state, scroll shadow ----

int chipLineCount(Renderer& r, const std::vector<std::wstring>& labels, const TextStyle& style, float pad, float gap,
                  float width) {
    // The count matches the screen only if the chips are laid out there with the same style, pad,
    // gap and wrapping rule.
    int lines = 0;
    float cx = 0;
    for (const std::wstring& label : labels) {
        const float w = r.textWidth(label, style) + pad;
        if (lines == 0) {
            lines = 1;
        } else if (cx + w > width && cx > 0) {
            // With width 200, gap 8 and chips 80 wide, the second chip ends at 168 and stays; the
            // third would end at 256 and starts line two. The gap after a chip is not part of the
            // test, so a chip ending exactly at the edge still fits.
            ++lines;
            cx = 0;
        }
        cx += w + gap;
    }
    return lines;
}

bool drawChip(Renderer& r, const Rect& rect, const std::wstring& label, bool selected, ButtonAnim& anim,
              const Color& colour) {
    // The spring keeps moving while the chip is selected, although that look ignores hover, so a
    // chip that is deselected under the pointer shows its hover state at once.
    anim.step(kFixedStep);
    float v = anim.hover.value;
    if (selected) {
        r.fillRoundRect(rect, 5, withAlpha(colour, 0.16f));
        r.strokeRoundRect(rect, 5, withAlpha(colour, 0.38f), 1);
        r.drawText(label, rect, TextStyle(10.8f, 700, true), withAlpha(colour, 0.98f));
    } else {
        r.fillRoundRect(rect, 5, white(0.03f + 0.025f * v));
        r.strokeRoundRect(rect, 5, white(0.06f + 0.05f * v), 1);
        r.drawText(label, rect, TextStyle(10.8f, 500, true), withAlpha(Palette::text(), 0.65f + 0.25f * v));
    }
    return v > 0.5f;
}

void drawStatusPill(Renderer& r, const Rect& rect, const std::wstring& label, const Color& colour) {
    r.fillRoundRect(rect, 5, withAlpha(colour, 0.14f));
    r.strokeRoundRect(rect, 5, withAlpha(colour, 0.32f), 1);
    r.fillRect({rect.x + 8, rect.y + rect.h / 2 - 2, 4, 4}, colour);
    // The label's box extends 31 px past the pill's right edge, so its width does not confine the
    // label; the caller has to make the pill wide enough.
    r.drawText(label, {rect.x + 15, rect.y, rect.w + 16, rect.h}, TextStyle(9.5f, 700), withAlpha(colour, 0.96f));
}

bool drawRefreshButton(Renderer& r, const Rect& rect, ButtonAnim& anim, const Color& colour) {
    anim.step(kFixedStep);
    float v = anim.hover.value;
    r.fillRoundRect(rect, 6, withAlpha(colour, 0.06f + 0.12f * v));
    r.strokeRoundRect(rect, 6, withAlpha(colour, 0.2f + 0.25f * v), 1);
    // The width sets the inset on both axes.
    float g = 0.27f * rect.w;
    // A 36 px square gives an inset of 9.72 and an icon 16.56 px wide. In a rectangle that is not
    // square the icon's box is not square either.
    r.drawIcon(IconRefresh, {rect.x + g, rect.y + g, rect.w - 2 * g, rect.h - 2 * g}, withAlpha(colour, 0.72f + 0.28f * v),
               1.7f);
    return v > 0.5f;
}

void drawEmptyState(Renderer& r, const Rect& rect, IconId icon, const std::wstring& title,
                    const std::wstring& subtitle) {
    // The block runs from the tile's top, 62 px above the middle, to the subtitle's bottom, 60 px
    // below it, so the whole group is centred and not the tile alone.
    Rect tile{rect.x + rect.w / 2 - 26, rect.y + rect.h / 2 - 62, 52, 52};
    r.fillRoundRect(tile, 6, white(0.04f));
    r.strokeRoundRect(tile, 6, white(0.08f), 1);
    r.drawIcon(icon, {tile.x + 13, tile.y + 13, 26, 26}, withAlpha(Palette::textMuted(), 0.9f), 1.7f);
    r.drawText(title, {rect.x, tile.y + 66, rect.w, 20}, TextStyle(13, 700, true), withAlpha(Palette::text(), 0.9f));
    r.drawText(subtitle, {rect.x + 20, tile.y + 88, rect.w - 40, 34}, TextStyle(11, 500, true, false, true),
               withAlpha(Palette::textMuted(), 0.8f));
}

void drawScrollShadow(Renderer& r, const Rect& viewport, const Color& colour, float y, bool downward,
                      float intensity) {
    float width = viewport.w - 20;
    if (width <= 0.5f) return;
    for (int i = 0; i < 8; ++i) {
        // At full intensity the strips fade from 0.9 at the edge to about 0.11 at the eighth, 20
        // px away. The factor never drops below 1/8, so the test below skips strips only when the
        // intensity is 0 or less.
        float alpha = 0.9f * intensity * (1 - i / 8.0f);
        if (alpha <= 0) continue;
        // Upwards the count is one higher because fillRect takes the top edge: for y = 100 the
        // first strip covers 97.5 to 100, against 100 to 102.5 downwards, so both touch the edge.
        float top = downward ? y + 2.5f * i : y - 2.5f * (i + 1);
        r.fillRect({viewport.x + 10, top, width, 2.5f}, withAlpha(colour, alpha));
    }
}
