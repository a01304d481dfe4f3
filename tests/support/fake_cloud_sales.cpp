// riwayat.php and struk.php of the fake cloud: the shop's transaction history read a page at
// a time for a date range, voided and deleted, and the receipt of one rental or F&B sale.
//
// State (under FakeCloudState::tables, names in fake_sales):
//   transactions  array of every transaction as the list serves it (id, jenis, status,
//                 grand_total, total_bayar, payment_*, start_time, the keys of its kind),
//                 plus what only the receipt shows: durasi_menit, diskon, kasir, end_time,
//                 fnb_items [{nama_barang, qty, total_harga}]; deleted ones are removed
//   voids         every void received: id, jenis, alasan, by (user name)
//   shop          object: nama_rental, alamat, whatsapp of the receipt header
//
// Seeded with 60 transactions over the last days of the process's wall clock (newest has the
// highest id), so the default range of the page (last 30 days) holds them all. Everything
// wants a signed-in token; deleting also wants hapus_riwayat (the owner always has it).
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// Formats in the machine's local time zone. The fixed width and year-first order matter: list
// takes the first ten characters as the day and compares stamps as plain text, so another format
// would break both the date filter and the sort. The 19 characters fit the buffer with room to
// spare.
std::string localStamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

const char* const kCustomers[] = {"Raka", "Dimas", "Sinta", "Fajar", "Nadia", "Bayu", "Tari", "Yoga"};
const char* const kMethods[] = {"Cash", "QRIS", "Transfer"};

// Builds one "sewa" row purely from i, so every run seeds the same amounts and just the times
// move. The flags overlap on different cycles: i = 36 is a one-hour package at 25000 with 16000 of
// food and a 5000 discount, giving a grand_total of 36000. total_bayar holds the rental charge
// alone.
json rental(int64_t id, int i, const std::string& start, std::time_t startT) {
    const bool open = i % 7 == 3;
    // An open session gets a length that is no whole number of hours; its 47500 works out at 500 a
    // minute. Packages run 60, 120 or 180 minutes at 25000 an hour, so minutes and charge must be
    // changed together.
    const int minutes = open ? 95 : 60 * (1 + i % 3);
    const int64_t charge = open ? 47500 : 25000 * (1 + i % 3);
    const int64_t fnb = i % 4 == 0 ? 16000 : 0;
    const int64_t discount = i % 9 == 0 ? 5000 : 0;
    json t = {{"id", id},
              {"jenis", "sewa"},
              {"status", "completed"},
              {"total_bayar", charge},
              {"grand_total", charge + fnb - discount},
              {"payment_timing", open ? "" : "depan"},
              {"payment_status", "paid"},
              {"payment_method", kMethods[i % 3]},
              {"start_time", start},
              {"end_time", localStamp(startT + minutes * 60)},
              {"jenis_paket", open ? "open" : "paket"},
              {"nama_tv", "PS " + std::to_string(1 + i % 6)},
              {"nama_paket", open ? "" : "Paket " + std::to_string(1 + i % 3) + " Jam"},
              {"total_fnb", fnb},
              {"fnb_ringkas", fnb > 0 ? "2x Es Teh Manis" : ""},
              {"durasi_menit", minutes},
              {"diskon", discount},
              {"kasir", "Kasir Sore"},
              {"fnb_items", json::array()}};
    // Without food the array stays empty but present, so the receipt still gets a list.
    // total_harga is the price of the whole line, both glasses, and equals total_fnb.
    if (fnb > 0) t["fnb_items"].push_back({{"nama_barang", "Es Teh Manis"}, {"qty", 2}, {"total_harga", fnb}});
    return t;
}

// seed calls this for i % 6 == 1, where i % 3 is 1 and i is odd, so the seeded sales come out as
// two portions for 24000, paid by QRIS at "Meja 2". The quantity appears twice, inside nama_barang
// for the list and as qty for the receipt, and both come from the same variable.
json fnbSale(int64_t id, int i, const std::string& start) {
    const int qty = 1 + i % 3;
    const int64_t total = 12000 * qty;
    return {{"id", id},
            {"jenis", "fnb"},
            {"status", "completed"},
            {"grand_total", total},
            {"payment_timing", "depan"},
            {"payment_status", "paid"},
            {"payment_method", kMethods[i % 3]},
            {"start_time", start},
            {"nama_barang", "Mie Instan Goreng (x" + std::to_string(qty) + ")"},
            {"unit_label", i % 2 ? "Meja 2" : "Kasir POS"},
            {"kasir", "Kasir Sore"},
            {"fnb_items", json::array({{{"nama_barang", "Mie Instan Goreng"}, {"qty", qty}, {"total_harga", total}}})}};
}

