// The profile page against the loopback cloud: the profile reply and its rules (missing
// members, the logo download, the gallery with 64-bit ids), uploads through the file chooser,
// the exact bodies of the shop's settings, the fee and password rules, one save at a time,
// sign-out on a 401 of the profile only, the permission save, and backups: no download
// without a url, no file for a download without tables, a valid one saved byte for byte, a
// failed write that leaves an older backup whole, and the restore that needs two presses.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "screens/admin/profile_permissions.h"
#include "screens/admin/profile_screen.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/temp_home.h"

namespace {

using nlohmann::json;

// Answers every dialog with one path (or a cancel) and remembers what it was asked.
struct Dialogs : platform::FileDialogProvider {
    // Handed out for open and save dialogs alike, so a test sets it before the page asks for a
    // file.
    std::string path;
    bool cancel = false;
    // Cancelled dialogs count too, which lets a test prove that no dialog was opened at all.
    int calls = 0;
    platform::FileDialogRequest last;
    platform::FileDialogOutcome show(const platform::FileDialogRequest& request, const std::function<void()>&,
                                     std::string& chosen) override {
        // Counting and copying the request come before the cancel check, so a cancelled dialog can
        // still be inspected. On a cancel the chosen path is left untouched.
        ++calls;
        last = request;
        if (cancel) return platform::FileDialogOutcome::Cancelled;
        chosen = path;
        return platform::FileDialogOutcome::Chosen;
    }
};

// A 1 x 1 PNG for the uploads.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                              0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The hook is a free function with no object to write to, so it leaves the path here for the test
// to check.
std::string gRemovedTmp;
// Runs as the atomic write hook. Deleting the temporary file in the middle of a write leaves
// nothing to put in the target's place, so the write has to fail.
void removeTmp(const std::string& tmpPath) {
    gRemovedTmp = tmpPath;
    platform::removeFile(tmpPath);
}

// Gives each test a fresh fake cloud, an app pointed at it and a profile page that is already
// signed in as admin and loaded. Tests call the page's methods directly and then settle() to let
// the replies arrive.
class ProfileOnline : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::resetForTests();
        // Checked before baseUrl() is used. A fatal failure in SetUp makes the test body be
        // skipped.
        ASSERT_TRUE(cloud.ok());
        platform::setFileDialogProvider(&dialogs);
        HeadlessOptions o;
        o.width = 1600;
        o.height = 1000;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        signIn(fake_accounts::kAdminUser, L"admin");
    }
    // Runs before the members are destroyed, which matters because the provider points at the
    // dialogs member. Clearing the hook here covers a test that a failed assertion ended early.
    void TearDown() override {
        platform::setFileDialogProvider(nullptr);
        platform::setAtomicWriteHookForTests(nullptr);
        Settings::resetForTests();
    }

    // Opens a session in the fake cloud, hands its token to the app and replaces the page with a
    // new one. It can be called again within a test to change user, as the last test does.
    void signIn(const char* user, const wchar_t* role) {
        const std::string token = cloud.withState([&](FakeCloudState& st) { return st.openSession(user); });
        Operator op;
        op.username = toWide(user);
        op.role = role;
        app().setSession(toWide(token), op);
        s = std::make_unique<ProfilScreen>();
        // Entering the page starts the profile load, so settle() has to follow before a test reads
        // any field.
        s->onEnter(app());
        settle();
    }

    App& app() { return h->app(); }

    // Lists the request handles of the page and then one per gallery picture. A request left out
    // here would let settle() return while its reply is still on the way.
    bool pending() const {
        if (s->profileRequest || s->settingsRequest || s->photoRequest || s->logoRequest || s->galleryRequest ||
            s->backupRequest || s->downloadRequest || s->logoImageRequest)
            return true;
        for (const GalleryItem& g : s->gallery)
            if (g.request) return true;
        return false;
    }

    // Calls update() until nothing is pending. The condition is tested again after each step, so
    // chains are followed to their end: a save, the reload it starts, then the pictures named by
    // the reload. The 30 second limit turns a reply that never comes into a failure instead of a
    // hang.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s->update(app(), 0.016f);
        }
        // A fatal assertion returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_FALSE(pending());
    }

    // "<endpoint>?<action> <body less client_uid>" of the last POST, once every request of
    // the page has been answered.
    std::string lastPost() {
        // Settling first means that the page has also handled the reply and any reload, so callers
        // may check its fields right after this call. GET requests of the reload do not get in the
        // way, as just POSTs are looked at.
        settle();
        const auto posts = cloud.posts();
        if (posts.empty()) return {};
        const FakeCloudRequest& r = posts.back();
        return r.endpoint + "?" + r.action + " " + bodyWithoutClientUid(r.body);
    }
    // Takes the JSON text of the data member and wraps it in a success reply. It is used for one
    // load; later loads get the cloud's own profile again.
    void replyProfile(const std::string& data) {
        cloud.inject("auth", "profile", FaultPlan::raw(200, R"({"success":true,"message":"OK","data":)" + data + "}").once());
        s->muatProfil(app());
        settle();
    }
    std::wstring toast() { return app().toasts.text; }
    bool toastIsError() { return app().toasts.isError; }
    // Counts picture downloads, to show that a reload with an unchanged address fetches nothing.
    size_t mediaRequests() { return cloud.requestsTo("media", "").size(); }

    // Members are destroyed in reverse order: the page first, then the app, and the cloud last.
    // Keep the cloud above the two, so that it outlives whatever still talks to it.
    FakeCloud cloud;
    Dialogs dialogs;
    ScratchDir dir{"rilo-profile"};
    std::unique_ptr<HeadlessApp> h;
    std::unique_ptr<ProfilScreen> s;
};

