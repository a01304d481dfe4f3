// The start-rental dialogs: the voucher check, the package list for a unit's category and
// its columns, and the whole start flow in a demo session driven through the page's dialog
// hooks: package, payment timing and method, a member's time balance, open billing, the
// extension list, and how presses and keys close or keep each step.
#include <gtest/gtest.h>

#include "foundation/format.h"
#include "tv/payment_method_row.h"
#include "unit_dialog_fixture.h"

namespace {

// The id is fixed at 1, so a test that has to tell several vouchers apart must overwrite it after
// building them. Left at their defaults, the flag is active and the description is empty.
TvVoucher voucher(const wchar_t* kode, const wchar_t* tipe, int64_t nilai, int64_t kuota, int64_t terpakai,
                  bool aktif = true, const wchar_t* keterangan = L"") {
    return {1, kode, tipe, nilai, kuota, terpakai, aktif, keterangan};
}

// Sets just the id, name and category and leaves the other fields at the defaults of TvUnit. A
// category of 0 stands for a unit without one.
TvUnit unitIn(int64_t id, int64_t category) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.categoryId = category;
    return u;
}

// Keeps the order of the list, so comparing the result checks the sequence of the packages as well
// as which ones are in it.
std::vector<int64_t> ids(const std::vector<TvPackage>& list) {
    std::vector<int64_t> out;
    for (const TvPackage& p : list) out.push_back(p.id);
    return out;
}

} // namespace

