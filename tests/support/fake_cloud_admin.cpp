// The fake cloud's module endpoints: the writes of the generic module page on the same
// in-memory shop the other packs read (customers, packages, categories and vouchers of the
// rental pack), and the module lists that no other pack serves: bookings and take-home
// units, member balances, booking payments, operators and expenses.
#include <string>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// Null means no account matched the request; the handlers below test for it first and answer
// unauthorized before looking at rights or data.
FakeAccount* signedIn(FakeCloudState& s, const FakeCloudRequest& r) { return s.accountFor(r); }

// An admin passes without any permission entry. For the rest the key must exist and hold true;
// contains runs first, so a missing key is a refusal and is never looked up.
bool hasRight(const FakeAccount& a, const char* key) {
    return a.role == "admin" || (a.permissions.contains(key) && a.permissions[key] == true);
}

// The record id of a write: the query's "id" when the module sends it there, else the body's.
int64_t recordId(const FakeCloudRequest& r, const json& body) {
    // Zero stands for "no id": tableWrite takes it as a create, and a row lookup with it is
    // expected to end in a 404.
    int64_t id = 0;
    // A non-empty query id wins even when the body carries another. Text that does not begin with
    // a number parses to 0, the same as no id at all.
    if (!r.param("id").empty()) return std::strtoll(r.param("id").c_str(), nullptr, 10);
    if (numberIn(body, "id", id)) return id;
    return 0;
}

// Copies the body's members (less the id and the idempotency key) onto the row.
void apply(json& row, const json& body) {
    // This is a merge: columns the body leaves out keep their values, and unknown members become
    // new columns. Skipping "id" keeps a row's identity out of the sender's reach.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "id" && it.key() != "client_uid") row[it.key()] = it.value();
}

// Save (create without an id, update with one), update and delete on one table.
FakeCloud::Handler tableWrite(const char* table, const char* right, const char* what) {
    // The handler captures three pointers, not copies of the text, so callers must pass strings
    // that outlive the cloud, such as literals.
    return [table, right, what](FakeCloudState& s, const FakeCloudRequest& r) -> FakeReply {
        FakeAccount* a = signedIn(s, r);
        if (!a) return unauthorizedReply();
        // The order of the checks decides which error a test sees: sign-in, then method, then
        // right, then body. A GET from an account without the right gets 405, not 403.
        if (r.method != "POST") return errorReply(405, "Gunakan POST", "METHOD");
        if (!hasRight(*a, right)) return errorReply(403, "Anda tidak punya izin.", "FORBIDDEN");
        const json body = r.json();
        // Deletes pass through here too, so they need an object as body even when the id travels
        // in the query.
        if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
        json& rows = arrayTable(s, table);
        const int64_t id = recordId(r, body);
        // The modules spell deletion differently: "hapus" comes from the operators, "unit_delete"
        // from the rental units, "delete" from the rest. A new spelling must be added here, or the
        // request is handled as a save.
        const bool remove = r.action == "delete" || r.action == "hapus" || r.action == "unit_delete";
        if (remove) {
            if (!fake_shop::eraseRowWithId(rows, id)) return errorReply(404, "Data tidak ditemukan.", "NOT_FOUND");
            return okReply(nullptr, std::string(what) + " dihapus.");
        }
        // The id, not the action's name, separates update from create. "save" with id 5 changes
        // row 5 or gets a 404, while "save" without an id adds a row.
        if (id > 0) {
            json* row = fake_shop::rowWithId(rows, id);
            if (!row) return errorReply(404, "Data tidak ditemukan.", "NOT_FOUND");
            apply(*row, body);
            return okReply({{"id", id}}, std::string(what) + " diperbarui.");
        }
        // The new id is set before the body is merged, and apply skips the body's own id, so the
        // generated one stands.
        json row = {{"id", fake_shop::nextIdIn(rows, 1)}};
        apply(row, body);
        rows.push_back(row);
        return okReply({{"id", row["id"]}}, std::string(what) + " ditambahkan.");
    };
}

// Reading needs a sign-in but no particular right. listKey must not be null, since its first
// character is read to choose the reply's shape.
FakeCloud::Handler tableList(const char* table, const char* listKey) {
    return [table, listKey](FakeCloudState& s, const FakeCloudRequest& r) -> FakeReply {
        if (!signedIn(s, r)) return unauthorizedReply();
        const json& rows = arrayTable(s, table);
        // With the key "items" the reply is an object holding the rows under that name; with an
        // empty key it is the bare array.
        if (*listKey) return okReply({{listKey, rows}});
        return okReply(rows);
    };
}

