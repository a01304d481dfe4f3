// The catalogs the rental dialogs read, with the rule of each row type for what stays in
// the list.
#include <gtest/gtest.h>

#include "tv/catalog_rows.h"
#include "tv/tv_category.h"
#include "tv/tv_fnb_item.h"
#include "tv/tv_member.h"
#include "tv/tv_package.h"
#include "tv/tv_plug_device.h"
#include "tv/tv_voucher.h"
#include "tv_test_json.h"

// The code alone decides whether a voucher is kept. An inactive or used-up one stays in the list,
// and its state is only reported in the fields.
TEST(CatalogRows, VouchersStayWhateverTheirStateAndReadTheirActiveFlag) {
    struct Case {
        const char* row;
        bool kept;
        bool aktif;
        int64_t kuota;
    };
    // A missing "aktif" reads as active. When it is off, "is_active" is looked at as well, and a
    // missing one counts as on: id 6 is active, while ids 4 and 5, with both flags off, are not.
    // Flags may be booleans, numbers or text such as "0". A missing or null quota becomes 0.
    const Case cases[] = {
        {R"({"id": 1, "kode": "HEMAT10K", "aktif": true, "kuota": 50})", true, true, 50},
        {R"({"id": 2, "kode": "BARU"})", true, true, 0},
        {R"({"id": 3, "kode": "LAMA", "aktif": false, "is_active": 1})", true, true, 0},
        {R"({"id": 4, "kode": "MATI", "aktif": false, "is_active": 0})", true, false, 0},
        {R"({"id": 5, "kode": "MATI2", "aktif": "0", "is_active": "0"})", true, false, 0},
        {R"({"id": 6, "kode": "MATI3", "aktif": false})", true, true, 0},
        {R"({"id": 7, "kode": "TANPA", "kuota": null})", true, true, 0},
        {R"({"id": 8, "kode": ""})", false, false, 0},
        {R"({"id": 9})", false, false, 0},
    };
    for (const Case& c : cases) {
        const auto v = TvVoucher::fromJson(parseJson(c.row));
        ASSERT_EQ(v.has_value(), c.kept) << c.row;
        // A dropped row has no voucher to read, so its last two columns are placeholders.
        if (!v) continue;
        EXPECT_EQ(v->aktif, c.aktif) << c.row;
        EXPECT_EQ(v->kuota, c.kuota) << c.row;
    }
    // Reads the remaining fields from one complete row, with the active flag given as the number
    // 1.
    const auto full = TvVoucher::fromJson(parseJson(R"({"id": 3, "kode": "TAMBAH30", "tipe": "saldo_waktu_menit",
        "nilai": 30, "kuota": 50, "terpakai": 2, "aktif": 1, "keterangan": "Bonus +30 menit main"})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, 3);
    EXPECT_EQ(full->kode, L"TAMBAH30");
    EXPECT_EQ(full->tipe, L"saldo_waktu_menit");
    EXPECT_EQ(full->nilai, 30);
    EXPECT_EQ(full->terpakai, 2);
    EXPECT_EQ(full->keterangan, L"Bonus +30 menit main");
}

// A row needs a non-zero id, a name, and either the member flag or a balance of at least one
// minute. The balance is in whole minutes, whichever field it came from.
TEST(CatalogRows, MembersNeedANameAndMembershipOrAMinuteOfBalance) {
    struct Case {
        const char* row;
        bool kept;
        int32_t balance;
    };
    // Seconds are used when the minutes are 0 and are rounded down: 3599 s gives 59 minutes and
    // the row stays, while 59 s gives 0 and the row is dropped. With 45 minutes present, the 99999
    // s beside them are ignored; they would have given 1666.
    const Case cases[] = {
        {R"({"id": 1, "nama_lengkap": "Budi", "is_member": 1, "saldo_menit": 240})", true, 240},
        {R"({"id": 2, "nama_lengkap": "Rina", "is_member": true, "saldo_menit": 0})", true, 0},
        {R"({"id": 3, "nama_lengkap": "Sinta", "is_member": "1"})", true, 0},
        // A customer who is no member stays while the balance holds a whole minute.
        {R"({"id": 4, "nama_lengkap": "Dimas", "is_member": 0, "saldo_menit": 0, "saldo_waktu_detik": 3599})", true, 59},
        {R"({"id": 5, "nama_lengkap": "Yoga", "is_member": 0, "saldo_menit": 0, "saldo_waktu_detik": 59})", false, 0},
        {R"({"id": 6, "nama_lengkap": "Fajar", "is_member": 0, "saldo_menit": 3})", true, 3},
        // Minutes win over seconds when both are there.
        {R"({"id": 7, "nama_lengkap": "Lestari", "saldo_menit": 45, "saldo_waktu_detik": 99999})", true, 45},
        {R"({"id": 8, "nama_lengkap": "Walk-in"})", false, 0},
        {R"({"id": 0, "nama_lengkap": "Tanpa Id", "is_member": 1})", false, 0},
        {R"({"id": 9, "nama_lengkap": "", "is_member": 1})", false, 0},
    };
    for (const Case& c : cases) {
        const auto m = TvMember::fromJson(parseJson(c.row));
        ASSERT_EQ(m.has_value(), c.kept) << c.row;
        if (m) {
            EXPECT_EQ(m->balance, c.balance) << c.row;
        }
    }
}

