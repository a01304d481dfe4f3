// Text formats, measuring, placement, ellipsizing and the shaped-text cache, with the
// real text engine and the recording device.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text_engine.h"
#include "support/recording_device.h"
#include "ui/renderer.h"

namespace {

// Checks how the renderer measures, places, clips and caches text, and how ellipsize shortens it.
// The fixture pairs a real text engine with a recording device, so sizes come from real fonts
// while draw calls can be read back as data. Tests that draw pass a lambda to texts(), which wraps
// it in one frame and returns the recorded text calls; the measuring and format tests call the
// renderer with no frame begun. Since the font can differ between machines, expected positions are
// computed from measured sizes.
class RendererTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto f = std::make_unique<RecordingFactory>();
        // Take the raw pointer before the move, because f is empty afterwards.
        factory = f.get();
        r.deviceFactory = std::move(f);
        r.textEngine = platform::createTextEngine();
        r.logSink = [](const std::string&) {};
        r.resize(800, 600, 1);
    }
    // Each call is one whole frame, so it also ages the layout cache. The calls are copied into
    // out before end().
    std::vector<DrawCall> texts(const std::function<void()>& draw) {
        r.begin(Palette::background());
        draw();
        std::vector<DrawCall> out = factory->device->named("drawTextLayout");
        r.end();
        return out;
    }
    Renderer r;
    // Not owned: r holds the factory through deviceFactory, so this stays valid only while r keeps
    // it.
    RecordingFactory* factory = nullptr;
};

} // namespace

TEST_F(RendererTextTest, MeasuresWithoutATarget) {
    ASSERT_EQ(r.target(), nullptr);
    Vec2 empty = r.measureText(L"", TextStyle(14), 10000);
    EXPECT_FLOAT_EQ(empty.x, 0);
    // Empty text still has a line height, 1.4 times the font size: 14 * 1.4 = 19.6.
    EXPECT_FLOAT_EQ(empty.y, 19.6f);
    Vec2 abc = r.measureText(L"abc", TextStyle(14), 10000);
    Vec2 abcSpace = r.measureText(L"abc ", TextStyle(14), 10000);
    EXPECT_GT(abc.x, 10);
    EXPECT_FLOAT_EQ(abcSpace.x, abc.x);  // trailing blanks are not counted
    EXPECT_GT(abc.y, 14);
    EXPECT_LT(abc.y, 24);
    EXPECT_GT(r.measureText(L"abc", TextStyle(28), 10000).x, abc.x * 1.8f);
    EXPECT_GT(r.measureText(L"abc", TextStyle(14, 800), 10000).x, abc.x);

    TextStyle wrap(14);
    wrap.wrap = true;
    const std::wstring para = L"Tiga sesi berakhir dalam lima belas menit ke depan untuk semua unit";
    Vec2 oneLine = r.measureText(para, TextStyle(14), 120);
    Vec2 wrapped = r.measureText(para, wrap, 120);
    EXPECT_GT(oneLine.x, 120);  // a line that does not wrap ignores the width
    EXPECT_LE(wrapped.x, 120.5f);
    EXPECT_GT(wrapped.y, oneLine.y * 3);

    Renderer noEngine;
    noEngine.logSink = [](const std::string&) {};
    Vec2 d = noEngine.measureText(L"abc", TextStyle(20), 100);
    EXPECT_FLOAT_EQ(d.x, 0);
    // With no engine the width is 0 and the height falls back to the same 1.4 factor: 20 * 1.4 =
    // 28.
    EXPECT_FLOAT_EQ(d.y, 28);
}

TEST_F(RendererTextTest, FormatCacheKeys) {
    TextStyle a(14);
    TextStyle b(14.0001f);
    TextStyle centred(14, 400, true);
    TextStyle centredRight(14, 400, true, true);
    TextStyle right(14, 400, false, true);
    ASSERT_NE(r.textFormat(a), nullptr);
    EXPECT_EQ(r.textFormat(a), r.textFormat(a));
    EXPECT_NE(r.textFormat(b), r.textFormat(a));
    EXPECT_EQ(r.textFormat(centredRight), r.textFormat(centred));  // centre wins over right
    EXPECT_NE(r.textFormat(right), r.textFormat(centred));
    // Five styles give four formats, because both centred styles share one. Entries stay in order
    // of first use: a, b, centred, right, which the indexes below rely on.
    EXPECT_EQ(r.textFormats.size(), 4u);
    EXPECT_EQ(r.textFormats[2].align, 1);
    EXPECT_EQ(r.textFormats[3].align, 2);
    const std::string& family = Renderer::fontFamily();
    EXPECT_TRUE(family == "Segoe UI Variable Text" || family == "Segoe UI" || family == "Inter" || family == "Noto Sans")
        << family;
    // Noto Sans is the one name accepted even when the engine does not have it.
    EXPECT_TRUE(r.textEngine->hasFamily(family) || family == "Noto Sans");
}

