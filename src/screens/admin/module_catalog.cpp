/*
 * Builds a fixed table that describes administration modules as plain data, then answers questions
 * about it. buildCatalog passes literal texts through make into ModuleDef records; moduleCatalog
 * runs it once and hands out the same list, which moduleAt and registerModuleCatalog read by
 * position. A module's title doubles as its key for rights: moduleAction maps it to a ShopAction,
 * and the permission functions build on that answer, so a title must be spelled identically in
 * both places. The remaining functions turn JSON members into display or form text;
 * numberMemberText falls back on jsonText for values it can't write as a whole number.
 */
#include "screens/admin/module_catalog.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "app/module_catalog.h"
#include "foundation/format.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"

namespace {

// Aggregate helpers keep each record of the table on a few lines.
struct Params {
    // How many leading slots are in use, at most 3. The slots after it are only padding and are
    // not copied into the ModuleDef.
    int count;
    const char* keys[3];
    const char* values[3];
};
// keys[i] and labels[i] belong together, so a new extra needs an entry at the same position in
// both arrays and a higher count.
struct Extras {
    int count;
    const char* keys[3];
    const wchar_t* labels[3];
};
// The table fills this by position: create, update, whether the id goes in the query, then delete.
// Swapping two of the strings still compiles, so check the order when editing an entry.
struct Actions {
    const char* create;
    const char* update;
    bool idInQuery;
    const char* remove;
};
// The last two members have defaults, so a text row stops after its kind and an optional number
// row stops after its number kind.
struct Field {
    const wchar_t* label;
    const char* key;
    FieldKind kind;
    NumberKind number = NumberKind::Quantity;
    bool required = false;
};

// Copies one table row into a ModuleDef. Texts are kept as pointers, not copied, so the arguments
// must outlive the catalogue; string literals do. The record starts from ModuleDef's defaults,
// which is why unused slots hold "" without being cleared here.
ModuleDef make(const wchar_t* title, const wchar_t* subtitle, int icon, uint32_t accent, const char* endpoint,
               Params params, const char* listKey, const char* titleKey, const char* subtitleKey,
               const char* amountKey, const char* statusKey, Extras extras, Actions actions,
               std::initializer_list<Field> fields) {
    ModuleDef d;
    d.title = title;
    d.subtitle = subtitle;
    d.icon = icon;
    d.accent = Color::fromRgb(accent, 1.0f);
    d.endpoint = endpoint;
    d.paramCount = params.count;
    // The count is trusted here and in the loop over the extras below: both sides have exactly
    // three slots, so a count above 3 would read and write past the arrays.
    for (int i = 0; i < params.count; ++i) {
        d.paramKeys[i] = params.keys[i];
        d.paramValues[i] = params.values[i];
    }
    d.listKey = listKey;
    d.titleKey = titleKey;
    d.subtitleKey = subtitleKey;
    d.amountKey = amountKey;
    d.statusKey = statusKey;
    d.extraCount = extras.count;
    for (int i = 0; i < extras.count; ++i) {
        d.extraKeys[i] = extras.keys[i];
        d.extraLabels[i] = extras.labels[i];
    }
    d.createAction = actions.create;
    d.updateAction = actions.update;
    d.idInQuery = actions.idInQuery;
    d.deleteAction = actions.remove;
    int n = 0;
    for (const Field& f : fields) {
        // ModuleDef has six field slots. A seventh row in the table would be dropped silently, so
        // a longer form needs larger arrays in ModuleDef and a new limit here and in
        // fieldNumberKind.
        if (n == 6) break;
        d.fieldLabels[n] = f.label;
        d.fieldKeys[n] = f.key;
        d.fieldKinds[n] = f.kind;
        d.numberKinds[n] = f.number;
        d.numberRequired[n] = f.required;
        ++n;
    }
    // Set from the rows actually copied rather than from the list's size, so it can't exceed 6.
    d.fieldCount = n;
    return d;
}

constexpr Params kNoParams{0, {"", "", ""}, {"", "", ""}};
constexpr Extras kNoExtras{0, {"", "", ""}, {L"", L"", L""}};
// With both the create and delete actions empty, a module offers neither a form nor deletion.
// Entries that use it pass an empty field list as well.
constexpr Actions kReadOnly{"", "", false, ""};

// The position of a push_back is the module's index, as the number above it says, so inserting in
// the middle shifts every later module. Endpoints are not unique: indexes 3 and 5 share
// pelanggan.php, and 4 and 13 share booking.php, with different parameters, keys or actions. Index
// 0 leaves its update action empty, so "save" serves both adding and editing, while index 3 names
// "create" and "update" and sends the id in the query.
std::vector<ModuleDef> buildCatalog() {
    // Short aliases keep a field row on one line.
    const FieldKind T = FieldText, N = FieldNumber, P = FieldPassword;
    const NumberKind Rp = NumberKind::Rupiah, Min = NumberKind::Minutes, Qty = NumberKind::Quantity,
                     Signed = NumberKind::SignedCount, Id = NumberKind::Id;
    // Stands for `true` in the last column of a field row, where a bare bool would not show that
    // it means required.
    const bool must = true;
    std::vector<ModuleDef> c;
    // Only reserves room; it doesn't enforce the count. Adding or removing an entry means changing
    // kModuleCount by hand.
    c.reserve(kModuleCount);
    // 0
    c.push_back(make(L"Paket & Harga", L"Daftar paket sewa per kategori", IconTag, 0x6C63F2, "paket.php", kNoParams,
                     "", "nama_paket", "kategori_nama", "harga", "", {1, {"durasi_menit", "", ""}, {L"menit", L"", L""}},
                     {"save", "", false, "delete"},
                     {{L"Nama paket", "nama_paket", T},
                      {L"Harga (Rp)", "harga", N, Rp, must},
                      {L"Durasi (menit)", "durasi_menit", N, Min, must},
                      {L"Kategori ID", "kategori_id", N, Id}}));
    // 1
    c.push_back(make(L"Kategori Unit", L"Kategori + tarif open billing", IconBox, 0x6C63F2, "kategori.php",
                     kNoParams, "", "nama_kategori", "", "tarif_open_per_menit", "",
                     {2, {"jumlah_paket", "jumlah_unit", ""}, {L"paket", L"unit", L""}}, {"save", "", false, "delete"},
                     {{L"Nama kategori", "nama_kategori", T},
                      {L"Tarif open / menit (Rp)", "tarif_open_per_menit", N, Rp, must},
                      {L"Urutan tampil (kecil = atas)", "urutan", N, Signed}}));
    // 2
    c.push_back(make(L"Voucher", L"Kode promo, tambah waktu & main gratis", IconTag, 0x35B37A, "voucher.php",
                     kNoParams, "", "kode", "tipe", "nilai", "is_active", kNoExtras, {"save", "", false, "delete"},
                     {{L"Kode", "kode", T},
                      {L"Kegunaan Voucher", "tipe", T},
                      {L"Nilai (Rp / % / Menit)", "nilai", N, Rp, must},
                      {L"Kuota (0 = bebas)", "kuota", N, Qty},
                      {L"Keterangan (opsional)", "keterangan", T}}));
    // 3
    c.push_back(make(L"Pelanggan", L"Data pelanggan & kontak", IconPerson, 0x2AA79B, "pelanggan.php",
                     {1, {"limit", "", ""}, {"50", "", ""}}, "items", "nama_lengkap", "no_whatsapp", "",
                     "status_verifikasi", {1, {"kota", "", ""}, {L"kota", L"", L""}},
                     {"create", "update", true, "delete"},
                     {{L"Nama lengkap", "nama_lengkap", T},
                      {L"WhatsApp", "no_whatsapp", T},
                      {L"Email", "email", T},
                      {L"Kota", "kota", T},
                      {L"Alamat lengkap", "alamat_lengkap", T}}));
    // 4
    c.push_back(make(L"Booking", L"Booking unit, GameKoper & DP", IconClock, 0xC79A46, "booking.php", kNoParams, "",
                     "nama_penyewa", "no_booking", "total_bayar", "status",
                     {2, {"tanggal_mulai", "tipe_booking", ""}, {L"mulai", L"tipe", L""}}, {"create", "", false, ""},
                     {{L"Nama penyewa", "nama_penyewa", T},
                      {L"WhatsApp penyewa", "no_wa_penyewa", T},
                      {L"Tipe (di_tempat / gamekoper)", "tipe_booking", T},
                      {L"Tanggal mulai (YYYY-MM-DD HH:MM)", "tanggal_mulai", T},
                      {L"Durasi (jam/hari)", "durasi", N, Qty},
                      {L"Total harga (Rp)", "total_harga", N, Rp}}));
    // 5
    c.push_back(make(L"Member & Saldo", L"Saldo waktu & status member", IconPerson, 0x35B37A, "pelanggan.php",
                     {1, {"limit", "", ""}, {"50", "", ""}}, "items", "nama_lengkap", "no_whatsapp", "", "is_member",
                     {1, {"saldo_waktu_detik", "", ""}, {L"saldo", L"", L""}}, {"create_member", "", false, ""},
                     {{L"Nama lengkap", "nama_lengkap", T},
                      {L"No. WhatsApp (sinkron RILO Rental)", "no_whatsapp", T},
                      {L"Saldo waktu awal (menit, opsional)", "saldo_menit", N, Min},
                      {L"Poin awal (opsional, 0 = bonus daftar)", "poin_awal", N, Qty}}));
    // 6
    c.push_back(make(L"Loyalitas & Poin", L"Member loyalty, katalog hadiah & poin", IconBolt, 0x6C63F2, "loyalty.php",
                     {1, {"action", "", ""}, {"members", "", ""}}, "items", "nama_lengkap", "no_whatsapp", "", "",
                     {1, {"poin", "", ""}, {L"poin", L"", L""}}, kReadOnly, {}));
    // 7
    c.push_back(make(L"Chat Pelanggan", L"Percakapan dengan pelanggan", IconBell, 0x2AA79B, "chat.php",
                     {1, {"action", "", ""}, {"threads", "", ""}}, "", "nama_lengkap", "last_message", "", "",
                     {1, {"unread", "", ""}, {L"belum dibaca", L"", L""}}, kReadOnly, {}));
    // 8
    c.push_back(make(L"Notifikasi", L"Semua pemberitahuan", IconBell, 0xC79A46, "notifications.php", kNoParams,
                     "items", "judul", "pesan", "", "tipe", {1, {"is_read", "", ""}, {L"terbaca", L"", L""}},
                     kReadOnly, {}));
    // 9
    c.push_back(make(L"Operator", L"Akun kasir & admin", IconPerson, 0x6C63F2, "pegawai.php", kNoParams, "items",
                     "nama_operator", "username", "", "role", {1, {"is_active", "", ""}, {L"aktif", L"", L""}},
                     {"create", "edit", true, "hapus"},
                     {{L"Nama operator", "nama_operator", T},
                      {L"Username", "username", T},
                      {L"Password (kosong = tetap)", "password", P},
                      {L"Role (admin/pegawai)", "role", T}}));
    // 10
    c.push_back(make(L"F&B \u2014 Pesanan QR", L"Pesanan dari QR meja", IconBurger, 0x35B37A, "fnb.php",
                     {1, {"action", "", ""}, {"qr_orders", "", ""}}, "", "nama_pemesan", "nama_barang", "total_harga",
                     "status", {1, {"meja", "", ""}, {L"meja", L"", L""}}, kReadOnly, {}));
    // 11
    c.push_back(make(L"Tuya \u2014 Perangkat", L"Smart Plug IoT & pengaturan Tuya Cloud", IconBolt, 0xC79A46,
                     "tuya.php", kNoParams, "", "nama_device", "tv_nama", "", "",
                     {2, {"online", "last_state", ""}, {L"online", L"status", L""}}, {"save", "save", false, "delete"},
                     {{L"Nama colokan", "nama", T},
                      {L"Device ID Tuya", "device_id", T},
                      {L"IP Address lokal", "ip_address", T},
                      {L"Local Key", "local_key", P},
                      {L"ID Unit TV (0 = tidak terhubung)", "tv_id", N, Id},
                      {L"Versi protokol (3.3 / 3.4)", "version", T}}));
    // 12
    c.push_back(make(L"Pengeluaran", L"Catat kas keluar & biaya operasional", IconMoney, 0xE05A5A, "pengeluaran.php",
                     {1, {"action", "", ""}, {"list", "", ""}}, "", "keterangan", "kategori", "nominal", "",
                     {1, {"tanggal", "", ""}, {L"tgl", L"", L""}}, {"save", "", false, "delete"},
                     {{L"Kategori (Listrik/Gaji/Internet/Lainnya)", "kategori", T},
                      {L"Keterangan", "keterangan", T},
                      {L"Nominal (Rp)", "nominal", N, Rp, must},
                      {L"Tanggal (YYYY-MM-DD, kosong = hari ini)", "tanggal", T}}));
    // 13
    c.push_back(make(L"Unit Sewa", L"Inventaris unit GameKoper / konsol sewa bawa pulang", IconBox, 0x2AA79B,
                     "booking.php", {1, {"units", "", ""}, {"1", "", ""}}, "", "nomor_unit", "tipe_unit",
                     "harga_sewa_per_hari", "status",
                     {2, {"kondisi", "harga_sewa_per_jam", ""}, {L"kondisi", L"per jam", L""}},
                     {"unit_create", "unit_update", true, "unit_delete"},
                     {{L"Nomor / kode unit", "nomor_unit", T},
                      {L"Tipe unit (PS4 / PS5 / GameKoper)", "tipe_unit", T},
                      {L"Kondisi (baik / rusak_ringan / maintenance)", "kondisi", T},
                      {L"Harga sewa per hari (Rp)", "harga_sewa_per_hari", N, Rp},
                      {L"Harga sewa per jam (Rp)", "harga_sewa_per_jam", N, Rp},
                      {L"Deposit default (Rp)", "deposit_default", N, Rp}}));
    // 14
    c.push_back(make(L"Log Aktivitas", L"Riwayat aktivitas kasir, admin & sistem", IconDocument, 0x6C63F2,
                     "aktivitas.php", {2, {"action", "limit", ""}, {"list", "80", ""}}, "", "keterangan", "nama_user",
                     "", "modul", {2, {"aksi", "waktu", ""}, {L"aksi", L"waktu", L""}}, kReadOnly, {}));
    // 15
    c.push_back(make(L"Chat TV", L"Pesan langsung dari layar TV pelanggan (QR Scan TV)", IconTv, 0x2AA79B,
                     "scan_tv.php", {1, {"action", "", ""}, {"threads", "", ""}}, "", "tv_nama", "last_message", "", "",
                     {1, {"unread", "", ""}, {L"belum dibaca", L"", L""}}, kReadOnly, {}));
    // 16
    c.push_back(make(L"Stok & Supplier", L"Stok opname, supplier, purchase order & low stock", IconBox, 0x35B37A,
                     "stock.php", {1, {"action", "", ""}, {"overview", "", ""}}, "", "nama", "", "", "", kNoExtras,
                     kReadOnly, {}));
    (void)N;
    (void)P;
    (void)Qty;
    return c;
}

} // namespace

