// The profile page's endpoints of the fake cloud: auth.php "profile" and the shop's settings
// (photo, logo, gallery, WhatsApp, delivery fees, the two switches, password, operator
// permissions), and backup.php "create", "restore_latest" and "download".
//
// State (under FakeCloudState::tables):
//   "profile_shop"      {whatsapp, delivery_fee_per_km, delivery_fee_minimum, auto_confirm_booking,
//                        is_public_listed, logo_url, galeri: [{id, foto_url}], operator_permissions}
//   "profile_backups"   {name: document} of every backup made
//   "profile_restores"  one entry per restore, {name}
// Pictures point at media.php on the service itself, so a run never leaves loopback.
#include "support/fake_cloud.h"

namespace {

using nlohmann::json;

constexpr const char* kShop = "profile_shop";
constexpr const char* kBackups = "profile_backups";
constexpr const char* kRestores = "profile_restores";
// Holds the name of the newest backup as a plain string, not a table. It is absent until
// createBackup first runs.
constexpr const char* kLatest = "profile_latest_backup";
// Gallery ids start beyond 32 bits, as a busy service's do.
constexpr int64_t kFirstGalleryId = 5000000001;

// Returns a reference into the state, so assignments through it are the actual writes. operator[]
// creates a missing entry, but installProfileEndpoints has filled this one beforehand.
json& shop(FakeCloudState& s) { return s.tables[kShop]; }

std::string mediaUrl(const FakeCloudState& s, const std::string& file) {
    return s.baseUrl + "/media.php?file=" + file;
}

// Joins the shop's settings with the fields of the account that asks. d is a copy, so the
// account's name, role and photo do not leak into the shared shop table.
json profileData(FakeCloudState& s, const FakeAccount& a) {
    json d = shop(s);
    d["nama_operator"] = a.displayName;
    d["nama_rental"] = a.rentalName;
    d["role"] = a.role;
    d["username"] = a.username;
    d["foto_profil_url"] = a.photoUrl;
    return d;
}

FakeReply profile(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = s.accountFor(r);
    if (!a) return unauthorizedReply();
    return okReply(profileData(s, *a));
}

// Gives an empty string when the body is no object, the member is absent or it is not a string.
// The upload handlers can thus treat every unusable body as one 400 case.
std::string base64Of(const json& body) {
    auto it = body.find("photo_base64");
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

FakeReply uploadPhoto(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = s.accountFor(r);
    if (!a) return unauthorizedReply();
    if (base64Of(r.json()).empty()) return errorReply(400, "Foto wajib diisi", "VALIDATION");
    // The picture data itself is not kept; only a URL is stored. nextId grows with each upload, so
    // a second photo of the same account gets a different URL. The logo and the backups draw on
    // the same counter, so their numbers are not consecutive.
    a->photoUrl = mediaUrl(s, a->username + "-" + std::to_string(s.nextId++) + ".png");
    return okReply({{"foto_profil_url", a->photoUrl}}, "Foto profil berhasil diunggah");
}

FakeReply removePhoto(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = s.accountFor(r);
    if (!a) return unauthorizedReply();
    a->photoUrl.clear();
    return okReply({{"foto_profil_url", ""}}, "Foto profil dihapus");
}

// The shop-wide writes are the owner's alone.
FakeAccount* owner(FakeCloudState& s, const FakeCloudRequest& r, FakeReply& refusal) {
    // Returns the admin account, or null with refusal filled in, which the caller must send back.
    // Missing sign-in gives 401.
    FakeAccount* a = s.accountFor(r);
    if (!a) {
        refusal = unauthorizedReply();
        return nullptr;
    }
    // Only the role counts here. An operator is refused with 403 whatever the account's
    // permissions say.
    if (a->role != "admin") {
        refusal = errorReply(403, "Hanya admin yang dapat mengubah pengaturan rental", "FORBIDDEN");
        return nullptr;
    }
    return a;
}

FakeReply uploadLogo(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    if (base64Of(r.json()).empty()) return errorReply(400, "Logo wajib diisi", "VALIDATION");
    shop(s)["logo_url"] = mediaUrl(s, "logo-" + std::to_string(s.nextId++) + ".png");
    return okReply(nullptr, "Logo rental berhasil diunggah");
}

FakeReply removeLogo(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    // The key stays, with an empty value, so the profile reply still contains "logo_url".
    shop(s)["logo_url"] = "";
    return okReply(nullptr, "");
}

FakeReply uploadGallery(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    if (base64Of(r.json()).empty()) return errorReply(400, "Foto wajib diisi", "VALIDATION");
    json& galeri = shop(s)["galeri"];
    // The limit is tested before adding: with 9 photos the tenth goes in, with 10 the request is
    // refused and the gallery stays as it was.
    if (galeri.size() >= 10) return errorReply(400, "Galeri sudah berisi 10 foto (maksimal)", "LIMIT");
    int64_t id = kFirstGalleryId;
    // One more than the highest id present, and the first id for an empty gallery. With 5000000001
    // and 5000000003 stored, the next is 5000000004; the gap is not filled.
    for (const json& g : galeri) id = std::max(id, g.value("id", int64_t{0}) + 1);
    galeri.push_back({{"id", id}, {"foto_url", mediaUrl(s, "galeri-" + std::to_string(id) + ".png")}});
    return okReply({{"id", id}}, "Foto galeri ditambahkan");
}

FakeReply removeGallery(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    const json body = r.json();
    // A missing or non-integer id becomes 0. uploadGallery hands out ids from 5000000001 up, so 0
    // matches none of them and the request ends in the 404 below.
    const int64_t id = body.is_object() && body.contains("id") && body["id"].is_number_integer()
                           ? body["id"].get<int64_t>()
                           : 0;
    json& galeri = shop(s)["galeri"];
    for (auto it = galeri.begin(); it != galeri.end(); ++it) {
        if (it->value("id", int64_t{0}) == id) {
            // erase invalidates the iterator, so the function has to leave the loop right here.
            galeri.erase(it);
            return okReply(nullptr, "Foto galeri dihapus");
        }
    }
    return errorReply(404, "Foto galeri tidak ditemukan", "NOT_FOUND");
}

// One member of the body, of the JSON kind `check` accepts, copied onto the shop.
FakeReply setShopMember(FakeCloudState& s, const FakeCloudRequest& r, const std::vector<std::string>& keys,
                        bool (json::*check)() const noexcept, const std::string& message) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    const json body = r.json();
    // All keys are checked before any is stored. If the per-kilometre fee is a number but the
    // minimum is text, the reply is 400 and neither fee changes.
    for (const std::string& key : keys) {
        // The order of the tests matters: the lookup by key needs an object that has the key, and
        // check is then called on the value found.
        if (!body.is_object() || !body.contains(key) || !(body[key].*check)())
            return errorReply(400, "Data tidak valid: " + key, "VALIDATION");
    }
    for (const std::string& key : keys) shop(s)[key] = body[key];
    return okReply(nullptr, message);
}

FakeReply updateProfile(FakeCloudState& s, const FakeCloudRequest& r) {
    // The number lives in two places, the shop table and the signed-in account. The account is
    // updated only after a 200, when setShopMember has made sure the stored value is a string.
    FakeReply reply = setShopMember(s, r, {"whatsapp"}, &json::is_string, "Nomor WhatsApp rental disimpan");
    if (reply.status == 200)
        if (FakeAccount* a = s.accountFor(r)) a->whatsapp = shop(s)["whatsapp"].get<std::string>();
    return reply;
}

// Both fees must be in the same request; sending one alone is refused. Whole and decimal numbers
// are both accepted, numeric text is not.
FakeReply updateFees(FakeCloudState& s, const FakeCloudRequest& r) {
    return setShopMember(s, r, {"delivery_fee_per_km", "delivery_fee_minimum"}, &json::is_number,
                         "Tarif ongkir disimpan");
}

// Only a JSON true or false passes; 1 or "true" gives 400.
FakeReply updateAutoConfirm(FakeCloudState& s, const FakeCloudRequest& r) {
    return setShopMember(s, r, {"auto_confirm_booking"}, &json::is_boolean, "Auto-confirm disimpan");
}

FakeReply updatePublicListing(FakeCloudState& s, const FakeCloudRequest& r) {
    return setShopMember(s, r, {"is_public_listed"}, &json::is_boolean, "");
}

// Works on the signed-in account, so operators can use it too, unlike the shop-wide settings.
FakeReply changePassword(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeAccount* a = s.accountFor(r);
    if (!a) return unauthorizedReply();
    const json body = r.json();
    const std::string oldPassword = body.value("old_password", std::string());
    const std::string newPassword = body.value("new_password", std::string());
    // The old password is tested first: a request with a wrong old one and a short new one reports
    // WRONG_PASSWORD. Neither refusal changes the stored password.
    if (oldPassword != a->password) return errorReply(400, "Password lama salah", "WRONG_PASSWORD");
    if (newPassword.size() < 6) return errorReply(400, "Password baru minimal 6 karakter", "WEAK_PASSWORD");
    a->password = newPassword;
    return okReply(nullptr, "Password berhasil diperbarui");
}

FakeReply updatePermissions(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    const json body = r.json();
    if (!body.is_object()) return errorReply(400, "Data tidak valid", "VALIDATION");
    // The new set is built from nothing, not merged, so a permission left out of the request is
    // gone afterwards. client_uid travels in the same body but is no permission, hence the filter
    // below.
    json permissions = json::object();
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != "client_uid") permissions[it.key()] = it.value();
    shop(s)["operator_permissions"] = permissions;
    // Each account has its own copy, and that copy is what permission checks such as mayWrite in
    // the loyalty pack read. Sending kelola_loyalty as true here opens the loyalty writes to every
    // operator; storing it in the shop table alone would only change the profile reply.
    for (FakeAccount& a : s.accounts)
        if (a.role != "admin") a.permissions = permissions;
    return okReply(nullptr, "Hak akses operator disimpan");
}