TEST_F(ProfileOnline, ProfileReplyFillsThePageAndMissingMembersFollowTheirRules) {
    // These values come from the load made by signIn(). Amounts are shown with dots between
    // thousands, so 2500 reads "2.500".
    EXPECT_EQ(s->whatsappInput.text, L"081299887766");
    EXPECT_EQ(s->feePerKmInput.text, L"2.500");
    EXPECT_EQ(s->feeMinInput.text, L"10.000");
    EXPECT_TRUE(s->autoConfirm);
    EXPECT_FALSE(s->publicListed);
    EXPECT_EQ(s->rentalName, toWide(fake_accounts::kRentalName));
    EXPECT_EQ(s->role, L"admin");

    // A full reply with a logo and a gallery whose ids come in every shape.
    const std::string media = cloud.baseUrl() + "/media.php?file=";
    replyProfile(R"({"role":"admin","delivery_fee_per_km":2.5,"logo_url":")" + media +
                 R"(logo.png","galeri":[{"id":"12","foto_url":")" + media + R"(a.png"},{"id":true,"foto_url":""},)" +
                 R"("x",{"id":6000000000,"foto_url":")" + media + R"(b.png"}],"operator_permissions":{"kelola_fnb":"ya"}})");
    EXPECT_FALSE(s->autoConfirm) << "an absent switch is off";
    // The reply says 2.5 and the field shows whole amounts, so the fraction is dropped. The
    // minimum is missing from the reply and becomes "0", not the 10.000 shown before.
    EXPECT_EQ(s->feePerKmInput.text, L"2");
    EXPECT_EQ(s->feeMinInput.text, L"0");
    EXPECT_TRUE(s->whatsappInput.text.empty());
    EXPECT_FALSE(s->logoBytes.empty());
    // The bare string "x" is no object but still takes a place, with id 0 and no address, so
    // positions match those in the reply.
    ASSERT_EQ(s->gallery.size(), 4u);
    // A numeric string is read as its number and true as 1.
    EXPECT_EQ(s->gallery[0].id, 12);
    EXPECT_EQ(s->gallery[1].id, 1);
    EXPECT_EQ(s->gallery[2].id, 0);
    EXPECT_TRUE(s->gallery[2].url.empty());
    // 6000000000 is above 4294967296; cut to 32 bits it would become 1705032704.
    EXPECT_EQ(s->gallery[3].id, 6000000000LL) << "ids stay 64-bit";
    EXPECT_FALSE(s->gallery[0].bytes.empty());
    // The first picture has an address and is downloaded; the second has an empty one, so no bytes
    // are expected.
    EXPECT_TRUE(s->gallery[1].bytes.empty());
    // The text "ya" counts as a granted right, not just a JSON true.
    EXPECT_TRUE(s->permissionEditor["kelola_fnb"]);
    EXPECT_TRUE(s->permissionEditor["kas_keluar"]) << "keys the reply lacks keep their value";

    // The same logo address downloads nothing; no "logo_url" and no "galeri" leave both.
    const size_t fetched = mediaRequests();
    replyProfile(R"({"logo_url":")" + media + R"(logo.png"})");
    EXPECT_EQ(mediaRequests(), fetched);
    EXPECT_FALSE(s->logoBytes.empty());
    replyProfile(R"({"auto_confirm_booking":"1"})");
    // The string "1" switches it on, although the field is a switch and not a text.
    EXPECT_TRUE(s->autoConfirm);
    EXPECT_FALSE(s->logoBytes.empty());
    EXPECT_EQ(s->gallery.size(), 4u);
    // A changed address clears the old picture at once; an empty gallery empties it.
    cloud.inject("auth", "profile",
                 FaultPlan::raw(200, R"({"success":true,"data":{"logo_url":"","galeri":[]}})").once());
    s->muatProfil(app());
    settle();
    EXPECT_TRUE(s->logoBytes.empty());
    EXPECT_TRUE(s->logoUrl.empty());
    EXPECT_TRUE(s->gallery.empty());

    // A failure other than 401 shows in the banner and keeps the values.
    cloud.inject("auth", "profile", FaultPlan::html(502).once());
    // A value the cloud does not hold: if the failed load wrote any field, this text would be
    // gone.
    s->whatsappInput.text = L"tetap";
    s->muatProfil(app());
    settle();
    EXPECT_FALSE(s->errorText.empty());
    EXPECT_EQ(s->whatsappInput.text, L"tetap");
    EXPECT_TRUE(app().signedIn());
}