TEST(VoucherCheck, TheEffectFollowsTypeQuotaAndTheActiveFlag) {
    const std::wstring dot = L" \u2022 ", dash = L" \u2014 ";
    struct Case {
        TvVoucher v;
        int64_t price;
        std::wstring text;
        bool valid;
    };
    // The order of the checks matters in the last row: that voucher is both over its quota (25 of
    // 20) and inactive, and the inactive message wins. The percentage is shown as stored but its
    // effect on the price is bounded: 150% leaves 0 to pay, not a negative sum, and -5% leaves
    // 10000 at 10000 instead of raising it.
    const Case cases[] = {
        {voucher(L"HEMAT10K", L"diskon_nominal", 10000, 50, 18, true, L"Potongan langsung sewa"), 25000,
         L"Potong Tagihan " + formatRupiah(10000) + dot + L"Bayar: " + formatRupiah(15000) + dash +
             L"Potongan langsung sewa",
         true},
        // A cut larger than the price leaves nothing to pay, never a negative amount.
        {voucher(L"A", L"diskon_nominal", 30000, 0, 0), 25000,
         L"Potong Tagihan " + formatRupiah(30000) + dot + L"Bayar: " + formatRupiah(0), true},
        // Without a price there is no pay line.
        {voucher(L"A", L"diskon_nominal", 5000, 0, 0), 0, L"Potong Tagihan " + formatRupiah(5000), true},
        {voucher(L"A", L"diskon_persen", 150, 0, 0), 25000, L"Diskon 150%" + dot + L"Bayar: " + formatRupiah(0), true},
        // 15 % of 10001 is 1500 after truncation.
        {voucher(L"A", L"diskon_persen", 15, 0, 0), 10001, L"Diskon 15%" + dot + L"Bayar: " + formatRupiah(8501), true},
        {voucher(L"A", L"diskon_persen", -5, 0, 0), 10000, L"Diskon -5%" + dot + L"Bayar: " + formatRupiah(10000), true},
        {voucher(L"A", L"saldo_waktu_menit", 30, 50, 2, true, L"Bonus +30 menit main"), 20000,
         L"Penambahan Waktu +30 menit bermain" + dash + L"Bonus +30 menit main", true},
        {voucher(L"A", L"bermain_gratis", 0, 20, 1), 20000, L"Bermain GRATIS (Rp 0)", true},
        {voucher(L"A", L"bermain_gratis", 60, 20, 1), 20000, L"Bermain GRATIS (Rp 0)" + dot + L"60 menit", true},
        {voucher(L"A", L"cashback", 1, 0, 0), 20000, L"Voucher aktif (cashback)", true},
        // The type is matched exactly.
        {voucher(L"A", L"Diskon_Nominal", 1, 0, 0), 20000, L"Voucher aktif (Diskon_Nominal)", true},
        // A quota of 0 has no limit; a used-up quota says so, without the description.
        {voucher(L"A", L"bermain_gratis", 0, 0, 999), 0, L"Bermain GRATIS (Rp 0)", true},
        {voucher(L"A", L"bermain_gratis", 0, 20, 20, true, L"Bermain gratis 1 sesi"), 0, L"Kuota voucher sudah habis.",
         false},
        {voucher(L"A", L"bermain_gratis", 0, 20, 25, false, L"x"), 0, L"Voucher sedang nonaktif.", false},
    };
    TvScreen tv;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.tipe + L" " + std::to_wstring(c.v.nilai));
        // Starts as the opposite of the expected value, so a voucherEffect that forgot to write
        // its output parameter would fail in the valid cases as well as the invalid ones.
        bool valid = !c.valid;
        EXPECT_EQ(tv.voucherEffect(c.v, c.price, valid), c.text);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(VoucherCheck, ATypedCodeMatchesWithoutBlanksOrCase) {
    TvScreen tv;
    // The second and third codes differ only in case and outer blanks. Typing "Promo" must give id
    // 2, the earlier entry of the two.
    tv.vouchers = {voucher(L"HEMAT10K", L"diskon_nominal", 10000, 0, 0), voucher(L"promo", L"x", 0, 0, 0),
                   voucher(L" PROMO ", L"y", 0, 0, 0)};
    // The helper gives each voucher id 1; distinct ids are what lets the result show which entry
    // was found.
    tv.vouchers[1].id = 2;
    tv.vouchers[2].id = 3;
    struct Case {
        const wchar_t* typed;
        int64_t id;  // 0: no voucher
    };
    // Blanks, tabs and line ends are dropped at the ends only: "HEMAT 10K" with a blank inside
    // finds nothing. Neither does the mere beginning of a code, nor input that is blank or empty.
    const Case cases[] = {{L" \themat10k\r\n", 1}, {L"HEMAT10K", 1}, {L"HEMAT10", 0}, {L"HEMAT 10K", 0},
                          {L"   ", 0},          {L"", 0},         {L"Promo", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TvVoucher* v = tv.findVoucher(c.typed);
        // findVoucher returns a null pointer when nothing matches, which is mapped to the 0 used
        // in the table.
        EXPECT_EQ(v ? v->id : 0, c.id);
    }
}

TEST(PackageList, TheUnitsCategoryElseTheGeneralPackages) {
    TvScreen tv;
    tv.units = {unitIn(1, 5), unitIn(2, 7), unitIn(3, 0)};
    // The third value before the minutes is the category, and 0 marks a general package. Unit 1
    // has category 5, which no package carries, so it gets the general ones, 1 and 3; unit 2 has
    // category 7 and gets package 2 without the general ones.
    tv.packages = {{1, L"Umum 1 Jam", 10000, 0, 60}, {2, L"VR 1 Jam", 30000, 7, 60}, {3, L"Umum 2 Jam", 18000, 0, 120}};
    EXPECT_EQ(ids(tv.packagesForUnit(1)), (std::vector<int64_t>{1, 3})) << "no package of its own";
    EXPECT_EQ(ids(tv.packagesForUnit(2)), (std::vector<int64_t>{2}));
    EXPECT_EQ(ids(tv.packagesForUnit(3)), (std::vector<int64_t>{1, 2, 3})) << "without a category: all";
    EXPECT_EQ(ids(tv.packagesForUnit(99)), (std::vector<int64_t>{1, 2, 3})) << "a unit no longer listed";
    // With no general package left, the fallback for unit 1 is an empty list. It is not offered
    // the package of category 7, unlike a unit without a category, which sees the whole list.
    tv.packages = {{2, L"VR 1 Jam", 30000, 7, 60}};
    EXPECT_TRUE(tv.packagesForUnit(1).empty());
}

TEST(PackageList, ColumnsAndPanelFollowTheNumberOfPackages) {
    struct Case {
        size_t count;
        bool start;
        float screenW, screenH;
        int columns, rows;
        float w, h;
    };
    // Up to four packages stay in one column and five already need two, with rows rounded up: 5
    // gives 3, 9 gives 5. An empty list still takes the height of one row. The 72 is added only
    // with the open-billing card, so three extension rows need 3 * 54 + 104 = 266. In the small
    // window nine packages would need 5 * 54 + 72 + 104 = 446, which is cut to 400 - 28 = 372.
    const Case cases[] = {
        {4, true, 1360, 860, 1, 4, 480, 4 * 54 + 72 + 104},
        {5, true, 1360, 860, 2, 3, 560, 3 * 54 + 72 + 104},
        {0, true, 1360, 860, 1, 1, 480, 54 + 72 + 104},
        {3, false, 1360, 860, 1, 3, 480, 3 * 54 + 104},
        // A small window: the panel keeps 40 px each side and 14 above and below.
        {9, true, 500, 400, 2, 5, 420, 372},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The last argument is the progress of the opening movement; at 1 the panel stands in its
        // final place.
        const PackageListLayout l = packageListLayout(c.count, c.start, c.screenW, c.screenH, 1);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_FLOAT_EQ(l.panel.w, c.w);
        EXPECT_FLOAT_EQ(l.panel.h, c.h);
        EXPECT_FLOAT_EQ(l.panel.x, (c.screenW - c.w) / 2);
        EXPECT_EQ(l.openBilling.isEmpty(), !c.start);
    }
    // Rows are numbered across before down: row 1 lies beside row 0, and row 2 starts the next
    // line below row 0.
    const PackageListLayout two = packageListLayout(5, true, 1360, 860, 1);
    EXPECT_FLOAT_EQ(two.row(1).x, two.row(0).right() + 10) << "second column";
    EXPECT_FLOAT_EQ(two.row(2).y, two.row(0).y + 52) << "next line";
    EXPECT_FLOAT_EQ(two.row(0).y, two.panel.y + 64 + 68) << "under the open-billing card";
    // While opening, the panel sits 14 px lower and slides up.
    EXPECT_FLOAT_EQ(packageListLayout(4, true, 1360, 860, 0).panel.y, packageListLayout(4, true, 1360, 860, 1).panel.y + 14);
}

// ---- The flow in a demo session (PS 4 is free, category PlayStation) -----------------------

TEST_F(UnitDialogs, APackageLeadsToThePaymentStepWhichStartsFreshEachTime) {
    open(UnitDialogKind::StartPackage, 4);
    ASSERT_EQ(kind(), UnitDialogKind::StartPackage);
    EXPECT_EQ(tv().vouchers.size(), 3u) << "demo vouchers";
    EXPECT_EQ(tv().members.size(), 2u) << "demo members";
    picture("tv_dialog_start_packages.png");
    EXPECT_EQ(tv().dialogRowIds, (std::vector<int64_t>{1, 2, 3, 4})) << "PlayStation packages only";

    // The layout is computed again here with the values the dialog should be using, so the presses
    // land only if count, kind and screen size agree with it. Row 1 is the second entry of
    // dialogRowIds, hence package 2 below.
    const PackageListLayout list = packageListLayout(4, true, sw(), sh(), 1);
    move(Vec2(list.row(1).centerX(), list.row(1).centerY()));
    EXPECT_EQ(tv().hoverRow, 1);
    EXPECT_TRUE(press(list.row(1)));
    ASSERT_EQ(kind(), UnitDialogKind::PaymentStep);
    EXPECT_EQ(tv().chosenPackageId, 2);
    EXPECT_EQ(tv().paymentTiming, static_cast<int>(PaymentTiming::PayLater));
    settle();

    PaymentStepLayout step = paymentStepLayout(0, 0, false, sw(), sh(), 1);
    press(step.cards[1]);
    EXPECT_EQ(tv().paymentTiming, static_cast<int>(PaymentTiming::PayNow));
    // The method chips are aimed with the layout for timing 1, so it has to be computed again
    // after the pay-now card is chosen. The second argument is the number of member rows and the
    // third is set once a voucher code has been typed.
    step = paymentStepLayout(1, 0, false, sw(), sh(), 1);
    press(step.methodChips[1]);
    EXPECT_EQ(tv().paymentMethod, "QRIS");
    press(step.backButton);
    ASSERT_EQ(kind(), UnitDialogKind::StartPackage);
    settle();
    press(list.row(0));
    EXPECT_EQ(tv().chosenPackageId, 1);
    EXPECT_EQ(tv().paymentTiming, static_cast<int>(PaymentTiming::PayLater)) << "the timing starts again";
    // QRIS was chosen before going back, so finding Cash here shows that the method is reset along
    // with the timing.
    EXPECT_EQ(tv().paymentMethod, "Cash");
}

TEST_F(UnitDialogs, PayingUpFrontStartsTheUnitWithTheChosenMethod) {
    open(UnitDialogKind::StartPackage, 4);
    press(packageListLayout(4, true, sw(), sh(), 1).row(0));
    settle();
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).cards[1]);
    PaymentStepLayout step = paymentStepLayout(1, 0, false, sw(), sh(), 1);
    press(step.methodChips[2]);
    EXPECT_EQ(tv().paymentMethod, "Transfer");

    press(step.voucherField);
    EXPECT_TRUE(tv().voucherInput.focused);
    type(L" hemat10k ");
    key(0x0D);  // Enter does nothing
    EXPECT_EQ(kind(), UnitDialogKind::PaymentStep);
    // The field keeps the text as typed, outer blanks included; ignoring them is left to the
    // voucher lookup.
    EXPECT_EQ(tv().voucherInput.text, L" hemat10k ");
    picture("tv_dialog_start_paynow_voucher.png");

    // A code is in the field now, so the start button is looked up in the layout that allows for
    // it.
    step = paymentStepLayout(1, 0, true, sw(), sh(), 1);
    press(step.startButton);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    const TvUnit& u = unit(4);
    EXPECT_EQ(u.status, L"active");
    EXPECT_EQ(u.package, L"Paket 1 Jam");
    EXPECT_EQ(u.payStatus, L"paid");
    EXPECT_EQ(u.payMethod, L"Transfer");
    EXPECT_EQ(toast(), L"Sewa dimulai pada PS 4 (Paket 1 Jam \u2022 Bayar di Depan).");
}

