// The shift page's input: hover and clicks against the rectangles of the last frame, the
// wheel for the body, and keys and characters for the closing dialog. While the dialog is
// open it takes every click and key, and the wheel does nothing.
#include <algorithm>

#include "app/app.h"
#include "platform/input.h"
#include "screens/sales/shift_screen.h"
#include "ui/renderer.h"
#include "foundation/utf.h"

namespace {

namespace vk = platform::vk;

bool hits(const Rect& r, Vec2 p) { return !r.isEmpty() && r.contains(p); }

} // namespace

void ShiftScreen::onMouseMove(App&, Vec2 p) {
    bool over = false;
    auto hover = [&](ButtonAnim& anim, bool in) {
        anim.hover.target = in ? 1.0f : 0.0f;
        over = over || in;
    };
    hover(closeAnim, hits(closeRect, p));
    hover(dutyAnim, hits(dutyRect, p));
    hover(refreshAnim, hits(refreshRect, p));
    hover(printAnim, hits(printRect, p));
    hover(csvAnim, hits(csvRect, p));
    hover(cancelAnim, dialogOpen && hits(cancelRect, p));
    if (dialogOpen) {
        over = over || hits(submitRect, p);
        for (const Rect& q : quickRects) over = over || hits(q, p);
    }
    setHandCursor(over);
}

bool ShiftScreen::onMouseDown(App& app, Vec2 p) {
    if (dialogOpen) return onDialogMouseDown(app, p);
    if (hits(refreshRect, p))
        muatShift(app);
    else if (hits(printRect, p))
        cetakRekap(app);
    else if (hits(csvRect, p))
        eksporCsv(app);
    else if (hits(dutyRect, p))
        ubahJaga(app);
    else if (hits(closeRect, p))
        tekanTutupShift(app);
    else
        return false;
    return true;
}

void ShiftScreen::onKeyDown(App&, int virtualKey, bool ctrl, bool shift) {
    if (!dialogOpen) return;
    if (virtualKey == vk::Escape) {
        dialogOpen = false;
        return;
    }
    if (virtualKey == vk::Tab) {
        focusIndex = (focusIndex + (shift ? 3 : 1)) % 4;
        applyFocus();
        return;
    }
    TextInput& field = fieldAt(focusIndex);
    field.onKey(virtualKey, ctrl);
    // A paste into a cash field is held to the length an amount can have.
    if (focusIndex != 0 && field.text.size() > kShiftCashFieldChars) {
        field.text.resize(wholeCharCut(field.text, kShiftCashFieldChars));
        field.caret = std::min(field.caret, field.text.size());
    }
}

void ShiftScreen::onChar(App&, wchar_t ch) {
    if (!dialogOpen || ch < 32) return;
    TextInput& field = fieldAt(focusIndex);
    if (focusIndex != 0 && field.text.size() >= kShiftCashFieldChars) return;
    field.caret = std::min(field.caret, field.text.size());
    field.insertChar(ch);
}

void ShiftScreen::onWheel(App&, float delta) {
    if (!dialogOpen) scrollTarget += delta;
}
