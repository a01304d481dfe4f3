// The imaging component reads more formats than PNG, JPEG and WebP; the declared-size
// check holds for those too, and broken headers read as corrupt.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/image_codec.h"

using platform::DecodedImage;
using platform::DecodeStatus;

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A 2 x 2 bottom-up 32-bit BMP: red, green on the top row; blue, white below.
std::vector<uint8_t> bmp(int32_t width, int32_t height) {
    std::vector<uint8_t> b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, 32);
    const uint32_t rows[4] = {0x000000FFu, 0x00FFFFFFu, 0x00FF0000u, 0x0000FF00u};  // B,G,R,x bytes
    std::memcpy(&b[54], rows, sizeof rows);
    return b;
}

// A 1 x 1 GIF whose only pixel is colour 0 of a two-colour table (red).
std::vector<uint8_t> gif(uint16_t width, uint16_t height) {
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    // screen, 2 colours
                              0xFF, 0, 0, 0, 0, 0,                                      // red, black
                              ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,                           // image 1 x 1
                              2, 2, 0x44, 0x01, 0,                                      // LZW data
                              ';'};
    put16(g, 6, width);
    put16(g, 8, height);
    return g;
}

} // namespace

TEST(WicImageCodec, OtherSystemFormatsDecodeAndAreHeldToTheLimits) {
    DecodedImage img;
    std::vector<uint8_t> b = bmp(2, 2);
    ASSERT_EQ(platform::decodeImageBytes(b.data(), b.size(), img), DecodeStatus::Ok);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
    std::vector<uint8_t> g = gif(1, 1);
    ASSERT_EQ(platform::decodeImageBytes(g.data(), g.size(), img), DecodeStatus::Ok);
    ASSERT_EQ(img.pixels.size(), 1u);
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        DecodeStatus status;
    } cases[] = {
        {"bmp 9000 wide", bmp(9000, 2), DecodeStatus::TooLarge},
        {"bmp 7000 x -7000 (top down)", bmp(7000, -7000), DecodeStatus::TooLarge},
        {"gif 8193 wide", gif(8193, 1), DecodeStatus::TooLarge},
        {"bmp cut inside its header", std::vector<uint8_t>(b.begin(), b.begin() + 20), DecodeStatus::Corrupt},
        {"gif cut after its screen size", std::vector<uint8_t>(g.begin(), g.begin() + 12), DecodeStatus::Corrupt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::decodeImageBytes(c.bytes.data(), c.bytes.size(), img), c.status) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
}