TEST_F(UnitDialogs, AMembersBalanceMustCoverThePackage) {
    open(UnitDialogKind::StartPackage, 4);
    press(packageListLayout(4, true, sw(), sh(), 1).row(2));  // 180 minutes
    settle();
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).cards[2]);
    ASSERT_EQ(tv().paymentTiming, static_cast<int>(PaymentTiming::MemberBalance));
    EXPECT_TRUE(tv().memberSearch.focused);
    // Timing 2 with two member rows, as both demo members are listed while the search is empty.
    PaymentStepLayout step = paymentStepLayout(2, 2, false, sw(), sh(), 1);

    // The missing member is reported first; the balance is looked at only after one has been
    // chosen. Either refusal leaves the dialog open so the operator can correct the choice.
    press(step.startButton);
    EXPECT_EQ(toast(), L"Pilih member terlebih dahulu untuk memakai saldo waktu.");
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(kind(), UnitDialogKind::PaymentStep);

    press(step.memberRow(1));  // 150 minutes
    EXPECT_EQ(tv().selectedMemberId, 2);
    picture("tv_dialog_start_member.png");
    clearToast();
    // Member 2 has 150 minutes and the package needs 180, so the start is refused and the unit
    // stays available.
    press(step.startButton);
    EXPECT_EQ(toast(), L"Saldo waktu member tidak mencukupi untuk paket ini.");
    EXPECT_EQ(kind(), UnitDialogKind::PaymentStep);
    EXPECT_EQ(unit(4).status, L"available");

    // The search narrows the list; typing restarts the search delay.
    press(step.memberSearch);
    type(L"RIZKY");
    EXPECT_FLOAT_EQ(tv().memberSearchDelay, 0.25f);
    // The shown list is already narrowed while the delay still stands at its full 0.25.
    ASSERT_EQ(tv().membersShown().size(), 1u);
    // One member row is left, so the layout is computed again. Row 0 is now member 1, and pressing
    // it replaces the earlier choice of member 2.
    step = paymentStepLayout(2, 1, false, sw(), sh(), 1);
    press(step.memberRow(0));
    EXPECT_EQ(tv().selectedMemberId, 1);
    press(step.startButton);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(unit(4).status, L"active");
    EXPECT_EQ(unit(4).payMethod, L"Potong Saldo Waktu");
    EXPECT_EQ(unit(4).payStatus, L"paid");
}

