// Toasts and their chimes through the application object.
#include <gtest/gtest.h>

#include "app/sounds.h"
#include "support/headless_app.h"

TEST(Toast, TheSecondToastOfAFrameWins) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HeadlessApp h({.demo = true});
    h.run(1500, 50);  // past the splash
    const uint64_t started = soundsStarted();
    h->toast(L"Tersimpan.", false);
    h->toast(L"Gagal menyimpan.", true);
    EXPECT_EQ(h->toasts.text, L"Gagal menyimpan.");
    EXPECT_TRUE(h->toasts.isError);
    EXPECT_EQ(lastSoundKind(), SoundError);
    EXPECT_EQ(soundsStarted(), started + 2);
    h.frameSpaced(100);
    // The time left follows the clock (100 ms), the fade-in the clamped step (50 ms).
    EXPECT_NEAR(h->toasts.timeLeft, 3.1f, 1e-4);
    EXPECT_NEAR(h->toasts.appear, 0.3f, 1e-4);
    h.saveFrame("toast_error.png");
    // 3.2 s later it is gone.
    for (int i = 0; i < 30; ++i) h.frameSpaced(100);
    EXPECT_FALSE(h->toasts.text.empty());
    h.frameSpaced(100);
    h.frameSpaced(100);
    EXPECT_TRUE(h->toasts.text.empty());
}

TEST(Toast, MutedShowsTheTextWithoutASound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HeadlessApp h({.demo = true});
    h->muted = true;
    const uint64_t started = soundsStarted();
    h->toast(L"Format mata uang diubah.", false);
    EXPECT_EQ(h->toasts.text, L"Format mata uang diubah.");
    EXPECT_FALSE(h->toasts.isError);
    EXPECT_FLOAT_EQ(h->toasts.timeLeft, 3.2f);
    EXPECT_EQ(soundsStarted(), started);
}
