// The Direct2D devices on Windows: both ways of drawing opacity groups and gradients,
// bitmaps and their clamped edges, paths, text, the transform, the window devices, and
// the offscreen device's own errors.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <functional>

#include "platform/draw_device.h"
#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "platform/win32/d2d_canvas.h"
#include "platform/win32/d2d_device.h"

using namespace platform;
using platform::win32::GradientPath;
using platform::win32::GroupPath;

namespace {

// A 200 x 100 offscreen device with the picture of its last finished frame. Members are destroyed
// in reverse order, so the device goes before the factory that made it.
struct Canvas {
    std::unique_ptr<OffscreenDeviceFactory> factory = createOffscreenDeviceFactory(200, 100);
    std::unique_ptr<DrawDevice> device;
    std::vector<uint32_t> px;
    Canvas() {
        unsigned long code = 0;
        // A constructor cannot use ASSERT, so a failed creation leaves the device null. Each user
        // of Canvas asserts on the device before its first frame.
        device = factory->createDevice(DeviceKind::Software, 200, 100, code);
    }
    // Starts a frame in plain device pixels on opaque black. Over black a blended colour reads as
    // colour times opacity, which is where the expected numbers of the probes come from: red at
    // 0.5 gives 128.
    void begin() {
        device->beginDraw();
        device->setTransform(1, 0, 0);
        device->clear({0, 0, 0, 1});
    }
    // Closes the frame and refreshes px, so at() shows the last ended frame and not the one being
    // drawn. The device's code goes back to the caller, since one frame may be expected to end
    // differently from another.
    unsigned long end() {
        unsigned long code = device->endDraw();
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readPixels(px, w, h));
        return code;
    }
    // Rows lie one after another with no padding: (60, 20) is px[20 * 200 + 60] = px[4060]. There
    // is no bounds check, so x must stay within 0..199 and y within 0..99.
    uint32_t at(int x, int y) const { return px[size_t(y) * 200 + x]; }
};

// Points that a kind has no use for stay at their defaults. A Quad takes its control point first
// and its end point second.
PathCommand cmd(PathCommand::Kind kind, DevPoint a = {}, DevPoint b = {}) {
    PathCommand c;
    c.kind = kind;
    c.p[0] = a;
    c.p[1] = b;
    return c;
}

