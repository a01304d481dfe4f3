// The rental shop of the fake cloud: the unit list of tv.php with the session running on
// each unit, the catalogs the rental dialogs read (paket.php, kategori.php, voucher.php,
// and the customer search of pelanggan.php), and the rental actions of sewa.php.
//
// One coherent shop: 22 units over three categories, with fixed sessions counting down,
// open billing counting up, paused sessions, prepaid and member-paid sessions and F&B on
// bills; packages per category; vouchers in every state; members and customers with and
// without time balance. Later endpoints (rental actions, unit edits) change the same
// tables, so the units this lists follow them.
//
// State (under FakeCloudState::tables):
//   "tv_units"       array of units: {id, nama_tv, kategori_id, ip_address, tv_brand,
//                    pairing_token, has_plug, foto_url, session}; session is null or
//                    {trx_id, status "active"|"paused", jenis_paket "paket"|"open",
//                    nama_paket, nama_pelanggan, start_epoch, target_epoch (fixed and
//                    running), paused_left (fixed and paused), paused_elapsed (open and
//                    paused), total_bayar, tarif_per_menit, payment_status, payment_timing,
//                    payment_method, [dibayar_depan], fnb_summary, fnb_total,
//                    recovery_revision}
//   "tv_categories", "tv_packages", "tv_vouchers", "tv_customers"  rows as served
//   "tv_clock"       {"fixed_epoch": seconds or null, "seeded_at": seconds}: the service's
//                    clock (null: the system's) and the moment the shop was seeded
//   "tv_applied"     every rental action applied, in order: {seq, client_uid, action, tv_id,
//                    tambah_menit (0 when none), offline_at} (a repeated client_uid is answered
//                    from memory by FakeCloud and never reaches sewa.php twice)
//   "tv_transactions" every stopped session with its payment
// A unit also carries "last_action_at": the moment of its newest applied action, so an older
// action that arrives after it is refused as out of order.
//
// Recovery revision (the rule the real service is expected to keep): every rental action
// applied to a running session (extend, pause, resume) raises its "recovery_revision" by one,
// a new session starts at 1, and recover_power restores a snapshot entry only at the
// revision the session has now. A crash snapshot is therefore never restored over an action
// the service took after the snapshot was made.
//
// The units' RA Rerada addresses are on 127.0.0.1, one port each: whatever talks to them
// from a test or a demo stays on this machine.
#include <algorithm>
#include <chrono>

#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

json& tableOf(FakeCloudState& s, const char* name) {
    json& t = s.tables[name];
    if (!t.is_array()) t = json::array();
    return t;
}

std::string categoryName(FakeCloudState& s, int64_t id) {
    for (const json& c : tableOf(s, fake_tv::kCategoriesTable))
        if (c.value("id", int64_t(0)) == id) return c.value("nama_kategori", std::string());
    return {};
}

// ---- The seeded shop ------------------------------------------------------------------------

struct SeedSession {
    const char* status;  // "active" or "paused"
    const char* kind;    // "paket" or "open"
    const char* package;
    const char* customer;
    int64_t seconds;     // fixed: seconds left; open: seconds played
    int64_t price;       // fixed: package price; open: price per minute
    const char* fnbSummary;
    int64_t fnbTotal;
    const char* payment;  // "" pay later, "prepaid", "member"
};

struct SeedUnit {
    const char* name;
    int64_t categoryId;
    bool bridge;  // RA Rerada address and pairing code
    const char* brand;
    bool plug;
    SeedSession session;  // status "" = available
};

