// The quantity of an F&B sale onto a running bill, as typed in the dialog's field.
#pragma once
#include <cstdint>
#include <string>

// Leading blanks and one sign are allowed and reading stops at the first other character;
// the result is at least 1. A text without digits, or a number beyond the 32-bit range,
// gives 1. The minus and plus buttons step from this reading.
int32_t fnbSaleQuantity(const std::wstring& text);

// What one press on an item card may sell: the field read whole (blanks around it allowed;
// empty is the 1 the box shows), at most the most the plus button reaches and at most the
// item's stock. `quantity` is 0 and `refusal` says why when the sale must not go out.
struct FnbSaleCheck {
    int32_t quantity = 0;
    std::wstring refusal;
};
// `stock` below 0: not known here (the service still checks).
FnbSaleCheck checkFnbSale(const std::wstring& text, int64_t stock, const std::wstring& itemName);

// The messages of the quantity field, also shown while typing.
inline constexpr const wchar_t* kFnbQuantityInvalidText = L"Jumlah F&B harus angka 1 sampai 999.";
inline constexpr const wchar_t* kFnbQuantityTooManyText = L"Jumlah F&B paling banyak 999 sekali tambah.";
