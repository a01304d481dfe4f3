// FnbScreen input: pointer, keys, characters and the wheel. Handlers test only what the last
// frame drew. The QR modal, then an open form, then the page decide a click; while the
// modal or a form is open every click, key and character belongs to it.
//
// Index
//   onMouseDown ......... clickQrModal, clickForm, clickPage, rowAction, toggleKitchen
//   onKeyDown, onChar ... modal, forms (Tab order), search field
//   onWheel, onMouseMove
#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "platform/input.h"
#include "screens/fnb/fnb_screen.h"
#include "ui/renderer.h"

namespace {


// Writes the hover target on a miss as well as on a hit, so a button the pointer has left goes
// back to rest. Callers therefore join the results with |=, which evaluates every call; a
// short-circuiting || would leave later buttons lit.
bool over(ButtonAnim& anim, const Rect& rect, Vec2 p) {
    const bool inside = rect.contains(p);
    anim.hover.target = inside ? 1.0f : 0.0f;
    return inside;
}

} // namespace

// ---- Pointer ----------------------------------------------------------------------------

bool FnbScreen::onMouseDown(App& app, Vec2 p) {
    if (qr.qrModalOpen) return clickQrModal(app, p);
    if (forms.isOpen()) return clickForm(app, p);
    return clickPage(app, p);
}

// Reports the press as handled even when it hits nothing, so a press beside the modal neither
// closes it nor reaches the page underneath.
bool FnbScreen::clickQrModal(App& app, Vec2 p) {
    if (hits.qrClose.contains(p)) {
        qr.qrModalOpen = false;
    } else if (hits.qrPng.contains(p)) {
        qr.simpanQrPng(app);
    } else if (hits.qrPrint.contains(p)) {
        qr.cetakQr(app);
    } else if (hits.qrCopy.contains(p)) {
        qr.salinLinkQr(app);
    } else {
        // The chip's position in the drawn list is the index handed to mintaTokenQr, so both must
        // follow the same order. The loop ends at the first hit, and one press asks for one token.
        for (size_t i = 0; i < hits.qrTargets.size(); ++i)
            if (hits.qrTargets[i].contains(p)) {
                qr.mintaTokenQr(app, int(i));
                break;
            }
    }
    return true;
}

// Cancel and submit are tested first because they exist in every mode; the remaining tests depend
// on editorMode.
bool FnbScreen::clickForm(App& app, Vec2 p) {
    const int mode = forms.editorMode;
    if (hits.batal.contains(p)) {
        forms.tutupEditor();
        return true;
    }
    if (hits.simpan.contains(p)) {
        forms.kirimForm(app);
        return true;
    }
    // A press on a field focuses it with the caret where it landed.
    if (mode == FnbEditorAdd || mode == FnbEditorEdit) {
        // Bounded by both lists: the rectangles date from the last drawn frame, while the inputs
        // belong to the form as it is now.
        for (size_t i = 0; i < hits.itemFields.size() && i < forms.editorInputs.size(); ++i)
            if (hits.itemFields[i].contains(p)) {
                forms.editorInputs[i].pressAt(p.x);
                forms.editorFocus = int(i);
                // editorFocus decides which input receives keys, and the focused flags must agree
                // with it, so the flag of every other input is cleared here.
                for (size_t k = 0; k < forms.editorInputs.size(); ++k) forms.editorInputs[k].focused = k == i;
                return true;
            }
    } else {
        // The stock and sale forms have two focus positions: 0 is the quantity in editorInputs[0],
        // 1 is the cash field of a sale or the note of a stock form.
        if (hits.qtyField.contains(p)) {
            if (!forms.editorInputs.empty()) forms.editorInputs[0].pressAt(p.x);
            focusFormInput(0);
            return true;
        }
        // Picks the rectangle by mode, and the next test picks the input by the same mode, so the
        // caret lands in the field that was pressed.
        const Rect second = mode == FnbEditorSale ? hits.cashField : hits.noteField;
        if (second.contains(p)) {
            (mode == FnbEditorSale ? forms.cashInput : forms.noteInput).pressAt(p.x);
            focusFormInput(1);
            return true;
        }
    }
    if (mode == FnbEditorSale) {
        for (int i = 0; i < kFnbCashChipCount; ++i)
            if (hits.cashChips[size_t(i)].contains(p)) {
                forms.pilihUangCepat(i);
                return true;
            }
        for (size_t i = 0; i < hits.paymentChips.size(); ++i)
            if (hits.paymentChips[i].contains(p)) {
                forms.pilihMetodeBayar(int(i));
                return true;
            }
    }
    // The mode is checked along with the rectangle: deleting makes sense only for an existing
    // item, not for one still being added.
    if (mode == FnbEditorEdit && hits.hapusMenu.contains(p)) {
        forms.hapusMenu(app);
        return true;
    }
    if (mode == FnbEditorAdd || mode == FnbEditorEdit) {
        if (hits.photo.contains(p))
            forms.pilihFoto(app);
        else if (hits.photoHapus.contains(p))
            forms.hapusFoto();
    }
    // A press between the controls is swallowed too, which keeps the page behind the form from
    // reacting.
    return true;
}