// ---- booking.php ------------------------------------------------------------------------

FakeReply bookingList(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!signedIn(s, r)) return unauthorizedReply();
    // One action serves two tables: exactly units=1 in the query picks the units, any other value
    // or none the bookings.
    if (r.param("units") == "1") return okReply(arrayTable(s, fake_admin::kUnitsTable));
    return okReply(arrayTable(s, fake_admin::kBookingsTable));
}

FakeReply bookingStatus(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = signedIn(s, r);
    if (!a) return unauthorizedReply();
    if (!hasRight(*a, "batalkan_booking")) return errorReply(403, "Anda tidak punya izin.", "FORBIDDEN");
    // The empty object stands in for the body, so only the query's id counts here and an id inside
    // the body is ignored.
    json* row = fake_shop::rowWithId(arrayTable(s, fake_admin::kBookingsTable), recordId(r, json::object()));
    if (!row) return errorReply(404, "Booking tidak ditemukan.", "NOT_FOUND");
    const std::string status = textIn(r.json(), "status");
    // Any non-empty text is stored as the status; there is no list of permitted values.
    if (status.empty()) return errorReply(422, "Status wajib diisi.", "BAD_REQUEST");
    (*row)["status"] = status;
    return okReply(nullptr, "Status booking diperbarui.");
}

// A unit's photo slot 1..3: an upload sets its URL, a removal empties it.
FakeReply unitPhoto(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = signedIn(s, r);
    if (!a) return unauthorizedReply();
    if (!hasRight(*a, "hapus_unit_sewa")) return errorReply(403, "Anda tidak punya izin.", "FORBIDDEN");
    const json body = r.json();
    // Starting at zero matters for the slot: if the body supplies none, 0 falls outside 1..3 and
    // is refused below.
    int64_t id = 0, slot = 0;
    numberIn(body, "id", id);
    numberIn(body, "slot", slot);
    json* unit = fake_shop::rowWithId(arrayTable(s, fake_admin::kUnitsTable), id);
    if (!unit) return errorReply(404, "Unit tidak ditemukan.", "NOT_FOUND");
    if (slot < 1 || slot > 3) return errorReply(422, "Slot foto 1 sampai 3.", "BAD_REQUEST");
    // The first slot has no number in its column name: slot 1 is foto_url, slot 2 foto_url_2, slot
    // 3 foto_url_3.
    const std::string key = slot == 1 ? "foto_url" : "foto_url_" + std::to_string(slot);
    // Removal is answered before the photo check because it carries no image. Emptying an already
    // empty slot also succeeds.
    if (r.action == "unit_remove_foto") {
        (*unit)[key] = "";
        return okReply(nullptr, "Foto dihapus.");
    }
    // The image only has to be non-empty; it is neither decoded nor kept. The stored URL is built
    // from id and slot, so unit 2, slot 3 ends in unit-2-3.jpg, and a second upload there gives
    // the same URL.
    if (textIn(body, "photo_base64").empty()) return errorReply(422, "Foto kosong.", "BAD_REQUEST");
    (*unit)[key] = "http://127.0.0.1/foto/unit-" + std::to_string(id) + "-" + std::to_string(slot) + ".jpg";
    return okReply(nullptr, "Foto unit tersimpan.");
}

// ---- member.php -------------------------------------------------------------------------

json* customer(FakeCloudState& s, const json& body) {
    int64_t id = 0;
    numberIn(body, "pelanggan_id", id);
    return fake_shop::rowWithId(arrayTable(s, fake_tv::kCustomersTable), id);
}

