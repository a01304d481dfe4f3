// What the fake cloud's F&B and stock endpoints share: the shop's tables in
// FakeCloudState::tables, how a PHP-like service reads a request body, and who may read or
// change the shop's food and drinks. Call under the cloud's lock (from a handler).
#pragma once
#include <cstdint>
#include <string>

#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace fake_shop {

// Stock is a 32-bit count at the service, as in the program.
inline constexpr int64_t kMaxStock = 2147483647;

// The table with this name, made an empty array (object) when it is anything else.
// A number the way a PHP service reads one: JSON numbers, numeric strings, else nothing.
// A string member, "" when missing or not a string.
bool blank(const std::string& s);
// Local time as "YYYY-MM-DD HH:MM:SS".
std::string now();
// One above the largest id of the table, never below `floor`.
int64_t nextIdIn(const nlohmann::json& table, int64_t floor);
nlohmann::json* rowWithId(nlohmann::json& table, int64_t id);
// Removes the row with this id, keeping the others in their order; false when none has it.
bool eraseRowWithId(nlohmann::json& table, int64_t id);
// One line of fake_fnb's stock log: a change of the item's stock by hand or by an order.
void logStockChange(FakeCloudState& s, int64_t itemId, const char* kind, const char* amountKey, int64_t amount,
                    const nlohmann::json& note, int64_t before, int64_t after);
// The account behind the token may read; `write` also wants a POST and the F&B right
// (kelola_fnb; the owner always has it). Otherwise `refusal` is the reply.
bool allowed(FakeCloudState& s, const FakeCloudRequest& r, bool write, FakeReply& refusal);

} // namespace fake_shop
