// ProfilScreen: entering the page, the profile load and its reply, the media uploads and
// removals, the shop's settings, the password change, backups and restore, and the
// handling of every finished request once per frame.
#include "screens/admin/profile_screen.h"

#include <utility>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "foundation/printing.h"
#include "foundation/settings.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "screens/admin/profile_permissions.h"

namespace {

// Added to App::clockSeconds when the restore button is armed. The toast in tekanRestore spells
// out the same 4 seconds, so change both together.
constexpr double kRestoreArmSeconds = 4.0;
constexpr const wchar_t* kDemoWhatsApp = L"081234567890";

// The values index kUploads, so their order must match its rows. startUpload also picks the
// request handle by them.
enum UploadKind : int { UploadPhoto = 0, UploadLogo = 1, UploadGallery = 2 };

// What differs between the three uploads: the service action, the refusal in the demo, the title
// of the file dialog and the toast once the request is on its way.
struct UploadDef {
    const char* action;
    const wchar_t* demoText;
    const wchar_t* dialogTitle;
    const wchar_t* sendText;
};
const UploadDef kUploads[3] = {
    {"upload_photo", L"Upload foto profil tersedia setelah login ke server.", L"Pilih Foto Profil",
     L"Mengunggah foto profil\u2026"},
    {"upload_logo", L"Upload logo rental tersedia setelah login ke server.", L"Pilih Logo Rental",
     L"Mengunggah logo rental\u2026"},
    {"upload_galeri", L"Upload foto galeri tersedia setelah login ke server.", L"Pilih Foto Galeri Rental",
     L"Mengunggah foto galeri\u2026"},
};

TextInput maskedInput() {
    TextInput in;
    in.password = true;
    return in;
}

// The caret moves to the end with each new text, since the old position could lie beyond a shorter
// one.
void setText(TextInput& in, const std::wstring& text) {
    in.text = text;
    in.caret = text.size();
}

// A picture at an address the service gave: a plain GET, no headers, no body.
std::shared_ptr<HttpRequest> fetchImage(const std::wstring& url) {
    return startHttpRequest("GET", toUtf8(url), {}, "", false, "");
}

// An empty body does not count as a picture, because empty bytes on the page mean that none has
// arrived yet.
bool imageArrived(const HttpResult& result) { return result.ok() && !result.body.empty(); }

bool blank(const std::wstring& text) {
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t') return false;
    return true;
}

// Hands over a finished request once: the move leaves the handle null, so the next frame does not
// handle the same reply again. The slot is free before the reply is handled, which lets a handler
// start a follow-up request in it. With no request or an unfinished one, `out` stays as it was and
// the result is null.
std::shared_ptr<HttpRequest> takeDone(std::shared_ptr<HttpRequest>& handle, HttpResult& out) {
    if (!handle || !handle->done) return nullptr;
    std::shared_ptr<HttpRequest> taken = std::move(handle);
    out = taken->result();
    return taken;
}

} // namespace

ProfilScreen::ProfilScreen()
    : footerInput(), pinInput(maskedInput()), oldPasswordInput(maskedInput()), newPasswordInput(maskedInput()),
      permissionEditor(defaultPermissionEditor()) {
    // Matches focusIndex, which starts at 0, the WhatsApp field.
    whatsappInput.focused = true;
}

bool ProfilScreen::isDemo(const App& app) const { return app.session.token == L"demo"; }

// `role` is copied from the operator in onEnter and may then be replaced by the profile reply, so
// either source can make the page an administrator's.
bool ProfilScreen::isAdmin(App& app) const { return role == L"admin" || app.currentOperator().isAdmin(); }

// A missing member or one that is not a string gives an empty text. update relies on this: no
// `url` means no download, and no `foto_profil_url` clears the photo address.
std::wstring ProfilScreen::dataMemberText(const ApiResponse& reply, const char* key) {
    const JsonValue& v = reply.data.get(key);
    return v.isString() ? v.asWString() : std::wstring();
}

