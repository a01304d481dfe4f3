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
    bool allSelected = false;  // the whole text is selected: the next character or paste replaces it
    bool wasFocused = false;   // `focused` as last seen, to notice the field being entered
    float pressX = -1;         // a press to place the caret at, in window x; < 0 = none pending

    // Member-wise copy and move: a move takes the two strings and copies the rest, which is
    // how screens replace a field with a freshly made one.

    // Entering a field: when `focused` turns on, a field that holds a number (a pre-filled
    // amount, count or minutes) gets the whole number selected, so the first typed digit
    // replaces it instead of joining it, whether a key or a press entered it (the press is
    // dropped). A press on a field already focused, or entering one that holds other text,
    // puts the caret where it landed. Every editing call and drawTextField notice the change
    // themselves; owners just set `focused`.
    void noticeFocus();
    // A press on the field at window x: drawTextField puts the caret at the nearest
    // character boundary (it knows the text's layout) and drops the selection.
    void pressAt(float x);
    // Selects the whole text (nothing when it is empty); the caret goes to the end.
    void selectAll();

    // Inserts one character at the caret, or in place of a selected text; control
    // characters (below U+0020) are ignored.
    void insertChar(wchar_t ch);
    // Backspace, Delete (both clear a selected text), Home, End, Left, Right (drop the
    // selection); Ctrl+A moves to the end; Ctrl+V pastes. Every other key does nothing.
    void onKey(int virtualKey, bool ctrl);
    // Inserts the clipboard's text at the caret (or in place of a selected text) without
    // CR, LF and TAB (other control characters stay). Nothing happens when the clipboard
    // cannot be read.
    void paste();
};

// Reads the clipboard as UTF-8; false when it cannot be opened. Starts as the desktop
// clipboard (platform::getClipboardText).
using ClipboardReader = std::function<bool(std::string& utf8)>;
// Installs a reader; an empty one restores the desktop clipboard.
void setClipboardReader(ClipboardReader reader);
