// The module catalogue against a transcription of its tables (every record, every field,
// titles with their dashes), the shell reading the same table, the clamped lookup, who may
// change or read a module, and the two row-text readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/module_catalog.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "screens/admin/module_catalog.h"

namespace {

// Compares moduleCatalog() with a second copy of its records written out as literals, so a
// changed, moved or dropped record fails a test. The first test walks those literals; the later
// ones go through what is built on the catalogue: the shell's list, the clamped lookup, the
// permission map with its edit and view checks, and the two functions that turn a JSON row into
// display text. The index and permission lookups take a module's title as their key, so changing a
// title also changes who may use that module. The tests hand no state to one another, and the
// shell test registers the catalogue itself.
struct Expected {
    // Used as the subscript into moduleCatalog(), so the order of the catalogue is part of what is
    // tested.
    int index;
    const wchar_t* title;
    const wchar_t* subtitle;
    int icon;
    uint32_t accent;
    const char* endpoint;
    // Keys and values pair up by position and must have the same length, since the count is taken
    // from the keys alone. Row 14 has {"action","limit"} and {"list","80"}, which means
    // action=list and limit=80.
    std::vector<const char*> paramKeys, paramValues;
    // A text that does not apply is "" and not null. EXPECT_STREQ treats a null pointer and an
    // empty string as different, so the catalogue has to hold "" as well.
    const char* listKey;
    const char* titleKey;
    const char* subtitleKey;
    const char* amountKey;
    const char* statusKey;
    std::vector<const char*> extraKeys;
    std::vector<const wchar_t*> extraLabels;
    const char* create;
    const char* update;
    // True for rows 3, 9 and 13, the ones whose non-empty update action has another name than
    // their create action. Row 11 uses "save" for both and has false.
    bool idInQuery;
    const char* remove;
    // Labels, keys and kinds are three parallel lists. The field count comes from the keys, so a
    // label or kind missing from a row would be read past the end of its vector.
    std::vector<const wchar_t*> fieldLabels;
    std::vector<const char*> fieldKeys;
    std::vector<int> fieldKinds;
};

// The values follow the member order of Expected. A new module needs a row here with the next free
// index: the sizes are compared first, and an index used twice would leave another record
// unchecked.
const std::vector<Expected> kTable = {
    {0, L"Paket & Harga", L"Daftar paket sewa per kategori", 1, 0x6C63F2, "paket.php", {}, {}, "", "nama_paket", "kategori_nama", "harga", "", {"durasi_menit"}, {L"menit"}, "save", "", false, "delete", {L"Nama paket",L"Harga (Rp)",L"Durasi (menit)",L"Kategori ID"}, {"nama_paket","harga","durasi_menit","kategori_id"}, {0,1,1,1}},
    {1, L"Kategori Unit", L"Kategori + tarif open billing", 21, 0x6C63F2, "kategori.php", {}, {}, "", "nama_kategori", "", "tarif_open_per_menit", "", {"jumlah_paket","jumlah_unit"}, {L"paket",L"unit"}, "save", "", false, "delete", {L"Nama kategori",L"Tarif open / menit (Rp)",L"Urutan tampil (kecil = atas)"}, {"nama_kategori","tarif_open_per_menit","urutan"}, {0,1,1}},
    {2, L"Voucher", L"Kode promo, tambah waktu & main gratis", 1, 0x35B37A, "voucher.php", {}, {}, "", "kode", "tipe", "nilai", "is_active", {}, {}, "save", "", false, "delete", {L"Kode",L"Kegunaan Voucher",L"Nilai (Rp / % / Menit)",L"Kuota (0 = bebas)",L"Keterangan (opsional)"}, {"kode","tipe","nilai","kuota","keterangan"}, {0,0,1,1,0}},
    {3, L"Pelanggan", L"Data pelanggan & kontak", 10, 0x2AA79B, "pelanggan.php", {"limit"}, {"50"}, "items", "nama_lengkap", "no_whatsapp", "", "status_verifikasi", {"kota"}, {L"kota"}, "create", "update", true, "delete", {L"Nama lengkap",L"WhatsApp",L"Email",L"Kota",L"Alamat lengkap"}, {"nama_lengkap","no_whatsapp","email","kota","alamat_lengkap"}, {0,0,0,0,0}},
    {4, L"Booking", L"Booking unit, GameKoper & DP", 5, 0xC79A46, "booking.php", {}, {}, "", "nama_penyewa", "no_booking", "total_bayar", "status", {"tanggal_mulai","tipe_booking"}, {L"mulai",L"tipe"}, "create", "", false, "", {L"Nama penyewa",L"WhatsApp penyewa",L"Tipe (di_tempat / gamekoper)",L"Tanggal mulai (YYYY-MM-DD HH:MM)",L"Durasi (jam/hari)",L"Total harga (Rp)"}, {"nama_penyewa","no_wa_penyewa","tipe_booking","tanggal_mulai","durasi","total_harga"}, {0,0,0,0,1,1}},
    {5, L"Member & Saldo", L"Saldo waktu & status member", 10, 0x35B37A, "pelanggan.php", {"limit"}, {"50"}, "items", "nama_lengkap", "no_whatsapp", "", "is_member", {"saldo_waktu_detik"}, {L"saldo"}, "create_member", "", false, "", {L"Nama lengkap",L"No. WhatsApp (sinkron RILO Rental)",L"Saldo waktu awal (menit, opsional)",L"Poin awal (opsional, 0 = bonus daftar)"}, {"nama_lengkap","no_whatsapp","saldo_menit","poin_awal"}, {0,0,1,1}},
    {6, L"Loyalitas & Poin", L"Member loyalty, katalog hadiah & poin", 19, 0x6C63F2, "loyalty.php", {"action"}, {"members"}, "items", "nama_lengkap", "no_whatsapp", "", "", {"poin"}, {L"poin"}, "", "", false, "", {}, {}, {}},
    {7, L"Chat Pelanggan", L"Percakapan dengan pelanggan", 7, 0x2AA79B, "chat.php", {"action"}, {"threads"}, "", "nama_lengkap", "last_message", "", "", {"unread"}, {L"belum dibaca"}, "", "", false, "", {}, {}, {}},
    {8, L"Notifikasi", L"Semua pemberitahuan", 7, 0xC79A46, "notifications.php", {}, {}, "items", "judul", "pesan", "", "tipe", {"is_read"}, {L"terbaca"}, "", "", false, "", {}, {}, {}},
    {9, L"Operator", L"Akun kasir & admin", 10, 0x6C63F2, "pegawai.php", {}, {}, "items", "nama_operator", "username", "", "role", {"is_active"}, {L"aktif"}, "create", "edit", true, "hapus", {L"Nama operator",L"Username",L"Password (kosong = tetap)",L"Role (admin/pegawai)"}, {"nama_operator","username","password","role"}, {0,0,2,0}},
    {10, L"F&B \u2014 Pesanan QR", L"Pesanan dari QR meja", 2, 0x35B37A, "fnb.php", {"action"}, {"qr_orders"}, "", "nama_pemesan", "nama_barang", "total_harga", "status", {"meja"}, {L"meja"}, "", "", false, "", {}, {}, {}},
    {11, L"Tuya \u2014 Perangkat", L"Smart Plug IoT & pengaturan Tuya Cloud", 19, 0xC79A46, "tuya.php", {}, {}, "", "nama_device", "tv_nama", "", "", {"online","last_state"}, {L"online",L"status"}, "save", "save", false, "delete", {L"Nama colokan",L"Device ID Tuya",L"IP Address lokal",L"Local Key",L"ID Unit TV (0 = tidak terhubung)",L"Versi protokol (3.3 / 3.4)"}, {"nama","device_id","ip_address","local_key","tv_id","version"}, {0,0,0,2,1,0}},
    {12, L"Pengeluaran", L"Catat kas keluar & biaya operasional", 20, 0xE05A5A, "pengeluaran.php", {"action"}, {"list"}, "", "keterangan", "kategori", "nominal", "", {"tanggal"}, {L"tgl"}, "save", "", false, "delete", {L"Kategori (Listrik/Gaji/Internet/Lainnya)",L"Keterangan",L"Nominal (Rp)",L"Tanggal (YYYY-MM-DD, kosong = hari ini)"}, {"kategori","keterangan","nominal","tanggal"}, {0,0,1,0}},
    {13, L"Unit Sewa", L"Inventaris unit GameKoper / konsol sewa bawa pulang", 21, 0x2AA79B, "booking.php", {"units"}, {"1"}, "", "nomor_unit", "tipe_unit", "harga_sewa_per_hari", "status", {"kondisi","harga_sewa_per_jam"}, {L"kondisi",L"per jam"}, "unit_create", "unit_update", true, "unit_delete", {L"Nomor / kode unit",L"Tipe unit (PS4 / PS5 / GameKoper)",L"Kondisi (baik / rusak_ringan / maintenance)",L"Harga sewa per hari (Rp)",L"Harga sewa per jam (Rp)",L"Deposit default (Rp)"}, {"nomor_unit","tipe_unit","kondisi","harga_sewa_per_hari","harga_sewa_per_jam","deposit_default"}, {0,0,0,1,1,1}},
    {14, L"Log Aktivitas", L"Riwayat aktivitas kasir, admin & sistem", 3, 0x6C63F2, "aktivitas.php", {"action","limit"}, {"list","80"}, "", "keterangan", "nama_user", "", "modul", {"aksi","waktu"}, {L"aksi",L"waktu"}, "", "", false, "", {}, {}, {}},
    {15, L"Chat TV", L"Pesan langsung dari layar TV pelanggan (QR Scan TV)", 0, 0x2AA79B, "scan_tv.php", {"action"}, {"threads"}, "", "tv_nama", "last_message", "", "", {"unread"}, {L"belum dibaca"}, "", "", false, "", {}, {}, {}},
    {16, L"Stok & Supplier", L"Stok opname, supplier, purchase order & low stock", 21, 0x35B37A, "stock.php", {"action"}, {"overview"}, "", "nama", "", "", "", {}, {}, "", "", false, "", {}, {}, {}},
};

TEST(ModuleCatalogue, EveryRecordAndFieldAsTabled) {
    const auto& c = moduleCatalog();
    // Fatal on purpose: the loop subscripts the catalogue with the row's index, which would run
    // past the end if the catalogue were shorter.
    ASSERT_EQ(c.size(), kTable.size());
    // Two calls must return the same object, so callers can keep references to a record instead of
    // copying it.
    ASSERT_EQ(&c, &moduleCatalog());
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.index);
        const ModuleDef& m = c[static_cast<size_t>(e.index)];
        // The title is wrapped in std::wstring so that characters are compared; == on two wide
        // pointers would compare addresses.
        EXPECT_EQ(std::wstring(m.title), e.title);
        EXPECT_EQ(std::wstring(m.subtitle), e.subtitle);
        EXPECT_EQ(m.icon, e.icon);
        const Color want = Color::fromRgb(e.accent, 1.0f);
        EXPECT_FLOAT_EQ(m.accent.r, want.r);
        EXPECT_FLOAT_EQ(m.accent.g, want.g);
        EXPECT_FLOAT_EQ(m.accent.b, want.b);
        EXPECT_FLOAT_EQ(m.accent.a, 1.0f);
        EXPECT_STREQ(m.endpoint, e.endpoint);
        // Stops here on a wrong count, because the loop below trusts paramCount when it indexes
        // the vectors of the row.
        ASSERT_EQ(m.paramCount, static_cast<int>(e.paramKeys.size()));
        // Runs over the three slots and not just the used ones, so that leftovers behind the count
        // are found. In row 3 the count is 1: slot 0 must be limit=50, and slots 1 and 2 must be
        // "".
        for (int i = 0; i < 3; ++i) {
            const bool used = i < m.paramCount;
            EXPECT_STREQ(m.paramKeys[i], used ? e.paramKeys[static_cast<size_t>(i)] : "");
            EXPECT_STREQ(m.paramValues[i], used ? e.paramValues[static_cast<size_t>(i)] : "");
        }
        EXPECT_STREQ(m.listKey, e.listKey);
        EXPECT_STREQ(m.titleKey, e.titleKey);
        EXPECT_STREQ(m.subtitleKey, e.subtitleKey);
        EXPECT_STREQ(m.amountKey, e.amountKey);
        EXPECT_STREQ(m.statusKey, e.statusKey);
        ASSERT_EQ(m.extraCount, static_cast<int>(e.extraKeys.size()));
        for (int i = 0; i < 3; ++i) {
            // The flag also guards the vectors: the conditional below evaluates the subscript only
            // when it is true, so a row with no extras never touches its empty lists.
            const bool used = i < m.extraCount;
            EXPECT_STREQ(m.extraKeys[i], used ? e.extraKeys[static_cast<size_t>(i)] : "");
            EXPECT_EQ(std::wstring(m.extraLabels[i]), used ? e.extraLabels[static_cast<size_t>(i)] : L"");
        }
        EXPECT_STREQ(m.createAction, e.create);
        EXPECT_STREQ(m.updateAction, e.update);
        EXPECT_EQ(m.idInQuery, e.idInQuery);
        EXPECT_STREQ(m.deleteAction, e.remove);
        ASSERT_EQ(m.fieldCount, static_cast<int>(e.fieldKeys.size()));
        // Six slots is the full width of a form. Rows 4, 11 and 13 fill them; row 16 has no
        // fields, so its six slots must be blank.
        for (int i = 0; i < 6; ++i) {
            const bool used = i < m.fieldCount;
            EXPECT_EQ(std::wstring(m.fieldLabels[i]), used ? e.fieldLabels[static_cast<size_t>(i)] : L"");
            EXPECT_STREQ(m.fieldKeys[i], used ? e.fieldKeys[static_cast<size_t>(i)] : "");
            // The kind is compared as a number, so reordering the enumerators breaks this test. An
            // unused slot must hold 0, which is also a kind that used fields have.
            EXPECT_EQ(static_cast<int>(m.fieldKinds[i]), used ? e.fieldKinds[static_cast<size_t>(i)] : 0);
        }
    }
}

