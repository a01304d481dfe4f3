// The F&B page's records and figures: the stock statistics, reading menu items and kitchen
// orders from replies, the sample data, and reading numbers typed into the forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "screens/fnb/fnb_data.h"
#include "screens/fnb/fnb_forms.h"

namespace {

const int64_t kMax = std::numeric_limits<int64_t>::max();
const int64_t kMin = std::numeric_limits<int64_t>::min();

// The default selling price is twice the buying price, so the sales potential of such an item is
// twice its stock value.
FnbItem item(int64_t id, int32_t stock, int32_t minimum, int64_t buy = 1000, int64_t sell = 2000) {
    FnbItem i;
    i.id = id;
    i.nama_barang = L"Item " + std::to_wstring(id);
    i.stok = stock;
    i.stok_minimum = minimum;
    i.harga_beli = buy;
    i.harga_jual = sell;
    return i;
}

// Broken JSON is recorded as a failure but does not stop the test; the caller still gets the value
// the parser left.
JsonValue parsed(const std::string& text) {
    bool ok = false;
    JsonValue v = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

} // namespace

TEST(FnbStatistics, SampleMenuReadsAsTheShopExpects) {
    FnbData data;
    data.items = fnbDemoItems();
    data.hitungStatistik();
    EXPECT_EQ(data.totalStock, 173);
    EXPECT_EQ(data.lowStockCount, 2);
    EXPECT_EQ(data.outOfStockCount, 0);
    EXPECT_EQ(data.stockValue, 838000);
    EXPECT_EQ(data.salesPotential, 1424000);

    // The rule is written out again here to learn which items are behind the count of 2. An item
    // at zero counts as sold out, not as low.
    std::vector<std::wstring> low;
    for (const FnbItem& i : data.items)
        if (i.stok > 0 && i.stok <= i.stok_minimum) low.push_back(i.nama_barang);
    EXPECT_EQ(low, (std::vector<std::wstring>{L"Mie Instan Goreng", L"Roti Bakar Coklat Keju"}));
}

TEST(FnbStatistics, StockStatusOfOneItem) {
    struct Case {
        int32_t stock, minimum;
        int32_t low, out, total;
        int64_t value;
    };
    const std::vector<Case> cases = {
        {0, 5, 0, 1, 0, 0},            // sold out
        {-2, 5, 0, 1, -2, 0},          // miscounted: lowers the total, adds no value
        {3, 0, 0, 0, 3, 3000},         // no minimum: never low
        {5, 5, 1, 0, 5, 5000},         // at the minimum: low
        {1, 5, 1, 0, 1, 1000},         //
        {6, 5, 0, 0, 6, 6000},         // above it
    };
    // With the default buying price of 1000, three pieces are worth 3000. A negative stock of -2
    // lowers the total to -2 but its value stays 0.
    for (const Case& c : cases) {
        FnbData data;
        data.items = {item(1, c.stock, c.minimum)};
        data.hitungStatistik();
        EXPECT_EQ(data.lowStockCount, c.low) << c.stock << "/" << c.minimum;
        EXPECT_EQ(data.outOfStockCount, c.out) << c.stock << "/" << c.minimum;
        EXPECT_EQ(data.totalStock, c.total) << c.stock;
        EXPECT_EQ(data.stockValue, c.value) << c.stock;
        EXPECT_EQ(data.salesPotential, 2 * c.value) << c.stock;
    }

    // Absurd prices hold at the end of the range instead of wrapping into a negative value,
    // and stock totals beyond 32 bits hold too.
    FnbData data;
    // Each product already exceeds 64 bits, before the two are added. The stocks add up to
    // 4,000,000,000, above the 32-bit limit of 2,147,483,647, so the total stops there.
    data.items = {item(1, 2000000000, 0, kMax / 2, 1), item(2, 2000000000, 0, kMax / 2, 1)};
    data.hitungStatistik();
    EXPECT_EQ(data.stockValue, kMax);
    EXPECT_EQ(data.totalStock, std::numeric_limits<int32_t>::max());
}

TEST(FnbRecords, MenuItemsAreReadLeniently) {
    // Numbers sent as text are read, 3500.9 loses its fraction, true counts as 1, and a stock of
    // five billion is held at the largest 32-bit value.
    const JsonValue v = parsed(R"({"id":"7","nama_barang":"Es Jeruk","kategori":"Minuman","harga_beli":3500.9,
        "harga_jual":"7000","stok":5000000000,"stok_minimum":true,"foto_url":"https://cdn.rilo.test/7.jpg"})");
    const FnbItem i = fnbItemFromJson(v);
    EXPECT_EQ(i.id, 7);
    EXPECT_EQ(i.nama_barang, L"Es Jeruk");
    EXPECT_EQ(i.harga_beli, 3500);
    EXPECT_EQ(i.harga_jual, 7000);
    EXPECT_EQ(i.stok, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(i.stok_minimum, 1);
    EXPECT_EQ(i.foto_url, L"https://cdn.rilo.test/7.jpg");

    // A missing id and a null stock become 0, a number given as the name becomes its text, and a
    // minimum far below the range is held at the smallest 32-bit value.
    const FnbItem odd = fnbItemFromJson(parsed(R"({"nama_barang":12,"stok":null,"stok_minimum":-5000000000})"));
    EXPECT_EQ(odd.id, 0);
    EXPECT_EQ(odd.nama_barang, L"12");
    EXPECT_EQ(odd.stok, 0);
    EXPECT_EQ(odd.stok_minimum, std::numeric_limits<int32_t>::min());
}

TEST(FnbRecords, KitchenOrdersTableFallbackStagesAndLimit) {
    struct Case {
        const char* json;
        std::wstring unit;
        int32_t stage;
    };
    // The table name wins and unit_label is used when it is missing or empty. For the stage, the
    // exact status "baru" comes first, even with siap_antar set; otherwise siap_antar decides
    // between ready and cooking, so "Baru" with 0 is cooking.
    const std::vector<Case> cases = {
        {R"({"meja":"Meja 4","unit_label":"PS 1","status":"baru","siap_antar":1})", L"Meja 4", QrOrderNew},
        {R"({"meja":"","unit_label":"PS 2","status":"diproses","siap_antar":0})", L"PS 2", QrOrderCooking},
        {R"({"unit_label":"VIP 1","status":"siap","siap_antar":"1"})", L"VIP 1", QrOrderReady},
        {R"({"meja":"Meja 1","status":"Baru","siap_antar":0})", L"Meja 1", QrOrderCooking},  // exact text only
        {R"({"meja":"Meja 2","siap_antar":true})", L"Meja 2", QrOrderReady},
    };
    for (const Case& c : cases) {
        const QrOrder o = qrOrderFromJson(parsed(c.json));
        EXPECT_EQ(o.unit, c.unit) << c.json;
        EXPECT_EQ(o.stage, c.stage) << c.json;
    }

    const QrOrder full = qrOrderFromJson(parsed(R"({"id":44,"meja":"Meja 9","nama_pemesan":"Rani",
        "nama_barang":"2x Es Teh Manis","created_at":"2025-03-07 14:30:00","total_harga":"16000","status":"baru"})"));
    EXPECT_EQ(full.id, 44);
    EXPECT_EQ(full.nama_pemesan, L"Rani");
    EXPECT_EQ(full.items, L"2x Es Teh Manis");
    EXPECT_EQ(full.time, formatServerDateTime(L"2025-03-07 14:30:00"));
    // Without this check the line above would also pass if the formatter handed its input back
    // unchanged.
    EXPECT_NE(full.time, L"2025-03-07 14:30:00");
    EXPECT_EQ(full.total_harga, 16000);

    std::string many = "[";
    // Builds 31 orders that carry nothing but an id, one more than is kept. The ids show that the
    // surplus is cut from the end and the order is preserved.
    for (int i = 1; i <= 31; ++i) {
        if (i > 1) many += ',';
        many.append(R"({"id":)").append(std::to_string(i)).append("}");
    }
    many += "]";
    const std::vector<QrOrder> kept = qrOrdersFromJson(parsed(many));
    ASSERT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept.front().id, 1);
    EXPECT_EQ(kept.back().id, 30);
}

