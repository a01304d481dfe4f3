// Drawing that skips what an opaque body paints over must give the very same pixels as
// drawing everything: checked on the offscreen device at several scales and at positions
// off the pixel grid, inside a clip and an opacity layer too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "ui/renderer.h"

namespace {

struct CoveredCase {
    float scale;
    float x, y;        // the body's corner, logical pixels
    float lift;        // the floor plan's hover lift (wider, lower shadow)
    bool inLayer;      // drawn inside an opacity group
};

std::vector<uint32_t> drawBody(const CoveredCase& c, bool skipCovered) {
    Renderer r;
    r.logSink = [](const std::string&) {};
    const uint32_t pw = static_cast<uint32_t>(320 * c.scale), ph = static_cast<uint32_t>(240 * c.scale);
    r.deviceFactory = platform::createOffscreenDeviceFactory(pw, ph);
    r.textEngine = platform::createTextEngine();
    r.resize(pw, ph, c.scale);
    r.setSoftwareMode(true);
    const Rect body(c.x, c.y, 176, 120);
    std::vector<uint32_t> pixels;
    // Two frames: a shadow gets its cached sprite the second time it is drawn.
    for (int frame = 0; frame < 2; ++frame) {
        r.begin(Color(0.02f, 0.02f, 0.03f, 1));
        r.fillRoundRectGradient(Rect(10, 10, 300, 220), 18, Color(0.05f, 0.06f, 0.09f, 1),
                                Color(0.03f, 0.04f, 0.06f, 1), true);
        r.pushClip(Rect(20, 18, 260, 200));
        if (c.inLayer) r.pushOpacity(0.8f);
        if (skipCovered)
            r.softShadowUnderOpaque(body, 14, 0.55f + 0.3f * c.lift, 18 + 8 * c.lift, 8 + 4 * c.lift);
        else
            r.softShadow(body, 14, 0.55f + 0.3f * c.lift, 18 + 8 * c.lift, 8 + 4 * c.lift);
        r.fillRoundRectGradient(body, 14, Color(0.094f, 0.102f, 0.141f, 1), Color(0.063f, 0.067f, 0.102f, 1), true);
        r.strokeRoundRect(body, 14, Color(0.13f, 0.77f, 0.37f, 0.55f), 1.2f);
        if (c.inLayer) r.popOpacity();
        r.popClip();
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(r.target() && r.target()->readPixels(pixels, w, h));
        r.end();
    }
    return pixels;
}

} // namespace

TEST(RendererCovered, ShadowUnderAnOpaqueBodyGivesTheSamePixels) {
    const CoveredCase cases[] = {
        {1.0f, 60, 50, 0, false},     {1.0f, 60.3f, 49.6f, 1, false}, {1.25f, 61.7f, 48.2f, 0.4f, false},
        {1.5f, 40.5f, 70.25f, 0, true}, {2.0f, 59.9f, 50.1f, 1, false}, {1.0f, 200, 150, 0, false},  // clipped
    };
    for (const CoveredCase& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const std::vector<uint32_t> all = drawBody(c, false);
        const std::vector<uint32_t> skipped = drawBody(c, true);
        ASSERT_EQ(all.size(), skipped.size());
        size_t differing = 0;
        for (size_t i = 0; i < all.size(); ++i) differing += all[i] != skipped[i];
        EXPECT_EQ(differing, 0u);
    }
}
