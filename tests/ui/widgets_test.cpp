// Common widgets on a recording device with fixed text metrics (see widget_probe.h).
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/settings.h"
#include "ui/fixed_preferences.h"
#include "support/temp_home.h"
#include "ui/widget_probe.h"
#include "ui/widgets.h"

using probe::DrawnText;
using probe::Probe;

namespace {

// Frame time passed to the widgets that take one. The numbers below follow from it: a spinner
// turning at 1.6 per second moves 1.6/60, about 0.0267, in each draw.
const float kDt = 1.0f / 60;

// The centre of the refresh icon's circle: the centre of the box it was drawn in.
platform::DevPoint iconCentre(Probe& p) {
    // The first circle outline wins, so the frame should hold one icon. Callers use a new Probe or
    // call forget() before the draw they measure.
    for (const DrawCall& c : p.calls())
        if (c.op == "strokeEllipse") return c.a;
    // ADD_FAILURE marks the test failed but lets it run on, so a point is still returned and the
    // caller's own comparisons are reported too.
    ADD_FAILURE() << "no icon circle drawn";
    return {};
}

// Compares whole strings, so a badge "RP" is not confused with the value "Rp 150.000". Results
// keep the order of drawing. Callers using .at(0) get an exception, which gtest reports as a
// failure, when the text was not drawn.
std::vector<DrawnText> textsNamed(Probe& p, const std::wstring& text) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : p.texts())
        if (t.text == text) out.push_back(t);
    return out;
}

} // namespace

// The last three arguments of drawPrimaryButton are busy, enabled and the frame time. The cases
// here are busy (true, true), disabled (false, false) and idle (false, true).
TEST(PrimaryButton, BusyShowsOnlyTheSpinnerAndDisabledStillReportsHover) {
    Probe p;
    ButtonAnim anim;
    anim.hover.target = 1;
    // The phase belongs to no single button and outlives the test, so it is set to a known start
    // before its exact advance is checked.
    busySpinnerPhase() = 0;
    // Hover is reported on the very first draw, although only the spring's target has been set.
    // The secondary button behaves differently, as its own test shows.
    EXPECT_TRUE(drawPrimaryButton(p.r, {10, 10, 200, 44}, L"Masuk", anim, true, true, kDt));
    EXPECT_TRUE(p.texts().empty());
    auto dots = p.named("fillEllipse");
    ASSERT_EQ(dots.size(), 8u);
    EXPECT_NEAR(dots[0].radius, 1.44f, 1e-5);  // 0.16 x 9
    EXPECT_NEAR(busySpinnerPhase(), 1.6f * kDt, 1e-6);
    // A second busy button in the same frame advances the shared phase again.
    drawPrimaryButton(p.r, {10, 60, 200, 44}, L"Masuk", anim, true, true, kDt);
    // Two draws make 2 x 1.6/60 = 0.0533, so the spinner turns faster the more busy buttons a
    // frame holds.
    EXPECT_NEAR(busySpinnerPhase(), 3.2f * kDt, 1e-6);

    // Disabled: grey gradient, no shadow, dim label, and the hover is still reported.
    p.forget();
    ButtonAnim off;
    off.hover.target = 1;
    EXPECT_TRUE(drawPrimaryButton(p.r, {10, 10, 200, 44}, L"Masuk", off, false, false, kDt));
    // The button's body is recorded under another name, fillRoundRectLinear, so an empty list here
    // concerns the shadow alone.
    EXPECT_TRUE(p.named("fillRoundRect").empty());  // the shadow's layers
    auto grad = p.named("fillRoundRectLinear");
    ASSERT_EQ(grad.size(), 1u);
    EXPECT_NEAR(grad[0].stops[0].color.r, 0x33 / 255.0f, 1e-5);
    EXPECT_NEAR(grad[0].stops[1].color.b, 0x3A / 255.0f, 1e-5);
    auto label = textsNamed(p, L"Masuk");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NEAR(label[0].color.a, 0.45f, 1e-5);

    // Enabled, not hovered: seven shadow layers and a bright label; no hover reported.
    p.forget();
    ButtonAnim idle;
    EXPECT_FALSE(drawPrimaryButton(p.r, {10, 10, 200, 44}, L"Masuk", idle, false, true, kDt));
    EXPECT_EQ(p.named("fillRoundRect").size(), 7u);
    EXPECT_NEAR(textsNamed(p, L"Masuk").at(0).color.a, 0.98f, 1e-5);
}

