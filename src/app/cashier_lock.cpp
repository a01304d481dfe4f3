// The cashier lock: switching it on, the PIN check with its hold after repeated wrong
// entries, its input and the overlay with its keypad.
//
// Index
//   Keypad geometry .......... lockKeyId, lockKeyLabel, lockCardOrigin, lockKeyRect, lockDotCentre
//   Switching on, the check .. engage, enterDigit
//   Input .................... pointer, presses, keys, characters
//   Drawing .................. drawOverlay
#include "app/cashier_lock.h"

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/settings.h"
#include "platform/input.h"

namespace {

constexpr float kCardWidth = 360;
constexpr float kCardHeight = 430;

// Both tables are indexed by the key's place on the pad, read row by row, and must stay in step:
// index 10 is the digit 0 in one and the label "0" in the other. A change to one alone would show
// one key and act as another.
constexpr int kKeyIds[kLockKeyCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kLockKeyReset, 0, kLockKeyDelete};
constexpr const wchar_t* kKeyLabels[kLockKeyCount] = {L"1", L"2", L"3", L"4", L"5", L"6",
                                                      L"7", L"8", L"9", L"Reset", L"0", L"Hapus"};


} // namespace

// ---- Keypad geometry ----------------------------------------------------------------------

int lockKeyId(int key) { return key >= 0 && key < kLockKeyCount ? kKeyIds[key] : kLockKeyDelete; }

const wchar_t* lockKeyLabel(int key) { return key >= 0 && key < kLockKeyCount ? kKeyLabels[key] : L""; }

// Centres the card. A 1280 x 720 window gives (460, 145); a window smaller than the card gives
// negative values, so the card is cut equally on opposite sides.
Vec2 lockCardOrigin(float width, float height) {
    return {(width - kCardWidth) / 2, (height - kCardHeight) / 2};
}

// Steps of 96 and 56 leave a gap of 10 between the 86 x 46 keys, and the three columns leave 41 on
// both sides of the card. Key 10 falls in column 1, row 3, at (137, 342) from the card's corner.
// The index is not range-checked here, unlike in lockKeyId.
Rect lockKeyRect(int key, float width, float height) {
    Vec2 o = lockCardOrigin(width, height);
    const int column = key % 3;
    const int row = key / 3;
    return {o.x + 41 + 96.0f * column, o.y + 174 + 56.0f * row, 86, 46};
}

// Dots are 14 wide with 18 between them, so centres lie 32 apart. Four dots make a row of 110: the
// first centre is at 180 - 55 + 7 = 132 and the last at 228, which is symmetric about the card's
// middle at 180.
Vec2 lockDotCentre(int index, int count, float width, float height) {
    Vec2 o = lockCardOrigin(width, height);
    const float rowWidth = 18.0f * (count - 1) + 14.0f * count;
    return {o.x + 180 - rowWidth / 2 + 32.0f * index + 7, o.y + 132};
}

// ---- Switching on, the check --------------------------------------------------------------

bool CashierLock::showing(const App& app) const { return active && !app.onSignInPage(); }

void CashierLock::engage(App& app, const std::wstring& text) {
    Settings::load();
    // Without the owner's PIN the lock would either never open or open with the default
    // PIN printed in the manual; it is not switched on at all.
    if (Settings::pinUnknown) {
        app.toast(kLockPinUnknown, true);
        return;
    }
    active = true;
    entry.clear();
    message.clear();
    app.toast(text, false);
}

// Pad presses and typed characters both end here, so they share one entry, one failure count and
// one hold. The callers have already checked that the lock is showing.
void CashierLock::enterDigit(App& app, wchar_t digit) {
    // A refused digit returns before it is stored or counted, so pressing keys during the hold
    // neither prolongs it nor adds failures. Once the clock reaches holdUntil, digits are accepted
    // again.
    if (holdUntil > app.clockSeconds) {
        message = kLockHoldRefused;
        entry.clear();
        return;
    }
    message.clear();
    entry.push_back(digit);
    Settings::load();
    const std::wstring& pin = Settings::cashierPin;
    // With a four-digit PIN the first three digits just wait and the fourth triggers the
    // comparison. Using "less than" rather than "not equal" means an entry already longer than the
    // PIN is still checked.
    if (entry.size() < pin.size()) return;

    const bool match = entry == pin;
    // The entry is emptied whatever the result, after the comparison has used it, so the next
    // attempt starts with no dots filled.
    entry.clear();
    if (match) {
        active = false;
        failures = 0;
        app.toast(kLockToastUnlocked, false);
        return;
    }
    playErrorBeep();
    // Wrong entries one to four only show the message. The fifth, say at clock 100, sets holdUntil
    // to 130 and puts the count back to 0, so five new attempts are available after the hold. A
    // correct PIN also clears the count.
    if (++failures >= kLockFailuresBeforeHold) {
        failures = 0;
        holdUntil = app.clockSeconds + kLockHoldSeconds;
        message = kLockHoldStarted;
    } else {
        message = kLockWrongPin;
    }
}

// ---- Input: only the keypad and its keys ----------------------------------------------------

