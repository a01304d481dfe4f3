// The unit status rules every overview shares, and the two unit-card elements drawn on a
// recording device with fixed text metrics (each character half its size wide).
#include <gtest/gtest.h>

#include "screens/overview/unit_status.h"
#include "ui/widget_probe.h"

using probe::Probe;

namespace {

// Checks by table how a unit's status text, seconds left and open billing become a class, a time
// text, a label, a colour and a pulse, then what the card elements draw from them. The rule tests
// compare returned values directly. The element tests draw into a Probe, which records the calls
// so a test can fetch them by name, and forget() empties that record between two draws so the
// counts cover the latest one.
TvUnitSummary unit(const wchar_t* status, int64_t left, bool open = false, int64_t elapsed = 0) {
    TvUnitSummary u;
    u.status = status;
    u.secondsLeft = left;
    u.openBilling = open;
    u.openBillingElapsed = elapsed;
    return u;
}

} // namespace

TEST(UnitStatus, ClassTimeTextAndLabelFollowStatusAndTimeLeft) {
    struct Case {
        TvUnitSummary u;
        int cls;
        const wchar_t* time;
    };
    // Time left splits active units at 300 s: 301 still plays, 300 is almost up, and 0 or less is
    // time up with the text held at 00:00. Open billing overrides that split, so 0 s left with
    // 4000 s elapsed is playing and reads 1:06:40. Statuses other than the exact words active and
    // paused read as ready, with dashes even when 900 s are left.
    const Case cases[] = {
        {unit(L"active", 301), UnitPlaying, L"05:01"},
        {unit(L"active", 300), UnitAlmostUp, L"05:00"},
        {unit(L"active", 1), UnitAlmostUp, L"00:01"},
        {unit(L"active", 0), UnitTimeUp, L"00:00"},
        {unit(L"active", -40), UnitTimeUp, L"00:00"},
        {unit(L"active", 0, true, 4000), UnitPlaying, L"1:06:40"},    // open billing: elapsed time
        {unit(L"active", 120, true, 59), UnitPlaying, L"00:59"},
        {unit(L"paused", 100), UnitPaused, L"01:40"},                  // paused fixed: time left
        {unit(L"paused", 100, true, 7200), UnitPaused, L"2:00:00"},    // paused open: elapsed
        {unit(L"available", 900), UnitReady, L"--:--"},
        {unit(L"Active", 900), UnitReady, L"--:--"},                   // letter case counts
        {unit(L"", 900), UnitReady, L"--:--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.u.status.begin(), c.u.status.end()) << " "
                                        << c.u.secondsLeft);
        EXPECT_EQ(unitStatusClass(c.u), c.cls);
        EXPECT_EQ(unitTimeText(c.u), c.time);
    }
    EXPECT_TRUE(isUrgentStatus(UnitAlmostUp));
    EXPECT_TRUE(isUrgentStatus(UnitTimeUp));
    EXPECT_FALSE(isUrgentStatus(UnitPaused));
    EXPECT_EQ(statusLabel(UnitAlmostUp), L"Hampir habis");
    // 7 is no class; the label falls back to the ready text.
    EXPECT_EQ(statusLabel(7), L"Siap disewa");
}

TEST(UnitStatus, ColoursAreOpaqueAndUnknownClassesAreGrey) {
    // Indexed by class number, so renumbering the unit classes means reordering this table.
    const uint32_t expected[] = {0x6B7280, 0x22C55E, 0xF59E0B, 0xFF8A3D, 0xEF4444};
    for (int c = 0; c < 5; ++c) {
        Color want = rgb(expected[c]);
        Color got = statusColor(c);
        EXPECT_FLOAT_EQ(got.r, want.r);
        EXPECT_FLOAT_EQ(got.g, want.g);
        EXPECT_FLOAT_EQ(got.b, want.b);
        EXPECT_FLOAT_EQ(got.a, 1.0f);
    }
    // Red alone is enough here: 0x6B occurs as the red part of no other colour in the table.
    for (int c : {-1, 5, 99}) EXPECT_FLOAT_EQ(statusColor(c).r, rgb(0x6B7280).r);
}

