// Geometry, colours, easings and motion of the UI kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/fixed_preferences.h"
#include "ui/ui_kit.h"

TEST(UiKit, SpringSteps) {
    struct Case {
        const char* name;
        Spring start;
        float dt;
        float value, velocity;
    } cases[] = {
        // One step of 1/60 s from rest: velocity 320/60, value moved by velocity/60.
        {"one frame", {0, 1, 0}, 1.0f / 60, 0.0888889f, 5.333333f},
        // A stall counts as 0.05 s, taken as three steps of 1/60 s: 0.2 moves exactly as 0.05.
        {"long frame clamped", {0, 1, 0}, 0.2f, 0.330546f, 7.329053f},
        {"clamp equals 0.05", {0, 1, 0}, 0.05f, 0.330546f, 7.329053f},
        // Negative steps do not move a spring far from its target...
        {"negative dt", {0, 1, 0}, -0.1f, 0.0f, 0.0f},
        // ...but one already close and slow snaps onto it.
        {"snap", {0.9997f, 1, 0.003f}, -0.1f, 1.0f, 0.0f},
        {"at rest", {1, 1, 0}, 1.0f / 60, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Spring s = c.start;
        s.step(c.dt);
        EXPECT_NEAR(s.value, c.value, 1e-4) << c.name;
        EXPECT_NEAR(s.velocity, c.velocity, 1e-3) << c.name;
    }
    // Frames of 0.05 s (software pacing while idle) settle the spring instead of letting
    // it swing wider each frame.
    Spring slow{0, 1, 0};
    float worst = 0;
    for (int i = 0; i < 60; ++i) {
        slow.step(0.05f);
        worst = std::max(worst, std::fabs(slow.value - 1));
        if (i > 2) EXPECT_LT(std::fabs(slow.value - 1), 0.25f) << "frame " << i;
    }
    EXPECT_EQ(slow.value, 1.0f);
    EXPECT_LT(worst, 1.0f);
    Spring settle{0, 1, 0};
    for (int i = 0; i < 120; ++i) settle.step(1.0f / 60);
    EXPECT_EQ(settle.value, 1.0f);
    EXPECT_EQ(settle.velocity, 0.0f);
}

TEST(UiKit, TweenDelayAndDuration) {
    Tween t;
    t.duration = 0.5f;
    t.delay = 0.3f;
    t.step(0.2f);
    EXPECT_FLOAT_EQ(t.progress, 0.0f);
    t.step(0.2f);  // the delay runs out in this step, which still advances by the whole dt
    EXPECT_FLOAT_EQ(t.progress, 0.2f / 0.5f);
    EXPECT_FALSE(t.done);
    t.step(1.0f);
    EXPECT_TRUE(t.done);
    EXPECT_FLOAT_EQ(t.progress, 1.0f);
    EXPECT_FLOAT_EQ(t.eased(), 1.0f);

    Tween instant;
    instant.step(0.0f);
    EXPECT_TRUE(instant.done);
}

TEST(UiKit, Easings) {
    EXPECT_NEAR(easeOutBack(0.5f), 1.0877f, 1e-4);
    EXPECT_GT(easeOutBack(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(easeOutBack(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeInOutCubic(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(easeInOutCubic(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(easeInOutCubic(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeOutCubic(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(clampf(5, 3, 1), 1.0f);   // hi wins once x is not below lo
    EXPECT_FLOAT_EQ(clampf(0, 3, 1), 3.0f);   // lo tested first
}

TEST(UiKit, RectGeometry) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains({10, 10}));  // right and bottom edges are inside
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_FALSE(r.contains({10.01f, 5}));
    Rect i = r.intersect({20, 20, 5, 5});
    EXPECT_FLOAT_EQ(i.x, 20);
    EXPECT_FLOAT_EQ(i.y, 20);
    EXPECT_FLOAT_EQ(i.w, 0);
    EXPECT_FLOAT_EQ(i.h, 0);
    Rect o = r.intersect({5, -5, 10, 10});
    EXPECT_FLOAT_EQ(o.x, 5);
    EXPECT_FLOAT_EQ(o.y, 0);
    EXPECT_FLOAT_EQ(o.w, 5);
    EXPECT_FLOAT_EQ(o.h, 5);
    EXPECT_TRUE(Rect(0, 0, 0.5f, 10).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 0.51f, 10).isEmpty());
    Rect grown = r.inset(-2);
    EXPECT_FLOAT_EQ(grown.w, 14);
    EXPECT_FLOAT_EQ(grown.x, -2);
}

TEST(UiKit, ClockAnimatedNumberAndAccent) {
    float clock = 999.99f;
    advanceClock(clock, 0.02f);
    EXPECT_EQ(clock, 0.0f);
    clock = 10;
    advanceClock(clock, 0.5f);
    EXPECT_FLOAT_EQ(clock, 10.5f);

    AnimatedNumber n;
    n.to = 100;
    n.value = 100;
    n.t = 1;
    n.setTarget(100.3, 1.0f);
    EXPECT_EQ(n.t, 1.0f);  // too close to the current target: nothing changes
    n.setTarget(100.5, 1.0f);
    EXPECT_EQ(n.t, 0.0f);
    EXPECT_EQ(n.from, 100.0);
    n.update(0.5f);
    EXPECT_NEAR(n.value, 100 + 0.5 * 0.875, 1e-6);
    n.value = 2.5;
    EXPECT_EQ(n.rounded(), 2);  // ties to even
    n.value = 3.5;
    EXPECT_EQ(n.rounded(), 4);

    for (int bad : {5, 255, -1}) EXPECT_STREQ(accentTheme(bad).name, L"Ungu") << bad;
    EXPECT_STREQ(accentTheme(4).name, L"Oranye");
    Color c = Color::fromRgb(accentTheme(2).base);
    EXPECT_NEAR(c.r, 0x16 / 255.0f, 1e-6);
    EXPECT_NEAR(c.g, 0xA3 / 255.0f, 1e-6);
    EXPECT_NEAR(c.b, 0x4A / 255.0f, 1e-6);
    Color l = lerpColor({0, 0, 0, 0}, {1, 1, 1, 1}, 1.5f);  // t is not clamped
    EXPECT_FLOAT_EQ(l.a, 1.5f);
}

TEST(UiKit, PaletteFollowsTheAccentPreferenceOnEveryCall) {
    EXPECT_NEAR(Palette::accent().r, 0x63 / 255.0f, 1e-6) << "nothing installed: row 0";
    {
        FixedPreferences prefs;
        prefs.accent = 3;
        Color pink = Palette::accent();
        EXPECT_NEAR(pink.r, 0xE8 / 255.0f, 1e-6);
        EXPECT_NEAR(Palette::accentLight().g, 0x7B / 255.0f, 1e-6);
        EXPECT_NEAR(Palette::accentDark().b, 0x7A / 255.0f, 1e-6);
        for (int bad : {5, 255, -1}) {
            prefs.accent = bad;
            EXPECT_NEAR(Palette::accent().r, 0x63 / 255.0f, 1e-6) << bad;  // row 0, "Ungu"
        }
    }
    EXPECT_NEAR(Palette::background().r, 0x06 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(Palette::border().a, 0.075f);
}
