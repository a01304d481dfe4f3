// The stock page's records as the overview reply gives them, the order status table, the demo
// sample, and the numbers read from its dialogs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "screens/fnb/stock_data.h"

namespace {

constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// A parse failure is reported with the JSON text but does not stop the test, so a typo in a test's
// input shows up as itself beside the wrong fields it causes.
StockOverview read(const char* text) {
    bool ok = false;
    const JsonValue data = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return stockOverviewFromJson(data);
}

// Compares the four channels exactly, alpha included, so a colour with the right red, green and
// blue but another opacity still fails.
bool sameColour(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

} // namespace

// The reply mixes types on purpose. The string "7" becomes the number 7, the number 81234 becomes
// text, true becomes "1", and null or a missing field becomes 0 or empty text. 4294967297 is 2^32
// + 1, which does not fit a 32-bit count.
TEST(StockOverviewReply, ListsAreReadLenientlyAndEachOnItsOwn) {
    const StockOverview o = read(R"({
        "suppliers": [{"id": "7", "nama": "CV Segar", "kontak": 81234, "alamat": true},
                      {"nama": null}],
        "purchase_orders": [{"id": 3, "nomor": "PO-1", "supplier_nama": "", "status": "ordered",
                             "total": 45000.9, "item_count": "2", "created_at": "2026-01-02 08:00:00"},
                            {"id": 4, "nomor": "PO-2", "status": "received", "total": "abc"}],
        "items": [{"id": 1, "nama_barang": "Es Teh", "stok": 4294967297, "stok_minimum": -4294967297,
                   "harga_beli": 4000}],
        "low_stock_count": "3"})");
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(o.suppliers.size(), 2u);
    EXPECT_EQ(o.suppliers[0].id, 7);
    EXPECT_EQ(o.suppliers[0].nama, L"CV Segar");
    EXPECT_EQ(o.suppliers[0].kontak, L"81234");
    EXPECT_EQ(o.suppliers[0].alamat, L"1");
    EXPECT_EQ(o.suppliers[1].id, 0);
    EXPECT_EQ(o.suppliers[1].nama, L"");

    ASSERT_EQ(o.purchaseOrders.size(), 2u);
    EXPECT_EQ(o.purchaseOrders[0].supplierNama, L"Tanpa supplier");  // empty
    EXPECT_EQ(o.purchaseOrders[1].supplierNama, L"Tanpa supplier");  // missing
    // The fraction is cut off, not rounded: 45000.9 gives 45000, not 45001. The word "abc" in the
    // second order gives 0.
    EXPECT_EQ(o.purchaseOrders[0].total, 45000);
    EXPECT_EQ(o.purchaseOrders[0].itemCount, 2);
    EXPECT_EQ(o.purchaseOrders[0].createdAt, L"2026-01-02 08:00:00");
    EXPECT_EQ(o.purchaseOrders[1].status, L"received");
    EXPECT_EQ(o.purchaseOrders[1].total, 0);

    ASSERT_EQ(o.items.size(), 1u);
    // Beyond 32 bits a count holds at the end of the range instead of wrapping to 1 or -1.
    EXPECT_EQ(o.items[0].stok, kMax32);
    EXPECT_EQ(o.items[0].stokMinimum, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(o.items[0].hargaBeli, 4000);
    EXPECT_EQ(o.lowStockCount, 3);
}

TEST(StockOverviewReply, AMissingOrOddListIsEmptyWhileTheOthersAreRead) {
    // The list is tried as absent, as an object keyed "0", and as null. The non-empty fragments
    // bring their own trailing comma, so the joined text stays valid JSON in the three cases.
    for (const char* orders : {"", R"("purchase_orders": {"0": {"id": 1}},)", R"("purchase_orders": null,)"}) {
        const std::string text = std::string("{") + orders +
                                 R"("suppliers": [{"id": 1, "nama": "A"}], "items": [{"id": 2}, {"id": 3}]})";
        const StockOverview o = read(text.c_str());
        EXPECT_TRUE(o.purchaseOrders.empty()) << text;
        EXPECT_EQ(o.suppliers.size(), 1u) << text;
        EXPECT_EQ(o.items.size(), 2u) << text;
        // The count is taken from its own field, which this reply lacks, so it is 0 although two
        // items were read.
        EXPECT_EQ(o.lowStockCount, 0) << text;
    }
    // A reply that is not an object at all still gives an overview with empty lists.
    const StockOverview nothing = read("null");
    EXPECT_TRUE(nothing.suppliers.empty() && nothing.purchaseOrders.empty() && nothing.items.empty());
}

// The match is on the whole word, with case and spaces counting. An order is closed by "received"
// alone; a cancelled one still counts as open.
TEST(StockOrderStatus, ExactWordsOnlyEverythingElseIsADraft) {
    struct Case {
        std::wstring status;
        std::wstring label;
        Color colour;
        bool open;
    };
    const std::vector<Case> cases = {
        {L"received", L"Diterima", Color::fromRgb(0x22C55E), false},
        {L"ordered", L"Dipesan", Palette::accent(), true},
        {L"cancelled", L"Batal", Color::fromRgb(0xEF4444), true},
        {L"draft", L"Draft", Color::fromRgb(0xF59E0B), true},
        {L"Received", L"Draft", Color::fromRgb(0xF59E0B), true},  // a capital R is not "received"
        {L"received ", L"Draft", Color::fromRgb(0xF59E0B), true},
        {L"", L"Draft", Color::fromRgb(0xF59E0B), true},
    };
    // The status is printed on failure to tell which row of the table broke.
    for (const Case& c : cases) {
        EXPECT_EQ(poStatusLabel(c.status), c.label) << toUtf8(c.status);
        EXPECT_TRUE(sameColour(poStatusColor(c.status), c.colour)) << toUtf8(c.status);
        EXPECT_EQ(poIsOpen(c.status), c.open) << toUtf8(c.status);
    }
}

TEST(StockSample, OneSupplierTwoItemsOneUnderItsMinimumOneDraftOrder) {
    const StockOverview o = stockDemoOverview();
    ASSERT_EQ(o.suppliers.size(), 1u);
    EXPECT_EQ(o.suppliers[0].nama, L"Supplier Demo");
    EXPECT_FALSE(o.suppliers[0].kontak.empty());
    EXPECT_FALSE(o.suppliers[0].alamat.empty());
    ASSERT_EQ(o.items.size(), 2u);
    EXPECT_EQ(o.items[0].namaBarang, L"Es Teh Manis");
    EXPECT_EQ(o.items[1].namaBarang, L"Mie Instan");
    int low = 0;
    // A stock equal to its minimum counts as low too. The comparison adds 1 or 0, and the sum must
    // agree with the count the sample itself carries.
    for (const StockItem& i : o.items) low += i.stok <= i.stokMinimum;
    EXPECT_EQ(low, 1);
    EXPECT_EQ(o.lowStockCount, 1);
    ASSERT_EQ(o.purchaseOrders.size(), 1u);
    EXPECT_EQ(o.purchaseOrders[0].nomor, L"PO-20261109-0001");
    EXPECT_EQ(o.purchaseOrders[0].status, L"draft");
    EXPECT_EQ(o.purchaseOrders[0].total, 45000);
}

