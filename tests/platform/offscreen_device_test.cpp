// The Cairo devices' own work, on the offscreen image: opacity groups composited from the
// pixels they touched, clips, the shadow shortcut, gradients and the push/pop checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/draw_device.h"

using namespace platform;

namespace {

struct Canvas {
    std::unique_ptr<OffscreenDeviceFactory> factory = createOffscreenDeviceFactory(200, 100);
    std::unique_ptr<DrawDevice> device;
    Canvas() {
        unsigned long code = 0;
        device = factory->createDevice(DeviceKind::Software, 200, 100, code);
    }
    void begin() {
        device->beginDraw();
        device->setTransform(1, 0, 0);
        device->clear({0, 0, 0, 1});
    }
    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readPixels(px, w, h));
        return px;
    }
    uint32_t at(int x, int y) { return pixels()[static_cast<size_t>(y) * 200 + x]; }
};

int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }

} // namespace

TEST(OffscreenDevice, OpacityGroupsNestAndLeaveNoTrace) {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    unsigned long code = 0;
    auto l0 = c.device->createLayer(code);
    auto l1 = c.device->createLayer(code);
    ASSERT_TRUE(l0 && l1);
    c.begin();
    c.device->pushLayer(*l0, 0.5f);
    c.device->fillRect({10, 10, 20, 20}, {1, 0, 0, 1});
    c.device->pushLayer(*l1, 0.5f);
    c.device->fillRect({50, 10, 20, 20}, {1, 0, 0, 1});
    c.device->popLayer();
    c.device->popLayer();
    c.device->pushLayer(*l0, 0.0f);  // hidden group
    c.device->fillRect({100, 10, 20, 20}, {1, 0, 0, 1});
    c.device->popLayer();
    c.device->pushLayer(*l0, 1.0f);  // opaque group: drawn as is
    c.device->fillRect({150, 10, 20, 20}, {1, 0, 0, 1});
    c.device->popLayer();
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    EXPECT_NEAR(red(c.at(20, 20)), 128, 2);
    EXPECT_NEAR(red(c.at(60, 20)), 64, 2);
    EXPECT_EQ(red(c.at(110, 20)), 0);
    EXPECT_EQ(red(c.at(160, 20)), 255);
    EXPECT_EQ(red(c.at(40, 20)), 0);

    // The reused layer is empty again: a group with nothing in it changes nothing.
    c.begin();
    c.device->pushLayer(*l0, 0.5f);
    c.device->fillRect({0, 60, 5, 5}, {0, 1, 0, 1});
    c.device->popLayer();
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    EXPECT_EQ(red(c.at(20, 20)), 0);
    EXPECT_EQ(red(c.at(60, 20)), 0);
}

TEST(OffscreenDevice, ClipsAndUnbalancedStacks) {
    Canvas c;
    unsigned long code = 0;
    auto layer = c.device->createLayer(code);
    c.begin();
    c.device->pushClip({10, 10, 30, 30});
    c.device->fillRect({0, 0, 200, 100}, {1, 0, 0, 1});
    c.device->pushLayer(*layer, 0.5f);
    c.device->fillRect({0, 0, 200, 100}, {0, 0, 1, 1});
    c.device->popLayer();
    c.device->popClip();
    c.device->fillRect({100, 50, 10, 10}, {1, 0, 0, 1});
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    EXPECT_EQ(red(c.at(5, 5)), 0);
    EXPECT_NEAR(red(c.at(20, 20)), 128, 2);  // red under half-transparent blue
    EXPECT_EQ(red(c.at(45, 20)), 0);
    EXPECT_EQ(red(c.at(105, 55)), 255);  // after the pop, no clip

    struct Case {
        const char* what;
        std::function<void(DrawDevice&)> draw;
    } cases[] = {
        {"clip left open", [](DrawDevice& d) { d.pushClip({0, 0, 10, 10}); }},
        {"pop without push", [](DrawDevice& d) { d.popClip(); }},
        {"layer popped over an open clip",
         [&](DrawDevice& d) {
             d.pushLayer(*layer, 0.5f);
             d.pushClip({0, 0, 10, 10});
             d.popLayer();
         }},
        {"layer left open", [&](DrawDevice& d) { d.pushLayer(*layer, 0.5f); }},
    };
    for (const Case& k : cases) {
        c.begin();
        k.draw(*c.device);
        EXPECT_EQ(c.device->endDraw(), kDeviceUnbalanced) << k.what;
        c.begin();  // the next frame starts clean
        c.device->fillRect({0, 0, 200, 100}, {1, 0, 0, 1});
        EXPECT_EQ(c.device->endDraw(), kDeviceOk) << k.what;
        EXPECT_EQ(red(c.at(150, 80)), 255) << k.what;
    }
}