TEST_F(ProfileOnline, UnauthorizedSignsOutOnlyOnTheProfileLoad) {
    dialogs.path = dir.file("foto.png");
    // The length is passed because the picture contains zero bytes. Built from the pointer alone,
    // the string would end after the first eight.
    ASSERT_TRUE(platform::atomicWriteFile(dialogs.path, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng)));
    cloud.inject("auth", "upload_photo", FaultPlan::unauthorized().once());
    s->unggahFoto(app());
    // Checked before settle(), since the reply puts its own message in place of this one.
    EXPECT_EQ(toast(), L"Mengunggah foto profil\u2026");
    settle();
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(app().signedIn());

    // The same 401 as above, now on the profile load: here it ends the session.
    cloud.inject("auth", "profile", FaultPlan::unauthorized().once());
    s->muatProfil(app());
    settle();
    EXPECT_FALSE(app().signedIn());
}

TEST_F(ProfileOnline, UploadsGoThroughTheChooserAndReloadWhatTheServiceKeeps) {
    const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    dialogs.path = dir.file("logo.png");
    ASSERT_TRUE(platform::atomicWriteFile(dialogs.path, png));

    s->unggahLogo(app());
    // The dialog answers within the call, so its request can be checked before any reply arrives.
    EXPECT_EQ(dialogs.last.title, "Pilih Logo Rental");
    settle();
    ASSERT_EQ(cloud.requestsTo("auth", "upload_logo").size(), 1u);
    // The bare base64 text of kPng with no data prefix. 70 bytes make 96 characters, and the two
    // padding signs come from the single byte left after 23 groups of three.
    EXPECT_EQ(cloud.requestsTo("auth", "upload_logo").back().json()["photo_base64"], "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");
    settle();
    EXPECT_EQ(toast(), L"Logo rental berhasil diunggah");
    // The address comes from the reload after the upload and the bytes from the download that
    // follows it, so both show that the whole chain ran.
    EXPECT_FALSE(s->logoUrl.empty());
    EXPECT_FALSE(s->logoBytes.empty());

    // Each upload is settled before the next one starts, so the gallery holds two entries when the
    // second is picked for removal.
    for (int i = 0; i < 2; ++i) {
        s->unggahGaleri(app());
        settle();
    }
    ASSERT_EQ(s->gallery.size(), 2u);
    // The id has to be above 32 bits for the removal below to show that the full number is sent.
    EXPECT_GT(s->gallery[1].id, int64_t{1} << 32);
    EXPECT_FALSE(s->gallery[1].bytes.empty());
    // Copied first, because the removal reloads the gallery and the entry is gone afterwards.
    const int64_t removed = s->gallery[1].id;
    s->hapusGaleri(app(), removed);
    EXPECT_EQ(lastPost(), "auth?remove_galeri {\"id\":" + std::to_string(removed) + "}");
    EXPECT_EQ(s->gallery.size(), 1u);
    // 0 is the id a malformed gallery entry gets, so it names no stored picture and no request is
    // started.
    s->hapusGaleri(app(), 0);
    EXPECT_FALSE(s->galleryRequest) << "id 0 cannot be removed";

    // A file that is too large is the chooser's own message; a cancel says nothing.
    dialogs.path = dir.file("besar.png");
    ASSERT_TRUE(platform::atomicWriteFile(dialogs.path, std::string(6 * 1024 * 1024, 'x')));
    // Cleared so that the check below cannot pass on the text of an earlier message.
    app().toasts.text.clear();
    s->unggahFoto(app());
    EXPECT_TRUE(toastIsError());
    EXPECT_FALSE(toast().empty());
    // The refusal comes before a request exists, so there is nothing to settle.
    EXPECT_FALSE(s->photoRequest);
    dialogs.cancel = true;
    app().toasts.text.clear();
    s->unggahFoto(app());
    EXPECT_TRUE(toast().empty());

    s->hapusLogo(app());
    settle();
    EXPECT_TRUE(s->logoUrl.empty());
    EXPECT_TRUE(s->logoBytes.empty());
    EXPECT_EQ(toast(), L"Logo rental diperbarui.") << "an empty message gives the default text";
}

