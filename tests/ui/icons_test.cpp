// Icons, sparkle, controller symbols, dashboard illustration and page banner, checked on
// a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/widget_probe.h"

using probe::Probe;
using probe::signature;

namespace {

const Color kInk(0.9f, 0.8f, 0.7f, 1.0f);

std::vector<std::string> drawn(IconId id, const Rect& r, float time, float dx = 0, float dy = 0) {
    Probe p(time);
    p.r.drawIcon(id, r, kInk, 2);
    return signature(p, dx, dy);
}

} // namespace

TEST(Icons, OnlyTheTwentySixIdsDrawAndOthersDrawNothing) {
    for (int id : {26, -1, 100}) {
        Probe p;
        p.r.drawIcon(static_cast<IconId>(id), {0, 0, 40, 40}, kInk, 2);
        EXPECT_TRUE(p.calls().empty()) << id;
    }
    for (int id = 0; id < kIconCount; ++id) {
        Probe p;
        p.r.drawIcon(static_cast<IconId>(id), {0, 0, 40, 40}, kInk, 2);
        EXPECT_FALSE(p.calls().empty()) << id;
    }
    // The usual skips: transparent colour, a rectangle 0.5 thin.
    Probe p;
    p.r.drawIcon(IconTv, {0, 0, 40, 40}, Color(1, 1, 1, 0), 2);
    p.r.drawIcon(IconTv, {0, 0, 0.5f, 40}, kInk, 2);
    EXPECT_TRUE(p.calls().empty());
}

TEST(Icons, StruckEyeIsTheEyePlusOneSlash) {
    auto eye = drawn(IconEye, {0, 0, 40, 40}, 0);
    auto struck = drawn(IconEyeOff, {0, 0, 40, 40}, 0);
    ASSERT_EQ(struck.size(), eye.size() + 1);
    EXPECT_TRUE(std::equal(eye.begin(), eye.end(), struck.begin()));
    Probe p;
    p.r.drawIcon(IconEyeOff, {0, 0, 40, 40}, kInk, 2);
    const DrawCall& slash = p.calls().back();
    EXPECT_EQ(slash.op, "line");
    EXPECT_FLOAT_EQ(slash.width, 2.1f);
    EXPECT_FLOAT_EQ(slash.a.x, 20 - 0.7f * 20);
    EXPECT_FLOAT_EQ(slash.a.y, 20 + 0.55f * 20);
}

TEST(Icons, WideRectangleUsesTheShortSideAndCentresIconsFourUp) {
    // A 100 x 40 box: s = 40. Icons 5..25 draw exactly what they draw in the centred
    // 40 x 40 square; the chart keeps its bars centred and its base line across the box.
    for (int id = 5; id < kIconCount; ++id) {
        EXPECT_EQ(drawn(static_cast<IconId>(id), {0, 0, 100, 40}, 0), drawn(static_cast<IconId>(id), {30, 0, 40, 40}, 0))
            << "icon " << id;
    }
    Probe chart;
    chart.r.drawIcon(IconChart, {0, 0, 100, 40}, kInk, 2);
    auto bars = chart.named("strokeRoundRect");
    ASSERT_EQ(bars.size(), 3u);
    float left = bars[0].rect.x, right = bars[2].rect.x + bars[2].rect.w;
    EXPECT_NEAR((left + right) / 2, 50, 1e-4);
    EXPECT_NEAR(bars[0].rect.w, 0.16f * 40, 1e-4);
    auto base = chart.named("line");
    ASSERT_EQ(base.size(), 1u);
    EXPECT_NEAR(base[0].a.x, 0.08f * 40, 1e-4);
    EXPECT_NEAR(base[0].b.x, 100 - 0.08f * 40, 1e-4);
    EXPECT_NEAR(base[0].a.y, 40 - 0.12f * 40, 1e-4);

    // Icons 0..3 are placed from the top-left corner: the television's screen.
    Probe tv;
    tv.r.drawIcon(IconTv, {0, 0, 100, 40}, kInk, 2);
    auto screen = tv.named("fillRoundRect");
    ASSERT_FALSE(screen.empty());
    EXPECT_NEAR(screen[0].rect.x, 2.4f, 1e-4);
    EXPECT_NEAR(screen[0].rect.y, 4.8f, 1e-4);
    EXPECT_NEAR(screen[0].rect.w, 35.2f, 1e-4);
    EXPECT_NEAR(screen[0].rect.h, 24.8f, 1e-4);
}

