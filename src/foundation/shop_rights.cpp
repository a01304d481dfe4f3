/*
 * Answers permission questions from one constant table that maps an action to a right key and to
 * the tail of a refusal sentence. The row is found by linear search; rightOf reduces it to the
 * key, and mayDo tests that key against the operator. refusalText reads the same row but does not
 * look at the operator, so it words a refusal even for an action that is allowed.
 */
#include "foundation/shop_rights.h"

#include <string_view>

namespace {

struct RightRow {
    ShopAction action;
    const char* right;
    const wchar_t* what;  // completes "Anda tidak punya izin ..."
};

// Row order is free because lookup goes by action; if an action had two rows, the first would win.
// Each text brings its own full stop, since refusalText adds nothing after it.
const RightRow kRights[] = {
    {ShopAction::RentalStart, "", L"memulai sewa."},
    {ShopAction::RentalExtend, "", L"menambah waktu sewa."},
    {ShopAction::RentalPauseResume, "", L"menjeda atau melanjutkan sewa."},
    {ShopAction::RentalFinish, "", L"menyelesaikan sewa."},
    {ShopAction::RentalMove, "", L"memindah sesi."},
    {ShopAction::UnitFnbOrder, "", L"mencatat pesanan F&B."},
    {ShopAction::UnitManage, "kelola_unit_tv", L"mengelola unit TV."},
    {ShopAction::PlugSwitchManual, "kontrol_manual_tv",
     L"menyalakan/mematikan TV manual. Minta admin mengaktifkannya di Pengaturan Pegawai."},
    {ShopAction::TuyaManage, "admin", L"mengelola perangkat Tuya (khusus admin)."},
    {ShopAction::PackageManage, "kelola_paket", L"mengelola paket & kategori."},
    {ShopAction::FnbMenuManage, "kelola_fnb", L"mengelola menu F&B."},
    {ShopAction::VoucherManage, "kelola_voucher", L"mengelola voucher promo."},
    {ShopAction::MemberManage, "kelola_member", L"mengelola member & saldo."},
    {ShopAction::CustomerVerify, "verifikasi_hapus_pelanggan", L"memverifikasi atau menghapus pelanggan."},
    {ShopAction::LoyaltyManage, "kelola_loyalty", L"mengelola poin & hadiah loyalty."},
    {ShopAction::BookingChange, "batalkan_booking", L"mengubah atau membatalkan booking."},
    {ShopAction::RentalUnitDelete, "hapus_unit_sewa", L"mengelola unit sewa."},
    {ShopAction::CashOut, "kas_keluar", L"mencatat atau menghapus kas keluar."},
    {ShopAction::ShiftClose, "tutup_shift", L"menutup shift."},
    {ShopAction::HistoryDelete, "hapus_riwayat", L"menghapus riwayat transaksi."},
    {ShopAction::ActivityLogView, "lihat_log_aktivitas", L"melihat log aktivitas."},
    {ShopAction::OperatorManage, "admin", L"mengelola operator (khusus admin)."},
};

// Null means that the action has no row, and both callers supply a fallback for it. A found
// pointer stays valid, because the table is static.
const RightRow* rowOf(ShopAction action) {
    for (const RightRow& r : kRights)
        if (r.action == action) return &r;
    return nullptr;
}

} // namespace

const char* rightOf(ShopAction action) {
    const RightRow* r = rowOf(action);
    // An action missing from the table is treated as the owner's alone, never as free.
    return r ? r->right : "admin";
}

// The two special keys are settled before hasPermission is asked. PackageManage, for example,
// yields "kelola_paket", passes both tests and depends on the operator's own rights.
bool mayDo(const Operator& op, ShopAction action) {
    const std::string_view right = rightOf(action);
    if (right.empty()) return true;
    if (right == "admin") return op.isAdmin();
    // The view covers a whole string literal, so data() is null-terminated here.
    return op.hasPermission(right.data());
}

std::wstring refusalText(ShopAction action) {
    const RightRow* r = rowOf(action);
    return std::wstring(L"Anda tidak punya izin ") + (r ? r->what : L"melakukan ini.");
}
