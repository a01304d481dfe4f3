// The Cairo devices' own work, on the offscreen image: opacity groups composited from the
// pixels they touched, clips, the shadow shortcut, gradients and the push/pop checks.
#include <gtest/gtest.h>

#include <functional>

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