const SeedUnit kSeedUnits[] = {
    {"PS 1", 1, true, "Android TV", true, {"active", "paket", "Paket 1 Jam", "Budi Santoso", 2145, 10000, "", 0, ""}},
    {"PS 2", 1, true, "LG WebOS", true,
     {"active", "paket", "Paket 3 Jam", "Rina Amelia", 7600, 27000, "", 0, "prepaid"}},
    {"PS 3", 1, true, "Samsung", true, {"paused", "open", "", "Dimas Pratama", 940, 500, "", 0, ""}},
    {"PS 4", 1, true, "Android TV", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"PS 5", 1, true, "Android TV", true,
     {"active", "paket", "Paket 2 Jam", "Fajar Nugroho", 240, 19000, "Es Teh Manis x2", 16000, ""}},
    {"PS 6", 1, true, "Android TV", true, {"active", "open", "", "Yoga Saputra", 3725, 500, "", 0, ""}},
    {"PS 7", 1, true, "TCL", true, {"paused", "paket", "Paket 2 Jam", "Sinta Dewi", 3100, 19000, "", 0, ""}},
    {"PS 8", 1, true, "Android TV", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"PS 9", 1, true, "Xiaomi", false, {"", "", "", "", 0, 0, "", 0, ""}},
    {"PS 10", 1, true, "Android TV", true,
     {"active", "paket", "Paket Malam (5 Jam)", "Hendra Gunawan", 15000, 40000, "", 0, "member"}},
    {"PS 11", 1, false, "non-android", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"PS 12", 1, false, "non-android", true,
     {"active", "paket", "Paket 1 Jam", "Wahyu Pratama", 75, 10000, "", 0, ""}},
    {"VIP 1", 2, true, "Sony Bravia", true,
     {"active", "paket", "VIP 3 Jam", "Keluarga Hartono", 6400, 55000, "Mie Instan x3, Kopi Hitam x2", 56000, ""}},
    {"VIP 2", 2, true, "Sony Bravia", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"VIP 3", 2, true, "Samsung", true, {"active", "open", "", "Rudi Hermawan", 1250, 800, "Kentang Goreng", 12000, ""}},
    {"VIP 4", 2, true, "Samsung", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"VIP 5", 2, true, "LG WebOS", true, {"paused", "paket", "VIP 1 Jam", "Lestari Wulandari", 1800, 20000, "", 0, ""}},
    {"VIP 6", 2, true, "LG WebOS", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"Racing Rig 1", 3, true, "Android TV", true,
     {"active", "paket", "Simulator 1 Jam", "Agus Wijaya", 260, 25000, "", 0, "prepaid"}},
    {"Racing Rig 2", 3, true, "Android TV", true, {"", "", "", "", 0, 0, "", 0, ""}},
    {"Racing Rig 3", 3, true, "Android TV", true,
     {"active", "paket", "Simulator 30 Menit", "Bima Sakti", 1500, 15000, "", 0, ""}},
    {"Racing Rig 4", 3, false, "Android TV", false, {"", "", "", "", 0, 0, "", 0, ""}},
};

// Durations of the packages the seeded fixed sessions run, in seconds.
int64_t packageSeconds(FakeCloudState& s, const std::string& name) {
    for (const json& p : tableOf(s, fake_tv::kPackagesTable))
        if (p.value("nama_paket", std::string()) == name) return p.value("durasi_menit", int64_t(60)) * 60;
    return 3600;
}

// Eight characters, as the RA Rerada app shows its pairing code.
std::string pairingCodeFor(int64_t id) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    uint64_t x = 0x9E3779B97F4A7C15ull * uint64_t(id + 7);
    std::string code;
    for (int i = 0; i < 8; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        code += kAlphabet[x % 32];
    }
    return code;
}