const std::vector<ModuleDef>& moduleCatalog() {
    // A local static is initialised once, even if threads make the first call together, and the
    // list is const afterwards. References to its entries therefore stay valid until the program's
    // static objects are destroyed.
    static const std::vector<ModuleDef> catalog = buildCatalog();
    return catalog;
}

// With seventeen entries, -1 gives entry 0 and 20 gives entry 16. Clamping relies on the catalogue
// not being empty, since front() and back() need an element.
const ModuleDef& moduleAt(int index) {
    const auto& c = moduleCatalog();
    if (index < 0) return c.front();
    // The size is cast to int so the comparison stays signed.
    if (index >= static_cast<int>(c.size())) return c.back();
    return c[static_cast<size_t>(index)];
}

// Entries are handed over in catalogue order, so a position in the shell's list is also the index
// that moduleAt expects.
void registerModuleCatalog() {
    std::vector<ShellModule> entries;
    for (const ModuleDef& m : moduleCatalog())
        entries.push_back({m.title, m.subtitle, static_cast<IconId>(m.icon), m.accent});
    setShellModules(std::move(entries));
}

// Scans the pairs for an exact, case-sensitive match. `action` is written only when the result is
// true, so callers must test the result before reading it. Five catalogue titles have no pair:
// Loyalitas & Poin, Chat Pelanggan, Notifikasi, Chat TV and Stok & Supplier. Renaming a module in
// buildCatalog means renaming it here too, because an unlisted title counts as ungated.
bool moduleAction(const std::wstring& title, ShopAction& action) {
    static const struct {
        const wchar_t* title;
        ShopAction action;
    } kActions[] = {
        {L"Paket & Harga", ShopAction::PackageManage},
        {L"Kategori Unit", ShopAction::PackageManage},
        {L"Voucher", ShopAction::VoucherManage},
        {L"F&B \u2014 Pesanan QR", ShopAction::FnbMenuManage},
        {L"Member & Saldo", ShopAction::MemberManage},
        {L"Pelanggan", ShopAction::CustomerVerify},
        {L"Booking", ShopAction::BookingChange},
        {L"Pengeluaran", ShopAction::CashOut},
        {L"Unit Sewa", ShopAction::RentalUnitDelete},
        {L"Log Aktivitas", ShopAction::ActivityLogView},
        // Operator accounts, Tuya Cloud credentials and plug keys are for the administrator.
        {L"Operator", ShopAction::OperatorManage},
        {L"Tuya \u2014 Perangkat", ShopAction::TuyaManage},
    };
    for (const auto& k : kActions)
        if (title == k.title) {
            action = k.action;
            return true;
        }
    return false;
}

