// unit_control.php of the fake cloud, over the rental pack's units: "stop" closes a session
// the counter found over and fully paid, "recover_power" puts the sessions of a crash
// snapshot back in the paused state. A snapshot entry is restored only when its unit still
// runs that very transaction at the same recovery revision; any other is skipped, as changed.
// Every body is logged in kLogTable ({action, body}) in arrival order.
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

json& tableOf(FakeCloudState& s, const char* name) {
    json& t = s.tables[name];
    if (!t.is_array()) t = json::array();
    return t;
}

json* unitWithId(FakeCloudState& s, int64_t id) {
    for (json& u : tableOf(s, fake_tv::kUnitsTable))
        if (u.is_object() && u.value("id", int64_t(0)) == id) return &u;
    return nullptr;
}

int64_t number(const json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_number_integer() ? o[key].get<int64_t>() : 0;
}

FakeReply stop(FakeCloudState& s, const json& body) {
    json* unit = unitWithId(s, number(body, "tv_id"));
    if (!unit) return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
    json& session = (*unit)["session"];
    if (!session.is_object()) return errorReply(409, "Unit tidak sedang disewa.", "NOT_RUNNING");
    const int64_t bill = session.value("total_bayar", int64_t(0));
    tableOf(s, fake_tv::kTransactionsTable)
        .push_back({{"trx_id", session.value("trx_id", int64_t(0))},
                    {"tv_id", unit->value("id", int64_t(0))},
                    {"total_bayar", bill},
                    {"payment_method", body.value("payment_method", std::string("Cash"))},
                    {"cash_received", nullptr}});
    session = nullptr;
    return okReply(nullptr, "Sewa selesai.");
}

FakeReply recoverPower(FakeCloudState& s, const json& body) {
    if (!body.is_object() || !body.contains("entries") || !body["entries"].is_array())
        return errorReply(400, "Snapshot tidak valid.", "BAD_REQUEST");
    int64_t restored = 0, skipped = 0;
    for (const json& e : body["entries"]) {
        json* unit = unitWithId(s, number(e, "tv_id"));
        json* session = unit && (*unit)["session"].is_object() ? &(*unit)["session"] : nullptr;
        if (!session || session->value("status", std::string()) != "active" ||
            session->value("trx_id", int64_t(0)) != number(e, "trx_id") ||
            session->value("recovery_revision", int64_t(0)) != number(e, "revision")) {
            ++skipped;
            continue;
        }
        const int64_t seconds = number(e, "seconds");
        if (session->value("jenis_paket", std::string()) == "open") {
            (*session)["paused_elapsed"] = seconds;
        } else {
            (*session)["paused_left"] = seconds;
            session->erase("target_epoch");
        }
        (*session)["status"] = "paused";
        (*session)["recovery_revision"] = session->value("recovery_revision", int64_t(0)) + 1;
        ++restored;
    }
    return okReply({{"restored", restored}, {"skipped", skipped}}, "Timer dipulihkan.");
}

FakeReply unitControl(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    tableOf(s, fake_unit_control::kLogTable).push_back({{"action", r.action}, {"body", body}});
    if (r.action == "stop") return stop(s, body);
    if (r.action == "recover_power") return recoverPower(s, body);
    return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
}

} // namespace

void installUnitControlEndpoints(FakeCloud& cloud) { cloud.on("unit_control", "", unitControl); }