json seedSession(FakeCloudState& s, const SeedSession& in, int64_t trxId, int64_t now) {
    json session = {{"trx_id", trxId},
                    {"status", in.status},
                    {"jenis_paket", in.kind},
                    {"nama_paket", in.package},
                    {"nama_pelanggan", in.customer},
                    {"fnb_summary", in.fnbSummary},
                    {"fnb_total", in.fnbTotal},
                    {"payment_status", "unpaid"},
                    {"payment_timing", "bayar_nanti"},
                    {"payment_method", ""},
                    {"recovery_revision", 1}};
    const bool open = std::string(in.kind) == "open";
    const bool paused = std::string(in.status) == "paused";
    if (open) {
        // An open session paused after `seconds` of play, a while ago.
        session["start_epoch"] = paused ? now - in.seconds - 600 : now - in.seconds;
        if (paused) session["paused_elapsed"] = in.seconds;
        session["tarif_per_menit"] = in.price;
        session["total_bayar"] = in.fnbTotal;
    } else {
        const int64_t length = packageSeconds(s, in.package);
        session["start_epoch"] = now - (length - in.seconds);
        if (paused) session["paused_left"] = in.seconds;
        else session["target_epoch"] = now + in.seconds;
        session["tarif_per_menit"] = 0;
        session["total_bayar"] = in.price + in.fnbTotal;
    }
    const std::string payment = in.payment;
    if (payment == "prepaid") {
        session["payment_status"] = "paid";
        session["payment_timing"] = "bayar_di_depan";
        session["payment_method"] = "Cash";
        session["dibayar_depan"] = in.price;
    } else if (payment == "member") {
        session["payment_status"] = "paid";
        session["payment_timing"] = "saldo_member";
        session["payment_method"] = "Potong Saldo Waktu";
    }
    return session;
}