// Value and target are both 1, so the spring is at rest and the draw's own step leaves it there.
// The full shrink can then be checked after one draw: width 200 x 0.982 = 196.4, left edge 101.8,
// centre still 200.
TEST(PrimaryButton, PressShrinksAboutTheCentre) {
    Probe p;
    ButtonAnim anim;
    anim.press.value = anim.press.target = 1;
    drawPrimaryButton(p.r, {100, 100, 200, 50}, L"OK", anim, false, true, kDt);
    auto grad = p.named("fillRoundRectLinear");
    ASSERT_EQ(grad.size(), 1u);
    EXPECT_NEAR(grad[0].rect.w, 200 * 0.982f, 1e-3);
    EXPECT_NEAR(grad[0].rect.x + grad[0].rect.w / 2, 200, 1e-3);
    EXPECT_NEAR(grad[0].rect.y + grad[0].rect.h / 2, 125, 1e-3);
}

TEST(SecondaryButton, IconPlacementFollowsTheLabel) {
    struct Case {
        std::wstring label;
        // The icon is 14 px wide and the label starts 21 px after the icon's left edge. For "Muat"
        // the group is 21 + 24 = 45 px, starts at 200 - 22.5 = 177.5 and puts the icon's centre at
        // 184.5. Sixty characters take 360 px, so the centred start would be 9.5, and the limit of
        // 108 applies instead.
        float iconCentreX;  // expected
    };
    // Button (100, 20, 200, 36). Label width at 12 px: 6 per character.
    const Case cases[] = {
        {L"", 100 + 100},                                      // icon alone, centred
        {L"Muat", 100 + 100 - (24 + 21) / 2.0f + 7},           // group centred
        {std::wstring(60, L'x'), 100 + 8 + 7},                 // long: never left of x + 8
    };
    for (const Case& c : cases) {
        Probe p;
        ButtonAnim anim;
        drawSecondaryButton(p.r, {100, 20, 200, 36}, c.label, IconRefresh, anim, true);
        platform::DevPoint centre = iconCentre(p);
        EXPECT_NEAR(centre.x, c.iconCentreX, 1e-3) << c.label.size();
        EXPECT_NEAR(centre.y, 38, 1e-3);
        auto texts = p.texts();
        if (c.label.empty()) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NEAR(texts[0].box.x, centre.x - 7 + 21, 1e-3);
            // The text box is 16 px wider than the measured label: 40 px for "Muat", and 376 px
            // for the long label, which is more than the button itself.
            EXPECT_NEAR(texts[0].box.w, 6 * c.label.size() + 16, 1e-3);
        }
    }
}

// This button takes no frame time: each draw moves its springs by 1/120 s, so the speed of the
// animation depends on how often it is drawn.
TEST(SecondaryButton, StepsItsSpringsByAFixedStepAndReportsTheSpringValue) {
    Probe p;
    ButtonAnim anim;
    anim.hover.target = 1;
    // Still false although the target is 1, because the answer comes from the spring's value,
    // which is only about 0.022 after this first step.
    EXPECT_FALSE(drawSecondaryButton(p.r, {0, 0, 100, 30}, L"A", IconRefresh, anim, true));
    Spring expected;
    expected.target = 1;
    expected.step(1.0f / 120);
    EXPECT_FLOAT_EQ(anim.hover.value, expected.value);
    // Sixty more draws add half a second of spring time, enough for the value to count as hovered.
    for (int i = 0; i < 60; ++i) drawSecondaryButton(p.r, {0, 0, 100, 30}, L"A", IconRefresh, anim, true);
    EXPECT_TRUE(drawSecondaryButton(p.r, {0, 0, 100, 30}, L"A", IconRefresh, anim, true));
}