TEST(Icons, AnimationOnlyFromTwentySixPixelsExceptTheTelevisionPulse) {
    // Every icon is still below 26 px: two different clock readings draw the same picture,
    // apart from the television's play triangle, which pulses its colour at every size.
    for (int id = 1; id < kIconCount; ++id)
        EXPECT_EQ(drawn(static_cast<IconId>(id), {0, 0, 20, 20}, 0.13f), drawn(static_cast<IconId>(id), {0, 0, 20, 20}, 0.61f))
            << "icon " << id;

    // The box bobs at 32 px (and from exactly 26 px on), not at 25.9 px.
    EXPECT_NE(drawn(IconBox, {0, 0, 32, 32}, 0.13f), drawn(IconBox, {0, 0, 32, 32}, 0.61f));
    EXPECT_NE(drawn(IconBox, {0, 0, 26, 26}, 0.13f), drawn(IconBox, {0, 0, 26, 26}, 0.61f));
    EXPECT_EQ(drawn(IconBox, {0, 0, 25.9f, 25.9f}, 0.13f), drawn(IconBox, {0, 0, 25.9f, 25.9f}, 0.61f));
    for (int id : {IconTag, IconDocument, IconChart, IconClock, IconBell})
        EXPECT_NE(drawn(static_cast<IconId>(id), {0, 0, 32, 32}, 0.13f), drawn(static_cast<IconId>(id), {0, 0, 32, 32}, 0.61f))
            << "icon " << id;

    // Television at 20 px: same triangle shape, different alpha.
    auto triangle = [](float time, float size) {
        Probe p(time);
        p.r.drawIcon(IconTv, {0, 0, size, size}, kInk, 2);
        auto fills = p.named("fillPath");
        EXPECT_EQ(fills.size(), 1u);
        return std::make_pair(p.paths().at(0).commands[1].p[0].x, fills.empty() ? 0.0f : fills[0].color.a);
    };
    auto a = triangle(0.0f, 20), b = triangle(0.2f, 20);
    EXPECT_FLOAT_EQ(a.first, b.first);
    EXPECT_NE(a.second, b.second);
    // sin(2π·1.2·0) = 0 → alpha 0.875; at 0.2 s → 0.75 + 0.25·(0.5 + 0.5·sin(0.48π)).
    EXPECT_NEAR(a.second, 0.875f, 1e-5);
    // From 26 px the triangle also grows with the beat.
    EXPECT_NE(triangle(0.0f, 40).first, triangle(0.2f, 40).first);
}

TEST(Icons, StaticPosesBelowTheThreshold) {
    // The clock's hour hand rests at 0.6 rad, the document's middle line at 0.8 of the first.
    Probe clock(123.0f);
    clock.r.drawIcon(IconClock, {0, 0, 20, 20}, kInk, 2);
    auto hands = clock.named("line");
    ASSERT_EQ(hands.size(), 2u);
    EXPECT_NEAR(hands[1].b.x, 10 + std::cos(0.6f) * 3.6f, 1e-4);
    EXPECT_NEAR(hands[1].b.y, 10 + std::sin(0.6f) * 3.6f, 1e-4);

    Probe doc(123.0f);
    doc.r.drawIcon(IconDocument, {0, 0, 20, 20}, kInk, 2);
    auto lines = doc.named("line");
    ASSERT_EQ(lines.size(), 3u);
    float first = lines[0].b.x - lines[0].a.x;
    EXPECT_NEAR(first, 0.56f * 0.64f * 20, 1e-4);
    EXPECT_NEAR(lines[1].b.x - lines[1].a.x, 0.8f * first, 1e-4);
    EXPECT_NEAR(lines[2].b.x - lines[2].a.x, 0.55f * first, 1e-4);
}