TEST(ModuleCatalogue, TheShellReadsTheSameTable) {
    // Comes before shellModules() is read, so the test does not lean on another one having
    // registered the table.
    registerModuleCatalog();
    const auto& shell = shellModules();
    const auto& c = moduleCatalog();
    ASSERT_EQ(shell.size(), c.size());
    // Compares by position: an index found in one list must mean the same module in the other.
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(shell[i].title, c[i].title);
        EXPECT_EQ(shell[i].subtitle, c[i].subtitle);
        EXPECT_EQ(static_cast<int>(shell[i].icon), c[i].icon);
        EXPECT_FLOAT_EQ(shell[i].accent.g, c[i].accent.g);
    }
    // The result is the zero-based position in the catalogue, here 10, and -1 when no title
    // matches exactly.
    EXPECT_EQ(moduleIndexOf(L"F&B \u2014 Pesanan QR"), 10);
    EXPECT_EQ(moduleIndexOf(L"F&B - Pesanan QR"), -1);  // a hyphen is not the dash
}

TEST(ModuleCatalogue, ModuleAtClampsTheIndex) {
    EXPECT_EQ(std::wstring(moduleAt(-3).title), L"Paket & Harga");
    EXPECT_EQ(std::wstring(moduleAt(0).title), L"Paket & Harga");
    // 16 is the last valid index and 17 the first one past it. Both give the last module, as does
    // 40, while negative values give the first.
    EXPECT_EQ(std::wstring(moduleAt(16).title), L"Stok & Supplier");
    EXPECT_EQ(std::wstring(moduleAt(17).title), L"Stok & Supplier");
    EXPECT_EQ(std::wstring(moduleAt(40).title), L"Stok & Supplier");
    // The lowest int is the hard case for a clamp: negating it or subtracting from it would
    // overflow, a plain comparison does not.
    EXPECT_EQ(std::wstring(moduleAt(INT32_MIN).title), L"Paket & Harga");
}

