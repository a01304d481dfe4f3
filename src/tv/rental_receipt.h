// The receipt of a paid stop, and the cash amount the cashier typed for it.
#pragma once
#include <cstdint>
#include <string>

struct JsonValue;

// The receipt text, lines joined by CR LF, the footer last (no line break after it). The
// service's figures come from `replyData`; the stop's body fills in the unit's name, the cash
// received and a prepaid amount the reply does not carry.
std::wstring rentalReceiptText(const JsonValue& replyData, const JsonValue& body, const std::wstring& footer);

// The cash field read as the cashier sees amounts on screen: digits, optionally grouped by
// "." in threes ("50.000" is 50000), with an optional "Rp"/"IDR" label and blanks around.
// Anything else (a sign, a decimal part, letters, digits beyond the int64 range) is not a
// whole amount and reads as -1, never as some smaller number.
int64_t readCashAmount(const std::wstring& text);