void seedShop(FakeCloudState& s) {
    s.tables[fake_tv::kClockTable] = {{"fixed_epoch", nullptr}, {"seeded_at", fakeTvNow(s)}};
    s.tables[fake_tv::kCategoriesTable] = json::array({
        {{"id", 1}, {"nama_kategori", "PlayStation"}, {"tarif_open_per_menit", 500}},
        {{"id", 2}, {"nama_kategori", "Ruang VIP"}, {"tarif_open_per_menit", 800}},
        {{"id", 3}, {"nama_kategori", "Simulator"}, {"tarif_open_per_menit", 1000}},
    });
    s.tables[fake_tv::kPackagesTable] = json::array({
        {{"id", 1}, {"nama_paket", "Paket 1 Jam"}, {"harga", 10000}, {"kategori_id", 1}, {"durasi_menit", 60}},
        {{"id", 2}, {"nama_paket", "Paket 2 Jam"}, {"harga", 19000}, {"kategori_id", 1}, {"durasi_menit", 120}},
        {{"id", 3}, {"nama_paket", "Paket 3 Jam"}, {"harga", 27000}, {"kategori_id", 1}, {"durasi_menit", 180}},
        {{"id", 4}, {"nama_paket", "Paket Malam (5 Jam)"}, {"harga", 40000}, {"kategori_id", 1}, {"durasi_menit", 300}},
        {{"id", 5}, {"nama_paket", "VIP 1 Jam"}, {"harga", 20000}, {"kategori_id", 2}, {"durasi_menit", 60}},
        {{"id", 6}, {"nama_paket", "VIP 3 Jam"}, {"harga", 55000}, {"kategori_id", 2}, {"durasi_menit", 180}},
        {{"id", 7}, {"nama_paket", "Simulator 30 Menit"}, {"harga", 15000}, {"kategori_id", 3}, {"durasi_menit", 30}},
        {{"id", 8}, {"nama_paket", "Simulator 1 Jam"}, {"harga", 25000}, {"kategori_id", 3}, {"durasi_menit", 60}},
    });
    s.tables[fake_tv::kVouchersTable] = json::array({
        {{"id", 1}, {"kode", "HEMAT10K"}, {"tipe", "diskon_nominal"}, {"nilai", 10000}, {"kuota", 50},
         {"terpakai", 18}, {"aktif", true}, {"keterangan", "Potongan langsung sewa"}},
        {{"id", 2}, {"kode", "DISKON20"}, {"tipe", "diskon_persen"}, {"nilai", 20}, {"kuota", nullptr},
         {"terpakai", 41}, {"aktif", true}, {"keterangan", "Diskon member baru"}},
        {{"id", 3}, {"kode", "TAMBAH30"}, {"tipe", "saldo_waktu_menit"}, {"nilai", 30}, {"kuota", 50},
         {"terpakai", 2}, {"aktif", true}, {"keterangan", "Bonus +30 menit main"}},
        {{"id", 4}, {"kode", "FREEPLAY"}, {"tipe", "bermain_gratis"}, {"nilai", 0}, {"kuota", 20},
         {"terpakai", 20}, {"aktif", true}, {"keterangan", "Bermain gratis 1 sesi"}},
        // Switched off by the owner.
        {{"id", 5}, {"kode", "LEBARAN23"}, {"tipe", "diskon_nominal"}, {"nilai", 5000}, {"kuota", 100},
         {"terpakai", 64}, {"aktif", false}, {"is_active", 0}, {"keterangan", "Promo Lebaran"}},
        // Made by an older version of the service, whose own flag still says active.
        {{"id", 6}, {"kode", "WEEKEND15"}, {"tipe", "diskon_persen"}, {"nilai", 15}, {"kuota", 0},
         {"terpakai", 7}, {"aktif", false}, {"is_active", 1}, {"keterangan", "Akhir pekan"}},
    });
    s.tables[fake_tv::kCustomersTable] = json::array({
        {{"id", 1}, {"nama_lengkap", "Budi Santoso"}, {"no_whatsapp", "081234567801"}, {"is_member", 1},
         {"saldo_menit", 240}},
        {{"id", 2}, {"nama_lengkap", "Rina Amelia"}, {"no_whatsapp", "081234567802"}, {"is_member", 1},
         {"saldo_menit", 150}},
        {{"id", 3}, {"nama_lengkap", "Hendra Gunawan"}, {"no_whatsapp", "081234567803"}, {"is_member", true},
         {"saldo_menit", 0}, {"saldo_waktu_detik", 18000}},
        {{"id", 4}, {"nama_lengkap", "Dimas Pratama"}, {"no_whatsapp", "081234567804"}, {"is_member", 0},
         {"saldo_menit", 0}, {"saldo_waktu_detik", 3599}},
        {{"id", 5}, {"nama_lengkap", "Yoga Saputra"}, {"no_whatsapp", "081234567805"}, {"is_member", 0},
         {"saldo_menit", 0}, {"saldo_waktu_detik", 59}},
        {{"id", 6}, {"nama_lengkap", "Sinta Dewi"}, {"no_whatsapp", "081234567806"}, {"is_member", "1"},
         {"saldo_menit", 0}},
        {{"id", 7}, {"nama_lengkap", "Fajar Nugroho"}, {"no_whatsapp", ""}, {"is_member", 0}, {"saldo_menit", 0}},
        {{"id", 8}, {"nama_lengkap", "Lestari Wulandari"}, {"no_whatsapp", "081234567808"}, {"is_member", 1},
         {"saldo_menit", 45}},
    });

    const int64_t now = fakeTvNow(s);
    json units = json::array();
    int64_t trx = 5001;
    for (size_t i = 0; i < std::size(kSeedUnits); ++i) {
        const SeedUnit& seed = kSeedUnits[i];
        const int64_t id = int64_t(i) + 1;
        json u = {{"id", id},
                  {"nama_tv", seed.name},
                  {"kategori_id", seed.categoryId},
                  {"ip_address", seed.bridge ? "127.0.0.1:" + std::to_string(17100 + id) : ""},
                  {"tv_brand", seed.brand},
                  {"pairing_token", seed.bridge ? pairingCodeFor(id) : ""},
                  {"has_plug", seed.plug},
                  {"foto_url", ""},
                  {"session", nullptr}};
        if (seed.session.status[0] != '\0') u["session"] = seedSession(s, seed.session, trx++, now);
        units.push_back(u);
    }
    s.tables[fake_tv::kUnitsTable] = units;
}

// ---- Replies ------------------------------------------------------------------------------------

