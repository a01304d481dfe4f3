/*
 * Takes the clipboard wrapper through three stages in one test, whose order matters: both calls
 * fail until SDL's video system runs, then UTF-8 text comes back byte for byte, and last a refused
 * text leaves the earlier one in place.
 */
#include "platform/clipboard.h"

#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Clipboard, RoundTripsUtf8OnceTheVideoSystemRuns) {
    // Not empty at first, so the check below proves that a failed read clears it.
    std::string text = "left";
    EXPECT_FALSE(platform::getClipboardText(text)) << "no video system yet";
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(platform::setClipboardText("x"));

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string receipt = "Struk #12 — Rp 15.000\r\nPS5 • 2 jam ✓";
    EXPECT_TRUE(platform::setClipboardText(receipt));
    std::string back;
    EXPECT_TRUE(platform::getClipboardText(back));
    EXPECT_EQ(back, receipt);

    // A zero byte would cut the text short; it is refused and the old text stays.
    EXPECT_FALSE(platform::setClipboardText(std::string("a\0b", 3)));
    EXPECT_TRUE(platform::getClipboardText(back));
    EXPECT_EQ(back, receipt);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