// Pixels are 0xAARRGGBB, so 0xFFFF0000 is opaque red.
int red(uint32_t p) { return int((p >> 16) & 0xFF); }
int green(uint32_t p) { return int((p >> 8) & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }

// Puts the automatic choice back whatever a test forced.
struct PathsReset {
    // A destructor also runs when a test leaves early through ASSERT or GTEST_SKIP. The forced
    // path is a setting outside the test, so without this it would carry over into the tests that
    // follow.
    ~PathsReset() {
        win32::setGroupPath(GroupPath::Auto);
        win32::setGradientPath(GradientPath::Auto);
    }
};

// One scene and one set of probes for both ways of drawing groups; the caller forces the way
// before calling. A failed ASSERT returns from this helper alone, so callers should have nothing
// after the call that depends on it.
void checkGroups() {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    unsigned long code = 0;
    auto l0 = c.device->createLayer(code);
    auto l1 = c.device->createLayer(code);
    ASSERT_TRUE(l0 && l1) << std::hex << code;
    c.begin();
    // The first red square sits in the outer group and ends at 0.5, read as 128. The second passes
    // through both groups, 0.5 * 0.5 = 0.25, and reads 64.
    c.device->pushLayer(*l0, 0.5f);
    c.device->fillRect({10, 10, 20, 20}, {1, 0, 0, 1});
    c.device->pushLayer(*l1, 0.5f);
    c.device->fillRect({50, 10, 20, 20}, {1, 0, 0, 1});
    c.device->popLayer();
    c.device->popLayer();
    // A clip pushed before the group holds inside it; the transform carries into it.
    c.device->pushClip({100, 0, 20, 100});
    // The clip was pushed at scale 1, so it stays at device 100..120 while the rectangle doubles
    // to 90..130. What remains visible is 100..120. Layer l0 can serve again here because its
    // first group has been popped.
    c.device->setTransform(2, 0, 0);
    c.device->pushLayer(*l0, 0.5f);
    c.device->fillRect({45, 5, 20, 10}, {0, 0, 1, 1});  // device 90..130 x 10..30
    c.device->popLayer();
    c.device->setTransform(1, 0, 0);
    c.device->popClip();
    // A clip pushed inside a group, popped before it.
    c.device->pushLayer(*l1, 0.25f);
    // The clip cuts the 140..180 rectangle down to 150..160 before the group is blended at 0.25,
    // so green reads 64 inside and 0 on either side. Clips and groups are popped in the reverse
    // order of their pushes.
    c.device->pushClip({150, 0, 10, 100});
    c.device->fillRect({140, 50, 40, 20}, {0, 1, 0, 1});
    c.device->popClip();
    c.device->popLayer();
    EXPECT_EQ(c.end(), kDeviceOk);
    struct Probe {
        int x, y;
        int r, g, b;
    } probes[] = {
        {20, 20, 128, 0, 0}, {60, 20, 64, 0, 0},      // nested halves
        {95, 20, 0, 0, 0},   {110, 20, 0, 0, 128},    // left of the clip, inside it
        {125, 20, 0, 0, 0},                           // right of the clip
        {145, 60, 0, 0, 0},  {155, 60, 0, 64, 0},     // clip inside the group
        {175, 60, 0, 0, 0},
    };
    // The tolerance of 3 absorbs rounding, since 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75. It is
    // still far too small to let one opacity pass for another.
    for (const Probe& p : probes) {
        const uint32_t v = c.at(p.x, p.y);
        EXPECT_NEAR(red(v), p.r, 3) << p.x << "," << p.y;
        EXPECT_NEAR(green(v), p.g, 3) << p.x << "," << p.y;
        EXPECT_NEAR(blue(v), p.b, 3) << p.x << "," << p.y;
    }
}

// One scene for both gradient paths, as with the groups. Expected colours are computed from the
// stops, so the two paths are each held to the same numbers and not compared with each other.
void checkGradients() {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    c.begin();
    // Red fading out to the right over black: red = 255 * alpha along the way.
    GradientStop fade[2] = {{0, {1, 0, 0, 1}}, {1, {1, 0, 0, 0}}};
    // A corner radius of 0 makes this a plain rectangle. The centre of pixel 50 lies at 50.5 of
    // 100, so alpha is about 0.495 and red about 126, within the tolerance around 128.
    c.device->fillRoundRectLinear({0, 0, 100, 20}, 0, {0, 0}, {100, 0}, fade, 2);
    // Diagonal from green to blue.
    GradientStop gb[2] = {{0, {0, 1, 0, 1}}, {1, {0, 0, 1, 1}}};
    // The axis runs from corner to corner of the box. Pixel (2, 32) has its centre 2.5 of 60 along
    // both sides, so it is about 4 % blue; pixel (58, 88) mirrors that at the other end.
    c.device->fillRoundRectLinear({0, 30, 60, 60}, 0, {0, 30}, {60, 90}, gb, 2);
    // A glow: opaque centre, 0.34 at 55 %, clear rim; the disc ends at its radius.
    GradientStop glow[3] = {{0, {1, 0, 0, 1}}, {0.55f, {1, 0, 0, 0.34f}}, {1, {1, 0, 0, 0}}};
    // Pixel 162 is 22.5 from the centre, 22.5 / 40 = 0.56 of the radius, just past the middle
    // stop: 0.34 * 255 = 87. The probe at y = 95 is 45 below the centre, outside the radius of 40,
    // so it must be exactly black.
    c.device->fillDiscRadial({140, 50}, 40, glow, 3);
    EXPECT_EQ(c.end(), kDeviceOk);
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b, tolerance;
    } probes[] = {
        {"fade start", 1, 10, 252, 0, 0, 8},
        {"fade middle", 50, 10, 128, 0, 0, 12},
        {"fade end", 98, 10, 5, 0, 0, 8},
        {"diagonal start", 2, 32, 0, 250, 5, 12},
        {"diagonal end", 58, 88, 0, 5, 250, 12},
        {"glow centre", 140, 50, 255, 0, 0, 8},
        {"glow at 55 %", 162, 50, 87, 0, 0, 12},
        {"glow rim", 140, 88, 9, 0, 0, 10},
        {"outside the disc", 140, 95, 0, 0, 0, 0},
    };
    // Tolerances belong to each probe because colours change quickly along some gradients, where
    // half a pixel already shifts the value, while the background outside the disc allows no
    // deviation at all.
    for (const Probe& p : probes) {
        const uint32_t v = c.at(p.x, p.y);
        EXPECT_NEAR(red(v), p.r, p.tolerance) << p.what;
        EXPECT_NEAR(green(v), p.g, p.tolerance) << p.what;
        EXPECT_NEAR(blue(v), p.b, p.tolerance) << p.what;
    }
}

} // namespace