TEST(TextField, PasswordMasksEachCharacterAndReturnsTheEye) {
    Probe p;
    TextInput in;
    in.password = true;
    in.text = L"abc";
    in.caret = 3;
    in.focused = true;
    Rect eye = drawTextField(p.r, {50, 100, 300, 48}, in, IconLock, L"Kata sandi", kDt);
    // The eye is a 24 px square, centred on the field's height and ending 16 px short of its right
    // edge: x = 310, y = 112.
    EXPECT_FLOAT_EQ(eye.x, 50 + 300 - 40);
    EXPECT_FLOAT_EQ(eye.y, 100 + 24 - 12);
    EXPECT_FLOAT_EQ(eye.w, 24);
    EXPECT_FLOAT_EQ(eye.h, 24);
    auto masked = textsNamed(p, L"\u2022\u2022\u2022");
    ASSERT_EQ(masked.size(), 1u);
    EXPECT_TRUE(textsNamed(p, L"abc").empty());
    // The caret is measured on the bullets (13.5 px wide each here), not on the letters.
    auto carets = p.named("fillRect");
    ASSERT_EQ(carets.size(), 1u);
    // With nothing scrolled this is 92 + 40.5 = 132.5. Measuring the letters at 6.75 px each would
    // give 112.25, so the check tells the two apart.
    EXPECT_NEAR(carets[0].rect.x, 50 + 42 + 3 * 13.5f - in.scrollX, 1e-3);
    EXPECT_FLOAT_EQ(carets[0].rect.w, 1.6f);
    // Masked shows the open eye (no slash); revealed the struck one, and the clear text.
    size_t maskedLines = p.named("line").size();
    p.forget();
    in.reveal = true;
    drawTextField(p.r, {50, 100, 300, 48}, in, IconLock, L"Kata sandi", kDt);
    EXPECT_EQ(textsNamed(p, L"abc").size(), 1u);
    // Counted against the masked drawing, so lines belonging to other parts of the field cancel
    // out and the slash is the one difference.
    EXPECT_EQ(p.named("line").size(), maskedLines + 1);

    // A plain field returns an all-zero rectangle and reserves less room on the right.
    p.forget();
    TextInput plain;
    Rect none = drawTextField(p.r, {50, 100, 300, 48}, plain, IconPerson, L"Nama", kDt);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
    auto label = textsNamed(p, L"Nama");
    ASSERT_EQ(label.size(), 1u);
    // The text area runs from 42 px after the left edge to 16 px before the right one, which
    // leaves 242 px.
    EXPECT_FLOAT_EQ(label[0].box.w, 300 - 42 - 16);
}

TEST(TextField, LabelRaisesWhenFocusedOrFilledAndTheCaretBlinks) {
    Probe p;
    TextInput in;
    drawTextField(p.r, {0, 0, 300, 48}, in, IconPerson, L"Nama", kDt);
    auto lowered = textsNamed(p, L"Nama");
    ASSERT_EQ(lowered.size(), 1u);
    // The lowered label sits at 16, around the middle of the field; raised, it moves up to 7 and
    // leaves room for the value beneath.
    EXPECT_FLOAT_EQ(lowered[0].box.y, 24 - 8);
    EXPECT_TRUE(p.named("fillRect").empty());  // no caret without focus
    // The blink clock does not run without focus, even though the draw was given a frame time.
    EXPECT_FLOAT_EQ(in.blinkTime, 0);

    // Empty and focused: raised label, caret at the text origin, blink 0.62 s on, 0.44 off.
    p.forget();
    in.focused = true;
    drawTextField(p.r, {0, 0, 300, 48}, in, IconPerson, L"Nama", kDt);
    EXPECT_FLOAT_EQ(textsNamed(p, L"Nama").at(0).box.y, 7);
    auto caret = p.named("fillRect");
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_FLOAT_EQ(caret[0].rect.x, 42);
    EXPECT_FLOAT_EQ(caret[0].rect.y, 24);
    EXPECT_FLOAT_EQ(caret[0].rect.h, 48 - 30);
    // Inside the dark stretch from 0.62 to 1.06 s, and one more frame (0.717) would not leave it.
    in.blinkTime = 0.7f;
    p.forget();
    drawTextField(p.r, {0, 0, 300, 48}, in, IconPerson, L"Nama", kDt);
    EXPECT_TRUE(p.named("fillRect").empty());
    // One full period, 0.62 + 0.44, so the caret is back at the start of its visible stretch.
    in.blinkTime = 1.06f;
    p.forget();
    drawTextField(p.r, {0, 0, 300, 48}, in, IconPerson, L"Nama", kDt);
    EXPECT_EQ(p.named("fillRect").size(), 1u);

    // Filled but not focused: the label stays raised.
    p.forget();
    TextInput filled;
    filled.text = L"budi";
    drawTextField(p.r, {0, 0, 300, 48}, filled, IconPerson, L"Nama", kDt);
    EXPECT_FLOAT_EQ(textsNamed(p, L"Nama").at(0).box.y, 7);
}