// Any press outside the search field takes its focus away, even one that hits nothing and returns
// false.
bool FnbScreen::clickPage(App& app, Vec2 p) {
    if (hits.search.contains(p)) {
        search.focused = true;
        return true;
    }
    search.focused = false;
    for (int i = 0; i < kFnbCategoryCount; ++i)
        if (hits.categories[size_t(i)].contains(p)) {
            categoryFilter = i;
            // Another filter shows another set of rows, so the old scroll position no longer means
            // anything; sorting resets it for the same reason.
            scrollTarget = 0;
            return true;
        }
    for (int i = 0; i < kFnbSortCount; ++i)
        if (hits.sorts[size_t(i)].contains(p)) {
            sortMode = i;
            scrollTarget = 0;
            return true;
        }
    if (hits.refresh.contains(p)) {
        data.muatMenu(app);
        return true;
    }
    if (hits.kitchen.contains(p)) {
        toggleKitchen(app);
        return true;
    }
    if (hits.tambah.contains(p)) {
        // Id 0 opens the editor for a new item, where rowAction passes the id of an existing one.
        // The press counts as handled even when izinUbah refuses.
        if (data.izinUbah(app)) forms.bukaEditorMenu(0);
        return true;
    }
    if (hits.generateQr.contains(p)) {
        qr.muatDaftarTv(app);
        return true;
    }
    for (const FnbRowAction& action : rowActions)
        if (action.rect.contains(p)) {
            // A copy: the action may reload the list the rows were drawn from.
            const FnbRowAction chosen = action;
            rowAction(app, chosen);
            return true;
        }
    return false;
}

// Loads the queue only on opening, outside demo mode and with no request pending. Opening, closing
// and reopening quickly thus starts one request, not two.
void FnbScreen::toggleKitchen(App& app) {
    kitchenOpen = !kitchenOpen;
    scrollTarget = 0;
    if (kitchenOpen && !fnbDemoMode(app) && !data.qrOrdersRequest) data.muatAntrean(app);
}

// The one permission check here covers every kind of row action, so a new case needs none of its
// own. An unknown kind does nothing.
void FnbScreen::rowAction(App& app, const FnbRowAction& action) {
    if (!data.izinUbah(app)) return;
    switch (action.kind) {
    case FnbRowEdit: forms.bukaEditorMenu(action.id); break;
    case FnbRowStockIn: forms.bukaStokMasuk(action.id); break;
    case FnbRowDelete: data.hapusBaris(app, action.id); break;
    case FnbRowSell: forms.bukaJual(action.id); break;
    case FnbRowStockCount: forms.bukaOpname(action.id); break;
    case FnbRowStage:
        // One write at a time: a stage click while the last one is still out is dropped.
        if (!fnbDemoMode(app) && data.writeInFlight()) return;
        data.prosesPesananQr(app, action.id);
        break;
    default: break;
    }
}

// Only for the two-field forms. It writes all three flags each time, so no stale one survives:
// index 1 in a sale gives quantity false, cash true, note false.
void FnbScreen::focusFormInput(int index) {
    forms.editorFocus = index;
    if (!forms.editorInputs.empty()) forms.editorInputs[0].focused = index == 0;
    forms.cashInput.focused = forms.editorMode == FnbEditorSale && index == 1;
    forms.noteInput.focused = forms.editorMode != FnbEditorSale && index == 1;
}

// Chooses by editorMode and editorFocus, not by the focused flags. The pointer may lead into
// editorInputs, so use it at once and don't keep it across a change of that list. Null means that
// no input takes the key.
TextInput* FnbScreen::focusedFormInput() {
    switch (forms.editorMode) {
    case FnbEditorStockIn:
    case FnbEditorStockCount:
        if (forms.editorFocus == 1) return &forms.noteInput;
        return forms.editorInputs.empty() ? nullptr : &forms.editorInputs[0];
    case FnbEditorSale:
        if (forms.editorFocus == 1) return &forms.cashInput;
        return forms.editorInputs.empty() ? nullptr : &forms.editorInputs[0];
    case FnbEditorAdd:
    case FnbEditorEdit:
        if (forms.editorFocus >= 0 && size_t(forms.editorFocus) < forms.editorInputs.size())
            return &forms.editorInputs[size_t(forms.editorFocus)];
        return nullptr;
    default: return nullptr;
    }
}