// Fills the three tables from scratch. Rows are appended oldest first, so index i holds id 1001 +
// i; the fixed-index edits after the loop rely on that and on which kind each index gets from i %
// 6.
void seed(FakeCloudState& s) {
    json& all = arrayTable(s, fake_sales::kTransactionsTable);
    all = json::array();
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < 60; ++i) {
        const int64_t id = 1001 + i;
        // Seven hours apart, the newest an hour ago: 60 of them span under 18 days.
        const std::time_t startT = now - std::time_t(60 - i) * 7 * 3600 + 6 * 3600;
        const std::string start = localStamp(startT);
        const std::string customer = kCustomers[i % 8];
        json t;
        // Half of each group of six are rentals (0, 3 and 5); the rest are one F&B sale, one
        // booking and one top-up. Bookings and top-ups carry none of the receipt-only keys, which
        // is fine because receipt refuses both kinds.
        switch (i % 6) {
        case 0:
        case 3:
            t = rental(id, i, start, startT);
            break;
        case 1:
            t = fnbSale(id, i, start);
            break;
        case 2:
            t = {{"id", id},
                 {"jenis", "booking"},
                 {"status", i % 4 == 2 ? "pending" : "completed"},
                 {"grand_total", 50000},
                 {"payment_timing", ""},
                 {"payment_status", "paid"},
                 {"payment_method", "Transfer"},
                 {"start_time", start},
                 {"nama_penyewa", customer},
                 {"no_booking", "BKG-" + std::to_string(100 + i)}};
            break;
        case 4:
            t = {{"id", id},
                 {"jenis", "topup"},
                 {"status", "completed"},
                 {"grand_total", 20000},
                 {"payment_timing", ""},
                 {"payment_status", "paid"},
                 {"payment_method", "Cash"},
                 {"start_time", start},
                 {"nama_pelanggan", customer},
                 {"menit", 120},
                 {"keterangan", "Member Gold"}};
            break;
        default:
            t = rental(id, i, start, startT);
            // Every second rental from this branch is paused: i = 5, 17, 29, 41 and 53. These are
            // the rows that removeOne refuses as still running, along with the two ongoing ones
            // set below.
            t["status"] = i % 12 == 5 ? "paused" : "completed";
            break;
        }
        all.push_back(std::move(t));
    }
    // Two sessions still running, neither with a timing recorded: the newest paid up front,
    // an open-billing one to be paid at the end.
    all[59]["status"] = "ongoing";
    // Needed because 59 % 7 is 3, so rental() built this row as an open session with an empty
    // package name. Its 95 minutes and 47500 charge are left as they were.
    all[59]["jenis_paket"] = "paket";
    all[59]["nama_paket"] = "Paket 2 Jam";
    all[59]["payment_timing"] = "";
    all[59]["payment_status"] = "paid";
    all[57]["status"] = "ongoing";
    // The reverse case: 57 % 7 is 1, so rental() made this a one-hour package and both package
    // fields have to be overridden. The 25000 charge stays.
    all[57]["jenis_paket"] = "open";
    all[57]["nama_paket"] = "";
    all[57]["payment_timing"] = "";
    all[57]["payment_status"] = "unpaid";
    // A guest whose name a spreadsheet would run as a formula.
    all[56]["nama_penyewa"] = "=HYPERLINK(\"http://contoh.invalid\")";
    s.tables[fake_sales::kVoidsTable] = json::array();
    s.tables[fake_sales::kShopTable] = {{"nama_rental", fake_accounts::kRentalName},
                                        {"alamat", "Jl. Dago No. 88, Bandung"},
                                        {"whatsapp", "0812-3456-7890"}};
}

