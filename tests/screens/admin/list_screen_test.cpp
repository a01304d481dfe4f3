// The module page without a network: row parsing (the row limit, amounts, time balances,
// title fallbacks), the sorts, reading typed numbers, and the demo-mode behaviour of the
// form and the row actions with their validation texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/format.h"
#include "screens/admin/list_screen.h"
#include "support/headless_app.h"

namespace {

// Titles are compared in full, so the text passed in must match the catalogue exactly, dash
// included. The callers hand the result straight to moduleAt or ListScreen without testing for -1,
// so a title changed in the catalogue has to be changed here too.
int indexOf(const wchar_t* title) {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::wstring(c[i].title) == title) return static_cast<int>(i);
    return -1;
}

// The member cases pin down how a row finds its title: empty text and the text "0" are passed
// over, as are numbers and booleans, and the next usable text wins, here the phone number "0812".
// An id sent as text can still serve as the title, as "8" does.
TEST(ListRows, ParsingFallsBackAndReadsAmountsAndBalances) {
    const ModuleDef& member = moduleAt(indexOf(L"Member & Saldo"));
    const struct {
        const char* item;
        int64_t id;
        std::wstring title;
        std::wstring saldo;
    } cases[] = {
        {R"({"id":3,"nama_lengkap":"Budi","saldo_waktu_detik":5399})", 3, L"Budi", L"89 mnt"},
        {R"({"id":4,"nama_lengkap":"","kota":0,"x":"0","no_whatsapp":"0812","saldo_waktu_detik":59})", 4, L"0812",
         L"0 mnt"},
        {R"({"id":"8","nama_lengkap":""})", 8, L"8", L""},
        {R"({"nama_lengkap":"Neg","saldo_waktu_detik":-61})", 0, L"Neg", L"-1 mnt"},
        {R"({"id":5,"n":12,"saldo_waktu_detik":"3600"})", 5, L"3600", L""},
        {R"({"id":9,"n":12,"ok":true})", 9, L"", L""},
        {R"({"id":6,"nama_lengkap":"Tanpa"})", 6, L"Tanpa", L""},
    };
    // Balances are whole minutes cut toward zero: 5399 / 60 gives 89 and -61 / 60 gives -1. A
    // balance sent as text is not read as a number, so "3600" leaves the balance column empty and
    // becomes the title instead.
    for (const auto& c : cases) {
        const ListRow row = parseListRow(member, JsonValue::parse(c.item));
        EXPECT_EQ(row.id, c.id) << c.item;
        EXPECT_EQ(row.title, c.title) << c.item;
        EXPECT_EQ(row.extras[0], c.saldo) << c.item;
        // The value list keeps the same length however few keys the item carries, so positions in
        // it still line up with the form fields.
        EXPECT_EQ(row.values.size(), 4u);
    }

    const ModuleDef& paket = moduleAt(indexOf(L"Paket & Harga"));
    const struct {
        const char* item;
        bool has;
        int64_t amount;
    } amounts[] = {
        {R"({"harga":"20000"})", false, 0},
        {R"({"harga":20000.9})", true, 20000},
        {R"({"harga":null})", false, 0},
        {R"({})", false, 0},
        {R"({"harga":-5})", true, -5},
    };
    // Only a JSON number counts as an amount. Text, null and a missing key all leave hasAmount
    // false with amount 0, a fraction is cut off (20000.9 becomes 20000), and a negative number is
    // kept as it is.
    for (const auto& a : amounts) {
        const ListRow row = parseListRow(paket, JsonValue::parse(a.item));
        EXPECT_EQ(row.hasAmount, a.has) << a.item;
        EXPECT_EQ(row.amount, a.amount) << a.item;
    }
    const ListRow full = parseListRow(
        paket, JsonValue::parse(
                   R"({"id":9,"nama_paket":"1 Jam","kategori_nama":"PS5","harga":1500,"durasi_menit":60,"kategori_id":2,"foto_url":"http://x/a.jpg"})"));
    EXPECT_EQ(full.subtitle, L"PS5");
    EXPECT_EQ(full.extras[0], L"60");
    EXPECT_EQ(full.photos[0], L"http://x/a.jpg");
    // The values are the texts an edit form starts from, in field order. The price is already
    // grouped, 1500 as "1.500", while the plain id 2 stays "2".
    EXPECT_EQ(full.values, (std::vector<std::wstring>{L"1 Jam", L"1.500", L"60", L"2"}));

    // The amount column names what a voucher's value counts; other modules show rupiah.
    const ModuleDef& voucher = moduleAt(indexOf(L"Voucher"));
    const struct {
        const char* item;
        std::wstring shown;
    } vouchers[] = {
        {R"({"kode":"HEMAT10K","tipe":"diskon_nominal","nilai":10000})", formatRupiah(10000)},
        {R"({"kode":"DISKON20","tipe":"diskon_persen","nilai":20})", L"20%"},
        {R"({"kode":"TAMBAH30","tipe":"saldo_waktu_menit","nilai":30})", L"30 menit"},
        {R"({"kode":"TAMBAH1500","tipe":"saldo_waktu_menit","nilai":1500})", L"1.500 menit"},
        {R"({"kode":"FREEPLAY","tipe":"bermain_gratis","nilai":0})", L"Gratis"},
        {R"({"kode":"FREE60","tipe":"bermain_gratis","nilai":60})", L"60 menit"},
        {R"({"kode":"LAMA","nilai":5000})", formatRupiah(5000)},
    };
    // The parsed rows are kept so that the totals below run over a mix of rupiah, percent, minute
    // and free vouchers.
    std::vector<ListRow> voucherRows;
    for (const auto& v : vouchers) {
        voucherRows.push_back(parseListRow(voucher, JsonValue::parse(v.item)));
        EXPECT_EQ(rowAmountText(voucherRows.back()), v.shown) << v.item;
    }
    // The money cards add up the rupiah vouchers alone.
    const ListStats voucherStats = computeListStats(voucherRows);
    // Of the seven vouchers only the 10000 one and the 5000 one without a type are rupiah, so the
    // sum is 15000. If the others were counted too, the FREEPLAY row would pull the minimum down
    // to 0.
    EXPECT_EQ(voucherStats.count, 2);
    EXPECT_EQ(voucherStats.sum, 15000);
    EXPECT_EQ(voucherStats.min, 5000);
    EXPECT_EQ(rowAmountText(full), formatRupiah(1500));

    // The plug module's name falls back to the device name.
    const ModuleDef& tuya = moduleAt(indexOf(L"Tuya \u2014 Perangkat"));
    // An empty name and an absent name must both reach the fallback, hence one case for each.
    EXPECT_EQ(parseListRow(tuya, JsonValue::parse(R"({"nama":"","nama_device":"Colokan PS 1"})")).values[0],
              L"Colokan PS 1");
    EXPECT_EQ(parseListRow(tuya, JsonValue::parse(R"({"nama_device":"Colokan PS 2"})")).values[0], L"Colokan PS 2");
}

TEST(ListRows, SortsByTitleInCodeUnitOrderAndByAmountDescending) {
    std::vector<ListRow> rows(5);
    rows[0].title = L"Paket B";
    rows[1].title = L"paket a";
    rows[2].title = L"Paket A";
    rows[3].title = L"Paket";
    rows[4].title = L"\U0001F3AE Game";  // outside the BMP: a surrogate, after every BMP letter
    std::vector<int> idx{0, 1, 2, 3, 4};
    // The sort reorders the indexes and leaves the rows in place. "Paket" comes before the longer
    // titles it begins, and "paket a" follows "Paket B" because lowercase letters have higher code
    // units than capitals.
    sortRowsByTitle(idx, rows);
    EXPECT_EQ(idx, (std::vector<int>{3, 2, 0, 1, 4}));

    rows[0].amount = 500, rows[0].hasAmount = true;
    rows[1].amount = 9000, rows[1].hasAmount = true;
    rows[2].amount = 99999;  // no amount: counts as 0
    rows[3].amount = -10, rows[3].hasAmount = true;
    // Row 4 is left out, and only the indexes handed in are sorted. The amounts compared are 500,
    // 9000, 0 and -10, so the row without an amount lands above the negative one.
    idx = {0, 1, 2, 3};
    sortRowsByAmount(idx, rows);
    EXPECT_EQ(idx, (std::vector<int>{1, 0, 2, 3}));
}

TEST(ListRows, EveryNumberFieldNamesItsKind) {
    // Each number field of the catalogue is read as its kind of number; the voucher's value
    // follows its use.
    const struct {
        const wchar_t* module;
        const char* key;
        NumberKind kind;
    } cases[] = {
        {L"Paket & Harga", "harga", NumberKind::Rupiah},
        {L"Paket & Harga", "durasi_menit", NumberKind::Minutes},
        {L"Paket & Harga", "kategori_id", NumberKind::Id},
        {L"Kategori Unit", "urutan", NumberKind::SignedCount},
        {L"Voucher", "kuota", NumberKind::Quantity},
        {L"Member & Saldo", "saldo_menit", NumberKind::Minutes},
        {L"Tuya \u2014 Perangkat", "tv_id", NumberKind::Id},
        {L"Pengeluaran", "nominal", NumberKind::Rupiah},
        {L"Unit Sewa", "deposit_default", NumberKind::Rupiah},
    };
    for (const auto& c : cases) {
        // Without this flag a misspelt module title or key would match nothing, and the case would
        // pass without checking anything.
        bool found = false;
        for (const ModuleDef& m : moduleCatalog()) {
            if (std::wstring(m.title) != c.module) continue;
            for (int i = 0; i < m.fieldCount; ++i)
                if (std::string(m.fieldKeys[i]) == c.key) {
                    found = true;
                    EXPECT_EQ(m.fieldKinds[i], FieldNumber) << c.key;
                    EXPECT_EQ(fieldNumberKind(m, i, L""), c.kind) << c.key;
                }
        }
        EXPECT_TRUE(found) << c.key;
    }
    // This takes the module by position, not by title, so Voucher has to stay third in the
    // catalogue, with the value as its third field, for these expectations to hold.
    const ModuleDef& voucher = moduleCatalog()[2];
    EXPECT_EQ(fieldNumberKind(voucher, 2, L"diskon_nominal"), NumberKind::Rupiah);
    EXPECT_EQ(fieldNumberKind(voucher, 2, L"diskon_persen"), NumberKind::Percent);
    EXPECT_EQ(fieldNumberKind(voucher, 2, L"saldo_waktu_menit"), NumberKind::Minutes);
}

// The test framework builds a new fixture for each test, so toasts, demo rows and operator rights
// changed in one test do not reach the next.
class DemoPage : public ::testing::Test {
protected:
    HeadlessApp h{HeadlessOptions{.demo = true}};
    App& app() { return h.app(); }
    std::wstring lastToast() { return app().toasts.text; }

    // Runs onEnter before handing the screen back, so the rows are already loaded when a test
    // reads them. Operator rights that matter on entry must be set before this call.
    ListScreen open(const wchar_t* title) {
        ListScreen s(indexOf(title));
        s.onEnter(app());
        return s;
    }
};

TEST_F(DemoPage, DemoRowsAndLocalChangesSurviveAReload) {
    ListScreen s = open(L"Pengeluaran");
    ASSERT_EQ(s.rows.size(), 6u);
    EXPECT_EQ(s.rows[0].title, L"Token Listrik PLN 500 kWh");
    EXPECT_TRUE(s.dateRangeOn);
    EXPECT_FALSE(s.loading);
    s.hapusData(app(), 1);
    EXPECT_EQ(lastToast(), L"Data berhasil dihapus.");
    // A reload that simply generated the demo rows again would bring back six. Five shows that the
    // deletion is remembered beyond the row list itself.
    s.muatData(app());
    ASSERT_EQ(s.rows.size(), 5u);
    EXPECT_NE(s.rows[0].id, 1);

    ListScreen other = open(L"Notifikasi");
    ASSERT_EQ(other.rows.size(), 3u);
    EXPECT_EQ(other.rows[2].title, L"Notifikasi Cadangan #3");
    // No create action: no form.
    other.bukaForm(app(), 0);
    EXPECT_FALSE(other.formOpen);
    EXPECT_EQ(other.formMode, 0);
}

TEST_F(DemoPage, AddingAndEditingLocally) {
    ListScreen s = open(L"Notifikasi");
    s.rows.clear();
    // Switching the module by hand after clearing the rows gives an empty customer list without a
    // load, which is the case where a new row has no existing id to count from and gets 1.
    s.moduleIndex = indexOf(L"Pelanggan");
    s.bukaForm(app(), 0);
    ASSERT_TRUE(s.formOpen);
    s.simpanForm(app());
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].id, 1);
    EXPECT_EQ(s.rows[0].title, L"Data Baru");
    EXPECT_EQ(s.rows[0].status, L"Aktif");
    EXPECT_EQ(lastToast(), L"Pelanggan baru berhasil ditambahkan.");

    ListScreen p = open(L"Pelanggan");
    // A new id is one above the highest in the list, wherever that row stands: 7 here makes the
    // next one 8. The new row is put at the front, which is why it is read from rows[0] and the
    // edit below uses rows[1].
    p.rows[2].id = 7;
    p.bukaForm(app(), 0);
    p.formInputs[0].text = L"Wati";
    p.simpanForm(app());
    EXPECT_EQ(p.rows[0].id, 8);
    EXPECT_EQ(p.rows[0].title, L"Wati");
    EXPECT_FALSE(p.formOpen);

    // Edit prefill: three values into a five-field form.
    p.rows[1].values = {L"A", L"B", L"C"};
    p.bukaForm(app(), p.rows[1].id);
    ASSERT_EQ(p.formInputs.size(), 5u);
    EXPECT_EQ(p.formInputs[2].text, L"C");
    // The caret starts behind the prefilled text, so typing continues it; for the one letter "C"
    // that is position 1.
    EXPECT_EQ(p.formInputs[2].caret, 1u);
    EXPECT_EQ(p.formInputs[3].text, L"");
    p.formInputs[0].text = L"Anita";
    p.simpanForm(app());
    EXPECT_EQ(p.rows[1].title, L"Anita");
    EXPECT_EQ(lastToast(), L"Pelanggan berhasil diperbarui.");
}

