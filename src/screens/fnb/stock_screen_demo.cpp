// The stock page in demo mode: the six actions change the sample lists on this machine the
// way the service would change its own, so the demo shows what each button does and sends
// nothing anywhere.
#include <algorithm>
#include <cstdint>

#include "app/app.h"
#include "screens/fnb/stock_screen.h"

namespace {

// Pads with zeros on the left up to four digits: id 100 gives PO-DEMO-0100. Longer ids keep all
// their digits.
std::wstring demoOrderNumber(int64_t id) {
    std::wstring n = std::to_wstring(id);
    while (n.size() < 4) n.insert(n.begin(), L'0');
    return L"PO-DEMO-" + n;
}

int32_t lowStockOf(const std::vector<StockItem>& items) {
    return int32_t(std::count_if(items.begin(), items.end(), [](const StockItem& i) { return isLowStock(i); }));
}

} // namespace

// Works on the same body the service would get. Each known action changes the lists and sets its
// message; the shared end recounts, reports and closes the dialog.
void StockScreen::kirimDemo(App& app, const std::string& action, const JsonValue& body) {
    const int64_t id = body.get("id").asInt64(0);
    std::wstring done;
    if (action == "save_supplier") {
        suppliers.push_back({demoNextId_++, body.get("nama").asWString(), body.get("kontak").asWString(),
                             body.get("alamat").asWString()});
        done = L"Supplier disimpan (demo).";
    } else if (action == "delete_supplier") {
        std::erase_if(suppliers, [&](const StockSupplier& s) { return s.id == id; });
        done = L"Supplier dihapus (demo).";
    } else if (action == "create_po") {
        const int64_t itemId = body.get("fnb_id").asInt64(0);
        const int32_t quantity = int32_t(std::max<int64_t>(1, body.get("qty").asInt64(1)));
        const int64_t price = std::max<int64_t>(0, body.get("harga_beli").asInt64(0));
        std::wstring supplier = L"Tanpa supplier";
        // The name is copied into the order, so deleting the supplier later leaves the order's
        // text as it was.
        for (const StockSupplier& s : suppliers)
            if (s.id == body.get("supplier_id").asInt64(0)) supplier = s.nama;
        const int64_t orderId = demoNextId_++;
        int64_t total = 0;
        // The builtin reports an overflow, and the total then holds at the largest 64-bit value.
        // Normally 15000 times 3 gives 45000.
        if (__builtin_mul_overflow(price, int64_t(quantity), &total)) total = INT64_MAX;
        purchaseOrders.insert(purchaseOrders.begin(),
                              {orderId, demoOrderNumber(orderId), supplier, L"draft", total, 1, L""});
        // A PurchaseOrder carries neither item nor quantity, so this line remembers what receiving
        // the order has to add to which stock.
        demoOrderLines_.push_back({orderId, itemId, quantity});
        done = L"PO dibuat (demo).";
    } else if (action == "receive_po") {
        for (PurchaseOrder& po : purchaseOrders)
            if (po.id == id) po.status = L"received";
        // The sum is made in 64 bits and capped before it is narrowed: stock 5 and a line of 3
        // give 8.
        for (const DemoOrderLine& line : demoOrderLines_)
            if (line.orderId == id)
                for (StockItem& item : items)
                    if (item.id == line.itemId) item.stok = int32_t(std::min<int64_t>(INT32_MAX, int64_t(item.stok) + line.quantity));
        // With its line gone, receiving the same order again adds nothing to the stock.
        std::erase_if(demoOrderLines_, [&](const DemoOrderLine& l) { return l.orderId == id; });
        done = L"Barang PO diterima, stok bertambah (demo).";
    } else if (action == "delete_po") {
        std::erase_if(purchaseOrders, [&](const PurchaseOrder& po) { return po.id == id; });
        std::erase_if(demoOrderLines_, [&](const DemoOrderLine& l) { return l.orderId == id; });
        done = L"PO dihapus (demo).";
    } else if (action == "opname") {
        const int64_t itemId = body.get("fnb_id").asInt64(0);
        for (StockItem& item : items)
            if (item.id == itemId) item.stok = int32_t(std::clamp<int64_t>(body.get("stok_fisik").asInt64(0), 0, INT32_MAX));
        done = L"Stok opname disimpan (demo).";
    } else {
        // An unknown action returns before the shared end, so lists and dialog stay as they are.
        app.toast(L"Aksi ini tidak tersedia di mode demo.", true);
        return;
    }
    // Receiving and counting move stock across the minimum, and drawLowStock decides by this
    // number whether it shows its empty state.
    lowStockCount = lowStockOf(items);
    app.toast(done, false);
    tutupDialog();
}
