// shift.php and the package list of the fake cloud's sales pack, from the same in-memory shop
// as the rentals and the F&B counter: the running cashier shift's takings are what it had
// when seeded plus every rental stopped (tv_transactions) and every counter sale (fnb_sales)
// since the shift began, by payment method.
//
// State (under FakeCloudState::tables, names in fake_sales):
//   sales_shift          the running shift: {id, nama_kasir, mulai, base {tunai, qris,
//                        transfer, trx}, tv_mark, fnb_mark}; the marks are the lengths of
//                        the two sales tables when the shift began
//   sales_duty           {sedang_jaga, nama_kasir, mulai}
//   sales_shift_history  closed shifts, newest first, as riwayat serves them
//   sales_shift_closes   every close body received, in order
//
// GET current, jaga, riwayat (limit); POST mulai_jaga, selesai_jaga, close (the right
// tutup_shift; the owner always has it). A close records the counted cash against the
// shift's cash takings and starts the next shift for the closing account.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

std::string stampAgo(std::time_t seconds) {
    const std::time_t t = std::time(nullptr) - seconds;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

json newShift(FakeCloudState& s, int64_t id, const std::string& cashier, const std::string& start, json base) {
    return {{"id", id},
            {"nama_kasir", cashier},
            {"mulai", start},
            {"base", std::move(base)},
            {"tv_mark", arrayTable(s, fake_tv::kTransactionsTable).size()},
            {"fnb_mark", arrayTable(s, fake_fnb::kSalesTable).size()}};
}

void seed(FakeCloudState& s) {
    const std::string start = stampAgo(4 * 3600);
    s.tables[fake_sales::kShiftTable] =
        newShift(s, 12, "Sari Kasir", start, {{"tunai", 350000}, {"qris", 120000}, {"transfer", 50000}, {"trx", 9}});
    s.tables[fake_sales::kDutyTable] = {{"sedang_jaga", true}, {"nama_kasir", "Sari Kasir"}, {"mulai", start}};
    s.tables[fake_sales::kShiftHistoryTable] = json::array({
        {{"id", 11}, {"nama_kasir", "Budi"}, {"mulai", stampAgo(28 * 3600)}, {"selesai", stampAgo(16 * 3600)},
         {"total_semua", 1420000}, {"kas_fisik", 950000}, {"selisih_kas", 0}, {"jumlah_transaksi", 22},
         {"catatan", "Aman"}},
        {{"id", 10}, {"nama_kasir", "Sari Kasir"}, {"mulai", stampAgo(52 * 3600)}, {"selesai", stampAgo(40 * 3600)},
         {"total_semua", 1180000}, {"kas_fisik", 805000}, {"selisih_kas", -5000}, {"jumlah_transaksi", 17},
         {"catatan", "Kembalian kurang, \"receh\" habis"}},
        // Closed by an older version of the service, which did not keep the difference.
        {{"id", 9}, {"nama_kasir", "Budi"}, {"mulai", stampAgo(76 * 3600)}, {"selesai", stampAgo(64 * 3600)},
         {"total_semua", 990000}, {"kas_fisik", 600000}, {"selisih_kas", nullptr}, {"jumlah_transaksi", 14},
         {"catatan", ""}},
    });
    s.tables[fake_sales::kShiftClosesTable] = json::array();
}

struct Takings {
    int64_t tunai = 0, qris = 0, transfer = 0, other = 0, trx = 0;
    int64_t all() const { return tunai + qris + transfer + other; }
    void add(const std::string& method, int64_t amount) {
        if (method == "Cash")
            tunai += amount;
        else if (method == "QRIS")
            qris += amount;
        else if (method == "Transfer")
            transfer += amount;
        else
            other += amount;
        ++trx;
    }
};

Takings takingsOf(FakeCloudState& s) {
    const json& shift = objectTable(s, fake_sales::kShiftTable);
    Takings t;
    const json base = shift.value("base", json::object());
    t.tunai = base.value("tunai", int64_t(0));
    t.qris = base.value("qris", int64_t(0));
    t.transfer = base.value("transfer", int64_t(0));
    t.trx = base.value("trx", int64_t(0));
    const json& rentals = arrayTable(s, fake_tv::kTransactionsTable);
    for (size_t i = shift.value("tv_mark", size_t(0)); i < rentals.size(); ++i)
        t.add(rentals[i].value("payment_method", std::string("Cash")), rentals[i].value("total_bayar", int64_t(0)));
    const json& sales = arrayTable(s, fake_fnb::kSalesTable);
    for (size_t i = shift.value("fnb_mark", size_t(0)); i < sales.size(); ++i)
        t.add(sales[i].value("payment_method", std::string("Cash")), sales[i].value("total", int64_t(0)));
    return t;
}

bool signedIn(FakeCloudState& s, const FakeCloudRequest& r, FakeReply& refusal) {
    if (s.accountFor(r)) return true;
    refusal = unauthorizedReply();
    return false;
}

FakeReply current(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    const json& shift = objectTable(s, fake_sales::kShiftTable);
    const Takings t = takingsOf(s);
    return okReply({{"id", shift.value("id", int64_t(0))},
                    {"nama_kasir", shift.value("nama_kasir", "")},
                    {"mulai", shift.value("mulai", "")},
                    {"total_tunai", t.tunai},
                    {"total_qris", t.qris},
                    {"total_transfer", t.transfer},
                    {"total_semua", t.all()},
                    {"jumlah_transaksi", t.trx}});
}

FakeReply duty(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    const json& d = objectTable(s, fake_sales::kDutyTable);
    const bool on = d.value("sedang_jaga", false);
    return okReply({{"sedang_jaga", on},
                    {"jaga", on ? json{{"nama_kasir", d.value("nama_kasir", "")}, {"mulai", d.value("mulai", "")}}
                                : json(nullptr)}});
}

FakeReply history(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    int64_t limit = std::atoll(r.param("limit").c_str());
    if (limit < 1 || limit > 100) limit = 15;
    const json& all = arrayTable(s, fake_sales::kShiftHistoryTable);
    json out = json::array();
    for (size_t i = 0; i < all.size() && int64_t(i) < limit; ++i) out.push_back(all[i]);
    return okReply(out);
}

FakeReply startDuty(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
    s.tables[fake_sales::kDutyTable] = {
        {"sedang_jaga", true}, {"nama_kasir", s.accountFor(r)->displayName}, {"mulai", fake_shop::now()}};
    return okReply(nullptr, "Mulai jaga shift kasir.");
}

FakeReply endDuty(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
    s.tables[fake_sales::kDutyTable] = {{"sedang_jaga", false}, {"nama_kasir", ""}, {"mulai", ""}};
    return okReply(nullptr, "Selesai jaga shift kasir.");
}

FakeReply closeShift(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
    const FakeAccount* account = s.accountFor(r);
    const bool may = account->role == "admin" ||
                     (account->permissions.contains("tutup_shift") && account->permissions["tutup_shift"] == true);
    if (!may) return errorReply(403, "Anda tidak punya izin menutup shift", "FORBIDDEN");
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    for (const char* key : {"kas_fisik", "kas_awal", "kas_setor"}) {
        int64_t v = 0;
        if (body.contains(key) && (!numberIn(body, key, v) || v < 0))
            return errorReply(422, std::string("Nilai ") + key + " tidak valid", "VALIDATION");
    }
    arrayTable(s, fake_sales::kShiftClosesTable).push_back(body);

    json& shift = objectTable(s, fake_sales::kShiftTable);
    const Takings t = takingsOf(s);
    int64_t counted = 0;
    const bool hasCount = numberIn(body, "kas_fisik", counted);
    json row = {{"id", shift.value("id", int64_t(0))},
                {"nama_kasir", shift.value("nama_kasir", "")},
                {"mulai", shift.value("mulai", "")},
                {"selesai", fake_shop::now()},
                {"total_semua", t.all()},
                {"kas_fisik", hasCount ? counted : t.tunai},
                {"selisih_kas", hasCount ? json(counted - t.tunai) : json(nullptr)},
                {"jumlah_transaksi", t.trx},
                {"catatan", textIn(body, "catatan")}};
    json& all = arrayTable(s, fake_sales::kShiftHistoryTable);
    all.insert(all.begin(), row);
    shift = newShift(s, shift.value("id", int64_t(0)) + 1, account->displayName, fake_shop::now(),
                     {{"tunai", 0}, {"qris", 0}, {"transfer", 0}, {"trx", 0}});
    return okReply({{"shift_id", row["id"]}, {"selisih_kas", row["selisih_kas"]}}, "Shift berhasil ditutup.");
}

// The rental packages with the name of their category, which the package page shows.
FakeReply packages(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
    const json& categories = arrayTable(s, fake_tv::kCategoriesTable);
    json out = json::array();
    for (json p : arrayTable(s, fake_tv::kPackagesTable)) {
        p["kategori_nama"] = "";
        for (const json& c : categories)
            if (c.value("id", int64_t(-1)) == p.value("kategori_id", int64_t(0)))
                p["kategori_nama"] = c.value("nama_kategori", "");
        out.push_back(std::move(p));
    }
    return okReply(out);
}

} // namespace

void installSalesShiftEndpoints(FakeCloud& cloud) {
    cloud.withState(seed);
    cloud.on("shift", "current", current);
    cloud.on("shift", "jaga", duty);
    cloud.on("shift", "riwayat", history);
    cloud.on("shift", "mulai_jaga", startDuty);
    cloud.on("shift", "selesai_jaga", endDuty);
    cloud.on("shift", "close", closeShift);
    // Replaces the rental shop's own list, which the rental dialogs read too: the rows and
    // their order stay, each with its category's name added.
    cloud.on("paket", "", packages);
}
