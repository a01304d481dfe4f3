// Whole characters in wide text: where wchar_t is 16 bits a character above U+FFFF is a
// surrogate pair, and no conversion, cut or caret step may split it. The pairs below are
// written out unit by unit, so the same cases hold where wchar_t is 32 bits.
#include "foundation/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kHigh = static_cast<wchar_t>(0xD83D), kLow = static_cast<wchar_t>(0xDE00);  // U+1F600
const std::string kGrinUtf8 = "\xF0\x9F\x98\x80";

// "a" + U+1F600 as a pair + "b".
std::wstring pairText() { return std::wstring{L'a', kHigh, kLow, L'b'}; }

TEST(WholeChars, EmojiSurvivesTheRoundTripInTheWidthOfThisPlatform) {
    const std::wstring wide = toWide("a" + kGrinUtf8 + "b");
    // One element where wchar_t holds a code point, two (a pair) where it holds UTF-16 units.
    ASSERT_EQ(wide.size(), sizeof(wchar_t) == 2 ? 4u : 3u);
    if (sizeof(wchar_t) == 2) {
        EXPECT_EQ(wide, pairText());
    }
    EXPECT_EQ(toUtf8(wide), "a" + kGrinUtf8 + "b");
    EXPECT_EQ(toUtf8(pairText()), "a" + kGrinUtf8 + "b");
    EXPECT_EQ(toWide(toUtf8(L"\U0001F600\U0010FFFF x")), L"\U0001F600\U0010FFFF x");

    std::wstring built;
    appendCodePoint(built, 0x1F600);
    appendCodePoint(built, U'x');
    EXPECT_EQ(toUtf8(built), kGrinUtf8 + "x");
}

TEST(WholeChars, CutsAndStepsNeverFallInsideAPair) {
    const std::wstring s = pairText();  // a, high, low, b
    struct Case {
        size_t at;
        size_t cut, next, prev;
    };
    const Case cases[] = {
        {0, 0, 1, 0},
        {1, 1, 3, 0},  // before the pair: the next character starts after both halves
        {2, 1, 3, 1},  // inside the pair: a cut moves back to its start
        {3, 3, 4, 1},  // after the pair: the step back takes both halves
        {4, 4, 4, 3},
        {9, 4, 4, 3},  // beyond the end: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(wholeCharCut(s, c.at), c.cut);
        EXPECT_EQ(nextCharStart(s, c.at), c.next);
        EXPECT_EQ(prevCharStart(s, c.at), c.prev);
    }
    EXPECT_EQ(firstUnits(s, 2), L"a");
    EXPECT_EQ(firstUnits(s, 3), s.substr(0, 3));
    EXPECT_EQ(firstChar(s.substr(1)), (std::wstring{kHigh, kLow}));
    EXPECT_EQ(firstChar(L"Budi"), L"B");
    EXPECT_EQ(firstChar(L""), L"");

    // Lone halves are single (bad) characters, stepped over one at a time.
    const std::wstring lone{kLow, kHigh, L'x'};
    EXPECT_EQ(nextCharStart(lone, 0), 1u);
    EXPECT_EQ(nextCharStart(lone, 1), 2u);
    EXPECT_EQ(prevCharStart(lone, 2), 1u);
    EXPECT_EQ(wholeCharCut(lone, 1), 1u);
}

} // namespace