json listRow(FakeCloudState& s, const json& unit, int64_t now) {
    json row = {{"id", unit.value("id", int64_t(0))},
                {"nama_tv", unit.value("nama_tv", std::string())},
                {"kategori_id", unit.value("kategori_id", int64_t(0))},
                {"nama_kategori", categoryName(s, unit.value("kategori_id", int64_t(0)))},
                {"ip_address", unit.value("ip_address", std::string())},
                {"tv_brand", unit.value("tv_brand", std::string())},
                {"pairing_token", unit.value("pairing_token", std::string())},
                {"has_plug", unit.value("has_plug", false) ? 1 : 0},
                {"foto_url", unit.value("foto_url", std::string())},
                {"server_epoch", now}};
    const json session = unit.value("session", json());
    if (!session.is_object()) {
        // A free unit: the service leaves the session's columns empty.
        row["status"] = "available";
        for (const char* key : {"nama_paket", "nama_pelanggan", "jenis_paket", "trx_id", "start_time_epoch",
                                "target_selesai_epoch", "payment_status", "payment_timing", "payment_method",
                                "fnb_summary"})
            row[key] = nullptr;
        row["sisa_detik"] = 0;
        row["total_bayar"] = 0;
        row["fnb_total"] = 0;
        row["tarif_per_menit"] = 0;
        return row;
    }
    const std::string status = session.value("status", std::string("active"));
    const bool open = session.value("jenis_paket", std::string()) == "open";
    row["status"] = status;
    row["jenis_paket"] = session.value("jenis_paket", std::string());
    row["nama_paket"] = session.value("nama_paket", std::string());
    row["nama_pelanggan"] = session.value("nama_pelanggan", std::string());
    row["trx_id"] = session.value("trx_id", int64_t(0));
    row["start_time_epoch"] = session.value("start_epoch", int64_t(0));
    row["total_bayar"] = session.value("total_bayar", int64_t(0));
    row["tarif_per_menit"] = session.value("tarif_per_menit", int64_t(0));
    row["payment_status"] = session.value("payment_status", std::string());
    row["payment_timing"] = session.value("payment_timing", std::string());
    row["payment_method"] = session.value("payment_method", std::string());
    row["fnb_summary"] = session.value("fnb_summary", std::string());
    row["fnb_total"] = session.value("fnb_total", int64_t(0));
    row["recovery_revision"] = session.value("recovery_revision", int64_t(0));
    if (session.contains("dibayar_depan")) row["dibayar_depan"] = session["dibayar_depan"];
    if (open) {
        row["sisa_detik"] = 0;
        row["sisa_detik_pause"] = status == "paused" ? session.value("paused_elapsed", int64_t(0)) : 0;
        row["target_selesai_epoch"] = nullptr;
    } else if (status == "paused") {
        const int64_t left = session.value("paused_left", int64_t(0));
        row["sisa_detik"] = left;
        row["target_selesai_epoch"] = now + left;  // the end were it resumed now
    } else {
        const int64_t target = session.value("target_epoch", int64_t(0));
        row["sisa_detik"] = std::max<int64_t>(0, target - now);
        row["target_selesai_epoch"] = target;
    }
    return row;
}

FakeReply unitList(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    if (!r.action.empty() && r.action != "list") return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
    const int64_t now = fakeTvNow(s);
    json rows = json::array();
    for (const json& unit : tableOf(s, fake_tv::kUnitsTable)) rows.push_back(listRow(s, unit, now));
    return okReply(rows, "Daftar TV");
}

FakeCloud::Handler tableReply(const char* table) {
    return [table](FakeCloudState& s, const FakeCloudRequest& r) {
        if (!s.accountFor(r)) return unauthorizedReply();
        if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
        return okReply(tableOf(s, table));
    };
}

