// The unit dialogs' common ground: opening and closing, the routing of pointer and keys to
// the open dialog, the frame they share and where their parts sit. The start flow is
// tv_dialog_start.cpp, finish and pay tv_dialog_pay.cpp, F&B tv_dialog_fnb.cpp and the move
// tv_dialog_move.cpp.
//
// Index: layouts · cash reading · the frame · open and close · routing
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/format.h"
#include "platform/input.h"
#include "tv/payment_method_row.h"
#include "tv/rental_receipt.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"

namespace {

// Time for a dialog that opens from nothing; the start flow's change of step uses a shorter one.
constexpr float kOpenSeconds = 0.24f;

// An empty text counts as blank too, because all_of is true for an empty range. cashFieldAmount
// depends on that.
bool isBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; });
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------------------

Rect dialogPanel(float w, float h, float screenW, float screenH, float eased) {
    // Centres the panel and lets it rise into place: at eased 0 it sits 14 px too low, at 1
    // exactly in the middle. Everything placed from the panel moves along with it.
    return Rect((screenW - w) * 0.5f, (screenH - h) * 0.5f + (1 - eased) * 14, w, h);
}

Rect PackageListLayout::row(size_t i) const {
    const int col = static_cast<int>(i % static_cast<size_t>(columns));
    const int line = static_cast<int>(i / static_cast<size_t>(columns));
    return Rect(panel.x + 18 + col * (rowWidth + 10), rowsTop + line * 52.0f, rowWidth, 46);
}

// Depends on its arguments alone and keeps nothing. Drawing, hovering and pressing each call it,
// so they must pass the same count, kind and eased value to agree on where a row is.
PackageListLayout packageListLayout(size_t count, bool startList, float screenW, float screenH, float eased) {
    PackageListLayout l;
    l.columns = count > 4 ? 2 : 1;
    // Rounds up: 5 packages in 2 columns give (5 + 1) / 2 = 3 lines. An empty list still counts as
    // one line, which leaves room for the message shown in its place.
    l.rows = std::max<int>(1, static_cast<int>((count + l.columns - 1) / l.columns));
    const float w = std::min(count > 4 ? 560.0f : 480.0f, screenW - 80);
    // Five packages in the start list ask for 3 * 54 + 72 + 104 = 338 px. A low window caps the
    // height without shrinking the rows, so the last ones can fall outside the panel.
    const float h = std::min(l.rows * 54.0f + (startList ? 72.0f : 0.0f) + 104.0f, screenH - 28);
    l.panel = dialogPanel(w, h, screenW, screenH, eased);
    l.rowsTop = l.panel.y + 64;
    if (startList) {
        l.openBilling = Rect(l.panel.x + 18, l.panel.y + 64, w - 36, 58);
        // Moves the rows below the card: its 58 px and a gap of 10.
        l.rowsTop += 68;
    }
    // The 46 px are two side margins of 18 and the gap of 10 between the columns, so a panel of
    // 560 gives rows of 257.
    l.rowWidth = l.columns == 1 ? w - 36 : (w - 46) * 0.5f;
    return l;
}

// Usable only with the member timing, as paymentStepLayout sets memberRowsTop for no other.
Rect PaymentStepLayout::memberRow(size_t i) const {
    return Rect(panel.x + 20, memberRowsTop + 46.0f * i, panel.w - 40, 40);
}

