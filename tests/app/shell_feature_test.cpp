// A subsystem's feature object, registered before the application object is made, gets every
// shell hook, and its rank alone decides where its overlay is drawn and where it stands in
// the input order: nothing in the shell is edited for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

namespace vk = platform::vk;

// Paints a square of its own colour, takes the key 'P', the character 'p', presses inside
// its square and the wheel over it, and notes every hook in a shared log.
class ProbeFeature : public ShellFeature {
public:
    ProbeFeature(std::vector<std::string>& log, int rank, bool holdsKeys) : log_(log), rank_(rank), holds_(holdsKeys) {}

    const char* name() const override { return "probe"; }
    int rank() const override { return rank_; }
    void onSignIn(App& app) override { log_.push_back("sign-in:" + toUtf8(app.session.token)); }
    void onSignOut(App& app) override { log_.push_back("sign-out:" + toUtf8(app.session.token)); }
    void onClose(App&) override { log_.push_back("close"); }
    void update(App&, float) override { ++updates; }
    void drawOverlay(App&, Renderer& r) override { r.fillRect(square(), Color::fromRgb(0x00FF00)); }
    bool holdsKeyboard(const App&) const override { return holds_; }
    bool onPointerDown(App&, Vec2 p) override { return square().contains(p); }
    bool onKey(App&, const KeyPress& k) override { return holds_ || k.vk == 'P'; }
    bool onChar(App&, wchar_t c) override { return c == L'p'; }
    bool onWheel(App& app, float) override { return square().contains(app.mousePos); }

    // In the page area, clear of the chrome, the palette's panel and the toast.
    static Rect square() { return {300, 700, 40, 40}; }
    int updates = 0;

private:
    std::vector<std::string>& log_;
    int rank_;
    bool holds_;
};

// A demo shop on the dashboard with the probe registered at `rank`.
struct ProbeShop {
    ProbeShop(int rank, bool holdsKeys = false) {
        registerShellFeature("probe", [this, rank, holdsKeys](App&) {
            auto f = std::make_unique<ProbeFeature>(log, rank, holdsKeys);
            probe = f.get();
            return f;
        });
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        h->run(1600, 50);
    }
    ~ProbeShop() {
        h.reset();
        unregisterShellFeature("probe");
    }
    App& app() { return h->app(); }
    // The frame's pixel at the middle of the probe's square.
    uint32_t centrePixel() {
        h->frameAfter(16);
        std::vector<uint32_t> px;
        uint32_t w = 0, hgt = 0;
        if (!app().renderer.target()->readPixels(px, w, hgt)) return 0;
        const Rect s = ProbeFeature::square();
        return px[static_cast<size_t>(s.centerY()) * w + static_cast<size_t>(s.centerX())] & 0xFFFFFF;
    }

    RecordingPages pages;
    std::vector<std::string> log;
    ProbeFeature* probe = nullptr;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST(ShellFeature, ARegisteredFeatureGetsEveryHookOnceAndIsReplacedByName) {
    // Registered twice under one name: the later maker wins, and one object is made.
    registerShellFeature("probe", [](App&) { return nullptr; });
    ProbeShop s(RankPalette + 50);
    ASSERT_NE(s.probe, nullptr);
    ASSERT_EQ(s.app().feature<ProbeFeature>(), s.probe);
    EXPECT_EQ(s.log, (std::vector<std::string>{"sign-in:demo"})) << "the demo session is a sign-in too";
    EXPECT_GE(s.probe->updates, 30) << "one update per frame";

    s.app().logout();
    EXPECT_EQ(s.log, (std::vector<std::string>{"sign-in:demo", "close", "sign-out:demo"}))
        << "the close hook first, then sign-out while the token is still there";
    s.app().setSession(L"demo", Operator());
    EXPECT_EQ(s.log.back(), "sign-in:demo");
    s.app().onClose();
    EXPECT_EQ(s.log.back(), "close");
}

TEST(ShellFeature, TheRankPlacesTheOverlayOverOrUnderThePalette) {
    const uint32_t green = 0x00FF00;
    {
        ProbeShop above(RankPalette - 50);
        EXPECT_EQ(above.centrePixel(), green) << "drawn over the page";
        above.app().palette.open();
        EXPECT_EQ(above.centrePixel(), green) << "a layer above the palette is drawn over its backdrop";
    }
    {
        ProbeShop below(RankPalette + 50);
        below.app().palette.open();
        const uint32_t shown = below.centrePixel();
        EXPECT_NE(shown, green) << "a layer under the palette is dimmed by it";
        EXPECT_LT(shown >> 8 & 0xFF, 0x80u);
    }
}

TEST(ShellFeature, InputFollowsTheRankAndAHeldKeyboardComesFirst) {
    const Vec2 inside(ProbeFeature::square().centerX(), ProbeFeature::square().centerY());
    {
        // Between the shortcuts and the palette.
        ProbeShop s(RankShortcuts + 50);
        App& app = s.app();
        app.onKeyDown('P', false, false);
        EXPECT_STREQ(app.lastInputLayer, "probe");
        app.onChar(L'p');
        EXPECT_STREQ(app.lastInputLayer, "probe");
        app.onKeyDown('Q', false, false);
        EXPECT_STREQ(app.lastInputLayer, "page") << "what it leaves goes on down";
        app.onMouseDown(inside);
        EXPECT_STREQ(app.lastInputLayer, "probe");
        app.mousePos = inside;
        app.onWheel(68);
        EXPECT_STREQ(app.lastInputLayer, "probe");

        app.palette.open();
        app.onKeyDown('P', false, false);
        EXPECT_STREQ(app.lastInputLayer, "probe") << "above the open palette";
        app.onKeyDown('K', true, false);
        EXPECT_STREQ(app.lastInputLayer, "shortcuts") << "under the shortcuts";
        EXPECT_FALSE(app.palette.isOpen);

        app.lock.engage(app, L"x");
        app.onKeyDown('P', false, false);
        EXPECT_STREQ(app.lastInputLayer, "lock") << "the lock ranks higher and holds the keyboard";
        app.onMouseDown(inside);
        EXPECT_STREQ(app.lastInputLayer, "lock");
    }
    {
        // Under the sidebar's layer, but holding the keyboard: keys come to it before the
        // shortcuts, pointer input still goes by rank.
        ProbeShop s(RankShellChrome + 50, true);
        App& app = s.app();
        app.onKeyDown(vk::F1 + 1, false, false);
        EXPECT_STREQ(app.lastInputLayer, "probe");
        EXPECT_EQ(app.currentScreenId, ScreenDashboard) << "F2 did not reach the shortcuts";
        app.onMouseDown(inside);
        EXPECT_STREQ(app.lastInputLayer, "probe") << "nothing above takes a press there";
        app.lock.engage(app, L"x");
        app.onKeyDown(vk::F1 + 1, false, false);
        EXPECT_STREQ(app.lastInputLayer, "lock") << "of two holders the higher rank comes first";
    }
}
