// The loyalty page without a network: reading replies leniently (defaults of stock, active
// and the settings), typed numbers, the demo programme's point adjustments, resets, rewards,
// claims and new members with their validation texts, the permission gate and the CSV files.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "platform/input.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/loyalty_screen.h"
#include "support/headless_app.h"

namespace {

// The demo shop in a window of the given size.
HeadlessOptions demoWindow(int width = 0, int height = 0) {
    HeadlessOptions o;
    o.demo = true;
    // A size of 0 keeps the default of HeadlessOptions, so tests that don't care about the layout
    // can leave it out.
    if (width > 0) o.width = width;
    if (height > 0) o.height = height;
    return o;
}


TEST(LoyaltyReplies, RewardsDefaultToUnlimitedAndActiveAndNumbersReadLeniently) {
    const struct {
        const char* item;
        // Points fall back to 0 and stock to -1, which means unlimited. A stock of "0" must stay
        // 0, since none left is not the same as no limit. The fraction in 12.7 is cut off, giving
        // 12.
        int64_t points, stock;
        // A missing flag counts as active. Only a value that is present and false, such as 0 or
        // false, switches the reward off.
        bool active;
    } cases[] = {
        {R"({"id":1,"poin_dibutuhkan":20,"stok":5,"aktif":0})", 20, 5, false},
        {R"({"id":2,"poin_dibutuhkan":"30"})", 30, -1, true},
        {R"({"id":3,"poin_dibutuhkan":12.7,"stok":"0","aktif":"1"})", 12, 0, true},
        {R"({"id":4,"aktif":false,"stok":null})", 0, -1, false},
    };
    for (const auto& c : cases) {
        const LoyaltyReward r = parseLoyaltyReward(JsonValue::parse(c.item));
        EXPECT_EQ(r.pointsRequired, c.points) << c.item;
        EXPECT_EQ(r.stock, c.stock) << c.item;
        EXPECT_EQ(r.active, c.active) << c.item;
    }
    // Ids sent as text and voucher codes sent as numbers are both accepted, and the timestamp is
    // turned into the Indonesian form shown on the page.
    const LoyaltyRedemption claim = parseLoyaltyRedemption(
        JsonValue::parse(R"({"id":"9","poin_dipakai":20,"created_at":"2026-03-07 14:30:00","kode_voucher":7})"));
    EXPECT_EQ(claim.id, 9);
    EXPECT_EQ(claim.time, L"7 Maret 2026 \u2022 14:30");
    EXPECT_EQ(claim.voucherCode, L"7");
}

// The kind decides whether a reward's value is an amount of money or a time. "custom" counts as
// money, like the discount voucher.
TEST(LoyaltyFields, RewardValueIsRupiahOrMinutesByType) {
    EXPECT_EQ(loyaltyRewardValueKind(L"voucher_diskon"), NumberKind::Rupiah);
    EXPECT_EQ(loyaltyRewardValueKind(L"voucher_waktu"), NumberKind::Minutes);
    EXPECT_EQ(loyaltyRewardValueKind(L"waktu_gratis"), NumberKind::Minutes);
    EXPECT_EQ(loyaltyRewardValueKind(L"custom"), NumberKind::Rupiah);
}

// Runs the screen on the demo data. Its changes take effect within the call, so these tests need
// no waiting between an action and its check.
class LoyaltyDemo : public ::testing::Test {
protected:
    // The app is declared before the screen, so it exists by the time onEnter() fills the lists
    // from it.
    LoyaltyDemo() : h(demoWindow()) { s.onEnter(app()); }
    App& app() { return h.app(); }
    // Looks a member up by id rather than by position. The reference points into the list, so it
    // must not be kept across a change to that list.
    const LoyaltyMember& member(int64_t id) {
        for (const LoyaltyMember& m : s.members)
            if (m.id == id) return m;
        // An unknown id gives a blank member, so a test fails on its values instead of reading a
        // row that is not there.
        static LoyaltyMember none;
        return none;
    }
    HeadlessApp h;
    LoyaltyScreen s;
};

TEST_F(LoyaltyDemo, SampleProgrammeAndItsFigures) {
    EXPECT_EQ(s.totalMembers(), 4);
    // The four sample balances, 260 points together. Other tests rely on the first two: 45 for
    // member 1 and 120 for member 2.
    EXPECT_EQ(s.totalPoints(), 45 + 120 + 15 + 80);
    EXPECT_EQ(s.activeRewards(), 3);
    EXPECT_EQ(s.waitingClaims(), 2);
    EXPECT_EQ(s.settings[3].text, L"30");
    // rfind() with position 0 matches only at the start, so this checks the prefix. The length of
    // 10 leaves six characters after "LYL-".
    EXPECT_EQ(s.redemptions[0].voucherCode.rfind(L"LYL-", 0), 0u);
    EXPECT_EQ(s.redemptions[0].voucherCode.size(), 10u);
    // Only the members are emptied. The rewards still hold data, so loading the tab must not bring
    // the sample members back.
    s.members.clear();
    s.muatTab(app());
    EXPECT_TRUE(s.members.empty()) << "demo data is not put back while rewards remain";
}

TEST_F(LoyaltyDemo, PointAdjustmentsValidateAndNeverGoBelowZero) {
    const wchar_t* const zero = L"Masukkan jumlah poin (positif tambah, negatif kurangi).";
    const struct {
        const wchar_t* typed;
        // The results start from 45 active and 65 earned points. "+5" raises both, to 50 and 70.
        // "-50" stops at 0 and leaves the earned total at 65, because taking points away does not
        // undo what was earned. In "1.000" the dot separates thousands, so 1000 is added to both.
        int64_t points, earned;
        bool accepted;
        const wchar_t* error;
    } cases[] = {
        {L"+5", 50, 70, true, L""},
        {L"abc", 45, 65, false, L"Jumlah poin harus berupa satu angka bulat, misalnya -3."},
        {L"0", 45, 65, false, zero},
        {L"", 45, 65, false, L"Jumlah poin wajib diisi."},
        {L"-50", 0, 65, true, L""},
        {L"1.000", 1045, 1065, true, L""},
        // Not one whole number: refused rather than read up to the first other character.
        {L"10 poin", 45, 65, false, L"Jumlah poin harus berupa satu angka bulat, misalnya -3."},
        {L"2,5", 45, 65, false, L"Jumlah poin harus angka bulat, tanpa pecahan di belakang koma."},
    };
    for (const auto& c : cases) {
        // Each case starts from the same figures, so an accepted one does not affect those after
        // it.
        s.members[0].points = 45;
        s.members[0].totalEarned = 65;
        s.bukaDialogPoin(1, L"Rizky Pratama", false);
        EXPECT_EQ(s.dialogTitle, L"Sesuaikan Poin \u2014 Rizky Pratama");
        s.dialogFields[0].text = c.typed;
        s.kirimDialog(app());
        EXPECT_EQ(member(1).points, c.points) << c.typed;
        EXPECT_EQ(member(1).totalEarned, c.earned) << c.typed;
        EXPECT_EQ(s.dialog, c.accepted ? LoyaltyDialogNone : LoyaltyDialogAdjust) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(s.dialogError, c.error) << c.typed;
        }
        // A refused case leaves its dialog open, so it is closed here before the next one starts.
        s.tutupDialog();
    }
    // The member is found by id; the name passed in may differ from the one in the list.
    s.bukaDialogPoin(2, L"Dewi", true);
    EXPECT_EQ(s.dialogFields[0].text, L"Reset poin manual");
    s.kirimDialog(app());
    EXPECT_EQ(member(2).points, 0);
    // A reset clears only the active points. The totals stay as history: 150 earned less 30
    // redeemed were the 120 points now gone.
    EXPECT_EQ(member(2).totalEarned, 150);
    EXPECT_EQ(member(2).totalRedeemed, 30);
    EXPECT_EQ(app().toasts.text, L"Poin member berhasil di-reset ke 0.");
}