TEST_F(DemoPage, FormDeleteNeedsTwoPressesWithinFourSeconds) {
    ListScreen s = open(L"Paket & Harga");
    s.bukaForm(app(), 2);
    s.tekanHapusForm(app());
    EXPECT_EQ(s.rows.size(), 7u);
    // Time moves only through update, so five seconds pass at once and exceed the four-second
    // window. The one-second step further down stays inside it.
    s.update(app(), 5.0f);
    s.tekanHapusForm(app());  // the arming lapsed: this only arms again
    EXPECT_EQ(s.rows.size(), 7u);
    EXPECT_GT(s.deleteArmTimer, 0);
    s.update(app(), 1.0f);
    s.tekanHapusForm(app());
    EXPECT_EQ(s.rows.size(), 6u);
    EXPECT_FALSE(s.formOpen);

    // The row's own delete button is armed the same way: one click never deletes.
    s.tekanHapusBaris(app(), 3);
    EXPECT_EQ(s.rows.size(), 6u);
    s.tekanHapusBaris(app(), 4);  // another row re-arms for that row
    // The click on row 4 took the arming away from row 3, so this is a first click again and the
    // list stays at six. Only the next click on the same row deletes.
    s.tekanHapusBaris(app(), 3);
    EXPECT_EQ(s.rows.size(), 6u);
    s.tekanHapusBaris(app(), 3);
    EXPECT_EQ(s.rows.size(), 5u);
}

