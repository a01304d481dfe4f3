// Changes to a running bill in the fake cloud's rental shop: sewa.php action "pindah" moves a
// session to a free unit, and fnb.php "jual" with "bayar_sekarang" false puts a sale onto a
// running unit's bill (the paid counter sale stays in fake_cloud_fnb.cpp).
//
// State (under FakeCloudState::tables):
//   "tv_moves"       {client_uid, from_tv_id, to_tv_id} per move done
//   "fnb_bill_sales" {client_uid, item_id, qty, tv_id, total} per sale onto a bill
#include <string>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"

namespace {

using nlohmann::json;

// A missing table starts as null and becomes an empty array here, so callers can loop over it or
// push to it at once.
json& tableOf(FakeCloudState& s, const char* name) {
    json& t = s.tables[name];
    if (!t.is_array()) t = json::array();
    return t;
}

json* unitWithId(FakeCloudState& s, int64_t id) {
    for (json& unit : tableOf(s, fake_tv::kUnitsTable))
        if (unit.is_object() && unit.value("id", int64_t(0)) == id) return &unit;
    return nullptr;
}

// Only JSON integers count: "3" in quotes, 3.0 and a missing member all read as 0. A body that is
// no object gives 0 too, since find then returns end.
int64_t intMember(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// Moves the whole session, so its times, bill and food lines go along unchanged. All checks stand
// before the first write, and a refusal leaves both units' sessions as they were.
FakeReply moveSession(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    const int64_t fromId = intMember(body, "from_tv_id");
    const int64_t toId = intMember(body, "to_tv_id");
    json* from = unitWithId(s, fromId);
    json* to = unitWithId(s, toId);
    if (!from || !to) return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
    if (fromId == toId) return errorReply(422, "Unit tujuan sama dengan unit asal.", "SAME_UNIT");
    // A unit without a "session" member gains a null one here, which reads as not rented.
    if (!(*from)["session"].is_object()) return errorReply(409, "Unit asal tidak sedang disewa.", "NOT_RENTED");
    // The target must be free, because the assignment below would overwrite its session. The
    // source is cleared only after the copy, and null is what marks it as free.
    if ((*to)["session"].is_object()) return errorReply(409, "Unit tujuan sedang dipakai.", "UNIT_BUSY");
    (*to)["session"] = (*from)["session"];
    (*from)["session"] = nullptr;
    tableOf(s, fake_tv::kMovesTable)
        .push_back({{"client_uid", body.value("client_uid", std::string())}, {"from_tv_id", fromId}, {"to_tv_id", toId}});
    return okReply(nullptr, "Sesi dipindah ke " + to->value("nama_tv", std::string()) + ".");
}

} // namespace

// Unlike the helpers above it has external linkage, and installTransferEndpoints does not register
// it, so another caller has to route sales here.
FakeReply sellOntoBill(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    const int64_t qty = intMember(body, "qty");
    // This also turns away a body that is no object, as its quantity reads as 0. The body.value
    // call further down relies on that.
    if (qty < 1) return errorReply(422, "Jumlah porsi tidak valid", "VALIDATION");
    json* item = fake_shop::rowWithId(tableOf(s, fake_fnb::kMenuTable), intMember(body, "id"));
    if (!item) return errorReply(404, "Menu tidak ditemukan", "NOT_FOUND");
    json* unit = unitWithId(s, intMember(body, "tv_id"));
    if (!unit || !(*unit)["session"].is_object()) return errorReply(409, "Unit tidak sedang disewa.", "NOT_RENTED");
    const std::string name = (*item)["nama_barang"].get<std::string>();
    const int64_t stock = (*item)["stok"].get<int64_t>();
    // Stock and total are both checked before anything is written, so a refused sale changes
    // neither the item nor the bill.
    if (stock < qty)
        return errorReply(409, "Stok " + name + " tidak cukup (sisa " + std::to_string(stock) + ")", "STOCK");
    int64_t total = 0;
    if (__builtin_mul_overflow(qty, (*item)["harga_jual"].get<int64_t>(), &total))
        return errorReply(422, "Total penjualan terlalu besar", "VALIDATION");
    (*item)["stok"] = stock - qty;
    json& session = (*unit)["session"];
    // Sales are joined into one line of text: "Es Teh Manis x2" followed by one coffee becomes "Es
    // Teh Manis x2, Kopi Hitam x1".
    std::string summary = session.value("fnb_summary", std::string());
    if (!summary.empty()) summary += ", ";
    session["fnb_summary"] = summary + name + " x" + std::to_string(qty);
    // The amount goes into the food total and into the session's bill. A sale of 2 at 8000 raises
    // both by 16000; leaving out the second would keep it off the final payment.
    session["fnb_total"] = session.value("fnb_total", int64_t(0)) + total;
    session["total_bayar"] = session.value("total_bayar", int64_t(0)) + total;
    tableOf(s, fake_fnb::kBillSalesTable)
        .push_back({{"client_uid", body.value("client_uid", std::string())},
                    {"item_id", (*item)["id"]},
                    {"qty", qty},
                    {"tv_id", (*unit)["id"]},
                    {"total", total}});
    return okReply({{"total", total}}, name + " ditambahkan ke tagihan " + unit->value("nama_tv", std::string()) + ".");
}

void installTransferEndpoints(FakeCloud& cloud) { cloud.on("sewa", "pindah", moveSession); }