bool CashierLock::onPointerMove(App& app, Vec2 p) {
    if (!showing(app)) return false;
    hoverKey = -1;
    // The rectangles are those of the last drawn frame; before the first drawing the list is empty
    // and no key can be hovered or pressed.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].rect.contains(p)) hoverKey = static_cast<int>(i);
    setHandCursor(hoverKey >= 0);
    return true;
}

bool CashierLock::onPointerDown(App& app, Vec2 p) {
    if (!showing(app)) return false;
    for (const HitRect& key : keys) {
        if (!key.rect.contains(p)) continue;
        // Cleared before the key acts, because enterDigit may set a new message that has to
        // survive this press.
        message.clear();
        if (key.id == kLockKeyReset) {
            entry.clear();
        } else if (key.id == kLockKeyDelete) {
            if (!entry.empty()) entry.pop_back();
        } else if (key.id >= 0 && key.id <= 9) {
            enterDigit(app, static_cast<wchar_t>(L'0' + key.id));
        }
        break;
    }
    // Presses beside the keys are taken too, so they can't reach the page underneath.
    return true;
}

bool CashierLock::onKey(App& app, const KeyPress& k) {
    if (!showing(app)) return false;
    namespace vk = platform::vk;
    if (k.vk == vk::Back) {
        // With nothing typed Backspace does nothing, so the message stays.
        if (!entry.empty()) {
            entry.pop_back();
            message.clear();
        }
    } else if (k.vk == vk::Escape) {
        entry.clear();
        message.clear();
    }
    // Digit keys do nothing here; they arrive as characters in onChar. Handling them in both
    // places would enter each digit twice.
    return true;
}

bool CashierLock::onChar(App& app, wchar_t c) {
    if (!showing(app)) return false;
    if (c >= L'0' && c <= L'9') enterDigit(app, c);
    return true;
}

// ---- Drawing ------------------------------------------------------------------------------

void CashierLock::drawOverlay(App& app, Renderer& r) {
    if (!showing(app)) return;
    const float W = r.width();
    const float H = r.height();
    const Vec2 o = lockCardOrigin(W, H);
    const Color amber = Palette::amber();

    r.fillRect({0, 0, W, H}, Color::fromRgb(0x040508, 0.96f));

    const Rect card{o.x, o.y, kCardWidth, kCardHeight};
    r.fillRoundRect(card, 10, Color::fromRgb(0x0E1016, 0.99f));
    r.strokeRoundRect(card, 10, white(0.075f), 1);
    r.strokeRoundRect(card, 10, Color::withAlpha(amber, 0.4f), 1.2f);
    r.fillRect({o.x, o.y, kCardWidth, 2.5f}, amber);

    const Rect badge{o.x + 158, o.y + 22, 44, 44};
    r.fillRoundRect(badge, 8, Color::withAlpha(amber, 0.16f));
    r.strokeRoundRect(badge, 8, Color::withAlpha(amber, 0.38f), 1);
    r.drawIcon(IconLock, {o.x + 168, o.y + 32, 24, 24}, amber, 1.8f);

    r.drawText(L"Layar Kasir Terkunci", {o.x + 20, o.y + 74, 320, 22}, TextStyle(15.5f, 800, true), Palette::text());
    const std::wstring& shown = app.session.operatorInfo.displayName;
    const std::wstring name = shown.empty() ? L"Operator" : shown;
    r.drawText(L"Operator: " + name + L"  \u2022  Masukkan PIN kasir", {o.x + 20, o.y + 96, 320, 16},
               TextStyle(10, 500, true), Color::withAlpha(Palette::textMuted(), 0.9f));

    // The PIN's length sets the number of dots, the same length enterDigit waits for. Only how
    // many digits are typed is shown, not which ones.
    Settings::load();
    const int count = static_cast<int>(Settings::cashierPin.size());
    for (int i = 0; i < count; ++i) {
        const Vec2 c = lockDotCentre(i, count, W, H);
        const bool filled = i < static_cast<int>(entry.size());
        r.fillCircle(c, 6.5f, filled ? amber : white(0.1f));
        r.strokeCircle(c, 6.5f, filled ? amber : white(0.24f), 1.2f);
    }

    if (!message.empty())
        r.drawText(message, {o.x + 20, o.y + 150, 320, 16}, TextStyle(9.5f, 700, true), Palette::red());

    // Rebuilt on each drawing from the same geometry, so the hit areas follow a resized window.
    // Keys are added in pad order, which lets hoverKey, an index into this list, be compared with
    // k.
    keys.clear();
    for (int k = 0; k < kLockKeyCount; ++k) {
        const Rect key = lockKeyRect(k, W, H);
        const bool hovered = k == hoverKey;
        r.fillRoundRect(key, 6, white(hovered ? 0.09f : 0.035f));
        r.strokeRoundRect(key, 6, white(hovered ? 0.22f : 0.09f), 1);
        const int id = lockKeyId(k);
        if (id == kLockKeyReset)
            r.drawText(lockKeyLabel(k), key, TextStyle(10.5f, 800, true), Palette::red());
        else if (id == kLockKeyDelete)
            r.drawText(lockKeyLabel(k), key, TextStyle(10.5f, 800, true), amber);
        else
            r.drawText(lockKeyLabel(k), key, TextStyle(14.5f, 800, true), Palette::text());
        keys.push_back({key, id});
    }
}