// Fills refusal only when it returns false, so a handler can return it at once. After true,
// accountFor(r) is known to give an account, which is why voidOne and removeOne use its result
// without another check.
bool signedIn(FakeCloudState& s, const FakeCloudRequest& r, FakeReply& refusal) {
    if (s.accountFor(r)) return true;
    refusal = unauthorizedReply();
    return false;
}

// Checks the shape, four digits, two and two with dashes, and not the calendar: 2025-02-31 passes.
// The shape is enough for list, which compares dates as text and needs equal widths and zero
// padding.
bool validDate(const std::string& d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i = 0; i < d.size(); ++i)
        if (i != 4 && i != 7 && (d[i] < '0' || d[i] > '9')) return false;
    return true;
}

// The list keys only: what the receipt alone shows stays at the service.
json listItem(const json& t) {
    // Works on a copy, since receipt still needs the full row in the table. Erasing a key that a
    // kind does not have does nothing.
    json item = t;
    for (const char* key : {"durasi_menit", "diskon", "kasir", "end_time", "fnb_items"}) item.erase(key);
    return item;
}

// Filters by day, sorts newest first, then cuts out one page. Both ends of the range count, and a
// range whose start is after its end gives an empty list rather than an error.
FakeReply list(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    const std::string from = r.param("dari"), to = r.param("sampai");
    if (!validDate(from) || !validDate(to)) return errorReply(422, "Rentang tanggal tidak valid", "VALIDATION");
    // atoll turns a missing or non-numeric parameter into 0, which the next two lines replace with
    // page 1 and limit 50. A limit above 100 also falls back to 50; it is not cut to 100.
    int64_t page = std::atoll(r.param("page").c_str()), limit = std::atoll(r.param("limit").c_str());
    if (page < 1) page = 1;
    if (limit < 1 || limit > 100) limit = 50;
    std::vector<json> inRange;
    for (const json& t : arrayTable(s, fake_sales::kTransactionsTable)) {
        // A row without start_time yields an empty day, which sorts before any valid date and is
        // therefore left out.
        const std::string day = t.value("start_time", "").substr(0, 10);
        if (day >= from && day <= to) inRange.push_back(t);
    }
    // Stable, so rows that share a start time keep their table order and cannot swap places
    // between two page requests.
    std::stable_sort(inRange.begin(), inRange.end(), [](const json& a, const json& b) {
        return a.value("start_time", "") > b.value("start_time", "");
    });
    json items = json::array();
    // With 60 rows and limit 50, page 2 runs from index 50 to 59 and page 3 returns no items.
    for (int64_t i = (page - 1) * limit; i < page * limit && i < int64_t(inRange.size()); ++i)
        items.push_back(listItem(inRange[size_t(i)]));
    // total counts all rows in the range, not those on this page, so a caller can work out how
    // many pages there are.
    return okReply({{"total", inRange.size()}, {"items", items}});
}

// Both id and jenis must match. The result points into the table's own array: writes through it
// change the stored row, and adding or removing transactions makes it invalid.
json* findTransaction(FakeCloudState& s, int64_t id, const std::string& jenis) {
    for (json& t : arrayTable(s, fake_sales::kTransactionsTable))
        if (t.value("id", int64_t(0)) == id && t.value("jenis", "") == jenis) return &t;
    return nullptr;
}

// Marks the row as void and keeps it in the history, so it still shows in the list. Ongoing and
// paused sessions can be voided too; only removeOne refuses those.
FakeReply voidOne(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
    const json body = r.json();
    int64_t id = 0;
    const std::string jenis = textIn(body, "jenis");
    // A missing or unreadable id takes the same path as an unknown one and ends in the 404 below.
    json* t = numberIn(body, "id", id) ? findTransaction(s, id, jenis) : nullptr;
    if (!t) return errorReply(404, "Transaksi tidak ditemukan", "NOT_FOUND");
    // Tested after the lookup, so a booking id that does not exist answers 404 and an existing one
    // 422.
    if (jenis == "booking" || jenis == "topup")
        return errorReply(422, "Transaksi ini tidak bisa di-void", "VALIDATION");
    const std::string status = (*t)["status"].get<std::string>();
    // Stops a repeated request before it adds a second entry to the voids table.
    if (status == "void" || status == "batal") return errorReply(409, "Transaksi sudah dibatalkan", "ALREADY_VOID");
    (*t)["status"] = "void";
    arrayTable(s, fake_sales::kVoidsTable)
        .push_back({{"id", id}, {"jenis", jenis}, {"alasan", textIn(body, "alasan")},
                    {"by", s.accountFor(r)->username}});
    return okReply({{"id", id}, {"status", "void"}}, "Transaksi #" + std::to_string(id) + " berhasil di-void");
}