TEST_F(ProfileOnline, ShopSettingsSendTheirBodiesOneAtATime) {
    // Spaces and hyphens are sent as typed; the page does not trim or reformat the number.
    s->whatsappInput.text = L" 0812-3456 ";
    s->simpanWhatsApp(app());
    EXPECT_EQ(lastPost(), R"(auth?update_profile {"whatsapp":" 0812-3456 "})");
    settle();
    EXPECT_EQ(s->whatsappInput.text, L" 0812-3456 ") << "the reload shows what the service keeps";

    // Fees typed as the program shows amounts; an empty field is no fee.
    const struct {
        const wchar_t* perKm;
        const wchar_t* minimum;
        const char* body;  // nullptr: refused, nothing sent
    } fees[] = {
        {L"2.500", L"", R"({"delivery_fee_per_km":2500,"delivery_fee_minimum":0})"},
        {L"Rp 3.000", L"15000", R"({"delivery_fee_per_km":3000,"delivery_fee_minimum":15000})"},
        {L"abc", L"1000", nullptr},
        {L"2,5", L"1000", nullptr},
        {L"-500", L"1000", nullptr},
    };
    for (const auto& f : fees) {
        // The count is taken per row, because the accepted rows before it have already added their
        // own POSTs.
        const size_t before = cloud.posts().size();
        s->feePerKmInput.text = f.perKm;
        s->feeMinInput.text = f.minimum;
        s->simpanOngkir(app());
        if (f.body) {
            EXPECT_EQ(lastPost(), std::string("auth?update_delivery_fee_setting ") + f.body) << toUtf8(f.perKm);
        } else {
            EXPECT_EQ(cloud.posts().size(), before) << toUtf8(f.perKm);
            EXPECT_TRUE(toastIsError());
            EXPECT_EQ(s->feePerKmInput.text, f.perKm) << "the typed text stays";
        }
        // Lets the reload of an accepted save finish, so that it cannot overwrite the text typed
        // for the next row.
        settle();
    }
    // The field still shows the refused "-500". The reload brings back 3000 from the second row,
    // the last one that was accepted.
    s->muatProfil(app());
    settle();
    EXPECT_EQ(s->feePerKmInput.text, L"3.000") << "the service kept the last good save";

    // The switch flips at once; a second press while the save runs is refused.
    cloud.inject("auth", "update_auto_confirm", FaultPlan().untilReleased().once());
    // The reply is held back by the cloud, so this save stays open while the next calls are made.
    // The switch starts on, from the profile loaded at sign-in.
    s->setAutoConfirm(app());
    EXPECT_FALSE(s->autoConfirm);
    // Refused, so the switch stays off; an accepted second press would have turned it back on.
    s->setAutoConfirm(app());
    EXPECT_FALSE(s->autoConfirm);
    EXPECT_EQ(toast(), L"Masih menyimpan pengaturan sebelumnya, coba lagi sebentar.");
    s->simpanWhatsApp(app());
    // Has to come before settle(), which would otherwise wait for the held reply until its time
    // limit.
    cloud.release();
    settle();
    EXPECT_EQ(cloud.requestsTo("auth", "update_auto_confirm").size(), 1u);
    // The single request is the one from the start of this test.
    EXPECT_EQ(cloud.requestsTo("auth", "update_profile").size(), 1u) << "a save while another runs is ignored";
    EXPECT_FALSE(s->autoConfirm);
    s->setPublikasi(app());
    EXPECT_EQ(lastPost(), R"(auth?update_public_listing {"is_public_listed":true})");
    settle();
    EXPECT_EQ(toast(), L"Pengaturan berhasil disimpan.");
    EXPECT_TRUE(s->publicListed);
}

