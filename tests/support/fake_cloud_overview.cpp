// dashboard.php of the fake cloud: today's figures of the one in-memory shop, computed on
// every request from the tables the other packs keep, so the dashboard agrees with the TV,
// history and F&B pages of the same run.
//
//   total_*_hari_ini   today's (local date of the wall clock, as the history is seeded)
//                      transactions of the history, less voided ones and unpaid bookings,
//                      plus the sessions stopped and the counter sales made in this run
//   unit_billing_*     units with a session running or paused, and all units
//   transaksi_terbaru  the newest rentals of the history, newest first (ten at most)
//   unit_ringkas       every unit in list order with its session, timed by the shop's clock
//   user               the signed-in account's operator name
#include <algorithm>
#include <ctime>

#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

int64_t num(const json& row, const char* key) {
    int64_t v = 0;
    return numberIn(row, key, v) ? v : 0;
}

std::string categoryName(FakeCloudState& s, int64_t id) {
    for (const json& c : arrayTable(s, fake_tv::kCategoriesTable))
        if (num(c, "id") == id) return textIn(c, "nama_kategori");
    return {};
}

int64_t packageSeconds(FakeCloudState& s, const std::string& name) {
    for (const json& p : arrayTable(s, fake_tv::kPackagesTable))
        if (textIn(p, "nama_paket") == name) return num(p, "durasi_menit") * 60;
    return 0;
}

int64_t unitIdNamed(FakeCloudState& s, const std::string& name) {
    for (const json& u : arrayTable(s, fake_tv::kUnitsTable))
        if (textIn(u, "nama_tv") == name) return num(u, "id");
    return 0;
}

json unitRow(FakeCloudState& s, const json& unit, int64_t now) {
    json row = {{"nama", textIn(unit, "nama_tv")},
                {"kategori", categoryName(s, num(unit, "kategori_id"))},
                {"paket", "Siap Disewa"},
                {"pelanggan", ""},
                {"status", "available"},
                {"sisa_detik", 0},
                {"total_detik", 0}};
    const json session = unit.value("session", json());
    if (!session.is_object()) return row;
    const std::string status = textIn(session, "status");
    const bool open = textIn(session, "jenis_paket") == "open";
    row["status"] = status;
    row["pelanggan"] = textIn(session, "nama_pelanggan");
    if (open) {
        row["paket"] = "Open Billing";
        return row;
    }
    const std::string package = textIn(session, "nama_paket");
    row["paket"] = package;
    row["total_detik"] = packageSeconds(s, package);
    row["sisa_detik"] = status == "paused" ? num(session, "paused_left")
                                           : std::max<int64_t>(0, num(session, "target_epoch") - now);
    return row;
}

FakeReply dashboard(FakeCloudState& s, const FakeCloudRequest& r) {
    const FakeAccount* account = s.accountFor(r);
    if (!account) return unauthorizedReply();

    int64_t omset = 0, billing = 0, fnb = 0, booking = 0;
    const std::string day = today();
    std::vector<const json*> rentals;
    for (const json& t : arrayTable(s, fake_sales::kTransactionsTable)) {
        const std::string jenis = textIn(t, "jenis"), status = textIn(t, "status");
        if (jenis == "sewa") rentals.push_back(&t);
        if (textIn(t, "start_time").rfind(day, 0) != 0 || status == "void") continue;
        if (jenis == "booking" && status == "pending") continue;  // not paid yet
        omset += num(t, "grand_total");
        if (jenis == "sewa") {
            billing += num(t, "total_bayar");
            fnb += num(t, "total_fnb");
        } else if (jenis == "fnb") {
            fnb += num(t, "grand_total");
        } else if (jenis == "booking") {
            booking += num(t, "grand_total");
        }
    }
    for (const json& t : arrayTable(s, fake_tv::kTransactionsTable)) {
        omset += num(t, "total_bayar");
        billing += num(t, "total_bayar");
    }
    for (const json& sale : arrayTable(s, fake_fnb::kSalesTable)) {
        omset += num(sale, "total");
        fnb += num(sale, "total");
    }

    std::stable_sort(rentals.begin(), rentals.end(), [](const json* a, const json* b) {
        return textIn(*a, "start_time") > textIn(*b, "start_time");
    });
    json latest = json::array();
    for (const json* t : rentals) {
        if (latest.size() >= 10) break;
        const std::string name = textIn(*t, "nama_tv");
        latest.push_back({{"nama_tv", name},
                          {"tv_id", unitIdNamed(s, name)},
                          {"total_bayar", num(*t, "grand_total")},
                          {"status", textIn(*t, "status")},
                          {"start_time", textIn(*t, "start_time")}});
    }

    const int64_t now = fakeTvNow(s);
    json units = json::array();
    int64_t running = 0;
    for (const json& unit : arrayTable(s, fake_tv::kUnitsTable)) {
        json row = unitRow(s, unit, now);
        if (row["status"] == "active" || row["status"] == "paused") ++running;
        units.push_back(std::move(row));
    }

    return okReply({{"total_omset_hari_ini", omset},
                    {"total_billing_hari_ini", billing},
                    {"total_fnb_hari_ini", fnb},
                    {"total_booking_hari_ini", booking},
                    {"unit_billing_aktif", running},
                    {"unit_billing_total", static_cast<int64_t>(units.size())},
                    {"user", {{"nama_operator", account->displayName}}},
                    {"transaksi_terbaru", latest},
                    {"unit_ringkas", units}},
                   "Dashboard");
}

} // namespace

void installOverviewEndpoints(FakeCloud& cloud) { cloud.on("dashboard", "", dashboard); }
