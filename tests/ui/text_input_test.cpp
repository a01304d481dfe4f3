// TextInput editing and paste.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/utf.h"
#include "platform/input.h"
#include "ui/text_input.h"

namespace vk = platform::vk;

namespace {

// Installs a clipboard for one test and restores the desktop one afterwards.
class ClipboardStub {
public:
    explicit ClipboardStub(std::string text, bool readable = true) {
        setClipboardReader([text = std::move(text), readable, this](std::string& out) {
            ++reads;
            if (!readable) return false;
            out = text;
            return true;
        });
    }
    ~ClipboardStub() { setClipboardReader(nullptr); }
    int reads = 0;
};

TextInput withText(const std::wstring& text, size_t caret) {
    TextInput in;
    in.text = text;
    in.caret = caret;
    return in;
}

} // namespace

TEST(TextInput, InsertCharIgnoresControlsAndClampsTheCaret) {
    TextInput in;
    for (wchar_t ch : {L'\t', L'\r', L'\n', L'\x01', L'\x1F'}) in.insertChar(ch);
    EXPECT_EQ(in.text, L"");
    EXPECT_EQ(in.caret, 0u);
    in.insertChar(L'a');
    in.insertChar(L' ');
    in.insertChar(L'\u00E9');
    EXPECT_EQ(in.text, L"a \u00E9");
    EXPECT_EQ(in.caret, 3u);

    // The owner replaced the text under a caret that now lies beyond it: append.
    TextInput replaced = withText(L"ab", 9);
    replaced.insertChar(L'c');
    EXPECT_EQ(replaced.text, L"abc");
    EXPECT_EQ(replaced.caret, 3u);
    // In the middle.
    TextInput mid = withText(L"ac", 1);
    mid.insertChar(L'b');
    EXPECT_EQ(mid.text, L"abc");
    EXPECT_EQ(mid.caret, 2u);
}

TEST(TextInput, EditingKeys) {
    struct Case {
        const char* name;
        std::wstring text;
        size_t caret;
        int key;
        bool ctrl;
        std::wstring wantText;
        size_t wantCaret;
    };
    const Case cases[] = {
        {"backspace at 0", L"abc", 0, vk::Back, false, L"abc", 0},
        {"backspace in the middle", L"abc", 2, vk::Back, false, L"ac", 1},
        {"backspace past the end", L"abc", 7, vk::Back, false, L"abc", 7},
        {"ctrl+backspace is plain", L"abc", 3, vk::Back, true, L"ab", 2},
        {"delete at the end", L"abc", 3, vk::Delete, false, L"abc", 3},
        {"delete keeps the caret", L"abc", 1, vk::Delete, false, L"ac", 1},
        {"home", L"abc", 2, vk::Home, false, L"abc", 0},
        {"end", L"abc", 1, vk::End, false, L"abc", 3},
        {"left at 0", L"abc", 0, vk::Left, false, L"abc", 0},
        {"left", L"abc", 2, vk::Left, true, L"abc", 1},
        {"right at the end", L"abc", 3, vk::Right, false, L"abc", 3},
        {"right", L"abc", 1, vk::Right, false, L"abc", 2},
        {"ctrl+a moves to the end", L"abc", 0, 'A', true, L"abc", 3},
        {"a without ctrl", L"abc", 0, 'A', false, L"abc", 0},
        {"other key", L"abc", 1, vk::Return, false, L"abc", 1},
        {"tab", L"abc", 1, vk::Tab, true, L"abc", 1},
    };
    for (const Case& c : cases) {
        TextInput in = withText(c.text, c.caret);
        in.onKey(c.key, c.ctrl);
        EXPECT_EQ(in.text, c.wantText) << c.name;
        EXPECT_EQ(in.caret, c.wantCaret) << c.name;
    }
}

TEST(TextInput, CtrlAThenBackspaceRemovesOnlyTheLastCharacter) {
    TextInput in = withText(L"kasir", 0);
    in.onKey('A', true);
    in.onKey(vk::Back, false);
    EXPECT_EQ(in.text, L"kasi");
    EXPECT_EQ(in.caret, 4u);
}

