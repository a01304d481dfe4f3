// CashierLock: a PIN pad over the whole window while the cashier steps away. Nothing
// underneath stops; only the cashier PIN of the settings ends it. While it shows (outside the
// login page) it takes every pointer event, key and character, and hands digits to the check.
// This header also holds the lock's texts and the keypad geometry the drawing and the tests
// share.
#pragma once
#include <string>
#include <vector>

#include "app/shell_feature.h"
#include "app/sidebar.h"
#include "ui/ui_kit.h"

// Wrong PINs in a row before the hold, and the hold's length on the application clock.
inline constexpr int kLockFailuresBeforeHold = 5;
inline constexpr float kLockHoldSeconds = 30.0f;

inline constexpr const wchar_t* kLockToastShortcut = L"Layar kasir dikunci (Ctrl+L).";
inline constexpr const wchar_t* kLockToastButton = L"Layar kasir dikunci. Masukkan PIN untuk membuka.";
inline constexpr const wchar_t* kLockToastUnlocked = L"Layar kasir berhasil dibuka.";
inline constexpr const wchar_t* kLockWrongPin = L"PIN salah. Coba lagi.";
inline constexpr const wchar_t* kLockHoldStarted = L"PIN salah 5 kali. Kunci ditahan 30 detik.";
inline constexpr const wchar_t* kLockPinUnknown =
    L"Layar tidak dikunci: PIN kasir tidak diketahui karena settings.json rusak. Isi \"cashier_pin\" (4-8 angka) "
    L"di settings.json saat program tertutup.";
inline constexpr const wchar_t* kLockHoldRefused = L"Terlalu banyak percobaan. Tunggu sebentar lalu coba lagi.";

// Keypad: twelve keys in four rows of three. Key k's id (the HitRect id the press acts on):
// keys 0..8 are the digits 1..9, key 9 "Reset" (-2), key 10 the digit 0, key 11 "Hapus" (-1).
inline constexpr int kLockKeyCount = 12;
inline constexpr int kLockKeyReset = -2;
inline constexpr int kLockKeyDelete = -1;

int lockKeyId(int key);
const wchar_t* lockKeyLabel(int key);

// The card's top-left corner in a W x H window (logical pixels).
Vec2 lockCardOrigin(float width, float height);
Rect lockKeyRect(int key, float width, float height);
// Centre of PIN dot `index` of `count`.
Vec2 lockDotCentre(int index, int count, float width, float height);

class CashierLock : public ShellFeature {
public:
    // Switches the lock on with the toast `message`. Failures and a running hold stay:
    // locking again must not reset the count.
    void engage(App& app, const std::wstring& message);
    // One typed digit: refused during a hold; the check runs at the PIN's length.
    void enterDigit(App& app, wchar_t digit);

    const char* name() const override { return "lock"; }
    int rank() const override { return RankLock; }
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override { return showing(app); }
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App& app, wchar_t c) override;

    bool active = false;
    std::wstring entry;
    std::wstring message;
    int failures = 0;
    double holdUntil = 0;  // App::clockSeconds before which digits are refused
    int hoverKey = -1;
    std::vector<HitRect> keys;  // as last drawn; ids: 0..9 digits, -1 "Hapus", -2 "Reset"

private:
    // On, and not on the login page (where it neither shows nor takes anything).
    bool showing(const App& app) const;
};
