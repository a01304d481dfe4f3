// Pictures of the shell for a person to look at (build/artifacts), with the few facts about
// them a machine can check.
#include <gtest/gtest.h>

#include "support/headless_app.h"

TEST(ShellPicture, SplashThenDemoDashboard) {
    HeadlessApp h({.demo = true});
    h.run(900, 50);
    EXPECT_LT(h->uptime, 1.45f);
    ASSERT_TRUE(h.saveFrame("shell_splash.png"));
    EXPECT_GT(h.nonUniformFraction(), 0.001) << "logo, title and bar";
    h.run(800, 50);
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
}
