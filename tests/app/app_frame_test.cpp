// The frame loop of the application object, driven headless with a fake clock.
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/shell_feature.h"
#include "app/sounds.h"
#include "foundation/http_client.h"
#include "foundation/settings.h"
#include "support/headless_app.h"
#include "support/fake_cloud.h"
#include "support/recording_device.h"
#include "test_pages.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

GpuProbeInputs hardwareMachine() {
    GpuProbeInputs p;
    p.renderer = [] {
        platform::AcceleratedRendererInfo info;
        info.available = true;
        info.rendererName = "opengl";
        info.glRenderer = "AMD Radeon RX 6600 (radeonsi)";
        return info;
    };
    p.remoteSession = [] { return false; };
    p.processNames = [] { return std::vector<std::string>{"bash", "Xorg"}; };
    return p;
}

// A layer whose number animates when the test says so, as a page's figures do when a reply
// brings new ones.
class CountingLayer : public ShellFeature {
public:
    const char* name() const override { return "counting-probe"; }
    int rank() const override { return 1150; }
    CountingLayer() { number.t = 1; }
    void update(App&, float dt) override { number.update(dt); }
    // A loading spinner, as pages show while they wait for a reply.
    void drawOverlay(App&, Renderer& r) override {
        if (loading) r.spinner({100, 100}, 12, r.timeSeconds() * 1.6f, Color::fromRgb(0xffffff));
    }
    AnimatedNumber number;
    bool loading = false;
};

// The program's window draws only what can have changed; a headless object does so when
// asked the same way.
struct QuietShop {
    explicit QuietShop(bool hardware) {
        registerShellFeature("counting-probe", [this](App&) {
            auto f = std::make_unique<CountingLayer>();
            probe = f.get();
            return f;
        });
        HeadlessOptions o;
        o.demo = true;
        if (hardware) o.probe = hardwareMachine();
        h = std::make_unique<HeadlessApp>(std::move(o));
        h->app().drawOnlyChanges = true;
    }
    ~QuietShop() {
        h.reset();
        unregisterShellFeature("counting-probe");
    }
    // Frames as the loop runs them (each after its pacing sleep) until the program is quiet;
    // false when it never gets there.
    bool untilQuiet(int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            h->frameSpaced(0);
            if ((*h)->quiet) return true;
        }
        return false;
    }
    // Frames for `ms` of the fake clock (counted in `frames`); how many of them drew a picture.
    int drawnOver(int ms) {
        const uint64_t end = h->clock().tickMs() + static_cast<uint64_t>(ms);
        int drawn = 0;
        frames = 0;
        while (h->clock().tickMs() < end) {
            h->frameSpaced(0);
            ++frames;
            drawn += (*h)->drewLastFrame() ? 1 : 0;
        }
        return drawn;
    }
    int frames = 0;
    CountingLayer* probe = nullptr;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST(AppFrame, AQuietProgramDrawsOnceASecondAndWakesForInputRepliesToastsAndAnimations) {
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        QuietShop shop(hardware);
        HeadlessApp& h = *shop.h;
        ASSERT_EQ(h->renderer.softwareMode, !hardware);
        // The splash, the entrance and the 2 s after it draw every frame.
        h.frameSpaced(0);
        EXPECT_TRUE(h->drewLastFrame());
        ASSERT_TRUE(shop.untilQuiet());
        EXPECT_GT(h->clockSeconds, 1.45 + 2.0);

        // Quiet: ten seconds give ten pictures (the displayed second changes), while every
        // layer still runs about ten times a second; the decoration holds still.
        const float uptime = h->uptime, decoration = h->renderer.timeSeconds();
        const double clock = h->clockSeconds;
        const uint64_t frames = Renderer::frameCount();
        h.sleeps.clear();
        const int drawn = shop.drawnOver(10000);
        EXPECT_GE(drawn, 9);
        EXPECT_LE(drawn, 11);
        EXPECT_EQ(Renderer::frameCount() - frames, static_cast<uint64_t>(drawn));
        EXPECT_GE(h.sleeps.size(), 95u) << "the layers' work keeps its pace";
        for (int ms : h.sleeps) EXPECT_LE(ms, 101);
        EXPECT_NEAR(h->clockSeconds - clock, 10.0, 0.2);
        EXPECT_EQ(h->uptime, uptime);
        EXPECT_EQ(h->renderer.timeSeconds(), decoration);
        EXPECT_TRUE(h->quiet);

        // A finished request: one picture, then quiet again.
        h.frameSpaced(0);
        if (h->drewLastFrame()) h.frameSpaced(0);  // the second happened to change
        completedHttpRequest({});
        h.frameSpaced(0);
        EXPECT_TRUE(h->drewLastFrame());
        EXPECT_STREQ(h->drawReason, "reply");
        EXPECT_TRUE(h->quiet);

        // A key: drawn at once, then the normal pace with the decoration moving again
        // from where it stood.
        h->onKeyDown(0x10, false, false);
        h.sleeps.clear();
        h.frameAfter(0);
        EXPECT_TRUE(h->drewLastFrame());
        EXPECT_FALSE(h->quiet);
        ASSERT_EQ(h.sleeps.size(), 1u);
        EXPECT_EQ(h.sleeps[0], hardware ? 16 : 33);
        EXPECT_EQ(shop.drawnOver(1000), shop.frames) << "every frame draws";
        EXPECT_GT(h->uptime, uptime);
        EXPECT_LE(h->renderer.timeSeconds() - decoration, 1.3f);
        ASSERT_TRUE(shop.untilQuiet());

        // A toast keeps the normal pace while it shows, and its end is drawn.
        h->toast(L"Tersimpan.", false);
        EXPECT_GT(shop.drawnOver(3000), 60);
        ASSERT_TRUE(shop.untilQuiet());
        EXPECT_TRUE(h->toasts.text.empty());

        // An animation that starts while quiet (new figures from a reply) runs to its end
        // at the normal pace; then the program is quiet again.
        shop.probe->number.setTarget(1000, 0.8f);
        h.frameSpaced(0);
        const int animated = shop.drawnOver(800);
        EXPECT_GE(animated, hardware ? 20 : 12);
        ASSERT_TRUE(shop.untilQuiet(100));
        EXPECT_EQ(shop.probe->number.rounded(), 1000);
        EXPECT_LE(shop.drawnOver(3000), 4);

        // A spinner turns for as long as it shows (a still one looks like a hung program);
        // once it is gone the program is quiet again.
        shop.probe->loading = true;
        h->requestRedraw();
        h.frameSpaced(0);
        const float spinStart = h->renderer.timeSeconds();
        EXPECT_EQ(shop.drawnOver(2000), shop.frames) << "every frame draws while the spinner shows";
        EXPECT_GT(h->renderer.timeSeconds() - spinStart, 1.5f);
        shop.probe->loading = false;
        ASSERT_TRUE(shop.untilQuiet());
        EXPECT_LE(shop.drawnOver(3000), 4);
    }
}