TEST(TextField, APressPutsTheCaretAtTheNearestCharacterBoundary) {
    // 13.5 px text at half its size per character: 6.75 px each, from x = 42.
    const struct {
        // The nearer boundary wins: 3 px into the text is 0.44 of a character and stays at 0,
        // while 4 px is 0.59 and gives 1. The text ends at 42 + 40.5 = 82.5, so a press at 290
        // goes to the last position, 6, and one left of the text goes to 0.
        float x;
        size_t caret;
    } cases[] = {
        {0, 0}, {42, 0}, {42 + 3, 0}, {42 + 4, 1}, {42 + 6.75f * 3 + 1, 3}, {42 + 6.75f * 3 - 1, 3},
        {42 + 6.75f * 5.6f, 6}, {290, 6},
    };
    for (const auto& c : cases) {
        Probe p;
        TextInput in;
        in.text = L"150000";
        // No case expects 2, so a press that was ignored could not pass.
        in.caret = 2;
        in.focused = true;
        in.wasFocused = true;  // a press within the field that has the focus
        in.pressAt(c.x);
        drawTextField(p.r, {0, 0, 300, 48}, in, IconMoney, L"Harga", kDt);
        EXPECT_EQ(in.caret, c.caret) << c.x;
        // pressAt only leaves a request; the draw resolves it, since that is where the text is
        // measured. A negative pressX means no press is waiting, and without that reset later
        // draws would move the caret again.
        EXPECT_LT(in.pressX, 0) << "the press is used once";
        EXPECT_FALSE(in.allSelected);
    }
    // A field entered shows its number selected, with a press or without one.
    for (const float press : {-1.0f, 60.0f}) {
        // wasFocused keeps its default here, so the draw sees the focus arrive. Selecting
        // everything then takes precedence over the press: x = 60 alone would put the caret at 3,
        // yet it ends at 7, after the last character.
        Probe p;
        TextInput in;
        in.text = L"150.000";
        if (press >= 0) in.pressAt(press);
        in.focused = true;
        drawTextField(p.r, {0, 0, 300, 48}, in, IconMoney, L"Harga", kDt);
        EXPECT_TRUE(in.allSelected) << press;
        EXPECT_EQ(in.caret, 7u) << press;
    }
    Probe p;
    TextInput in;
    in.text = L"150.000";
    in.focused = true;
    drawTextField(p.r, {0, 0, 300, 48}, in, IconMoney, L"Harga", kDt);
    EXPECT_TRUE(in.allSelected);
    const size_t selected = p.named("fillRoundRect").size();
    p.forget();
    // The first draw has already handled the arrival of the focus, so the second does not select
    // the text again and differs by the selection's rectangle alone.
    in.allSelected = false;
    drawTextField(p.r, {0, 0, 300, 48}, in, IconMoney, L"Harga", kDt);
    EXPECT_EQ(selected, p.named("fillRoundRect").size() + 1) << "the selection is drawn behind the text";
}