std::string permissionKeyForModule(const std::wstring& title) {
    ShopAction action;
    // `action` is uninitialised until moduleAction returns true; the conditional calls rightOf
    // only in that case.
    return moduleAction(title, action) ? rightOf(action) : "";
}

bool moduleEditAllowed(const Operator& op, const std::wstring& title) {
    ShopAction action;
    // The order matters: when the title has no action, || stops before mayDo would read the unset
    // `action`.
    return !moduleAction(title, action) || mayDo(op, action);
}

bool moduleViewAllowed(const Operator& op, const std::wstring& title) {
    // Compared by title like the pairs in moduleAction, so this literal has to follow a rename of
    // the log module as well.
    if (title == L"Log Aktivitas") return mayDo(op, ShopAction::ActivityLogView);
    return true;
}

std::wstring jsonText(const JsonValue& object, const char* key) {
    // Covers modules that leave a key such as amountKey or statusKey empty: the result is blank
    // without a lookup.
    if (!key || !*key) return {};
    const JsonValue& v = object.get(key);
    switch (v.kind) {
    case JsonString:
        return v.asWString();
    case JsonNumber: {
        // Drops the fraction toward zero: 1500.9 becomes 1500 and -2.7 becomes -2.
        const double t = std::trunc(v.number);
        // Beyond the 64-bit range the value is clamped rather than converted (which would
        // be undefined).
        int64_t n;
        // NaN is the one value that differs from itself, and it would pass both range tests below,
        // so it is caught first and shown as 0. The upper literal rounds to 2^63 as a double, one
        // more than INT64_MAX, which is why that test uses >= and not >.
        if (!(t == t)) n = 0;
        else if (t >= 9223372036854775807.0) n = INT64_MAX;
        else if (t <= -9223372036854775808.0) n = INT64_MIN;
        else n = static_cast<int64_t>(t);
        return formatInt(n);
    }
    case JsonBool:
        return v.boolean ? L"ya" : L"tidak";
    default:
        return {};
    }
}