// Builds an employee whose map holds just the named rights, set to true. A right that is not
// listed is absent from the map, not stored as false, so the checks also have to cope with missing
// keys.
Operator staffWith(std::vector<std::string> rights) {
    Operator op;
    op.role = L"pegawai";
    for (auto& r : rights) op.permissions[r] = true;
    return op;
}

TEST(ModuleCatalogue, PermissionKeysAndWhoMayChangeOrRead) {
    // An empty key means that no right is tied to the title. "Operator & Akses" and the lower-case
    // "voucher" are near misses of real titles and get "", which pins the match to the whole title
    // with its case.
    const struct {
        const wchar_t* title;
        const char* key;
    } keys[] = {
        {L"Paket & Harga", "kelola_paket"},
        {L"Kategori Unit", "kelola_paket"},
        {L"Voucher", "kelola_voucher"},
        {L"F&B \u2014 Pesanan QR", "kelola_fnb"},
        {L"Member & Saldo", "kelola_member"},
        {L"Pelanggan", "verifikasi_hapus_pelanggan"},
        {L"Booking", "batalkan_booking"},
        {L"Pengeluaran", "kas_keluar"},
        {L"Unit Sewa", "hapus_unit_sewa"},
        {L"Log Aktivitas", "lihat_log_aktivitas"},
        {L"Operator", "admin"},
        {L"Operator & Akses", ""},
        {L"Loyalitas & Poin", ""},
        {L"Chat Pelanggan", ""},
        {L"Notifikasi", ""},
        {L"Tuya \u2014 Perangkat", "admin"},
        {L"Chat TV", ""},
        {L"Stok & Supplier", ""},
        {L"voucher", ""},
    };
    for (const auto& k : keys) EXPECT_EQ(permissionKeyForModule(k.title), k.key) << toUtf8(k.title);

    // The owner is given no rights at all, so what it may do below follows from the role alone.
    Operator owner;
    owner.role = L"admin";
    const Operator packages = staffWith({"kelola_paket"});
    const Operator nobody = staffWith({});
    // Accounts, roles and passwords are the owner's alone, whatever an employee holds.
    EXPECT_TRUE(moduleEditAllowed(owner, L"Operator"));
    EXPECT_FALSE(moduleEditAllowed(packages, L"Operator"));
    // The right held is the very key that the table above gives for this title; with an empty map
    // the same call is refused.
    EXPECT_TRUE(moduleEditAllowed(packages, L"Paket & Harga"));
    EXPECT_FALSE(moduleEditAllowed(nobody, L"Paket & Harga"));
    EXPECT_FALSE(moduleEditAllowed(nobody, L"F&B \u2014 Pesanan QR"));
    EXPECT_TRUE(moduleEditAllowed(staffWith({"kelola_fnb"}), L"F&B \u2014 Pesanan QR"));
    // This title has an empty key, so an employee without any right passes.
    EXPECT_TRUE(moduleEditAllowed(nobody, L"Notifikasi"));
    // Plug keys and cloud credentials: the administrator only, whatever the map says.
    EXPECT_TRUE(moduleEditAllowed(owner, L"Tuya \u2014 Perangkat"));
    EXPECT_FALSE(moduleEditAllowed(nobody, L"Tuya \u2014 Perangkat"));
    EXPECT_FALSE(moduleEditAllowed(packages, L"Tuya \u2014 Perangkat"));
    // The activity log is read only with its right.
    EXPECT_FALSE(moduleViewAllowed(nobody, L"Log Aktivitas"));
    EXPECT_TRUE(moduleViewAllowed(staffWith({"lihat_log_aktivitas"}), L"Log Aktivitas"));
    EXPECT_TRUE(moduleViewAllowed(owner, L"Log Aktivitas"));
    // This title does have a permission key, but lacking it does not stop reading. The key counts
    // for changes, while the log above is restricted for viewing too.
    EXPECT_TRUE(moduleViewAllowed(nobody, L"Pelanggan"));
}

