// The Renderer's own rules, checked on the recording device: radius limit, skips, shadow
// layers, glows, opacity groups, the present-failure window, caches and log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/clock.h"
#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "platform/window.h"
#include "support/recording_device.h"
#include "ui/renderer.h"

namespace {

// Time stands still until a test assigns now, so the failure window, the heartbeat and the frame
// clock can be stepped by exact milliseconds. The wall clock is a constant.
class ManualClock : public platform::ClockSource {
public:
    uint64_t now = 1'000'000;
    uint64_t tickMs() override { return now; }
    int64_t unixMs() override { return 1'750'000'000'000; }
    platform::LocalTime localTime() override { return {}; }
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Just after the real clock, so the process-wide frame clock (started by whichever
        // test drew first) stays small and exact.
        clock.now = platform::tickMs() + 1000;
        // The process-wide clock now points into this fixture, so TearDown has to take it out
        // again before the fixture is destroyed.
        platform::setClock(&clock);
        auto f = std::make_unique<RecordingFactory>();
        factory = f.get();
        r.deviceFactory = std::move(f);
        // Log lines are collected in order instead of printed; tests clear the list before a step
        // whose own lines they want to count.
        r.logSink = [this](const std::string& line) { lines.push_back(line); };
        r.resize(800, 600, 1);
    }
    void TearDown() override { platform::setClock(nullptr); }

    // Needs a frame to have been drawn first: the device is made when the renderer creates its
    // target, not in SetUp.
    RecordingDevice& dev() { return *factory->device; }
    // One frame around `draw`; returns the device's calls of that frame.
    std::vector<DrawCall> frame(const std::function<void()>& draw) {
        r.begin(Palette::background());
        draw();
        // Copied before end(), so layers that end() pops by itself are not in the list. Without a
        // device the list is empty, which keeps frames with a failed target usable.
        std::vector<DrawCall> calls = factory->device ? factory->device->calls : std::vector<DrawCall>{};
        r.end();
        return calls;
    }
    static size_t count(const std::vector<DrawCall>& calls, const std::string& op) {
        size_t n = 0;
        for (const DrawCall& c : calls) n += c.op == op;
        return n;
    }
    // Compares whole lines, so numbers and their formatting in the expected text must match
    // exactly.
    bool logged(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }

    ManualClock clock;
    Renderer r;
    RecordingFactory* factory = nullptr;
    std::vector<std::string> lines;
};

std::vector<uint8_t> tinyPng(uint32_t argb) {
    std::vector<uint8_t> bytes;
    platform::encodePng({argb, argb, argb, argb}, 2, 2, bytes);
    return bytes;
}

} // namespace

TEST_F(RendererTest, CornerRadiusIsCappedAtSixAndHalfTheShortSide) {
    auto calls = frame([&] {
        r.fillRoundRect({0, 0, 100, 40}, 20, {1, 1, 1, 1});
        r.fillRoundRect({0, 0, 10, 4}, 6, {1, 1, 1, 1});
        r.strokeRoundRect({0, 0, 100, 40}, 999, {1, 1, 1, 1}, 1);
        r.fillRoundRectGradient({0, 0, 100, 40}, 14, {1, 0, 0, 1}, {0, 0, 1, 1}, false);
        r.fillRoundRect({0, 0, 100, 40}, -3, {1, 1, 1, 1});
    });
    std::vector<float> radii;
    for (const DrawCall& c : calls)
        if (c.op == "fillRoundRect" || c.op == "strokeRoundRect" || c.op == "fillRoundRectLinear")
            radii.push_back(c.radius);
    // In call order: 20 is cut to 6; 6 on a box 4 high is cut to 4 / 2 = 2; 999 and 14 are cut to
    // 6; -3 is raised to 0.
    EXPECT_EQ(radii, (std::vector<float>{6, 2, 6, 6, 0}));
}

