// The cashier lock: a PIN pad over the whole window while the cashier steps away. Nothing
// underneath stops; only the cashier PIN of the settings ends it. This header holds the
// lock's texts and the keypad geometry (shared by the drawing and the tests); the App
// operations live in cashier_lock.cpp.
#pragma once
#include <string>

#include "ui/ui_kit.h"

// Wrong PINs in a row before the hold, and the hold's length on the application clock.
inline constexpr int kLockFailuresBeforeHold = 5;
inline constexpr float kLockHoldSeconds = 30.0f;

inline constexpr const wchar_t* kLockToastShortcut = L"Layar kasir dikunci (Ctrl+L).";
inline constexpr const wchar_t* kLockToastButton = L"Layar kasir dikunci. Masukkan PIN untuk membuka.";
inline constexpr const wchar_t* kLockToastUnlocked = L"Layar kasir berhasil dibuka.";
inline constexpr const wchar_t* kLockWrongPin = L"PIN salah. Coba lagi.";
inline constexpr const wchar_t* kLockHoldStarted = L"PIN salah 5 kali. Kunci ditahan 30 detik.";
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