TEST_F(LoyaltyDemo, RewardsAreValidatedAddedEditedAndDeletedAfterArming) {
    s.bukaDialogHadiah(0);
    EXPECT_EQ(s.dialogTitle, L"Tambah Hadiah Loyalty");
    // Field order in the reward dialog: 0 name, 1 type, 2 points needed, 3 value, 4 stock. A new
    // reward starts with 20 points filled in.
    EXPECT_EQ(s.dialogFields[2].text, L"20");
    // The name is checked before the points, so each attempt reports one error and keeps the
    // dialog open for the next.
    s.kirimDialog(app());
    EXPECT_EQ(s.dialogError, L"Nama hadiah wajib diisi.");
    s.dialogFields[0].text = L"Topi";
    s.dialogFields[2].text = L"0";
    s.kirimDialog(app());
    EXPECT_EQ(s.dialogError, L"Poin dibutuhkan harus lebih dari 0.");
    s.dialogFields[1].text = L"";
    s.dialogFields[2].text = L"15";
    // An empty stock means unlimited and is stored as -1, and an empty type becomes "custom".
    s.dialogFields[4].text = L"";
    s.kirimDialog(app());
    ASSERT_EQ(s.rewards.size(), 4u);
    // The three sample rewards are followed by id 4.
    EXPECT_EQ(s.rewards[3].id, 4);
    EXPECT_EQ(s.rewards[3].type, L"custom");
    EXPECT_EQ(s.rewards[3].stock, -1);
    EXPECT_EQ(app().toasts.text, L"Hadiah baru berhasil ditambahkan ke katalog.");

    // A nonzero id edits that reward, with the fields filled from its row. The row is changed in
    // place and stays second in the list.
    s.bukaDialogHadiah(2);
    EXPECT_EQ(s.dialogTitle, L"Ubah Hadiah Loyalty");
    EXPECT_EQ(s.dialogFields[4].text, L"50");
    s.dialogFields[3].text = L"15000";
    s.kirimDialog(app());
    EXPECT_EQ(s.rewards[1].value, 15000);

    s.tekanHapusHadiah(app(), 2);
    EXPECT_EQ(s.rewards.size(), 4u) << "the first press only arms";
    // Lets the arming time pass. The next press therefore counts as a first one and arms again,
    // and only the press after that deletes.
    s.update(app(), 4.1f);
    s.tekanHapusHadiah(app(), 2);
    EXPECT_EQ(s.rewards.size(), 4u) << "the arming ran out";
    s.tekanHapusHadiah(app(), 2);
    EXPECT_EQ(s.rewards.size(), 3u);
    EXPECT_EQ(app().toasts.text, L"Hadiah dihapus dari katalog.");

    // Approving one of the two waiting claims leaves one, as a claim that has been decided no
    // longer counts as waiting.
    s.prosesPenukaran(app(), 1, true);
    EXPECT_EQ(s.waitingClaims(), 1);
    EXPECT_EQ(app().toasts.text, L"Penukaran poin disetujui.");
}

