// The sign-in backdrop: headline typewriter, panel thresholds, entrance rule, pointer and
// link buttons, the border walk of the comet, and pictures of whole frames.
#include "app/signin_backdrop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "app/program_resources.h"
#include "foundation/settings.h"
#include "platform/open_url.h"
#include "signin_render.h"
#include "support/temp_home.h"

using signin_test::offscreenRenderer;
using signin_test::recordingRenderer;

namespace {

constexpr float kLongAfterEntrance = 30.0f;

// Draws one frame of `b` with the uptime `uptime` on a fresh frame of `r`.
void frame(AuthBackdrop& b, Renderer& r, float uptime, float dt = 1.0f / 60) {
    r.begin(Color(0, 0, 0, 1));
    b.drawFrame(r, uptime, {}, dt);
    r.end();
}

} // namespace

TEST(BackdropHeadline, TypesAndErasesTheTaglinesOnTheirClock) {
    EXPECT_NEAR(headlineCycleSeconds(), 13.722, 1e-9);

    struct Case {
        double e;
        const wchar_t* text;
        bool typing;
    } cases[] = {
        {0.0, L"dalam satu layar.", false},
        {1.9, L"dalam satu layar.", false},
        {1.9 + 2.8, L"dalam satu layar.", false},          // still held
        {1.9 + 2.9 + 0.2, L"dalam sat", true},             // erasing: 17 − 0.2/0.026 → 9 characters
        {1.9 + 2.9 + 0.44, L"", true},                     // erased down to nothing
        {1.9 + 2.9 + 0.442 + 0.01, L"t", true},            // the next one starts with one character
        {1.9 + 2.9 + 0.442 + 0.12, L"tan", true},          // 0.12/0.055 → 2, plus one
        {1.9 + 2.9 + 0.442 + 1.045 + 0.1, L"tanpa buku catatan.", false},
        {1.9 + 4.387 + 4.824 + 2.9 + 0.676 + 1.0, L"dalam satu layar.", false},  // third typed the first again
        {1.9 + 13.722 + 1.0, L"dalam satu layar.", false},  // the next round
        {1.9 + 13.722 + 2.9 + 0.2, L"dalam sat", true},
    };
    for (const Case& c : cases) {
        TypedTagline t = headlineTagline(c.e);
        EXPECT_EQ(t.text, c.text) << "E = " << c.e;
        EXPECT_EQ(t.typing, c.typing) << "E = " << c.e;
    }
}

TEST(BackdropCurves, EntranceStaggersItemsAndBorderWalkGoesClockwise) {
    EXPECT_EQ(entranceCurve(0.22f, 0), 0.0f);
    EXPECT_EQ(entranceCurve(0.77f, 0), 1.0f);
    EXPECT_LT(entranceCurve(0.5f, 3), entranceCurve(0.5f, 0));  // later rows arrive later
    EXPECT_EQ(staggerCurve(0.2f, 1, 0.08f, 0.065f, 0.6f), easeOutCubic((0.2f - 0.145f) / 0.6f));

    // A 100 x 50 rectangle without rounding: perimeter 300.
    Rect box(10, 20, 100, 50);
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
    EXPECT_TRUE(near(roundRectPoint(box, 0, 0), {10, 20}));
    EXPECT_TRUE(near(roundRectPoint(box, 0, 50.0f / 300), {60, 20}));
    EXPECT_TRUE(near(roundRectPoint(box, 0, 125.0f / 300), {110, 45}));  // down the right edge
    EXPECT_TRUE(near(roundRectPoint(box, 0, 0.5f), {110, 70}));
    EXPECT_TRUE(near(roundRectPoint(box, 0, 275.0f / 300), {10, 45}));   // up the left edge
    EXPECT_TRUE(near(roundRectPoint(box, 0, 1.25f), roundRectPoint(box, 0, 0.25f)));
    EXPECT_TRUE(near(roundRectPoint(box, 0, -0.75f), roundRectPoint(box, 0, 0.25f)));

    // Rounded: the walk starts after the corner and passes the corner arc's middle.
    Rect card(0, 0, 200, 100);
    const float r = 20, perimeter = 2 * 160 + 2 * 60 + 2 * 3.14159265f * r;
    EXPECT_TRUE(near(roundRectPoint(card, r, 0), {20, 0}));
    Vec2 mid = roundRectPoint(card, r, (160 + 0.25f * 3.14159265f * r) / perimeter);
    EXPECT_TRUE(near(mid, {180 + r * std::cos(-0.785398f), 20 + r * std::sin(-0.785398f)}));
    // A radius larger than half the short side is cut to it: a stadium still closes.
    Vec2 far = roundRectPoint(Rect(0, 0, 100, 40), 500, 0);
    EXPECT_TRUE(near(far, {20, 0}));
}