TEST(TextField, ScrollKeepsTheCaretInViewAndEasesBack) {
    Probe p;
    TextInput in;
    in.focused = true;
    in.text = std::wstring(100, L'w');  // 675 px at 13.5 px / 2 per character
    in.caret = in.text.size();
    const Rect field{0, 0, 300, 48};
    const float A = 300 - 42 - 16;
    float previous = 0;
    // The target is 675 - 242 = 433 px. The 400 frames are about 6.7 s, and each may move the view
    // by less than 67.5 px, which rules out a jump.
    for (int frame = 0; frame < 400; ++frame) {
        drawTextField(p.r, field, in, IconPerson, L"Alamat", kDt);
        EXPECT_GE(in.scrollX, previous - 1e-3);  // moves one way, smoothly
        EXPECT_LT(in.scrollX - previous, 0.1f * 675 + 1e-3);
        previous = in.scrollX;
    }
    // Easing closes in on the target gradually, hence the tolerance of half a pixel.
    EXPECT_NEAR(in.scrollX, 675 - A, 0.5f);
    // The value is clipped to the text area, the caret sits at its right edge.
    p.forget();
    // Puts the blink in its visible stretch, so finding the caret does not depend on how many
    // frames ran before.
    in.blinkTime = 0;
    drawTextField(p.r, field, in, IconPerson, L"Alamat", kDt);
    auto clips = p.named("pushClip");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0].rect.x, 42);
    EXPECT_FLOAT_EQ(clips[0].rect.w, A);
    EXPECT_NEAR(p.named("fillRect").at(0).rect.x, 42 + A, 0.5f);

    // Home: the view eases back to 0 without a jump.
    in.onKey(0x24, false);
    previous = in.scrollX;
    for (int frame = 0; frame < 400; ++frame) {
        drawTextField(p.r, field, in, IconPerson, L"Alamat", kDt);
        EXPECT_LE(in.scrollX, previous + 1e-3);
        EXPECT_LT(previous - in.scrollX, 0.1f * 675 + 1e-3);
        previous = in.scrollX;
    }
    EXPECT_NEAR(in.scrollX, 0, 0.5f);
    // A very long frame lands on the target instead of overshooting past it.
    in.onKey(0x23, false);
    // A single draw has to cover the whole 433 px. A step that simply grew with the frame time
    // would go beyond it after 2 s, so the share moved per frame must be limited. The tolerance is
    // tighter than above because the view lands rather than approaches.
    drawTextField(p.r, field, in, IconPerson, L"Alamat", 2.0f);
    EXPECT_NEAR(in.scrollX, 675 - A, 1e-2);
}

TEST(StatCard, MoneyGetsTheCurrencyBadgeOtherValuesTheDot) {
    TempHome home;
    // Settings is reached through static calls and its state outlives a test, so it is reset on
    // entry and again at the end.
    Settings::resetForTests();
    Settings::load();
    const Color green = Color::fromRgb(0x22C55E);
    struct Case {
        std::wstring value;
        bool badge;
    };
    // The badge needs "Rp " or "IDR " at the start, after an optional minus. Both the space and
    // the case matter: "Rp150" and "rp 1" get the dot.
    const Case cases[] = {{L"Rp 150.000", true}, {L"-Rp 5.000", true}, {L"IDR 10", true},
                          {L"-IDR 10", true},    {L"12", false},       {L"Rp150", false},
                          {L"rp 1", false}};
    for (const Case& c : cases) {
        Probe p;
        drawStatCard(p.r, {0, 0, 260, 110}, IconMoney, green, L"Pendapatan", c.value, L"", 1);
        // With no preferences installed the badge reads "RP" even for "IDR 10", so its text does
        // not come from the value.
        bool hasBadge = !textsNamed(p, L"RP").empty();
        bool hasDot = false;
        // The dot is recognised by its place and size: a rectangle 4 px wide, starting 22 px
        // before the right edge, at x = 238. Whole numbers this small are exact in a float, so ==
        // is enough.
        for (const DrawCall& f : p.named("fillRect"))
            if (f.rect.x == 260 - 22 && f.rect.w == 4) hasDot = true;
        // The values are plain ASCII, so copying them character by character into a narrow string
        // for the message loses nothing.
        EXPECT_EQ(hasBadge, c.badge) << std::string(c.value.begin(), c.value.end());
        EXPECT_EQ(hasDot, !c.badge) << std::string(c.value.begin(), c.value.end());
    }
    // Created after the loop because it takes effect while it exists; the cases above rely on the
    // default currency.
    FixedPreferences prefs;
    prefs.idr = true;
    Probe p;
    drawStatCard(p.r, {0, 0, 260, 110}, IconMoney, green, L"Pendapatan", L"IDR 150.000", L"", 1);
    EXPECT_EQ(textsNamed(p, L"IDR").size(), 1u);
    EXPECT_TRUE(textsNamed(p, L"RP").empty());
    Settings::resetForTests();
}