// The height is a fixed 392 plus what the timing adds. Paying later without a voucher code gives
// 392 + 56 = 448; paying now with the voucher box 392 + 68 + 90 = 550; four listed members 392 +
// 262 = 654. Rectangles a timing does not use stay at their default.
PaymentStepLayout paymentStepLayout(int timing, size_t membersShown, bool voucherBoxShown, float screenW,
                                    float screenH, float eased) {
    const auto t = static_cast<PaymentTiming>(timing);
    const bool member = t == PaymentTiming::MemberBalance;
    // At least one member row is counted, so that the note about an empty list has space.
    const float b = t == PaymentTiming::PayNow ? 68.0f
                    : member                   ? std::max<size_t>(1, membersShown) * 46.0f + 78.0f
                                               : 0.0f;
    const float v = member ? 0.0f : 56.0f + (voucherBoxShown ? 34.0f : 0.0f);
    const float w = std::min(500.0f, screenW - 80);
    const float h = std::min(392.0f + b + v, screenH - 28);

    PaymentStepLayout l;
    l.panel = dialogPanel(w, h, screenW, screenH, eased);
    const float x = l.panel.x, y = l.panel.y;
    // The cards stand 60 px apart and are 54 high, so the third ends at 242, just above the 248
    // where the part that depends on the timing begins.
    for (int k = 0; k < 3; ++k) l.cards[k] = Rect(x + 20, y + 68 + 60.0f * k, w - 40, 54);

    float top = y + 248;
    if (t == PaymentTiming::PayNow) {
        l.methodLabel = Rect(x + 20, top, w - 40, 16);
        const float chipW = (w - 58) / 4;
        for (int i = 0; i < 4; ++i) l.methodChips[i] = Rect(x + 20 + i * (chipW + 6), top + 20, chipW, 34);
        // Pushes the voucher field below the label and the chips. Without the method row the field
        // moves up into their place.
        top += 64;
    }
    if (member) {
        l.memberSearch = Rect(x + 20, top, w - 40, 44);
        l.memberRowsTop = top + 50;
        l.memberNote = Rect(x + 20, top + 50 + 6, w - 40, 24);
    } else {
        l.voucherField = Rect(x + 20, top, w - 40, 50);
        if (voucherBoxShown) l.voucherBox = Rect(x + 20, top + 56, w - 40, 28);
    }
    // Placed from the right and bottom edges, the back button measured from the start button. A
    // shortened panel therefore keeps both inside, while the parts counted from the top may be
    // cut.
    l.startButton = Rect(x + w - 20 - 134, y + h - 50, 134, 36);
    l.backButton = Rect(l.startButton.x - 10 - 96, y + h - 50, 96, 36);
    return l;
}

// The short variant sets only the panel and its button; the other rectangles stay at their
// default. Callers must therefore use the same variant for drawing and for hit tests.
FinishPayLayout finishPayLayout(bool shortVariant, float screenW, float screenH, float eased) {
    FinishPayLayout l;
    const float w = std::min(460.0f, screenW - 80);
    if (shortVariant) {
        l.panel = dialogPanel(w, 228, screenW, screenH, eased);
        l.button = Rect(l.panel.x + 20, l.panel.y + 228 - 54, w - 40, 38);
        return l;
    }
    // Never shortened to the window: the controls keep their places on a small screen.
    l.panel = dialogPanel(w, 468, screenW, screenH, eased);
    const float x = l.panel.x, y = l.panel.y;
    l.cashField = Rect(x + 16, y + 62, w - 32, 48);
    // Four chips and three gaps of 6 fill the width of the cash field: at 460 px each chip is
    // 102.5 wide, and 4 * 102.5 + 18 = 428 = 460 - 32.
    const float chipW = (w - 50) / 4;
    for (int i = 0; i < 4; ++i) l.quickCash[i] = Rect(x + 16 + i * (chipW + 6), y + 116, chipW, 26);
    l.changeLine = Rect(x + 16, y + 148, w - 32, 30);
    for (int i = 0; i < 4; ++i) l.methodRows[i] = Rect(x + 16, y + 186 + 44.0f * i, w - 32, 40);
    // Placed from the second method row, so it follows that row if the list is moved.
    l.qrisPill = Rect(l.methodRows[1].right() - 190, l.methodRows[1].centerY() - 10, 48, 20);
    l.bankLabel = Rect(x + 16, y + 370, 84, 20);
    // These chips have a fixed width and do not shrink with the panel. The last one ends 104 + 240
    // + 74 = 418 px from the left edge, inside the full width of 460.
    for (int i = 0; i < 4; ++i) l.bankChips[i] = Rect(x + 104 + 80.0f * i, y + 366, 74, 28);
    l.button = Rect(x + 16, y + 468 - 48, w - 32, 36);
    return l;
}

