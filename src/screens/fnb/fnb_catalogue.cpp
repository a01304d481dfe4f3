/*
 * Sorts loaded items into categories by words in their lowercased category or by their stock,
 * picks and orders those to show, and words the chips and rows. The items are only read:
 * fnbVisibleItems filters by category, then by search, and sorts pointers to what remains. The two
 * stock counts on the chips come from the totals kept in FnbData, while the filters test each item
 * afresh, so the chips agree with the list only once those totals have been recomputed.
 */
#include "screens/fnb/fnb_catalogue.h"

#include <algorithm>
#include <cwctype>

#include "foundation/format.h"
#include "foundation/utf.h"
#include "screens/fnb/fnb_data.h"

const wchar_t* const kFnbSortLabels[kFnbSortCount] = {L"Nama (A-Z)", L"Stok Terendah", L"Harga Tertinggi"};

namespace {

bool has(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

} // namespace

int FnbCategoryCounts::at(int filter) const {
    switch (filter) {
    case FnbCategoryMakanan: return makanan;
    case FnbCategoryMinuman: return minuman;
    case FnbCategorySnack: return snack;
    case FnbCategoryLowStock: return lowStock;
    case FnbCategoryOutOfStock: return outOfStock;
    // Covers FnbCategoryAll and also any value outside the enum.
    default: return all;
    }
}

FnbCategoryCounts fnbCategoryCounts(const FnbData& data) {
    FnbCategoryCounts counts;
    counts.all = int(data.items.size());
    for (const FnbItem& item : data.items) {
        const std::wstring k = toLowerW(item.kategori);
        // The first match wins, so an item adds to at most one of the three. One that matches none
        // counts only in all, so the three need not add up to it.
        if (has(k, L"makan"))
            ++counts.makanan;
        else if (has(k, L"minum"))
            ++counts.minuman;
        else if (has(k, L"snack") || has(k, L"camil"))
            ++counts.snack;
    }
    counts.lowStock = data.lowStockCount;
    counts.outOfStock = data.outOfStockCount;
    return counts;
}

std::wstring fnbCategoryChipLabel(int filter, const FnbCategoryCounts& counts) {
    static const wchar_t* const kNames[kFnbCategoryCount] = {L"Semua",  L"Makanan",    L"Minuman",
                                                             L"Snack", L"Stok Tipis", L"Habis"};
    // Keeps the index inside kNames: -1 reads as "Semua" and 9 as "Habis".
    const int i = std::clamp(filter, 0, kFnbCategoryCount - 1);
    return std::wstring(kNames[i]) + L" (" + std::to_wstring(counts.at(i)) + L")";
}

bool lessNamaCaseInsensitive(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = wchar_t(std::towlower(wint_t(a[i])));
        const wchar_t y = wchar_t(std::towlower(wint_t(b[i])));
        if (x != y) return x < y;
    }
    // Reached when one name begins with the other: "Kopi" comes before "kopi susu". Equal names
    // give false, which std::sort requires of its comparison.
    return a.size() < b.size();
}

// With a minimum of 5, stocks 1 to 5 are low; 0 or less counts as out of stock instead, so no item
// is both.
bool fnbItemLowStock(const FnbItem& item) { return item.stok >= 1 && item.stok <= item.stok_minimum; }

bool fnbItemPassesCategory(const FnbItem& item, int filter) {
    if (filter == FnbCategoryLowStock) return fnbItemLowStock(item);
    if (filter == FnbCategoryOutOfStock) return item.stok <= 0;
    if (filter < FnbCategoryMakanan || filter > FnbCategorySnack) return true;
    const std::wstring k = toLowerW(item.kategori);
    if (filter == FnbCategoryMakanan) return has(k, L"makan");
    if (filter == FnbCategoryMinuman) return has(k, L"minum");
    return has(k, L"snack") || has(k, L"camil");
}

std::vector<const FnbItem*> fnbVisibleItems(const std::vector<FnbItem>& items, int filter,
                                            const std::wstring& search, int sortMode) {
    std::vector<const FnbItem*> shown;
    shown.reserve(items.size());
    const std::wstring needle = toLowerW(search);
    for (const FnbItem& item : items) {
        if (!fnbItemPassesCategory(item, filter)) continue;
        // Name and category are searched as one text, so "goreng makan" finds "Nasi Goreng" in
        // category "Makanan".
        if (!needle.empty() && toLowerW(item.nama_barang + L" " + item.kategori).find(needle) == std::wstring::npos)
            continue;
        shown.push_back(&item);
    }
    switch (sortMode) {
    case FnbSortLowestStock:
        std::sort(shown.begin(), shown.end(), [](const FnbItem* a, const FnbItem* b) { return a->stok < b->stok; });
        break;
    case FnbSortHighestPrice:
        std::sort(shown.begin(), shown.end(),
                  [](const FnbItem* a, const FnbItem* b) { return a->harga_jual > b->harga_jual; });
        break;
    default:
        std::sort(shown.begin(), shown.end(), [](const FnbItem* a, const FnbItem* b) {
            return lessNamaCaseInsensitive(a->nama_barang, b->nama_barang);
        });
        break;
    }
    return shown;
}

std::wstring fnbPriceLine(const FnbItem& item) {
    // An item sold below cost shows a profit of 0, not a loss.
    const int64_t profit = std::max<int64_t>(0, saturatingSub(item.harga_jual, item.harga_beli));
    int64_t margin = 0;
    // The margin is a share of the sale price, rounded down: sold at 15000 and bought at 10000
    // gives 5000 * 100 / 15000 = 33. A price of 0 skips the division.
    if (item.harga_jual >= 1) margin = std::max<int64_t>(0, saturatingMul(profit, 100) / item.harga_jual);
    return L"Jual: " + formatRupiah(item.harga_jual) + L"   \u2022   Modal: " + formatRupiah(item.harga_beli) +
           L"   \u2022   Laba: +" + formatRupiah(profit) + L" (" + std::to_wstring(margin) + L"%)";
}

std::wstring fnbStockLabel(const FnbItem& item) {
    if (item.stok <= 0) return L"Habis (0)";
    if (item.stok <= item.stok_minimum) return std::to_wstring(item.stok) + L" stok (Tipis!)";
    return std::to_wstring(item.stok) + L" stok";
}

bool fnbSnackColoured(const FnbItem& item) {
    const std::wstring k = toLowerW(item.kategori);
    // The snack filter also accepts "camil", but an item with only that word is not coloured.
    return has(k, L"snack") && !has(k, L"minum");
}