TEST_F(LoyaltyDemo, NewMemberNeedsNameAndNumberAndPackagesSetTheBalance) {
    s.bukaDialogMember(app());
    ASSERT_EQ(s.packages.size(), 2u);
    // Picks the second package by position. The choice sets three things together: the minutes,
    // the amount paid and the note.
    s.pilihPaket(2);
    EXPECT_EQ(s.dialogFields[2].text, L"120");
    EXPECT_EQ(s.paymentAmount, 10000);
    EXPECT_EQ(s.paymentNote, L"Saldo awal paket 2 JAM");
    // Position 0 takes the package back, so the minutes and the note must return to their plain
    // values too.
    s.pilihPaket(0);
    EXPECT_EQ(s.dialogFields[2].text, L"0");
    EXPECT_EQ(s.paymentNote, L"Saldo awal member");
    s.dialogFields[0].text = L"Budi";
    s.kirimDialog(app());
    EXPECT_EQ(s.dialogError, L"Nama lengkap dan No. WhatsApp wajib diisi.");
    s.dialogFields[1].text = L"0812";
    // Negative opening points are refused with the form kept, not turned into 0.
    s.dialogFields[3].text = L"-4";
    // A failed submission adds no member and keeps the fields, so the test only has to correct the
    // points before trying again.
    s.kirimDialog(app());
    EXPECT_EQ(s.dialogError, L"Poin awal (opsional, 0 = bonus daftar) tidak boleh negatif.");
    EXPECT_EQ(s.members.size(), 4u);
    // Unlike a negative number, an empty field is accepted and counts as 0 points.
    s.dialogFields[3].text = L"";
    s.kirimDialog(app());
    ASSERT_EQ(s.members.size(), 5u);
    EXPECT_EQ(s.members.back().id, 5);
    EXPECT_EQ(s.members.back().points, 0);
    EXPECT_EQ(app().toasts.text, L"Member berhasil ditambahkan.");
}