TEST(AppFrame, TheSplashRunsOnRealTimeWhateverTheFrameRate) {
    // A slow start: three frames a second. Animations take at most 1/20 s a frame, the
    // splash takes its 1.45 s of real time.
    HeadlessApp h({.demo = true});
    h.frameSpaced(333);
    EXPECT_LT(h->splashSeconds(), App::kSplashSeconds);
    for (int i = 0; i < 5; ++i) h.frameSpaced(333);
    EXPECT_GE(h->splashSeconds(), App::kSplashSeconds);
    EXPECT_LT(h->uptime, 0.5f);
}

TEST(AppFrame, AStallAdvancesAnimationsByAtMostOneTwentieth) {
    HeadlessApp h;
    h.frameAfter(16);
    EXPECT_NEAR(h->dt, 0.016f, 1e-6);
    const float before = h->uptime;
    h.frameAfter(2000);
    EXPECT_FLOAT_EQ(h->dt, 0.05f);
    EXPECT_NEAR(h->uptime - before, 0.05f, 1e-6);
    // A clock that steps back (it never should) gives a zero step, not a negative one.
    h.clock().setTickMs(h.clock().tickMs() - 500);
    h->frame();
    EXPECT_EQ(h->dt, 0.0f);
}

TEST(AppFrame, TheUpdateCheckRunsOnceFourSecondsAfterStart) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    HeadlessApp h(std::move(o));
    for (int i = 0; i < 39; ++i) h.frameSpaced(100);  // the idle loop
    EXPECT_FALSE(h->updater.checkStarted);
    h.frameSpaced(100);
    h.frameSpaced(100);
    EXPECT_TRUE(h->updater.checkStarted);
    ASSERT_TRUE(cloud.waitForRequests(1, 10000));
    h.run(6000, 50);
    auto checks = cloud.requestsTo("update", "");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].method, "GET");
    EXPECT_EQ(checks[0].bearer(), "") << "the release check carries no sign-in";
}