TEST_F(ProfileOnline, PasswordRules) {
    const size_t before = cloud.posts().size();
    s->oldPasswordInput.text = toWide(fake_accounts::kAdminPassword);
    // Five characters, one below the minimum. The page refuses it by itself: no POST is sent and
    // the typed text stays.
    s->newPasswordInput.text = L"12345";
    s->gantiPassword(app());
    EXPECT_EQ(toast(), L"Password baru minimal 6 karakter.");
    EXPECT_EQ(cloud.posts().size(), before);
    EXPECT_EQ(s->newPasswordInput.text, L"12345");
    // An empty new password is also shorter than six, but the check for missing fields comes first
    // and gives its own message.
    s->newPasswordInput.text.clear();
    s->gantiPassword(app());
    EXPECT_EQ(toast(), L"Password lama dan password baru wajib diisi.");

    s->newPasswordInput.text = L"sandi-baru-9";
    s->gantiPassword(app());
    // Read before settle(), so the fields are empty while the request is still open. The body
    // checked below shows that the values were taken before the clearing.
    EXPECT_TRUE(s->oldPasswordInput.text.empty() && s->newPasswordInput.text.empty()) << "cleared before the reply";
    EXPECT_TRUE(s->newPasswordInput.password);
    EXPECT_EQ(lastPost(), std::string(R"(auth?change_password {"old_password":")") + fake_accounts::kAdminPassword +
                              R"(","new_password":"sandi-baru-9"})");
    settle();
    EXPECT_EQ(toast(), L"Password berhasil diperbarui");
    // Both fields pass the page's own rules, so the request is sent and the message shown is the
    // service's refusal.
    s->oldPasswordInput.text = L"salah-lama";
    s->newPasswordInput.text = L"sandi-lain-9";
    s->gantiPassword(app());
    settle();
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(toast(), L"Password lama salah");
}

