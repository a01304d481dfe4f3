// ListScreen input: hover and cursor, the click dispatcher (an open modal, then the form,
// then the page), keys, characters and the wheel. Every test is against the rectangles the
// last frame drew; a zero rectangle is a control that is not shown and never hits.
//
// Index: onMouseMove · onMouseDown (modal, form, page, row actions) · onMouseUp · onKeyDown ·
//        onChar · onWheel · capturesKeyboard
#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/printing.h"
#include "foundation/shop_rights.h"
#include "screens/admin/list_screen.h"

namespace {

// Windows virtual-key codes, compared with vk in onKeyDown.
constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;

bool hits(const Rect& r, Vec2 p) { return !r.isEmpty() && r.contains(p); }

// Sets the animation's target, not its current value, and adds this control to the running "show
// the hand" answer without ever clearing it.
void hoverTo(ButtonAnim& a, const Rect& r, Vec2 p, bool& any) {
    const bool in = hits(r, p);
    a.hover.target = in ? 1.0f : 0.0f;
    any = any || in;
}

// An exact, case-sensitive match; other text, the empty string included, counts as off.
bool isOnFlag(const std::wstring& v) { return v == L"1" || v == L"ya" || v == L"on" || v == L"true"; }

// Gives focus to one input and takes it from the rest; an index outside the list, such as -1,
// clears them all.
void focusOnly(std::vector<TextInput>& inputs, int index) {
    for (size_t j = 0; j < inputs.size(); ++j) inputs[j].focused = static_cast<int>(j) == index;
}

} // namespace

// ---- onMouseMove --------------------------------------------------------------------------

void ListScreen::onMouseMove(App& app, Vec2 p) {
    if (dateRangeOn && !formOpen && modal == ModalNone) dateRange.onMouseMove(p);
    // A dialog owned by the extension gets the movement to itself, so none of the hover targets
    // below change meanwhile.
    if (modal != ModalNone && extension && extension->ownsModal(modal)) {
        extension->onMouseMove(*this, app, p);
        return;
    }
    bool hand = false;
    // While a modal or the form is open only its own controls react.
    const bool page = modal == ModalNone && !formOpen;
    // Page controls are tested against this empty rectangle while something covers them. That also
    // sends their hover targets back to 0, so a button does not stay lit beneath a dialog.
    const Rect none;
    hoverTo(refreshAnim, page ? refreshRect : none, p, hand);
    hoverTo(addAnim, page ? addRect : none, p, hand);
    hoverTo(headerActionAnim, page ? headerActionRect : none, p, hand);
    hoverTo(scanAnim, page ? scanRect : none, p, hand);
    hoverTo(csvAnim, page ? csvRect : none, p, hand);
    // Needs no page test: save, cancel, delete and test belong to the form or a dialog, and
    // clearModalView zeroes their rectangles.
    hoverTo(saveAnim, saveRect, p, hand);
    // The dialogs draw their save button with modalSaveAnim and the form uses saveAnim, yet both
    // share saveRect, so one hit test feeds both.
    modalSaveAnim.hover.target = saveAnim.hover.target;
    hoverTo(cancelAnim, cancelRect, p, hand);
    hoverTo(deleteAnim, deleteRect, p, hand);
    hoverTo(testAnim, testRect, p, hand);
    // The two lists can differ in length, so the loop stops at the shorter.
    for (size_t i = 0; i < chipRects.size() && i < chipAnims.size(); ++i)
        hoverTo(chipAnims[i], page ? chipRects[i] : none, p, hand);
    for (int i = 0; i < 3; ++i) hoverTo(sortAnims[i], page ? sortRects[i] : none, p, hand);
    hoverAction = -1;
    if (page)
        for (size_t i = 0; i < rowActions.size(); ++i)
            if (hits(rowActions[i].rect, p)) hoverAction = static_cast<int>(i);
    if (hoverAction >= 0) hand = true;
    // The booking status dialog highlights the choice at this index when it is next drawn; -1
    // means none.
    modalHover = -1;
    for (size_t i = 0; i < modalRects.size(); ++i)
        if (hits(modalRects[i], p)) modalHover = static_cast<int>(i);
    if (modalHover >= 0) hand = true;
    // These chips have no hover animation of their own here; they only affect the cursor.
    for (const std::vector<Rect>* list : {&paketChipRects, &kategoriChipRects, &voucherChipRects, &unitChipRects})
        for (const Rect& r : *list) hand = hand || hits(r, p);
    for (const Rect& r : photoRects) hand = hand || hits(r, p);
    wantsHand = hand;
    setHandCursor(hand);
}