TEST_F(LoyaltyDemo, WithoutTheLoyaltyRightNothingChanges) {
    Operator cashier;
    cashier.username = L"kasir";
    cashier.role = L"pegawai";
    app().setSession(L"demo", cashier);
    // Called directly, the dialog opens even without the right. The check under test here is the
    // one made on submitting.
    s.bukaDialogPoin(1, L"Rizky", false);
    s.dialogFields[0].text = L"500";
    s.kirimDialog(app());
    EXPECT_EQ(member(1).points, 45);
    EXPECT_EQ(s.dialog, LoyaltyDialogAdjust);
    EXPECT_EQ(s.dialogError, L"Anda tidak punya izin mengelola poin & hadiah loyalty.");
    s.tutupDialog();
    // Deleting and processing have no dialog to show the refusal in, so it appears as an error
    // toast.
    s.hapusHadiah(app(), 1);
    s.prosesPenukaran(app(), 1, false);
    EXPECT_EQ(s.rewards.size(), 3u);
    EXPECT_EQ(s.waitingClaims(), 2);
    EXPECT_TRUE(app().toasts.isError);

    // The same delete that was refused above now succeeds, which shows that the permission alone
    // made the difference.
    cashier.permissions["kelola_loyalty"] = true;
    app().setSession(L"demo", cashier);
    s.hapusHadiah(app(), 1);
    EXPECT_EQ(s.rewards.size(), 2u);
}

TEST_F(LoyaltyDemo, CsvFilesQuoteTextAndDefuseFormulas) {
    // Quotes inside a name are doubled. The number starting with + gets a leading apostrophe,
    // because a spreadsheet would take it for a formula. The points are written as bare numbers,
    // so -3 stays as it is.
    s.members = {{7, L"Dewi \"Dede\"", L"+62812", -3, 10, 13}, {8, L"", L"", 0, 0, 0}};
    EXPECT_EQ(s.namaFileCsv(), L"Member_Loyalty.csv");
    EXPECT_EQ(s.teksCsv(), L"ID,Nama Member,WhatsApp,Poin Aktif,Total Didapat,Total Ditukar\r\n"
                           L"7,\"Dewi \"\"Dede\"\"\",\"'+62812\",-3,10,13\r\n"
                           L"8,\"\",\"\",0,0,0\r\n");
    s.tab = LoyaltyTabRewards;
    // The line break in the description becomes two spaces, one for each character, which keeps
    // the reward on a single line of the file. The active flag is not exported.
    s.rewards = {{3, L"=SUM(A1)", L"custom", 25, 0, L"baris\r\nkedua", -1, true}};
    EXPECT_EQ(s.namaFileCsv(), L"Katalog_Hadiah_Loyalty.csv");
    EXPECT_EQ(s.teksCsv(), L"ID,Nama Hadiah,Tipe,Poin Dibutuhkan,Nilai,Stok,Deskripsi\r\n"
                           L"3,\"'=SUM(A1)\",\"custom\",25,0,-1,\"baris  kedua\"\r\n");
    s.tab = LoyaltyTabRedemptions;
    // An empty list still gives the header line.
    s.redemptions.clear();
    EXPECT_EQ(s.namaFileCsv(), L"Penukaran_Poin_Loyalty.csv");
    EXPECT_EQ(s.teksCsv(), L"ID,Pelanggan,WhatsApp,Hadiah,Poin Dipakai,Kode Voucher,Status,Waktu\r\n");
    // The settings are not a list, so there is no text to export for them.
    s.tab = LoyaltyTabSettings;
    EXPECT_EQ(s.teksCsv(), L"");
}

TEST(LoyaltyLayout, CardColumnsAndTheTabRowFollowTheWidth) {
    // The layout changes at exactly 920: from there on four cards share one row, while 919 still
    // gives two columns. The second row of cards pushes the tabs down by 88, from 92 to 180. Wider
    // pages stay at four.
    const struct {
        float width;
        int columns;
        float tabRow;
    } cases[] = {{919, 2, 180}, {920, 4, 92}, {400, 2, 180}, {1600, 4, 92}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoyaltyScreen::cardColumns(c.width), c.columns) << c.width;
        EXPECT_EQ(LoyaltyScreen::tabRowOffset(c.width), c.tabRow) << c.width;
    }
}