TEST_F(DemoPage, FormPresetsAndPickers) {
    ListScreen v = open(L"Voucher");
    v.bukaForm(app(), 0);
    EXPECT_EQ(v.formInputs[1].text, L"diskon_nominal");
    EXPECT_EQ(v.formInputs[3].text, L"0");
    v.pilihTipeVoucher(3);
    EXPECT_EQ(v.formInputs[1].text, L"saldo_waktu_menit");

    ListScreen m = open(L"Member & Saldo");
    m.bukaForm(app(), 0);
    ASSERT_EQ(m.paketOptions.size(), 2u);
    EXPECT_EQ(m.formInputs[2].text, L"0");
    // Choice 0 means a starting balance without a package, so 1 is the first package, "1 JAM". The
    // top-up dialog has no such entry, and there pilihPaketTopUp(0) picks that package.
    m.pilihSaldoAwal(1);
    EXPECT_EQ(m.memberPaketId, 1);
    EXPECT_EQ(m.memberNominal, 5000);
    EXPECT_EQ(m.memberKeterangan, L"Saldo awal paket 1 JAM");
    EXPECT_EQ(m.formInputs[2].text, L"60");
    m.pilihSaldoAwal(0);
    EXPECT_EQ(m.memberKeterangan, L"Saldo awal member");

    ListScreen b = open(L"Booking");
    b.bukaForm(app(), 0);
    EXPECT_EQ(b.formInputs[2].text, L"di_tempat");
    EXPECT_EQ(b.formInputs[4].text, L"1");
    // The option lists are replaced with known prices so the totals can be worked out by hand.
    b.tvOptions = {{11, L"PS 1", L"tersedia", 500}};
    b.unitOptions = {{21, L"GK-01 (GameKoper)", L"tersedia", 75000, 10000}};
    b.formInputs[4].text = L"3";
    // The TV rate is per minute and the duration is in hours: 3 x 60 x 500 = 90000. A duration of
    // 0 is charged as one hour, 60 x 500 = 30000.
    b.pilihUnitBooking(0);
    EXPECT_EQ(b.bookingTvId, 11);
    EXPECT_EQ(b.formInputs[5].text, L"90.000");
    b.formInputs[4].text = L"0";
    b.pilihUnitBooking(0);
    EXPECT_EQ(b.formInputs[5].text, L"30.000");
    b.formInputs[2].text = L"gamekoper";
    b.formInputs[4].text = L"2";
    // The booking type in field 2 decides which list the index refers to. Picking a unit drops the
    // TV chosen earlier, and the total is 2 x 75000 = 150000, with the unit's 10000 not added.
    b.pilihUnitBooking(0);
    EXPECT_EQ(b.bookingTvId, 0);
    EXPECT_EQ(b.bookingUnitId, 21);
    EXPECT_EQ(b.formInputs[5].text, L"150.000");
    // A duration that does not read gives no total for some other duration.
    b.formInputs[4].text = L"2 hari";
    // Emptied first, so that the 150.000 from the previous choice cannot be mistaken for a new
    // result.
    b.formInputs[5].text = L"";
    b.pilihUnitBooking(0);
    EXPECT_EQ(b.bookingUnitId, 21);
    EXPECT_EQ(b.formInputs[5].text, L"");
    // An index past the end is ignored and the earlier choice stays.
    b.pilihUnitBooking(5);  // beyond the list
    EXPECT_EQ(b.bookingUnitId, 21);
}