TEST(TextInput, KeysStepOverWholeCharacters) {
    // U+1F600 between "a" and "b", as UTF-16 units: the same on every platform.
    const wchar_t high = static_cast<wchar_t>(0xD83D), low = static_cast<wchar_t>(0xDE00);
    const std::wstring text{L'a', high, low, L'b'};
    struct Case {
        const char* name;
        size_t caret;
        int key;
        std::wstring wantText;
        size_t wantCaret;
    };
    const Case cases[] = {
        {"left over the pair", 3, vk::Left, text, 1},
        {"right over the pair", 1, vk::Right, text, 3},
        {"backspace removes both halves", 3, vk::Back, L"ab", 1},
        {"delete removes both halves", 1, vk::Delete, L"ab", 1},
        {"a caret inside the pair moves to its start first", 2, vk::Back, std::wstring{high, low, L'b'}, 0},
        {"delete from inside the pair", 2, vk::Delete, L"ab", 1},
    };
    for (const Case& c : cases) {
        TextInput in = withText(text, c.caret);
        in.onKey(c.key, false);
        EXPECT_EQ(in.text, c.wantText) << c.name;
        EXPECT_EQ(in.caret, c.wantCaret) << c.name;
    }

    // Left then Backspace used to leave a lone half behind, shown as U+FFFD.
    TextInput typed;
    for (wchar_t unit : toWide("x\xF0\x9F\x98\x80y")) typed.insertChar(unit);
    typed.onKey(vk::Left, false);
    typed.onKey(vk::Back, false);
    EXPECT_EQ(toUtf8(typed.text), "xy");
    EXPECT_EQ(typed.caret, 1u);
    // The two halves of a typed character go in side by side, even at a caret the owner moved.
    TextInput field = withText(L"ab", 1);
    field.insertChar(high);
    field.insertChar(low);
    EXPECT_EQ(toUtf8(field.text), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(field.caret, 3u);
    ClipboardStub clip("\xF0\x9F\x98\x80");
    field.caret = 2;  // inside the pair: the paste goes before it
    field.paste();
    EXPECT_EQ(toUtf8(field.text), "a\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "b");
}

TEST(TextInput, PasteDropsLineBreaksAndTabsOnly) {
    ClipboardStub clip("78\r\n90\t6");
    TextInput in;
    in.onKey('V', true);
    EXPECT_EQ(in.text, L"78906");
    EXPECT_EQ(in.caret, 5u);

    // Other control characters stay; the caret is clamped first; UTF-8 becomes wide text.
    ClipboardStub other("\x01x\xC3\xA9");
    TextInput mid = withText(L"ab", 1);
    mid.paste();
    EXPECT_EQ(mid.text, std::wstring(L"a\x01x\u00E9") + L"b");
    EXPECT_EQ(mid.caret, 4u);
    TextInput beyond = withText(L"ab", 10);
    beyond.paste();
    EXPECT_EQ(beyond.text, std::wstring(L"ab\x01x\u00E9"));
    EXPECT_EQ(beyond.caret, 5u);

    // V without Ctrl does not paste.
    TextInput plain;
    plain.onKey('V', false);
    EXPECT_EQ(other.reads, 2);
    EXPECT_EQ(plain.text, L"");
}

TEST(TextInput, UnreadableClipboardChangesNothing) {
    ClipboardStub clip("ignored", false);
    TextInput in = withText(L"abc", 1);
    in.paste();
    EXPECT_EQ(clip.reads, 1);
    EXPECT_EQ(in.text, L"abc");
    EXPECT_EQ(in.caret, 1u);
}

TEST(TextInput, MoveTakesTheStringsAndCopiesTheRest) {
    TextInput a;
    a.text = L"rahasia";
    a.placeholder = L"Kata sandi";
    a.password = true;
    a.caret = 3;
    a.scrollX = 12;
    a.focusAnim.value = 0.5f;
    TextInput b;
    b = std::move(a);
    EXPECT_EQ(b.text, L"rahasia");
    EXPECT_EQ(b.placeholder, L"Kata sandi");
    EXPECT_TRUE(b.password);
    EXPECT_EQ(b.caret, 3u);
    EXPECT_FLOAT_EQ(b.scrollX, 12);
    EXPECT_FLOAT_EQ(b.focusAnim.value, 0.5f);
    // A freshly made field resets a used one.
    b = TextInput();
    EXPECT_EQ(b.text, L"");
    EXPECT_FALSE(b.password);
    EXPECT_EQ(b.caret, 0u);
}

TEST(TextInput, EnteringAFieldThatHoldsANumberSelectsIt) {
    ClipboardStub clipboard("20.000");
    struct Case {
        const char* name;
        std::wstring text;
        int key;        // 0: type '7'; 'V': Ctrl+V
        std::wstring want;
    };
    const Case cases[] = {
        {"a digit replaces the amount", L"35.000", 0, L"7"},
        {"an amount with its label", L"Rp 35.000", 0, L"7"},
        {"a negative count", L"-2", 0, L"7"},
        {"backspace clears it", L"35.000", vk::Back, L""},
        {"delete clears it", L"35.000", vk::Delete, L""},
        {"a paste replaces it", L"35.000", 'V', L"20.000"},
        {"a caret key keeps it and ends the selection", L"35.000", vk::Left, L"35.000"},
        {"a name is not selected", L"Budi", 0, L"Budi7"},
        {"a date is not selected", L"2026-11-09", 0, L"2026-11-097"},
    };
    for (const Case& c : cases) {
        TextInput in = withText(c.text, c.text.size());
        in.focused = true;
        if (c.key == 0) in.insertChar(L'7');
        else in.onKey(c.key, c.key == 'V');
        EXPECT_EQ(in.text, c.want) << c.name;
        EXPECT_FALSE(in.allSelected) << c.name;
    }
    // Only entering selects: a field that stays focused keeps adding digits.
    TextInput in = withText(L"35.000", 6);
    in.focused = true;
    in.insertChar(L'1');
    in.insertChar(L'2');
    EXPECT_EQ(in.text, L"12");
    // Leaving and entering again selects again; so does a press entering the field: a stock
    // of 12 clicked and typed over as 20 is 20, never 1220.
    in.focused = false;
    in.noticeFocus();
    in.focused = true;
    in.noticeFocus();
    EXPECT_TRUE(in.allSelected);
    in.focused = false;
    in.noticeFocus();
    in.pressAt(10);
    in.focused = true;
    in.insertChar(L'2');
    in.insertChar(L'0');
    EXPECT_EQ(in.text, L"20");
    // A press on the field while it has the focus puts the caret there instead.
    in.pressAt(10);
    EXPECT_FALSE(in.allSelected);
    EXPECT_GE(in.pressX, 0);
    // A press entering a field of other text leaves it to the widget to place the caret.
    TextInput name = withText(L"Kopi Susu", 9);
    name.pressAt(10);
    name.focused = true;
    name.noticeFocus();
    EXPECT_FALSE(name.allSelected);
    EXPECT_GE(name.pressX, 0);
}