TEST(Backdrop, EntranceReplaysOnlyAfterHalfASecondOffScreen) {
    AuthBackdrop b;
    b.enterPage(0.3f);  // never drawn: replay, but never before 1.1 s
    EXPECT_EQ(b.introStart, 1.1f);

    b.lastDrawTime = 20.0f;
    b.introStart = 5.0f;
    b.enterPage(20.4f);  // the other sign-in page was just showing it
    EXPECT_EQ(b.introStart, 5.0f);
    b.enterPage(20.51f);  // back after signing out
    EXPECT_EQ(b.introStart, 20.51f);
}

TEST(Backdrop, PointerDrivesParallaxAndTheGlowOnlyWhilePresent) {
    RecordingFactory* dev = nullptr;
    auto r = recordingRenderer(1200, 700, dev);
    AuthBackdrop b;
    b.onPointerMove({600, 350});  // before the first frame there is no size to map against
    EXPECT_EQ(b.parallaxX.target, 0.0f);
    frame(b, *r, kLongAfterEntrance);
    EXPECT_EQ(b.width, 1200.0f);
    EXPECT_EQ(b.height, 700.0f);

    b.onPointerMove({0, 350});
    EXPECT_EQ(b.parallaxX.target, -1.0f);
    EXPECT_EQ(b.parallaxY.target, 0.0f);
    b.onPointerMove({600, 700});
    EXPECT_EQ(b.parallaxX.target, 0.0f);
    EXPECT_EQ(b.parallaxY.target, 1.0f);

    // With the pointer in the window the dots near it brighten and a 300-px glow follows it.
    frame(b, *r, kLongAfterEntrance);
    auto glowsAt = [&](Vec2 p, float radius) {
        int n = 0;
        for (const DrawCall& c : dev->device->named("fillDiscRadial"))
            if (std::fabs(c.a.x - p.x) < 0.01f && std::fabs(c.a.y - p.y) < 0.01f && c.radius == radius) ++n;
        return n;
    };
    // The dots are filled as one white path per brightness step.
    auto dotSteps = [&](bool bright) {
        int n = 0;
        for (const DrawCall& c : dev->device->named("fillPath"))
            if (c.color.r == 1 && c.color.g == 1 && c.color.b == 1 && c.color.a <= 0.2951f &&
                (bright ? c.color.a > 0.036f : c.color.a == 0.035f))
                ++n;
        return n;
    };
    EXPECT_EQ(glowsAt({600, 700}, 300), 1);
    EXPECT_GT(dotSteps(true), 10);
    EXPECT_EQ(dotSteps(false), 1);

    b.onPointerMove({-1000, -1000});  // left the window
    EXPECT_EQ(b.parallaxX.target, -1.0f);
    EXPECT_EQ(b.parallaxY.target, -1.0f);
    frame(b, *r, kLongAfterEntrance);
    EXPECT_EQ(glowsAt({-1000, -1000}, 300), 0);
    EXPECT_EQ(dotSteps(true), 0);
    EXPECT_EQ(dotSteps(false), 1);
}

TEST(Backdrop, BrandPanelFromWidth1000AndPreviewCardsFromHeight636) {
    struct Case {
        uint32_t w, h;
        bool panel, cards;
    } cases[] = {{999, 800, false, false}, {1000, 800, true, true}, {1360, 635, true, false}, {1360, 636, true, true}};
    for (const Case& c : cases) {
        RecordingFactory* dev = nullptr;
        auto r = recordingRenderer(c.w, c.h, dev);
        AuthBackdrop b;
        frame(b, *r, kLongAfterEntrance);
        EXPECT_EQ(b.linkRects.size(), c.panel ? 6u : 0u) << c.w << "x" << c.h;
        // The preview card is the only gradient-filled shape of the backdrop.
        EXPECT_EQ(dev->device->named("fillRoundRectLinear").size(), c.cards ? 1u : 0u) << c.w << "x" << c.h;
        if (c.panel && c.w == 1000) {
            // P = 520, left margin max(0.11 P, 56) = 57.2, buttons 42 apart, 92 above the bottom.
            EXPECT_NEAR(b.linkRects[0].x, 57.2f, 1e-3f);
            EXPECT_NEAR(b.linkRects[5].x, 57.2f + 210, 1e-3f);
            EXPECT_EQ(b.linkRects[0].y, c.h - 92.0f);
            EXPECT_EQ(b.linkRects[0].w, 30.0f);
        }
        if (!c.panel) {
            EXPECT_FALSE(b.onClick({80, c.h - 80.0f}));
        }
    }
}