TEST_F(RendererTest, ThinRectanglesTransparentColoursAndNoTargetDrawNothing) {
    Color clear{1, 1, 1, 0};
    Color solid{1, 1, 1, 1};
    std::vector<std::function<void()>> skipped = {
        [&] { r.fillRect({0, 0, 0.5f, 10}, solid); },
        [&] { r.fillRect({0, 0, 10, 0.5f}, solid); },
        [&] { r.fillRect({0, 0, 10, 10}, clear); },
        [&] { r.fillRoundRect({0, 0, 0.5f, 10}, 3, solid); },
        [&] { r.fillRoundRect({0, 0, 10, 10}, 3, clear); },
        [&] { r.strokeRoundRect({0, 0, 10, 0.4f}, 3, solid, 1); },
        [&] { r.strokeRoundRect({0, 0, 10, 10}, 3, clear, 1); },
        [&] { r.fillRoundRectGradient({0, 0, 0.5f, 10}, 3, solid, solid, true); },
        [&] { r.fillCircle({5, 5}, 0, solid); },
        [&] { r.fillCircle({5, 5}, 4, clear); },
        [&] { r.strokeCircle({5, 5}, -1, solid, 1); },
        [&] { r.line({0, 0}, {5, 5}, clear, 1); },
        [&] { r.glowCircle({5, 5}, 0, solid, 0); },
        [&] { r.glowRect({0, 0, 0.5f, 10}, solid, 0); },
        [&] { r.softShadow({0, 0, 10, 10}, 6, 0, 10, 0); },
        [&] { r.fillPath(Path(), solid); },
        [&] { r.drawText(L"", {0, 0, 100, 20}, TextStyle(), solid); },
        [&] { r.drawText(L"x", {0, 0, 100, 20}, TextStyle(), clear); },
    };
    // Each case gets a frame of its own, so a failure names the one call that drew something.
    for (size_t i = 0; i < skipped.size(); ++i) {
        auto calls = frame(skipped[i]);
        EXPECT_EQ(calls.size(), 2u) << "case " << i;  // only beginDraw and clear
    }
    // Without a target every call returns quietly, including the ones that need one.
    Renderer bare;
    bare.logSink = [](const std::string&) {};
    bare.fillRect({0, 0, 10, 10}, solid);
    bare.pushOpacity(0.5f);
    bare.pushClip({0, 0, 10, 10});
    bare.popClip();
    bare.translate(3, 4);
    bare.end();
    // The picture itself is valid, so the refusal comes from the missing target.
    EXPECT_FALSE(bare.drawImageCover({0, 0, 10, 10}, "k", tinyPng(0xFF00FF00), 1));
    // The pushOpacity above has no matching pop, yet nothing may be left on the stack.
    EXPECT_EQ(bare.opacityStack.size(), 0u);
}

TEST_F(RendererTest, SoftShadowIsSevenLayersWidestFirst) {
    auto calls = frame([&] { r.softShadow({100, 100, 80, 40}, 6, 0.5f, 14, 8); });
    std::vector<DrawCall> layers;
    for (const DrawCall& c : calls)
        if (c.op == "fillRoundRect") layers.push_back(c);
    ASSERT_EQ(layers.size(), 7u);
    // The seven layers go to the device as one batch call, which the recording lists beside the
    // single layers.
    EXPECT_EQ(count(calls, "fillRoundRectLayers"), 1u);
    for (int n = 0; n < 7; ++n) {
        // Recorded order runs from the widest layer (i = 7) to the innermost (i = 1). For i = 1, k
        // is 1/7 and grow is 2, which gives x 98, y 106 with the offset of 8, and width 84.
        int i = 7 - n;
        float k = i / 7.0f, grow = k * 14;
        const DrawCall& c = layers[n];
        EXPECT_FLOAT_EQ(c.rect.x, 100 - grow);
        EXPECT_FLOAT_EQ(c.rect.y, 100 - grow + 8);
        EXPECT_FLOAT_EQ(c.rect.w, 80 + 2 * grow);
        // Alpha falls as the layer widens: at k = 1 only 0.04 * 0.5 = 0.02 is left, while k = 1/7
        // gives (0.0643 + 0.04) * 0.5, about 0.0521.
        EXPECT_NEAR(c.color.a, ((1 - k) * 0.075f + 0.04f) * 0.5f, 1e-6);
        EXPECT_EQ(c.color.r, 0);
        EXPECT_LE(c.radius, 6);
    }
    EXPECT_NEAR(layers.front().color.a, 0.02f, 1e-6);   // widest: 0.04 * intensity
    EXPECT_NEAR(layers.back().color.a, 0.0521f, 1e-4);  // innermost: about 0.104 * intensity
}