// The shared reader leaves out each row that its type refuses, so places in the result can differ
// from places in the reply.
TEST(CatalogRows, EachListKeepsWhatItsRowTypeKeeps) {
    // Stock must be above zero: 0 and -2 are dropped, while the text "1" is read as a number. The
    // kept rows are ids 1 and 3, which puts id 3 at place 1.
    const auto fnb = readCatalogRows<TvFnbItem>(parseJson(R"([
        {"id": 1, "nama_barang": "Es Teh Manis", "harga_jual": 8000, "stok": 42, "kategori": "Minuman", "stok_minimum": 10},
        {"id": 2, "nama_barang": "Kopi Hitam", "harga_jual": 10000, "stok": 0},
        {"id": 3, "nama_barang": "Mie Instan", "harga_jual": 12000, "stok": "1"},
        {"id": 4, "nama_barang": "Keripik", "harga_jual": 7000, "stok": -2}])"));
    ASSERT_EQ(fnb.size(), 2u) << "items out of stock cannot be sold";
    EXPECT_EQ(fnb[0].nama_barang, L"Es Teh Manis");
    EXPECT_EQ(fnb[0].harga_jual, 8000);
    EXPECT_EQ(fnb[0].kategori, L"Minuman");
    EXPECT_EQ(fnb[0].stok_minimum, 10);
    EXPECT_EQ(fnb[1].id, 3);

    // A category needs a name, and an element that is not an object is skipped without spoiling
    // the rest of the list.
    const auto categories = readCatalogRows<TvCategory>(parseJson(R"([
        {"id": 1, "nama_kategori": "PlayStation", "tarif_open_per_menit": 500},
        {"id": 2, "nama_kategori": ""}, {"id": 3}, "bukan objek"])"));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].tarif_open_per_menit, 500);

    // Even the empty object becomes a package, since this type refuses no row here.
    const auto packages = readCatalogRows<TvPackage>(parseJson(R"([
        {"id": 1, "nama_paket": "Paket 1 Jam", "harga": 20000, "kategori_id": 1, "durasi_menit": 60}, {}])"));
    ASSERT_EQ(packages.size(), 2u) << "every package is kept";
    EXPECT_EQ(packages[0].nama_paket, L"Paket 1 Jam");
    EXPECT_EQ(packages[0].harga, 20000);
    EXPECT_EQ(packages[0].kategori_id, 1);
    EXPECT_EQ(packages[0].durasi_menit, 60);

    // Anything but an array gives an empty list, even a single object that would be a valid row by
    // itself. Callers need no check of their own for null.
    EXPECT_TRUE(readCatalogRows<TvPackage>(parseJson(R"({"id": 1})")).empty());
    EXPECT_TRUE(readCatalogRows<TvPackage>(parseJson("null")).empty());
}

// The two helpers find the array inside the reply and the reader then filters it, so a new
// wrapping is handled in the helper and the row types stay as they are.
TEST(CatalogRows, CustomerAndPlugListsAreFoundWhereverTheReplyKeepsThem) {
    const JsonValue items = parseJson(R"({"items": [{"id": 1, "nama_lengkap": "Budi", "is_member": 1}], "total": 1})");
    const JsonValue bare = parseJson(R"([{"id": 1, "nama_lengkap": "Budi", "is_member": 1}])");
    EXPECT_EQ(readCatalogRows<TvMember>(memberRowsOf(items)).size(), 1u);
    EXPECT_EQ(readCatalogRows<TvMember>(memberRowsOf(bare)).size(), 1u);
    // The key is there but holds no array, which must read as no members and not as an error.
    EXPECT_TRUE(readCatalogRows<TvMember>(memberRowsOf(parseJson(R"({"items": null})"))).empty());

    // The second row has its name under "nama_device" and its state as the text "0", which must
    // read as off. The third has id 0 and is dropped, leaving two.
    const char* devices = R"([{"id": 1, "nama": "TV KAMAR", "tv_id": 3, "tv_nama": "PS 3", "last_state": 1},
                              {"id": 2, "nama_device": "Colokan Rig", "last_state": "0"}, {"id": 0, "nama": "X"}])";
    // The same rows as a bare array, under "items" and under "devices" must give identical lists.
    for (const std::string& shape : {std::string(devices), "{\"items\": " + std::string(devices) + "}",
                                     "{\"devices\": " + std::string(devices) + "}"}) {
        const auto list = readCatalogRows<TvPlugDevice>(plugDeviceRowsOf(parseJson(shape)));
        ASSERT_EQ(list.size(), 2u) << shape;
        EXPECT_EQ(list[0].nama, L"TV KAMAR");
        EXPECT_EQ(list[0].tv_id, 3);
        EXPECT_EQ(list[0].tv_nama, L"PS 3");
        EXPECT_TRUE(list[0].on);
        EXPECT_EQ(list[1].nama, L"Colokan Rig");
        EXPECT_FALSE(list[1].on);
    }
}