TEST_F(ProfileOnline, PermissionSaveSendsTheFourteenKeysAndReloads) {
    // Starts from one known right and one key the page's table does not have, to see which of them
    // is sent back.
    replyProfile(R"({"operator_permissions":{"kelola_fnb":true,"rahasia":true}})");
    s->permissionEditor["kelola_voucher"] = true;
    s->simpanHakAkses(app());
    settle();
    // An ordered object keeps the keys as they were sent. The plain json type sorts them, which
    // would hide a wrong order.
    const nlohmann::ordered_json body =
        nlohmann::ordered_json::parse(bodyWithoutClientUid(cloud.requestsTo("auth", "update_operator_permissions").back().body));
    ASSERT_EQ(body.size(), kPermissionCount);
    size_t i = 0;
    // Walks the body and the permission table in step; the size check above keeps i within the
    // table.
    for (auto it = body.begin(); it != body.end(); ++it, ++i) EXPECT_EQ(it.key(), permissionTable()[i].key);
    EXPECT_EQ(body["kelola_voucher"], true);
    EXPECT_EQ(body["kelola_fnb"], true);
    EXPECT_FALSE(body.contains("rahasia"));
    EXPECT_EQ(toast(), L"Hak akses operator disimpan");
    EXPECT_TRUE(s->permissionEditor["kelola_voucher"]);
    // Looks at the employee's account inside the cloud, so the save is proven there and not just
    // on the page.
    const bool staffMay = cloud.withState([](FakeCloudState& st) {
        return st.findAccount(fake_accounts::kStaffUser)->permissions.value("kelola_voucher", false);
    });
    EXPECT_TRUE(staffMay);

    // Refused: the edits stay on screen.
    cloud.inject("auth", "update_operator_permissions", FaultPlan::refuse("Ditolak server").once());
    s->permissionEditor["hapus_riwayat"] = true;
    s->simpanHakAkses(app());
    settle();
    EXPECT_EQ(toast(), L"Ditolak server");
    // A reload after the refusal would have replaced this edit with the stored value.
    EXPECT_TRUE(s->permissionEditor["hapus_riwayat"]);
}

TEST_F(ProfileOnline, BackupWithoutUrlReloadsAndOffersNoFile) {
    cloud.inject("backup", "create",
                 FaultPlan::raw(200, R"({"success":true,"message":"","data":{"name":"x.json"}})").once());
    // Counted before the backup, because signing in has already loaded the profile once.
    const size_t loads = cloud.requestsTo("auth", "profile").size();
    s->buatBackup(app());
    EXPECT_EQ(toast(), L"Membuat backup database\u2026");
    settle();
    // The reply's message is empty, so the page shows its own text.
    EXPECT_EQ(toast(), L"Backup berhasil.");
    EXPECT_EQ(cloud.requestsTo("auth", "profile").size(), loads + 1);
    EXPECT_TRUE(cloud.requestsTo("backup", "download").empty());
    EXPECT_EQ(dialogs.calls, 0);
}

TEST_F(ProfileOnline, ADownloadWithoutTablesIsNotOfferedForSaving) {
    cloud.inject("backup", "download", FaultPlan::raw(200, R"({"success":true,"data":{}})").once());
    s->buatBackup(app());
    settle();
    // The download was made and answered with success, but its data has no tables, so the page
    // stops before opening a dialog.
    EXPECT_EQ(cloud.requestsTo("backup", "download").size(), 1u);
    EXPECT_EQ(dialogs.calls, 0);
    EXPECT_EQ(toast(), L"Gagal mengunduh backup. Salinan server tetap tersimpan.");
    EXPECT_TRUE(toastIsError());
}