TEST_F(RendererTest, GlowsAreSkippedInSoftwareMode) {
    auto draw = [&] {
        r.glowCircle({50, 50}, 40, {0.5f, 0.4f, 1, 0.8f}, 0.1f);
        r.glowRect({0, 0, 200, 100}, {0, 0, 0, 0.55f}, 0);
    };
    auto hw = frame(draw);
    ASSERT_EQ(count(hw, "fillDiscRadial"), 1u);
    ASSERT_EQ(count(hw, "fillRectRadial"), 1u);
    // These point into hw, so that list must stay alive and unchanged. The two counts asserted
    // above guarantee that both pointers are set by the loop.
    const DrawCall* disc = nullptr;
    const DrawCall* rect = nullptr;
    for (const DrawCall& c : hw) {
        if (c.op == "fillDiscRadial") disc = &c;
        if (c.op == "fillRectRadial") rect = &c;
    }
    ASSERT_EQ(disc->stops.size(), 3u);
    EXPECT_FLOAT_EQ(disc->stops[1].position, 0.55f);
    // The middle stop scales the colour's own alpha: 0.34 * 0.8 = 0.272. The last stop takes the
    // alpha passed as the final argument, 0.1.
    EXPECT_NEAR(disc->stops[1].color.a, 0.34f * 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(disc->stops[2].color.a, 0.1f);
    // For this 200 x 100 rectangle the radius is 0.78 * 200 = 156, and the centre lies at 42, a
    // little above the middle. The first stop is fully transparent although the colour passed in
    // has alpha 0.55.
    EXPECT_FLOAT_EQ(rect->radius, 0.78f * 200);
    EXPECT_FLOAT_EQ(rect->a.y, 42);
    EXPECT_FLOAT_EQ(rect->stops[0].color.a, 0);

    r.setSoftwareMode(true);
    auto sw = frame(draw);
    EXPECT_EQ(count(sw, "fillDiscRadial"), 0u);
    EXPECT_EQ(count(sw, "fillRectRadial"), 0u);
    // The mode switch dropped the hardware target, so the second frame had to ask the factory for
    // a new device, this time a software one.
    EXPECT_EQ(factory->requests.back(), platform::DeviceKind::Software);
}

TEST_F(RendererTest, OpacityIsClampedAndLayersAreReused) {
    auto calls = frame([&] {
        r.pushOpacity(1.7f);
        r.pushOpacity(-1);
        r.popOpacity();
        r.popOpacity();
    });
    std::vector<float> opacities;
    for (const DrawCall& c : calls)
        if (c.op == "pushLayer") opacities.push_back(c.opacity);
    // 1.7 is cut to 1 and -1 is raised to 0. A fully opaque group still gets its layer, which
    // keeps pushes and pops in pairs.
    EXPECT_EQ(opacities, (std::vector<float>{1.0f, 0.0f}));
    // Popping does not free a layer: one is kept for each nesting depth, here two.
    EXPECT_EQ(r.layers.size(), 2u);
    frame([&] {
        r.pushOpacity(0.5f);
        r.pushOpacity(0.5f);
        r.popOpacity();
        r.popOpacity();
    });
    EXPECT_EQ(dev().layersCreated, 2);  // created once per depth, reused every frame
    EXPECT_TRUE(lines.empty() || !logged("[RENDER-ERR] popOpacity underflow"));
}

TEST_F(RendererTest, UnpoppedLayersAreBalancedAtEndWithALogLine) {
    r.begin(Palette::background());
    r.pushOpacity(0.5f);
    r.pushOpacity(0.5f);
    // end() pops the two forgotten layers before it presents. Left open, they would reach the
    // device as an unbalanced frame.
    r.end();
    EXPECT_TRUE(logged("[RENDER-ERR] unpopped opacity layers=2 at end()"));
    EXPECT_EQ(r.endDrawFailures, 0);  // the stack was balanced before the present
    // The present succeeded, so the device is still there and its calls can be read after end(),
    // including the two pops that end() added.
    ASSERT_NE(factory->device, nullptr);
    EXPECT_EQ(count(dev().calls, "popLayer"), 2u);
    EXPECT_TRUE(r.opacityStack.empty());

    r.begin(Palette::background());
    r.popOpacity();
    r.end();
    EXPECT_TRUE(logged("[RENDER-ERR] popOpacity underflow"));
}

TEST_F(RendererTest, AFailedLayerLeavesTheGroupOpaque) {
    // With no layer to draw into, the group's content goes straight to the target at full opacity.
    // The matching popOpacity must then leave the device alone, since no pushLayer was sent.
    factory->layerResult = platform::kDeviceOutOfMemory;
    auto calls = frame([&] {
        r.pushOpacity(0.3f);
        r.fillRect({0, 0, 10, 10}, {1, 1, 1, 1});
        r.popOpacity();
    });
    EXPECT_TRUE(logged("[RENDER-ERR] CreateLayer failed hr=0x8007000E depth=0"));
    EXPECT_EQ(count(calls, "pushLayer"), 0u);
    EXPECT_EQ(count(calls, "fillRect"), 1u);
    EXPECT_EQ(r.endDrawFailures, 0);
}

TEST_F(RendererTest, FailedPresentsAreCountedInSixtySecondWindows) {
    // One result is used up by each present, so the four frames below all fail, the first of them
    // with kDeviceLost.
    factory->presentResults = {platform::kDeviceLost, platform::kDeviceFailed, platform::kDeviceFailed,
                               platform::kDeviceFailed};
    uint64_t start = clock.now;
    for (int i = 0; i < 3; ++i) {
        clock.now = start + i * 20000;  // 0 s, 20 s, 40 s
        frame([] {});
    }
    EXPECT_EQ(r.endDrawFailures, 3);
    // Later failures inside the window raise the count but do not move its start, so the 60
    // seconds run from the first failure.
    EXPECT_EQ(r.failureWindowStart, start);
    // 61 s after the first failure the old window is over: this failure opens a new one and counts
    // as 1, not 4.
    clock.now = start + 61000;
    frame([] {});
    EXPECT_EQ(r.endDrawFailures, 1);
    EXPECT_EQ(r.failureWindowStart, start + 61000);
    bool sawLine = false;
    // rfind with position 0 is a starts-with test. The frame number after the prefix is left open,
    // as the test has no fixed value for it.
    for (const std::string& l : lines)
        sawLine |= l.rfind("[RENDER-ERR] EndDraw failed hr=0x8899000C frame=", 0) == 0 && l.find(" w=800.0 h=600.0") != std::string::npos;
    EXPECT_TRUE(sawLine);
    EXPECT_TRUE(logged("[RENDER] begin: rt_ null, recreating render target"));
    // Four frames, four devices: each failure drops the target, and the next begin() makes a new
    // one.
    EXPECT_EQ(factory->devicesMade, 4);  // a new device after every failure
}

TEST_F(RendererTest, AnUnbalancedClipCountsAsAFailedPresent) {
    r.resize(800, 600, 1);
    // Unlike opacity layers, a forgotten clip is not balanced by end(): the device refuses the
    // present and the target is dropped.
    frame([&] { r.pushClip({0, 0, 10, 10}); });
    EXPECT_EQ(r.endDrawFailures, 1);
    EXPECT_EQ(r.target(), nullptr);
    frame([&] {
        r.pushClip({0, 0, 10, 10});
        r.popClip();
        r.popClip();  // one more than pushed: ignored by the renderer
    });
    // Still 1 from the frame before: a surplus popClip never reaches the device, so this present
    // succeeds.
    EXPECT_EQ(r.endDrawFailures, 1);
}

TEST_F(RendererTest, WhichCachesGoWithTheTargetAndWhichOnlyWithAFailedPresent) {
    // The fixture sets no text engine, and without one drawText would leave no text format to
    // count.
    r.textEngine = platform::createTextEngine();
    // Puts one picture and one text format into the caches. Its frame also creates a new target if
    // the step before dropped it, so each step below starts from the same state.
    auto fill = [&] {
        frame([&] {
            EXPECT_TRUE(r.drawImageCover({0, 0, 20, 20}, "logo", tinyPng(0xFF123456), 1));
            r.drawText(L"Halo", {0, 0, 100, 20}, TextStyle(), {1, 1, 1, 1});
        });
        EXPECT_EQ(r.imageCache.size(), 1u);
        EXPECT_EQ(r.textFormats.size(), 1u);
    };
    // A dropped target (render mode switch, recreation, failed resize) takes the images only.
    fill();
    r.setSoftwareMode(true);
    EXPECT_EQ(r.imageCache.size(), 0u);
    EXPECT_EQ(r.textFormats.size(), 1u);
    fill();
    // Creating a target directly replaces the one in use, and the cached pictures go because they
    // belong to the old device.
    r.createTarget(800, 600);
    EXPECT_EQ(r.imageCache.size(), 0u);
    EXPECT_EQ(r.textFormats.size(), 1u);
    fill();
    factory->resizeResult = platform::kDeviceFailed;
    // A resize the device refuses leaves no target at all, rather than one of the old size. The
    // result is set back to Ok afterwards so that the following steps are not affected.
    r.resize(640, 480, 1);
    EXPECT_EQ(r.target(), nullptr);
    EXPECT_EQ(r.imageCache.size(), 0u);
    EXPECT_EQ(r.textFormats.size(), 1u);
    factory->resizeResult = platform::kDeviceOk;
    // A failed present takes the text formats too.
    fill();
    factory->presentResults = {platform::kDeviceFailed};
    frame([] {});
    EXPECT_EQ(r.imageCache.size(), 0u);
    EXPECT_EQ(r.textFormats.size(), 0u);
    EXPECT_EQ(r.layoutCacheSize(), 0u);
    // releaseAll leaves nothing, and drawing afterwards does nothing.
    fill();
    // The factory and the text engine are let go as well, so the begin() below has nothing to
    // create a target from.
    r.releaseAll();
    EXPECT_EQ(r.target(), nullptr);
    EXPECT_EQ(r.textEngine, nullptr);
    EXPECT_EQ(r.deviceFactory, nullptr);
    r.begin(Palette::background());
    EXPECT_EQ(r.target(), nullptr);
}

TEST_F(RendererTest, TargetCreationFallsBackToSoftwareAndLogs) {
    factory->hardwareResult = platform::kDeviceFailed;
    r.resize(1360, 860, 1.5f);
    // One call makes two attempts: hardware fails, software succeeds. The result is true and
    // softwareMode stays set from then on.
    EXPECT_TRUE(r.createTarget(1360, 860));
    EXPECT_TRUE(r.softwareMode);
    EXPECT_TRUE(logged("[RENDER-ERR] hardware target gagal hr=0x80004005, coba software"));
    // The logical size is the pixel size divided by the scale: 1360 / 1.5 = 906.7 and 860 / 1.5 =
    // 573.3.
    EXPECT_TRUE(logged("[RENDER] createTarget ok pixel=1360x860 logical=906.7x573.3 dpi=1.50 mode=software"));
    // Software stays on: the next target is asked for in software directly.
    size_t before = factory->requests.size();
    r.createTarget(1360, 860);
    // A single new request shows that hardware is not tried again; a repeated fallback would have
    // added two.
    EXPECT_EQ(factory->requests.size(), before + 1);

    factory->softwareResult = platform::kDeviceOutOfMemory;
    EXPECT_FALSE(r.createTarget(100, 50));
    // createTarget takes no scale of its own; 1.50 is the one stored by the resize at the start.
    EXPECT_TRUE(logged("[RENDER-ERR] createTarget failed hr=0x8007000E pixel=100x50 dpi=1.50"));
    EXPECT_EQ(r.target(), nullptr);
    r.begin(Palette::background());  // draws into nothing
    r.fillRect({0, 0, 10, 10}, {1, 1, 1, 1});
    r.end();

    Renderer none;
    none.logSink = [](const std::string&) {};
    EXPECT_FALSE(none.createTarget(10, 10));  // no factory
}

TEST_F(RendererTest, RenderModeChangesLogAndDropTheTarget) {
    frame([] {});
    ASSERT_NE(r.target(), nullptr);
    r.setSoftwareMode(false);  // same mode with a target: nothing
    EXPECT_NE(r.target(), nullptr);
    lines.clear();
    r.setSoftwareMode(true);
    // Comparing the whole list also proves that the switch logs one line and nothing else.
    EXPECT_EQ(lines, (std::vector<std::string>{"[RENDER] mode software (kompatibilitas) aktif"}));
    EXPECT_EQ(r.target(), nullptr);
    frame([] {});
    lines.clear();
    // Same mode with a live target: no log line, as with the hardware call above.
    r.setSoftwareMode(true);
    EXPECT_TRUE(lines.empty());
    // Set by hand so that the reset is visible: a change of mode starts the failure count and its
    // window afresh.
    r.endDrawFailures = 2;
    r.failureWindowStart = 5;
    r.setSoftwareMode(false);
    EXPECT_TRUE(logged("[RENDER] mode hardware (GPU) aktif"));
    EXPECT_EQ(r.endDrawFailures, 0);
    EXPECT_EQ(r.failureWindowStart, 0u);
}

TEST_F(RendererTest, ResizeRecordsScaleAndLogsOnlySignificantChanges) {
    r.resize(800, 600, 0);  // no target yet: stored, nothing logged
    // A scale of 0 is replaced by 1, so the logical width stays 800 / 1 instead of dividing by
    // zero.
    EXPECT_FLOAT_EQ(r.dpiScale, 1);
    EXPECT_FLOAT_EQ(r.width(), 800);
    frame([] {});
    lines.clear();
    r.resize(800, 600, 1);
    r.resize(800, 600, 1);
    EXPECT_TRUE(lines.empty());
    // Twice the pixels at twice the scale leave the logical size at 800 x 600, yet the change of
    // scale alone is worth a line.
    r.resize(1600, 1200, 2);  // same logical size, new scale
    EXPECT_TRUE(logged("[RENDER] resize pixel=1600x1200 logical=800.0x600.0 dpi=2.00 hr=0x00000000"));
    EXPECT_FLOAT_EQ(dev().scale, 2);
    lines.clear();
    r.resize(1601, 1200, 2);  // half a logical pixel: not significant
    EXPECT_TRUE(lines.empty());
    // 1700 / 2 = 850 logical pixels, 50 more than before, which does count as significant.
    r.resize(1700, 1200, 2);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(RendererTest, HeartbeatComesOnceAMinute) {
    // The heartbeat time is process-wide and may come from an earlier test: one frame far
    // in the future settles it, then two minutes of frames give exactly two lines.
    const uint64_t base = clock.now + 50'000'000;
    clock.now = base;
    frame([] {});
    lines.clear();
    // Twelve frames, 10 s apart: the beats fall at 60 s and 120 s, and the ten frames between stay
    // silent.
    for (int s = 10; s <= 120; s += 10) {
        clock.now = base + s * 1000ull;
        frame([] {});
    }
    std::vector<std::string> beats;
    for (const std::string& l : lines)
        if (l.rfind("[RENDER-HB] frames=", 0) == 0) beats.push_back(l);
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_NE(beats[0].find(" w=800x600 dpi=1.00 imgCache=0 fmtCache=0"), std::string::npos) << beats[0];
    // 59 s after the second beat is still too early. Counting all lines, not only beats, also
    // shows that these frames logged nothing else.
    clock.now += 59'000;
    frame([] {});
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(RendererTest, TranslateAndFrameClock) {
    r.resize(1600, 1200, 2);
    uint64_t t0 = clock.now;
    frame([&] {
        r.translate(10, -4);
        // The shift is kept in logical pixels beside the scale: translate leaves the scale at 2
        // and does not multiply 10 and -4 by it.
        EXPECT_FLOAT_EQ(dev().scale, 2);
        EXPECT_FLOAT_EQ(dev().dx, 10);
        EXPECT_FLOAT_EQ(dev().dy, -4);
    });
    float first = r.timeSeconds();
    clock.now = t0 + 2500;
    r.begin(Palette::background());
    EXPECT_FLOAT_EQ(dev().dx, 0);  // begin undoes the last frame's shift
    // Only the difference is checked, since the zero point of the frame clock is shared by the
    // whole process. The clock moved 2500 ms, hence 2.5 s.
    EXPECT_NEAR(r.timeSeconds() - first, 2.5f, 1e-3);
    r.end();
}

TEST_F(RendererTest, SpinnerDrawsEightDots) {
    auto calls = frame([&] { r.spinner({100, 100}, 9, 0.25f, {1, 1, 1, 0.95f}); });
    std::vector<DrawCall> dots;
    for (const DrawCall& c : calls)
        if (c.op == "fillEllipse") dots.push_back(c);
    ASSERT_EQ(dots.size(), 8u);
    EXPECT_FLOAT_EQ(dots[0].radius, 1.44f);  // 0.16 * 9 is above the 1.4 floor
    // Dot 2 (f = 0.25) with phase 0.25 sits at fmod 0.5: brightness 1, alpha 0.95.
    EXPECT_NEAR(dots[2].color.a, 0.95f, 1e-5);
    // Dot 2 sits half a turn round the centre, where the cosine is -1: x = 100 - 9 = 91.
    EXPECT_NEAR(dots[2].a.x, 100 + 9 * std::cos(3.14159265f), 1e-3);
    // Radius 4 would give dots of 0.16 * 4 = 0.64, so the floor of 1.4 applies.
    auto small = frame([&] { r.spinner({0, 0}, 4, 0, {1, 1, 1, 1}); });
    for (const DrawCall& c : small)
        if (c.op == "fillEllipse") {
            EXPECT_FLOAT_EQ(c.radius, 1.4f);
        }
}

namespace {
// The hook captures nothing, so it stores what it is told in a global list.
std::vector<bool> gCursorCalls;
void recordCursor(bool hand) { gCursorCalls.push_back(hand); }
} // namespace

TEST(HandCursor, SetOnlyWhenTheWantedStateChanges) {
    platform::setSystemCursorHook(recordCursor);
    // Leaves no entry because the remembered state is already the arrow. That state outlives a
    // test, so one that leaves the hand set would break this expectation; the last call here
    // returns to the arrow.
    setHandCursor(false);  // first call of the run, already the arrow
    setHandCursor(true);
    setHandCursor(true);
    setHandCursor(false);
    platform::setSystemCursorHook(nullptr);
    // Four calls give two entries: the repeated true is dropped, as is the false at the start.
    EXPECT_EQ(gCursorCalls, (std::vector<bool>{true, false}));
}

// A hit area is what the clips in force let show of a button: nested clips cut it, the
// translation moves it with the drawing, and a button out of every clip gets an area that
// no point lies in — also its corner, which a zero-sized rectangle would still contain.
TEST_F(RendererTest, HitAreasAreTheVisiblePartOfWhatIsDrawn) {
    const Rect button(100, 40, 80, 30);
    struct Case {
        const char* name;
        // Runs inside a frame and may push clips and shift the drawing without undoing either; the
        // loop below cleans up.
        std::function<void()> clips;
        Rect area;  // expected; w < 0 for nothing
    };
    const Case cases[] = {
        {"no clip: all of it", [] {}, button},
        {"list from y 50: the part below", [&] { r.pushClip({0, 50, 800, 550}); }, Rect(100, 50, 80, 20)},
        {"two clips: both cut", [&] {
             // The button spans x 100 to 180 and y 40 to 70. Cutting at x 120 and y 50 leaves 60 x
             // 20.
             r.pushClip({0, 50, 800, 550});
             r.pushClip({120, 0, 400, 600});
         },
         Rect(120, 50, 60, 20)},
        {"scrolled above the list: nothing", [&] { r.pushClip({0, 70, 800, 530}); }, Rect(0, 0, -1, -1)},
        {"touching the list's top edge only: nothing", [&] { r.pushClip({0, 70.0f, 800, 0.0f}); }, Rect(0, 0, -1, -1)},
        {"popped clips no longer cut", [&] {
             r.pushClip({0, 50, 800, 550});
             // Together these two clips would hide the whole button; once the inner one is popped,
             // only the cut at y 50 remains.
             r.pushClip({0, 500, 800, 100});
             r.popClip();
         },
         Rect(100, 50, 80, 20)},
        {"a shifted page: the clip is in window pixels", [&] {
             // Pushed before the shift, the clip stays at window y 60. The button is drawn at 55
             // to 85, so 25 pixels show. The area is given in the page's own coordinates, hence y
             // 60 - 15 = 45.
             r.pushClip({0, 60, 800, 540});
             r.translate(0, 15);
         },
         Rect(100, 45, 80, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect got;
        frame([&] {
            c.clips();
            got = r.hitRect(button);
            // Takes back a shift made by the case, so the probe below is measured in window
            // pixels.
            r.translate(0, 0);
            while (true) {  // balance whatever the case pushed
                // With no clip left, the huge rectangle comes back whole, 2e6 wide. The clips
                // pushed here are at most 800 wide, so a smaller width means one is still in
                // force. They must all be popped before end(), which would otherwise count a
                // failed present.
                const Rect probe = r.hitRect({-1e6f, -1e6f, 2e6f, 2e6f});
                if (probe.w >= 1.9e6f) break;
                r.popClip();
            }
        });
        if (c.area.w < 0) {
            EXPECT_LT(got.w, 0);
            EXPECT_FALSE(got.contains(Vec2(0, 0)));
            EXPECT_FALSE(got.contains(Vec2(button.x, button.y)));
        } else {
            EXPECT_FLOAT_EQ(got.x, c.area.x);
            EXPECT_FLOAT_EQ(got.y, c.area.y);
            EXPECT_FLOAT_EQ(got.w, c.area.w);
            EXPECT_FLOAT_EQ(got.h, c.area.h);
        }
    }
    // Without a device nothing is painted, but the clips still decide what may be pressed.
    Renderer bare;
    bare.pushClip({0, 50, 800, 550});
    const Rect area = bare.hitRect(button);
    EXPECT_FLOAT_EQ(area.y, 50);
    // The button ends at 40 + 30 = 70 and the clip starts at 50, which leaves 20.
    EXPECT_FLOAT_EQ(area.h, 20);
    bare.popClip();
    EXPECT_FLOAT_EQ(bare.hitRect(button).y, 40);
}
