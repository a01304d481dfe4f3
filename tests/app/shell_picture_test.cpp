// Pictures of the shell for a person to look at (build/artifacts), with the few facts about
// them a machine can check.
#include <gtest/gtest.h>

#include <algorithm>

#include "recorded_shell.h"

TEST(ShellPicture, SplashThenDemoDashboard) {
    HeadlessApp h({.demo = true});
    h.run(300, 50);  // about half a second of the splash
    EXPECT_LT(h->splashSeconds(), App::kSplashSeconds);
    ASSERT_TRUE(h.saveFrame("shell_splash.png"));
    EXPECT_GT(h.nonUniformFraction(), 0.001) << "logo, title and bar";
    h.run(1400, 50);
    h->toast(L"Selamat datang di mode demo.", false);
    h.run(300, 50);
    ASSERT_TRUE(h.saveFrame("shell_demo_dashboard.png"));
    EXPECT_GT(h.nonUniformFraction(), 0.2);
}

TEST(ShellPicture, NarrowWindowDropsTheTopBarButtons) {
    HeadlessApp h({.width = 960, .height = 700, .demo = true});
    h.run(1600, 50);
    ASSERT_TRUE(h.saveFrame("shell_narrow_960.png"));
    EXPECT_TRUE(h->topBar.searchBox.isEmpty());
    EXPECT_TRUE(h->topBar.muteButton.isEmpty());
}

TEST(ShellPicture, WideWindowShowsTheHeaderDecorationLeftOfTheButtons) {
    HeadlessApp h({.width = 1900, .height = 1000, .demo = true});
    h.run(1600, 50);
    h->navigate(ScreenLaporan, 0);
    h.run(600, 50);
    ASSERT_TRUE(h.saveFrame("shell_wide_1900.png"));
    EXPECT_FALSE(h->topBar.muteButton.isEmpty());

    // The decoration's eight bars and its fixed ring end 20 px before the leftmost button
    // shown; where that leaves too little room beside the title, there is none.
    struct Case {
        int width;
        bool decorated;
    };
    for (const Case c : {Case{1900, true}, Case{1500, true}, Case{1180, false}}) {
        SCOPED_TRACE(c.width);
        RecordedShell shell(c.width, 900);
        shell.h->app().navigate(ScreenLaporan, 0);
        probe::ProbeDevice& d = shell.frame(1600);
        App& app = shell.h->app();
        float leftmost = static_cast<float>(c.width);
        for (const Rect& b : {app.topBar.searchBox, app.topBar.currencyButton, app.topBar.lockButton, app.topBar.assistantButton, app.topBar.muteButton})
            if (!b.isEmpty()) leftmost = std::min(leftmost, b.x);
        const float limit = leftmost - 20;

        std::vector<float> bars;
        float ringX = -1;
        for (const DrawCall& call : d.calls) {
            // Centred on the banner's middle line, y 52.
            if (call.op == "fillRoundRect" && call.rect.w == 3 && call.radius == 1.5f &&
                std::fabs(call.rect.y + call.rect.h / 2 - 52) < 1e-3f)
                bars.push_back(call.rect.x);
            if (call.op == "strokeEllipse" && call.radius == 23 && call.a.y == 52) ringX = call.a.x;
        }
        if (!c.decorated) {
            EXPECT_TRUE(bars.empty());
            EXPECT_EQ(ringX, -1);
            continue;
        }
        ASSERT_EQ(bars.size(), 8u);
        for (size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(bars[i], limit - 124 + 6.4f * i, 1e-3) << i;
        EXPECT_NEAR(ringX, limit - 42, 1e-3);
        // The widest the growing ring gets still ends left of the button.
        EXPECT_LT(ringX + 31, leftmost);
    }
}
