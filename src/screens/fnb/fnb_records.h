// The two records the F&B page loads from fnb.php: a menu item and an order of the kitchen
// queue, how each is read from a reply, and the page's built-in sample data for demo mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"

// One menu item, as fnb.php names its keys.
struct FnbItem {
    int64_t id = 0;
    std::wstring nama_barang;
    std::wstring kategori;
    int64_t harga_beli = 0;  // rupiah, purchase price
    int64_t harga_jual = 0;  // rupiah, sale price
    int32_t stok = 0;        // units in stock; 0 or negative when sold out or miscounted
    int32_t stok_minimum = 0;
    std::wstring foto_url;  // may be empty
};

// Where an order stands in the kitchen.
enum QrOrderStage : int32_t {
    QrOrderNew = 0,      // "baru": not yet taken by the kitchen
    QrOrderCooking = 1,  // being prepared
    QrOrderReady = 2,    // ready to be taken to the table or unit
};

// One order of the kitchen queue: from a guest's QR menu, or a sale made at the counter.
struct QrOrder {
    int64_t id = 0;
    std::wstring unit;          // table or unit the order goes to
    std::wstring nama_pemesan;  // who ordered; the payment label for counter sales
    std::wstring items;         // summary, e.g. "2x Mie Instan Goreng + 2x Es Teh Manis"
    std::wstring time;          // display text of the order time
    int64_t total_harga = 0;
    int32_t stage = QrOrderNew;
};

// The kitchen shows at most this many orders from one reply.
inline constexpr size_t kMaxQrOrders = 30;

// Values are read leniently: a missing or odd key gives 0 or an empty text, never a failure.
// Stock counts beyond 32 bits are held at the nearest 32-bit value.
FnbItem fnbItemFromJson(const JsonValue& v);
// The table is `meja`, else `unit_label`; "baru" is new whatever `siap_antar` says, any other
// status is ready when `siap_antar` is non-zero and in the kitchen otherwise.
QrOrder qrOrderFromJson(const JsonValue& v);
// The first kMaxQrOrders orders of a reply's array, in the server's order.
std::vector<QrOrder> qrOrdersFromJson(const JsonValue& array);

// A 64-bit count held to the 32-bit range of the stock fields.
int32_t clampToStock(int64_t value);

// Sample data of demo mode: eight menu items and five orders, one in each table row.
std::vector<FnbItem> fnbDemoItems();
std::vector<QrOrder> fnbDemoOrders();
