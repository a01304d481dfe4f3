// stock.php of the fake cloud: suppliers, purchase orders and stock counts over the same
// menu that fnb.php serves, so receiving an order or counting stock shows on both pages.
//
// State (under FakeCloudState::tables, names in fake_stock; the items are fake_fnb's menu):
//   suppliers        array: id, nama, kontak, alamat
//   purchase_orders  array, oldest first: id, nomor, supplier_id (0 none), supplier_nama,
//                    fnb_id, qty, harga_beli, total, item_count, status (ordered, received),
//                    created_at
// Receiving and counting also write to fake_fnb's stock log (jenis "po" and "opname").
//
// Reading wants a signed-in token; writing also wants kelola_fnb (the owner always has it).
#include <cstdio>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"

namespace {

using nlohmann::json;
using namespace fake_shop;

// These accessors return references into the state, so a push or an erase through them is already
// the stored change.
json& supplierTable(FakeCloudState& s) { return arrayTable(s, fake_stock::kSuppliersTable); }
json& orderTable(FakeCloudState& s) { return arrayTable(s, fake_stock::kPurchaseOrdersTable); }
json& menuTable(FakeCloudState& s) { return arrayTable(s, fake_fnb::kMenuTable); }

// Both tables are replaced whole, and the next free ids become 3 for suppliers and 2 for orders.
// The one order agrees with itself (24 x 4000 = 96000) and is already received, so openOrder
// refuses to receive or delete it. The menu is not filled here.
void seed(FakeCloudState& s) {
    s.tables[fake_stock::kSuppliersTable] = json::array({
        {{"id", 1}, {"nama", "CV Sumber Segar"}, {"kontak", "0812-3456-7890"}, {"alamat", "Jl. Pasar Baru 12, Bandung"}},
        {{"id", 2}, {"nama", "Toko Grosir Makmur"}, {"kontak", ""}, {"alamat", "Cimahi"}},
    });
    s.tables[fake_stock::kPurchaseOrdersTable] = json::array({
        {{"id", 1},
         {"nomor", "PO-20260105-0001"},
         {"supplier_id", 1},
         {"supplier_nama", "CV Sumber Segar"},
         {"fnb_id", 1},
         {"qty", 24},
         {"harga_beli", 4000},
         {"total", 96000},
         {"item_count", 1},
         {"status", "received"},
         {"created_at", "2026-01-05 09:30:00"}},
    });
}

FakeReply overview(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, false, refusal)) return refusal;
    json items = json::array();
    int64_t low = 0;
    // Each menu row must hold these five members, since operator[] on a const row cannot add a
    // missing one.
    for (const json& m : menuTable(s)) {
        items.push_back({{"id", m["id"]},
                         {"nama_barang", m["nama_barang"]},
                         {"stok", m["stok"]},
                         {"stok_minimum", m["stok_minimum"]},
                         {"harga_beli", m["harga_beli"]}});
        // Stock equal to the minimum already counts as low: 5 left with a minimum of 5 is counted,
        // 6 is not.
        if (m.value("stok", int64_t(0)) <= m.value("stok_minimum", int64_t(0))) ++low;
    }
    const json& all = orderTable(s);
    json orders = json::array();
    // createOrder appends, so walking the table backwards lists the newest order first without
    // changing the stored order.
    for (auto it = all.rbegin(); it != all.rend(); ++it) orders.push_back(*it);
    return okReply({{"suppliers", supplierTable(s)},
                    {"purchase_orders", orders},
                    {"items", items},
                    {"low_stock_count", low}});
}

FakeReply saveSupplier(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    const std::string name = textIn(body, "nama");
    if (blank(name)) return errorReply(422, "Nama supplier wajib diisi", "VALIDATION");
    json& table = supplierTable(s);
    int64_t id = 0;
    json* row = nullptr;
    // A readable id means an update and has to match a row. Without one, a new supplier is
    // created. Either way all three text fields are rewritten, so a contact or address left out of
    // the request becomes "".
    if (numberIn(body, "id", id)) {
        row = rowWithId(table, id);
        if (!row) return errorReply(404, "Supplier tidak ditemukan", "NOT_FOUND");
    } else {
        // The id is worked out before the new row is added, and the pointer is taken after it,
        // because growing the array can move its rows.
        id = nextIdIn(table, 1);
        table.push_back({{"id", id}});
        row = &table.back();
    }
    (*row)["nama"] = name;
    (*row)["kontak"] = textIn(body, "kontak");
    (*row)["alamat"] = textIn(body, "alamat");
    return okReply({{"id", id}}, "Supplier " + name + " tersimpan");
}

