// The history receipt: reading struk.php's data, the demo receipt, the receipt text line by
// line, and the WhatsApp share link that carries it.
#include "screens/sales/struk_data.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/format.h"
#include "foundation/json_value.h"
#include "foundation/share_link.h"

namespace {

// A typing slip in a test's JSON is reported together with its text, but the test goes on with
// whatever the parser returned.
JsonValue parsed(const std::string& json) {
    bool ok = false;
    JsonValue v = JsonValue::parse(json, &ok);
    EXPECT_TRUE(ok) << json;
    return v;
}

// The currency label is shared by the whole process, so it is reset on both sides: a test that
// switches to "IDR " or fails halfway cannot change the amounts another test expects.
class Struk : public ::testing::Test {
protected:
    void SetUp() override { setCurrencyLabelIdr(false); }
    void TearDown() override { setCurrencyLabelIdr(false); }
};

} // namespace

TEST_F(Struk, FullRentalReceiptText) {
    StrukData s = strukFromJson(parsed(R"({
        "trx_id": 1043, "jenis": "sewa",
        "rental": {"nama_rental": "Rilo Game Center", "alamat": "Jl. Dago No. 88", "whatsapp": 81234567890},
        "unit": "PS 4", "paket": "Paket 2 Jam", "durasi_menit": 120, "total_bayar": 50000, "diskon": 5000,
        "total_fnb": 16000, "grand_total": 61000, "payment_method": "QRIS", "kasir": "Kasir Sore",
        "fnb": [{"nama_barang": "Es Teh Manis", "qty": 2, "total_harga": 16000}]})"));
    // The WhatsApp number was sent as a JSON number and still prints as plain digits. The sample
    // adds up: 50.000 - 5.000 + 16.000 = 61.000.
    EXPECT_EQ(teksStruk(s, L"Sampai jumpa lagi!"),
              L"=== Rilo Game Center ===\r\n"
              L"Jl. Dago No. 88\r\n"
              L"WA: 81234567890\r\n"
              L"------------------------------\r\n"
              L"No. Trx : #1043\r\n"
              L"Unit    : PS 4\r\n"
              L"Paket   : Paket 2 Jam\r\n"
              L"Durasi  : 120 menit\r\n"
              L"Sewa TV : Rp 50.000\r\n"
              L"Diskon  : -Rp 5.000\r\n"
              L"Es Teh Manis x2 : Rp 16.000\r\n"
              L"------------------------------\r\n"
              L"TOTAL   : Rp 61.000 (QRIS)\r\n"
              L"Kasir   : Kasir Sore\r\n"
              L"------------------------------\r\n"
              L"Sampai jumpa lagi!\r\n");
    // The label is looked up when the text is built, so the same receipt data prints with "IDR "
    // without being read again.
    setCurrencyLabelIdr(true);
    EXPECT_NE(teksStruk(s, L"").find(L"TOTAL   : IDR 61.000 (QRIS)\r\n"), std::wstring::npos);
}

TEST_F(Struk, SparseReceiptsLeaveTheirLinesOut) {
    // No shop, F&B only, no method, no cashier, empty footer.
    StrukData s;
    s.trx_id = 7;
    s.unit = L"Meja 2";
    s.fnb = {{L"Mie Instan Goreng", 1, 12000}, {L"Kopi", 3, 15000}};
    s.grand_total = 27000;
    // Empty address, phone, package, duration, rental price and discount take their whole line
    // with them. The total and cashier lines always stand, with "()" for a missing method and "-"
    // for a missing cashier, and an empty footer still leaves its line end.
    EXPECT_EQ(teksStruk(s, L""),
              L"=== RILO BILLING ===\r\n"
              L"------------------------------\r\n"
              L"No. Trx : #7\r\n"
              L"Unit    : Meja 2\r\n"
              L"Mie Instan Goreng x1 : Rp 12.000\r\n"
              L"Kopi x3 : Rp 15.000\r\n"
              L"------------------------------\r\n"
              L"TOTAL   : Rp 27.000 ()\r\n"
              L"Kasir   : -\r\n"
              L"------------------------------\r\n"
              L"\r\n");
}

