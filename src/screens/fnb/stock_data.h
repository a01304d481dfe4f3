// The records of the stock page — suppliers, purchase orders and the F&B items with their
// stock — as stock.php sends them in its overview, the purchase-order status table, the
// page's demo sample, and how the numbers typed into its dialogs are read.
//
// Index
//   Records ................. StockSupplier, PurchaseOrder, StockItem, StockOverview
//   Reading replies ......... stockOverviewFromJson
//   Order status ............ poStatusLabel, poStatusColor, poIsOpen; isLowStock
//   Demo sample ............. stockDemoOverview
//   Dialog fields ........... the number fields' labels
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "ui/ui_kit.h"

inline constexpr const char* kStockEndpoint = "stock.php";

struct StockSupplier {
    int64_t id = 0;
    std::wstring nama;
    std::wstring kontak;  // phone or WhatsApp; may be empty
    std::wstring alamat;  // may be empty
};

// One order carries exactly one item; `status` is kept as sent (see poStatusLabel).
struct PurchaseOrder {
    int64_t id = 0;
    std::wstring nomor;
    std::wstring supplierNama;  // "Tanpa supplier" when the service sent none
    std::wstring status;
    int64_t total = 0;  // rupiah
    int32_t itemCount = 0;
    std::wstring createdAt;  // as sent
};

// An F&B item as the stock page sees it; `id` is the item's id on the F&B page.
struct StockItem {
    int64_t id = 0;
    std::wstring namaBarang;
    int32_t stok = 0;
    int32_t stokMinimum = 0;
    int64_t hargaBeli = 0;  // rupiah per unit
};

struct StockOverview {
    std::vector<StockSupplier> suppliers;
    std::vector<PurchaseOrder> purchaseOrders;
    std::vector<StockItem> items;
    int32_t lowStockCount = 0;
};

// The overview's `data`. A list whose key is missing or not an array comes back empty while
// the others are read; members are read leniently (odd values give 0 or an empty text).
// Counts beyond 32 bits hold at the nearest 32-bit value instead of wrapping.
StockOverview stockOverviewFromJson(const JsonValue& data);

// ---- Order status ----------------------------------------------------------------------
// Compared exactly: "received" Diterima, "ordered" Dipesan, "cancelled" Batal, anything else
// (a capitalised "Received" too) Draft.
const wchar_t* poStatusLabel(const std::wstring& status);
Color poStatusColor(const std::wstring& status);
// Every order but a received one may still be received or deleted.
bool poIsOpen(const std::wstring& status);

// The items the "Stok Tipis" tab lists: at or under their minimum (0 of 0 included).
inline bool isLowStock(const StockItem& item) { return item.stok <= item.stokMinimum; }

// One supplier, two items (one of them under its minimum) and one draft order.
StockOverview stockDemoOverview();

// ---- Dialog fields ---------------------------------------------------------------------
// The labels of the purchase-order and stock-count dialogs' number fields, as drawn and as
// named in a refusal; the numbers themselves are read by the foundation's readers.
inline constexpr const wchar_t* kPoQuantityLabel = L"Qty";
inline constexpr const wchar_t* kPoUnitPriceLabel = L"Harga beli / unit (Rp)";
inline constexpr const wchar_t* kCountedStockLabel = L"Jumlah stok fisik";
