/*
 * Turns the stock overview's JSON into suppliers, purchase orders, items and a low-stock count,
 * and gives each order status its label and colour. stockOverviewFromJson sends every array
 * through listFrom with a reader for one record, so the lists keep the order of the response.
 * stockDemoOverview builds the same structure from fixed sample values without any JSON. Nothing
 * here keeps state between calls.
 */
#include "screens/fnb/stock_data.h"

#include <algorithm>
#include <limits>

#include "screens/fnb/fnb_data.h"
#include "screens/fnb/fnb_forms.h"
#include "screens/fnb/fnb_records.h"

namespace {

StockSupplier supplierFromJson(const JsonValue& v) {
    StockSupplier s;
    s.id = v.get("id").asInt64();
    s.nama = v.get("nama").asWString();
    s.kontak = v.get("kontak").asWString();
    s.alamat = v.get("alamat").asWString();
    return s;
}

PurchaseOrder orderFromJson(const JsonValue& v) {
    PurchaseOrder o;
    o.id = v.get("id").asInt64();
    o.nomor = v.get("nomor").asWString();
    o.supplierNama = v.get("supplier_nama").asWString();
    // An order may come without a supplier name; the fallback is set here so that lists need no
    // case for an empty name.
    if (o.supplierNama.empty()) o.supplierNama = L"Tanpa supplier";
    o.status = v.get("status").asWString();
    o.total = v.get("total").asInt64();
    o.itemCount = clampToStock(v.get("item_count").asInt64());
    o.createdAt = v.get("created_at").asWString();
    return o;
}

// The overview's items are F&B menu items under the same keys.
StockItem itemFromJson(const JsonValue& v) {
    const FnbItem f = fnbItemFromJson(v);
    return {f.id, f.nama_barang, f.stok, f.stok_minimum, f.harga_beli};
}

// A value that is not an array gives an empty list, so one absent section does not stop the others
// from being read.
template <typename T, typename Read>
std::vector<T> listFrom(const JsonValue& array, Read read) {
    std::vector<T> out;
    if (!array.isArray()) return out;
    out.reserve(array.items.size());
    for (const JsonValue& v : array.items) out.push_back(read(v));
    return out;
}

} // namespace

StockOverview stockOverviewFromJson(const JsonValue& data) {
    StockOverview o;
    o.suppliers = listFrom<StockSupplier>(data.get("suppliers"), supplierFromJson);
    o.purchaseOrders = listFrom<PurchaseOrder>(data.get("purchase_orders"), orderFromJson);
    o.items = listFrom<StockItem>(data.get("items"), itemFromJson);
    o.lowStockCount = clampToStock(data.get("low_stock_count").asInt64());
    return o;
}

// ---- Order status ----------------------------------------------------------------------

const wchar_t* poStatusLabel(const std::wstring& status) {
    if (status == L"received") return L"Diterima";
    if (status == L"ordered") return L"Dipesan";
    if (status == L"cancelled") return L"Batal";
    return L"Draft";
}

// Tests the same statuses as poStatusLabel, and both treat an unknown one as a draft. A new status
// must be added to both, or its label and colour will disagree.
Color poStatusColor(const std::wstring& status) {
    if (status == L"received") return Palette::green();
    if (status == L"ordered") return Palette::accent();
    if (status == L"cancelled") return Palette::red();
    return Palette::amber();
}

bool poIsOpen(const std::wstring& status) { return status != L"received"; }

// ---- Demo sample -----------------------------------------------------------------------

StockOverview stockDemoOverview() {
    StockOverview o;
    o.suppliers.push_back({1, L"Supplier Demo", L"0812-3456-7890", L"Bandung"});
    o.items.push_back({1, L"Es Teh Manis", 42, 5, 4000});
    o.items.push_back({2, L"Mie Instan", 3, 5, 9000});
    o.purchaseOrders.push_back(
        {1, L"PO-20261109-0001", L"Supplier Demo", L"draft", 45000, 1, L"2026-11-09 10:00:00"});
    // Kept in step with the sample by hand: Mie Instan has 3 against a minimum of 5, while Es Teh
    // Manis has 42 against 5.
    o.lowStockCount = 1;
    return o;
}