class BackdropLinks : public ::testing::Test {
protected:
    void SetUp() override {
        record = dir + "/record.txt";
        std::string opener = dir + "/opener";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
        ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
        platform::setOpenerForTests(opener);
        Settings::resetForTests();
    }
    void TearDown() override {
        platform::setOpenerForTests("");
        Settings::resetForTests();
    }
    std::string waitForLine() {
        for (int i = 0; i < 2000; ++i) {
            std::ifstream in(record);
            std::string line;
            if (std::getline(in, line)) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    ScratchDir scratch{"rilo-links"};
    const std::string dir = scratch.path();
    std::string record;
};

TEST_F(BackdropLinks, HoverLiftsTheButtonAndAClickOpensItsAddress) {
    Settings::signInLinks.tiktok = "https://example.com/tiktok-page";
    RecordingFactory* dev = nullptr;
    auto r = recordingRenderer(1280, 720, dev);
    AuthBackdrop b;
    frame(b, *r, kLongAfterEntrance);
    ASSERT_EQ(b.linkRects.size(), 6u);
    const Rect rest = b.linkRects[3];

    b.onPointerMove({rest.right(), rest.bottom()});  // the edges count
    EXPECT_EQ(b.hoveredLink, 3);
    for (int i = 0; i < 120; ++i) frame(b, *r, kLongAfterEntrance + i / 60.0f);
    EXPECT_NEAR(b.linkAnim[3].hover.value, 1.0f, 0.01f);
    EXPECT_EQ(b.linkAnim[0].hover.value, 0.0f);
    // The hit rectangle stays where the button rests; the picture is drawn 4 px higher.
    EXPECT_EQ(b.linkRects[3].y, rest.y);
    bool lifted = false;
    for (const DrawCall& c : dev->device->named("drawBitmap"))
        if (std::fabs(c.rect.x - rest.x) < 0.01f && std::fabs(c.rect.y - (rest.y - 4)) < 0.05f) lifted = true;
    EXPECT_TRUE(lifted);

    EXPECT_FALSE(b.onClick({rest.x - 3, rest.y}));  // in the gap between two buttons
    EXPECT_TRUE(b.onClick({rest.centerX(), rest.centerY()}));
    EXPECT_EQ(waitForLine(), "https://example.com/tiktok-page");

    b.onPointerMove({10, 10});
    EXPECT_EQ(b.hoveredLink, -1);
}

TEST(BackdropLinkPictures, AreBuiltInAndDecodable) {
    AuthBackdrop b;
    for (int i = 0; i < kSignInLinkCount; ++i) {
        ASSERT_FALSE(b.linkImages[i].empty()) << signInLinks()[i].imageKey;
        platform::DecodedImage img;
        ASSERT_EQ(platform::decodeImageBytes(b.linkImages[i].data(), b.linkImages[i].size(), img), platform::DecodeStatus::Ok) << i;
        EXPECT_EQ(img.width, 128u);
        EXPECT_EQ(img.height, 128u);
    }
    EXPECT_TRUE(programResource(9).empty());
}

TEST(BackdropPictures, WideNarrowAndMidEntranceFrames) {
    // Written for people to compare with the design; the checks only make sure something
    // sensible was drawn.
    struct Shot {
        uint32_t w, h;
        float sinceEntrance;
        const char* name;
    } shots[] = {
        {1360, 860, 8.0f, "backdrop_1360x860"},
        {1360, 860, 0.7f, "backdrop_entrance_0.7s"},
        {1100, 620, 12.0f, "backdrop_1100x620"},
        {900, 700, 8.0f, "backdrop_900x700"},
    };
    for (const Shot& s : shots) {
        auto r = offscreenRenderer(s.w, s.h);
        AuthBackdrop b;
        b.introStart = 2.0f;
        frame(b, *r, 2.0f);
        b.onPointerMove({0.3f * s.w, 0.4f * s.h});
        for (int i = 1; i <= 3; ++i) frame(b, *r, 2.0f + s.sinceEntrance - (3 - i) / 60.0f);
        EXPECT_TRUE(signin_test::savePng(*r, s.name)) << s.name;
        // The background colour shows in the bottom-right corner (under the vignette).
        uint32_t corner = signin_test::pixelAt(*r, s.w - 2, s.h - 2);
        EXPECT_LT((corner >> 16) & 0xFF, 0x10u) << s.name;
    }
}