TEST(D2DDevice, OpacityGroupsOnBitmapTargets) {
    // Declared before the path is forced, so the automatic choice returns however the test ends.
    // This variant asks nothing of the system first, unlike the one on system layers.
    PathsReset reset;
    win32::setGroupPath(GroupPath::BitmapTargets);
    checkGroups();
}

TEST(D2DDevice, OpacityGroupsOnSystemLayers) {
    PathsReset reset;
    // The question comes before the path is forced: with opacity ignored, the probe that expects
    // 128 would read 255, which says something about the system and nothing about the device.
    if (!win32::systemLayersHonourOpacity())
        GTEST_SKIP() << "this Direct2D draws a layer's content at full strength (Wine 8: PushLayer ignores opacity)";
    win32::setGroupPath(GroupPath::SystemLayers);
    checkGroups();
}

TEST(D2DDevice, GradientsFromPictures) {
    PathsReset reset;
    // Forces the pictures even on a system whose own gradient brushes would do, so that this path
    // is tested there too.
    win32::setGradientPath(GradientPath::Pictures);
    checkGradients();
}

TEST(D2DDevice, GradientsFromSystemBrushes) {
    PathsReset reset;
    // With the alpha of the stops dropped, the fade from red to clear red would be solid red, 255
    // in the middle where 128 is expected. Such a system is skipped.
    if (!win32::systemGradientsHonourAlpha())
        GTEST_SKIP() << "this Direct2D drops the alpha of gradient stops (Wine 8)";
    win32::setGradientPath(GradientPath::SystemBrushes);
    checkGradients();
}

// Checks three ways to put the same 2 x 2 picture on the screen: stretched whole, one source pixel
// at half opacity, and as the fill of a box larger than the picture.
TEST(D2DDevice, BitmapsScaleAndClampTheirEdges) {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    // Red, green / blue, half-transparent white (premultiplied).
    DecodedImage img{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80808080u}};
    auto bitmap = c.device->createBitmap(img);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), 2u);
    // Three pixels for a 2 x 2 size must be refused with null.
    EXPECT_EQ(c.device->createBitmap(DecodedImage{2, 2, {1, 2, 3}}), nullptr) << "pixel count must match";
    c.begin();
    // Each source pixel becomes 20 x 20, with centres at 10 and 30. The probes at 4 and 36 lie
    // outside those centres, where clamped edges give the pure colour and blending between
    // neighbours has no part.
    c.device->drawBitmap(*bitmap, {0, 0, 40, 40}, {0, 0, 2, 2}, 1);
    c.device->drawBitmap(*bitmap, {50, 0, 20, 20}, {0, 1, 1, 1}, 0.5f);  // blue only, half
    // Scaled 10 times from (100, 0): the picture covers 100..120 and its edge pixels
    // carry on to the end of the 80-pixel box.
    c.device->fillRoundRectBitmap({100, 0, 80, 40}, 0, *bitmap, 10, {100, 0});
    EXPECT_EQ(c.end(), kDeviceOk);
    struct Probe {
        int x, y;
        int r, g, b;
    } probes[] = {
        {4, 4, 255, 0, 0},     {36, 4, 0, 255, 0},   {4, 36, 0, 0, 255},   {36, 36, 128, 128, 128},
        {60, 10, 0, 0, 128},   {103, 3, 255, 0, 0},  {175, 3, 0, 255, 0},  {175, 35, 128, 128, 128},
        {190, 10, 0, 0, 0},
    };
    // The box reaches from 100 to 180, so (175, 3) lies past the picture's end at 120 and takes
    // the green of its right edge. (175, 35) is past both ends and takes the corner pixel, half
    // white over black, 128. (190, 10) is outside the box.
    for (const Probe& p : probes) {
        const uint32_t v = c.at(p.x, p.y);
        EXPECT_NEAR(red(v), p.r, 4) << p.x << "," << p.y;
        EXPECT_NEAR(green(v), p.g, 4) << p.x << "," << p.y;
        EXPECT_NEAR(blue(v), p.b, 4) << p.x << "," << p.y;
    }
}