// ---- onMouseDown --------------------------------------------------------------------------

bool ListScreen::onMouseDown(App& app, Vec2 p) {
    if (modal != ModalNone) return onModalMouseDown(app, p);
    if (formOpen) return onFormMouseDown(app, p);
    return onPageMouseDown(app, p);
}

bool ListScreen::onModalMouseDown(App& app, Vec2 p) {
    if (extension && extension->ownsModal(modal)) {
        extension->onMouseDown(*this, app, p);
        return true;
    }
    // Tested ahead of the switch because the dialogs drawn by drawModalPanel share this one cancel
    // rectangle.
    if (hits(cancelRect, p)) {
        modal = ModalNone;
        return true;
    }
    switch (modal) {
    case ModalTopUp:
        if (hits(saveRect, p)) {
            topUpSaldo(app, formId);
            return true;
        }
        // Chips are recorded in package order, so the position of a rectangle is the package
        // index. Fewer rectangles than packages is normal, since drawing stops after two rows.
        for (size_t l = 0; l < paketChipRects.size() && l < paketOptions.size(); ++l)
            if (hits(paketChipRects[l], p)) {
                pilihPaketTopUp(static_cast<int>(l));
                return true;
            }
        break;
    case ModalBookingStatus:
        // In this dialog modalRects holds the six status choices, not inputs. Choice k sends
        // bookingStatusKeys[k], so those keys must follow the label order in drawModalPanel.
        for (size_t k = 0; k < modalRects.size() && k < 6; ++k)
            if (hits(modalRects[k], p)) {
                ubahStatusBooking(app, formId, bookingStatusKeys[k]);
                return true;
            }
        // Returns here so that the input-focus loop below never treats a status choice as a text
        // box.
        return true;
    case ModalKoreksi:
        if (hits(saveRect, p)) koreksiSaldo(app, formId);
        break;
    case ModalPembayaran:
        if (hits(saveRect, p)) catatPembayaran(app, formId);
        break;
    case ModalFotoUnit:
        if (actionRequest) return true;  // one photo request at a time
        // Rectangle m uploads or replaces and rectangle m + 3 removes, both for slot m + 1: a hit
        // on photoRects[4] removes the photo in slot 2. An empty slot has a zero remove rectangle
        // and cannot be hit there.
        for (int m = 0; m < 3; ++m) {
            if (hits(photoRects[m], p)) {
                std::string base64;
                std::wstring error;
                // The dialog closes once an image has been read and sent. On failure it stays
                // open, with a toast if there is an error text.
                if (pickImageBase64(0, L"Pilih Foto Unit GameKoper / Sewa", base64, error)) {
                    JsonValue body = JsonValue::makeObject();
                    body.set("id", JsonValue(static_cast<long long>(formId)));
                    body.set("slot", JsonValue(static_cast<long long>(m + 1)));
                    body.set("photo_base64", JsonValue(base64));
                    actionRequest = apiPost("booking.php", {paramAction("unit_upload_foto")}, body, app.session.token);
                    modal = ModalNone;
                } else if (!error.empty()) {
                    app.toast(error, true);
                }
                return true;
            }
            // Removal is sent at once, with no second click asked for.
            if (hits(photoRects[m + 3], p)) {
                JsonValue body = JsonValue::makeObject();
                body.set("id", JsonValue(static_cast<long long>(formId)));
                body.set("slot", JsonValue(static_cast<long long>(m + 1)));
                actionRequest = apiPost("booking.php", {paramAction("unit_remove_foto")}, body, app.session.token);
                modal = ModalNone;
                return true;
            }
        }
        return true;
    default: break;
    }
    // Pairs rectangles with inputs by position. modalFocus is what counts afterwards, because
    // drawing sets each input's focused flag from it again.
    for (size_t m = 0; m < modalRects.size() && m < modalInputs.size(); ++m)
        if (hits(modalRects[m], p)) {
            modalFocus = static_cast<int>(m);
            modalInputs[m].pressAt(p.x);
            focusOnly(modalInputs, modalFocus);
            break;
        }
    return true;
}

