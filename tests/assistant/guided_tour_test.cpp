// The guided tour and the confetti: the start by itself 2 s after a sign-in (once per
// sign-in, never once it is done), finishing with Enter (confetti, toast, the mark saved),
// skipping with Esc, presses outside its buttons going nowhere, where the card goes, and a
// burst that is the same for the same millisecond. Two cards are drawn and saved as pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assistant/confetti.h"
#include "assistant/guided_tour.h"
#include "foundation/settings.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/headless_app.h"

namespace vk = platform::vk;

namespace {

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

// A demo session whose installation has not had its tour yet.
class Tour : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::load();
        Settings::tourDone = false;
        Settings::save();
    }
    GuidedTour& tour() { return h.assistant().tour; }
    App& app() { return h.app(); }
    // The settings file as stored, read back from disk.
    bool storedTourDone() {
        std::string text;
        platform::readFile(settingsPathUtf8(), text, 1 << 20);
        return text.find("\"tour_done\":true") != std::string::npos ||
               text.find("\"tour_done\": true") != std::string::npos;
    }
    void signInAgain() { app().setSession(L"demo", app().currentOperator()); }
    // Runs 100 ms frames until the tour shows or `seconds` of clock passed.
    double secondsUntilTourShows(double seconds) {
        const double t0 = app().clockSeconds;
        while (tour().step < 0 && app().clockSeconds - t0 < seconds) h.frameSpaced(100);
        return app().clockSeconds - t0;
    }

    HeadlessApp h{{.demo = true}};
};

TEST_F(Tour, StartsTwoSecondsAfterEachSignInUntilItIsDone) {
    Settings::tourDone = false;
    signInAgain();
    EXPECT_NEAR(secondsUntilTourShows(10), 2.0, 0.25);
    ASSERT_EQ(tour().step, 0);
    EXPECT_FLOAT_EQ(tour().stepTime, 0.0f);

    // Esc on any card skips it for good: no confetti, no toast.
    app().onKeyDown(vk::Right, false, false);
    app().onKeyDown(vk::Space, false, false);
    EXPECT_EQ(tour().step, 2);
    app().toasts.text.clear();
    app().onKeyDown(vk::Escape, false, false);
    EXPECT_EQ(tour().step, -1);
    EXPECT_TRUE(Settings::tourDone);
    EXPECT_TRUE(storedTourDone());
    EXPECT_TRUE(h.assistant().confetti.particles.empty());
    EXPECT_TRUE(app().toasts.text.empty());

    // Decided once per sign-in: not again in this one, whatever the mark says now.
    Settings::tourDone = false;
    EXPECT_GT(secondsUntilTourShows(5), 4.9);
    EXPECT_EQ(tour().step, -1);
    // The next sign-in decides again; with the mark set, nothing comes up.
    Settings::tourDone = true;
    signInAgain();
    EXPECT_GT(secondsUntilTourShows(5), 4.9);
    Settings::tourDone = false;
    signInAgain();
    EXPECT_NEAR(secondsUntilTourShows(10), 2.0, 0.25);
    // Signing out ends it without marking it done.
    app().logout();
    EXPECT_EQ(tour().step, -1);
    EXPECT_FALSE(Settings::tourDone);
}

TEST_F(Tour, EnterThroughTheLastCardFinishesWithConfettiAndTheToast) {
    signInAgain();
    secondsUntilTourShows(10);
    ASSERT_EQ(tour().step, 0);
    h.run(1600, 50);  // the typewriter done
    EXPECT_TRUE(h.saveFrame("tour_card_1_of_8.png"));
    for (int i = 1; i < kTourSteps; ++i) {
        app().onKeyDown(vk::Return, false, false);
        EXPECT_EQ(tour().step, i);
        h.run(200, 50);
    }
    h.run(1500, 50);
    EXPECT_TRUE(h.saveFrame("tour_card_8_of_8.png"));
    app().onKeyDown(vk::Return, false, false);
    EXPECT_EQ(tour().step, -1);
    EXPECT_TRUE(storedTourDone());
    EXPECT_EQ(h.assistant().confetti.particles.size(), 140u);
    EXPECT_EQ(app().toasts.text, L"Tur selesai! Selamat menjalankan rental.");
    EXPECT_FALSE(app().toasts.isError);
    h.run(300, 50);
    EXPECT_TRUE(h.saveFrame("tour_confetti.png"));
}

