// The state of one single-line text field: text, caret, focus, password masking and the
// little animation state drawTextField needs. Screens own one per field, feed it keys and
// characters while it has focus, and draw it every frame with drawTextField. It knows
// nothing of screens, mouse or layout; focus is a flag its owner sets.
//
// Key codes are Windows virtual-key numbers (platform::vk). Paste reads the desktop
// clipboard through a replaceable reader, so tests supply their own text.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "ui/ui_kit.h"

struct TextInput {
    std::wstring text;         // the value; no length limit of its own
    std::wstring placeholder;  // a hint the owner may keep; drawTextField does not draw it
    bool focused = false;      // set and cleared by the owner
    bool password = false;     // masked, with the reveal button
    bool reveal = false;       // a password field shown in clear; the owner toggles it
    size_t caret = 0;          // insertion index 0..length (inserting clamps it first)
    float blinkTime = 0;       // advanced by the field widget while focused
    float scrollX = 0;         // horizontal scroll of the text, eased by the field widget
    Spring focusAnim;          // follows `focused`
    Spring revealHover;        // the owner sets its target while the pointer is over the eye

    // Member-wise copy and move: a move takes the two strings and copies the rest, which is
    // how screens replace a field with a freshly made one.

    // Inserts one character at the caret; control characters (below U+0020) are ignored.
    void insertChar(wchar_t ch);
    // Backspace, Delete, Home, End, Left, Right; Ctrl+A moves to the end (there is no
    // selection); Ctrl+V pastes. Every other key does nothing.
    void onKey(int virtualKey, bool ctrl);
    // Inserts the clipboard's text at the caret without CR, LF and TAB (other control
    // characters stay). Nothing happens when the clipboard cannot be read.
    void paste();
};

// Reads the clipboard as UTF-8; false when it cannot be opened. Starts as the desktop
// clipboard (platform::getClipboardText).
using ClipboardReader = std::function<bool(std::string& utf8)>;
// Installs a reader; an empty one restores the desktop clipboard.
void setClipboardReader(ClipboardReader reader);
