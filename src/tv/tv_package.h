// TvPackage: one rental package of paket.php (a fixed duration at a fixed price).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvPackage {
    int64_t id = 0;
    std::wstring nama_paket;
    int64_t harga = 0;  // rupiah
    int64_t kategori_id = 0;
    int32_t durasi_menit = 0;

    // Every row is kept.
    static std::optional<TvPackage> fromJson(const JsonValue& row);
};
