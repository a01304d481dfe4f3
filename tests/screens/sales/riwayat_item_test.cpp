// History rows: reading one reply item per kind, the payment-timing label, the row filter
// and the summary figures over a page.
#include "screens/sales/riwayat_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/json_value.h"

namespace {

// A parse failure is recorded but does not stop the test, since the fatal ASSERT macros cannot be
// used in a function that returns a value. The caller goes on with whatever parse gave back, so
// the mismatches that follow a bad literal are side effects of it; the printed JSON names the real
// cause.
JsonValue item(const std::string& json) {
    bool ok = false;
    JsonValue v = JsonValue::parse(json, &ok);
    EXPECT_TRUE(ok) << json;
    return v;
}

class RiwayatRows : public ::testing::Test {
protected:
    // The currency label is a global setting and another test may have left it switched. The F&B
    // case below expects the literal "Rp 8.000", so the label is set before each test here.
    void SetUp() override { setCurrencyLabelIdr(false); }
};

} // namespace

// Each case leaves out or distorts a few reply fields, so the table pins the fallbacks and their
// precedence as well as the plain mapping for each kind.
TEST_F(RiwayatRows, ReplyItemsBecomeRowsByKind) {
    struct Case {
        const char* json;
        const wchar_t* jenis;
        const wchar_t* unitOrCustomer;
        const wchar_t* rincian;
        int64_t nominal;
        const wchar_t* timing;
    };
    // The raw strings need the j delimiter: a value such as "Es Teh Manis (x2)" contains a bracket
    // followed by a quote, which would end a plain R"(...)" literal early. Case 2 shows the
    // amount's fallback: grand_total is 0, so total_bayar's 50000 is used. Cases 9 and 10 show
    // that a quoted total_fnb still counts as a number, and that a negative one drops the F&B part
    // even when a summary is sent.
    const Case cases[] = {
        // No kind is a rental; no unit name falls back; the package type stands in for its name.
        {R"j({"id":1,"grand_total":25000,"jenis_paket":"paket"})j", L"sewa", L"Sewa unit", L"paket", 25000, L""},
        {R"j({"id":2,"jenis":"","nama_tv":"PS 2","nama_paket":"Paket 2 Jam","grand_total":0,"total_bayar":50000})j",
         L"sewa", L"PS 2", L"Paket 2 Jam", 50000, L""},
        // Both totals at or below 0 give 0.
        {R"j({"id":3,"jenis":"sewa","nama_tv":"PS 3","grand_total":-4000,"total_bayar":-1})j", L"sewa", L"PS 3", L"",
         0, L""},
        // Open billing written in capitals is paid at the end.
        {R"j({"id":4,"jenis":"sewa","nama_tv":"PS 4","jenis_paket":"OPEN","status":"ongoing"})j", L"sewa", L"PS 4",
         L"OPEN", 0, L"selesai"},
        // A running rental already paid (any case) was paid up front; a finished one keeps no timing.
        {R"j({"id":5,"jenis":"sewa","nama_tv":"PS 5","status":"paused","payment_status":"PAID"})j", L"sewa", L"PS 5",
         L"", 0, L"depan"},
        {R"j({"id":6,"jenis":"sewa","nama_tv":"PS 6","status":"completed","payment_status":"paid"})j", L"sewa",
         L"PS 6", L"", 0, L""},
        // The service's own timing wins.
        {R"j({"id":7,"jenis":"sewa","jenis_paket":"open","payment_timing":"depan"})j", L"sewa", L"Sewa unit", L"open",
         0, L"depan"},
        // F&B on a rental bill: the summary, or the amount when there is none.
        {R"j({"id":8,"jenis":"sewa","nama_tv":"PS 1","nama_paket":"Paket 1 Jam","total_fnb":8000})j", L"sewa",
         L"PS 1", L"Paket 1 Jam \u2022 F&B: Rp 8.000", 0, L""},
        {R"j({"id":9,"jenis":"sewa","nama_tv":"PS 1","nama_paket":"Paket 1 Jam","total_fnb":"8000",
             "fnb_ringkas":"2x Es Teh"})j",
         L"sewa", L"PS 1", L"Paket 1 Jam \u2022 F&B: 2x Es Teh", 0, L""},
        {R"j({"id":10,"jenis":"sewa","nama_tv":"PS 1","nama_paket":"Paket 1 Jam","total_fnb":-3000,
             "fnb_ringkas":"x"})j",
         L"sewa", L"PS 1", L"Paket 1 Jam", 0, L""},
        {R"j({"id":11,"jenis":"booking","nama_penyewa":"Fajar","no_booking":"BKG-0091","grand_total":150000})j",
         L"booking", L"Fajar", L"Booking BKG-0091", 150000, L""},
        {R"j({"id":12,"jenis":"booking"})j", L"booking", L"", L"Booking ", 0, L""},
        {R"j({"id":13,"jenis":"topup","nama_pelanggan":"Nadia","menit":120,"keterangan":"Member Gold"})j", L"topup",
         L"Nadia", L"+120 menit \u2022 Member Gold", 0, L""},
        {R"j({"id":14,"jenis":"topup","menit":-5})j", L"topup", L"Member", L"+0 menit", 0, L""},
        {R"j({"id":15,"jenis":"fnb","nama_barang":"Es Teh Manis (x2)","unit_label":"Meja 3","grand_total":16000})j",
         L"fnb", L"Es Teh Manis (x2)", L"F&B \u2022 Meja 3", 16000, L""},
        {R"j({"id":16,"jenis":"fnb"})j", L"fnb", L"Pesanan F&B", L"F&B", 0, L""},
        // A kind the page does not know reads like an F&B sale.
        {R"j({"id":17,"jenis":"sewa_ps","nama_barang":"Voucher"})j", L"sewa_ps", L"Voucher", L"F&B", 0, L""},
    };
    for (const Case& c : cases) {
        const RiwayatItem row = riwayatItemFromJson(item(c.json));
        SCOPED_TRACE(c.json);
        EXPECT_EQ(row.jenis, c.jenis);
        EXPECT_EQ(row.unitOrCustomer, c.unitOrCustomer);
        EXPECT_EQ(row.rincian, c.rincian);
        EXPECT_EQ(row.nominal, c.nominal);
        EXPECT_EQ(row.paymentTiming, c.timing);
    }
}