namespace {

using platform::DevPoint;

// One fact about an icon's geometry, in device pixels.
struct Shape {
    enum Kind {
        Disc,   // fillEllipse: centre, radius
        Ring,   // strokeEllipse: centre, radius, width (0 = any)
        Box,    // strokeRoundRect and a fill of the same rectangle: rect, corner radius, width (0 = any)
        Line,   // line between the first two points, either way round; width (0 = any)
        Path,   // one filled or outlined path through every point (control points count)
        Points  // every point is an end of some line or a point of some path
    } kind;
    std::vector<DevPoint> pts;
    float radius = 0;
    platform::DevRect rect{};
    float width = 0;
};

Shape disc(DevPoint c, float r) { return {Shape::Disc, {c}, r}; }
Shape ring(DevPoint c, float r, float width = 0) { return {Shape::Ring, {c}, r, {}, width}; }
Shape box(platform::DevRect rect, float radius, float width = 0) { return {Shape::Box, {}, radius, rect, width}; }
Shape line(DevPoint a, DevPoint b, float width = 0) { return {Shape::Line, {a, b}, 0, {}, width}; }
Shape path(std::vector<DevPoint> pts) { return {Shape::Path, std::move(pts)}; }
Shape points(std::vector<DevPoint> pts) { return {Shape::Points, std::move(pts)}; }

bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
bool near(DevPoint a, DevPoint b) { return near(a.x, b.x) && near(a.y, b.y); }
bool near(const platform::DevRect& a, const platform::DevRect& b) {
    return near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h);
}

std::vector<DevPoint> pathPoints(const platform::DevPath& path) {
    std::vector<DevPoint> out;
    for (const auto& cmd : path.commands)
        for (int k = 0; k < probe::usedPoints(cmd); ++k) out.push_back(cmd.p[k]);
    return out;
}

bool containsAll(const std::vector<DevPoint>& have, const std::vector<DevPoint>& want) {
    return std::all_of(want.begin(), want.end(), [&](DevPoint w) {
        return std::any_of(have.begin(), have.end(), [&](DevPoint h) { return near(h, w); });
    });
}

bool drawnIn(Probe& p, const Shape& s) {
    const auto& calls = p.dev().calls;
    auto widthOk = [&](const DrawCall& c) { return s.width == 0 || near(c.width, s.width); };
    std::vector<DevPoint> every;
    for (size_t i = 0; i < calls.size(); ++i) {
        const DrawCall& c = calls[i];
        switch (s.kind) {
        case Shape::Disc:
            if (c.op == "fillEllipse" && near(c.a, s.pts[0]) && near(c.radius, s.radius)) return true;
            break;
        case Shape::Ring:
            if (c.op == "strokeEllipse" && near(c.a, s.pts[0]) && near(c.radius, s.radius) && widthOk(c)) return true;
            break;
        case Shape::Box:
            if (c.op == "strokeRoundRect" && near(c.rect, s.rect) && near(c.radius, s.radius) && widthOk(c)) {
                for (const DrawCall& f : calls)
                    if (f.op == "fillRoundRect" && near(f.rect, s.rect) && near(f.radius, s.radius)) return true;
            }
            break;
        case Shape::Line:
            if (c.op == "line" && widthOk(c) &&
                ((near(c.a, s.pts[0]) && near(c.b, s.pts[1])) || (near(c.a, s.pts[1]) && near(c.b, s.pts[0]))))
                return true;
            break;
        case Shape::Path:
            if ((c.op == "fillPath" || c.op == "strokePath") && containsAll(pathPoints(p.dev().paths[i]), s.pts))
                return true;
            break;
        case Shape::Points:
            if (c.op == "line") {
                every.push_back(c.a);
                every.push_back(c.b);
            } else if (c.op == "fillPath" || c.op == "strokePath") {
                for (DevPoint q : pathPoints(p.dev().paths[i])) every.push_back(q);
            }
            break;
        }
    }
    return s.kind == Shape::Points && containsAll(every, s.pts);
}

} // namespace

