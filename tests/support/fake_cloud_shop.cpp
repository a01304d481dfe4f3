// The shop's shared pieces of the fake cloud (see fake_cloud_shop.h).
#include "support/fake_cloud_shop.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace fake_shop {

using nlohmann::json;

// An empty string counts as blank too, because find_first_not_of also returns npos when there is
// nothing to search.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The text takes 19 characters and a terminator. createOrder cuts the date out of it by
    // position, so a changed format would break the order numbers.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Ids 1 and 2 with floor 1 give 3, and an empty table gives the floor. Rows without an integer id
// are passed over.
int64_t nextIdIn(const json& table, int64_t floor) {
    int64_t next = floor;
    for (const json& row : table)
        if (row.contains("id") && row["id"].is_number_integer()) next = std::max(next, row["id"].get<int64_t>() + 1);
    return next;
}

// The pointer leads into the table itself, so writing through it changes the shop. Adding or
// erasing rows can invalidate it.
json* rowWithId(json& table, int64_t id) {
    for (json& row : table)
        if (row.value("id", int64_t(0)) == id) return &row;
    return nullptr;
}

bool eraseRowWithId(json& table, int64_t id) {
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->value("id", int64_t(0)) == id) {
            table.erase(it);
            return true;
        }
    return false;
}

void logStockChange(FakeCloudState& s, int64_t itemId, const char* kind, const char* amountKey, int64_t amount,
                    const json& note, int64_t before, int64_t after) {
    arrayTable(s, fake_fnb::kStockLogTable)
        .push_back({{"item_id", itemId}, {"jenis", kind}, {amountKey, amount}, {"keterangan", note},
                    {"before", before}, {"after", after}});
}

// The token is checked first, then the method, then the right, so a caller without an account gets
// the unauthorized reply whatever else is wrong. `refusal` is written only when the result is
// false.
bool allowed(FakeCloudState& s, const FakeCloudRequest& r, bool write, FakeReply& refusal) {
    FakeAccount* account = s.accountFor(r);
    if (!account) {
        refusal = unauthorizedReply();
        return false;
    }
    if (!write) return true;
    if (r.method != "POST") {
        refusal = errorReply(405, "Gunakan POST", "METHOD");
        return false;
    }
    const bool may = account->role == "admin" ||
                     (account->permissions.contains("kelola_fnb") && account->permissions["kelola_fnb"] == true);
    if (!may) refusal = errorReply(403, "Anda tidak punya izin mengelola F&B", "FORBIDDEN");
    return may;
}

} // namespace fake_shop