TEST_F(RendererTextTest, PlacementAlignmentAndClipping) {
    Rect box{100, 50, 300, 40};
    auto calls = texts([&] {
        r.drawText(L"Halo", box, TextStyle(14), {1, 1, 1, 1});
        r.drawText(L"Halo", box, TextStyle(14, 400, true), {1, 1, 1, 1});
        r.drawText(L"Halo", box, TextStyle(14, 400, false, true), {1, 1, 1, 1});
        r.drawText(L"Teks yang jauh lebih panjang daripada kotaknya", {100, 100, 60, 20}, TextStyle(14), {1, 1, 1, 1});
        r.drawText(L"Halo", {0, 0, 0, 20}, TextStyle(14), {1, 1, 1, 1});
    });
    // Five draws but four calls: the box of zero width draws nothing. This must be an ASSERT, as
    // calls[3] is read below.
    ASSERT_EQ(calls.size(), 4u);
    float w = r.measureText(L"Halo", TextStyle(14), 10000).x;
    float h = r.measureText(L"Halo", TextStyle(14), 10000).y;
    EXPECT_FLOAT_EQ(calls[0].a.x, 100);
    // The free width is split evenly: a text 30 wide would start at 100 + 270 / 2 = 235, or at 370
    // when right-aligned.
    EXPECT_NEAR(calls[1].a.x, 100 + (300 - w) / 2, 1e-3);
    EXPECT_NEAR(calls[2].a.x, 100 + 300 - w, 1e-3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(calls[i].a.y, 50 + (40 - h) / 2, 1e-3);  // centred vertically
        EXPECT_FALSE(calls[i].clipped);                        // fits: no clip needed
    }
    EXPECT_TRUE(calls[3].clipped);  // cut at the box, not ellipsized
    EXPECT_FLOAT_EQ(calls[3].rect.w, 60);
}

TEST_F(RendererTextTest, ShapedTextIsCachedByTextStyleAndWidth) {
    auto draw = [&] {
        r.drawText(L"Kontrol TV", {0, 0, 200, 30}, TextStyle(14), {1, 1, 1, 1});
        r.drawText(L"Kontrol TV", {0, 40, 90, 30}, TextStyle(14), {1, 1, 1, 1});   // same layout: no wrap
        r.drawText(L"Kontrol TV", {0, 80, 200, 30}, TextStyle(16), {1, 1, 1, 1});  // other style
        TextStyle wrap(14);
        wrap.wrap = true;
        r.drawText(L"Kontrol TV", {0, 120, 200, 30}, wrap, {1, 1, 1, 1});
        r.drawText(L"Kontrol TV", {0, 160, 50, 30}, wrap, {1, 1, 1, 1});  // wraps at another width
    };
    texts(draw);
    // Five draws share four layouts: size 14 unwrapped, size 16, and size 14 wrapped at 200 and at
    // 50.
    EXPECT_EQ(r.layoutCacheSize(), 4u);
    texts(draw);
    EXPECT_EQ(r.layoutCacheSize(), 4u);
    for (int i = 0; i < 6; ++i) texts([] {});
    EXPECT_EQ(r.layoutCacheSize(), 0u);  // unused for a few frames: gone
    r.setLayoutCacheEnabled(false);
    texts(draw);
    EXPECT_EQ(r.layoutCacheSize(), 0u);
}

TEST(Ellipsize, CountsCharactersNotPixels) {
    // The limit includes the ellipsis: 8 leaves seven characters plus the mark.
    EXPECT_EQ(ellipsize(L"Budi Santoso", 8), L"Budi Sa\u2026");
    EXPECT_EQ(ellipsize(L"abcdefghijk", 8), L"abcdefg\u2026");
    EXPECT_EQ(ellipsize(L"abcde", 5), L"abcde");
    // A limit of 3 is too small to cut at, so the text comes back whole; 4 is cut.
    EXPECT_EQ(ellipsize(L"abcdefghijk", 3), L"abcdefghijk");
    EXPECT_EQ(ellipsize(L"abcdefghijk", 4), L"abc\u2026");
    EXPECT_EQ(ellipsize(L"", 4), L"");
    // A surrogate pair (UTF-16 text) at the cut is dropped whole, never halved.
    const wchar_t high = static_cast<wchar_t>(0xD83D), low = static_cast<wchar_t>(0xDE00);
    // Limit 5 keeps four units, a b c and the high half; that half is dropped too, so the result
    // is one unit under the limit.
    EXPECT_EQ(ellipsize(std::wstring{L'a', L'b', L'c', high, low, L'd', L'e'}, 5), L"abc…");
    EXPECT_EQ(ellipsize(std::wstring{L'a', L'b', L'c', L'd', high, low, L'e'}, 6), L"abcd…");
    // A pair that fits before the cut stays.
    EXPECT_EQ(ellipsize(std::wstring{L'a', L'b', high, low, L'c', L'd', L'e', L'f'}, 6),
              (std::wstring{L'a', L'b', high, low, L'c', L'…'}));
}
