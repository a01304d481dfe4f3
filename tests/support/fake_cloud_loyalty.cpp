// loyalty.php of the fake cloud: the points programme. Reads (members, rewards, redemptions
// with status, settings) for any signed-in token; writes (save_settings, adjust, reset,
// save_reward, delete_reward, process_redemption) for the owner or an account holding
// kelola_loyalty. Approving or rejecting a claim takes it out of the waiting list; a rejected
// claim gives its points back. New members come from member.php's create_member (the admin
// pack), which this pack does not touch.
//
// State (under FakeCloudState::tables):
//   "loyalty_members"      {id, nama_lengkap, no_whatsapp, poin, total_poin_didapat, total_poin_ditukar}
//   "loyalty_rewards"      {id, nama_reward, tipe, poin_dibutuhkan, nilai, stok, deskripsi, aktif}
//   "loyalty_redemptions"  {id, pelanggan_id, nama_pelanggan, no_whatsapp, nama_reward, tipe_reward,
//                           poin_dipakai, kode_voucher, status, created_at, catatan_admin}
//   "loyalty_settings"     {aktif, menit_per_poin, poin_per_kelipatan, min_menit_dapat_poin,
//                           poin_daftar_member}
#include <string>

#include "support/fake_cloud.h"
#include "support/fake_cloud_shop.h"
#include "support/fake_cloud_values.h"