TEST_F(ProfileOnline, AValidBackupIsSavedByteForByteAndAFailedWriteKeepsTheOldFile) {
    dialogs.path = dir.file("cadangan.json");
    s->buatBackup(app());
    settle();
    ASSERT_EQ(dialogs.calls, 1);
    EXPECT_EQ(dialogs.last.kind, platform::FileDialogRequest::Kind::Save);
    // The suggested file name is the backup's name as the page holds it.
    EXPECT_EQ(dialogs.last.defaultName, toUtf8(s->backupName));
    EXPECT_EQ(dialogs.last.defaultExtension, "json");
    EXPECT_TRUE(dialogs.last.confirmOverwrite);
    ASSERT_EQ(dialogs.last.filters.size(), 1u);
    EXPECT_EQ(dialogs.last.filters[0].label, "Backup JSON (*.json)");
    EXPECT_EQ(toast(), L"Backup berhasil diunduh.");
    // Taken now, because the second backup below may give the page another name.
    const std::string name = toUtf8(s->backupName);
    // The expected bytes are the stored backup written with an indent of two, so a page that
    // parsed the data and wrote it in another layout would fail.
    const std::string served = cloud.withState(
        [&](FakeCloudState& st) { return st.tables[fake_profile::kBackupsTable][name].dump(2); });
    std::string saved;
    ASSERT_TRUE(platform::readFile(dialogs.path, saved));
    EXPECT_EQ(saved, served);

    // The next backup's write fails half-way: the older file stays whole, no temporary is left.
    platform::setAtomicWriteHookForTests(&removeTmp);
    // The dialog returns the same path again, so this write aims at the file saved before.
    s->buatBackup(app());
    settle();
    // Removed at once, so that the hook does not reach the backup further down.
    platform::setAtomicWriteHookForTests(nullptr);
    EXPECT_EQ(dialogs.calls, 2);
    EXPECT_EQ(toast(), L"Gagal menyimpan file backup.");
    EXPECT_TRUE(toastIsError());
    std::string after;
    ASSERT_TRUE(platform::readFile(dialogs.path, after));
    EXPECT_EQ(after, served);
    // Proves that the hook ran. Without it, the check that the temporary is gone would look at an
    // empty path and mean nothing.
    EXPECT_FALSE(gRemovedTmp.empty());
    EXPECT_FALSE(platform::fileExists(gRemovedTmp));

    // A cancelled dialog says nothing.
    dialogs.cancel = true;
    s->buatBackup(app());
    settle();
    // The last message is still the one from creating the backup; the cancelled save adds none.
    EXPECT_EQ(toast(), L"Backup berhasil dibuat");
}

TEST_F(ProfileOnline, RestoreNeedsASecondPressWithinFourSeconds) {
    // Makes a backup for the cloud to restore; cancelling the dialog keeps a local file out of
    // this test.
    dialogs.cancel = true;
    s->buatBackup(app());
    settle();
    const auto restores = [&] { return cloud.requestsTo("backup", "restore_latest").size(); };
    // The clock is set by hand. The press at 100 has lapsed at 104.5, so the press there arms it
    // anew, and the one at 107 comes 2.5 seconds later, within the limit, and starts the restore.
    app().clockSeconds = 100;
    s->tekanRestore(app());
    EXPECT_FALSE(s->backupRequest) << "one press asks first";
    EXPECT_TRUE(s->restoreArmed(app()));
    app().clockSeconds = 104.5;
    EXPECT_FALSE(s->restoreArmed(app()));
    s->tekanRestore(app());
    EXPECT_FALSE(s->backupRequest) << "too late: it asks again";
    app().clockSeconds = 107;
    s->tekanRestore(app());
    ASSERT_TRUE(s->backupRequest);
    EXPECT_EQ(toast(), L"Merestore backup terbaru\u2026");
    settle();
    // Three presses lead to one restore: the first two just armed it.
    EXPECT_EQ(restores(), 1u);
    EXPECT_EQ(toast(), L"Backup terbaru berhasil direstore");
    EXPECT_FALSE(s->restoreArmed(app()));
}

TEST_F(ProfileOnline, EmployeeSeesNoPermissionTabAndKeepsTheirOwnRole) {
    // Replaces the admin page that SetUp made with a new one for the employee.
    signIn(fake_accounts::kStaffUser, L"pegawai");
    EXPECT_EQ(s->role, L"pegawai");
    EXPECT_FALSE(s->isAdmin(app()));
    // A reply naming the role "admin" gives the tab.
    replyProfile(R"({"role":"admin"})");
    // The session still says "pegawai", so the answer follows the role in the last profile reply
    // and not the one given at sign-in.
    EXPECT_TRUE(s->isAdmin(app()));
}

} // namespace
