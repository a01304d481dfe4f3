// The payment choices of the unit dialogs: the methods of a start paid up front and of a
// finished session, the banks of a transfer and the cashier's quick cash amounts. The
// values are what the service stores, so they never change with the labels.
#pragma once
#include <cstdint>

// How a start is paid (the int TvScreen::paymentTiming).
enum class PaymentTiming : int {
    PayLater = 0,       // the timer runs, payment at the end
    PayNow = 1,         // paid at the start with a method
    MemberBalance = 2,  // taken from a member's time balance
};

struct PaymentMethodRow {
    const wchar_t* label;       // in the finish-and-pay dialog
    const wchar_t* shortLabel;  // on the chips of the start dialog
    const char* value;          // stored and sent
};

inline constexpr PaymentMethodRow kPaymentMethodRows[4] = {
    {L"Tunai (Cash)", L"Tunai", "Cash"},
    {L"QRIS", L"QRIS", "QRIS"},
    {L"Transfer Bank", L"Transfer", "Transfer"},
    {L"E-Wallet (GoPay/OVO/Dana)", L"E-Wallet", "E-Wallet"},
};

// A start paid from a member's time balance sends this method.
inline constexpr const char* kMemberBalanceMethod = "Potong Saldo Waktu";

struct BankChip {
    const wchar_t* label;
    uint32_t colour;  // 0xRRGGBB
    const char* value;
};

inline constexpr BankChip kBankChips[4] = {
    {L"BCA", 0x0060AF, "Transfer BCA"},
    {L"Mandiri", 0x003D79, "Transfer Mandiri"},
    {L"BNI", 0xF15A22, "Transfer BNI"},
    {L"BRI", 0x00529C, "Transfer BRI"},
};

struct QuickCashAmount {
    const wchar_t* label;
    int64_t amount;  // 0: the amount due at the moment of the press
};

inline constexpr QuickCashAmount kQuickCashAmounts[4] = {
    {L"Uang Pas", 0},
    {L"Rp 50rb", 50000},
    {L"Rp 100rb", 100000},
    {L"Rp 200rb", 200000},
};