bool ListScreen::onFormMouseDown(App& app, Vec2 p) {
    // The eye is tested before the input boxes, so clicking it toggles the mask and leaves focus
    // and caret where they were.
    for (size_t i = 0; i < formRevealRects.size() && i < formInputs.size(); ++i)
        if (hits(formRevealRects[i], p)) {
            formInputs[i].reveal = !formInputs[i].reveal;
            return true;
        }
    if (hits(cancelRect, p)) {
        tutupForm();
        return true;
    }
    if (hits(saveRect, p)) {
        simpanForm(app);
        return true;
    }
    for (size_t k = 0; k < kategoriChipRects.size() && k < kategoriOptions.size(); ++k)
        if (hits(kategoriChipRects[k], p)) {
            pilihKategori(static_cast<int>(k));
            return true;
        }
    if (std::wstring(modul().title) == L"Voucher" && formInputs.size() >= 2)
        for (size_t k = 0; k < voucherChipRects.size() && k < 4; ++k)
            if (hits(voucherChipRects[k], p)) {
                // pilihTipeVoucher counts from 1, hence the added one.
                pilihTipeVoucher(static_cast<int>(k) + 1);
                return true;
            }
    // The index goes through unchanged because rectangle 0 is the "no balance" chip, which
    // pilihSaldoAwal also takes as 0.
    if (moduleKind == ModuleMember)
        for (size_t k = 0; k < paketChipRects.size(); ++k)
            if (hits(paketChipRects[k], p)) {
                pilihSaldoAwal(static_cast<int>(k));
                return true;
            }
    // unitChipRects holds units or TVs, whichever list was drawn; pilihUnitBooking decides between
    // them by the same bookingTakeHome() test.
    if (moduleKind == ModuleBooking)
        for (size_t k = 0; k < unitChipRects.size(); ++k)
            if (hits(unitChipRects[k], p)) {
                pilihUnitBooking(static_cast<int>(k));
                return true;
            }
    // The first hit merely arms the delete; tekanHapusForm tells the two presses apart.
    if (formMode == 2 && hits(deleteRect, p)) {
        tekanHapusForm(app);
        return true;
    }
    // formInputRects keeps one entry per field so that its indexes match formInputs. Fields drawn
    // as chips have an empty entry and are passed over.
    for (size_t m = 0; m < formInputRects.size() && m < formInputs.size(); ++m)
        if (formInputRects[m].w > 0 && hits(formInputRects[m], p)) {
            formFocus = static_cast<int>(m);
            formInputs[m].pressAt(p.x);
            focusOnly(formInputs, formFocus);
            break;
        }
    return true;
}

// Checks controls in a fixed order and stops at the first that takes the click. A click on nothing
// still drops the focus of the date filter and the search box, then returns false.
bool ListScreen::onPageMouseDown(App& app, Vec2 p) {
    const ModuleDef& def = modul();
    if (dateRangeOn) {
        bool inFilter = hits(dateRange.fromRect, p) || hits(dateRange.toRect, p) || hits(dateRange.applyRect, p);
        for (const Rect& r : dateRange.presetRect) inFilter = inFilter || hits(r, p);
        if (inFilter) {
            // "Terapkan" goes straight to the check: the filter's own apply would swap a
            // mistyped date into the other field before the page could refuse it.
            if (hits(dateRange.applyRect, p)) terapkanTanggal(app);
            else if (dateRange.onMouseDown(p)) terapkanTanggal(app);
            return true;
        }
        // onKeyDown and onChar send input to the filter while its focus is 0 or more, so a click
        // elsewhere has to release it.
        dateRange.focus = -1;
        dateRange.from.focused = dateRange.to.focused = false;
    }
    if (hits(searchRect, p)) {
        search.focused = true;
        search.caret = search.text.size();
        // Kept in step with search.focused, because capturesKeyboard reports this flag.
        searchActive = true;
        return true;
    }
    // Leaving the search box keeps its text, and the same click goes on to whatever lies under it.
    if (search.focused) {
        search.focused = false;
        searchActive = false;
    }
    if (hits(refreshRect, p)) {
        muatData(app);
        return true;
    }
    if (hits(csvRect, p)) {
        eksporCsv(app);
        return true;
    }
    for (size_t m = 0; m < chipRects.size(); ++m)
        if (hits(chipRects[m], p)) {
            chipIndex = static_cast<int>(m);
            // Another chip can show a shorter list, so the view returns to the top; changing the
            // sort does the same.
            scrollTarget = 0;
            return true;
        }
    for (int i = 0; i < 3; ++i)
        if (hits(sortRects[i], p)) {
            sortMode = i;
            scrollTarget = 0;
            return true;
        }
    // Without a create action the click falls through to the checks below.
    if (hits(addRect, p) && def.createAction && *def.createAction) {
        bukaForm(app, 0);
        return true;
    }
    const std::string_view endpoint = def.endpoint;
    // The scan button works for the tuya.php module alone, and the scan itself is left to the
    // extension.
    if (hits(scanRect, p) && endpoint == "tuya.php") {
        if (extension) extension->onScan(*this, app);
        return true;
    }
    // The meaning depends on the endpoint: marking notifications read, or the extension's own
    // action. Elsewhere the click is taken without effect.
    if (hits(headerActionRect, p)) {
        if (endpoint == "notifications.php")
            actionRequest = apiPost("notifications.php", {paramAction("mark_all_read")}, JsonValue::makeObject(),
                                    app.session.token);
        else if (endpoint == "tuya.php" && extension)
            extension->onHeaderAction(*this, app);
        return true;
    }
    // Each pill was recorded with the part the table's clip showed, so one scrolled under
    // the toolbar is never hit.
    for (const RowActionHit& hit : rowActions)
        if (hits(hit.rect, p)) {
            runRowAction(app, hit);
            return true;
        }
    return false;
}