FakeReply createBackup(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    const std::string name = "backup_rilo_" + std::to_string(s.nextId++) + ".json";
    // shop(s) is copied into the document, so later changes to the settings do not alter a backup
    // already made.
    json document = {{"meta", {{"name", name}, {"rental", fake_accounts::kRentalName}}},
                     {"tables", {{"shop", shop(s)}, {"units", json::array({"PS 1", "PS 2"})}}}};
    s.tables[kBackups][name] = document;
    // The newest name is recorded separately because a JSON object sorts its keys as text:
    // "backup_rilo_10.json" comes before "backup_rilo_9.json", so the last key need not be the
    // latest backup.
    s.tables[kLatest] = name;
    return okReply({{"name", name}, {"url", s.baseUrl + "/backup.php?action=download&name=" + name}},
                   "Backup berhasil dibuat");
}

// Adds an entry to the restore list that a run can inspect. The shop table is not rewritten from
// the backup.
FakeReply restoreLatest(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    const json& backups = s.tables[kBackups];
    // This test also protects the line after it: createBackup stores the document and the latest
    // name together, so a non-empty table means the name exists.
    if (backups.empty()) return errorReply(404, "Belum ada backup untuk direstore", "NOT_FOUND");
    s.tables[kRestores].push_back({{"name", s.tables[kLatest]}});
    return okReply(nullptr, "Backup terbaru berhasil direstore");
}