namespace {

using nlohmann::json;

// Gate for the write actions: true lets the request go on, false means refusal holds the reply to
// send. No account for the token gives 401, an account without the right gives 403. On true,
// refusal is left as the caller made it.
bool mayWrite(FakeCloudState& s, const FakeCloudRequest& r, FakeReply& refusal) {
    const FakeAccount* a = s.accountFor(r);
    if (!a) {
        refusal = unauthorizedReply();
        return false;
    }
    const json& p = a->permissions;
    // The grant may be stored as true, 1 or "ya", and each needs its own comparison because a JSON
    // boolean, number and string never compare equal to one another. contains must come before the
    // lookups: operator[] on a const object has no defined result for an absent key.
    const bool granted = p.is_object() && p.contains("kelola_loyalty") &&
                         (p["kelola_loyalty"] == true || p["kelola_loyalty"] == 1 || p["kelola_loyalty"] == "ya");
    if (a->role == "admin" || granted) return true;
    refusal = errorReply(403, "Tidak punya izin mengelola loyalty", "FORBIDDEN");
    return false;
}

// Serves the four read actions. Members come wrapped in an "items" object, while the other lists
// are bare arrays, so a client has to unpack them differently.
FakeReply loyaltyRead(FakeCloudState& s, const FakeCloudRequest& r) {
    if (!s.accountFor(r)) return unauthorizedReply();
    if (r.action == "members") return okReply({{"items", arrayTable(s, fake_loyalty::kMembers)}});
    if (r.action == "rewards") return okReply(arrayTable(s, fake_loyalty::kRewards));
    if (r.action == "settings") return okReply(objectTable(s, fake_loyalty::kSettings));
    // Only redemptions is left here, because installLoyaltyEndpoints registers this handler for
    // just four names. With the seeded claims, status "menunggu" returns claim 41 alone, and an
    // empty status returns both 41 and 42.
    json out = json::array();
    const std::string status = r.param("status");
    for (const json& c : arrayTable(s, fake_loyalty::kRedemptions))
        if (status.empty() || c.value("status", "") == status) out.push_back(c);
    return okReply(out);
}

// Every write passes the permission check first, then the check that the body is an object, and
// only then branches on the action. Whatever no branch takes ends up as process_redemption at the
// bottom.
FakeReply loyaltyWrite(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!mayWrite(s, r, refusal)) return refusal;
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid");
    if (r.action == "save_settings") {
        json& t = objectTable(s, fake_loyalty::kSettings);
        for (const char* k : {"aktif", "menit_per_poin", "poin_per_kelipatan", "min_menit_dapat_poin",
                              "poin_daftar_member"}) {
            int64_t v = 0;
            if (!numberIn(body, k, v)) return errorReply(422, std::string("Nilai ") + k + " tidak valid");
            t[k] = v;
        }
        return okReply(nullptr, "Pengaturan loyalty disimpan");
    }
    int64_t id = 0;
    if (r.action == "adjust" || r.action == "reset") {
        if (!numberIn(body, "pelanggan_id", id)) return errorReply(422, "Member belum dipilih");
        // The pointer refers to the row inside the state table, so assigning through it changes
        // what later reads return. It is null for an unknown id.
        json* m = fake_shop::rowWithId(arrayTable(s, fake_loyalty::kMembers), id);
        if (!m) return errorReply(404, "Member tidak ditemukan");
        if (r.action == "reset") {
            (*m)["poin"] = 0;
            // A reset clears the balance only; both lifetime totals stay. It returns before "poin"
            // is read, so the request needs no amount.
            return okReply(nullptr, "Poin di-reset");
        }
        int64_t delta = 0;
        // delta is signed: a positive amount adds points, a negative one takes them, and zero is
        // refused.
        if (!numberIn(body, "poin", delta) || delta == 0) return errorReply(422, "Jumlah poin tidak valid");
        // The balance never ends below zero after an adjustment: 45 with -50 would be -5 and is
        // stored as 0. A seeded debt counts, so -3 with +10 gives 7.
        const int64_t after = (*m)["poin"].get<int64_t>() + delta;
        (*m)["poin"] = after < 0 ? 0 : after;
        // Only added points count as earned. Taking points away leaves the lifetime total alone,
        // so a correction downwards does not shrink it.
        if (delta > 0) (*m)["total_poin_didapat"] = (*m)["total_poin_didapat"].get<int64_t>() + delta;
        return okReply(nullptr, "Poin disesuaikan");
    }
    if (r.action == "save_reward") {
        json& rewards = arrayTable(s, fake_loyalty::kRewards);
        int64_t points = 0, value = 0, stock = -1;
        const std::string name = textIn(body, "nama_reward");
        if (fake_shop::blank(name)) return errorReply(422, "Nama hadiah wajib diisi");
        if (!numberIn(body, "poin_dibutuhkan", points) || points < 1) return errorReply(422, "Poin tidak valid");
        // The results of these two reads are ignored on purpose of the flow: a reward without
        // "nilai" or "stok" is still accepted, unlike one without a name or a point price.
        numberIn(body, "nilai", value);
        numberIn(body, "stok", stock);
        // The row is built from the request alone, for new and edited rewards alike. An edit
        // therefore replaces the whole row: leaving out "aktif" stores 1, even if the reward was
        // switched off before.
        json row = {{"nama_reward", name},          {"tipe", textIn(body, "tipe")}, {"poin_dibutuhkan", points},
                    {"nilai", value},               {"stok", stock},                {"deskripsi", textIn(body, "deskripsi")},
                    {"aktif", body.value("aktif", 1)}};
        // A readable id means edit, none means add. An unknown id gives 404 and does not create a
        // reward under that id.
        if (numberIn(body, "id", id)) {
            json* old = fake_shop::rowWithId(rewards, id);
            if (!old) return errorReply(404, "Hadiah tidak ditemukan");
            row["id"] = id;
            *old = row;
            return okReply(nullptr, "Hadiah diperbarui");
        }
        row["id"] = fake_shop::nextIdIn(rewards, 1);
        rewards.push_back(row);
        return okReply({{"id", row["id"]}}, "Hadiah ditambahkan");
    }
    // Both remaining actions, delete_reward and process_redemption, need an id, so it is checked
    // once for the two.
    if (!numberIn(body, "id", id)) return errorReply(422, "Data belum dipilih");
    if (r.action == "delete_reward") {
        if (!fake_shop::eraseRowWithId(arrayTable(s, fake_loyalty::kRewards), id))
            return errorReply(404, "Hadiah tidak ditemukan");
        return okReply(nullptr, "Hadiah dihapus");
    }
    // process_redemption
    json* claim = fake_shop::rowWithId(arrayTable(s, fake_loyalty::kRedemptions), id);
    // Only a waiting claim can be decided. A second decision on the same claim gets the same 404
    // as an unknown id, which keeps a rejection from returning the points twice.
    if (!claim || claim->value("status", "") != "menunggu") return errorReply(404, "Klaim tidak ditemukan");
    const std::string status = textIn(body, "status");
    // Checked before the claim is touched, so a bad status leaves it waiting and it can be decided
    // again.
    if (status != "disetujui" && status != "ditolak") return errorReply(422, "Status tidak valid");
    (*claim)["status"] = status;
    (*claim)["catatan_admin"] = textIn(body, "catatan_admin");
    // Rejecting seeded claim 41 returns its 20 points to member 21: 45 becomes 65. If the member
    // no longer exists, the claim is still marked rejected and no balance changes.
    if (status == "ditolak") {
        json* m = fake_shop::rowWithId(arrayTable(s, fake_loyalty::kMembers), claim->value("pelanggan_id", int64_t(0)));
        if (m) (*m)["poin"] = (*m)["poin"].get<int64_t>() + claim->value("poin_dipakai", int64_t(0));
    }
    return okReply(nullptr, status == "disetujui" ? "Penukaran disetujui" : "Penukaran ditolak");
}

} // namespace