TEST(StatCard, AppearSlidesInAndZeroDrawsNothing) {
    TempHome home;
    Settings::resetForTests();
    const Color c = Color::fromRgb(0x635BFF);
    Probe p;
    drawStatCard(p.r, {10, 100, 260, 110}, IconTv, c, L"TV aktif", L"3", L"", 0);
    drawStatCard(p.r, {10, 100, 260, 110}, IconTv, c, L"TV aktif", L"3", L"", 0.001f);
    EXPECT_TRUE(p.calls().empty());

    drawStatCard(p.r, {10, 100, 260, 110}, IconTv, c, L"TV aktif", L"3", L"dari 8", 0.5f);
    auto fills = p.named("fillRoundRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_NEAR(fills[0].rect.y, 101.5f, 1e-4);  // 12 x (1 - easeOutCubic(0.5)) below
    // The fade follows the appear value itself, 0.5, giving 0.49, while the slide uses the eased
    // 0.875.
    EXPECT_NEAR(fills[0].color.a, 0.98f * 0.5f, 1e-5);
    // Everything after the frame is clipped to the card, and the clip is released.
    auto clips = p.named("pushClip");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0].rect.y, 101.5f, 1e-4);
    // A clip left on the stack would also cut off whatever is drawn after the card.
    EXPECT_EQ(p.named("popClip").size(), 1u);
    EXPECT_EQ(textsNamed(p, L"dari 8").size(), 1u);
}

TEST(ErrorBanner, NothingForAnEmptyMessageOrAThinRectangle) {
    Probe p;
    drawErrorBanner(p.r, {0, 0, 300, 40}, L"");
    // A side of 0.5 is the boundary case: the geometry tests count a Rect 0.5 wide as empty and
    // one of 0.51 as not.
    drawErrorBanner(p.r, {0, 0, 300, 0.5f}, L"Gagal");
    drawErrorBanner(p.r, {0, 0, 0.5f, 40}, L"Gagal");
    EXPECT_TRUE(p.calls().empty());
    drawErrorBanner(p.r, {0, 0, 300, 40}, L"Gagal");
    auto texts = textsNamed(p, L"Gagal");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].box.x, 34);
    // 34 px are kept free on the left and 12 on the right, leaving 254.
    EXPECT_FLOAT_EQ(texts[0].box.w, 300 - 46);
}

TEST(ScrollShadow, EightFadingStripsOnEitherSideOfTheEdge) {
    Probe p;
    const Color black(0, 0, 0, 1);
    drawScrollShadow(p.r, {100, 50, 300, 400}, black, 50, true, 1);
    auto strips = p.named("fillRect");
    ASSERT_EQ(strips.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // The strip touching the edge is the strongest: 0.9, then 0.7875, down by 0.1125 each time
        // to the last.
        EXPECT_NEAR(strips[i].color.a, 0.9f * (1 - i / 8.0f), 1e-5);
        EXPECT_FLOAT_EQ(strips[i].rect.y, 50 + 2.5f * i);
        EXPECT_FLOAT_EQ(strips[i].rect.x, 110);
        EXPECT_FLOAT_EQ(strips[i].rect.w, 280);
    }
    EXPECT_NEAR(strips[7].color.a, 0.1125f, 1e-6);

    p.forget();
    // With false the strips climb from the edge instead, so the first starts at 447.5 and the last
    // at 430. The final argument scales every alpha, here by half.
    drawScrollShadow(p.r, {100, 50, 300, 400}, black, 450, false, 0.5f);
    strips = p.named("fillRect");
    ASSERT_EQ(strips.size(), 8u);
    EXPECT_FLOAT_EQ(strips[0].rect.y, 450 - 2.5f);
    EXPECT_FLOAT_EQ(strips[7].rect.y, 450 - 20);
    EXPECT_NEAR(strips[0].color.a, 0.45f, 1e-6);

    p.forget();
    // The 10 px insets take 20 px of the width, leaving 0 here and 0.5 in the next call, both too
    // thin to draw. The third call has the width but no strength.
    drawScrollShadow(p.r, {100, 50, 20, 400}, black, 50, true, 1);
    drawScrollShadow(p.r, {100, 50, 20.5f, 400}, black, 50, true, 1);
    drawScrollShadow(p.r, {100, 50, 300, 400}, black, 50, true, 0);
    EXPECT_TRUE(p.calls().empty());
}