std::string lower(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

// The customer search: "q" in the name or the WhatsApp number, at most "limit" rows.
FakeReply customerSearch(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    if (!r.action.empty()) return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
    const std::string q = lower(r.param("q"));
    size_t limit = 50;
    if (!r.param("limit").empty()) limit = static_cast<size_t>(std::max(0L, std::strtol(r.param("limit").c_str(), nullptr, 10)));
    json items = json::array();
    for (const json& c : tableOf(s, fake_tv::kCustomersTable)) {
        if (items.size() >= limit) break;
        const std::string name = lower(c.value("nama_lengkap", std::string()));
        const std::string phone = c.value("no_whatsapp", std::string());
        if (q.empty() || name.find(q) != std::string::npos || phone.find(q) != std::string::npos) items.push_back(c);
    }
    return okReply({{"items", items}, {"total", items.size()}});
}

// ---- Rental actions (sewa.php) ------------------------------------------------------------------

json* unitWithId(FakeCloudState& s, int64_t id) {
    for (json& unit : tableOf(s, fake_tv::kUnitsTable))
        if (unit.is_object() && unit.value("id", int64_t(0)) == id) return &unit;
    return nullptr;
}

// A whole number member; `def` when absent or of another kind.
int64_t intMember(const json& body, const char* key, int64_t def) {
    auto it = body.find(key);
    if (it == body.end()) return def;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
    return def;
}

// When the action happened at the counter: its "offline_at", unless that is missing or lies
// in the shop's future; then now.
int64_t actionMoment(const json& body, int64_t now) {
    const int64_t at = intMember(body, "offline_at", 0);
    return at > 0 && at <= now ? at : now;
}

struct Length {
    int64_t minutes = 0;
    int64_t price = 0;
    std::string name;
};

// The time a start or extension buys: minutes with their price, or a package of the list.
bool lengthOf(FakeCloudState& s, const json& body, Length& out, FakeReply& refusal) {
    const int64_t minutes = intMember(body, "tambah_menit", 0);
    if (minutes >= 1) {
        out.minutes = minutes;
        out.price = std::max<int64_t>(0, intMember(body, "tambah_harga", 0));
        out.name = "Paket " + std::to_string(minutes) + " Menit";
        return true;
    }
    const int64_t paketId = intMember(body, "paket_id", 0);
    if (paketId >= 1) {
        for (const json& p : tableOf(s, fake_tv::kPackagesTable)) {
            if (p.value("id", int64_t(0)) != paketId) continue;
            out.minutes = p.value("durasi_menit", int64_t(0));
            out.price = p.value("harga", int64_t(0));
            out.name = p.value("nama_paket", std::string());
            return true;
        }
        refusal = errorReply(422, "Paket tidak ditemukan.", "PACKAGE_NOT_FOUND");
        return false;
    }
    refusal = errorReply(422, "Pilih paket atau jumlah menit.", "NO_LENGTH");
    return false;
}

json newSession(FakeCloudState& s, const char* kind, int64_t at) {
    return {{"trx_id", s.nextId++},
            {"status", "active"},
            {"jenis_paket", kind},
            {"nama_paket", ""},
            {"nama_pelanggan", "Umum"},
            {"start_epoch", at},
            {"total_bayar", 0},
            {"tarif_per_menit", 0},
            {"payment_status", "unpaid"},
            {"payment_timing", "bayar_nanti"},
            {"payment_method", ""},
            {"fnb_summary", ""},
            {"fnb_total", 0},
            {"recovery_revision", 1}};
}

// The bill of a session at `at`: open billing by the whole minute played.
int64_t billOf(const json& session, int64_t at) {
    int64_t bill = session.value("total_bayar", int64_t(0));
    if (session.value("jenis_paket", std::string()) == "open") {
        const int64_t played = session.value("status", std::string()) == "paused"
                                   ? session.value("paused_elapsed", int64_t(0))
                                   : std::max<int64_t>(0, at - session.value("start_epoch", at));
        bill += session.value("tarif_per_menit", int64_t(0)) * (played / 60);
    }
    return bill;
}

// One rental action on a unit, at the moment `at`; a refusal leaves the shop unchanged.
FakeReply applyRental(FakeCloudState& s, const std::string& action, const json& body, json& unit, int64_t at) {
    json& session = unit["session"];
    const bool busy = session.is_object();
    const std::string status = busy ? session.value("status", std::string()) : std::string();
    const bool open = busy && session.value("jenis_paket", std::string()) == "open";
    const auto hasSisa = [&] { return intMember(body, "offline_sisa", -1) >= 0; };

    if (action == "start" || action == "start_open") {
        if (busy) return errorReply(409, "Unit sedang dipakai.", "UNIT_BUSY");
        if (action == "start_open") {
            session = newSession(s, "open", at);
            int64_t tariff = 0;
            for (const json& c : tableOf(s, fake_tv::kCategoriesTable))
                if (c.value("id", int64_t(0)) == unit.value("kategori_id", int64_t(0)))
                    tariff = c.value("tarif_open_per_menit", int64_t(0));
            session["tarif_per_menit"] = tariff;
            return okReply({{"trx_id", session["trx_id"]}}, "Open billing dimulai.");
        }
        Length length;
        FakeReply refusal;
        if (!lengthOf(s, body, length, refusal)) return refusal;
        session = newSession(s, "paket", at);
        session["nama_paket"] = length.name;
        session["target_epoch"] = at + length.minutes * 60;
        session["total_bayar"] = length.price;
        // The member whose time balance pays, as the start named them.
        if (body.contains("pelanggan_id")) session["pelanggan_id"] = body["pelanggan_id"];
        if (body.value("bayar_di_depan", false)) {
            session["payment_status"] = "paid";
            session["payment_timing"] = "bayar_di_depan";
            session["payment_method"] = body.value("payment_method", std::string("Cash"));
            session["dibayar_depan"] = length.price;
        }
        return okReply({{"trx_id", session["trx_id"]}}, "Sewa dimulai.");
    }
    if (!busy) return errorReply(409, "Unit tidak sedang disewa.", "NOT_RENTED");

    if (action == "extend") {
        if (open) return errorReply(422, "Open Billing menghitung waktu otomatis.", "OPEN_BILLING");
        Length length;
        FakeReply refusal;
        if (!lengthOf(s, body, length, refusal)) return refusal;
        if (status == "paused") {
            session["paused_left"] = session.value("paused_left", int64_t(0)) + length.minutes * 60;
        } else {
            const int64_t target = std::max(session.value("target_epoch", at), at);
            session["target_epoch"] = target + length.minutes * 60;
        }
        session["total_bayar"] = session.value("total_bayar", int64_t(0)) + length.price;
        return okReply(nullptr, "Waktu ditambah.");
    }
    if (action == "pause") {
        if (status != "active") return errorReply(409, "Unit tidak sedang berjalan.", "NOT_RUNNING");
        // The counter's own count at the moment of the pause, when it sent one.
        if (open) {
            session["paused_elapsed"] = hasSisa() ? intMember(body, "offline_sisa", 0)
                                                  : std::max<int64_t>(0, at - session.value("start_epoch", at));
        } else {
            session["paused_left"] = hasSisa() ? intMember(body, "offline_sisa", 0)
                                               : std::max<int64_t>(0, session.value("target_epoch", at) - at);
            session.erase("target_epoch");
        }
        session["status"] = "paused";
        return okReply(nullptr, "Sewa dijeda.");
    }
    if (action == "resume") {
        if (status != "paused") return errorReply(409, "Unit tidak sedang dijeda.", "NOT_PAUSED");
        if (open) {
            const int64_t played = hasSisa() ? intMember(body, "offline_sisa", 0) : session.value("paused_elapsed", int64_t(0));
            session["start_epoch"] = at - played;
            session.erase("paused_elapsed");
        } else {
            const int64_t left = hasSisa() ? intMember(body, "offline_sisa", 0) : session.value("paused_left", int64_t(0));
            session["target_epoch"] = at + left;
            session.erase("paused_left");
        }
        session["status"] = "active";
        return okReply(nullptr, "Sewa dilanjutkan.");
    }
    if (action == "stop") {
        const int64_t bill = billOf(session, at);
        const int64_t due = std::max<int64_t>(0, bill - session.value("dibayar_depan", int64_t(0)));
        const std::string method = body.value("payment_method", std::string("Cash"));
        const bool cashGiven = body.contains("cash_received");
        const int64_t cash = intMember(body, "cash_received", 0);
        if (method == "Cash" && cashGiven && cash < due)
            return errorReply(422, "Uang tunai kurang dari tagihan.", "CASH_SHORT");
        json trx = {{"trx_id", session.value("trx_id", int64_t(0))},
                    {"tv_id", unit.value("id", int64_t(0))},
                    {"total_bayar", bill},
                    {"payment_method", method},
                    {"cash_received", cashGiven ? json(cash) : json(nullptr)}};
        tableOf(s, fake_tv::kTransactionsTable).push_back(trx);
        session = nullptr;
        json data = {{"trx_id", trx["trx_id"]}, {"total_bayar", bill}, {"sisa_tagihan", due}};
        if (cashGiven) data["kembalian"] = std::max<int64_t>(0, cash - due);
        return okReply(data, "Sewa selesai.");
    }
    return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
}

FakeReply rentalAction(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    json* unit = unitWithId(s, intMember(body, "tv_id", 0));
    if (!unit) return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
    const int64_t at = actionMoment(body, fakeTvNow(s));
    // The counter sends a unit's actions in the order they happened; an older one after a
    // newer one would rewrite the session's history.
    if (at < unit->value("last_action_at", int64_t(0)))
        return errorReply(409, "Aksi lebih lama dari aksi terakhir unit ini.", "OUT_OF_ORDER");

    FakeReply reply = applyRental(s, r.action, body, *unit, at);
    const json sent = json::parse(reply.body, nullptr, false);
    if (reply.status == 200 && sent.is_object() && sent.value("success", false)) {
        (*unit)["last_action_at"] = at;
        json& session = (*unit)["session"];
        if (session.is_object() && r.action != "start" && r.action != "start_open")
            session["recovery_revision"] = session.value("recovery_revision", int64_t(0)) + 1;
        json& applied = tableOf(s, fake_tv::kAppliedTable);
        applied.push_back({{"seq", applied.size() + 1},
                           {"client_uid", body.value("client_uid", std::string())},
                           {"action", r.action},
                           {"tv_id", unit->value("id", int64_t(0))},
                           {"tambah_menit", body.value("tambah_menit", int64_t(0))},
                           {"offline_at", at}});
    }
    return reply;
}

} // namespace

