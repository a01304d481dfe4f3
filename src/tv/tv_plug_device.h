// TvPlugDevice: one Tuya plug of tuya.php as the unit editor offers it for linking.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvPlugDevice {
    int64_t id = 0;
    std::wstring nama;  // "nama", else "nama_device"
    int64_t tv_id = 0;  // unit the plug is linked to, 0 none
    std::wstring tv_nama;
    bool on = false;    // "last_state" is 1

    // Nothing for a row without an id of at least 1.
    static std::optional<TvPlugDevice> fromJson(const JsonValue& row);
};
