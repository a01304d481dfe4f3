// TvFnbItem: one food or drink of fnb.php that can go onto a running bill.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvFnbItem {
    int64_t id = 0;
    std::wstring nama_barang;
    int64_t harga_jual = 0;  // rupiah
    int32_t stok = 0;
    std::wstring kategori;
    int32_t stok_minimum = 0;

    // Nothing for an item out of stock: it cannot be sold.
    static std::optional<TvFnbItem> fromJson(const JsonValue& row);
};