// Lets one voucher field change its kind with the type typed in the form. The search is for a
// case-sensitive substring, so a type containing "persen" gives Percent even if it also contains
// "menit", because that test comes first.
NumberKind fieldNumberKind(const ModuleDef& m, int field, const std::wstring& voucherType) {
    // Guards the six-slot arrays, not fieldCount. A slot between fieldCount and 5 passes and
    // yields its default, Quantity.
    if (field < 0 || field >= 6) return NumberKind::Quantity;
    // string_view compares the characters; == on the raw pointers would compare addresses. Both
    // the key and the endpoint must match, so a "nilai" field in another module would keep its
    // table kind.
    if (std::string_view(m.fieldKeys[field]) == "nilai" && std::string_view(m.endpoint) == "voucher.php") {
        if (voucherType.find(L"persen") != std::wstring::npos) return NumberKind::Percent;
        if (voucherType.find(L"menit") != std::wstring::npos || voucherType.find(L"gratis") != std::wstring::npos)
            return NumberKind::Minutes;
        // Also reached with an empty type, giving the same kind the table lists for this field.
        return NumberKind::Rupiah;
    }
    return m.numberKinds[field];
}

// Brings numbers and numeric strings to one double, then writes it in the field's kind if it is
// whole. The number 15000 and the string "15000.00" therefore give the same form text, while the
// string "12.50" isn't whole and stays as it is.
std::wstring numberMemberText(const JsonValue& object, const char* key, NumberKind kind) {
    if (!key || !*key) return {};
    const JsonValue& v = object.get(key);
    double number = 0;
    if (v.kind == JsonNumber) {
        number = v.number;
    } else if (v.kind == JsonString) {
        // "15000" or "15000.00", as a decimal column comes back from some services.
        const std::string_view t = v.text.view();
        // from_chars ignores the locale, so the decimal point is always a dot, and it accepts no
        // leading space or plus sign. The fixed format leaves out exponents: "1e3" stops at the
        // "e".
        const auto r = std::from_chars(t.data(), t.data() + t.size(), number, std::chars_format::fixed);
        // The whole string must have been consumed. "12abc" parses as 12 but ends early, so its
        // original text is returned instead of a shortened number.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return v.asWString();
    } else {
        return jsonText(object, key);
    }
    const double limit = 9007199254740992.0;  // 2^53: whole and exact below it
    // The strict limits keep the cast exact and in range. They also turn away infinity, which
    // equals its own truncation, and NaN fails the first comparison; from_chars can produce both
    // from the strings "inf" and "nan".
    if (number == std::trunc(number) && number > -limit && number < limit)
        return numberFieldText(kind, static_cast<int64_t>(number));
    return jsonText(object, key);
}

// Finds a readable text for a record without knowing its keys, so the result depends on the order
// of the members. For {"id": 7, "aktif": "0", "kode": "A1"} it skips the number and the "0" and
// returns "A1".
std::wstring firstTextMember(const JsonValue& object) {
    // Anything that is not an object has no members to search and gives an empty text.
    if (!object.isObject()) return {};
    for (const JsonMember& m : object.members) {
        if (!m.second.isString()) continue;
        if (m.second.text.empty() || m.second.text == "0") continue;
        return m.second.asWString();
    }
    return {};
}
