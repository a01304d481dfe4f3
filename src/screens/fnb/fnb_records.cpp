#include "screens/fnb/fnb_records.h"

#include <limits>

#include "foundation/format.h"

int32_t clampToStock(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

FnbItem fnbItemFromJson(const JsonValue& v) {
    FnbItem item;
    item.id = v.get("id").asInt64();
    item.nama_barang = v.get("nama_barang").asWString();
    item.kategori = v.get("kategori").asWString();
    item.harga_beli = v.get("harga_beli").asInt64();
    item.harga_jual = v.get("harga_jual").asInt64();
    item.stok = clampToStock(v.get("stok").asInt64());
    item.stok_minimum = clampToStock(v.get("stok_minimum").asInt64());
    item.foto_url = v.get("foto_url").asWString();
    return item;
}

QrOrder qrOrderFromJson(const JsonValue& v) {
    QrOrder order;
    order.id = v.get("id").asInt64();
    order.unit = v.get("meja").asWString();
    if (order.unit.empty()) order.unit = v.get("unit_label").asWString();
    order.nama_pemesan = v.get("nama_pemesan").asWString();
    order.items = v.get("nama_barang").asWString();
    order.time = formatServerDateTime(v.get("created_at").asWString());
    order.total_harga = v.get("total_harga").asInt64();
    if (v.get("status").asWString() == L"baru")
        order.stage = QrOrderNew;
    else
        order.stage = v.get("siap_antar").asInt64() != 0 ? QrOrderReady : QrOrderCooking;
    return order;
}

std::vector<QrOrder> qrOrdersFromJson(const JsonValue& array) {
    std::vector<QrOrder> orders;
    for (const JsonValue& v : array.items) {
        if (orders.size() >= kMaxQrOrders) break;
        orders.push_back(qrOrderFromJson(v));
    }
    return orders;
}

std::vector<FnbItem> fnbDemoItems() {
    auto item = [](int64_t id, const wchar_t* name, const wchar_t* category, int64_t buy, int64_t sell, int32_t stock,
                   int32_t minimum) {
        FnbItem i;
        i.id = id;
        i.nama_barang = name;
        i.kategori = category;
        i.harga_beli = buy;
        i.harga_jual = sell;
        i.stok = stock;
        i.stok_minimum = minimum;
        return i;
    };
    return {
        item(1, L"Es Teh Manis", L"Minuman", 4000, 8000, 42, 10),
        item(2, L"Kopi Hitam", L"Minuman", 5000, 10000, 18, 8),
        item(3, L"Mie Instan Goreng", L"Makanan", 8000, 12000, 6, 10),
        item(4, L"Air Mineral 600ml", L"Minuman", 3000, 5000, 60, 12),
        item(5, L"Keripik Singkong Balado", L"Snack", 5000, 7000, 21, 8),
        item(6, L"Nasi Goreng Spesial", L"Makanan", 12000, 18000, 9, 5),
        item(7, L"Roti Bakar Coklat Keju", L"Makanan", 9000, 15000, 3, 6),
        item(8, L"Kentang Goreng (French Fries)", L"Snack", 8000, 13000, 14, 5),
    };
}

std::vector<QrOrder> fnbDemoOrders() {
    auto order = [](int64_t id, const wchar_t* unit, const wchar_t* guest, const wchar_t* items, const wchar_t* time,
                    int64_t total, int32_t stage) {
        QrOrder o;
        o.id = id;
        o.unit = unit;
        o.nama_pemesan = guest;
        o.items = items;
        o.time = time;
        o.total_harga = total;
        o.stage = stage;
        return o;
    };
    return {
        order(101, L"PS 1 (Lantai 1)", L"Budi", L"2x Mie Instan Goreng + 2x Es Teh Manis",
              L"Baru masuk \u2022 1 mnt lalu", 40000, QrOrderNew),
        order(102, L"Racing Rig 1", L"Rina", L"1x Nasi Goreng Spesial + 1x Kopi Hitam", L"QR Meja \u2022 3 mnt lalu",
              28000, QrOrderNew),
        order(103, L"PS 2 (Lantai 1)", L"Dimas", L"1x Roti Bakar Coklat Keju + 2x Air Mineral",
              L"Dimasak \u2022 5 mnt lalu", 25000, QrOrderCooking),
        order(104, L"VIP Room 1", L"Sinta", L"2x Kentang Goreng + 2x Es Teh Manis", L"Dimasak \u2022 6 mnt lalu", 42000,
              QrOrderCooking),
        order(105, L"PS 3 (Lantai 1)", L"Agus", L"1x Mie Instan Goreng + 1x Kopi Hitam",
              L"Siap antar \u2022 8 mnt lalu", 22000, QrOrderReady),
    };
}
