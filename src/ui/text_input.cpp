// TextInput editing: characters, editing keys and paste.
#include "ui/text_input.h"

#include "foundation/number_input.h"
#include "foundation/utf.h"
#include "platform/clipboard.h"
#include "platform/input.h"

namespace {

ClipboardReader& clipboardReader() {
    static ClipboardReader reader;
    return reader;
}

bool readClipboard(std::string& utf8) {
    const ClipboardReader& reader = clipboardReader();
    if (reader) return reader(utf8);
    return platform::getClipboardText(utf8);
}

} // namespace

void setClipboardReader(ClipboardReader reader) { clipboardReader() = std::move(reader); }

void TextInput::noticeFocus() {
    if (focused == wasFocused) return;
    wasFocused = focused;
    if (!focused) {
        allSelected = false;
        return;
    }
    // Any text a number reader would take, whatever its kind: "35.000", "Rp 35.000", "-2".
    // Entered by a press or by a key, the number is selected; a press on a field that is
    // already focused places the caret (the field widget lays it out).
    int64_t value = 0;
    const WholeNumberRules anyNumber{true, true, true, true, true};
    if (scanWholeNumber(text, anyNumber, value) == WholeNumberFault::None) {
        selectAll();
        pressX = -1;
    }
}

void TextInput::pressAt(float x) {
    pressX = x < 0 ? 0 : x;
    allSelected = false;
}

void TextInput::selectAll() {
    allSelected = !text.empty();
    caret = text.size();
}

namespace {

// A selected text goes when something replaces it.
void dropSelected(TextInput& in) {
    if (!in.allSelected) return;
    in.allSelected = false;
    in.text.clear();
    in.caret = 0;
}

} // namespace

void TextInput::insertChar(wchar_t ch) {
    noticeFocus();
    pressX = -1;  // typed before the press was laid out: the caret stays where it is
    if (static_cast<uint32_t>(ch) < 0x20) return;
    dropSelected(*this);
    // The owner may have replaced the text under the caret. The second half of a pair lands
    // right after its first half, so only an unpaired caret is moved off a pair's middle.
    if (caret > text.size()) caret = text.size();
    if (!(isLowSurrogate(ch) && caret > 0 && isHighSurrogate(text[caret - 1]))) caret = wholeCharCut(text, caret);
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(caret), ch);
    ++caret;
}

void TextInput::onKey(int virtualKey, bool ctrl) {
    namespace vk = platform::vk;
    noticeFocus();
    pressX = -1;
    if (allSelected) {
        if (virtualKey == vk::Back || virtualKey == vk::Delete) {
            dropSelected(*this);
            return;
        }
        if (virtualKey == vk::Home || virtualKey == vk::End || virtualKey == vk::Left || virtualKey == vk::Right)
            allSelected = false;
    }
    const size_t length = text.size();
    // Caret moves and deletions step over whole characters: a surrogate pair is never cut.
    // A caret the owner left beyond the text stays there until a key moves it.
    if (caret <= length) caret = wholeCharCut(text, caret);
    switch (virtualKey) {
    case vk::Back:
        if (caret > 0 && caret <= length) {
            const size_t from = prevCharStart(text, caret);
            text.erase(from, caret - from);
            caret = from;
        }
        break;
    case vk::Delete:
        if (caret < length) text.erase(caret, nextCharStart(text, caret) - caret);
        break;
    case vk::Home:
        caret = 0;
        break;
    case vk::End:
        caret = length;
        break;
    case vk::Left:
        if (caret > 0) caret = caret > length ? caret - 1 : prevCharStart(text, caret);
        break;
    case vk::Right:
        if (caret < length) caret = nextCharStart(text, caret);
        break;
    case 'A':
        if (ctrl) {
            allSelected = false;
            caret = length;
        }
        break;
    case 'V':
        if (ctrl) paste();
        break;
    default:
        break;
    }
}

void TextInput::paste() {
    noticeFocus();
    pressX = -1;
    std::string utf8;
    if (!readClipboard(utf8)) return;
    dropSelected(*this);
    std::wstring pasted = toWide(utf8);
    std::wstring kept;
    kept.reserve(pasted.size());
    // Line breaks and tabs would split a single-line value; everything else is the user's.
    for (wchar_t ch : pasted)
        if (ch != L'\r' && ch != L'\n' && ch != L'\t') kept.push_back(ch);
    if (caret > text.size()) caret = text.size();
    caret = wholeCharCut(text, caret);
    text.insert(caret, kept);
    caret += kept.size();
}
