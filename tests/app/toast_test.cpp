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
    EXPECT_EQ(h->toastText, L"Gagal menyimpan.");
    EXPECT_TRUE(h->toastIsError);
    EXPECT_EQ(lastSoundKind(), SoundError);
    EXPECT_EQ(soundsStarted(), started + 2);
    h.frameAfter(50);
    EXPECT_NEAR(h->toastTimeLeft, 3.15f, 1e-4);
    EXPECT_NEAR(h->toastAppear, 0.3f, 1e-4);
    h.saveFrame("toast_error.png");
    // 3.2 s later it is gone.
    h.run(3100, 50);
    EXPECT_FALSE(h->toastText.empty());
    h.run(100, 50);
    EXPECT_TRUE(h->toastText.empty());
}

TEST(Toast, MutedShowsTheTextWithoutASound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HeadlessApp h({.demo = true});
    h->muted = true;
    const uint64_t started = soundsStarted();
    h->toast(L"Format mata uang diubah.", false);
    EXPECT_EQ(h->toastText, L"Format mata uang diubah.");
    EXPECT_FALSE(h->toastIsError);
    EXPECT_FLOAT_EQ(h->toastTimeLeft, 3.2f);
    EXPECT_EQ(soundsStarted(), started);
}