// ---------------------------------------------------------------------------------------
// Cash reading
// ---------------------------------------------------------------------------------------

int64_t cashFieldAmount(const std::wstring& text) {
    // A blank field means nothing was handed over, which is an amount of 0. It is caught before
    // the reader so that it is never reported as unreadable.
    if (isBlank(text)) return 0;
    return readCashAmount(text);
}

// The flag in the result is true only when the cash covers the amount due. With 25000 due, "30000"
// gives 5000 change, "20000" a shortage of 5000 with false, and the exact amount counts as paid
// with 0 change.
CashChangeLine cashChangeLine(const std::wstring& cashText, int64_t due) {
    const int64_t cash = cashFieldAmount(cashText);
    // A negative amount marks text that could not be read. It has to be tested before the
    // comparison with due, or it would be shown as a very large shortage.
    if (cash < 0) return {L"NOMINAL TIDAK TERBACA \u2014 ISI ANGKA SAJA", false};
    if (cash < due) return {L"KURANG BAYAR:  -" + formatRupiah(due - cash), false};
    return {L"KEMBALIAN TUNAI:  " + formatRupiah(cash - due), true};
}

// ---------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------

void drawDialogFrame(Renderer& r, const Rect& panel, float eased, Color colour, float borderAlpha, float borderWidth) {
    // The backdrop covers the whole window and fades in with the animation, while the panel itself
    // keeps its full strength and only moves.
    r.fillRect(Rect(0, 0, r.width(), r.height()), Color(0, 0, 0, 0.72f * eased));
    r.softShadow(panel, 10, 0.5f * eased, 18, 6);
    r.fillRoundRect(panel, 10, rgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(panel, 10, withAlpha(colour, borderAlpha), borderWidth);
    // The coloured strip along the top is a 20 px high rounded shape of which the clip lets 2.5 px
    // through. That way its ends follow the panel's corner radius of 10, which a shape only 2.5 px
    // high could not.
    r.pushClip(Rect(panel.x, panel.y, panel.w, 2.5f));
    r.fillRoundRect(Rect(panel.x, panel.y, panel.w, 20), 10, colour);
    r.popClip();
}

void drawDialogIconBox(Renderer& r, const Rect& box, Color colour, IconId icon, Color iconColour, float stroke) {
    // A slow pulse: p swings between 0.1 and 1.0, about once in two seconds, which moves the
    // fill's alpha between 0.15 and 0.24 and the outline's between 0.375 and 0.6.
    const float p = 0.45f * std::sin(3.2f * r.timeSeconds()) + 0.55f;
    r.fillRoundRect(box, 8, withAlpha(colour, 0.1f * p + 0.14f));
    r.strokeRoundRect(box, 8, withAlpha(colour, 0.25f * p + 0.35f), 1);
    r.drawIcon(icon, box.inset(8), iconColour, stroke);
}

// A unit that cannot be found leaves the bare title, so callers may pass the result of findUnit
// unchecked.
std::wstring titleForUnit(const std::wstring& title, const TvUnit* unit) {
    return unit ? title + L" \u2014 " + unit->name : title;
}

// ---------------------------------------------------------------------------------------
// Open and close
// ---------------------------------------------------------------------------------------

void TvScreen::openUnitDialog(App& app, UnitDialogKind type, int64_t tvId) {
    // Resets the input state for every kind of dialog, not only the one being opened, so nothing
    // typed for one unit shows up at the next. Only after that are the lists this kind needs asked
    // for.
    dialogType = static_cast<int>(type);
    dialogUnitId = tvId;
    hoverRow = -1;
    moveScroll = 0;
    moveScrollDrag = false;
    openBillingHover = false;
    payButtonHover = false;
    // unitDialogMouseMove reads these rectangles, and the pointer may move before the first
    // drawing. Old ones would then give a hover on rows that are gone.
    dialogRowRects.clear();
    dialogRowIds.clear();
    memberRowRects.clear();
    memberRowIds.clear();

    voucherInput = TextInput();
    memberSearch = TextInput();
    lastMemberQuery.clear();
    memberSearchDelay = 0;

    fnbQtyInput = TextInput();
    fnbQtyInput.text = L"1";
    fnbQtyInput.caret = 1;
    resetBillDialogs(type);

    const TvUnit* unit = findUnit(tvId);
    const int64_t due = unit ? unit->amountDue() : 0;
    cashInput = TextInput();
    // The field starts with the amount due, so an exact payment needs no typing. Without a unit or
    // a debt it starts at "0".
    cashInput.text = due >= 1 ? std::to_wstring(due) : L"0";
    cashInput.caret = cashInput.text.size();
    cashInput.focused = type == UnitDialogKind::FinishPay;
    // The amount due stands selected: the cashier's first digit starts the amount handed
    // over instead of being appended to it.
    cashSelected = cashInput.focused;
    // The short variant is for a known unit with nothing left to pay. An unknown unit also has due
    // 0 but gets the full dialog.
    finishPayShortShown = unit && due < 1;
    printAfterStop = false;

    dialogAnim = Tween();
    dialogAnim.duration = kOpenSeconds;

    const std::wstring& token = app.session.token;
    const bool demo = token == L"demo";
    const bool packageList = type == UnitDialogKind::StartPackage || type == UnitDialogKind::ExtendPackage;
    // Asked for once: not when the list is already loaded, not while a request is running, and not
    // in the demo session, which makes no calls from here. The F&B list follows the same rule.
    if (packageList && !packagesLoaded && !packagesRequest && !demo) packagesRequest = apiGet("paket.php", {}, token);
    if (type == UnitDialogKind::AddFnb && !fnbLoaded && !fnbRequest && !demo) fnbRequest = apiGet("fnb.php", {}, token);

    // What follows serves the payment step, which is reached only from the list for a new rental.
    if (type != UnitDialogKind::StartPackage) return;
    if (!voucherRequest) {
        if (demo) {
            // The loaded flag keeps the samples from being added again at every opening.
            if (!vouchersLoaded) {
                vouchers.push_back({1, L"HEMAT10K", L"diskon_nominal", 10000, 50, 18, true, L"Potongan langsung sewa"});
                vouchers.push_back({2, L"TAMBAH30", L"saldo_waktu_menit", 30, 50, 2, true, L"Bonus +30 menit main"});
                vouchers.push_back({3, L"FREEPLAY", L"bermain_gratis", 0, 20, 1, true, L"Bermain gratis 1 sesi"});
                vouchersLoaded = true;
            }
        } else {
            // A fresh list on every start: quotas change at the other counters too.
            voucherRequest = apiGet("voucher.php", {}, token);
        }
    }
    // With a request still running its reply is awaited and no second one is sent. Otherwise the
    // former choice is dropped, so a new rental begins with no member picked.
    if (!memberRequest) {
        selectedMemberId = 0;
        if (demo) {
            if (!membersLoaded) {
                members.push_back({1, L"Rizky Pratama", L"081234567801", 240});
                members.push_back({2, L"Dewi Anggraini", L"081298765402", 150});
                membersLoaded = true;
            }
        } else {
            memberRequest = apiGet("pelanggan.php", {{"limit", "100"}}, token);
        }
    }
}

// dialogType 0 is the closed state the routing tests for. The unit is forgotten as well, so a
// caller that still needs it must copy dialogUnitId first. Typed texts and the payment choice are
// not cleared here; opening a dialog or picking a package does that.
void TvScreen::closeDialogs() {
    dialogType = 0;
    dialogUnitId = 0;
    dialogRowRects.clear();
    dialogRowIds.clear();
    memberRowRects.clear();
    memberRowIds.clear();
    hoverRow = -1;
    openBillingHover = false;
    payButtonHover = false;
    voucherInput.focused = false;
    memberSearch.focused = false;
    fnbQtyInput.focused = false;
    cashInput.focused = false;
    cashSelected = false;
    printAfterStop = false;
    endBillDialogs();
}

void TvScreen::selectCashText() {
    cashInput.focused = true;
    cashInput.caret = cashInput.text.size();
    // Selection is one flag for the whole text, with no partial ranges. An empty field has nothing
    // to select.
    cashSelected = !cashInput.text.empty();
}

void TvScreen::cashFieldKey(int virtualKey, bool ctrl) {
    namespace vk = platform::vk;
    if (ctrl && virtualKey == 'A') {
        selectCashText();
        return;
    }
    if (cashSelected) {
        cashSelected = false;
        // With the whole amount selected, deleting or pasting replaces it; a caret move
        // only ends the selection.
        if (virtualKey == vk::Back || virtualKey == vk::Delete) {
            cashInput.text.clear();
            cashInput.caret = 0;
            return;
        }
        // Unlike deleting, this does not return: the emptied field still has to receive the key
        // through onKey below.
        if (ctrl && virtualKey == 'V') {
            cashInput.text.clear();
            cashInput.caret = 0;
        }
    }
    cashInput.onKey(virtualKey, ctrl);
}

void TvScreen::cashFieldChar(wchar_t ch) {
    // Only the digits 0 to 9 get in, so separators and signs cannot be typed. Other characters
    // return before text or selection is touched.
    if (ch < L'0' || ch > L'9') return;
    if (cashSelected) {
        cashInput.text.clear();
        cashInput.caret = 0;
        cashSelected = false;
    }
    cashInput.insertChar(ch);
}

// ---------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------

namespace {

// The three kinds that share drawStartDialog and pressStartDialog. They are compared as numbers
// because dialogType is stored as an int, with 0 for no dialog.
bool startFlow(int type) {
    return type == static_cast<int>(UnitDialogKind::StartPackage) ||
           type == static_cast<int>(UnitDialogKind::PaymentStep) ||
           type == static_cast<int>(UnitDialogKind::ExtendPackage);
}

bool finishPay(int type) { return type == static_cast<int>(UnitDialogKind::FinishPay); }
bool addFnb(int type) { return type == static_cast<int>(UnitDialogKind::AddFnb); }
bool moveUnit(int type) { return type == static_cast<int>(UnitDialogKind::MoveUnit); }

} // namespace

// A kind without a drawing of its own closes rather than leaving an invisible dialog that
// swallows every press.
void TvScreen::drawUnitDialog(App& app, Renderer& r, float dt) {
    // A new kind needs its branch here and in the press, key and character routing below; a press
    // on a kind without one closes the dialog as well.
    if (dialogType == 0) return;
    if (startFlow(dialogType)) drawStartDialog(app, r, dt);
    else if (finishPay(dialogType)) drawFinishPayDialog(app, r, dt);
    else if (addFnb(dialogType)) drawFnbDialog(app, r, dt);
    else if (moveUnit(dialogType)) drawMoveDialog(app, r, dt);
    else closeDialogs();
}

void TvScreen::unitDialogMouseMove(App& app, Vec2 p) {
    // A scroll drag in progress takes the movement for itself, and the hover marks stay as they
    // were until it ends.
    if (dragFnbScroll(p) || dragMoveScroll(app, p)) return;
    hoverRow = -1;
    // Uses the rectangles of the last drawn frame, whereas the buttons below are worked out anew
    // from the layouts. -1 remains when the pointer is on no row.
    for (size_t i = 0; i < dialogRowRects.size(); ++i)
        if (dialogRowRects[i].contains(p)) hoverRow = static_cast<int>(i);
    openBillingHover = false;
    payButtonHover = false;
    const float sw = app.renderer.width(), sh = app.renderer.height();
    const float e = dialogAnim.eased();
    if (dialogType == static_cast<int>(UnitDialogKind::StartPackage)) {
        const size_t count = packagesForUnit(dialogUnitId).size();
        // The count has to come from the unit's own list, because it decides the panel's width and
        // height and so where the card lies.
        openBillingHover = packageListLayout(count, true, sw, sh, e).openBilling.contains(p);
    } else if (finishPay(dialogType)) {
        payButtonHover = finishPayLayout(finishPayShortShown, sw, sh, e).button.contains(p);
    }
}

bool TvScreen::unitDialogMouseDown(App& app, Vec2 p) {
    if (dialogType == 0) return false;
    if (startFlow(dialogType)) pressStartDialog(app, p);
    else if (finishPay(dialogType)) pressFinishPayDialog(app, p);
    else if (addFnb(dialogType)) pressFnbDialog(app, p);
    else if (moveUnit(dialogType)) pressMoveDialog(app, p);
    else closeDialogs();
    // An open dialog takes every press, also one beside the panel and one that has just closed it,
    // so the caller can keep it from whatever lies behind.
    return true;
}

void TvScreen::unitDialogKey(App& app, int virtualKey, bool ctrl, bool shift) {
    constexpr int kTab = 0x09, kEscape = 0x1B;
    if (dialogType == 0) return;
    // Tested before any field or dialog sees the key, so Escape closes every kind, even in the
    // middle of typing.
    if (virtualKey == kEscape) {
        closeDialogs();
        return;
    }
    (void)shift;
    const auto member = static_cast<int>(PaymentTiming::MemberBalance);
    if (dialogType == static_cast<int>(UnitDialogKind::PaymentStep)) {
        if (virtualKey == kTab) {
            // The one text field of the current choice takes the keyboard.
            voucherInput.focused = paymentTiming != member;
            memberSearch.focused = paymentTiming == member;
            return;
        }
        if (voucherInput.focused) {
            voucherInput.onKey(virtualKey, ctrl);
        } else if (paymentTiming == member && memberSearch.focused) {
            memberSearch.onKey(virtualKey, ctrl);
            // Set back to the full 0.25 by every key and character, so the wait starts over while
            // typing goes on.
            memberSearchDelay = 0.25f;
            // The edit may have taken the chosen member off the list. The choice is dropped right
            // away rather than at the next drawing.
            chosenMemberShown();
        }
    } else if (finishPay(dialogType)) {
        if (virtualKey == kTab) {
            // The short variant has no cash field, so Tab can only take the focus away there. In
            // the full one it selects the amount on entering the field, but does nothing when the
            // field already has the focus, which keeps a half-typed amount.
            if (finishPayShort()) cashInput.focused = false;
            else if (!cashInput.focused) selectCashText();
        } else if (cashInput.focused) {
            cashFieldKey(virtualKey, ctrl);
        }
    } else if (addFnb(dialogType)) {
        fnbDialogKey(app, virtualKey, ctrl, shift);
    } else if (moveUnit(dialogType)) {
        moveDialogKey(app, virtualKey);
    }
}

void TvScreen::unitDialogChar(App& app, wchar_t ch) {
    // Codes below 32 are control characters such as Backspace (8), Tab (9) and Enter (13). Those
    // keys are handled in unitDialogKey and must not end up as text.
    if (ch < 32) return;
    const auto member = static_cast<int>(PaymentTiming::MemberBalance);
    if (dialogType == static_cast<int>(UnitDialogKind::PaymentStep)) {
        if (voucherInput.focused) {
            voucherInput.insertChar(ch);
        } else if (paymentTiming == member && memberSearch.focused) {
            memberSearch.insertChar(ch);
            memberSearchDelay = 0.25f;
            chosenMemberShown();
        }
    } else if (finishPay(dialogType)) {
        if (cashInput.focused) cashFieldChar(ch);
    } else if (addFnb(dialogType)) {
        // An empty answer means there is nothing to report; any other text is shown to the cashier
        // as an error message.
        const std::wstring refusal = fnbDialogChar(ch);
        if (!refusal.empty()) app.toast(refusal, true);
    }
}