TEST_F(DemoPage, TopUpCorrectionAndPaymentValidation) {
    ListScreen m = open(L"Member & Saldo");
    const struct {
        const wchar_t* minutes;
        const wchar_t* paid;
        const wchar_t* error;
    } topUps[] = {
        {L"0", L"0", L"Jumlah menit harus lebih dari 0."},
        {L"", L"0", L"Jumlah menit wajib diisi."},
        {L"abc", L"0", L"Jumlah menit harus berupa satu angka bulat, misalnya 90."},
        {L"1.500,5", L"0", L"Jumlah menit harus angka bulat, tanpa pecahan di belakang koma."},
        {L"30", L"-5", L"Nominal bayar tidak boleh negatif."},
        {L"30", L"lima ribu", L"Nominal bayar harus berupa satu angka bulat, misalnya 15.000."},
    };
    // Dots group thousands and a comma starts a fraction, so "1.500,5" is understood as a number
    // but refused for not being whole. The dialog stays open after each error, and it is reopened
    // for every case so that it starts fresh.
    for (const auto& t : topUps) {
        m.bukaTopUp(app(), 1);
        m.modalInputs[0].text = t.minutes;
        m.modalInputs[1].text = t.paid;
        m.topUpSaldo(app(), 1);
        EXPECT_EQ(m.modal, ModalTopUp);
        EXPECT_EQ(m.modalError, t.error);
    }
    m.bukaTopUp(app(), 1);
    // The last case left an error behind; opening the dialog again clears it.
    EXPECT_EQ(m.modalError, L"");
    EXPECT_EQ(m.modalInputs[2].text, L"Top up saldo waktu");
    m.pilihPaketTopUp(0);
    EXPECT_EQ(m.modalInputs[0].text, L"60");
    EXPECT_EQ(m.modalInputs[1].text, L"5.000");
    EXPECT_EQ(m.modalInputs[2].text, L"Top up paket 1 JAM");
    m.topUpSaldo(app(), 1);
    EXPECT_EQ(m.modal, ModalNone);
    EXPECT_EQ(lastToast(), L"Top up +60 menit (" + formatRupiah(5000) + L") berhasil ditambahkan.");

    m.bukaKoreksi(1);
    // Unlike a top-up, a correction may set the balance to 0, but an empty field is still refused,
    // so a blank cannot wipe a balance by accident.
    m.koreksiSaldo(app(), 1);
    EXPECT_EQ(m.modalError, L"Saldo baru (menit) wajib diisi.");
    m.modalInputs[0].text = L"-3";
    m.koreksiSaldo(app(), 1);
    EXPECT_EQ(m.modal, ModalKoreksi);
    m.modalInputs[0].text = L"0";
    m.koreksiSaldo(app(), 1);
    EXPECT_EQ(m.modal, ModalNone);
    EXPECT_EQ(lastToast(), L"Saldo waktu dikoreksi menjadi 0 menit.");

    ListScreen b = open(L"Booking");
    const std::pair<const wchar_t*, const wchar_t*> payments[] = {
        {L"", L"Nominal pembayaran wajib diisi."},
        {L"0", L"Nominal pembayaran harus lebih dari 0."},
        {L"abc", L"Nominal pembayaran harus berupa satu angka bulat, misalnya 15.000."},
        {L"50.000,50", L"Nominal pembayaran harus angka bulat, tanpa pecahan di belakang koma."},
    };
    for (const auto& [amount, message] : payments) {
        b.bukaPembayaran(2);
        EXPECT_EQ(b.modalInputs[0].text, L"dp");
        // The payment kind is already filled in with "dp", so the focus starts on the amount.
        EXPECT_EQ(b.modalFocus, 1);
        b.modalInputs[1].text = amount;
        b.catatPembayaran(app(), 2);
        EXPECT_EQ(b.modalError, message);
    }
    // The dialog is still open from the last refused amount, and the corrected text goes into that
    // same dialog.
    b.modalInputs[1].text = L"50.000";
    b.catatPembayaran(app(), 2);
    EXPECT_EQ(lastToast(), L"Pembayaran booking " + formatRupiah(50000) + L" berhasil dicatat.");
    b.ubahStatusBooking(app(), 2, "batal");
    EXPECT_EQ(b.rows[1].status, L"batal");
    EXPECT_EQ(lastToast(), L"Status booking diubah menjadi batal.");
}