TEST(Icons, EachIconIsBuiltWhereItsConstructionPutsIt) {
    // A 40 x 40 box at the origin at time 0: s = 40, q = 20, centre (20, 20), outline 2. The
    // animated terms are sines of the clock, so they are all at rest.
    struct Case {
        IconId id;
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {IconTag, {path({{4, 5.6f}, {21.6f, 5.6f}, {36, 20}, {20, 36}, {4, 21.6f}}), disc({11.2f, 12.8f}, 2.8f)}},
        {IconBurger,
         {path({{4.8f, 17.6f}, {4.8f, 4.8f}, {35.2f, 4.8f}, {35.2f, 17.6f}}), line({3.6f, 23.2f}, {36.4f, 23.2f}, 2.3f),
          box({4.8f, 27.6f, 30.4f, 6.8f}, 2.5f)}},
        {IconGrid,
         {box({3.6f, 3.6f, 14.8f, 14.8f}, 2, 1.84f), box({21.6f, 3.6f, 14.8f, 14.8f}, 2, 1.84f),
          box({3.6f, 21.6f, 14.8f, 14.8f}, 2, 1.84f), box({21.6f, 21.6f, 14.8f, 14.8f}, 2, 1.84f)}},
        {IconBell,
         {path({{20, 6.4f}, {8.8f, 6.4f}, {31.2f, 6.4f}, {8.4f, 23.8f}, {31.6f, 23.8f}, {5.6f, 28.8f}, {34.4f, 28.8f}}),
          disc({20, 4.4f}, 2), disc({20, 33.6f}, 3.2f)}},
        {IconSearch,
         {disc({17.6f, 17.6f}, 10.4f), ring({17.6f, 17.6f}, 10.4f, 2),
          // The handle starts on the rim: 0.7 of the radius right and down from the centre.
          line({17.6f + 7.28f, 17.6f + 7.28f}, {33.6f, 33.6f}, 2.3f)}},
        {IconRefresh, {ring({20, 20}, 13.6f), points({{29.8f, 10.8f}, {23, 10.8f}, {29.8f, 17.6f}})}},
        {IconPerson,
         {disc({20, 14.8f}, 6), ring({20, 14.8f}, 6), path({{6.8f, 34.8f}, {7.6f, 23.6f}, {32.4f, 23.6f}, {33.2f, 34.8f}})}},
        {IconSignOut,
         {points({{17, 6.8f}, {6.8f, 6.8f}, {6.8f, 33.2f}, {17, 33.2f}, {15.6f, 20}, {33.6f, 20}, {27.2f, 13.6f},
                  {27.2f, 26.4f}})}},
        {IconChevronRight, {points({{15.2f, 10.8f}, {25.2f, 20}, {15.2f, 29.2f}})}},
        {IconChevronLeft, {points({{24.8f, 10.8f}, {14.8f, 20}, {24.8f, 29.2f}})}},
        {IconEye, {path({{4, 20}, {12.4f, 7.2f}, {20, 7.2f}, {27.6f, 7.2f}, {36, 20}, {20, 32.8f}}), ring({20, 20}, 5.6f, 1.7f)}},
        {IconLock,
         {box({7.6f, 18.8f, 24.8f, 17.6f}, 2.5f),
          path({{12.8f, 18.8f}, {12.8f, 11.6f}, {12.8f, 3.6f}, {27.2f, 3.6f}, {27.2f, 11.6f}, {27.2f, 18.8f}}),
          disc({20, 27.6f}, 2.4f)}},
        {IconCheck, {points({{8.8f, 20.8f}, {17.2f, 29.2f}, {32, 12.4f}})}},
        {IconWarning,
         {path({{20, 5.2f}, {35.6f, 33.6f}, {4.4f, 33.6f}}), line({20, 15.6f}, {20, 23.6f}), disc({20, 28.4f}, 1.4f)}},
        {IconBolt,
         {path({{22.4f, 4}, {9.2f, 21.2f}, {20.4f, 21.2f}, {17.2f, 36}, {30.8f, 18.8f}, {19.6f, 18.8f}})}},
        {IconMoney,
         {box({4.4f, 10.4f, 31.2f, 19.2f}, 2.5f), ring({20, 20}, 4.4f, 1.84f), line({8.4f, 20}, {11.2f, 20}, 1.8f),
          line({31.6f, 20}, {28.8f, 20}, 1.8f)}},
        {IconBox,
         {path({{20, 5.2f}, {33.6f, 13.2f}, {20, 20.8f}, {6.4f, 13.2f}}), line({33.6f, 13.2f}, {33.6f, 27.6f}),
          line({6.4f, 13.2f}, {6.4f, 27.6f}), line({20, 20.8f}, {20, 35.2f}), line({33.6f, 27.6f}, {20, 35.2f}),
          line({6.4f, 27.6f}, {20, 35.2f})}},
        {IconPencil,
         {path({{8.8f, 31.2f}, {11.2f, 23.2f}, {25.6f, 8.8f}, {31.2f, 14.4f}, {16.8f, 28.8f}}),
          line({11.2f, 23.2f}, {16.8f, 28.8f}, 1.7f)}},
        {IconTrash,
         {line({7.6f, 11.2f}, {32.4f, 11.2f}), points({{15.2f, 7.2f}, {24.8f, 7.2f}}), box({10.8f, 12, 18.4f, 21.2f}, 2),
          line({16.8f, 16.8f}, {16.8f, 28.4f}, 1.7f), line({23.2f, 16.8f}, {23.2f, 28.4f}, 1.7f)}},
        {IconMail,
         {box({6.4f, 10.8f, 27.2f, 18.4f}, 2.5f), line({7.9f, 12.3f}, {20, 22}, 1.8f), line({32.1f, 12.3f}, {20, 22}, 1.8f)}},
        {IconChat,
         {box({5.6f, 8.4f, 28.8f, 19.2f}, 6), points({{13.2f, 27.1f}, {9.6f, 33.6f}, {20.4f, 27.1f}}),
          // The dots on the bubble's own centre line, 0.1q above the icon's.
          disc({14, 18}, 1.8f), disc({20, 18}, 1.8f), disc({26, 18}, 1.8f)}},
    };
    for (const Case& c : cases) {
        Probe p;
        p.r.drawIcon(c.id, {0, 0, 40, 40}, kInk, 2);
        for (size_t i = 0; i < c.shapes.size(); ++i) EXPECT_TRUE(drawnIn(p, c.shapes[i])) << "icon " << c.id << ", shape " << i;
    }
}