// Opens the page the way the app does, through its module catalogue, so the tests below can press
// what was really drawn.
class LoyaltyPage : public ::testing::Test {
protected:
    // The admin modules must be registered before one can be opened by name. If another screen
    // comes up, the cast gives null. A function that returns a value cannot use ASSERT, so each
    // caller checks the pointer itself.
    std::shared_ptr<LoyaltyScreen> open(HeadlessApp& h) {
        registerAdminSubsystem();
        h.app().openModuleByName(L"Loyalitas & Poin");
        h.run(600);
        auto page = std::dynamic_pointer_cast<LoyaltyScreen>(h.app().currentScreen);
        EXPECT_TRUE(page) << "the catalogue entry opens the loyalty page";
        return page;
    }
    // The rectangles come from the last frame drawn. After a change of tab, dialog or scroll,
    // h.run() has to draw again before a centre is taken.
    static Vec2 centre(const Rect& r) { return {r.centerX(), r.centerY()}; }
};

TEST_F(LoyaltyPage, TabsRowButtonsAndTheRewardDialogWorkByPointer) {
    HeadlessApp h(demoWindow());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    EXPECT_FALSE(s->searchRect.isEmpty());
    ASSERT_EQ(s->rowButtons.size(), 8u) << "two buttons on each of the four members";
    EXPECT_TRUE(h.saveFrame("loyalty_members.png"));

    // "+/- Poin" of the second member opens its dialog; a click outside leaves it open.
    s->onMouseDown(app, centre(s->rowButtons[3].rect));
    // With two buttons to a row, indexes 2 and 3 belong to the second member.
    EXPECT_EQ(s->dialog, LoyaltyDialogAdjust);
    EXPECT_EQ(s->dialogTitle, L"Sesuaikan Poin \u2014 Dewi Lestari");
    h.run(50);
    s->onMouseDown(app, {2, 2});
    EXPECT_EQ(s->dialog, LoyaltyDialogAdjust);
    // The first field has the focus when the dialog opens, so the 7 lands in the points. Return
    // submits, and 120 becomes 127.
    s->onChar(app, L'7');
    s->onKeyDown(app, platform::vk::Return, false, false);
    EXPECT_EQ(s->dialog, LoyaltyDialogNone);
    EXPECT_EQ(s->members[1].points, 127);

    s->onMouseDown(app, centre(s->tabRects[LoyaltyTabRewards]));
    EXPECT_EQ(s->tab, LoyaltyTabRewards);
    h.run(50);
    s->onMouseDown(app, centre(s->addRect));
    ASSERT_EQ(s->dialog, LoyaltyDialogReward);
    h.run(50);
    ASSERT_EQ(s->typeChipRects.size(), 5u);
    // A type chip writes its type into field 1 but leaves the focus on the name, so the letters
    // typed next go there.
    s->onMouseDown(app, centre(s->typeChipRects[3]));
    EXPECT_EQ(s->dialogFields[1].text, L"waktu_gratis");
    for (wchar_t c : std::wstring(L"Jaket")) s->onChar(app, c);
    h.run(50);
    EXPECT_TRUE(h.saveFrame("loyalty_reward_dialog.png"));
    // Escape drops the typed reward, and the catalogue keeps its three entries.
    s->onKeyDown(app, platform::vk::Escape, false, false);
    EXPECT_EQ(s->dialog, LoyaltyDialogNone);
    EXPECT_EQ(s->rewards.size(), 3u);

    s->onMouseDown(app, centre(s->tabRects[LoyaltyTabSettings]));
    h.run(50);
    // Controls that a tab does not offer have empty rectangles, so a press cannot hit them.
    EXPECT_TRUE(s->csvRect.isEmpty());
    EXPECT_TRUE(s->addRect.isEmpty());
    EXPECT_TRUE(s->searchRect.isEmpty());
    // The settings are typed straight into the page, so it takes the keyboard even with no dialog
    // open.
    EXPECT_TRUE(s->capturesKeyboard());
    // There is nothing to scroll here, so the wheel must not move the target.
    s->onWheel(app, 300);
    EXPECT_EQ(s->scrollTarget, 0);
    EXPECT_TRUE(h.saveFrame("loyalty_settings.png"));
}