TEST_F(Struk, ReadingTheReply) {
    // Fallbacks: unit_label for unit, "open" for the package, a rental that is not an object.
    StrukData s = strukFromJson(parsed(R"({"trx_id":"88","unit_label":"Meja 3","jenis_paket":"open",
        "rental":"Rilo","start_time":"2026-11-08 15:12:00","end_time":"16:12","durasi_menit":99999999999,
        "fnb":[{"nama_barang":"Teh","qty":"3 gelas","total_harga":"9000"},
               {"nama_barang":true,"qty":"banyak","total_harga":"gratis"},
               {"nama_barang":42,"qty":2.9,"total_harga":7000.8},
               {"nama_barang":"Kopi","qty":false},
               {"nama_barang":"Roti"},
               "bukan objek"]})"));
    EXPECT_EQ(s.trx_id, 88);
    EXPECT_EQ(s.unit, L"Meja 3");
    EXPECT_EQ(s.paket, L"Open Billing");
    // A rental given as plain text is not used as the shop's name; the name stays empty, and the
    // receipt then falls back to its own heading.
    EXPECT_EQ(s.nama_rental, L"");
    // Only a full date and time is put into the long form; the bare "16:12" below is kept as sent.
    EXPECT_EQ(s.start_time, L"8 November 2026 \u2022 15:12");
    EXPECT_EQ(s.end_time, L"16:12");
    EXPECT_EQ(s.durasi_menit, INT32_MAX) << "held at the 32-bit top, not wrapped";
    struct Line {
        const wchar_t* name;
        int32_t qty;
        int64_t total;
    };
    // A quantity is read from its leading digits ("3 gelas" is 3) and loses its fraction (2.9 is
    // 2). Missing or wordy ones count as 1, while false is a real 0. Names are turned into text,
    // so true becomes "1" and 42 becomes "42". An entry that is no object still keeps its line,
    // with an empty name.
    const Line want[] = {{L"Teh", 3, 9000}, {L"1", 1, 0}, {L"42", 2, 7000}, {L"Kopi", 0, 0}, {L"Roti", 1, 0},
                         {L"", 1, 0}};
    // Fatal on purpose: the loop indexes `want` by the size of s.fnb, and a longer list would read
    // past its end.
    ASSERT_EQ(s.fnb.size(), std::size(want));
    for (size_t i = 0; i < s.fnb.size(); ++i) {
        EXPECT_EQ(s.fnb[i].nama_barang, want[i].name) << i;
        EXPECT_EQ(s.fnb[i].qty, want[i].qty) << i;
        EXPECT_EQ(s.fnb[i].total_harga, want[i].total) << i;
    }

    // unit wins over unit_label; any other package type leaves the package empty.
    s = strukFromJson(parsed(R"({"unit":"PS 1","unit_label":"Meja 3","jenis_paket":"paket","fnb":{"x":1}})"));
    EXPECT_EQ(s.unit, L"PS 1");
    EXPECT_EQ(s.paket, L"");
    // An object where the F&B list belongs gives no lines at all.
    EXPECT_TRUE(s.fnb.empty());
    EXPECT_EQ(teksStruk(s, L"x").find(L"Paket"), std::wstring::npos);
    EXPECT_EQ(strukFromJson(parsed(R"({"jenis_paket":"OPEN"})")).paket, L"") << "only \"open\" exactly";
}

TEST_F(Struk, DemoReceiptTakesTheRowItIsFor) {
    const std::vector<RiwayatItem> rows = riwayatDemoRows();
    StrukData s = strukDemo(101, L"sewa", rows);
    EXPECT_EQ(s.unit, L"PS 1");
    EXPECT_EQ(s.paket, L"Paket 1 Jam \u2022 Raka");
    EXPECT_EQ(s.total_bayar, 25000);
    EXPECT_EQ(s.grand_total, 25000);
    ASSERT_EQ(s.fnb.size(), 1u);
    EXPECT_EQ(s.fnb[0].nama_barang, L"Es Teh Manis");

    s = strukDemo(103, L"fnb", rows);
    EXPECT_EQ(s.total_bayar, 0);
    // For an F&B sale the row's amount counts as F&B and the rental price stays 0, which is why
    // the text has no "Sewa TV" line. The sale itself is added after the sample drink as a second
    // line.
    EXPECT_EQ(s.total_fnb, 16000);
    ASSERT_EQ(s.fnb.size(), 2u);
    EXPECT_EQ(s.fnb[1].nama_barang, L"Es Teh Manis (x2)");
    EXPECT_EQ(s.fnb[1].total_harga, 16000);
    const std::wstring text = teksStruk(s, L"");
    EXPECT_EQ(text.find(L"Sewa TV"), std::wstring::npos);
    // The "(x2)" is part of the row's name and not its quantity, so the line still ends in "x1".
    EXPECT_NE(text.find(L"Unit    : Es Teh Manis (x2)\r\nPaket   : F&B Kasir POS \u2022 QRIS\r\nDurasi  : 60 menit\r\n"
                        L"Es Teh Manis x1 : Rp 8.000\r\nEs Teh Manis (x2) x1 : Rp 16.000\r\n"),
              std::wstring::npos)
        << toUtf8(text);

    // An id that is in none of the rows falls back to the fixed sample receipt.
    s = strukDemo(999, L"sewa", rows);
    EXPECT_EQ(s.unit, L"PS 1");
    EXPECT_EQ(s.grand_total, 33000);
    EXPECT_EQ(s.kasir, L"Kasir Demo");
}

TEST(ShareLink, TheWholeTextTravelsEncoded) {
    // The text is encoded as UTF-8 bytes, so the bullet U+2022 becomes %E2%80%A2 and a line end
    // becomes %0D%0A. A raw "&" would end the text parameter and a raw "#" would start the
    // fragment, cutting the receipt short. Spaces become %20, and a real plus becomes %2B so that
    // it is not read back as a space.
    EXPECT_EQ(whatsAppShareUrl(L"=== A&B ===\r\nRp 5.000 \u2022 #7?x=1+2"),
              "https://wa.me/?text=%3D%3D%3D%20A%26B%20%3D%3D%3D%0D%0ARp%205.000%20%E2%80%A2%20%237%3Fx%3D1%2B2");
    EXPECT_EQ(whatsAppShareUrl(L""), "https://wa.me/?text=");
    // Letters, digits and the four marks - . _ ~ are unreserved in a URL and pass through
    // unchanged.
    EXPECT_EQ(whatsAppShareUrl(L"a-b.c_d~e"), "https://wa.me/?text=a-b.c_d~e");
}