// An index outside the listed fields falls to the WhatsApp field, so the returned reference is
// valid for every value.
TextInput& ProfilScreen::field(int index) {
    switch (index) {
    case ProfilFieldFeePerKm: return feePerKmInput;
    case ProfilFieldFeeMinimum: return feeMinInput;
    case ProfilFieldFooter: return footerInput;
    case ProfilFieldPin: return pinInput;
    default: return whatsappInput;
    }
}

// Fills the page from what this PC already holds, so there is something to show before the service
// answers. muatProfil comes last because its reply is laid over these values, including the
// permission editor set just above it.
void ProfilScreen::onEnter(App& app) {
    const Operator& op = app.currentOperator();
    displayName = op.displayName;
    rentalName = op.rentalName;
    role = op.role;
    username = op.username;
    Settings::load();
    setText(footerInput, Settings::receiptFooter);
    setText(pinInput, Settings::cashierPin);
    permissionEditor = permissionEditorFor(op.permissions);
    muatProfil(app);
}

// ---- the profile -------------------------------------------------------------------------

void ProfilScreen::muatProfil(App& app) {
    // One load at a time: a call during a running load does nothing. takeProfile clears the flag
    // again.
    if (loading) return;
    // The demo sends no request. It fills in fixed sample values and leaves `loading` false, so no
    // reply is awaited.
    if (isDemo(app)) {
        setText(whatsappInput, kDemoWhatsApp);
        setText(feePerKmInput, numberFieldText(NumberKind::Rupiah, 3000));
        setText(feeMinInput, numberFieldText(NumberKind::Rupiah, 10000));
        autoConfirm = true;
        publicListed = true;
        return;
    }
    loading = true;
    errorText.clear();
    profileRequest = apiGet("auth.php", {paramAction("profile")}, app.session.token);
}

void ProfilScreen::takeProfile(App& app, const HttpResult& result) {
    // Cleared before the reply is looked at, so that a failed load can be tried again.
    loading = false;
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        // A 401 ends the session instead of showing an error. update checks signedIn right after
        // this call and handles no further replies.
        if (reply.httpStatus == 401) {
            app.logout();
            return;
        }
        errorText = reply.message;
        return;
    }
    const JsonValue& d = reply.data;
    // These members replace the page's copy only when the reply has them, so a shorter reply does
    // not blank the names, role or photo set in onEnter.
    if (d.contains("nama_operator")) displayName = d.get("nama_operator").asWString();
    if (d.contains("nama_rental")) rentalName = d.get("nama_rental").asWString();
    if (d.contains("role")) role = d.get("role").asWString();
    if (d.contains("username")) username = d.get("username").asWString();
    if (d.contains("foto_profil_url")) app.setOperatorPhotoUrl(d.get("foto_profil_url").asWString());
    // From here to the fees there is no contains check; the fallbacks are false and 0. The three
    // text fields are overwritten on every successful load, including text typed but not yet
    // saved.
    autoConfirm = d.get("auto_confirm_booking").asBool(false);
    publicListed = d.get("is_public_listed").asBool(false);
    setText(whatsappInput, d.get("whatsapp").asWString());
    setText(feePerKmInput, numberFieldText(NumberKind::Rupiah, d.get("delivery_fee_per_km").asInt64(0)));
    setText(feeMinInput, numberFieldText(NumberKind::Rupiah, d.get("delivery_fee_minimum").asInt64(0)));
    applyPermissionReply(permissionEditor, d.get("operator_permissions"));
    if (d.contains("logo_url")) {
        const std::wstring url = d.get("logo_url").asWString();
        // An unchanged address keeps the picture already loaded, so the reload after each save
        // does not fetch it again. For a new address the old request is dropped first; otherwise
        // its late answer could land in logoBytes as the new logo.
        if (url != logoUrl) {
            logoUrl = url;
            logoBytes.clear();
            logoImageRequest.reset();
            if (!logoUrl.empty()) logoImageRequest = fetchImage(logoUrl);
        }
    }
    const JsonValue& galeri = d.get("galeri");
    // A reply without a gallery array keeps the current items. With one, the list is rebuilt from
    // nothing, and every picture that has an address is fetched again.
    if (galeri.isArray()) {
        gallery.clear();
        gallery.reserve(galeri.items.size());
        for (const JsonValue& element : galeri.items) {
            GalleryItem item;
            // An element that is not an object still takes a place in the list, with id 0 and no
            // address. Nothing is fetched for it, and hapusGaleri refuses its id.
            if (element.isObject()) {
                item.id = element.get("id").asInt64(0);
                item.url = element.get("foto_url").asWString();
            }
            if (!item.url.empty()) item.request = fetchImage(item.url);
            gallery.push_back(std::move(item));
        }
    }
}