// Registration returns early, as it has no customer to look up. The other actions share one path:
// find the customer, work out the new balance in seconds, write both balance columns, then log.
FakeReply memberAction(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = signedIn(s, r);
    if (!a) return unauthorizedReply();
    if (!hasRight(*a, "kelola_member")) return errorReply(403, "Anda tidak punya izin.", "FORBIDDEN");
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid.", "BAD_REQUEST");
    json& log = arrayTable(s, fake_admin::kMemberLogTable);
    if (r.action == "create_member") {
        json& rows = arrayTable(s, fake_tv::kCustomersTable);
        int64_t minutes = 0;
        numberIn(body, "saldo_menit", minutes);
        // Both balance columns are filled so that they agree from the start: 30 minutes are stored
        // as 30 and 1800 seconds.
        json row = {{"id", fake_shop::nextIdIn(rows, 1)},       {"nama_lengkap", textIn(body, "nama_lengkap")},
                    {"no_whatsapp", textIn(body, "no_whatsapp")}, {"is_member", 1},
                    {"saldo_menit", minutes},                     {"saldo_waktu_detik", minutes * 60}};
        rows.push_back(row);
        // The log is written only after the change has gone through, so a refused request leaves
        // no entry.
        log.push_back({{"action", r.action}, {"body", body}});
        return okReply({{"id", row["id"]}}, "Member baru terdaftar.");
    }
    json* c = customer(s, body);
    if (!c) return errorReply(404, "Pelanggan tidak ditemukan.", "NOT_FOUND");
    // Seconds are the finer balance and win when present; a row with only 45 minutes counts as
    // 2700. The minutes written back below are rounded down: 2730 seconds again give 45, and the
    // odd 30 remain in the seconds column alone.
    int64_t seconds = c->value("saldo_waktu_detik", c->value("saldo_menit", int64_t(0)) * 60);
    if (r.action == "topup") {
        int64_t minutes = 0;
        // A top-up adds to the balance and needs at least one minute: 2700 seconds plus 30 minutes
        // become 4500, or 75 minutes.
        if (!numberIn(body, "menit", minutes) || minutes < 1) return errorReply(422, "Menit tidak valid.", "BAD_REQUEST");
        seconds += minutes * 60;
    } else if (r.action == "koreksi") {
        int64_t minutes = -1;
        // A correction replaces the balance instead, so zero is valid here and empties it.
        if (!numberIn(body, "menit_baru", minutes) || minutes < 0)
            return errorReply(422, "Saldo baru tidak valid.", "BAD_REQUEST");
        seconds = minutes * 60;
    } else if (r.action == "set_member") {
        (*c)["is_member"] = 1;
    } else {
        // Returning here keeps an action registered without its own branch from touching the row
        // or the log.
        return errorReply(404, "Aksi tidak dikenal", "NOT_FOUND");
    }
    (*c)["saldo_waktu_detik"] = seconds;
    (*c)["saldo_menit"] = seconds / 60;
    log.push_back({{"action", r.action}, {"body", body}});
    return okReply(nullptr, r.action == "set_member" ? "Pelanggan dijadikan member." : "Saldo waktu diperbarui.");
}

FakeReply paymentCreate(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = signedIn(s, r);
    if (!a) return unauthorizedReply();
    const json body = r.json();
    int64_t amount = 0;
    // The object test must come first, before numberIn reads the body. Sign-in is the only other
    // condition, as no right is asked for.
    if (!body.is_object() || !numberIn(body, "nominal", amount) || amount < 1)
        return errorReply(422, "Nominal tidak valid.", "BAD_REQUEST");
    // The body is stored as it arrived, with no id assigned and nothing removed, so a test can
    // compare it with what was sent.
    arrayTable(s, fake_admin::kPaymentsTable).push_back(body);
    return okReply(nullptr, "Pembayaran dicatat.");
}

// ---- pegawai.php: accounts are the owner's alone ----------------------------------------

FakeReply operatorAction(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = signedIn(s, r);
    if (!a) return unauthorizedReply();
    // The role is compared directly instead of through hasRight, so no permission entry can open
    // this to an employee.
    if (a->role != "admin") return errorReply(403, "Hanya admin yang boleh mengelola operator.", "FORBIDDEN");
    // The id comes from the query alone. Of the actions routed here, "aktifkan" sets the flag to 1
    // and the other clears it.
    json* row = fake_shop::rowWithId(arrayTable(s, fake_admin::kOperatorsTable), recordId(r, json::object()));
    if (!row) return errorReply(404, "Operator tidak ditemukan.", "NOT_FOUND");
    (*row)["is_active"] = r.action == "aktifkan" ? 1 : 0;
    return okReply(nullptr, "Status operator diperbarui.");
}

