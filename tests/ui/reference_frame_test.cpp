// The reference frame drawn offscreen and compared with the committed golden picture.
// The frame is also written to build/artifacts/reference_frame.png for people to look at.
// RILO_UPDATE_GOLDEN=1 rewrites the golden picture from this run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/draw_device.h"
#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "support/reference_frame.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Frame {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
};

Frame renderReference(float scale) {
    Renderer r;
    r.logSink = [](const std::string&) {};
    uint32_t pw = static_cast<uint32_t>(1360 * scale), ph = static_cast<uint32_t>(860 * scale);
    r.deviceFactory = platform::createOffscreenDeviceFactory(pw, ph);
    r.textEngine = platform::createTextEngine();
    r.resize(pw, ph, scale);
    reference::Images images = reference::makeImages();
    reference::drawFrame(r, images);
    Frame f;
    EXPECT_NE(r.target(), nullptr);
    if (r.target()) {
        EXPECT_TRUE(r.target()->readPixels(f.pixels, f.w, f.h));
    }
    return f;
}

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// The golden picture is kept at half size (2 x 2 averages) to stay small in the
// repository; a moved, missing or recoloured shape still shows at that size.
Frame halfSize(const Frame& f) {
    Frame h;
    h.w = f.w / 2;
    h.h = f.h / 2;
    h.pixels.resize(static_cast<size_t>(h.w) * h.h);
    for (uint32_t y = 0; y < h.h; ++y) {
        for (uint32_t x = 0; x < h.w; ++x) {
            uint32_t out = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                        sum += channel(f.pixels[static_cast<size_t>(2 * y + dy) * f.w + 2 * x + dx], shift);
                out |= static_cast<uint32_t>((sum + 2) / 4) << shift;
            }
            h.pixels[static_cast<size_t>(y) * h.w + x] = out;
        }
    }
    return h;
}

} // namespace

TEST(ReferenceFrame, MatchesGoldenPicture) {
    Frame f = renderReference(1.0f);
    ASSERT_EQ(f.w, 1360u);
    ASSERT_EQ(f.h, 860u);
    std::string artifacts = std::string(RILO_TEST_BINARY_DIR) + "/artifacts";
    std::string mkdir = "mkdir -p '" + artifacts + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    EXPECT_TRUE(platform::writePngFile(artifacts + "/reference_frame.png", f.pixels, f.w, f.h));

    Frame half = halfSize(f);
    std::string golden = std::string(RILO_TEST_SOURCE_DIR) + "/tests/ui/data/reference_frame_half.png";
    if (std::getenv("RILO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::writePngFile(golden, half.pixels, half.w, half.h));
        GTEST_SKIP() << "golden picture rewritten";
    }
    std::vector<uint8_t> bytes = readFile(golden);
    platform::DecodedImage expected;
    ASSERT_EQ(platform::decodeImageBytes(bytes.data(), bytes.size(), expected), platform::DecodeStatus::Ok) << golden;
    ASSERT_EQ(expected.width, half.w);
    ASSERT_EQ(expected.height, half.h);

    // Small differences (antialiasing, rounding in another library version) are allowed;
    // a moved, missing or recoloured shape is not.
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < half.pixels.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16})
            d = std::max(d, std::abs(channel(half.pixels[i], shift) - channel(expected.pixels[i], shift)));
        worst = std::max(worst, d);
        if (d > 24) ++off;
    }
    EXPECT_LT(off, half.pixels.size() / 2000) << "pixels off by more than 24 levels: " << off << ", worst " << worst;
}

TEST(ReferenceFrame, SampledPixelsHaveTheSceneColours) {
    Frame f = renderReference(1.0f);
    ASSERT_EQ(f.w, 1360u);
    auto at = [&](int x, int y) { return f.pixels[static_cast<size_t>(y) * f.w + x] & 0xFFFFFF; };
    // Sidebar panel (#101014 under the edge-darkening glow, which is weakest near the centre).
    uint32_t side = at(110, 430);
    EXPECT_NEAR(channel(side, 16), 0x10, 6);
    EXPECT_NEAR(channel(side, 0), 0x14, 6);
    // The selected row's gradient is clearly violet.
    uint32_t sel = at(200, 140);
    EXPECT_GT(channel(sel, 0), channel(sel, 8) + 10);
    // The order button's gradient is the accent colour, opaque.
    uint32_t btn = at(252, 820);
    EXPECT_GT(channel(btn, 0), 150);
    EXPECT_LT(channel(btn, 8), 120);
}

TEST(ReferenceFrame, DrawsAtTwiceTheScale) {
    Frame f = renderReference(2.0f);
    ASSERT_EQ(f.w, 2720u);
    ASSERT_EQ(f.h, 1720u);
    // The order button sits at twice the coordinates.
    uint32_t btn = f.pixels[static_cast<size_t>(820 * 2) * f.w + 252 * 2];
    EXPECT_GT(channel(btn, 0), 150);
}
