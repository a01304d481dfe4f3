#include "app/module_catalog.h"

namespace {

struct Row {
    const wchar_t* title;
    const wchar_t* subtitle;
    IconId icon;
    uint32_t accent;
};

// index: title, subtitle, icon, accent colour
constexpr Row kRows[] = {
    {L"Paket & Harga", L"Daftar paket sewa per kategori", IconTag, 0x6C63F2},
    {L"Kategori Unit", L"Kategori + tarif open billing", IconBox, 0x6C63F2},
    {L"Voucher", L"Kode promo, tambah waktu & main gratis", IconTag, 0x35B37A},
    {L"Pelanggan", L"Data pelanggan & kontak", IconPerson, 0x2AA79B},
    {L"Booking", L"Booking unit, GameKoper & DP", IconClock, 0xC79A46},
    {L"Member & Saldo", L"Saldo waktu & status member", IconPerson, 0x35B37A},
    {L"Loyalitas & Poin", L"Member loyalty, katalog hadiah & poin", IconBolt, 0x6C63F2},
    {L"Chat Pelanggan", L"Percakapan dengan pelanggan", IconBell, 0x2AA79B},
    {L"Notifikasi", L"Semua pemberitahuan", IconBell, 0xC79A46},
    {L"Operator", L"Akun kasir & admin", IconPerson, 0x6C63F2},
    {L"F&B \u2014 Pesanan QR", L"Pesanan dari QR meja", IconBurger, 0x35B37A},
    {L"Tuya \u2014 Perangkat", L"Smart Plug IoT & pengaturan Tuya Cloud", IconBolt, 0xC79A46},
    {L"Pengeluaran", L"Catat kas keluar & biaya operasional", IconMoney, 0xE05A5A},
    {L"Unit Sewa", L"Inventaris unit GameKoper / konsol sewa bawa pulang", IconBox, 0x2AA79B},
    {L"Log Aktivitas", L"Riwayat aktivitas kasir, admin & sistem", IconDocument, 0x6C63F2},
    {L"Chat TV", L"Pesan langsung dari layar TV pelanggan (QR Scan TV)", IconTv, 0x2AA79B},
    {L"Stok & Supplier", L"Stok opname, supplier, purchase order & low stock", IconBox, 0x35B37A},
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