// With many packages the add-member dialog grows with its chip lines: "Poin awal" lies below
// the last chip and above the buttons, and a press on it focuses it.
TEST_F(LoyaltyPage, ManyPackageChipsKeepPoinAwalClearOfChipsAndButtons) {
    HeadlessApp h(demoWindow());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    s->onMouseDown(app, centre(s->addRect));
    ASSERT_EQ(s->dialog, LoyaltyDialogMember);
    // Replaces the sample packages with ten long names, enough to make the chips wrap over several
    // lines.
    s->packages.clear();
    for (int k = 1; k <= 10; ++k)
        s->packages.push_back({k, L"Paket Malam Spesial " + std::to_wstring(k), 40000 + k, 60 * k});
    h.run(50);
    // Ten packages and the chip for no package.
    ASSERT_EQ(s->packageChipRects.size(), 11u);
    ASSERT_EQ(s->dialogFieldRects.size(), 4u);
    const Rect poin = s->dialogFieldRects[3];
    for (const Rect& chip : s->packageChipRects) EXPECT_LE(chip.bottom(), poin.y) << "a chip lies over Poin awal";
    EXPECT_LE(poin.bottom(), s->dialogSubmit.y) << "the buttons lie over Poin awal";
    EXPECT_TRUE(h.saveFrame("loyalty_member_dialog_many_packages.png"));
    // Pressed 8 from the right edge rather than in the middle, so the whole width of the field has
    // to react.
    s->onMouseDown(app, {poin.right() - 8, poin.centerY()});
    EXPECT_EQ(s->dialogFocus, 3);
    EXPECT_EQ(s->chosenPackageId, 0) << "the press picked a package";
}

TEST_F(LoyaltyPage, OnANarrowPageTheToolbarTakesItsOwnRowBelowTheTabs) {
    HeadlessApp h(demoWindow(900, 700));
    auto s = open(h);
    ASSERT_TRUE(s);
    // Confirms that the page really is below the width at which the layout changes; otherwise the
    // checks below would prove nothing.
    EXPECT_LT(h.app().contentRect().w, 920);
    // No button lies over a tab: the last tab is reachable and the toolbar sits below.
    const Rect& lastTab = s->tabRects[3];
    // The top of each toolbar button must be at or below the bottom edge of the last tab.
    for (const Rect* b : {&s->addRect, &s->csvRect, &s->refreshRect}) {
        EXPECT_GE(b->y, lastTab.y + lastTab.h) << b->x;
    }
    ASSERT_FALSE(s->searchRect.isEmpty());
    EXPECT_LE(s->searchRect.x + s->searchRect.w, s->addRect.x);
    EXPECT_TRUE(h.saveFrame("loyalty_narrow.png"));
    s->onMouseDown(h.app(), {lastTab.centerX(), lastTab.centerY()});
    EXPECT_EQ(s->tab, LoyaltyTabSettings);
}

} // namespace

// "+ Tambah Member" is the member right's, as in "Member & Saldo"; "+ Buat Hadiah" the
// loyalty right's. Without it the button is not offered and the add refuses.
TEST_F(LoyaltyPage, TheAddButtonIsOfferedOnlyWithItsRight) {
    HeadlessApp h(demoWindow());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    Operator cashier;
    cashier.username = L"kasir";
    cashier.role = L"pegawai";
    // Pairs a tab with the right its add button depends on, which differs between members and
    // rewards.
    struct Case {
        int tab;
        const char* right;
    };
    for (const Case& c : {Case{LoyaltyTabMembers, "kelola_member"}, Case{LoyaltyTabRewards, "kelola_loyalty"}}) {
        SCOPED_TRACE(c.right);
        cashier.permissions.clear();
        app.setSession(L"demo", cashier);
        // Set directly instead of through pilihTab(), so that only the drawing for this tab and
        // operator is tested.
        s->tab = c.tab;
        h.run(100);
        EXPECT_TRUE(s->addRect.isEmpty()) << "not offered without the right";
        EXPECT_FALSE(s->searchRect.isEmpty()) << "the search keeps its place";
        cashier.permissions[c.right] = true;
        app.setSession(L"demo", cashier);
        h.run(100);
        ASSERT_FALSE(s->addRect.isEmpty());
        s->onMouseDown(app, centre(s->addRect));
        EXPECT_NE(s->dialog, LoyaltyDialogNone);
        // Closes the dialog so that the next tab starts without one.
        s->tutupDialog();
    }
}