TEST_F(Tour, OnlyItsTwoButtonsTakePresses) {
    signInAgain();
    secondsUntilTourShows(10);
    app().onKeyDown(vk::Right, false, false);  // card 2 points at the TV entry of the sidebar
    h.run(1600, 50);
    ASSERT_EQ(tour().step, 1);
    const int page = app().currentScreenId;
    const Rect tv = tour().targetRect(app(), TourTargetTv);
    ASSERT_FALSE(tv.isEmpty());
    EXPECT_TRUE(h.saveFrame("tour_card_2_of_8.png"));
    for (Vec2 p : {centre(tv), Vec2(5, 5), Vec2(700, 840)}) {
        app().onMouseDown(p);
        EXPECT_STREQ(app().lastInputLayer, "tour");
        EXPECT_EQ(tour().step, 1);
        EXPECT_EQ(app().currentScreenId, page) << "the TV entry under the spotlight does not open";
    }
    app().onMouseDown(centre(tour().nextButton));
    EXPECT_EQ(tour().step, 2);
    // The window's shortcuts pass and leave the tour; one that covers the page ends it.
    const bool kiosk = app().kioskMode;
    app().onKeyDown(vk::F1 + 10, false, false);
    EXPECT_EQ(tour().step, 2);
    EXPECT_STRNE(app().lastInputLayer, "tour") << "F11 reaches the shell";
    EXPECT_EQ(app().kioskMode, kiosk) << "no window here: nothing to switch";
    h.run(100, 50);
    app().onMouseDown(centre(tour().skipButton));
    EXPECT_EQ(tour().step, -1);
    EXPECT_TRUE(storedTourDone());

    // Started again, Ctrl+K ends it and opens the palette.
    tour().step = 0;
    app().onKeyDown('K', true, false);
    EXPECT_EQ(tour().step, -1);
    EXPECT_TRUE(app().palette.isOpen) << "the shortcut reaches the shell";
}