TEST(D2DDevice, PathsFillAndStroke) {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    c.begin();
    // A triangle, then after its close a segment that starts again from its first point.
    DevPath tri;
    tri.commands = {cmd(PathCommand::Move, {10, 10}), cmd(PathCommand::Line, {60, 10}),
                    cmd(PathCommand::Line, {10, 60}), cmd(PathCommand::Close),
                    cmd(PathCommand::Line, {10, 90}), cmd(PathCommand::Line, {40, 90})};
    // After the close the current point is (10, 10) again, so the last two lines form a second
    // triangle (10, 10), (10, 90), (40, 90). The probe (12, 80) lies in that one and well outside
    // the first, whose long side is x + y = 70.
    c.device->fillPath(tri, {1, 0, 0, 1});
    // Two squares wound the same way overlap without a hole.
    DevPath squares;
    // The count of commands modulo 4 starts a new figure at each square's first corner. The
    // squares span 80..110 and 95..125, so the probe at x = 100 is inside both; an even-odd fill
    // would leave it empty.
    for (float x : {80.0f, 95.0f})
        for (auto p : {DevPoint{x, 10}, DevPoint{x + 30, 10}, DevPoint{x + 30, 40}, DevPoint{x, 40}})
            squares.commands.push_back(cmd(squares.commands.size() % 4 == 0 ? PathCommand::Move : PathCommand::Line, p));
    c.device->fillPath(squares, {0, 1, 0, 1});
    // A curve stroked 4 pixels wide.
    DevPath curve;
    curve.commands = {cmd(PathCommand::Move, {140, 80}), cmd(PathCommand::Quad, {165, 40}, {190, 80})};
    // A quadratic curve gets halfway to its control point: y = (80 + 2 * 40 + 80) / 4 = 60 at x =
    // 165. Four pixels of width cover 58..62 there, so (165, 70), below the arch, shows that a
    // stroke does not fill.
    c.device->strokePath(curve, {0, 0, 1, 1}, 4);
    EXPECT_EQ(c.end(), kDeviceOk);
    EXPECT_EQ(red(c.at(20, 20)), 255);
    EXPECT_EQ(red(c.at(55, 55)), 0);  // beyond the diagonal
    EXPECT_GT(red(c.at(12, 80)), 200) << "the segment after the close fills from the first point";
    EXPECT_EQ(green(c.at(100, 25)), 255) << "overlap of two squares";
    EXPECT_EQ(blue(c.at(165, 60)), 255) << "the curve's top (165, 60)";
    EXPECT_EQ(blue(c.at(165, 70)), 0);
    // A small closed outline of curves (an eye icon) stays within its own box.
    c.begin();
    // The outline reaches 0.8 * 9 = 7.2 to each side and 0.64 * 9 = 5.76 up and down, so it spans
    // 25.8..40.2 x 44.24..55.76. It is about as small as a real icon.
    const float cx = 33, cy = 50, q = 9;
    DevPath eye;
    eye.commands = {cmd(PathCommand::Move, {cx - 0.8f * q, cy}),
                    cmd(PathCommand::Quad, {cx - 0.38f * q, cy - 0.64f * q}, {cx, cy - 0.64f * q}),
                    cmd(PathCommand::Quad, {cx + 0.38f * q, cy - 0.64f * q}, {cx + 0.8f * q, cy}),
                    cmd(PathCommand::Quad, {cx + 0.38f * q, cy + 0.64f * q}, {cx, cy + 0.64f * q}),
                    cmd(PathCommand::Quad, {cx - 0.38f * q, cy + 0.64f * q}, {cx - 0.8f * q, cy}),
                    cmd(PathCommand::Close)};
    c.device->strokePath(eye, {1, 1, 1, 1}, 1.5f);
    EXPECT_EQ(c.end(), kDeviceOk);
    // The box starts inside out, so the first lit pixel sets all four sides. With nothing lit
    // these start values would pass the four limits below, so it is the later check on the top of
    // the outline that proves something was drawn.
    int lo = 200, hi = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (green(c.at(x, y)) > 60) {
                lo = std::min(lo, x), hi = std::max(hi, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The stroke adds 0.75 on each side of the outline; the allowance of 2 covers that, the cut to
    // whole numbers and soft edges. A join or cap that shoots out further fails here.
    EXPECT_GE(lo, int(cx - 0.8f * q) - 2);
    EXPECT_LE(hi, int(cx + 0.8f * q) + 2);
    EXPECT_GE(top, int(cy - 0.64f * q) - 2);
    EXPECT_LE(bottom, int(cy + 0.64f * q) + 2);
    EXPECT_GT(green(c.at(int(cx), int(cy - 0.64f * q))), 100) << "the top of the outline";
    EXPECT_EQ(green(c.at(int(cx), int(cy))), 0) << "the middle stays empty";
    // Nothing at all for an empty path.
    c.begin();
    // An empty path must not turn into an error at the end of the frame. The probe lies where the
    // first frame had its red triangle, so it also shows that the clear took effect.
    c.device->fillPath(DevPath{}, {1, 1, 1, 1});
    EXPECT_EQ(c.end(), kDeviceOk);
    EXPECT_EQ(red(c.at(20, 20)), 0);
}

// Whole-pixel edges matter here, so the probes sit on both sides of each edge and expect full
// colour or none.
TEST(D2DDevice, TransformAndSnappedClips) {
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    c.begin();
    // Offsets are in logical units and are scaled too: device = 2 * (logical + offset). The 10 x
    // 10 square therefore covers device 20..40 x 10..30, and pixel (39, 29) is its last one.
    c.device->setTransform(2, 10, 5);  // logical (0, 0) at device (20, 10)
    c.device->fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    c.device->setTransform(1, 0, 0);
    // The raw edges are 100.3, 120.7, 10.4 and 30.6. Without snapping, the pixels along them would
    // be partly covered and read neither 0 nor 255.
    c.device->pushClip({100.3f, 10.4f, 20.4f, 20.2f});  // whole pixels 100..121 x 10..31
    c.device->fillRect({90, 0, 50, 50}, {0, 1, 0, 1});
    c.device->popClip();
    EXPECT_EQ(c.end(), kDeviceOk);
    EXPECT_EQ(red(c.at(19, 15)), 0);
    EXPECT_EQ(red(c.at(20, 10)), 255);
    EXPECT_EQ(red(c.at(39, 29)), 255);
    EXPECT_EQ(red(c.at(40, 29)), 0);
    for (auto [x, y, on] : {std::tuple{99, 20, false}, std::tuple{100, 20, true}, std::tuple{120, 20, true},
                            std::tuple{121, 20, false}, std::tuple{110, 9, false}, std::tuple{110, 10, true},
                            std::tuple{110, 30, true}, std::tuple{110, 31, false}})
        EXPECT_EQ(green(c.at(x, y)), on ? 255 : 0) << x << "," << y;
}

TEST(D2DDevice, TextStaysInItsInkBoxAndClip) {
    auto engine = createTextEngine();
    std::string family;
    // Takes the first installed family in this order. The checks below measure against the
    // layout's own ink box, so they do not depend on which font it is.
    for (const char* f : {"Segoe UI", "Inter", "Noto Sans", "Arial", "Tahoma"})
        if (engine->hasFamily(f)) {
            family = f;
            break;
        }
    ASSERT_FALSE(family.empty());
    auto format = engine->createFormat(family, 20, 700, TextAlign::Leading, false, "id-ID");
    ASSERT_NE(format, nullptr);
    auto layout = engine->createLayout("Rilo 123", *format, 0);
    ASSERT_NE(layout, nullptr);
    Canvas c;
    ASSERT_NE(c.device, nullptr);
    // Finds the box around the pixels brighter than 60, which leaves out faint antialiased
    // fringes. It reads the canvas picture, so the frame must have ended. With nothing lit x1
    // stays -1, which the ASSERT after each call catches.
    auto litBox = [&](int& x0, int& y0, int& x1, int& y1) {
        x0 = y0 = 1000;
        x1 = y1 = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (green(c.at(x, y)) > 60) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
    };
    c.begin();
    // With the flag false the clip box must have no effect; this one is empty and would hide the
    // whole text.
    c.device->drawTextLayout(*layout, {30, 20}, {0, 0, 0, 0}, false, {1, 1, 1, 1});
    EXPECT_EQ(c.end(), kDeviceOk);
    int x0, y0, x1, y1;
    litBox(x0, y0, x1, y1);
    ASSERT_GE(x1, 0) << "no text drawn";
    // The ink box is relative to the layout's origin, hence the added 30 and 20. One extra pixel
    // on each side allows for antialiasing.
    EXPECT_GE(x0, int(std::floor(30 + layout->inkLeft())) - 1);
    EXPECT_LE(x1, int(std::ceil(30 + layout->inkRight())) + 1);
    EXPECT_GE(y0, int(std::floor(20 + layout->inkTop())) - 1);
    EXPECT_LE(y1, int(std::ceil(20 + layout->inkBottom())) + 1);
    // The limits above would also pass for a single stray dot. The lit part must therefore cover
    // more than 80 % of the layout's width.
    EXPECT_GT(x1 - x0, int(layout->width() * 0.8f));
    // Clipped to a box that ends at x = 60.
    c.begin();
    c.device->drawTextLayout(*layout, {30, 20}, {30, 0, 30, 100}, true, {1, 1, 1, 1});
    EXPECT_EQ(c.end(), kDeviceOk);
    litBox(x0, y0, x1, y1);
    ASSERT_GE(x1, 0);
    EXPECT_LT(x1, 60);
}

TEST(D2DDevice, OffscreenErrorsAndResize) {
    auto factory = createOffscreenDeviceFactory(64, 32);
    unsigned long code = 0;
    // A refused size gives null and a code, here the out-of-memory one for a width of zero. A
    // width of 40000 is refused as well.
    EXPECT_EQ(factory->createDevice(DeviceKind::Hardware, 0, 10, code), nullptr);
    EXPECT_EQ(code, kDeviceOutOfMemory);
    EXPECT_EQ(factory->createDevice(DeviceKind::Hardware, 40000, 10, code), nullptr);
    auto device = factory->createDevice(DeviceKind::Hardware, 64, 32, code);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(code, kDeviceOk);
    // The offscreen factory was asked for a hardware device, yet the device reports what it really
    // is.
    EXPECT_EQ(device->kind(), DeviceKind::Offscreen);
    EXPECT_EQ(device->resize(0, 5), kDeviceOutOfMemory);
    EXPECT_EQ(device->pixelWidth(), 64u) << "a failed resize keeps the old picture";
    EXPECT_EQ(device->resize(30, 20), kDeviceOk);
    device->beginDraw();
    device->clear({0, 0, 1, 1});
    EXPECT_EQ(device->endDraw(), kDeviceOk);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->readPixels(px, w, h));
    EXPECT_EQ(w, 30u);
    EXPECT_EQ(h, 20u);
    // The last pixel is (29, 19), the far corner of the new size. Opaque blue there shows that the
    // clear covered the resized picture to its end.
    EXPECT_EQ(px.back(), 0xFF0000FFu);
    factory->setClientSize(7, 9);
    factory->clientPixelSize(w, h);
    // Width and height in one number: 7 * 100 + 9 = 709.
    EXPECT_EQ(w * 100 + h, 709u);
}

TEST(D2DDevice, WindowDevicesDrawAndResize) {
    const wchar_t* kClass = L"RiloDrawTestWindow";
    WNDCLASSEXW wc{};
    // RegisterClassExW refuses the structure unless its size is filled in.
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
    // The window is never shown. 320 x 240 is its outer size including the frame, so the client
    // size is asked for separately and compared with the factory's answer.
    HWND hwnd = CreateWindowExW(0, kClass, L"draw", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    auto factory = win32::createWindowDeviceFactory(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    uint32_t w = 0, h = 0;
    factory->clientPixelSize(w, h);
    EXPECT_EQ(w, uint32_t(client.right));
    EXPECT_EQ(h, uint32_t(client.bottom));
    // Both kinds are made for the same window in turn. The device and its layer are gone at the
    // end of each pass, before the next device is created.
    for (DeviceKind kind : {DeviceKind::Software, DeviceKind::Hardware}) {
        unsigned long code = 0;
        auto device = factory->createDevice(kind, w, h, code);
        ASSERT_NE(device, nullptr) << "code 0x" << std::hex << code;
        EXPECT_EQ(device->kind(), kind);
        EXPECT_EQ(device->pixelWidth(), w);
        unsigned long layerCode = 0;
        auto layer = device->createLayer(layerCode);
        ASSERT_NE(layer, nullptr);
        device->beginDraw();
        device->setTransform(1.5f, 0, 0);
        device->clear({0.1f, 0.1f, 0.12f, 1});
        device->pushLayer(*layer, 0.5f);
        device->fillRoundRect({10, 10, 100, 60}, 6, {1, 0, 0, 1});
        device->popLayer();
        EXPECT_EQ(device->endDraw(), kDeviceOk);
        EXPECT_EQ(device->resize(200, 100), kDeviceOk);
        EXPECT_EQ(device->pixelWidth(), 200u);
        device->beginDraw();
        // The clip is left pushed on purpose: ending a frame with an open clip has to be reported
        // as unbalanced.
        device->pushClip({0, 0, 10, 10});
        EXPECT_EQ(device->endDraw(), kDeviceUnbalanced);
        std::vector<uint32_t> px;
        EXPECT_FALSE(device->readPixels(px, w, h)) << "a window keeps its pixels on the screen";
        // readPixels takes w and h by reference, so they are read afresh. The next device then
        // starts from the window's client size, which resizing the device did not change.
        factory->clientPixelSize(w, h);
    }
    // The factory outlives its window here. Creating a device for a window that is gone must give
    // null and an error code.
    DestroyWindow(hwnd);
    unsigned long code = 0;
    EXPECT_EQ(factory->createDevice(DeviceKind::Software, 10, 10, code), nullptr);
    EXPECT_NE(code, kDeviceOk);
    // Windows refuses to unregister a class while a window of it exists, so this comes after
    // DestroyWindow.
    UnregisterClassW(kClass, wc.hInstance);
}

TEST(D2DDevice, PngFilesRoundTrip) {
    wchar_t dir[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
    // One UTF-16 unit takes at most 3 bytes in UTF-8, so this buffer holds the longest path
    // GetTempPathW can return in dir, with its terminator.
    char utf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, dir, -1, utf8, sizeof utf8, nullptr, nullptr);
    const std::string path = std::string(utf8) + "rilo_draw_\xC3\xA9.png";  // a name outside ASCII
    std::vector<uint32_t> px = {0x00FF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu};
    ASSERT_TRUE(writePngFile(path, px, 2, 2));
    // Opened through the wide name on purpose. Had the writer taken its UTF-8 path for the ANSI
    // code page, the file would carry another name and not be found here.
    FILE* f = _wfopen((std::wstring(dir) + L"rilo_draw_\u00E9.png").c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    // 4096 bytes are plenty for a 2 x 2 picture; the resize then cuts the buffer to what was read.
    std::vector<uint8_t> bytes(4096);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    DecodedImage img;
    ASSERT_EQ(decodeImageBytes(bytes.data(), bytes.size(), img), DecodeStatus::Ok);
    // Written opaque, whatever alpha came in.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
    // A missing folder is an error and is not created. The second refusal has 4 pixels for a size
    // of 3 x 2 = 6.
    EXPECT_FALSE(writePngFile(std::string(utf8) + "no_such_dir\\x.png", px, 2, 2));
    EXPECT_FALSE(writePngFile(path, px, 3, 2)) << "size does not match the pixels";
    DeleteFileW((std::wstring(dir) + L"rilo_draw_\u00E9.png").c_str());
}