TEST(Checkbox, TickFollowsTheCheckedFlag) {
    Probe p;
    CheckboxState box;
    drawCheckbox(p.r, {0, 0, 200, 30}, box, L"Ingat saya", kDt);
    EXPECT_TRUE(p.paths().empty());  // no tick
    box.checked = true;
    // Setting checked is enough: each draw moves the animation towards the flag. Sixty draws make
    // one second, by which time it has reached 1.
    for (int i = 0; i < 60; ++i) drawCheckbox(p.r, {0, 0, 200, 30}, box, L"Ingat saya", kDt);
    EXPECT_FLOAT_EQ(box.anim.value, 1);
    // The draws above recorded ticks of their own, so the list is emptied to count those of one
    // frame.
    p.forget();
    drawCheckbox(p.r, {0, 0, 200, 30}, box, L"Ingat saya", kDt);
    EXPECT_EQ(p.paths().size(), 1u);  // the tick
    auto fills = p.named("fillRoundRect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FLOAT_EQ(fills[0].rect.y, 15 - 9);
    EXPECT_NEAR(fills[0].color.a, 1, 1e-6);
    EXPECT_FLOAT_EQ(textsNamed(p, L"Ingat saya").at(0).box.x, 28);
}

TEST(ChipAndRefresh, SelectionColourAndIconInset) {
    const Color red = Color::fromRgb(0xEF4444);
    Probe p;
    ButtonAnim anim;
    drawChip(p.r, {0, 0, 80, 30}, L"Aktif", true, anim, red);
    auto label = textsNamed(p, L"Aktif");
    ASSERT_EQ(label.size(), 1u);
    // A selected chip writes its label in the colour it was given; an unselected one falls back to
    // the palette's text colour.
    EXPECT_NEAR(label[0].color.r, red.r, 1e-6);
    EXPECT_NEAR(label[0].color.a, 0.98f, 1e-6);
    p.forget();
    drawChip(p.r, {0, 0, 80, 30}, L"Aktif", false, anim, red);
    EXPECT_NEAR(textsNamed(p, L"Aktif").at(0).color.r, Palette::text().r, 1e-6);

    // The width sets the inset on both axes (g = 10.8 for a width of 40), so a 40 x 20
    // button leaves its icon a negative height and draws none.
    p.forget();
    ButtonAnim r;
    drawRefreshButton(p.r, {0, 0, 40, 40}, r, red);
    EXPECT_NEAR(iconCentre(p).x, 20, 1e-4);
    // The icon box is 40 - 21.6 = 18.4 px wide, so the radius is 0.68 x 9.2 = 6.256.
    EXPECT_NEAR(p.named("strokeEllipse").at(0).radius, 0.68f * (40 - 2 * 10.8f) / 2, 1e-4);
    p.forget();
    // The inset is still 10.8 here, so the height comes to 20 - 21.6 = -1.6.
    drawRefreshButton(p.r, {0, 0, 40, 20}, r, red);
    EXPECT_TRUE(p.named("strokeEllipse").empty());
}

TEST(EmptyState, TileAndCentredTexts) {
    Probe p;
    drawEmptyState(p.r, {0, 0, 400, 300}, IconDocument, L"Belum ada data", L"");
    auto tile = p.named("fillRoundRect");
    ASSERT_FALSE(tile.empty());
    EXPECT_FLOAT_EQ(tile[0].rect.x, 200 - 26);
    EXPECT_FLOAT_EQ(tile[0].rect.y, 150 - 62);
    auto texts = p.texts();
    ASSERT_EQ(texts.size(), 1u);  // the empty subtitle is skipped
    EXPECT_FLOAT_EQ(texts[0].box.y, 88 + 66);
    // The text is 14 x 6.5 = 91 px wide, so it starts at 154.5. The origin shows the centring; the
    // box is just the clip rectangle.
    EXPECT_NEAR(texts[0].origin.x, (400 - 14 * 0.5f * 13) / 2, 1e-3);  // 14 characters at 13 px
}