// The document itself, not the envelope.
FakeReply downloadBackup(FakeCloudState& s, const FakeCloudRequest& r) {
    FakeReply refusal;
    if (!owner(s, r, refusal)) return refusal;
    // The download URL given out by createBackup still needs the owner's token; without it the
    // reply is 401 or 403.
    const json& backups = s.tables[kBackups];
    auto it = backups.find(r.param("name"));
    if (it == backups.end()) return errorReply(404, "File backup tidak ditemukan", "NOT_FOUND");
    FakeReply reply;
    // The body is the indented JSON of the document, so a client saves it as it arrives and must
    // not look for the usual reply fields.
    reply.body = it->dump(2);
    return reply;
}

} // namespace

void installProfileEndpoints(FakeCloud& cloud) {
    cloud.withState([](FakeCloudState& s) {
        // These permissions are the shop's copy only. The accounts are not touched here and take
        // over a set when updatePermissions runs.
        s.tables[kShop] = {{"whatsapp", "081299887766"},
                           {"delivery_fee_per_km", 2500},
                           {"delivery_fee_minimum", 10000},
                           {"auto_confirm_booking", true},
                           {"is_public_listed", false},
                           {"logo_url", ""},
                           {"galeri", json::array()},
                           {"operator_permissions", {{"kas_keluar", true}, {"tutup_shift", true}}}};
        // An empty object, as backups are looked up by name, while the restores below are a list
        // in order of time.
        s.tables[kBackups] = json::object();
        s.tables[kRestores] = json::array();
    });
    cloud.on("auth", "profile", profile);
    cloud.on("auth", "upload_photo", uploadPhoto);
    cloud.on("auth", "remove_photo", removePhoto);
    cloud.on("auth", "upload_logo", uploadLogo);
    cloud.on("auth", "remove_logo", removeLogo);
    cloud.on("auth", "upload_galeri", uploadGallery);
    cloud.on("auth", "remove_galeri", removeGallery);
    cloud.on("auth", "update_profile", updateProfile);
    cloud.on("auth", "update_delivery_fee_setting", updateFees);
    cloud.on("auth", "update_auto_confirm", updateAutoConfirm);
    cloud.on("auth", "update_public_listing", updatePublicListing);
    cloud.on("auth", "change_password", changePassword);
    cloud.on("auth", "update_operator_permissions", updatePermissions);
    // The action names are part of the contract: the URL built in createBackup carries
    // action=download and reaches downloadBackup through the last registration.
    cloud.on("backup", "create", createBackup);
    cloud.on("backup", "restore_latest", restoreLatest);
    cloud.on("backup", "download", downloadBackup);
}
