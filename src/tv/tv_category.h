// TvCategory: one unit category of kategori.php, with its open-billing price per minute.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvCategory {
    int64_t id = 0;
    std::wstring nama_kategori;
    int64_t tarif_open_per_menit = 0;  // rupiah

    // Nothing for a row without a name.
    static std::optional<TvCategory> fromJson(const JsonValue& row);
};