TEST_F(RiwayatRows, CommonFieldsAndTheStartTimeInDisplayForm) {
    // The id arrives as a quoted string and must still become the number 4021, and the seconds of
    // start_time are dropped from the displayed time.
    const RiwayatItem row = riwayatItemFromJson(item(
        R"j({"id":"4021","jenis":"fnb","status":"completed","payment_status":"paid","payment_method":"QRIS",
            "payment_timing":"depan","start_time":"2026-11-08 16:12:40","total_fnb":5000})j"));
    EXPECT_EQ(row.id, 4021);
    EXPECT_EQ(row.status, L"completed");
    EXPECT_EQ(row.paymentStatus, L"paid");
    EXPECT_EQ(row.paymentMethod, L"QRIS");
    EXPECT_EQ(row.waktu, L"8 November 2026 \u2022 16:12");
    EXPECT_EQ(row.totalFnb, 0) << "only rental bills carry F&B of their own";
    // True although totalFnb is 0: an F&B sale has F&B by its kind, while a rental needs a total
    // of its own.
    EXPECT_TRUE(row.adaFnb());
    // A start time that cannot be read as a date is shown as it came instead of being blanked.
    EXPECT_EQ(riwayatItemFromJson(item(R"j({"start_time":"kemarin"})j")).waktu, L"kemarin");
}

TEST(RiwayatLabels, PaymentTimingLabel) {
    EXPECT_EQ(labelSistemBayar(L"depan"), L"Bayar di Depan");
    EXPECT_EQ(labelSistemBayar(L"DEPAN"), L"Bayar di Depan");
    EXPECT_EQ(labelSistemBayar(L"selesai"), L"Bayar di Belakang");
    // Two stored words, "selesai" and "belakang", share one label, and case does not matter. An
    // unknown word gives an empty label, not the raw text.
    EXPECT_EQ(labelSistemBayar(L"Belakang"), L"Bayar di Belakang");
    EXPECT_EQ(labelSistemBayar(L""), L"");
    EXPECT_EQ(labelSistemBayar(L"nanti"), L"");
}