// Maps a table pill to its action. Several of these open a dialog, whose later clicks find the row
// through formId.
void ListScreen::runRowAction(App& app, const RowActionHit& hit) {
    switch (hit.action) {
    case RowEdit: bukaForm(app, hit.rowId); break;
    case RowDelete: tekanHapusBaris(app, hit.rowId); break;
    case RowPlug: {
        bool on = false;
        for (const ListRow& row : rows)
            if (row.id == hit.rowId) on = isOnFlag(row.extras[1]);
        if (extension) extension->onPlugSwitch(*this, app, hit.rowId, !on);
        break;
    }
    case RowMakeMember:
    case RowProses:
    case RowTolak:
    case RowSelesai:
    // The five cases share one handler, which receives the action code to tell them apart.
    case RowOperatorActive: ubahStatus(app, hit.action, hit.rowId); break;
    case RowTopUp: bukaTopUp(app, hit.rowId); break;
    case RowBookingStatus: bukaStatusBooking(hit.rowId); break;
    case RowKoreksi: bukaKoreksi(hit.rowId); break;
    case RowBayar: bukaPembayaran(hit.rowId); break;
    case RowLinkQr:
        // Skipped while another action request is running, since its slot would otherwise be
        // overwritten.
        if (!actionRequest)
            actionRequest = apiGet("qr_menu.php", {paramAction("token"), {"type", "unit"},
                                                   {"id", std::to_string(hit.rowId)}},
                                   app.session.token);
        break;
    case RowFoto:
        modal = ModalFotoUnit;
        // Dialogs reuse formId for the row they act on; here it is the unit whose photos are drawn
        // and changed.
        formId = hit.rowId;
        modalError.clear();
        modalInputs.clear();  // the photo dialog has no inputs; an earlier dialog's must not take keys
        break;
    default: break;
    }
}

// ---- onMouseUp ----------------------------------------------------------------------------

void ListScreen::onMouseUp(App& app, Vec2 p) {
    // Passed on whether or not a dialog is open, so the extension also learns of a release outside
    // its dialogs.
    if (extension) extension->onMouseUp(*this, app, p);
}

// ---- onKeyDown ----------------------------------------------------------------------------

