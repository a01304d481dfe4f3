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

// What happened is never hidden by something lesser in the same frame: the newest toast
// takes the line; an error it pushed aside, or a toast nobody had time to read, stays on
// screen stacked above it.
TEST(Toast, AnErrorIsNeverReplacedByALesserToastAndNoToastGoesUnread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, bool>> shown;  // in one frame, in order
        std::vector<std::wstring> visible;                 // on screen after it, top down
    };
    const Case cases[] = {
        {"info then error: both", {{L"Sewa dijeda.", false}, {L"Gagal menulis antrean.", true}},
         {L"Sewa dijeda.", L"Gagal menulis antrean."}},
        {"error then info: both", {{L"Gagal menulis antrean.", true}, {L"Sewa dijeda.", false}},
         {L"Gagal menulis antrean.", L"Sewa dijeda."}},
        {"two errors: both", {{L"Gagal A.", true}, {L"Gagal B.", true}}, {L"Gagal A.", L"Gagal B."}},
        {"error, two infos: all three", {{L"Gagal A.", true}, {L"Info 1.", false}, {L"Info 2.", false}},
         {L"Gagal A.", L"Info 1.", L"Info 2."}},
        {"the same error twice: once", {{L"Gagal A.", true}, {L"Gagal A.", true}}, {L"Gagal A."}},
        {"two sessions end in one frame: both",
         {{L"Waktu sewa PS 1 sudah habis. TV dimatikan.", false}, {L"Waktu sewa PS 2 sudah habis. TV dimatikan.", false}},
         {L"Waktu sewa PS 1 sudah habis. TV dimatikan.", L"Waktu sewa PS 2 sudah habis. TV dimatikan."}},
    };
    HeadlessApp h({.demo = true});
    h.run(1500, 50);
    for (const Case& c : cases) {
        h->toasts.text.clear();
        h->toasts.timeLeft = 0;
        h->toasts.waiting.clear();
        for (const auto& [text, error] : c.shown) h->toast(text, error);
        h.frameSpaced(100);
        std::vector<std::wstring> visible;
        for (const Toasts::Waiting& held : h->toasts.waiting) visible.push_back(held.text);
        if (!h->toasts.text.empty()) visible.push_back(h->toasts.text);
        EXPECT_EQ(visible, c.visible) << c.name;
    }
    // An info that has been read for a second gives way to the next one.
    h->toasts.text.clear();
    h->toasts.timeLeft = 0;
    h->toasts.waiting.clear();
    h->toast(L"Info lama.", false);
    for (int i = 0; i < 12; ++i) h.frameSpaced(100);
    h->toast(L"Info baru.", false);
    h.frameSpaced(100);
    EXPECT_TRUE(h->toasts.waiting.empty());
    EXPECT_EQ(h->toasts.text, L"Info baru.");

    // The stack goes with the newest toast's time.
    h->toast(L"Gagal A.", true);
    h->toast(L"Tersimpan.", false);
    h.frameSpaced(100);
    EXPECT_TRUE(h.saveFrame("toast_stacked.png"));
    for (int i = 0; i < 34; ++i) h.frameSpaced(100);
    EXPECT_TRUE(h->toasts.waiting.empty());
    EXPECT_TRUE(h->toasts.text.empty());
}