// Fills the four tables, then registers the two handlers under the "loyalty" endpoint.
void installLoyaltyEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) {
        // Each balance equals earned minus redeemed: 65 - 20 = 45 and 10 - 13 = -3. The second
        // member gives clients a negative balance and a name with quotes to cope with.
        s.tables[fake_loyalty::kMembers] = json::array({
            {{"id", 21}, {"nama_lengkap", "Rizky Pratama"}, {"no_whatsapp", "0812000021"}, {"poin", 45},
             {"total_poin_didapat", 65}, {"total_poin_ditukar", 20}},
            {{"id", 22}, {"nama_lengkap", "Dewi \"Dede\" Lestari"}, {"no_whatsapp", "0812000022"}, {"poin", -3},
             {"total_poin_didapat", 10}, {"total_poin_ditukar", 13}},
        });
        // The second reward differs in shape from what save_reward stores: its point price is text
        // and it has no "stok". loyaltyRead passes rows on unchanged, so clients receive exactly
        // that.
        s.tables[fake_loyalty::kRewards] = json::array({
            {{"id", 31}, {"nama_reward", "Gratis Main 1 Jam"}, {"tipe", "waktu_gratis"}, {"poin_dibutuhkan", 20},
             {"nilai", 60}, {"stok", -1}, {"deskripsi", "Bonus sewa 60 menit"}, {"aktif", 1}},
            {{"id", 32}, {"nama_reward", "=Voucher Diskon"}, {"tipe", "voucher_diskon"}, {"poin_dibutuhkan", "30"},
             {"nilai", 10000}, {"deskripsi", ""}, {"aktif", 0}},
        });
        s.tables[fake_loyalty::kRedemptions] = json::array({
            {{"id", 41}, {"pelanggan_id", 21}, {"nama_pelanggan", "Rizky Pratama"}, {"no_whatsapp", "0812000021"},
             {"nama_reward", "Gratis Main 1 Jam"}, {"tipe_reward", "waktu_gratis"}, {"poin_dipakai", 20},
             {"kode_voucher", "LYL-7KQ2MD"}, {"status", "menunggu"}, {"created_at", "2026-12-17 15:20:00"}},
            {{"id", 42}, {"pelanggan_id", 22}, {"nama_pelanggan", "Dewi"}, {"no_whatsapp", "0812000022"},
             {"nama_reward", "Gratis Main 1 Jam"}, {"tipe_reward", "waktu_gratis"}, {"poin_dipakai", 20},
             {"kode_voucher", "LYL-OLD001"}, {"status", "disetujui"}, {"created_at", "2026-12-10 10:00:00"}},
        });
        s.tables[fake_loyalty::kSettings] = {{"aktif", 1}, {"menit_per_poin", 30}, {"poin_per_kelipatan", 2},
                                             {"min_menit_dapat_poin", 60}, {"poin_daftar_member", 5}};
    });
    for (const char* action : {"members", "rewards", "redemptions", "settings"}) cloud.on("loyalty", action, loyaltyRead);
    // A name added here without its own branch in loyaltyWrite would be handled as
    // process_redemption.
    for (const char* action : {"save_settings", "adjust", "reset", "save_reward", "delete_reward",
                               "process_redemption"})
        cloud.on("loyalty", action, loyaltyWrite);
}
