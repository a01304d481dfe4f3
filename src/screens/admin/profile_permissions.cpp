/*
 * Builds the editor's map of operator permissions from one constant table and turns it back into a
 * save body. A map starts from the table's defaults or from an operator's own values, and a
 * service reply may then be laid over it. Apart from the reply, the loops run over the table, so a
 * new row reaches the defaults, the editor and the save body without further code.
 */
#include "screens/admin/profile_permissions.h"

namespace {

// Only kas_keluar and tutup_shift start as true. A row beyond kPermissionCount does not compile,
// but a missing one leaves a zeroed entry with a null key, so change the count and the rows
// together.
const PermissionDef kTable[kPermissionCount] = {
    {"kelola_paket", L"Kelola Paket & Kategori", L"Tambah, ubah, dan hapus paket sewa beserta kategori unit.", false},
    {"kelola_fnb", L"Kelola Menu F&B", L"Tambah, ubah, dan hapus katalog menu makanan & minuman.", false},
    {"kelola_member", L"Kelola Member & Saldo", L"Jadikan member, top up, dan koreksi saldo waktu pelanggan.", false},
    {"verifikasi_hapus_pelanggan", L"Verifikasi & Hapus Pelanggan", L"Ubah status verifikasi dan hapus data pelanggan.",
     false},
    {"kelola_loyalty", L"Kelola Poin & Hadiah Loyalty",
     L"Atur poin loyalty, katalog hadiah, dan proses penukaran poin.", false},
    {"kelola_unit_tv", L"Kelola Unit TV", L"Tambah, ubah, dan hapus unit TV di Kontrol TV.", false},
    {"kontrol_manual_tv", L"Nyalakan / Matikan TV Manual",
     L"Tombol petir di Kontrol TV: hidup/matikan colokan TV tanpa memulai paket sewa.", false},
    {"hapus_unit_sewa", L"Hapus Unit Sewa (GameKoper)", L"Menghapus unit sewa bawa pulang.", false},
    {"batalkan_booking", L"Ubah / Batalkan Booking", L"Mengubah status atau membatalkan booking pelanggan.", false},
    {"kas_keluar", L"Catat & Hapus Kas Keluar", L"Mencatat dan menghapus pengeluaran operasional harian.", true},
    {"tutup_shift", L"Tutup Shift Kasir", L"Menutup shift kerja dan menyimpan rekap kas.", true},
    {"hapus_riwayat", L"Hapus Riwayat Transaksi", L"Menghapus permanen baris riwayat transaksi selesai.", false},
    {"kelola_voucher", L"Kelola Voucher Promo", L"Tambah, ubah, dan hapus kode voucher diskon.", false},
    {"lihat_log_aktivitas", L"Lihat Log Aktivitas", L"Membuka dan memantau jejak aktivitas semua pengguna.", false},
};

} // namespace

const PermissionDef* permissionTable() { return kTable; }

PermissionMap defaultPermissionEditor() {
    PermissionMap editor;
    for (const PermissionDef& d : kTable) editor[d.key] = d.employeeDefault;
    return editor;
}

PermissionMap permissionEditorFor(const PermissionMap& operatorPermissions) {
    PermissionMap editor;
    for (const PermissionDef& d : kTable) {
        auto it = operatorPermissions.find(d.key);
        editor[d.key] = it != operatorPermissions.end() ? it->second : d.employeeDefault;
    }
    return editor;
}

// Keys the reply leaves out keep their value. A key outside the table is stored in the editor too,
// but permissionSaveBody reads only table keys, so it goes no further.
void applyPermissionReply(PermissionMap& editor, const JsonValue& permissions) {
    if (!permissions.isObject()) return;
    for (const JsonMember& m : permissions.members) editor[m.first.str()] = m.second.asBool(false);
}

JsonValue permissionSaveBody(PermissionMap& editor) {
    JsonValue body = JsonValue::makeObject();
    for (const PermissionDef& d : kTable) body.set(d.key, JsonValue(editor[d.key]));
    return body;
}
