// The profile page without a network: the permission table and its save body, the backup
// file name and checks, this PC's settings (PIN rules, the footer, the accent, a settings
// file that cannot be written), demo mode, typing rules, the layout by width and pictures
// of the page for an administrator and for an employee.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "foundation/settings.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/files.h"
#include "platform/input.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/profile_permissions.h"
#include "screens/admin/profile_screen.h"
#include "support/headless_app.h"

namespace {

// Tests aim presses at rectangles the page recorded in its last frame, so a frame has to run after
// a tab switch or scroll before this gives a useful point.
Vec2 centre(const Rect& r) { return {r.centerX(), r.centerY()}; }

TEST(ProfilePermissions, FreshEditorLocksAllButCashOutAndShiftClose) {
    const PermissionMap editor = defaultPermissionEditor();
    // Asserted ahead of the loop, since an empty map would leave the loop with nothing to check
    // and let it pass.
    ASSERT_EQ(editor.size(), kPermissionCount);
    // The expected value is worked out from the key, so a permission that is wrongly on fails just
    // as one that is wrongly off.
    for (const auto& [key, on] : editor)
        EXPECT_EQ(on, key == "kas_keluar" || key == "tutup_shift") << key;

    // The operator's own values win; keys outside the table are dropped.
    PermissionMap mine{{"kas_keluar", false}, {"kelola_fnb", true}, {"bukan_izin", true}};
    // The input sets kas_keluar off against its default of on and kelola_fnb on against its
    // default of off, so neither result could come from the defaults alone.
    const PermissionMap seeded = permissionEditorFor(mine);
    EXPECT_EQ(seeded.size(), kPermissionCount);
    EXPECT_FALSE(seeded.at("kas_keluar"));
    EXPECT_TRUE(seeded.at("kelola_fnb"));
    // This key is missing from the operator's map, so its value comes from the defaults.
    EXPECT_TRUE(seeded.at("tutup_shift"));
    EXPECT_EQ(seeded.count("bukan_izin"), 0u);
}

TEST(ProfilePermissions, ReplyMembersSetTheirKeysAndTheBodyKeepsTableOrder) {
    PermissionMap editor = defaultPermissionEditor();
    // The text "ya" counts as on, not just a JSON true. Unlike permissionEditorFor, a reply may
    // add a key the table does not have, here lainnya.
    applyPermissionReply(editor, JsonValue::parse(R"({"kelola_fnb":"ya","lainnya":true})"));
    applyPermissionReply(editor, JsonValue::parse(R"(["kelola_paket"])"));  // not an object: nothing
    EXPECT_TRUE(editor.at("kelola_fnb"));
    EXPECT_FALSE(editor.at("kelola_paket"));
    EXPECT_TRUE(editor.at("lainnya"));
    // With the key gone from the map, the body below must still list it, as false: the save walks
    // the table and not the map.
    editor.erase("hapus_riwayat");
    // The extra key lainnya is left out, while kas_keluar and tutup_shift are still true from the
    // defaults because the reply did not mention them. The comparison is on text, so a changed key
    // order fails too.
    EXPECT_EQ(permissionSaveBody(editor).dump(),
              R"({"kelola_paket":false,"kelola_fnb":true,"kelola_member":false,)"
              R"("verifikasi_hapus_pelanggan":false,"kelola_loyalty":false,"kelola_unit_tv":false,)"
              R"("kontrol_manual_tv":false,"hapus_unit_sewa":false,"batalkan_booking":false,"kas_keluar":true,)"
              R"("tutup_shift":true,"hapus_riwayat":false,"kelola_voucher":false,"lihat_log_aktivitas":false})");
}

TEST(ProfileBackupFiles, OfferedNameIsAPlainBaseName) {
    // Both slash and backslash end a folder part, and only what follows the last one is kept.
    // Outer spaces, a leading dot, control characters and characters such as < > : | ? * and the
    // quote are dropped; when nothing usable is left, as with ".." or an empty name, the result is
    // backup.json.
    const struct {
        const wchar_t* service;
        const wchar_t* offered;
    } cases[] = {
        {L"backup_2026-12-17.json", L"backup_2026-12-17.json"},
        {L"../../.config/autostart/x.json", L"x.json"},
        {L"C:\\Windows\\evil.json", L"evil.json"},
        {L"..", L"backup.json"},
        {L"", L"backup.json"},
        {L"  .hidden.json ", L"hidden.json"},
        {L"a\nb<c>:d|e?*\".json", L"abcde.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(backupFileName(c.service), c.offered) << c.service;
    // Long names are shortened and not refused: 400 characters go in and 259 come out.
    EXPECT_EQ(backupFileName(std::wstring(400, L'b')).size(), 259u);
}

TEST(ProfileBackupFiles, OnlyAJsonDocumentWithTablesIsWorthSaving) {
    // Three things must hold together: status 200, a body that parses as JSON, and a top-level
    // "tables" that is an object. An array under that name is refused, and so is a well-formed
    // body that came with a 404.
    const struct {
        int status;
        const char* body;
        bool keep;
    } cases[] = {
        {200, R"({"tables":{"tv":[]},"meta":{}})", true},
        {200, R"({"tables":[]})", false},
        {200, R"({"success":true,"data":{}})", false},
        {200, "<html>502</html>", false},
        {404, R"({"tables":{}})", false},
        {0, "", false},
    };
    for (const auto& c : cases) {
        HttpResult r;
        r.status = c.status;
        r.body = c.body;
        EXPECT_EQ(isBackupDownload(r), c.keep) << c.body;
    }
}

TEST(ProfileLayout, ColumnsAndGalleryRowsFollowTheWidth) {
    // 979 and 980 are the two sides of the limit. With the first argument false the page stays in
    // one column even at 1600.
    EXPECT_FALSE(ProfilScreen::twoColumns(true, 979));
    EXPECT_TRUE(ProfilScreen::twoColumns(true, 980));
    EXPECT_FALSE(ProfilScreen::twoColumns(false, 1600));
    // 312 / 78 is exactly 4, so 302 is the narrowest width that holds four columns; at 301 the
    // whole-number division gives 3.
    EXPECT_EQ(ProfilScreen::galleryColumns(302), 4);  // (302 + 10) / 78
    // Eleven pictures at four a row fill two rows and start a third, so three rows are counted: 3
    // * 78 + 4 = 238.
    EXPECT_EQ(ProfilScreen::galleryHeight(11, 302), 3 * 78 + 4);
    // An empty gallery still takes up 32 of height; it does not collapse to nothing.
    EXPECT_EQ(ProfilScreen::galleryHeight(0, 302), 32);
    // Here (10 + 10) / 78 is 0, which is raised to 1, so a row count that divides by the columns
    // never divides by zero.
    EXPECT_EQ(ProfilScreen::galleryColumns(10), 1);
}

// The page opened in a demo shop through the shell's own navigation.
class ProfilePage : public ::testing::Test {
protected:
    // Settings are static and outlive a test, so they are reset on both sides: a PIN or accent
    // stored by one test must not become the starting value of the next.
    void SetUp() override { Settings::resetForTests(); }
    void TearDown() override { Settings::resetForTests(); }

    // The role is set before navigating, because which tabs and cards the page shows depends on
    // it. The result is null when another screen is current: fatal assertions need a function
    // returning void, so this one only records the failure and callers assert on the pointer
    // themselves.
    std::shared_ptr<ProfilScreen> open(HeadlessApp& h, const std::wstring& role = L"admin") {
        registerAdminSubsystem();
        h.app().currentOperator().role = role;
        h.app().navigate(ScreenProfil, 0);
        h.run(600);
        auto page = std::dynamic_pointer_cast<ProfilScreen>(h.app().currentScreen);
        EXPECT_TRUE(page) << "the sidebar's profile entry opens the profile page";
        return page;
    }
    static HeadlessOptions demo(int width = 1360, int height = 860) {
        HeadlessOptions o;
        o.demo = true;
        o.width = width;
        o.height = height;
        return o;
    }
    // The application has one toast text, which stays readable after the call that set it. A test
    // that expects no toast has to clear it first.
    static std::wstring toast(HeadlessApp& h) { return h.app().toasts.text; }
    static bool toastIsError(HeadlessApp& h) { return h.app().toasts.isError; }
};

TEST_F(ProfilePage, PinRulesFooterAndTheStoredFile) {
    HeadlessApp h(demo());
    auto s = open(h);
    ASSERT_TRUE(s);
    // SetUp has reset the settings, so the fields open with the built-in defaults.
    EXPECT_EQ(s->pinInput.text, kDefaultCashierPin);
    EXPECT_TRUE(s->pinInput.password);
    EXPECT_EQ(s->footerInput.text, kDefaultReceiptFooter);

    const struct {
        const wchar_t* pin;
        bool stored;
    } cases[] = {
        {L"123", false}, {L"123456789", false}, {L"12a4", false}, {L"", false},
        {L"1234", true}, {L"12345678", true},   {L"\uFF11234", false},
    };
    for (const auto& c : cases) {
        // Put back on each pass, so a refused PIN is seen to leave 5826 in place and a value
        // stored by an earlier row cannot hide a mistake.
        Settings::cashierPin = L"5826";
        // Writing the text directly goes round the digit filter of onChar, so the check made on
        // saving is what gets tested.
        s->pinInput.text = c.pin;
        s->footerInput.text = L"Footer baru";
        s->simpanStrukPin(h.app());
        EXPECT_EQ(Settings::cashierPin, c.stored ? std::wstring(c.pin) : L"5826") << c.pin;
        EXPECT_EQ(toastIsError(h), !c.stored) << c.pin;
        EXPECT_EQ(toast(h), c.stored ? L"Catatan Kaki Struk & PIN Kunci Kasir berhasil disimpan!"
                                     : L"PIN kasir harus 4-8 digit angka. Belum disimpan.")
            << c.pin;
    }

    // An empty footer keeps the stored one; the PIN alone is stored, and the file has both.
    Settings::receiptFooter = L"Sampai jumpa lagi!";
    // The stored footer was changed just above to a text that is neither the default nor "Footer
    // baru", so keeping it cannot be mistaken for falling back to either.
    s->footerInput.text.clear();
    s->pinInput.text = L"2468";
    s->simpanStrukPin(h.app());
    EXPECT_EQ(Settings::receiptFooter, L"Sampai jumpa lagi!");
    EXPECT_EQ(Settings::cashierPin, L"2468");
    EXPECT_FALSE(toastIsError(h));
    std::string file;
    ASSERT_TRUE(platform::readFile(settingsPathUtf8(), file));
    // The search text includes the quotes round 2468: the PIN is written as a string, which also
    // keeps leading zeros.
    EXPECT_NE(file.find("\"cashier_pin\":\"2468\""), std::string::npos) << file;
    EXPECT_NE(file.find("Sampai jumpa lagi!"), std::string::npos) << file;
}

TEST_F(ProfilePage, ASettingsFileThatCannotBeWrittenIsAnErrorAndNothingChanges) {
    HeadlessApp h(demo());
    auto s = open(h);
    ASSERT_TRUE(s);
    // A directory under this name blocks the temporary file that saving goes through, so the write
    // fails without a full disk or changed access rights.
    const std::string blocker = settingsPathUtf8() + ".tmp";
    ASSERT_TRUE(platform::ensureDir(blocker));
    s->pinInput.text = L"7777";
    s->footerInput.text = L"Tidak tersimpan";
    s->simpanStrukPin(h.app());
    EXPECT_TRUE(toastIsError(h));
    EXPECT_EQ(toast(h), L"Catatan kaki struk & PIN belum tersimpan. Gagal menyimpan ke file pengaturan PC ini. "
                        L"Periksa ruang disk lalu coba lagi.");
    // The values in memory may change only once the file is written; otherwise the till would ask
    // for a PIN that is gone after a restart.
    EXPECT_EQ(Settings::cashierPin, kDefaultCashierPin) << "the lock keeps the PIN the file holds";
    EXPECT_EQ(Settings::receiptFooter, kDefaultReceiptFooter);
    EXPECT_EQ(s->pinInput.text, L"7777") << "the typed text stays for another try";

    // The accent is saved to the same file, so the same blocker stops it and the accent stays at
    // 0.
    s->pilihAksen(h.app(), 2);
    EXPECT_TRUE(toastIsError(h));
    EXPECT_EQ(Settings::accent, 0);

    // remove() deletes a directory only when it is empty and returns true only when it deleted
    // something, so this also shows that nothing was left inside.
    ASSERT_TRUE(std::filesystem::remove(blocker));
    // No retyping is needed: the fields kept their text through the failure, so the same call now
    // stores 7777.
    s->simpanStrukPin(h.app());
    EXPECT_FALSE(toastIsError(h));
    EXPECT_EQ(Settings::cashierPin, L"7777");
    s->pilihAksen(h.app(), 2);
    EXPECT_EQ(toast(h), L"Warna aksen diganti ke Hijau.");
    EXPECT_EQ(Settings::accent, 2);
    // The toast of the first choice is still there and would hide whether the second one raised
    // its own.
    h.app().toasts.text.clear();
    s->pilihAksen(h.app(), 2);
    EXPECT_TRUE(toast(h).empty()) << "the chosen swatch again: no toast, no write";
}

TEST_F(ProfilePage, DemoShopShowsSamplesAndSendsNothing) {
    HeadlessApp h(demo());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    EXPECT_FALSE(s->whatsappInput.text.empty());
    EXPECT_EQ(s->feePerKmInput.text, L"3000");
    EXPECT_EQ(s->feeMinInput.text, L"10000");
    // The table below relies on both being on, since one call to each setter turns it off and
    // gives the "dinonaktifkan" and "disembunyikan" texts.
    EXPECT_TRUE(s->autoConfirm && s->publicListed);

    // The first four actions need the server and are refused with an error; the other five report
    // success in the demo. They run in this order on one page, so each sees the state the earlier
    // ones left.
    const struct {
        void (ProfilScreen::*action)(App&);
        const wchar_t* text;
        bool error;
    } cases[] = {
        {&ProfilScreen::unggahLogo, L"Upload logo rental tersedia setelah login ke server.", true},
        {&ProfilScreen::unggahGaleri, L"Upload foto galeri tersedia setelah login ke server.", true},
        {&ProfilScreen::buatBackup, L"Backup tersedia setelah login ke server.", true},
        {&ProfilScreen::tekanRestore, L"Restore tersedia setelah login ke server.", true},
        {&ProfilScreen::simpanOngkir, L"Pengaturan tarif ongkir GameKoper disimpan.", false},
        {&ProfilScreen::setAutoConfirm, L"Auto-Confirm Booking dinonaktifkan.", false},
        {&ProfilScreen::setPublikasi, L"Rental disembunyikan dari aplikasi Jelajah Rental.", false},
        {&ProfilScreen::simpanHakAkses, L"Hak akses operator berhasil disimpan.", false},
        {&ProfilScreen::hapusFoto, L"Foto profil demo dihapus.", false},
    };
    for (const auto& c : cases) {
        (s.get()->*c.action)(app);
        EXPECT_EQ(toast(h), c.text);
        EXPECT_EQ(toastIsError(h), c.error) << toUtf8(c.text);
    }
    s->hapusGaleri(app, 5);
    s->hapusLogo(app);
    // Both passwords have seven characters, enough for the minimum of six that a new one must
    // reach.
    s->oldPasswordInput.text = L"lama123";
    s->newPasswordInput.text = L"baru123";
    s->gantiPassword(app);
    EXPECT_EQ(toast(h), L"Password berhasil diperbarui.");
    EXPECT_TRUE(s->oldPasswordInput.text.empty() && s->newPasswordInput.text.empty());
    // A request member is non-null while its request runs, so seven null members mean that no call
    // above left one under way.
    EXPECT_FALSE(s->profileRequest || s->settingsRequest || s->photoRequest || s->logoRequest ||
                 s->galleryRequest || s->backupRequest || s->downloadRequest);
}

TEST_F(ProfilePage, TypingFocusAndTabs) {
    HeadlessApp h(demo());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    EXPECT_TRUE(s->capturesKeyboard());
    s->whatsappInput.text.clear();
    // The caret is a position in the text, so it has to go back to 0 along with the emptied text.
    s->whatsappInput.caret = 0;
    for (wchar_t c : std::wstring(L"0812")) s->onChar(app, c);
    EXPECT_EQ(s->whatsappInput.text, L"0812") << "typing right after opening edits the WhatsApp field";

    // Tab walks the five fields and wraps; the PIN field takes digits only.
    for (int i = 0; i < 4; ++i) s->onKeyDown(app, platform::vk::Tab, false, i % 2 == 0);
    // Four steps from WhatsApp reach the fifth field. The last argument alternated between true
    // and false on the way; had it turned any step back, the walk would have ended elsewhere.
    EXPECT_EQ(s->focusIndex, ProfilFieldPin);
    s->pinInput.text.clear();
    s->pinInput.caret = 0;
    for (wchar_t c : std::wstring(L"12ab-3456789")) s->onChar(app, c);
    // The length is judged on saving, not while typing: these nine digits stay visible, and
    // simpanStrukPin would refuse them.
    EXPECT_EQ(s->pinInput.text, L"123456789") << "letters dropped, digits past the eighth still typed";
    s->onKeyDown(app, platform::vk::Tab, false, false);
    EXPECT_EQ(s->focusIndex, ProfilFieldWhatsApp);

    // A click on a field focuses it alone.
    h.run(50);
    ASSERT_FALSE(s->fieldRects[ProfilFieldFooter].isEmpty());
    EXPECT_TRUE(s->onMouseDown(app, centre(s->fieldRects[ProfilFieldFooter])));
    EXPECT_EQ(s->focusIndex, ProfilFieldFooter);
    EXPECT_TRUE(s->footerInput.focused && !s->whatsappInput.focused);

    // Tab 1: its own fields; no tab-0 control is left to click.
    const Rect oldBackup = s->backupRect;
    // Checked before tabRects is indexed; an administrator has three tabs.
    ASSERT_EQ(s->tabRects.size(), 3u);
    s->onWheel(app, -300);
    s->onMouseDown(app, centre(s->tabRects[ProfilTabPassword]));
    EXPECT_EQ(s->tab, ProfilTabPassword);
    EXPECT_EQ(s->scrollTarget, 0);
    h.run(50);
    // A frame drawn on the new tab empties the rectangles of controls it does not show, so an old
    // position cannot be hit.
    EXPECT_TRUE(s->backupRect.isEmpty());
    EXPECT_TRUE(s->fieldRects[ProfilFieldWhatsApp].isEmpty());
    // The press uses the position copied before the switch, because the centre of the now empty
    // backupRect would prove nothing.
    EXPECT_FALSE(s->onMouseDown(app, centre(oldBackup)));
    // Different letters go in before and after Tab, so the texts below show which field each one
    // reached.
    s->onChar(app, L'x');
    s->onKeyDown(app, platform::vk::Tab, false, false);
    s->onChar(app, L'y');
    EXPECT_EQ(s->oldPasswordInput.text, L"x");
    EXPECT_EQ(s->newPasswordInput.text, L"y");
    // Return submits the form. The new password is the single letter y, short of six characters,
    // so it is refused.
    s->onKeyDown(app, platform::vk::Return, false, false);
    EXPECT_EQ(toast(h), L"Password baru minimal 6 karakter.");
    EXPECT_EQ(s->newPasswordInput.text, L"y") << "a refused change keeps the fields";

    // Tab 2: a row toggles, twice returns it.
    s->onMouseDown(app, centre(s->tabRects[ProfilTabPermissions]));
    h.run(50);
    ASSERT_EQ(s->permissionRows.size(), kPermissionCount);
    const std::string key = s->permissionRows[1].key;
    const bool before = s->permissionEditor[key];
    // No frame runs between the two presses, so both use the row position of the last layout and
    // the value alone changes.
    s->onMouseDown(app, centre(s->permissionRows[1].rect));
    EXPECT_NE(s->permissionEditor[key], before);
    s->onMouseDown(app, centre(s->permissionRows[1].rect));
    EXPECT_EQ(s->permissionEditor[key], before);
    s->onChar(app, L'z');
    EXPECT_EQ(s->newPasswordInput.text, L"y") << "tab 2 takes no characters";
}

TEST_F(ProfilePage, ControlsOutOfViewDoNotReactAndAReleaseOverSignOutSignsOut) {
    HeadlessApp h(demo());
    auto s = open(h);
    ASSERT_TRUE(s);
    h.run(50);
    // The account card lies below the window until the page is scrolled.
    ASSERT_GT(s->logoutRect.y, h.app().contentRect().bottom());
    // A press outside the visible part of the page is not taken, even though the button's
    // rectangle is known there.
    EXPECT_FALSE(s->onMouseDown(h.app(), centre(s->logoutRect)));
    s->onWheel(h.app(), 3000);
    h.run(1500);
    // The wheel sets a target and the page moves toward it over time, which is why 1500 was run
    // before the positions are read.
    ASSERT_GT(s->scroll, 0);
    // "Ubah Foto" went up out of view: a press where it was starts no upload.
    ASSERT_LT(s->photoUploadRect.bottom(), s->contentClip.y);
    h.app().toasts.text.clear();
    s->onMouseDown(h.app(), centre(s->photoUploadRect));
    EXPECT_TRUE(h.app().toasts.text.empty()) << "no upload from a button scrolled out of view";
    ASSERT_TRUE(s->contentClip.contains(centre(s->logoutRect)));
    // The press is taken but signs nobody out; that waits for the release over the same button.
    EXPECT_TRUE(s->onMouseDown(h.app(), centre(s->logoutRect)));
    EXPECT_TRUE(h.app().signedIn()) << "the press alone does nothing";
    s->onMouseUp(h.app(), centre(s->logoutRect));
    EXPECT_FALSE(h.app().signedIn());
}

TEST_F(ProfilePage, AdministratorAndEmployeeLayouts) {
    {
        // Each layout gets its own application in its own block, so no scroll position, tab or
        // gallery carries over to the next.
        HeadlessApp h(demo(1600, 1000));
        auto s = open(h);
        ASSERT_TRUE(s);
        for (int i = 0; i < 12; ++i) {
            GalleryItem g;
            // These ids are larger than 32 bits can hold, as a gallery id may be, and so need a
            // 64-bit type.
            g.id = 5000000000LL + i;
            s->gallery.push_back(std::move(g));
        }
        s->gallery.resize(11);
        h.run(100);
        EXPECT_GT(s->backupRect.x, s->fieldRects[ProfilFieldFooter].right()) << "two columns at this width";
        EXPECT_FALSE(s->gallery[10].removeRect.isEmpty());
        // Index 10 is the last of eleven pictures. At eight a row it sits in the second row, third
        // column, right under index 2 and one 78 step lower.
        EXPECT_EQ(s->gallery[10].removeRect.y, s->gallery[2].removeRect.y + 78) << "eight a row at this width";
        EXPECT_EQ(s->gallery[10].removeRect.x, s->gallery[2].removeRect.x);
        EXPECT_TRUE(h.saveFrame("profile_admin_1600.png"));
        s->onWheel(h.app(), 2000);
        h.run(600);
        EXPECT_GT(s->scroll, 0);
        EXPECT_TRUE(h.saveFrame("profile_admin_1600_scrolled.png"));
        // The tabs must still take a press while the page is scrolled; the wheel above moved it.
        s->onMouseDown(h.app(), centre(s->tabRects[ProfilTabPermissions]));
        h.run(600);
        EXPECT_TRUE(h.saveFrame("profile_admin_permissions.png"));
        s->onMouseDown(h.app(), centre(s->tabRects[ProfilTabPassword]));
        h.run(100);
        EXPECT_TRUE(h.saveFrame("profile_admin_password.png"));
    }
    {
        HeadlessApp h(demo(1100, 860));
        auto s = open(h);
        ASSERT_TRUE(s);
        h.run(100);
        // The window is 1100 wide, but the layout goes by the room left for the page, which here
        // is under 980.
        EXPECT_EQ(s->backupRect.x, s->fieldRects[ProfilFieldFooter].x) << "one column below 980";
        EXPECT_TRUE(h.saveFrame("profile_admin_narrow.png"));
    }
    {
        HeadlessApp h(demo(1360, 860));
        auto s = open(h, L"pegawai");
        ASSERT_TRUE(s);
        // Both names are emptied so that the frames below draw a page with no name to show.
        h.app().currentOperator().displayName.clear();
        s->displayName.clear();
        h.run(100);
        EXPECT_EQ(s->tabRects.size(), 2u) << "no permission tab for an employee";
        // Shop-wide controls such as the backup and the WhatsApp field are hidden from an
        // employee, while the PIN and graphics settings of this PC stay.
        EXPECT_TRUE(s->backupRect.isEmpty());
        EXPECT_TRUE(s->fieldRects[ProfilFieldWhatsApp].isEmpty());
        EXPECT_FALSE(s->fieldRects[ProfilFieldPin].isEmpty());
        EXPECT_FALSE(s->graphicsRect.isEmpty());
        // 860 is a width here, counted from the left edge of the content, with one pixel of
        // tolerance; it is not the window height of the same number.
        EXPECT_LE(s->logoutRect.right(), h.app().contentRect().x + 860 + 1);
        EXPECT_TRUE(h.saveFrame("profile_employee.png"));
        s->onWheel(h.app(), -500);
        h.run(100);
        // The target is clamped, so -500 from the top gives 0 and not a negative position.
        EXPECT_EQ(s->scrollTarget, 0) << "the wheel toward the top stays at the top";
    }
}

} // namespace