TEST(OffscreenDevice, ShadowShortcutMatchesLayeredFills) {
    RoundRectLayer layers[7];
    for (int i = 7; i >= 1; --i) {
        float k = i / 7.0f, grow = k * 16;
        layers[7 - i] = {{40 - grow, 20 - grow + 6, 80 + 2 * grow, 40 + 2 * grow}, 6, {0, 0, 0, ((1 - k) * 0.075f + 0.04f)}};
    }
    auto draw = [&](bool together, float x) {
        Canvas c;
        c.begin();
        c.device->clear({1, 1, 1, 1});
        c.device->setTransform(1, x, 0);
        if (together) {
            c.device->fillRoundRectLayers(layers, 7);
        } else {
            for (const RoundRectLayer& l : layers) c.device->fillRoundRect(l.rect, l.radius, l.color);
        }
        c.device->endDraw();
        return c.pixels();
    };
    for (float shift : {0.0f, 0.37f}) {
        std::vector<uint32_t> a = draw(true, shift), b = draw(false, shift);
        // Each layer's alpha is rounded to 8 bits on its own, antialiased ring edges split a
        // pixel's coverage, and the cached shadow is drawn on the finer antialiasing grid:
        // edge pixels differ by a few levels, the picture by less than one on average.
        int worst = 0;
        long total = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int d = std::abs(red(a[i]) - red(b[i]));
            worst = std::max(worst, d);
            total += d;
        }
        EXPECT_LE(worst, 16) << "shift " << shift;
        EXPECT_LT(static_cast<double>(total) / a.size(), 1.0) << "shift " << shift;
        EXPECT_LT(red(a[static_cast<size_t>(50) * 200 + 80]), 200);  // the shadow is there
    }
}

TEST(OffscreenDevice, RoundedCornersGradientsAndGlows) {
    Canvas c;
    c.begin();
    c.device->fillRoundRect({10, 10, 60, 60}, 20, {1, 0, 0, 1});
    GradientStop stops[2] = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    c.device->fillRoundRectLinear({100, 10, 80, 20}, 0, {100, 10}, {180, 10}, stops, 2);
    GradientStop glow[3] = {{0, {1, 0, 0, 1}}, {0.55f, {1, 0, 0, 0.34f}}, {1, {1, 0, 0, 0}}};
    c.device->fillDiscRadial({140, 70}, 20, glow, 3);
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    EXPECT_EQ(red(c.at(12, 12)), 0);      // outside the rounded corner
    EXPECT_EQ(red(c.at(40, 40)), 255);    // inside
    EXPECT_GT(red(c.at(102, 20)), 240);   // gradient start
    EXPECT_LT(red(c.at(178, 20)), 15);    // gradient end
    EXPECT_GT(red(c.at(140, 70)), 240);   // glow centre
    EXPECT_LT(red(c.at(140, 88)), 20);    // glow rim
    EXPECT_EQ(red(c.at(140, 95)), 0);     // outside the disc
}

