// The keyed picture cache and the two picture operations.
#include <gtest/gtest.h>

#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "support/recording_device.h"
#include "ui/renderer.h"

namespace {

// Every pixel gets the same 0xAARRGGBB value, so a test can tell by colour which picture was
// drawn.
std::vector<uint8_t> solidPng(uint32_t argb, uint32_t w, uint32_t h) {
    std::vector<uint8_t> bytes;
    platform::encodePng(std::vector<uint32_t>(static_cast<size_t>(w) * h, argb), w, h, bytes);
    return bytes;
}

class RendererImageTest : public ::testing::Test {
protected:
    // The raw factory pointer has to be taken before the move, since the renderer owns the factory
    // afterwards; it is usable only as long as the renderer keeps that factory.
    void SetUp() override {
        auto f = std::make_unique<RecordingFactory>();
        factory = f.get();
        r.deviceFactory = std::move(f);
        r.logSink = [](const std::string&) {};
        r.resize(800, 600, 1);
    }
    // begin() creates the target when there is none, which makes factory->device usable here. The
    // calls are copied before end(), because a present may fail and drop the target.
    std::vector<DrawCall> frame(const std::function<void()>& draw) {
        r.begin(Palette::background());
        draw();
        std::vector<DrawCall> calls = factory->device->calls;
        r.end();
        return calls;
    }
    static std::vector<DrawCall> only(const std::vector<DrawCall>& calls, const std::string& op) {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    Renderer r;
    RecordingFactory* factory = nullptr;
};

} // namespace

TEST_F(RendererImageTest, CoverCropsTheMiddleOfThePicture) {
    std::vector<uint8_t> wide = solidPng(0xFF112233u, 200, 100);
    bool ok = false;
    auto calls = frame([&] { ok = r.drawImageCover({10, 20, 100, 100}, "wide", wide, 0.7f); });
    EXPECT_TRUE(ok);
    auto draws = only(calls, "drawBitmap");
    ASSERT_EQ(draws.size(), 1u);
    // Scale 1: a 100 x 100 window from the centre of the 200 x 100 picture.
    EXPECT_FLOAT_EQ(draws[0].a.x, 50);
    EXPECT_FLOAT_EQ(draws[0].a.y, 0);
    EXPECT_FLOAT_EQ(draws[0].b.x, 100);
    EXPECT_FLOAT_EQ(draws[0].b.y, 100);
    EXPECT_FLOAT_EQ(draws[0].opacity, 0.7f);
    EXPECT_FLOAT_EQ(draws[0].rect.x, 10);

    // The recorded call reuses its general fields: width carries the bitmap scale and a the
    // offset. Covering takes the larger of 50 / 200 and 50 / 100, so the picture becomes 100 x 50
    // and only its sides are cut.
    auto rounded = only(frame([&] { r.drawImageRounded({0, 0, 50, 50}, 20, "wide", wide); }), "fillRoundRectBitmap");
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_FLOAT_EQ(rounded[0].radius, 20);  // pictures keep the radius they ask for
    EXPECT_FLOAT_EQ(rounded[0].width, 0.5f);  // scale: cover 50 x 50 with 200 x 100
    EXPECT_FLOAT_EQ(rounded[0].a.x, -25);     // centred: (50 - 100) / 2
    EXPECT_FLOAT_EQ(rounded[0].a.y, 0);
}

TEST_F(RendererImageTest, CachedByKeyUntilTheTargetGoes) {
    std::vector<uint8_t> first = solidPng(0xFF0000FFu, 4, 4), second = solidPng(0xFFFF0000u, 4, 4);
    // Gives the colour tag of the bitmap drawn in a fresh frame, or 0 when nothing was drawn, so a
    // missing draw fails the comparison instead of reading an empty list.
    auto tagOf = [&](const std::vector<uint8_t>& bytes) {
        auto draws = only(frame([&] { r.drawImageCover({0, 0, 40, 40}, "avatar", bytes, 1); }), "drawBitmap");
        return draws.empty() ? 0u : draws[0].bitmapTag;
    };
    EXPECT_EQ(tagOf(first), 0xFF0000FFu);
    EXPECT_EQ(tagOf(second), 0xFF0000FFu);  // same key: the bytes are not looked at
    EXPECT_EQ(r.imageCache.size(), 1u);
    // The queued failure is used up by the empty frame that follows: its end() drops the target
    // and the cached pictures with it.
    factory->presentResults = {platform::kDeviceFailed};
    frame([] {});
    EXPECT_EQ(tagOf(second), 0xFFFF0000u);  // after a failed present the new bytes count
}

TEST_F(RendererImageTest, GarbageIsNeverCached) {
    std::vector<uint8_t> junk(300, 0x42);
    for (int i = 0; i < 3; ++i) {
        bool cover = true, rounded = true;
        auto calls = frame([&] {
            cover = r.drawImageCover({0, 0, 40, 40}, "junk", junk, 1);
            rounded = r.drawImageRounded({0, 0, 40, 40}, 6, "junk", junk);
        });
        EXPECT_FALSE(cover);
        EXPECT_FALSE(rounded);
        EXPECT_TRUE(only(calls, "createBitmap").empty());
        EXPECT_TRUE(r.imageCache.empty());
    }
    std::vector<uint8_t> good = solidPng(0xFF00FF00u, 2, 2);
    bool thin = true, noKey = true, noBytes = true;
    // The picture bytes are valid, so each refusal comes from the one bad argument: a width of
    // 0.5, an empty key or an empty byte list.
    frame([&] {
        thin = r.drawImageCover({0, 0, 0.5f, 40}, "g", good, 1);
        noKey = r.drawImageCover({0, 0, 40, 40}, "", good, 1);
        noBytes = r.drawImageRounded({0, 0, 40, 40}, 4, "g", {});
    });
    EXPECT_FALSE(thin);
    EXPECT_FALSE(noKey);
    EXPECT_FALSE(noBytes);
    EXPECT_TRUE(r.imageCache.empty());
    EXPECT_EQ(decodeImage(nullptr, good.data(), good.size()), nullptr);
}

TEST(RendererImagePixels, RoundedPictureKeepsItsLargeRadius) {
    Renderer r;
    r.logSink = [](const std::string&) {};
    r.deviceFactory = platform::createOffscreenDeviceFactory(120, 120);
    r.resize(120, 120, 1);
    std::vector<uint8_t> red;
    platform::encodePng(std::vector<uint32_t>(16 * 16, 0xFFFF0000u), 16, 16, red);
    r.begin({0, 0, 0, 1});
    EXPECT_TRUE(r.drawImageRounded({10, 10, 100, 100}, 20, "red", red));
    r.fillRoundRect({10, 10, 100, 100}, 20, {0, 0, 0, 0});  // transparent: nothing
    r.end();
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(r.target()->readPixels(px, w, h));
    auto redAt = [&](int x, int y) { return (px[static_cast<size_t>(y) * w + x] >> 16) & 0xFF; };
    // Pixel (13, 13) has its middle at 13.5. With radius 20 the corner's centre is (30, 30), about
    // 23.3 away, so the pixel is outside; with radius 6 it would be (16, 16), about 3.5 away, and
    // the pixel would be red.
    EXPECT_EQ(redAt(13, 13), 0u);    // inside a 6-pixel corner, outside a 20-pixel one
    EXPECT_EQ(redAt(60, 60), 255u);
    EXPECT_EQ(redAt(60, 11), 255u);  // the straight top edge is filled
}
