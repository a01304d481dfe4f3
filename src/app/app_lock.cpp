// Cashier lock: locking (the top bar's button and Ctrl+L both come here), the PIN check
// and the keypad's drawing. The input routing already confines input to the keypad while
// the lock is on and hands typed digits to enterLockDigit. The keypad's drawing is built
// on top of this file; until then the lock shows a dimmed screen and takes typed digits.
#include "app/app.h"
#include "app/sounds.h"
#include "foundation/settings.h"

void App::lockScreen(const std::wstring& message) {
    lockActive = true;
    lockEntry.clear();
    lockMessage.clear();
    toast(message, false);
}

void App::enterLockDigit(wchar_t digit) {
    if (lockHoldUntil > uptime) {
        lockMessage = L"Terlalu banyak percobaan. Tunggu sebentar lalu coba lagi.";
        lockEntry.clear();
        return;
    }
    lockMessage.clear();
    lockEntry.push_back(digit);
    Settings::load();
    const std::wstring& pin = Settings::cashierPin;
    if (lockEntry.size() < pin.size()) return;
    const bool match = lockEntry == pin;
    lockEntry.clear();
    if (match) {
        lockActive = false;
        lockFailures = 0;
        toast(L"Layar kasir berhasil dibuka.", false);
        return;
    }
    // The wrong-PIN beep sounds even when notifications are muted.
    playErrorBeep();
    if (++lockFailures >= 5) {
        lockFailures = 0;
        lockHoldUntil = uptime + 30;
        lockMessage = L"PIN salah 5 kali. Kunci ditahan 30 detik.";
    } else {
        lockMessage = L"PIN salah. Coba lagi.";
    }
}

void App::drawLockScreen(Renderer& r) {
    r.fillRect(Rect(0, 0, r.width(), r.height()), Color::fromRgb(0x05060A, 0.94f));
    r.drawText(L"Layar kasir dikunci", Rect(0, r.height() / 2 - 20, r.width(), 40), TextStyle(22, 800, true),
               Palette::text());
}