// ---- media -------------------------------------------------------------------------------

void ProfilScreen::startUpload(App& app, int kind) {
    // `kind` must be one of the UploadKind values, as it indexes the table unchecked.
    const UploadDef& def = kUploads[kind];
    if (isDemo(app)) {
        app.toast(def.demoText, true);
        return;
    }
    // A reference to the member itself, so the assignment below fills the slot that update polls.
    // Removals use the same slots, so an upload and a removal of the same kind cannot run
    // together.
    std::shared_ptr<HttpRequest>& handle =
        kind == UploadPhoto ? photoRequest : kind == UploadLogo ? logoRequest : galleryRequest;
    if (handle) return;
    std::string base64;
    std::wstring error;
    // False with an empty error ends the upload without a message; only a real error text is
    // shown.
    if (!pickImageBase64(0, def.dialogTitle, base64, error)) {
        if (!error.empty()) app.toast(error, true);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("photo_base64", JsonValue(std::move(base64)));
    handle = apiPost("auth.php", {paramAction(def.action)}, body, app.session.token);
    app.toast(def.sendText, false);
}

void ProfilScreen::unggahFoto(App& app) { startUpload(app, UploadPhoto); }
void ProfilScreen::unggahLogo(App& app) { startUpload(app, UploadLogo); }
void ProfilScreen::unggahGaleri(App& app) { startUpload(app, UploadGallery); }

void ProfilScreen::hapusFoto(App& app) {
    if (photoRequest) return;
    // The demo only clears the address held by the app; no request is sent.
    if (isDemo(app)) {
        app.setOperatorPhotoUrl(L"");
        app.toast(L"Foto profil demo dihapus.", false);
        return;
    }
    photoRequest = apiPost("auth.php", {paramAction("remove_photo")}, JsonValue::makeObject(), app.session.token);
    app.toast(L"Menghapus foto profil\u2026", false);
}

void ProfilScreen::hapusLogo(App& app) {
    if (logoRequest || isDemo(app)) return;
    logoRequest = apiPost("auth.php", {paramAction("remove_logo")}, JsonValue::makeObject(), app.session.token);
    app.toast(L"Menghapus logo rental\u2026", false);
}

void ProfilScreen::hapusGaleri(App& app, int64_t id) {
    // Items whose id is missing from the reply carry 0 and are stopped here.
    if (galleryRequest || isDemo(app) || id <= 0) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", JsonValue(static_cast<long long>(id)));
    galleryRequest = apiPost("auth.php", {paramAction("remove_galeri")}, body, app.session.token);
    app.toast(L"Menghapus foto galeri\u2026", false);
}

// ---- backups -----------------------------------------------------------------------------

void ProfilScreen::buatBackup(App& app) {
    // Creating and restoring share backupRequest, so neither can start while the other runs.
    if (backupRequest) return;
    if (isDemo(app)) {
        app.toast(L"Backup tersedia setelah login ke server.", true);
        return;
    }
    backupRequest = apiPost("backup.php", {paramAction("create")}, JsonValue::makeObject(), app.session.token);
    app.toast(L"Membuat backup database\u2026", false);
}

// The comparison is strict: armed at 100.0, the limit is 104.0, so a press at 103.9 restores and
// one at 104.0 arms again. The initial -1 means not armed.
bool ProfilScreen::restoreArmed(const App& app) const { return app.clockSeconds < restoreArmedUntil; }

void ProfilScreen::tekanRestore(App& app) {
    // Besides the second press, a running backup and the demo skip the arming too: restoreBackup
    // returns or shows its own message there, so asking for confirmation would be pointless. The
    // arming is reset first, so one confirmation starts one restore.
    if (backupRequest || isDemo(app) || restoreArmed(app)) {
        restoreArmedUntil = -1;
        restoreBackup(app);
        return;
    }
    restoreArmedUntil = app.clockSeconds + kRestoreArmSeconds;
    app.toast(L"Restore menimpa data cloud rental dengan backup terbaru. Klik \"Restore Backup\" sekali lagi "
              L"dalam 4 detik untuk melanjutkan.",
              false);
}

void ProfilScreen::restoreBackup(App& app) {
    if (backupRequest) return;
    if (isDemo(app)) {
        app.toast(L"Restore tersedia setelah login ke server.", true);
        return;
    }
    backupRequest =
        apiPost("backup.php", {paramAction("restore_latest")}, JsonValue::makeObject(), app.session.token);
    app.toast(L"Merestore backup terbaru\u2026", false);
}

void ProfilScreen::startDownload(App& app) {
    // The name goes back to the service exactly as it gave it. backupFileName cleans it only for
    // the file dialog in saveDownload.
    downloadRequest = apiGet("backup.php", {paramAction("download"), {"name", toUtf8(backupName)}}, app.session.token);
}

void ProfilScreen::saveDownload(App& app, const HttpResult& result) {
    // Checked before the dialog opens, so an error page or broken JSON is never offered for
    // saving.
    if (!isBackupDownload(result)) {
        app.toast(L"Gagal mengunduh backup. Salinan server tetap tersimpan.", true);
        return;
    }
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.defaultName = toUtf8(backupFileName(backupName));
    request.filters = {{"Backup JSON (*.json)", {"*.json"}}};
    request.defaultExtension = "json";
    request.confirmOverwrite = true;
    std::string path;
    switch (platform::showFileDialog(request, path)) {
    case platform::FileDialogOutcome::Cancelled:
        // Cancelling is not a failure, so no message appears.
        return;
    case platform::FileDialogOutcome::Unavailable:
        // In this outcome `path` is not a place to write to; its text goes into the log line.
        logLine("Dialog file tidak bisa dibuka: " + path);
        app.toast(L"Gagal menyimpan file backup.", true);
        return;
    case platform::FileDialogOutcome::Chosen:
        break;
    }
    // The body is written as received, not rebuilt from the parsed JSON.
    if (writeBackupFile(path, result.body))
        app.toast(L"Backup berhasil diunduh.", false);
    else
        app.toast(L"Gagal menyimpan file backup.", true);
}

// ---- the shop's settings -----------------------------------------------------------------

void ProfilScreen::simpanWhatsApp(App& app) {
    if (isDemo(app)) {
        app.toast(L"Nomor WhatsApp rental disimpan.", false);
        return;
    }
    // All saves of shop settings, the password and the permissions share settingsRequest, so one
    // runs at a time and update handles their replies alike.
    if (settingsRequest) return;
    JsonValue body = JsonValue::makeObject();
    body.set("whatsapp", JsonValue(whatsappInput.text));
    settingsRequest = apiPost("auth.php", {paramAction("update_profile")}, body, app.session.token);
}

void ProfilScreen::simpanOngkir(App& app) {
    if (isDemo(app)) {
        app.toast(L"Pengaturan tarif ongkir GameKoper disimpan.", false);
        return;
    }
    if (settingsRequest) return;
    // Amounts are typed the way the program shows them ("3.000"); an empty field is no fee.
    // A text that is not one whole amount is refused rather than sent as some other number.
    int64_t fees[2] = {0, 0};
    const std::wstring* texts[2] = {&feePerKmInput.text, &feeMinInput.text};
    for (int i = 0; i < 2; ++i) {
        // Both amounts must be read before anything is sent, so a mistake in the second field also
        // holds back the first. The label tells the user which field was refused.
        const NumberReading n = readNumber(NumberKind::Rupiah, *texts[i], kProfilFeeLabels[i], false);
        if (!n.ok) {
            app.toast(n.error + L" Belum disimpan.", true);
            return;
        }
        fees[i] = n.value;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("delivery_fee_per_km", JsonValue(static_cast<long long>(fees[0])));
    body.set("delivery_fee_minimum", JsonValue(static_cast<long long>(fees[1])));
    settingsRequest = apiPost("auth.php", {paramAction("update_delivery_fee_setting")}, body, app.session.token);
}

void ProfilScreen::flipSwitch(App& app, bool& value, const char* action, const char* key, const wchar_t* onText,
                              const wchar_t* offText) {
    const bool demo = isDemo(app);
    // Refused before the flip; otherwise the switch would show a value that was not sent.
    if (!demo && settingsRequest) {
        app.toast(L"Masih menyimpan pengaturan sebelumnya, coba lagi sebentar.", true);
        return;
    }
    // The flip comes before the body is built, so the body carries the new state: a switch that
    // was off sends true.
    value = !value;
    if (demo) {
        app.toast(value ? onText : offText, false);
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set(key, JsonValue(value));
    settingsRequest = apiPost("auth.php", {paramAction(action)}, body, app.session.token);
}

void ProfilScreen::setAutoConfirm(App& app) {
    flipSwitch(app, autoConfirm, "update_auto_confirm", "auto_confirm_booking", L"Auto-Confirm Booking diaktifkan.",
               L"Auto-Confirm Booking dinonaktifkan.");
}

void ProfilScreen::setPublikasi(App& app) {
    flipSwitch(app, publicListed, "update_public_listing", "is_public_listed",
               L"Rental kini tampil di aplikasi Jelajah Rental.", L"Rental disembunyikan dari aplikasi Jelajah Rental.");
}

void ProfilScreen::gantiPassword(App& app) {
    if (settingsRequest) return;
    if (oldPasswordInput.text.empty() || newPasswordInput.text.empty()) {
        app.toast(L"Password lama dan password baru wajib diisi.", true);
        return;
    }
    // Counts wchar_t units: five are refused, six pass. The old password is only checked for being
    // non-empty; the service judges whether it is right.
    if (newPasswordInput.text.size() < 6) {
        app.toast(L"Password baru minimal 6 karakter.", true);
        return;
    }
    if (!isDemo(app)) {
        JsonValue body = JsonValue::makeObject();
        body.set("old_password", JsonValue(oldPasswordInput.text));
        body.set("new_password", JsonValue(newPasswordInput.text));
        settingsRequest = apiPost("auth.php", {paramAction("change_password")}, body, app.session.token);
    }
    // Runs once the request has its own body, so neither password stays in the fields while the
    // reply is pending. A refused change must therefore be typed again.
    for (TextInput* in : {&oldPasswordInput, &newPasswordInput}) {
        in->text.clear();
        in->caret = 0;
        in->password = true;
    }
    // Outside the demo the message waits for the service's reply, which update shows.
    if (isDemo(app)) app.toast(L"Password berhasil diperbarui.", false);
}

void ProfilScreen::simpanHakAkses(App& app) {
    if (isDemo(app)) {
        app.toast(L"Hak akses operator berhasil disimpan.", false);
        return;
    }
    if (settingsRequest) return;
    // Sends the whole table, not just the changed rows.
    settingsRequest = apiPost("auth.php", {paramAction("update_operator_permissions")},
                              permissionSaveBody(permissionEditor), app.session.token);
}

// ---- once per frame ----------------------------------------------------------------------

void ProfilScreen::update(App& app, float dt) {
    for (ButtonAnim* a : {&refreshAnim, &photoUploadAnim, &photoRemoveAnim, &whatsappSaveAnim, &feeSaveAnim,
                          &footerPinSaveAnim, &autoConfirmAnim, &publicListedAnim, &backupAnim, &restoreAnim,
                          &logoUploadAnim, &logoRemoveAnim, &galleryAddAnim, &logoutAnim, &passwordSaveAnim,
                          &permissionSaveAnim})
        a->step(dt);
    for (GalleryItem& g : gallery) g.hover.step(dt);
    // The fields' own springs are stepped by the field widget as it draws them.
    scroll += (scrollTarget - scroll) * clampf(13.0f * dt, 0.0f, 1.0f);

    HttpResult result;
    // The profile goes first: it may end the session or rebuild the gallery, and both must happen
    // before the code below walks the items.
    if (takeDone(profileRequest, result)) takeProfile(app, result);
    if (!app.signedIn()) return;  // a 401 signed out; the page is on its way out
    if (takeDone(logoImageRequest, result) && imageArrived(result))
        logoBytes.assign(result.body.begin(), result.body.end());
    for (GalleryItem& g : gallery) {
        // A failed picture is not retried here. Its request is used up and the bytes stay empty
        // until a later profile load rebuilds the list.
        if (takeDone(g.request, result) && imageArrived(result)) g.bytes.assign(result.body.begin(), result.body.end());
    }

    // Points at the member handle rather than copying it, because takeDone has to empty the page's
    // own slot.
    struct Reloading {
        std::shared_ptr<HttpRequest>* handle;
        const wchar_t* okText;
        const wchar_t* failText;
    };
    // The replies that end in a profile reload. The texts are fallbacks for when the service sends
    // no message of its own.
    const Reloading reloading[3] = {
        {&logoRequest, L"Logo rental diperbarui.", L"Gagal memperbarui logo rental."},
        {&galleryRequest, L"Galeri rental diperbarui.", L"Gagal memperbarui galeri rental."},
        {&settingsRequest, L"Pengaturan berhasil disimpan.", L"Gagal menyimpan pengaturan."},
    };
    for (const Reloading& r : reloading) {
        if (!takeDone(*r.handle, result)) continue;
        const ApiResponse reply = parseApiResponse(result);
        if (reply.ok) {
            app.toast(reply.message.empty() ? r.okText : reply.message, false);
            // The page shows what the service now holds. If two of these requests finish in the
            // same frame, the second call finds `loading` set and returns, so one load is sent.
            muatProfil(app);
        } else {
            app.toast(reply.message.empty() ? r.failText : reply.message, true);
        }
    }

    // Kept out of the table above because the new address comes in the reply itself, so no profile
    // reload is needed. A removal answered without an address clears the photo.
    if (takeDone(photoRequest, result)) {
        const ApiResponse reply = parseApiResponse(result);
        if (reply.ok) {
            app.setOperatorPhotoUrl(dataMemberText(reply, "foto_profil_url"));
            app.toast(reply.message.empty() ? L"Foto profil diperbarui." : reply.message, false);
        } else {
            app.toast(reply.message.empty() ? L"Gagal memperbarui foto profil." : reply.message, true);
        }
    }

    if (takeDone(backupRequest, result)) {
        const ApiResponse reply = parseApiResponse(result);
        if (reply.ok) {
            // Only the address's presence matters: it marks a reply with a file to fetch, and the
            // download then asks by name. Without it, nothing is downloaded.
            if (!dataMemberText(reply, "url").empty()) {
                backupName = dataMemberText(reply, "name");
                startDownload(app);
            }
            app.toast(reply.message.empty() ? L"Backup berhasil." : reply.message, false);
            // A restore may have replaced the shop's data, so the page is loaded anew.
            muatProfil(app);
        } else {
            app.toast(reply.message.empty() ? L"Backup/restore gagal." : reply.message, true);
        }
    }

    // Last, so the other replies of this frame are already handled when the save dialog opens.
    if (takeDone(downloadRequest, result)) saveDownload(app, result);
}