FakeReply deleteSupplier(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    // `id` is filled by numberIn before eraseRowWithId gets it. The || keeps that order and skips
    // the erase when no number could be read.
    int64_t id = 0;
    json& table = supplierTable(s);
    // Orders keep the name they were made with.
    if (!numberIn(r.json(), "id", id) || !eraseRowWithId(table, id))
        return errorReply(404, "Supplier tidak ditemukan", "NOT_FOUND");
    return okReply(nullptr, "Supplier dihapus");
}

// Every check comes before the push, so a refused order leaves no trace. Creating an order does
// not touch the stock; that waits for receiveOrder.
FakeReply createOrder(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    int64_t itemId = 0, qty = 0, price = 0, supplierId = 0;
    // The item only has to exist on the menu. Its own purchase price is not consulted, as the
    // order takes the price from the request.
    const json* item = numberIn(body, "fnb_id", itemId) ? rowWithId(menuTable(s), itemId) : nullptr;
    if (!item) return errorReply(404, "Barang F&B tidak ditemukan", "NOT_FOUND");
    if (!numberIn(body, "qty", qty) || qty < 1 || qty > kMaxStock)
        return errorReply(422, "Jumlah PO tidak valid", "VALIDATION");
    if (!numberIn(body, "harga_beli", price) || price < 0) return errorReply(422, "Harga beli tidak valid", "VALIDATION");
    std::string supplierName;
    // The supplier is optional: without the member the order keeps supplier_id 0 and an empty
    // name. A member that is present but matches no supplier is refused instead of being treated
    // as none.
    if (body.contains("supplier_id")) {
        const json* supplier = numberIn(body, "supplier_id", supplierId) ? rowWithId(supplierTable(s), supplierId) : nullptr;
        if (!supplier) return errorReply(404, "Supplier tidak ditemukan", "NOT_FOUND");
        supplierName = supplier->value("nama", "");
    }
    int64_t total = 0;
    // The quantity is capped at kMaxStock but the price has no upper limit, so the product can
    // pass 64 bits. The builtin returns true in that case, and `total` is used only when it fits.
    if (__builtin_mul_overflow(qty, price, &total)) return errorReply(422, "Total PO terlalu besar", "VALIDATION");
    json& orders = orderTable(s);
    const int64_t id = nextIdIn(orders, 1);
    const std::string created = now();
    // Drops the dashes and the time: "2026-01-05 09:30:00" becomes "20260105", which with id 1
    // gives "PO-20260105-0001".
    const std::string day = created.substr(0, 4) + created.substr(5, 2) + created.substr(8, 2);
    char number[48];
    // Four digits is a minimum width, so id 12345 is printed in full. Even the longest 64-bit id
    // fits the buffer.
    std::snprintf(number, sizeof number, "PO-%s-%04lld", day.c_str(), static_cast<long long>(id));
    orders.push_back({{"id", id},
                      {"nomor", number},
                      {"supplier_id", supplierId},
                      {"supplier_nama", supplierName},
                      {"fnb_id", itemId},
                      {"qty", qty},
                      {"harga_beli", price},
                      {"total", total},
                      {"item_count", 1},
                      {"status", "ordered"},
                      {"created_at", created}});
    return okReply({{"id", id}, {"nomor", number}}, std::string("Purchase order ") + number + " dibuat");
}