int64_t fakeTvNow(FakeCloudState& s) {
    const json& clock = s.tables[fake_tv::kClockTable];
    if (clock.is_object() && clock.contains("fixed_epoch") && clock["fixed_epoch"].is_number_integer())
        return clock["fixed_epoch"].get<int64_t>();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setFakeTvClock(FakeCloud& cloud, int64_t epoch) {
    cloud.withState([&](FakeCloudState& s) {
        // The first hold of a shop nothing has changed yet starts from the moment it was
        // seeded: its sessions show the seeded times however long a test took to get here.
        const json& clock = s.tables[fake_tv::kClockTable];
        int64_t base = fakeTvNow(s);
        if (clock.is_object() && clock.contains("seeded_at") && clock["seeded_at"].is_number_integer() &&
            !clock["fixed_epoch"].is_number_integer() && tableOf(s, fake_tv::kAppliedTable).empty())
            base = clock["seeded_at"].get<int64_t>();
        const int64_t shift = epoch - base;
        for (json& unit : tableOf(s, fake_tv::kUnitsTable)) {
            if (!unit.is_object() || !unit["session"].is_object()) continue;
            json& session = unit["session"];
            for (const char* key : {"start_epoch", "target_epoch"})
                if (session.contains(key)) session[key] = session[key].get<int64_t>() + shift;
        }
        s.tables[fake_tv::kClockTable] = {{"fixed_epoch", epoch}};
    });
}

void installTvEndpoints(FakeCloud& cloud) {
    cloud.withState(seedShop);
    cloud.on("tv", "", unitList);
    cloud.on("paket", "", tableReply(fake_tv::kPackagesTable));
    cloud.on("kategori", "", tableReply(fake_tv::kCategoriesTable));
    cloud.on("voucher", "", tableReply(fake_tv::kVouchersTable));
    cloud.on("pelanggan", "", customerSearch);
    cloud.on("sewa", "", rentalAction);
}