FakeReply removeOne(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
    const FakeAccount* account = s.accountFor(r);
    // The contains test has to come first, because reading a missing key from a const json object
    // is undefined. The value must be JSON true; a 1 does not grant the right.
    const bool may = account->role == "admin" || (account->permissions.contains("hapus_riwayat") &&
                                                   account->permissions["hapus_riwayat"] == true);
    if (!may) return errorReply(403, "Anda tidak punya izin menghapus riwayat transaksi", "FORBIDDEN");
    const json body = r.json();
    int64_t id = 0;
    const std::string jenis = textIn(body, "jenis");
    json* t = numberIn(body, "id", id) ? findTransaction(s, id, jenis) : nullptr;
    if (!t) return errorReply(404, "Transaksi tidak ditemukan", "NOT_FOUND");
    const std::string status = (*t)["status"].get<std::string>();
    // A voided session passes this test, so voiding a running one makes it deletable. Its entry in
    // the voids table stays.
    if (status == "ongoing" || status == "paused")
        return errorReply(409, "Sesi yang masih berjalan tidak bisa dihapus", "RUNNING");
    json& all = arrayTable(s, fake_sales::kTransactionsTable);
    // Compares addresses, so exactly the row that was found goes, whatever ids the others have. t
    // must not be used after this line, which is why status was copied out earlier.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const json& x) { return &x == t; }), all.end());
    // No message: the page's own wording stands.
    return okReply(nullptr, "");
}

FakeReply receipt(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!signedIn(s, r, refusal)) return refusal;
    const std::string jenis = r.param("jenis");
    // Unlike voidOne, this checks the kind before looking anything up, so any booking or top-up
    // gets 422 whether or not its id exists.
    if (jenis != "sewa" && jenis != "fnb") return errorReply(422, "Struk hanya untuk sewa TV dan F&B", "VALIDATION");
    const json* t = findTransaction(s, std::atoll(r.param("trx_id").c_str()), jenis);
    if (!t) return errorReply(404, "Transaksi tidak ditemukan", "NOT_FOUND");
    // The defaults let one shape serve both kinds. A counter sale has no end_time, durasi_menit,
    // diskon, total_bayar or total_fnb, so those go out as "" or 0 while grand_total still carries
    // its amount.
    json data = {{"trx_id", (*t)["id"]},
                 {"jenis", jenis},
                 {"rental", s.tables[fake_sales::kShopTable]},
                 {"start_time", t->value("start_time", "")},
                 {"end_time", t->value("end_time", "")},
                 {"durasi_menit", t->value("durasi_menit", 0)},
                 {"total_bayar", t->value("total_bayar", 0)},
                 {"diskon", t->value("diskon", 0)},
                 {"total_fnb", t->value("total_fnb", 0)},
                 {"grand_total", t->value("grand_total", 0)},
                 {"payment_method", t->value("payment_method", "")},
                 {"kasir", t->value("kasir", "")},
                 {"fnb", t->value("fnb_items", json::array())}};
    if (jenis == "sewa") {
        data["unit"] = t->value("nama_tv", "");
        data["paket"] = t->value("nama_paket", "");
        data["jenis_paket"] = t->value("jenis_paket", "");
    } else {
        data["unit_label"] = t->value("unit_label", "");
    }
    return okReply(data);
}

} // namespace

// Call this after the rental and F&B tables are seeded: the shift installer at the end records
// their current lengths as the start of the running shift, and rows added later count as its
// takings. It also replaces the rental shop's package list, so that list has to be registered
// before.
void installSalesEndpoints(FakeCloud& cloud) {
    cloud.withState(seed);
    cloud.on("riwayat", "", list);
    cloud.on("riwayat", "void", voidOne);
    cloud.on("riwayat", "hapus", removeOne);
    cloud.on("struk", "", receipt);
    installSalesShiftEndpoints(cloud);
}