// Finds the order that receiveOrder and deleteOrder are about to change. On null, `refusal` holds
// the reply to send. It does not check rights, so callers ask allowed first, and the pointer is
// good only until the orders table gains or loses a row.
json* openOrder(FakeCloudState& s, const FakeCloudRequest& r, FakeReply& refusal) {
    int64_t id = 0;
    json* order = numberIn(r.json(), "id", id) ? rowWithId(orderTable(s), id) : nullptr;
    if (!order) {
        refusal = errorReply(404, "Purchase order tidak ditemukan", "NOT_FOUND");
        return nullptr;
    }
    // Only "received" closes an order; a row with another status, or none, still counts as open.
    if (order->value("status", "") == "received") {
        refusal = errorReply(409, "Purchase order ini sudah diterima", "STATUS");
        return nullptr;
    }
    return order;
}

// Raises the stock and closes the order together, after all checks have passed. The changed status
// is what makes a second request end in openOrder's 409, so the quantity is added once.
FakeReply receiveOrder(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    json* order = openOrder(s, r, refusal);
    if (!order) return refusal;
    const int64_t itemId = order->value("fnb_id", int64_t(0));
    json* item = rowWithId(menuTable(s), itemId);
    // The item is looked up again because the order stores only its id, and the menu may have
    // changed since the order was made.
    if (!item) return errorReply(409, "Barang PO ini sudah tidak ada di menu F&B", "NOT_FOUND");
    // The old stock is read before the write because the limit check, the new value and the log
    // line all start from it.
    const int64_t before = item->value("stok", int64_t(0));
    const int64_t qty = order->value("qty", int64_t(0));
    // Compares the quantity with the room left: at a stock of 2147483640 there is room for 7, so
    // an order of 10 is refused and stays open.
    if (qty > kMaxStock - before) return errorReply(422, "Stok melebihi batas", "VALIDATION");
    (*item)["stok"] = before + qty;
    (*order)["status"] = "received";
    // The order's number serves as the note, which ties the log line to its purchase order.
    logStockChange(s, itemId, "po", "qty", qty, (*order)["nomor"], before, before + qty);
    return okReply({{"stok", before + qty}},
                   "PO diterima, stok " + item->value("nama_barang", "") + " bertambah " + std::to_string(qty));
}

FakeReply deleteOrder(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    json* order = openOrder(s, r, refusal);
    if (!order) return refusal;
    // The id is passed by value, so it outlives the row it was read from. `order` must not be used
    // after this call. No stock is taken back, since an order that reaches this point was never
    // received.
    eraseRowWithId(orderTable(s), order->value("id", int64_t(0)));
    return okReply(nullptr, "Purchase order dihapus");
}

// A count replaces the stock instead of adding to it: with 10 on record and 7 counted, the item
// ends at 7 and the log line holds before 10 and after 7. A count that changes nothing is logged
// as well.
FakeReply countStock(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!allowed(s, r, true, refusal)) return refusal;
    const json body = r.json();
    int64_t itemId = 0, counted = 0;
    json* item = numberIn(body, "fnb_id", itemId) ? rowWithId(menuTable(s), itemId) : nullptr;
    if (!item) return errorReply(404, "Barang F&B tidak ditemukan", "NOT_FOUND");
    // Zero is a valid count, for an empty shelf; the upper limit is the one receiveOrder keeps.
    if (!numberIn(body, "stok_fisik", counted) || counted < 0 || counted > kMaxStock)
        return errorReply(422, "Stok fisik tidak valid", "VALIDATION");
    const int64_t before = item->value("stok", int64_t(0));
    (*item)["stok"] = counted;
    logStockChange(s, itemId, "opname", "stok_fisik", counted, textIn(body, "keterangan"), before, counted);
    return okReply({{"stok", counted}}, "Stok opname " + item->value("nama_barang", "") + " tersimpan");
}

} // namespace

// Seeding again through a second call would discard the suppliers and orders made so far.
void installStockEndpoints(FakeCloud& cloud) {
    cloud.withState(seed);
    cloud.on("stock", "overview", overview);
    cloud.on("stock", "save_supplier", saveSupplier);
    cloud.on("stock", "delete_supplier", deleteSupplier);
    cloud.on("stock", "create_po", createOrder);
    cloud.on("stock", "receive_po", receiveOrder);
    cloud.on("stock", "delete_po", deleteOrder);
    cloud.on("stock", "opname", countStock);
}
