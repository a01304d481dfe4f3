// StockScreen input: pointer, keys, characters and the wheel. Handlers test only what the
// last frame drew; an open dialog takes every click and key of the page.
#include <algorithm>

#include "app/app.h"
#include "platform/input.h"
#include "screens/fnb/stock_screen.h"
#include "ui/renderer.h"

namespace {

// Sets only the animation target. `hand` is OR-ed, so calls can be chained over many rects and a
// later miss doesn't undo an earlier hit.
void hover(ButtonAnim& anim, const Rect& rect, Vec2 p, bool& hand) {
    const bool over = rect.contains(p);
    anim.hover.target = over ? 1.0f : 0.0f;
    hand = hand || over;
}

} // namespace

void StockScreen::onMouseMove(App&, Vec2 p) {
    bool hand = false;
    if (dialog != StockDialogNone) {
        // Each dialog kind owns two neighbouring animations, confirm then cancel: dialog value 1
        // uses entries 0 and 1, value 2 uses entries 2 and 3. The return below keeps the page's
        // own hover targets out of it while a dialog is open.
        const size_t first = size_t(dialog - 1) * 2;
        hover(dialogAnims[first], confirmRect, p, hand);
        hover(dialogAnims[first + 1], cancelRect, p, hand);
        setHandCursor(hand);
        return;
    }
    hover(refreshAnim, refreshRect, p, hand);
    hover(actionAnim, actionRect, p, hand);
    for (size_t i = 0; i < tabRects.size(); ++i) hover(tabAnims[i], tabRects[i], p, hand);
    // Row hits change only the cursor; they have no hover animation to drive.
    for (const auto& hits : rowHits)
        for (const StockRowHit& hit : hits) hand = hand || hit.rect.contains(p);
    setHandCursor(hand);
}

bool StockScreen::onMouseDown(App& app, Vec2 p) {
    if (dialog != StockDialogNone) {
        // The chips belong to the purchase order dialog alone, so their rects are tested only for
        // it. Row 0 picks the supplier and row 1 the goods, by index.
        if (dialog == StockDialogPurchaseOrder) {
            for (size_t i = 0; i < chipRects[0].size(); ++i)
                if (chipRects[0][i].contains(p)) {
                    pilihSupplierPo(int(i));
                    return true;
                }
            for (size_t i = 0; i < chipRects[1].size(); ++i)
                if (chipRects[1][i].contains(p)) {
                    pilihBarangPo(int(i));
                    return true;
                }
        }
        // Also bounds the rect test: with two fields, the third entry of dialogFieldRects is not
        // looked at.
        const int fields = dialog == StockDialogSupplier ? 3 : 2;
        for (int i = 0; i < fields; ++i)
            if (dialogFieldRects[size_t(i)].contains(p)) {
                TextInput* fields3 = dialog == StockDialogSupplier ? supplierFields.data()
                                     : dialog == StockDialogPurchaseOrder ? poFields.data()
                                                                          : opnameFields.data();
                fields3[i].pressAt(p.x);
                focusField(i);
                return true;
            }
        // Outside the box counts as cancel, while a click on an empty part of the box does
        // nothing. Either way the click is consumed, so the page below never sees it.
        if (confirmRect.contains(p))
            kirimDialog(app);
        else if (cancelRect.contains(p) || !dialogBox.contains(p))
            tutupDialog();
        return true;
    }

    if (refreshRect.contains(p)) {
        muatStok(app);
        return true;
    }
    // One button with a meaning per tab: the supplier and purchase order tabs open their dialog
    // after the permission check, any other tab leaves for ScreenFnb without it.
    if (actionRect.contains(p)) {
        // A dialog that could only be refused at its end does not open.
        if (tab == StockTabSupplier) {
            if (mayChangeStock(app)) bukaDialogSupplier();
        } else if (tab == StockTabPurchaseOrder) {
            if (mayChangeStock(app)) bukaDialogPo();
        } else {
            app.navigate(ScreenFnb, 0);
        }
        return true;
    }
    for (size_t i = 0; i < tabRects.size(); ++i)
        if (tabRects[i].contains(p)) {
            tab = int(i);
            // The scroll position belonged to the previous tab's list, so the new one starts at
            // the top.
            scrollTarget = 0;
            return true;
        }
    // The index into rowHits is itself the action code that the switch below reads, so the
    // StockRow constants must match the order in which the rows' hits are stored.
    for (int action = 0; action < 4; ++action)
        for (const StockRowHit& hit : rowHits[size_t(action)]) {
            if (!hit.rect.contains(p)) continue;
            if (!mayChangeStock(app)) return true;  // refused before a delete is armed or a count opens
            switch (action) {
            case StockRowDeleteSupplier:
                hapusSupplier(app, hit.id);
                break;
            case StockRowReceivePo:
                terimaPo(app, hit.id);
                break;
            case StockRowDeletePo:
                hapusPo(app, hit.id);
                break;
            default:
                bukaDialogOpname(hit.id);
                break;
            }
            return true;
        }
    return false;
}

void StockScreen::onKeyDown(App& app, int key, bool ctrl, bool) {
    if (dialog == StockDialogNone) return;
    switch (key) {
    case platform::vk::Escape:
        tutupDialog();
        return;
    case platform::vk::Return:
        kirimDialog(app);
        return;
    case platform::vk::Tab:
        // Wraps to the first field after the last: 2 goes to 0 with three fields, 1 goes to 0 with
        // two. Shift is ignored, so Tab only moves forward.
        if (dialog == StockDialogSupplier)
            focusField((supplierFocus + 1) % 3);
        else
            focusField(((dialog == StockDialogPurchaseOrder ? poFocus : opnameFocus) + 1) % 2);
        return;
    default:
        if (TextInput* field = focusedField()) field->onKey(key, ctrl);
        return;
    }
}

void StockScreen::onChar(App&, wchar_t c) {
    // Return, Tab and Backspace can also arrive as characters below 32; they are handled as keys,
    // and must not end up in the text.
    if (c < 32) return;
    TextInput* field = focusedField();
    if (!field) return;
    field->insertChar(c);
}

// With a list of 900 and a view of 600 the target stays within 0 to 300, so 250 plus a delta of
// 120 stops at 300. The inner max keeps the upper bound from going below zero, which std::clamp
// does not allow.
void StockScreen::onWheel(App&, float delta) {
    if (dialog != StockDialogNone) return;
    // Held to what the last frame could scroll, so a short list never moves and comes back.
    scrollTarget = std::clamp(scrollTarget + delta, 0.0f, std::max(0.0f, listHeight - visibleHeight));
}

// An open dialog is enough, even with no field focused; otherwise a focus flag left set in one of
// the three field groups still counts.
bool StockScreen::capturesKeyboard() const {
    if (dialog != StockDialogNone) return true;
    for (const TextInput& f : supplierFields)
        if (f.focused) return true;
    for (const TextInput& f : poFields)
        if (f.focused) return true;
    for (const TextInput& f : opnameFields)
        if (f.focused) return true;
    return false;
}