TEST_F(DemoPage, RowActionsChangeRowsLocally) {
    ListScreen m = open(L"Member & Saldo");
    m.ubahStatus(app(), RowMakeMember, 4);
    EXPECT_EQ(m.rows[3].status, L"Member");
    // The flag in the extra column has to change along with the visible status, or the two would
    // disagree about the row.
    EXPECT_EQ(m.rows[3].extras[0], L"1");
    EXPECT_EQ(lastToast(), m.rows[3].title + L" dijadikan Member.");
    // In demo mode the row is changed directly and no request is left pending.
    EXPECT_FALSE(m.actionRequest);

    ListScreen o = open(L"Operator");
    // The active flag may arrive as "true" as well as "1". It must be read as active here,
    // otherwise the first press would switch the operator on instead of off; the toggle then
    // writes back "0".
    o.rows[0].extras[0] = L"true";
    o.ubahStatus(app(), RowOperatorActive, 1);
    EXPECT_EQ(o.rows[0].status, L"Nonaktif");
    EXPECT_EQ(o.rows[0].extras[0], L"0");
    o.ubahStatus(app(), RowOperatorActive, 1);
    EXPECT_EQ(o.rows[0].status, L"Aktif");
    EXPECT_EQ(lastToast(), L"Status operator diperbarui.");

    ListScreen q = open(L"F&B \u2014 Pesanan QR");
    q.ubahStatus(app(), RowTolak, 2);
    EXPECT_EQ(q.rows[1].status, L"ditolak");
    EXPECT_EQ(lastToast(), L"Status pesanan QR diubah menjadi ditolak.");
}