TEST(Sparkle, FourConcaveSidesThroughTheCentre) {
    Probe p;
    p.r.fillTriangle({50, 60}, 10, kInk);
    ASSERT_EQ(p.named("fillPath").size(), 1u);
    auto paths = p.paths();
    const auto& cmds = paths.at(0).commands;
    ASSERT_GE(cmds.size(), 5u);
    EXPECT_FLOAT_EQ(cmds[0].p[0].y, 50);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(cmds[i].kind, platform::PathCommand::Quad);
        EXPECT_FLOAT_EQ(cmds[i].p[0].x, 50);
        EXPECT_FLOAT_EQ(cmds[i].p[0].y, 60);
    }
    EXPECT_FLOAT_EQ(cmds[1].p[1].x, 60);
    EXPECT_FLOAT_EQ(cmds[3].p[1].x, 40);

    p.forget();
    p.r.fillTriangle({50, 60}, 0, kInk);
    p.r.fillTriangle({50, 60}, 5, Color(1, 1, 1, 0));
    EXPECT_TRUE(p.calls().empty());
}

TEST(ConsoleSymbol, KindPicksTheSymbolWithTheRemaindersSign) {
    struct Case {
        int kind;
        const char* op;
        size_t count;
    };
    const Case cases[] = {
        {0, "line", 3}, {-4, "line", 3}, {4, "line", 3},                 // triangle
        {1, "strokeEllipse", 1}, {5, "strokeEllipse", 1},                // circle
        {2, "line", 2}, {6, "line", 2},                                  // cross
        {3, "strokeRoundRect", 1}, {-1, "strokeRoundRect", 1},           // square, the default
        {-2, "strokeRoundRect", 1}, {-3, "strokeRoundRect", 1}, {7, "strokeRoundRect", 1},
    };
    for (const Case& c : cases) {
        Probe p;
        p.r.consoleSymbol(c.kind, {100, 100}, 10, kInk, 1.5f);
        EXPECT_EQ(p.calls().size(), c.count) << c.kind;
        EXPECT_EQ(p.named(c.op).size(), c.count) << c.kind;
    }
    Probe circle;
    circle.r.consoleSymbol(5, {100, 100}, 10, kInk, 1.5f);
    EXPECT_FLOAT_EQ(circle.calls()[0].radius, 8.8f);
    Probe square;
    square.r.consoleSymbol(-1, {100, 100}, 10, kInk, 1.5f);
    EXPECT_NEAR(square.calls()[0].rect.x, 100 - 8.2f, 1e-4);
    EXPECT_NEAR(square.calls()[0].rect.w, 16.4f, 1e-4);
    EXPECT_FLOAT_EQ(square.calls()[0].radius, 2);
}

