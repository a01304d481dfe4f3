// Fitting a name to the width of its box with the real text engine: what fits stays, what does
// not is cut on whole characters with "…" and never drawn wider than the box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/utf.h"
#include "platform/text_engine.h"
#include "ui/renderer.h"

namespace {

const std::wstring kDots = L"\u2026";

class RendererFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        r.textEngine = platform::createTextEngine();
        r.logSink = [](const std::string&) {};
    }
    float width(const std::wstring& text) { return r.textWidth(text, style); }
    bool endsWithDots(const std::wstring& t) { return t.size() >= 1 && t.back() == kDots[0]; }

    Renderer r;
    TextStyle style{12, 700};
};

} // namespace

TEST_F(RendererFitTest, KeepsWhatFitsAndCutsTheRestAtTheLastCharacterThatFits) {
    const std::wstring name = L"PlayStation 5 Ruang VIP Lantai Dua";
    const float full = width(name);
    ASSERT_GT(full, 100);
    EXPECT_EQ(r.fitText(name, style, full + 0.5f), name);
    EXPECT_EQ(r.fitText(name, style, 5000), name);

    for (float box : {full - 1, full * 0.75f, full / 2, 40.0f, 26.0f}) {
        SCOPED_TRACE(box);
        const std::wstring cut = r.fitText(name, style, box);
        ASSERT_TRUE(endsWithDots(cut)) << toUtf8(cut);
        EXPECT_LE(width(cut), box);
        const std::wstring kept = cut.substr(0, cut.size() - 1);
        ASSERT_EQ(name.compare(0, kept.size(), kept), 0) << toUtf8(cut);
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(kept.back(), L' ');  // no blank left dangling before the "…"
        // One character more (blanks after the cut taken with it) would not fit.
        size_t next = kept.size();
        while (name[next] == L' ') ++next;
        EXPECT_GT(width(name.substr(0, next + 1) + kDots), box);
    }
    // The same text and box gives the same answer from the kept results.
    const std::wstring once = r.fitText(name, style, 90);
    EXPECT_EQ(r.fitText(name, style, 90), once);
    // Alignment does not change a line's width; a wrapping style is fitted as one line.
    EXPECT_EQ(r.fitText(name, TextStyle(12, 700, true), 90), once);
    EXPECT_EQ(r.fitText(name, TextStyle(12, 700, false, false, true), 90), once);
    // A heavier or larger style keeps less in the same box.
    EXPECT_LT(r.fitText(name, TextStyle(16, 800), 90).size(), r.fitText(name, TextStyle(10, 400), 90).size());
}

TEST_F(RendererFitTest, WideLettersAreCutWhereNarrowOnesOfTheSameCountFit) {
    const std::wstring wide(16, L'W');
    const std::wstring narrow(16, L'i');
    ASSERT_GT(width(wide), width(narrow) * 2);
    const float box = width(narrow) + 4;
    EXPECT_EQ(r.fitText(narrow, style, box), narrow);
    const std::wstring cut = r.fitText(wide, style, box);
    EXPECT_TRUE(endsWithDots(cut));
    EXPECT_LE(width(cut), box);
    EXPECT_LT(cut.size(), 10u);
}

TEST_F(RendererFitTest, NeverSplitsASurrogatePair) {
    // Written as UTF-16 units, as the Windows build holds a character above U+FFFF; the
    // helpers treat such a pair as one character on every system.
    const wchar_t high = static_cast<wchar_t>(0xD83C);
    const wchar_t low = static_cast<wchar_t>(0xDFAE);
    std::wstring units = L"Tim";
    for (int i = 0; i < 8; ++i) units += std::wstring{high, low};
    // And as code points, as this system holds them.
    std::wstring points = L"Tim";
    for (int i = 0; i < 8; ++i) appendCodePoint(points, 0x1F3AE);

    for (const std::wstring& text : {units, points}) {
        const float full = width(text);
        ASSERT_GT(full, 30);
        for (float box = 1; box < full; box += 3) {
            const std::wstring cut = r.fitText(text, style, box);
            EXPECT_LE(width(cut), box);
            for (size_t i = 0; i < cut.size(); ++i) {
                ASSERT_FALSE(isHighSurrogate(cut[i]) && (i + 1 == cut.size() || !isLowSurrogate(cut[i + 1])))
                    << "box " << box << " cut " << i;
            }
        }
    }
}

TEST_F(RendererFitTest, EmptyTextAndBoxesWithoutRoom) {
    EXPECT_EQ(r.fitText(L"", style, 100), L"");
    for (float box : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(r.fitText(L"Budi", style, box), L"") << box;
    const float dots = width(kDots);
    EXPECT_EQ(r.fitText(L"Budi Santoso", style, dots - 0.5f), L"");
    EXPECT_EQ(r.fitText(L"Budi Santoso", style, dots + 0.5f), kDots);
    // Without a text engine nothing can be measured: the text stays as it is.
    Renderer bare;
    bare.logSink = [](const std::string&) {};
    EXPECT_EQ(bare.fitText(L"Budi Santoso", style, 10), L"Budi Santoso");
}

TEST_F(RendererFitTest, SearchShapesNothingIntoTheLayoutCacheAndKeptResultsAreBounded) {
    const std::wstring name = L"Paket Malam Minggu Sampai Pagi Hemat Banget";
    const size_t before = r.layoutCacheSize();
    r.fitText(name, style, 60);
    EXPECT_LE(r.layoutCacheSize(), before + 1);  // only the whole text, measured once
    for (int w = 0; w < 5000; ++w) r.fitText(L"Sewa " + std::to_wstring(w), style, 400);
    EXPECT_LE(r.fitCacheSize(), 4096u);
    EXPECT_GT(r.fitCacheSize(), 0u);
}

TEST_F(RendererFitTest, ANameBeforeFiguresGivesWayAndTheFiguresStayWhole) {
    const std::wstring head = L"Metode: Transfer Bank Pelanggan Tetap Bulanan";
    const std::wstring tail = L"  \u2022  Sisa: Rp 125.000";
    const float tailW = width(tail);
    EXPECT_EQ(r.fitTextBefore(head, tail, style, 2000), head + tail);
    for (float box : {tailW + 120, tailW + 30}) {
        const std::wstring line = r.fitTextBefore(head, tail, style, box);
        ASSERT_GT(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        EXPECT_EQ(line[line.size() - tail.size() - 1], kDots[0]);
        EXPECT_LE(width(line), box);
    }
    // No room for any of the head: the figures alone, fitted like any text.
    EXPECT_EQ(r.fitTextBefore(head, tail, style, tailW + 1), tail);
    const std::wstring narrow = r.fitTextBefore(head, tail, style, tailW / 2);
    EXPECT_TRUE(endsWithDots(narrow));
    EXPECT_LE(width(narrow), tailW / 2);
}