void ListScreen::onKeyDown(App& app, int vk, bool ctrl, bool shift) {
    if (dateRangeOn && dateRange.focus >= 0 && !formOpen && modal == ModalNone) {
        // Enter applies through the check, which swaps the two dates only when both are valid.
        if (vk == kVkReturn) terapkanTanggal(app);
        else dateRange.onKeyDown(vk);
        return;
    }
    auto cycle = [&](std::vector<TextInput>& inputs, int count, int& focus, bool form = false) {
        if (count <= 0) return;
        // A field drawn as choice chips has no text box: Tab passes it by.
        for (int step = 0; step < count; ++step) {
            // Wraps at both ends: of six fields, Tab on index 5 goes to 0 and Shift+Tab on 0 goes
            // to 5. Adding count first keeps the remainder from going negative. The loop makes at
            // most count steps, so it ends even if no field is typable.
            focus = shift ? (focus + count - 1) % count : (focus + 1) % count;
            if (!form || formFieldTypable(focus)) break;
        }
        focusOnly(inputs, focus);
    };
    if (modal != ModalNone) {
        if (extension && extension->ownsModal(modal)) {
            extension->onKeyDown(*this, app, vk, ctrl, shift);
            return;
        }
        if (vk == kVkEscape) {
            modal = ModalNone;
            return;
        }
        // The status dialog is worked by clicks, so apart from Escape it ignores keys whatever
        // modalInputs still holds.
        if (modal == ModalBookingStatus || modalInputs.empty()) return;
        const int n = static_cast<int>(modalInputs.size());
        // A dialog can open with fewer inputs than the last one had, so an index out of range goes
        // back to the first before it is used.
        if (modalFocus < 0 || modalFocus >= n) modalFocus = 0;
        if (vk == kVkTab) {
            cycle(modalInputs, n, modalFocus);
        } else if (vk == kVkReturn) {
            // Enter calls the same save methods as the dialog's save button, each taking the row
            // from formId.
            if (modal == ModalTopUp) topUpSaldo(app, formId);
            else if (modal == ModalKoreksi) koreksiSaldo(app, formId);
            else if (modal == ModalPembayaran) catatPembayaran(app, formId);
        } else {
            modalInputs[static_cast<size_t>(modalFocus)].onKey(vk, ctrl);
        }
        return;
    }
    if (formOpen) {
        const int n = std::min(modul().fieldCount, static_cast<int>(formInputs.size()));
        if (vk == kVkEscape) tutupForm();
        else if (vk == kVkReturn) simpanForm(app);
        else if (vk == kVkTab) cycle(formInputs, n, formFocus, true);
        else if (formFocus >= 0 && formFocus < n && formFieldTypable(formFocus))
            formInputs[static_cast<size_t>(formFocus)].onKey(vk, ctrl);
        return;
    }
    if (search.focused) {
        if (vk == kVkEscape) {
            // Escape clears the search as well as leaving it, unlike a click elsewhere, which
            // keeps the text.
            search.text.clear();
            search.caret = 0;
            search.focused = false;
            searchActive = false;
        } else if (vk == kVkBack) {
            // Backspace is the one editing key passed to the search box; arrows and the rest do
            // nothing there.
            search.onKey(vk, false);
        }
    }
}

// ---- onChar -------------------------------------------------------------------------------

void ListScreen::onChar(App& app, wchar_t c) {
    // Windows also delivers Backspace, Tab, Enter and Escape as characters 8, 9, 13 and 27.
    // onKeyDown has dealt with those, so letting them through would insert them as text.
    if (c < 32) return;
    if (dateRangeOn && dateRange.focus >= 0 && !formOpen && modal == ModalNone) {
        dateRange.onChar(c);
        return;
    }
    if (modal != ModalNone) {
        if (extension && extension->ownsModal(modal)) {
            extension->onChar(*this, app, c);
            return;
        }
        // The status dialog takes no text, and the focus index is checked because an input list
        // can be empty, as in the photo dialog.
        if (modal != ModalBookingStatus && modalFocus >= 0 && modalFocus < static_cast<int>(modalInputs.size()))
            modalInputs[static_cast<size_t>(modalFocus)].insertChar(c);
        return;
    }
    if (formOpen) {
        // formFieldTypable keeps typed characters out of chip fields, whose text must remain one
        // of the chip values.
        if (formFocus >= 0 && formFocus < std::min(modul().fieldCount, static_cast<int>(formInputs.size())) &&
            formFieldTypable(formFocus))
            formInputs[static_cast<size_t>(formFocus)].insertChar(c);
        return;
    }
    if (search.focused) {
        search.insertChar(c);
        // Each typed character can shrink the matches, so the list goes back to its top.
        scrollTarget = 0;
    }
}

// ---- onWheel ------------------------------------------------------------------------------

void ListScreen::onWheel(App& app, float delta) {
    if (modal != ModalNone) {
        if (extension && extension->ownsModal(modal)) extension->onWheel(*this, app, delta);
        // An open dialog swallows the wheel, so the page behind it does not scroll.
        return;
    }
    if (formOpen) return;
    scrollTarget += delta;  // the next frame clamps it to the table
}

// Tells the caller that keys belong to this screen: a form, a dialog, the search box or a date
// field is taking them.
bool ListScreen::capturesKeyboard() const {
    return formOpen || modal != ModalNone || searchActive || dateRange.focus >= 0;
}
