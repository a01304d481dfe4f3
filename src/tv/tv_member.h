// TvMember: one row of the customer search of pelanggan.php that can pay with time: a
// registered member, or any customer with at least one minute of time balance.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct JsonValue;

struct TvMember {
    int64_t id = 0;
    std::wstring nama_lengkap;
    std::wstring no_whatsapp;
    int32_t balance = 0;  // minutes

    // Nothing for a row without an id of at least 1 or without a name, and for a customer
    // who is neither a member nor holds a minute of balance. The balance is "saldo_menit",
    // or "saldo_waktu_detik" in whole minutes when that is 0.
    static std::optional<TvMember> fromJson(const JsonValue& row);
};