TEST(TourLayout, TargetsAndCardPlacement) {
    HeadlessApp h({.demo = true});
    h.run(700, 50);
    App& app = h.app();
    GuidedTour& tour = h.assistant().tour;
    // A sidebar entry grown by 4, the top bar's boxes by 6, the corner fixed.
    const Rect tv = tour.targetRect(app, TourTargetTv);
    bool found = false;
    for (const HitRect& hit : app.sidebar.hits)
        if (app.sidebar.items[size_t(hit.id)].screenId == ScreenTv) {
            found = true;
            EXPECT_FLOAT_EQ(tv.x, hit.rect.x - 4);
            EXPECT_FLOAT_EQ(tv.w, hit.rect.w + 8);
        }
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(tour.targetRect(app, TourTargetSearch).h, app.topBar.searchBox.h + 12);
    const Rect corner = tour.targetRect(app, TourTargetCorner);
    EXPECT_FLOAT_EQ(corner.x, 1360 - 96);
    EXPECT_FLOAT_EQ(corner.y, 860 - 100);
    EXPECT_TRUE(tour.targetRect(app, 99).isEmpty());
    app.sidebar.hits.clear();  // the sidebar shows no entry
    EXPECT_TRUE(tour.targetRect(app, TourTargetDenah).isEmpty());

    const float W = 1360, H = 860, CH = 160;
    struct Case {
        const char* name;
        Rect target;
        Vec2 at;
    };
    const Case cases[] = {
        {"no target: centred", Rect(), Vec2(510, 350)},
        {"room on the right", Rect(10, 300, 200, 40), Vec2(230, 240)},
        {"right of a target near the top: 20 down", Rect(10, 10, 200, 40), Vec2(230, 20)},
        {"right of a target near the bottom: kept 20 up", Rect(10, 820, 200, 30), Vec2(230, H - CH - 20)},
        {"near the right edge: above", Rect(1200, 700, 100, 40), Vec2(W - 360, 520)},
        {"near the right edge and the top: below", Rect(1200, 60, 100, 40), Vec2(W - 360, 120)},
        {"wide target on the left: x kept at 20", Rect(0, 500, 1100, 40), Vec2(380, 320)},
        {"centred card left of 20: 20", Rect(-750, 500, 1800, 40), Vec2(20, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 at = tourCardOrigin(c.target, W, H, CH);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
    }
}

TEST(ConfettiBurst, SameMillisecondSameBurstAndPiecesGoWhenDone) {
    // The first piece from uptime 12.3456 s: seed 12345 + 7, seven draws of the generator.
    uint32_t s = 12352;
    float r[7];
    for (float& v : r) {
        s = 1664525u * s + 1013904223u;
        v = float(s >> 8) / 16777216.0f;
    }
    const std::vector<ConfettiParticle> a = confettiBurst(600, 300, 12.3456f);
    ASSERT_EQ(a.size(), 140u);
    const float d = -(0.1f + 0.8f * r[0]) * 3.14159f, v = 380 + 520 * r[1];
    EXPECT_NEAR(a[0].vx, std::cos(d) * v, 1e-3);
    EXPECT_NEAR(a[0].vy, std::sin(d) * v, 1e-3);
    EXPECT_LT(a[0].vy, 0) << "upward";
    EXPECT_NEAR(a[0].x, 600 + (r[2] - 0.5f) * 80, 1e-3);
    EXPECT_FLOAT_EQ(a[0].y, 300);
    EXPECT_NEAR(a[0].angle, 6.28f * r[3], 1e-5);
    EXPECT_NEAR(a[0].spin, (r[4] - 0.5f) * 14, 1e-5);
    EXPECT_NEAR(a[0].size, 5 + 6 * r[5], 1e-5);
    EXPECT_NEAR(a[0].life, 2.2f + 1.2f * r[6], 1e-5);
    EXPECT_EQ(a[0].colour, 0x38E0A8u);
    EXPECT_EQ(a[7].colour, 0xFF5FA2u);
    EXPECT_EQ(a[5].colour, 0xFFFFFFu);
    EXPECT_EQ(a[4].shape, 1);

    // The same millisecond gives the same burst, the next one another.
    const std::vector<ConfettiParticle> same = confettiBurst(600, 300, 12.3459f);
    const std::vector<ConfettiParticle> next = confettiBurst(600, 300, 12.3466f);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(same[i].vx, a[i].vx);
        EXPECT_EQ(same[i].life, a[i].life);
    }
    EXPECT_NE(next[0].vx, a[0].vx);

    // Two bursts fly together; pieces go when their life is out or they fell below the window.
    HeadlessApp h({.demo = true});
    Confetti& c = h.assistant().confetti;
    c.burst(h.app(), -1, -1);
    c.burst(h.app(), -1, -1);
    ASSERT_EQ(c.particles.size(), 280u);
    EXPECT_FLOAT_EQ(c.particles[0].y, 860 * 0.35f);
    ConfettiParticle low{}, spent{}, alive{};
    low.y = 860 + 41;
    low.life = 3;
    spent.life = 0.01f;
    alive.life = 3;
    c.particles = {low, spent, alive};
    c.update(h.app(), 0.016f);
    ASSERT_EQ(c.particles.size(), 1u);
    EXPECT_GT(c.particles[0].life, 2.9f);
    // Every piece is gone within its longest life.
    c.burst(h.app(), -1, -1);
    for (int i = 0; i < 205; ++i) c.update(h.app(), 1.0f / 60);
    EXPECT_TRUE(c.particles.empty());
}

} // namespace