TEST_F(UnitDialogs, ThePackageListClosesOnAStrayPressThePaymentStepOnlyOnEsc) {
    open(UnitDialogKind::StartPackage, 4);
    // The press is reported as handled even though it falls outside the panel and only closes the
    // dialog.
    EXPECT_TRUE(press(Vec2(5, 5)));
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(tv().dialogUnitId, 0);

    open(UnitDialogKind::StartPackage, 4);
    const PackageListLayout list = packageListLayout(4, true, sw(), sh(), 1);
    // Even a press within the panel closes the list when it hits neither a row nor the card.
    press(Vec2(list.panel.x + 30, list.panel.bottom() - 10));  // inside the panel, off the rows
    EXPECT_EQ(kind(), UnitDialogKind::None);

    open(UnitDialogKind::StartPackage, 4);
    press(list.row(3));
    ASSERT_EQ(kind(), UnitDialogKind::PaymentStep);
    // The same stray press that closed the package list is ignored here, so a half-filled payment
    // step is not lost by a slip.
    press(Vec2(5, 5));
    EXPECT_EQ(kind(), UnitDialogKind::PaymentStep);
    press(paymentStepLayout(0, 0, false, sw(), sh(), 1).voucherField);
    type(L"ABC");
    key(0x1B);
    EXPECT_EQ(kind(), UnitDialogKind::None);
    // Closing must also take the focus from the field, even though its text remains until the next
    // opening.
    EXPECT_FALSE(tv().voucherInput.focused);
    EXPECT_EQ(tv().voucherInput.text, L"ABC") << "closing keeps the texts";
    open(UnitDialogKind::StartPackage, 4);
    EXPECT_EQ(tv().voucherInput.text, L"") << "opening clears them";
}

