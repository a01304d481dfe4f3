// The immediate-mode widgets every screen draws with. Each is a free function called from
// a screen's draw once per frame; it draws through the Renderer and keeps no state of its
// own (the busy spinner's phase excepted). What must live between frames — hover and press
// springs, the checkbox tick, the text field's caret and scroll — sits in a small record the
// screen owns (ButtonAnim, CheckboxState, TextInput) and the widget steps while drawing.
//
// Hit-testing stays with the screen: it sets hover targets from its pointer-move handler,
// tests the rectangles it laid out and toggles checkboxes and password reveal itself. The
// interactive widgets return whether they are hovered so the screen can pick the cursor.
//
// Index
//   CheckboxState
//   card, primary and secondary buttons
//   text field, checkbox, error banner
//   stat card, skeleton, section title
//   chip, status pill, refresh button, empty state, scroll shadow
#pragma once
#include <string>
#include <vector>

#include "ui/renderer.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

// One checkbox owned by a page: `checked` is what the page toggles, `anim` follows it.
struct CheckboxState {
    bool checked = false;
    Spring anim;
};

// Filled rounded rectangle with a hairline border.
void drawCard(Renderer& r, const Rect& rect, float radius, const Color& fill);

// Accent-gradient button. Steps `anim` by dt; press.value shrinks it slightly. Busy shows
// the spinner instead of the label. Returns hover.target > 0.5 (also while busy or
// disabled: the owner decides whether a click counts).
bool drawPrimaryButton(Renderer& r, const Rect& rect, const std::wstring& label, ButtonAnim& anim, bool busy,
                       bool enabled, float dt);

// Translucent button with an icon before its label (or the icon alone, centred). Steps
// `anim` by a fixed 1/120 s per call. Returns hover.value > 0.5.
bool drawSecondaryButton(Renderer& r, const Rect& rect, const std::wstring& label, IconId icon, ButtonAnim& anim,
                         bool enabled);

// Single-line text field with a leading icon and a floating label (the field's own
// placeholder is not drawn). Steps the field's springs, caret blink and scroll by dt.
// Returns the reveal (eye) button's rectangle for a password field, else an all-zero Rect.
Rect drawTextField(Renderer& r, const Rect& rect, TextInput& input, IconId icon, const std::wstring& label, float dt);

// 18 x 18 box at the left, vertically centred, with the label after it. Steps `state.anim`
// towards `state.checked` by dt.
void drawCheckbox(Renderer& r, const Rect& rect, CheckboxState& state, const std::wstring& label, float dt);

// Red banner with a warning icon; nothing for an empty message.
void drawErrorBanner(Renderer& r, const Rect& rect, const std::wstring& message);

// Animated statistic card; `appear` (0..1) slides it in and fades it. A money value ("Rp ",
// "IDR ", "-Rp ", "-IDR ") gets the currency badge, anything else a small dot.
void drawStatCard(Renderer& r, const Rect& rect, IconId icon, const Color& accent, const std::wstring& title,
                  const std::wstring& value, const std::wstring& sub, float appear);

// Loading placeholder with shimmer bands travelling at 340 px/s.
void drawSkeleton(Renderer& r, const Rect& rect, float radius, float timeSeconds);

// Title line (20 high) and an optional subtitle under it; the rectangle's height is unused.
void drawSectionTitle(Renderer& r, const Rect& rect, const std::wstring& title, const std::wstring& subtitle);

// Filter chip. Steps `anim` by 1/120 s per call. The colour is used only when selected.
// Returns hover.value > 0.5.
bool drawChip(Renderer& r, const Rect& rect, const std::wstring& label, bool selected, ButtonAnim& anim,
              const Color& colour);

// How many lines chips of these labels take when laid out from the left of `width`: each chip
// is its label's width in `style` plus `pad`, `gap` apart, and moves to the next line when
// it would pass the right edge and is not the first on its line. 0 for no labels.
int chipLineCount(Renderer& r, const std::vector<std::wstring>& labels, const TextStyle& style, float pad, float gap,
                  float width);

// Small status pill with a dot and a bold label.
void drawStatusPill(Renderer& r, const Rect& rect, const std::wstring& label, const Color& colour);

// Square button with the circular-arrow icon. Steps `anim` by 1/120 s per call. Returns
// hover.value > 0.5.
bool drawRefreshButton(Renderer& r, const Rect& rect, ButtonAnim& anim, const Color& colour);

// Placeholder of an empty list: icon tile, title and a wrapped subtitle, centred.
void drawEmptyState(Renderer& r, const Rect& rect, IconId icon, const std::wstring& title,
                    const std::wstring& subtitle);

// Eight fading strips along a scrolled list's edge at `y`: below it when `downward`,
// above it otherwise. `intensity` 0..1 rises as content scrolls under that edge.
void drawScrollShadow(Renderer& r, const Rect& viewport, const Color& colour, float y, bool downward,
                      float intensity);

// The phase shared by every busy primary button (one unit = one turn). Tests read and
// reset it.
float& busySpinnerPhase();
