// The reference frame (the dashboard-like scene the Linux golden test draws) drawn through
// Direct2D and DirectWrite, written to artifacts/windows/reference_frame.png for people to
// look at next to the Linux picture, and held against the same golden picture with a
// bound loose enough for another text rasterizer but tight enough for a missing shape.
// Also the window devices' answer to an announced reset of the graphics device. Both need
// the Windows window code (the cursor, the reset hook).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/draw_device.h"
#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "platform/win32/d2d_device.h"
#include "platform/win32/wide_path.h"
#include "platform/window.h"
#include "support/reference_frame.h"

namespace {

struct Frame {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
};

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

Frame render(float scale) {
    Renderer r;
    r.logSink = [](const std::string&) {};
    const uint32_t pw = uint32_t(1360 * scale), ph = uint32_t(860 * scale);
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

Frame halfSize(const Frame& f) {
    Frame h;
    h.w = f.w / 2;
    h.h = f.h / 2;
    h.pixels.resize(size_t(h.w) * h.h);
    for (uint32_t y = 0; y < h.h; ++y)
        for (uint32_t x = 0; x < h.w; ++x) {
            uint32_t out = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) sum += channel(f.pixels[size_t(2 * y + dy) * f.w + 2 * x + dx], shift);
                out |= uint32_t((sum + 2) / 4) << shift;
            }
            h.pixels[size_t(y) * h.w + x] = out;
        }
    return h;
}

} // namespace

TEST(WindowsReferenceFrame, DrawsTheSceneOfTheGoldenPicture) {
    Frame f = render(1.0f);
    ASSERT_EQ(f.w, 1360u);
    ASSERT_EQ(f.h, 860u);
    const std::string artifacts = std::string(RILO_TEST_BINARY_DIR) + "/artifacts";
    CreateDirectoryW(platform::win32::widePath(artifacts).c_str(), nullptr);
    CreateDirectoryW(platform::win32::widePath(artifacts + "/windows").c_str(), nullptr);
    EXPECT_TRUE(platform::writePngFile(artifacts + "/windows/reference_frame.png", f.pixels, f.w, f.h));

    // The golden picture was drawn with Inter; a system with Segoe UI draws other glyphs.
    if (Renderer::fontFamily() != "Inter")
        GTEST_SKIP() << "text drawn with " << Renderer::fontFamily() << ", the golden picture has Inter";
    const std::string golden = std::string(RILO_TEST_SOURCE_DIR) + "/tests/ui/data/reference_frame_half.png";
    std::ifstream in(golden, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    platform::DecodedImage expected;
    ASSERT_EQ(platform::decodeImageBytes(bytes.data(), bytes.size(), expected), platform::DecodeStatus::Ok) << golden;
    Frame half = halfSize(f);
    ASSERT_EQ(expected.width, half.w);
    ASSERT_EQ(expected.height, half.h);
    // The same font family, but another shaper and rasterizer: glyph edges differ pixel by
    // pixel. Averages over 8 x 8 blocks (4 x 4 of the half-size picture) even those out,
    // while a moved, missing or recoloured shape still shifts its blocks.
    const uint32_t bw = half.w / 4, bh = half.h / 4;
    int worst = 0;
    size_t off = 0;
    std::vector<uint32_t> map(size_t(bw) * bh);  // the block differences, for people to look at
    for (uint32_t by = 0; by < bh; ++by)
        for (uint32_t bx = 0; bx < bw; ++bx) {
            int d = 0;
            for (int shift : {0, 8, 16}) {
                int sa = 0, sb = 0;
                for (uint32_t y = 0; y < 4; ++y)
                    for (uint32_t x = 0; x < 4; ++x) {
                        const size_t i = size_t(by * 4 + y) * half.w + bx * 4 + x;
                        sa += channel(half.pixels[i], shift);
                        sb += channel(expected.pixels[i], shift);
                    }
                d = std::max(d, std::abs(sa - sb) / 16);
            }
            worst = std::max(worst, d);
            if (d > 12) ++off;
            const uint32_t level = uint32_t(std::min(255, d * 8));
            map[size_t(by) * bw + bx] = 0xFF000000u | (d > 12 ? 0xFF0000u : level << 16 | level << 8 | level);
        }
    platform::writePngFile(artifacts + "/windows/reference_frame_blocks.png", map, bw, bh);
    std::printf("8 x 8 blocks off by more than 12 levels: %zu of %u, worst %d\n", off, bw * bh, worst);
    // Glyphs placed a pixel apart still move a few hundred blocks over text (the map shows
    // them in red); a missing banner, card row or gradient moves far more.
    EXPECT_LT(off, size_t(bw) * bh / 30) << "blocks off by more than 12 levels, worst " << worst;
    // A shifted glyph changes a block's average by a few dozen levels at most; a group
    // drawn at the wrong opacity or a gradient that lost its alpha, by far more.
    EXPECT_LT(worst, 70);
}

TEST(WindowsReferenceFrame, SampledPixelsAtOneAndTwiceTheScale) {
    for (float scale : {1.0f, 2.0f}) {
        Frame f = render(scale);
        ASSERT_EQ(f.w, uint32_t(1360 * scale));
        auto at = [&](int x, int y) { return f.pixels[size_t(y * scale) * f.w + size_t(x * scale)] & 0xFFFFFF; };
        const uint32_t side = at(110, 430);  // sidebar panel #101014
        EXPECT_NEAR(channel(side, 16), 0x10, 6) << scale;
        EXPECT_NEAR(channel(side, 0), 0x14, 6) << scale;
        const uint32_t sel = at(200, 140);  // the selected row's violet gradient
        EXPECT_GT(channel(sel, 0), channel(sel, 8) + 10) << scale;
        const uint32_t btn = at(252, 820);  // the order button, accent, opaque
        EXPECT_GT(channel(btn, 0), 150) << scale;
        EXPECT_LT(channel(btn, 8), 120) << scale;
    }
}

TEST(WindowsDeviceReset, HardwareDevicesReportTheLossFromTheNextPresentOn) {
    const wchar_t* kClass = L"RiloDrawResetWindow";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, kClass, L"reset", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    auto factory = platform::win32::createWindowDeviceFactory(hwnd);
    unsigned long code = 0;
    auto hardware = factory->createDevice(platform::DeviceKind::Hardware, 100, 60, code);
    auto software = factory->createDevice(platform::DeviceKind::Software, 100, 60, code);
    ASSERT_TRUE(hardware && software);
    auto frame = [](platform::DrawDevice& d) {
        d.beginDraw();
        d.clear({0, 0, 0, 1});
        return d.endDraw();
    };
    EXPECT_EQ(frame(*hardware), platform::kDeviceOk);
    platform::announceRenderDeviceReset();
    EXPECT_EQ(frame(*hardware), platform::kDeviceLost);
    EXPECT_EQ(frame(*hardware), platform::kDeviceLost) << "a lost device stays lost";
    EXPECT_EQ(frame(*software), platform::kDeviceOk) << "drawn by the processor: no graphics device to lose";
    auto fresh = factory->createDevice(platform::DeviceKind::Hardware, 100, 60, code);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(frame(*fresh), platform::kDeviceOk);
    DestroyWindow(hwnd);
    UnregisterClassW(kClass, wc.hInstance);
}