TEST(AppFrame, DemoModeFollowsTheEnvironmentValue) {
    struct Case {
        std::optional<std::string> value;
        bool demo;
    };
    const Case cases[] = {{"1", true},  {"1abcdef", true},   {"10", true},        {"0", false},
                          {"", false},  {"1abcdefg", false}, {std::nullopt, false}, {"x1", false}};
    for (const Case& c : cases) {
        HeadlessOptions o;
        o.demoValue = c.value;
        HeadlessApp h(std::move(o));
        SCOPED_TRACE(c.value ? "\"" + *c.value + "\"" : "unset");
        EXPECT_EQ(h->currentScreenId, c.demo ? ScreenDashboard : ScreenLogin);
        EXPECT_EQ(h->session.token, c.demo ? L"demo" : L"");
        if (c.demo) {
            EXPECT_EQ(h->session.operatorInfo.displayName, L"Kasir Demo");
            EXPECT_EQ(h->session.operatorInfo.role, L"admin");
            EXPECT_EQ(h->session.operatorInfo.rentalName, L"Kendara Game Center");
            EXPECT_EQ(h->session.badges.bookingPending, 2);
            EXPECT_TRUE(h->session.bannerActive);
            EXPECT_EQ(h->session.bannerMarker, L"demo-banner-1");
            EXPECT_EQ(h->session.bannerLink.rfind(L"https://", 0), 0u);
        }
    }
}