// Each table is assigned whole, so running this again discards earlier writes and restores the
// starting rows.
void seed(FakeCloudState& s) {
    s.tables[fake_admin::kBookingsTable] = json::array({
        {{"id", 1}, {"nama_penyewa", "Agus Wijaya"}, {"no_booking", "BKG-0091"}, {"total_bayar", 150000},
         {"status", "pending"}, {"tanggal_mulai", "2026-11-08 19:00"}, {"tipe_booking", "di_tempat"}},
        {{"id", 2}, {"nama_penyewa", "Rina Marlina"}, {"no_booking", "BKG-0092"}, {"total_bayar", 95000},
         {"status", "confirmed"}, {"tanggal_mulai", "2026-11-09 20:30"}, {"tipe_booking", "gamekoper"}},
    });
    // The units start without photo columns; unitPhoto adds them on first use.
    s.tables[fake_admin::kUnitsTable] = json::array({
        {{"id", 1}, {"nomor_unit", "GK-01"}, {"tipe_unit", "GameKoper"}, {"status", "tersedia"},
         {"kondisi", "baik"}, {"harga_sewa_per_hari", 75000}, {"harga_sewa_per_jam", 10000}},
        {{"id", 2}, {"nomor_unit", "PS5-B"}, {"tipe_unit", "PS5"}, {"status", "disewa"}, {"kondisi", "baik"},
         {"harga_sewa_per_hari", 120000}, {"harga_sewa_per_jam", 15000}},
    });
    s.tables[fake_admin::kOperatorsTable] = json::array({
        {{"id", 1}, {"nama_operator", "Pemilik"}, {"username", "owner"}, {"role", "admin"}, {"is_active", 1}},
        {{"id", 2}, {"nama_operator", "Kasir Pagi"}, {"username", "kasir"}, {"role", "pegawai"}, {"is_active", 1}},
        {{"id", 3}, {"nama_operator", "Anak Magang"}, {"username", "magang"}, {"role", "pegawai"}, {"is_active", 0}},
    });
    s.tables[fake_admin::kExpensesTable] = json::array({
        {{"id", 1}, {"keterangan", "Token listrik"}, {"kategori", "Listrik"}, {"nominal", 500000},
         {"tanggal", "2026-11-08"}},
    });
    // These two begin as empty arrays, so a test can read them before anything has been logged or
    // paid.
    s.tables[fake_admin::kMemberLogTable] = json::array();
    s.tables[fake_admin::kPaymentsTable] = json::array();
}

} // namespace

void installAdminEndpoints(FakeCloud& cloud) {
    cloud.withState(seed);
    // Customers: the list is the rental pack's search; the writes land in the same table.
    for (const char* action : {"create", "update", "delete"})
        cloud.on("pelanggan", action, tableWrite(fake_tv::kCustomersTable, "verifikasi_hapus_pelanggan", "Pelanggan"));
    // "save" covers both creating and updating, which tableWrite tells apart by the id.
    for (const char* action : {"save", "delete"}) {
        cloud.on("paket", action, tableWrite(fake_tv::kPackagesTable, "kelola_paket", "Paket"));
        cloud.on("kategori", action, tableWrite(fake_tv::kCategoriesTable, "kelola_paket", "Kategori"));
        cloud.on("voucher", action, tableWrite(fake_tv::kVouchersTable, "kelola_voucher", "Voucher"));
        cloud.on("pengeluaran", action, tableWrite(fake_admin::kExpensesTable, "kas_keluar", "Pengeluaran"));
    }
    cloud.on("pengeluaran", "list", tableList(fake_admin::kExpensesTable, ""));
    cloud.on("booking", "", bookingList);
    cloud.on("booking", "create", tableWrite(fake_admin::kBookingsTable, "batalkan_booking", "Booking"));
    cloud.on("booking", "update_status", bookingStatus);
    // Both photo actions share one handler, which reads the action again to choose between storing
    // and emptying.
    cloud.on("booking", "unit_upload_foto", unitPhoto);
    cloud.on("booking", "unit_remove_foto", unitPhoto);
    for (const char* action : {"unit_create", "unit_update", "unit_delete"})
        cloud.on("booking", action, tableWrite(fake_admin::kUnitsTable, "hapus_unit_sewa", "Unit"));
    for (const char* action : {"topup", "koreksi", "set_member", "create_member"}) cloud.on("member", action, memberAction);
    cloud.on("pembayaran", "create", paymentCreate);
    cloud.on("pegawai", "", tableList(fake_admin::kOperatorsTable, "items"));
    cloud.on("pegawai", "aktifkan", operatorAction);
    cloud.on("pegawai", "nonaktifkan", operatorAction);
    // Only the owner reaches these; an employee's write is refused before it lands.
    auto ownerOnly = [](FakeCloud::Handler inner) -> FakeCloud::Handler {
        // The wrapped handler is copied into the closure, so it lives on after the loop below. It
        // runs only once the role check has passed.
        return [inner](FakeCloudState& s, const FakeCloudRequest& r) -> FakeReply {
            FakeAccount* a = s.accountFor(r);
            if (!a) return unauthorizedReply();
            if (a->role != "admin") return errorReply(403, "Hanya admin yang boleh mengelola operator.", "FORBIDDEN");
            return inner(s, r);
        };
    };
    // The right named here never decides anything: only admins get past ownerOnly, and hasRight
    // lets every admin through.
    for (const char* action : {"create", "edit", "hapus"})
        cloud.on("pegawai", action, ownerOnly(tableWrite(fake_admin::kOperatorsTable, "kelola_paket", "Operator")));
}