TEST(UnitStatus, FormatDurationAtItsEdges) {
    // Hours appear from 3600 s on, unpadded and never turned into days: 99999 s is 27 h (97200),
    // 46 min (2760) and 39 s.
    EXPECT_EQ(formatDuration(-5), L"00:00");
    EXPECT_EQ(formatDuration(0), L"00:00");
    EXPECT_EQ(formatDuration(3599), L"59:59");
    EXPECT_EQ(formatDuration(3600), L"1:00:00");
    EXPECT_EQ(formatDuration(99999), L"27:46:39");
    EXPECT_EQ(formatDuration(400 * 3600LL), L"400:00:00");
}

TEST(UnitStatus, UrgentUnitsPulseFaster) {
    // At t = pi/4 the slow pulse is at 0.5 + 0.5 sin(pi/2) = 1, the fast at 0.5 + 0.5 sin(7pi/4).
    const float t = kPi / 4;
    EXPECT_NEAR(statusPulse(UnitPlaying, t, 0), 1.0f, 1e-5);
    // About 0.146, far from the slow pulse's 1 at the same moment, so mixing up the two speeds
    // fails here.
    EXPECT_NEAR(statusPulse(UnitTimeUp, t, 0), 0.5f + 0.5f * std::sin(7 * t), 1e-5);
    // At time 0 the phase alone moves the pulse: sin(pi/2) lifts it from 0.5 to 1.
    EXPECT_NEAR(statusPulse(UnitReady, 0, kPi / 2), 1.0f, 1e-5);
}

TEST(UnitCardElements, LegendPillsSitEightApartAndAnEmptyOneIsThirtyWide) {
    Probe p;
    float x = 100;
    drawLegendPill(p.r, x, 40, statusColor(UnitPlaying), L"");
    // The call moves x on to where the next pill starts: 100 + 30 of padding + 8 of gap.
    EXPECT_FLOAT_EQ(x, 138);
    auto pills = p.named("fillRoundRect");
    ASSERT_EQ(pills.size(), 1u);
    EXPECT_FLOAT_EQ(pills[0].rect.x, 100);
    EXPECT_FLOAT_EQ(pills[0].rect.w, 30);
    EXPECT_FLOAT_EQ(pills[0].rect.h, 28);

    // Without this the first pill would still be counted below.
    p.forget();
    drawLegendPill(p.r, x, 40, statusColor(UnitPaused), L"Jeda 2");  // 6 characters at size 10: 30 wide
    EXPECT_FLOAT_EQ(x, 138 + 30 + 30 + 8);
    auto dots = p.named("fillEllipse");
    ASSERT_EQ(dots.size(), 1u);
    // The dot's centre is 14 in from the pill's left and half of its 28 height down, 40 + 14 = 54.
    EXPECT_FLOAT_EQ(dots[0].a.x, 138 + 14);
    EXPECT_FLOAT_EQ(dots[0].a.y, 54);
    auto texts = p.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"Jeda 2");
    EXPECT_FLOAT_EQ(texts[0].box.x, 138 + 23);
    EXPECT_FLOAT_EQ(legendPillWidth(p.r, L"Jeda 2"), 60);
}

TEST(UnitCardElements, RoundButtonPrimaryAndSecondaryStyles) {
    Probe p;
    const Color green = statusColor(UnitPlaying);
    drawRoundButton(p.r, Rect(10, 10, 120, 36), L"Mulai", green, true, true, 12);
    auto grads = p.named("fillRoundRectLinear");
    ASSERT_EQ(grads.size(), 1u);
    ASSERT_EQ(grads[0].stops.size(), 2u);
    // Hovered: the top colour moves 18 % toward white; the bottom is 70 % of the colour.
    EXPECT_NEAR(grads[0].stops[0].color.r, green.r + (1 - green.r) * 0.18f, 1e-4);
    EXPECT_NEAR(grads[0].stops[1].color.g, green.g * 0.7f, 1e-4);
    EXPECT_FALSE(p.named("fillRoundRect").empty());  // the shadow's layers
    auto labels = p.texts();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_FLOAT_EQ(labels[0].color.r, 1.0f);

    p.forget();
    drawRoundButton(p.r, Rect(10, 10, 120, 36), L"Stop", green, false, false, 12);
    EXPECT_TRUE(p.named("fillRoundRectLinear").empty());
    auto fills = p.named("fillRoundRect");
    // Exactly one fill, a 12 % tint: the secondary style draws no shadow layers and takes its
    // label colour from the button colour instead of white.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].color.a, 0.12f, 1e-4);
    auto outlines = p.named("strokeRoundRect");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines[0].color.a, 0.45f, 1e-4);
    EXPECT_FLOAT_EQ(p.texts()[0].color.g, green.g);
}