TEST(RiwayatFilter, TypeStatusAndSearch) {
    std::vector<RiwayatItem> rows = riwayatDemoRows();
    RiwayatItem rentalWithFnb = rows[0];
    rentalWithFnb.id = 201;
    rentalWithFnb.totalFnb = 8000;
    RiwayatItem topup;
    topup.id = 202;
    topup.jenis = L"topup";
    topup.status = L"void";
    topup.unitOrCustomer = L"Member";
    RiwayatItem other;
    other.id = 203;
    other.jenis = L"voucher";
    other.status = L"refund";
    RiwayatItem cancelled = rows[2];
    cancelled.id = 204;
    cancelled.status = L"batal";
    // Appended after demo rows 101 to 108. 201 copies rental 101 and 204 copies F&B sale 103, so
    // both also inherit the time, method and timing that the searches below look for.
    rows.insert(rows.end(), {rentalWithFnb, topup, other, cancelled});

    // Ids come out in row order, so the expected lists check order as well as membership.
    auto ids = [&](int32_t type, int32_t status, const std::wstring& query) {
        std::vector<int64_t> out;
        for (const RiwayatItem& r : rows)
            if (cocokRiwayat(r, type, status, query)) out.push_back(r.id);
        return out;
    };
    using V = std::vector<int64_t>;
    EXPECT_EQ(ids(TypeAll, StatusAll, L"").size(), rows.size()) << "203's status is in no group but shows here";
    EXPECT_EQ(ids(TypeSewa, StatusAll, L""), (V{101, 102, 104, 106, 107, 201}));
    EXPECT_EQ(ids(TypeFnb, StatusAll, L""), (V{103, 108, 201, 204})) << "rentals with F&B count as F&B";
    EXPECT_EQ(ids(TypeBooking, StatusAll, L""), (V{105})) << "only the exact kind, whatever the chip counts";
    EXPECT_EQ(ids(TypeTopup, StatusAll, L""), (V{202}));
    EXPECT_EQ(ids(TypeAll, StatusDone, L""), (V{101, 103, 105, 106, 108, 201}));
    EXPECT_EQ(ids(TypeAll, StatusRunning, L""), (V{102, 104}));
    // The waiting group also takes in "void" and "batal", not just "pending". The unknown "refund"
    // of 203 falls in no group.
    EXPECT_EQ(ids(TypeAll, StatusWaiting, L""), (V{107, 202, 204}));
    // The search runs over the lower-cased haystack, labels and method included.
    EXPECT_EQ(ids(TypeAll, StatusAll, L"bayar di depan"), (V{101, 103, 104, 108, 201, 204}));
    EXPECT_EQ(ids(TypeAll, StatusAll, L"qris"), (V{103, 104, 204}));
    EXPECT_EQ(ids(TypeAll, StatusAll, L"bkg-0091"), (V{105}));
    // The search sees the displayed time, so 201 matches through the time copied from 101.
    EXPECT_EQ(ids(TypeAll, StatusAll, L"16:12"), (V{101, 201}));
    // Type, status and text must all hold: 102 is a rental, is ongoing and has "Open Billing" as
    // its detail.
    EXPECT_EQ(ids(TypeSewa, StatusRunning, L"open"), (V{102}));
    EXPECT_TRUE(ids(TypeAll, StatusAll, L"tidak ada").empty());
}

TEST(RiwayatSummary, CountsAndSumsOverEveryLoadedRow) {
    std::vector<RiwayatItem> rows = riwayatDemoRows();
    RiwayatRingkasan s = hitungRingkasan(rows);
    EXPECT_EQ(s.sewaCount, 5);
    EXPECT_EQ(s.fnbCount, 2);
    EXPECT_EQ(s.bookingCount, 1);
    EXPECT_EQ(s.topupCount, 0);
    EXPECT_EQ(s.paidSum, 25000 + 16000 + 150000 + 60000 + 22000);
    // Ongoing 102, paused 104 and pending 107 add up to 235000. Pending money counts as running
    // here, although the status filter lists that row under waiting.
    EXPECT_EQ(s.runningSum, 120000 + 90000 + 25000);
    EXPECT_EQ(s.maxNominal, 150000);

    // A rental with F&B counts twice; an unknown kind counts as a booking; void counts nowhere.
    rows[0].totalFnb = 5000;
    rows[1].jenis = L"voucher";
    // This is booking 105, worth 150000.
    rows[4].status = L"void";
    s = hitungRingkasan(rows);
    EXPECT_EQ(s.sewaCount, 4);
    EXPECT_EQ(s.fnbCount, 3);
    // The voided 105 still counts by kind, next to the former rental 102 that is now a voucher.
    // Voiding takes away only its money: the paid sum falls from 273000 to 123000.
    EXPECT_EQ(s.bookingCount, 2);
    EXPECT_EQ(s.paidSum, 25000 + 16000 + 60000 + 22000);

    EXPECT_EQ(hitungRingkasan({}).maxNominal, 1) << "the bar scale never divides by 0";
    RiwayatItem huge;
    huge.status = L"completed";
    huge.nominal = INT64_MAX;
    // Adding the two amounts plainly would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++, so the sum has to be capped before the addition goes past the limit.
    EXPECT_EQ(hitungRingkasan({huge, huge}).paidSum, INT64_MAX) << "held at the top, not wrapped";
}
