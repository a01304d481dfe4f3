// DirectWrite text engine: the font lookup, and the metrics and ink box of layouts with
// and without wrapping, as the Renderer places and clips text by them.
#include <gtest/gtest.h>

#include "platform/text_engine.h"

using namespace platform;

namespace {

// A family every test machine has: the app's last resort, else any family we can name.
std::string knownFamily(TextEngine& engine) {
    for (const char* f : {"Noto Sans", "Segoe UI", "Arial", "Tahoma", "DejaVu Sans"})
        if (engine.hasFamily(f)) return f;
    return {};
}

} // namespace

TEST(DWriteTextEngine, FamilyLookup) {
    auto engine = createTextEngine();
    const std::string family = knownFamily(*engine);
    ASSERT_FALSE(family.empty()) << "no usual font family on this system";
    std::string upper = family;
    for (char& ch : upper) ch = char(toupper(static_cast<unsigned char>(ch)));
    struct Case {
        std::string name;
        bool found;
    } cases[] = {{family, true}, {upper, true}, {"Rilo No Such Family 7", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(engine->hasFamily(c.name), c.found) << c.name;
}

TEST(DWriteTextEngine, FormatsRefuseBadRequests) {
    auto engine = createTextEngine();
    EXPECT_EQ(engine->createFormat("", 14, 400, TextAlign::Leading, false, "id-ID"), nullptr);
    EXPECT_EQ(engine->createFormat("Noto Sans", 0, 400, TextAlign::Leading, false, "id-ID"), nullptr);
    EXPECT_EQ(engine->createFormat("Noto Sans", -3, 400, TextAlign::Leading, false, "id-ID"), nullptr);
    auto f = engine->createFormat("Noto Sans", 14, 1200, TextAlign::Center, true, "id-ID");  // weight clamped
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->align(), TextAlign::Center);
    EXPECT_TRUE(f->wrap());
}

TEST(DWriteTextEngine, SingleLineMetricsAndInk) {
    auto engine = createTextEngine();
    const std::string family = knownFamily(*engine);
    ASSERT_FALSE(family.empty());
    // Without wrapping the width given is ignored and the layout starts at its origin,
    // whatever alignment the format asks for.
    auto lead = engine->createFormat(family, 14, 400, TextAlign::Leading, false, "id-ID");
    auto right = engine->createFormat(family, 14, 400, TextAlign::Trailing, false, "id-ID");
    ASSERT_TRUE(lead && right);
    auto a = engine->createLayout("Halo Dunia", *lead, 40);
    auto b = engine->createLayout("Halo Dunia", *right, 500);
    auto spaced = engine->createLayout("Halo Dunia   ", *lead, 0);
    ASSERT_TRUE(a && b && spaced);
    EXPECT_GT(a->width(), 40.0f);
    EXPECT_LT(a->width(), 140.0f);
    EXPECT_FLOAT_EQ(a->width(), b->width());
    EXPECT_NEAR(a->inkLeft(), b->inkLeft(), 0.01f);
    EXPECT_FLOAT_EQ(spaced->width(), a->width()) << "trailing spaces count in the width";
    EXPECT_GT(a->height(), 14.0f);
    EXPECT_LT(a->height(), 14.0f * 2);
    // The ink sits inside the line box, give or take a side bearing.
    EXPECT_GE(a->inkLeft(), -2.0f);
    EXPECT_LT(a->inkLeft(), 4.0f);
    EXPECT_GT(a->inkTop(), 0.0f);
    EXPECT_NEAR(a->inkRight(), a->width(), 3.0f);
    EXPECT_GT(a->inkBottom(), a->inkTop() + 7.0f);
    EXPECT_LE(a->inkBottom(), a->height() + 1.0f);
    // Invalid UTF-8 is laid out with a replacement character, not refused.
    auto broken = engine->createLayout(std::string("ab\xC3(cd", 6), *lead, 0);
    ASSERT_NE(broken, nullptr);
    EXPECT_GT(broken->width(), 0.0f);
}

TEST(DWriteTextEngine, WrappedLinesAlignInTheirWidth) {
    auto engine = createTextEngine();
    const std::string family = knownFamily(*engine);
    ASSERT_FALSE(family.empty());
    const std::string text = "Sewa konsol per jam dengan paket hemat";
    auto plain = engine->createFormat(family, 14, 400, TextAlign::Leading, false, "id-ID");
    auto one = engine->createLayout(text, *plain, 0);
    auto word = engine->createLayout("Halo", *plain, 0);
    ASSERT_TRUE(one && word);
    // A short line sits at the start, the middle or the end of a 200-pixel width.
    const float free = 200 - word->width();
    struct Case {
        TextAlign align;
        float inkLeft;
    } cases[] = {{TextAlign::Leading, word->inkLeft()},
                 {TextAlign::Center, free / 2 + word->inkLeft()},
                 {TextAlign::Trailing, free + word->inkLeft()}};
    for (const Case& c : cases) {
        auto f = engine->createFormat(family, 14, 400, c.align, true, "id-ID");
        ASSERT_NE(f, nullptr);
        auto shortLine = engine->createLayout("Halo", *f, 200);
        ASSERT_NE(shortLine, nullptr);
        EXPECT_NEAR(shortLine->inkLeft(), c.inkLeft, 1.5f) << int(c.align);
        EXPECT_NEAR(shortLine->width(), word->width(), 0.5f) << int(c.align);
        // A long text breaks into lines no wider than the width.
        auto wrapped = engine->createLayout(text, *f, 120);
        ASSERT_NE(wrapped, nullptr);
        EXPECT_LE(wrapped->width(), 120.5f);
        EXPECT_GE(wrapped->height(), one->height() * 2.5f) << "several lines";
        EXPECT_LE(wrapped->inkRight(), 121.5f);
    }
}