TEST_F(UnitDialogs, OpenBillingNeedsTheUnitsCategory) {
    open(UnitDialogKind::StartPackage, 4);
    press(packageListLayout(4, true, sw(), sh(), 1).openBilling);
    // Open billing skips the payment step: one press on the card closes the dialog and starts the
    // unit.
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_TRUE(unit(4).open);
    EXPECT_EQ(unit(4).status, L"active");

    // Without a category every package is listed and the card only explains.
    std::vector<int64_t> editorFor;
    // Replaces the page's editor hook with a recorder, so the test sees which units the editor was
    // asked for.
    tv().openUnitEditor = [&](TvScreen&, App&, int64_t id) { editorFor.push_back(id); };
    unit(5).categoryId = 0;
    Operator& op = app().currentOperator();
    op.role = L"pegawai";
    // The order matters because editorFor is not emptied between the passes: it must still be
    // empty after the refused pass and hold one entry after the allowed one.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        op.permissions["kelola_unit_tv"] = allowed;
        clearToast();
        open(UnitDialogKind::StartPackage, 5);
        if (!allowed) picture("tv_dialog_start_no_category.png");
        const PackageListLayout l = packageListLayout(tv().packagesForUnit(5).size(), true, sw(), sh(), 1);
        EXPECT_EQ(l.columns, 2) << "all six demo packages";
        press(l.openBilling);
        // Both passes close the dialog, show the same error and leave the unit unstarted; the
        // permission decides only whether the unit editor is opened as well.
        EXPECT_EQ(kind(), UnitDialogKind::None);
        EXPECT_EQ(toast(), L"TV ini belum punya kategori. Pilih Kategori Unit dulu (mis. PS4).");
        EXPECT_TRUE(toastIsError());
        EXPECT_EQ(editorFor.size(), allowed ? 1u : 0u);
        EXPECT_EQ(unit(5).status, L"available");
    }
    EXPECT_EQ(editorFor, (std::vector<int64_t>{5}));
}

TEST_F(UnitDialogs, AnExtensionGoesOutFromTheListAtOnce) {
    const int32_t before = unit(1).remainingSeconds();
    open(UnitDialogKind::ExtendPackage, 1);
    picture("tv_dialog_extend.png");
    // The false asks for the extension layout, which has no open-billing card, so its rows sit at
    // a different place than in the start list.
    const PackageListLayout l = packageListLayout(4, false, sw(), sh(), 1);
    EXPECT_TRUE(l.openBilling.isEmpty());
    // One press sends the extension; no payment step comes between, unlike when a rental is
    // started.
    press(l.row(1));
    EXPECT_EQ(kind(), UnitDialogKind::None);
    EXPECT_EQ(toast(), L"Waktu PS 1 ditambah +120 menit.");
    // 120 minutes add 7200 seconds. The 2 seconds of slack cover the time that may pass between
    // the two readings, as the session keeps counting down.
    EXPECT_GE(unit(1).remainingSeconds(), before + 120 * 60 - 2);
}