TEST_F(DemoPage, PillsFollowTheOperatorsRights) {
    // This is a reference to the app's own operator, so each change of role or rights below takes
    // effect on the next call, even for screens already open.
    Operator& op = app().currentOperator();
    op.role = L"pegawai";
    op.permissions.clear();
    ListScreen q = open(L"F&B \u2014 Pesanan QR");
    EXPECT_TRUE(q.rowPills(app(), q.rows[0]).empty());
    op.permissions["kelola_fnb"] = true;
    EXPECT_EQ(q.rowPills(app(), q.rows[0]), (std::vector<int>{RowTolak, RowSelesai, RowProses}));

    ListScreen o = open(L"Operator");
    // A right that covers other modules does not open the operator list. Only the admin role does,
    // as the change of role below shows with the permissions left as they were.
    op.permissions["kelola_paket"] = true;
    EXPECT_TRUE(o.rowPills(app(), o.rows[0]).empty());
    EXPECT_FALSE(o.canEdit(app()));
    op.role = L"admin";
    EXPECT_EQ(o.rowPills(app(), o.rows[0]), (std::vector<int>{RowOperatorActive}));

    op.role = L"pegawai";
    op.permissions.clear();
    // The rights were taken away before opening, so the screen comes up with an explanation in
    // place of rows.
    ListScreen log = open(L"Log Aktivitas");
    EXPECT_TRUE(log.rows.empty());
    EXPECT_EQ(log.errorText, L"Anda tidak punya izin melihat log aktivitas.");
}

} // namespace
