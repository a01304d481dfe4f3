// The quantity of an F&B sale onto a running bill, as typed in the dialog's field.
#pragma once
#include <cstdint>
#include <string>

// Leading blanks and one sign are allowed and reading stops at the first other character;
// the result is at least 1. A text without digits, or a number beyond the 32-bit range,
// gives 1: a slip of the keyboard never sells a huge or negative amount.
int32_t fnbSaleQuantity(const std::wstring& text);
