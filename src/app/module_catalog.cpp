#include "app/module_catalog.h"

namespace {

struct Row {
    const wchar_t* title;
    const wchar_t* subtitle;
    int icon;
    uint32_t accent;
};

// index: title, subtitle, icon, accent colour
constexpr Row kRows[] = {
    {L"Paket & Harga", L"Daftar paket sewa per kategori", 1, 0x6C63F2},
    {L"Kategori Unit", L"Kategori + tarif open billing", 21, 0x6C63F2},
    {L"Voucher", L"Kode promo, tambah waktu & main gratis", 1, 0x35B37A},
    {L"Pelanggan", L"Data pelanggan & kontak", 10, 0x2AA79B},
    {L"Booking", L"Booking unit, GameKoper & DP", 5, 0xC79A46},
    {L"Member & Saldo", L"Saldo waktu & status member", 10, 0x35B37A},
    {L"Loyalitas & Poin", L"Member loyalty, katalog hadiah & poin", 19, 0x6C63F2},
    {L"Chat Pelanggan", L"Percakapan dengan pelanggan", 7, 0x2AA79B},
    {L"Notifikasi", L"Semua pemberitahuan", 7, 0xC79A46},
    {L"Operator", L"Akun kasir & admin", 10, 0x6C63F2},
    {L"F&B \u2014 Pesanan QR", L"Pesanan dari QR meja", 2, 0x35B37A},
    {L"Tuya \u2014 Perangkat", L"Smart Plug IoT & pengaturan Tuya Cloud", 19, 0xC79A46},
    {L"Pengeluaran", L"Catat kas keluar & biaya operasional", 20, 0xE05A5A},
    {L"Unit Sewa", L"Inventaris unit GameKoper / konsol sewa bawa pulang", 21, 0x2AA79B},
    {L"Log Aktivitas", L"Riwayat aktivitas kasir, admin & sistem", 3, 0x6C63F2},
    {L"Chat TV", L"Pesan langsung dari layar TV pelanggan (QR Scan TV)", 0, 0x2AA79B},
    {L"Stok & Supplier", L"Stok opname, supplier, purchase order & low stock", 21, 0x35B37A},
};

} // namespace

const std::vector<ModuleDef>& moduleCatalog() {
    static const std::vector<ModuleDef> catalog = [] {
        std::vector<ModuleDef> out;
        for (const Row& r : kRows) {
            ModuleDef d;
            d.title = r.title;
            d.subtitle = r.subtitle;
            d.icon = r.icon;
            d.accent = Color::fromRgb(r.accent, 1.0f);
            out.push_back(std::move(d));
        }
        return out;
    }();
    return catalog;
}

int moduleIndexOf(const std::wstring& title) {
    const auto& c = moduleCatalog();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].title == title) return static_cast<int>(i);
    return -1;
}