void FnbScreen::onMouseMove(App&, Vec2 p) {
    bool hand = false;
    hand |= over(anims.refresh, hits.refresh, p);
    hand |= over(anims.tambah, hits.tambah, p);
    hand |= over(anims.kitchen, hits.kitchen, p);
    hand |= over(anims.generateQr, hits.generateQr, p);
    for (int i = 0; i < kFnbCategoryCount; ++i) hand |= over(anims.categories[size_t(i)], hits.categories[size_t(i)], p);
    for (int i = 0; i < kFnbSortCount; ++i) hand |= over(anims.sorts[size_t(i)], hits.sorts[size_t(i)], p);
    // A closed form or modal passes an empty Rect, so rectangles left from an earlier frame cannot
    // light up and the animations run back.
    const bool formOpen = forms.isOpen();
    hand |= over(anims.simpan, formOpen ? hits.simpan : Rect(), p);
    hand |= over(anims.batal, formOpen ? hits.batal : Rect(), p);
    hand |= over(anims.hapusMenu, formOpen ? hits.hapusMenu : Rect(), p);
    hand |= over(anims.photo, formOpen ? hits.photo : Rect(), p);
    hand |= over(anims.photoHapus, formOpen ? hits.photoHapus : Rect(), p);
    const bool modal = qr.qrModalOpen;
    hand |= over(anims.qrPng, modal ? hits.qrPng : Rect(), p);
    hand |= over(anims.qrPrint, modal ? hits.qrPrint : Rect(), p);
    hand |= over(anims.qrCopy, modal ? hits.qrCopy : Rect(), p);
    hand |= over(anims.qrClose, modal ? hits.qrClose : Rect(), p);
    if (modal)
        for (const Rect& chip : hits.qrTargets) hand |= chip.contains(p);

    hoveredAction = -1;
    // The test comes before the decrement, so the unsigned index ends at 0 and an empty list is
    // skipped.
    for (size_t i = rowActions.size(); i-- > 0;)
        if (rowActions[i].rect.contains(p)) {
            hoveredAction = int(i);
            break;
        }
    // A row action shows the hand only while the page would receive the click; hoveredAction
    // itself is set regardless.
    hand |= hoveredAction >= 0 && !modal && !formOpen;
    // The platform is called only when the cursor changes, not on every move.
    if (hand != handCursor_) {
        handCursor_ = hand;
        setHandCursor(hand);
    }
}

void FnbScreen::onWheel(App&, float delta) {
    if (forms.isOpen() || qr.qrModalOpen) return;
    scrollTarget += delta;
}

// ---- Keys and characters ----------------------------------------------------------------

void FnbScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) {
    if (qr.qrModalOpen) {
        // Escape is the modal's only key; the rest are dropped so that they don't reach a form or
        // the search field.
        if (virtualKey == platform::vk::Escape) qr.qrModalOpen = false;
        return;
    }
    if (forms.isOpen()) {
        const int mode = forms.editorMode;
        if (virtualKey == platform::vk::Escape) {
            forms.tutupEditor();
        } else if (virtualKey == platform::vk::Return) {
            forms.kirimForm(app);
        } else if (virtualKey == platform::vk::Tab) {
            if (mode == FnbEditorAdd || mode == FnbEditorEdit) {
                const int n = int(forms.editorInputs.size());
                if (n > 0) {
                    // Stepping back is adding n - 1, which avoids a negative remainder. With n = 5
                    // and focus 0, Shift+Tab gives (0 + 4) % 5 = 4. The inner modulo first brings
                    // a focus of -1 into range, as 4.
                    const int step = shift ? n - 1 : 1;
                    forms.editorFocus = ((forms.editorFocus % n + n) % n + step) % n;
                    for (int i = 0; i < n; ++i) forms.editorInputs[size_t(i)].focused = i == forms.editorFocus;
                }
            } else {
                // With two positions, forward and back lead to the same field, so shift is not
                // consulted.
                focusFormInput((forms.editorFocus + 1) % 2);
            }
        } else if (TextInput* input = focusedFormInput()) {
            input->onKey(virtualKey, ctrl);
        }
        return;
    }
    if (search.focused) {
        if (virtualKey == platform::vk::Escape) {
            search.text.clear();
            search.caret = 0;
            search.focused = false;
            return;
        }
        search.onKey(virtualKey, ctrl);
        scrollTarget = 0;
    }
}

void FnbScreen::onChar(App&, wchar_t ch) {
    // Backspace, Tab, Enter and Escape have codes below 32; they are handled as keys and must not
    // be inserted as text.
    if (uint32_t(ch) < 32) return;
    if (forms.isOpen()) {
        if (TextInput* input = focusedFormInput()) input->insertChar(ch);
        return;
    }
    if (qr.qrModalOpen) return;
    if (search.focused) {
        // The caret is limited to the text length first, because inserting beyond the end would be
        // out of range.
        search.caret = std::min(search.caret, search.text.size());
        search.insertChar(ch);
        scrollTarget = 0;
    }
}