TEST(Illustration, KeepsProportionsAndCentres) {
    // 240 x 108: u = 1, the 120-unit canvas starts 60 px in.
    Probe p;
    p.r.drawIllustration({0, 0, 240, 108}, 0);
    auto gradients = p.named("fillRoundRectLinear");
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_FLOAT_EQ(gradients[0].rect.x, 72);
    EXPECT_FLOAT_EQ(gradients[0].rect.y, 10);
    EXPECT_FLOAT_EQ(gradients[0].rect.w, 78);
    EXPECT_FLOAT_EQ(gradients[1].rect.x, 76);
    // Doubling the box doubles the picture about the same centre.
    Probe big;
    big.r.drawIllustration({0, 0, 480, 216}, 0);
    auto g2 = big.named("fillRoundRectLinear");
    ASSERT_EQ(g2.size(), 2u);
    EXPECT_FLOAT_EQ(g2[0].rect.x, 120 + 24);
    EXPECT_FLOAT_EQ(g2[0].rect.w, 156);
    // Seven equaliser bars, none shorter than 4 units.
    int bars = 0;
    for (const DrawCall& c : p.named("fillRoundRect"))
        if (std::fabs(c.rect.w - 5.2f) < 1e-4) {
            ++bars;
            EXPECT_GE(c.rect.h, 4 - 1e-4);
            EXPECT_NEAR(c.rect.y + c.rect.h, 50, 1e-4);
        }
    EXPECT_EQ(bars, 7);
    Probe none;
    none.r.drawIllustration({0, 0, 0.5f, 100}, 0);
    EXPECT_TRUE(none.calls().empty());
}

TEST(HeaderBanner, DecorationSitsByTheRightLimitOrIsLeftOut) {
    auto ringCentres = [](Probe& p) {
        std::vector<float> xs;
        for (const DrawCall& c : p.named("strokeEllipse"))
            if (std::fabs(c.radius - 23) < 1e-4) xs.push_back(c.a.x);
        return xs;
    };
    // Default limit on a 1200-wide banner: the fixed ring is 502 px from the right edge.
    Probe p(1.0f);
    p.r.drawHeaderBanner({0, 0, 1200, 120}, IconChart, Color::fromRgb(0x635BFF), L"LAPORAN", L"Ringkasan penjualan",
                         L"Semua transaksi hari ini", 1.0f, 0);
    auto xs = ringCentres(p);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_FLOAT_EQ(xs[0], 1200 - 460 - 42);
    // Title, kicker and description in their boxes.
    auto texts = p.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, L"LAPORAN");
    EXPECT_FLOAT_EQ(texts[0].box.x, 24 + 80 + 8);
    EXPECT_EQ(texts[1].text, L"Ringkasan penjualan");
    EXPECT_FLOAT_EQ(texts[1].box.y, 60 - 30 + 19);

    // A caller's limit moves it.
    Probe q(1.0f);
    q.r.drawHeaderBanner({0, 0, 1200, 120}, IconChart, Color::fromRgb(0x635BFF), L"K", L"Judul", L"", 1.0f, 1000);
    xs = ringCentres(q);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_FLOAT_EQ(xs[0], 958);

    // A title that reaches the decoration leaves it out: 60 characters at 21 px are 630
    // wide here, and L = 740 is not beyond 642 + 104 + 96.
    Probe wide(1.0f);
    wide.r.drawHeaderBanner({0, 0, 1200, 120}, IconChart, Color::fromRgb(0x635BFF), L"K", std::wstring(60, L'x'), L"",
                            1.0f, 0);
    EXPECT_TRUE(ringCentres(wide).empty());
    EXPECT_EQ(wide.named("strokeEllipse").size(), 0u);
}