// Member rows scrolled up under the toolbar keep only their visible part: a press there where
// a row's "Reset" or "+/- Poin" lies hidden opens no dialog.
TEST_F(LoyaltyPage, RowButtonsScrolledUnderTheToolbarCannotBePressed) {
    // The window is low so that the list is taller than its space and can scroll.
    HeadlessApp h(demoWindow(1100, 480));
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    // Copies the four sample members in turn until there are twelve. The ids run from 104 to 111,
    // so none is used twice.
    while (s->members.size() < 12) {
        LoyaltyMember m = s->members[s->members.size() % 4];
        m.id = 100 + static_cast<int64_t>(s->members.size());
        s->members.push_back(m);
    }
    h.run(100);
    // The list begins 44 below the top of the refresh button. A row above this line is hidden by
    // the toolbar.
    const float listTop = s->refreshRect.y + 44;
    ASSERT_GE(s->rowButtons.size(), 2u);
    // A copy of the first row's two buttons as they lie before scrolling. Drawing fills rowButtons
    // anew, and the scroll distances below are measured from these positions.
    const std::vector<LoyaltyScreen::RowButton> first(s->rowButtons.begin(), s->rowButtons.begin() + 2);
    for (float under : {4.0f, 14.0f}) {
        for (const auto& b : first) {
            SCOPED_TRACE(under);
            // Scrolls so that the button's centre ends up the given distance above the list's top
            // edge. For example, with a centre at 300 and the edge at 260, 4 under it means
            // scrolling by 44, to 256.
            s->scrollTarget = b.rect.centerY() - (listTop - under);
            h.run(800);
            // The scroll moves towards its target over time and is limited by the list's length.
            // This makes sure the button really is under the press.
            ASSERT_NEAR(s->scroll, s->scrollTarget, 1.0f);
            const Vec2 p(b.rect.centerX(), listTop - under);
            // Where a toolbar control lies at that point, the press would rightly belong to it, so
            // the position is skipped.
            if (s->addRect.contains(p) || s->csvRect.contains(p) || s->searchRect.contains(p)) continue;
            // Sent through the app rather than to the screen, with a move first, as a real pointer
            // would do.
            app.onMouseMove(p);
            app.onMouseDown(p);
            h.run(50);
            EXPECT_EQ(s->dialog, LoyaltyDialogNone);
        }
    }
}

// Every row button (points, reset, reward edit and delete, claim approve and reject) is the
// loyalty right's: without it a press opens no dialog, arms no delete and changes no row,
// and says why at once; with it the same press goes ahead.
TEST_F(LoyaltyPage, RowButtonsWithoutTheLoyaltyRightAreRefusedAtThePress) {
    HeadlessApp h(demoWindow());
    auto s = open(h);
    ASSERT_TRUE(s);
    App& app = h.app();
    Operator trainee;
    trainee.username = L"magang";
    trainee.role = L"pegawai";
    trainee.permissions["kelola_member"] = true;  // members alone do not manage points
    app.setSession(L"demo", trainee);
    for (int tab : {LoyaltyTabMembers, LoyaltyTabRewards, LoyaltyTabRedemptions}) {
        SCOPED_TRACE(tab);
        // All three lists are already filled with demo data, so setting the tab and drawing is
        // enough to get its row buttons.
        s->tab = tab;
        h.run(100);
        ASSERT_FALSE(s->rowButtons.empty());
        const auto members = s->members.size();
        const auto rewards = s->rewards.size();
        const auto claims = s->redemptions.size();
        // A copy, so the loop does not depend on rowButtons staying unchanged while the presses
        // are handled.
        const std::vector<LoyaltyScreen::RowButton> buttons = s->rowButtons;
        for (const auto& b : buttons) {
            // Cleared before each press, so that the text checked afterwards must come from this
            // button and not the one before.
            app.toasts.text.clear();
            s->onMouseDown(app, centre(b.rect));
            EXPECT_EQ(s->dialog, LoyaltyDialogNone) << b.action;
            // A timer at 0 means no delete is armed. Otherwise a second press could have removed
            // the reward.
            EXPECT_EQ(s->rewardDeleteArmTimer, 0) << b.action;
            EXPECT_EQ(app.toasts.text, refusalText(ShopAction::LoyaltyManage)) << b.action;
        }
        EXPECT_EQ(s->members.size(), members);
        EXPECT_EQ(s->rewards.size(), rewards);
        EXPECT_EQ(s->redemptions.size(), claims);
    }
    trainee.permissions["kelola_loyalty"] = true;
    app.setSession(L"demo", trainee);
    s->tab = LoyaltyTabMembers;
    h.run(100);
    ASSERT_FALSE(s->rowButtons.empty());
    s->onMouseDown(app, centre(s->rowButtons[0].rect));
    EXPECT_NE(s->dialog, LoyaltyDialogNone) << "with the right the press opens its dialog";
}