// The rasteriser writes straight into the frame: shapes that cross the image's edges or a
// clip, lie far outside, or come with sizes and radii no page would ask for touch nothing
// outside the clip (and, run under AddressSanitizer here, nothing outside the image).
TEST(OffscreenDevice, ShapesAcrossEdgesAndClipsStayInside) {
    Canvas c;
    const DevColor white{1, 1, 1, 1};
    const DevColor half{1, 0, 0, 0.5f};
    const GradientStop stops[] = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const DevRect rects[] = {
        {-10, -10, 40, 30},  {180, 80, 40, 40},  {-1e6f, -1e6f, 2e6f, 2e6f}, {190.5f, 95.5f, 0.2f, 0.2f},
        {60, 30, -20, -10},  {199, 99, 1, 1},    {-5, 40, 300, 2},           {nan, 10, 20, 20},
        {10, 10, inf, 20},   {0, 0, 200, 100},
    };
    const DevRect clips[] = {{0, 0, 200, 100}, {50, 20, 100, 60}, {-30, -30, 60, 60}, {150, 70, 100, 100}};
    for (const DevRect& clip : clips) {
        c.begin();
        c.device->pushClip(clip);
        for (const DevRect& r : rects) {
            c.device->fillRect(r, half);
            c.device->fillRoundRect(r, 12, white);
            c.device->fillRoundRect(r, 1e7f, half);
            c.device->strokeRoundRect(r, 6, white, 3);
            c.device->strokeRoundRect(r, 6, half, 0.4f);
            c.device->fillRoundRectLinear(r, 8, {r.x, r.y}, {r.x + r.w, r.y + r.h}, stops, 2);
            c.device->fillRoundRectLinear(r, 8, {r.x, r.y}, {r.x, r.y + r.h}, stops, 2);
            c.device->fillRectRadial(r, {r.x, r.y}, 40, stops, 2);
            c.device->fillEllipse({r.x, r.y}, r.w, r.h, half);
            c.device->strokeEllipse({r.x + r.w, r.y}, 30, 30, white, 2);
            c.device->fillDiscRadial({r.x + r.w, r.y + r.h}, 50, stops, 2);
            c.device->line({r.x, r.y}, {r.x + r.w, r.y + r.h}, white, 5);
            const RoundRectLayer layers[] = {{r, 10, half}, {{r.x + 2, r.y + 2, r.w - 4, r.h - 4}, 8, half}};
            c.device->fillRoundRectLayers(layers, 2);
        }
        c.device->popClip();
        ASSERT_EQ(c.device->endDraw(), kDeviceOk);
        const std::vector<uint32_t> px = c.pixels();
        ASSERT_EQ(px.size(), 200u * 100u);
        const int x0 = std::max(0, static_cast<int>(clip.x)), y0 = std::max(0, static_cast<int>(clip.y));
        const int x1 = std::min(200, static_cast<int>(clip.x + clip.w));
        const int y1 = std::min(100, static_cast<int>(clip.y + clip.h));
        int outside = 0, inside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const bool touched = (px[static_cast<size_t>(y) * 200 + x] & 0xFFFFFF) != 0;
                if (touched) ++(in ? inside : outside);
            }
        EXPECT_EQ(outside, 0) << "clip " << clip.x << "," << clip.y;
        EXPECT_GT(inside, 0) << "clip " << clip.x << "," << clip.y;
    }
    // Flat and endless ellipses among them: the next frame still clears and draws.
    c.begin();
    c.device->fillEllipse({50, 50}, 0, 20, white);
    c.device->fillEllipse({50, 50}, inf, 20, white);
    c.device->strokeEllipse({50, 50}, 30, nan, white, 2);
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    c.begin();
    c.device->fillEllipse({100, 50}, 40, 20, white);
    EXPECT_EQ(c.device->endDraw(), kDeviceOk);
    EXPECT_EQ(c.at(5, 5) & 0xFFFFFF, 0u) << "cleared";
    EXPECT_EQ(c.at(100, 50) & 0xFFFFFF, 0xFFFFFFu) << "drawn";
}