TEST(FnbRecords, SampleKitchenQueue) {
    const std::vector<QrOrder> orders = fnbDemoOrders();
    ASSERT_EQ(orders.size(), 5u);
    const int64_t ids[] = {101, 102, 103, 104, 105};
    const int32_t stages[] = {0, 0, 1, 1, 2};
    const int64_t totals[] = {40000, 28000, 25000, 42000, 22000};
    for (size_t i = 0; i < orders.size(); ++i) {
        EXPECT_EQ(orders[i].id, ids[i]);
        EXPECT_EQ(orders[i].stage, stages[i]);
        EXPECT_EQ(orders[i].total_harga, totals[i]);
        EXPECT_FALSE(orders[i].nama_pemesan.empty());
    }
    EXPECT_EQ(orders[0].unit, L"PS 1 (Lantai 1)");
    EXPECT_EQ(orders[0].time, L"Baru masuk \u2022 1 mnt lalu");
    EXPECT_EQ(orders[1].time, L"QR Meja \u2022 3 mnt lalu");
    EXPECT_EQ(orders[4].time, L"Siap antar \u2022 8 mnt lalu");
    // Only the last 11 characters are compared, which is the length of the expected ending; what
    // stands before them is left open.
    EXPECT_EQ(orders[2].time.substr(orders[2].time.size() - 11), L" 5 mnt lalu");
}

TEST(FnbFormNumbers, SaturatingArithmeticHoldsAtTheEnds) {
    // The sign of the true product picks the end: a positive times a negative number too large to
    // hold stops at the minimum.
    EXPECT_EQ(saturatingMul(kMax, -2), kMin);
    EXPECT_EQ(saturatingSub(kMin, 1), kMin);
    EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
}

TEST(FnbFormNumbers, PaymentLabels) {
    EXPECT_STREQ(fnbPaymentLabel(0), L"Cash");
    EXPECT_STREQ(fnbPaymentLabel(1), L"QRIS");
    EXPECT_STREQ(fnbPaymentLabel(2), L"Transfer");
    EXPECT_STREQ(fnbPaymentLabel(3), L"E-Wallet");
    // A number outside 0 to 3 falls back to Cash, on either side of the range.
    EXPECT_STREQ(fnbPaymentLabel(4), L"Cash");
    EXPECT_STREQ(fnbPaymentLabel(-1), L"Cash");
}
