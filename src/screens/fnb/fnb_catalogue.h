// The catalogue as the F&B page lists it: the six category filters with their counts, the
// search, the three sort orders, and the colours and texts a row takes from its item.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/fnb/fnb_records.h"

class FnbData;

enum FnbCategoryFilter : int {
    FnbCategoryAll = 0,
    FnbCategoryMakanan = 1,
    FnbCategoryMinuman = 2,
    FnbCategorySnack = 3,
    FnbCategoryLowStock = 4,
    FnbCategoryOutOfStock = 5,
};
inline constexpr int kFnbCategoryCount = 6;

enum FnbSortMode : int {
    FnbSortName = 0,
    FnbSortLowestStock = 1,
    FnbSortHighestPrice = 2,
};
inline constexpr int kFnbSortCount = 3;
extern const wchar_t* const kFnbSortLabels[kFnbSortCount];

// Counts shown on the six category chips. An item whose category holds both "makan" and
// "minum" is counted under Makanan only (though it passes both filters).
struct FnbCategoryCounts {
    int all = 0;
    int makanan = 0;
    int minuman = 0;
    int snack = 0;
    int lowStock = 0;
    int outOfStock = 0;
    int at(int filter) const;
};
FnbCategoryCounts fnbCategoryCounts(const FnbData& data);
// "Semua (8)", "Makanan (3)" ... for chip `filter`.
std::wstring fnbCategoryChipLabel(int filter, const FnbCategoryCounts& counts);

// Names compared case-insensitively, unit by unit, a shorter prefix first.
bool lessNamaCaseInsensitive(const std::wstring& a, const std::wstring& b);

bool fnbItemLowStock(const FnbItem& item);
bool fnbItemPassesCategory(const FnbItem& item, int filter);
// The items shown: category, then the search over name + " " + category, then the sort.
// Pointers into `items`, valid until it changes.
std::vector<const FnbItem*> fnbVisibleItems(const std::vector<FnbItem>& items, int filter,
                                            const std::wstring& search, int sortMode);

// Row texts: the price line (sale, cost, profit and whole-number margin) and the stock pill.
std::wstring fnbPriceLine(const FnbItem& item);
std::wstring fnbStockLabel(const FnbItem& item);
// Snack rows (category holding "snack" but not "minum") take the light accent colour.
bool fnbSnackColoured(const FnbItem& item);
