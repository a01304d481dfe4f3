// The voucher check of the start dialog: the typed code matched against the list, and the
// line saying what the voucher does to the rental. The dialog never refuses a start over a
// voucher; the service has the last word on it.
#include <algorithm>
#include <cwctype>

#include "foundation/format.h"
#include "tv/saturating_math.h"
#include "tv/tv_screen.h"

std::wstring normalizeVoucherCode(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    std::wstring out = text.substr(begin, end - begin);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

const TvVoucher* TvScreen::findVoucher(const std::wstring& typed) const {
    const std::wstring code = normalizeVoucherCode(typed);
    if (code.empty()) return nullptr;
    for (const TvVoucher& v : vouchers)
        if (normalizeVoucherCode(v.kode) == code) return &v;
    return nullptr;
}

std::wstring TvScreen::voucherEffect(const TvVoucher& v, int64_t price, bool& valid) const {
    if (!v.aktif) {
        valid = false;
        return L"Voucher sedang nonaktif.";
    }
    // A quota of 0 or less has no limit.
    if (v.kuota >= 1 && v.terpakai >= v.kuota) {
        valid = false;
        return L"Kuota voucher sudah habis.";
    }
    valid = true;
    const auto pay = [&](int64_t payable) {
        return price >= 1 ? L" \u2022 Bayar: " + formatRupiah(payable) : std::wstring();
    };
    std::wstring text;
    if (v.tipe == L"diskon_nominal") {
        text = L"Potong Tagihan " + formatRupiah(v.nilai) + pay(std::max<int64_t>(0, saturatingSub(price, v.nilai)));
    } else if (v.tipe == L"diskon_persen") {
        int64_t q = std::min<int64_t>(v.nilai, 100);
        if (q < 1) q = 0;
        const int64_t cut = saturatingMul(price, q) / 100;
        text = L"Diskon " + std::to_wstring(v.nilai) + L"%" + pay(std::max<int64_t>(0, saturatingSub(price, cut)));
    } else if (v.tipe == L"saldo_waktu_menit") {
        text = L"Penambahan Waktu +" + std::to_wstring(v.nilai) + L" menit bermain";
    } else if (v.tipe == L"bermain_gratis") {
        text = L"Bermain GRATIS (Rp 0)";
        if (v.nilai >= 1) text += L" \u2022 " + std::to_wstring(v.nilai) + L" menit";
    } else {
        text = L"Voucher aktif (" + v.tipe + L")";
    }
    if (!v.keterangan.empty()) text += L" \u2014 " + v.keterangan;
    return text;
}