TEST(ModuleCatalogue, JsonTextReadsEachKind) {
    const JsonValue item = JsonValue::parse(
        R"({"s":"0","f":2.9,"n":-1234567,"t":true,"no":false,"z":null,"a":[1],"o":{},"big":1e30,"u":"Kota \u00e9"})");
    const struct {
        const char* key;
        // Held as std::wstring because one expected value is built at run time by formatInt.
        std::wstring want;
    } cases[] = {
        {"s", L"0"},         {"f", L"2"},      {"n", L"-1.234.567"}, {"t", L"ya"},  {"no", L"tidak"},
        {"z", L""},          {"a", L""},       {"o", L""},           {"missing", L""}, {"", L""},
        {"big", formatInt(INT64_MAX)},         {"u", L"Kota \u00e9"},
    };
    // Numbers lose their fraction (2.9 gives 2) and are grouped with dots. 1e30 does not fit 64
    // bits and stops at INT64_MAX. Null, arrays, objects and missing keys give empty text, while
    // the string "0" stays "0".
    for (const auto& c : cases) EXPECT_EQ(jsonText(item, c.key), c.want) << c.key;
    // A null key is allowed and reads like a missing one.
    EXPECT_EQ(jsonText(item, nullptr), L"");
    EXPECT_EQ(jsonText(JsonValue::parse("[1,2]"), "s"), L"");
}

TEST(ModuleCatalogue, FirstTextMemberSkipsNumbersZerosAndBlanks) {
    // Passes over the number 5, the string "0" and the empty string, then stops at "Bandung" and
    // never gets to "Solo". The keys are also in alphabetical order, so the result is the same
    // whether members are visited as written or sorted.
    EXPECT_EQ(firstTextMember(JsonValue::parse(R"({"a":5,"b":"0","c":"","d":"Bandung","e":"Solo"})")), L"Bandung");
    // Just the exact string "0" counts as zero; "00" is ordinary text. The boolean before it is
    // skipped like a number.
    EXPECT_EQ(firstTextMember(JsonValue::parse(R"({"a":true,"b":"00"})")), L"00");
    EXPECT_EQ(firstTextMember(JsonValue::parse(R"({"a":1,"b":"0"})")), L"");
    // A root that is not an object has no members, so an array or a bare string gives empty text
    // even though it contains a word.
    EXPECT_EQ(firstTextMember(JsonValue::parse(R"(["Bandung"])")), L"");
    EXPECT_EQ(firstTextMember(JsonValue::parse(R"("Bandung")")), L"");
}

} // namespace