TEST(AppFrame, RenderModeSettingAndProbeChooseTheDevice) {
    struct Case {
        int renderMode;
        bool hardwareMachine;
        bool expectSoftware;
        bool expectProbe;
        const char* logLine;  // expected in the log, or nullptr
    };
    const Case cases[] = {
        {0, false, true, true, "[GPU] otomatis pakai render CPU: tidak ada GPU/driver VGA"},
        {0, true, false, true, nullptr},
        {1, true, true, false, nullptr},
        {2, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderMode);
        int probes = 0;
        HeadlessOptions o;
        o.renderMode = c.renderMode;
        o.probe = c.hardwareMachine ? hardwareMachine() : GpuProbeInputs{};
        auto inner = o.probe.renderer ? o.probe.renderer
                                      : std::function<platform::AcceleratedRendererInfo()>(
                                            [] { return platform::AcceleratedRendererInfo{}; });
        o.probe.renderer = [&probes, inner] {
            ++probes;
            return inner();
        };
        HeadlessApp h(std::move(o));
        EXPECT_EQ(h->renderer.softwareMode, c.expectSoftware);
        EXPECT_EQ(probes > 0, c.expectProbe);
        const std::string log = readFile(h.home().appData() + "/rilo.log");
        EXPECT_NE(log.find(c.expectSoftware ? "[GPU] render=software (kompatibilitas)" : "[GPU] render=hardware"),
                  std::string::npos);
        if (c.logLine) EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
}

TEST(AppFrame, ThreeFailedPresentsSwitchToSoftwareForGood) {
    auto factory = std::make_unique<RecordingFactory>();
    RecordingFactory* devices = factory.get();
    devices->clientWidth = 1360;
    devices->clientHeight = 860;
    HeadlessOptions o;
    o.devices = std::move(factory);
    o.probe = hardwareMachine();
    HeadlessApp h(std::move(o));
    ASSERT_FALSE(h->renderer.softwareMode);

    devices->presentResults = {platform::kDeviceFailed, platform::kDeviceFailed};
    h.frameAfter(16);
    h.frameAfter(16);
    EXPECT_FALSE(h->renderer.softwareMode) << "two failures are not enough";
    devices->presentResults = {platform::kDeviceFailed};
    h.frameAfter(16);
    EXPECT_TRUE(h->renderer.softwareMode);
    EXPECT_EQ(Settings::renderMode, 1);
    const std::string stored = readFile(h.home().appData() + "/settings.json");
    EXPECT_NE(stored.find("\"render_mode\":1"), std::string::npos) << stored;
    const std::string log = readFile(h.home().appData() + "/rilo.log");
    EXPECT_NE(log.find("[RENDER] EndDraw gagal berulang, pindah otomatis ke mode software"), std::string::npos);
    EXPECT_EQ(h->toasts.text, L"Tampilan dipindah ke Mode Kompatibilitas Grafis karena driver GPU bermasalah.");
    EXPECT_FALSE(h->toasts.isError);

    // The next frames draw on the software device.
    h.frameAfter(16);
    ASSERT_FALSE(devices->requests.empty());
    EXPECT_EQ(devices->requests.back(), platform::DeviceKind::Software);
}

TEST(AppFrame, SoftwarePacingHolds33MillisecondsThen100WhenIdle) {
    HeadlessApp h;
    ASSERT_TRUE(h->renderer.softwareMode);
    h->onMouseMove(Vec2(600, 400));
    h.sleeps.clear();
    h.frameAfter(0);
    ASSERT_EQ(h.sleeps.size(), 1u);
    EXPECT_EQ(h.sleeps[0], 33);

    // 2 s without input and no transition: 100 ms frames.
    h.clock().advance(2100);
    h.sleeps.clear();
    h.frameAfter(0);
    ASSERT_EQ(h.sleeps.size(), 1u);
    EXPECT_EQ(h.sleeps[0], 100);

    // A running transition keeps the fast pace; a key brings it back at once.
    h->navigate(ScreenPlaceholder, 0);
    h.sleeps.clear();
    h.frameAfter(0);
    EXPECT_EQ(h.sleeps.back(), 33);
    h.run(400, 50);
    h.clock().advance(2100);
    h.sleeps.clear();
    h.frameAfter(0);
    EXPECT_EQ(h.sleeps.back(), 100);
    h->onKeyDown('A', false, false);
    h.sleeps.clear();
    h.frameAfter(0);
    EXPECT_EQ(h.sleeps.back(), 33);
}

TEST(AppFrame, HardwareFramesArePacedTooAndIdleLikeSoftware) {
    // Without vsync the GPU path would otherwise draw the same idle picture as fast as it can.
    HeadlessOptions o;
    o.probe = hardwareMachine();
    HeadlessApp h(std::move(o));
    ASSERT_FALSE(h->renderer.softwareMode);
    h->onMouseMove(Vec2(600, 400));
    h.sleeps.clear();
    h.frameAfter(0);
    ASSERT_EQ(h.sleeps.size(), 1u);
    EXPECT_EQ(h.sleeps[0], 16);
    h.clock().advance(2100);
    h.sleeps.clear();
    h.frameAfter(0);
    ASSERT_EQ(h.sleeps.size(), 1u);
    EXPECT_EQ(h.sleeps[0], 100);
    ASSERT_FALSE(h->renderer.softwareMode);
}

TEST(AppFrame, AQuietCounterRestsOnTheGpuPathAndWakesWithoutAJump) {
    for (bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        HeadlessOptions o;
        if (hardware) o.probe = hardwareMachine();
        HeadlessApp h(std::move(o));
        ASSERT_EQ(h->renderer.softwareMode, !hardware);
        h->onMouseMove(Vec2(600, 400));
        const double touched = h->clockSeconds;
        // Up to 29 quiet seconds (seconds apart, then the idle loop's 100 ms frames):
        // decoration still moves.
        while (h->clockSeconds < touched + 28.0) h.frameSpaced(1000);
        while (h->clockSeconds < touched + 29.0) h.frameSpaced(100);
        EXPECT_FALSE(h->resting);
        float before = h->uptime;
        h.frameSpaced(100);
        EXPECT_GT(h->uptime, before);
        // Past 30 s the GPU path holds its decoration still and slows to 500 ms frames;
        // software drawing keeps its own idle pacing.
        while (h->clockSeconds < touched + 31.0) h.frameSpaced(100);
        EXPECT_EQ(h->resting, hardware);
        const float uptimeBefore = h->uptime, timeBefore = h->renderer.timeSeconds();
        h.sleeps.clear();
        h.frameSpaced(100);
        ASSERT_EQ(h.sleeps.size(), 1u);
        if (hardware) {
            EXPECT_EQ(h.sleeps[0], 500);
            EXPECT_EQ(h->uptime, uptimeBefore);
            EXPECT_EQ(h->renderer.timeSeconds(), timeBefore);
        } else {
            EXPECT_EQ(h.sleeps[0], 100);
            EXPECT_GT(h->uptime, uptimeBefore);
        }
        // A key wakes it: the next frame runs at the busy pace and the decoration goes on
        // from where it stood.
        h.frameSpaced(500);
        h->onKeyDown(0x10, false, false);
        const float held = h->uptime, heldTime = h->renderer.timeSeconds();
        h.sleeps.clear();
        h.frameAfter(16);
        EXPECT_FALSE(h->resting);
        ASSERT_EQ(h.sleeps.size(), 1u);
        EXPECT_EQ(h.sleeps[0], hardware ? 16 : 33);
        EXPECT_LE(h->uptime - held, 0.05f + 1e-4f);
        if (hardware) EXPECT_LE(h->renderer.timeSeconds() - heldTime, 0.3f);
    }
}

TEST(AppFrame, WithoutARenderTargetThereIsNoPage) {
    auto factory = std::make_unique<RecordingFactory>();
    factory->hardwareResult = platform::kDeviceFailed;
    factory->softwareResult = platform::kDeviceOutOfMemory;
    HeadlessOptions o;
    o.devices = std::move(factory);
    o.demo = true;
    HeadlessApp h(std::move(o));
    EXPECT_FALSE(h->hasRenderer());
    EXPECT_EQ(h->currentScreen, nullptr);
    // Frames and input do nothing harmful; the program's entry shows its message and ends.
    h.run(200, 50);
    h->onMouseDown(Vec2(10, 10));
    h->onKeyDown('A', false, false);
    h->onChar(L'a');
    EXPECT_STREQ(h->lastInputLayer, "");
}

TEST(AppFrame, DelaysAndHoldsKeepTheirTimesInIdle100MillisecondFrames) {
    // The idle loop runs a frame every 100 ms while each frame's animation step is clamped
    // to 50 ms; what counts time must count the 100 ms.
    ScopedAssistantDrawing drawing;  // the tour starts only where it can be drawn
    struct Case {
        const char* name;
        double seconds;                         // when it must have happened, from the start
        std::function<void(HeadlessApp&)> start;  // at time 0 (may be empty)
        std::function<bool(HeadlessApp&)> happened;
        bool afterSplash = false;  // time 0 is the first frame past the splash
    };
    const Case cases[] = {
        {"the toast goes after its 3.2 s", kToastSeconds, [](HeadlessApp& h) { h->toast(L"Tersimpan.", false); },
         [](HeadlessApp& h) { return h->toasts.text.empty(); }, true},
        {"the update check 4 s after start", 4.0, nullptr,
         [](HeadlessApp& h) { return h->updater.checkStarted; }},
        {"the guided tour 2 s after sign-in", 2.0,
         [](HeadlessApp& h) {
             Settings::load();
             Settings::tourDone = false;
             Settings::save();
             h->setSession(L"demo", h->currentOperator());
         },
         [](HeadlessApp& h) { return h.assistant().tour.step == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h({.demo = true});
        h.frameSpaced(100);
        // A toast raised under the splash waits for the page (its time is for reading).
        while (c.afterSplash && h->splashSeconds() < App::kSplashSeconds) h.frameSpaced(100);
        const double t0 = h->clockSeconds;
        if (c.start) c.start(h);
        int frames = 0;
        while (!c.happened(h) && frames < 1000) {
            h.frameSpaced(100);
            ++frames;
        }
        EXPECT_FLOAT_EQ(h->clockDt, 0.1f);
        EXPECT_FLOAT_EQ(h->dt, 0.05f) << "animations still take the clamped step";
        EXPECT_NEAR(h->clockSeconds - t0, c.seconds, 0.15);
    }
}

TEST(AppFrame, TheProgramsOwnLogoIsLoadedAndDrawnInTheSidebar) {
    HeadlessApp h({.demo = true});
    ASSERT_GT(h->logoBytes.size(), 8u);
    EXPECT_EQ(std::string(h->logoBytes.begin() + 1, h->logoBytes.begin() + 4), "PNG");
    h.run(3000, 50);  // past the splash
    std::vector<uint32_t> px;
    uint32_t w = 0, hgt = 0;
    ASSERT_TRUE(h->renderer.target()->readPixels(px, w, hgt));
    // The left middle of the 44 px tile is the logo's violet, not the letter's dark ground.
    const uint32_t v = px[static_cast<size_t>(36) * w + 20];
    const int r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
    EXPECT_GT(b, 180);
    EXPECT_GT(b, r + 40);
    EXPECT_GT(r, g);
    ASSERT_TRUE(h.saveFrame("logo_sidebar.png"));
}
