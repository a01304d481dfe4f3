/*
 * Turns each item of the history reply into the flat row the page shows, then filters and sums
 * those rows. The reply item is read once: the kind is settled first, then the amount and payment
 * fields, and last the two text lines, whose source keys depend on the kind. After that the row
 * filter and the summary work on the finished row alone, and the demo rows enter at that same
 * point without passing through JSON. Nothing here keeps state between calls.
 */
#include "screens/sales/riwayat_item.h"

#include <algorithm>
#include <limits>

#include "foundation/format.h"
#include "foundation/utf.h"

namespace {

// Amounts and minutes from the reply pass through here, so a negative value becomes 0 and the row
// keeps its promise of never being negative.
int64_t positiveOrZero(int64_t v) { return v > 0 ? v : 0; }

// Page sums stay at the top of the range rather than wrapping on a hostile amount.
int64_t addHeld(int64_t a, int64_t b) {
    // Both arguments must be zero or more, as the callers ensure: every overflow gives the
    // maximum, which would be the wrong end for two large negative numbers.
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

bool isRunningOrPaused(const std::wstring& status) { return status == L"ongoing" || status == L"paused"; }

// Needs row.jenis already set, since it decides which keys are read. totalFnb is filled for
// rentals only; other kinds keep 0, and an F&B sale is recognised by its kind instead.
void fillByKind(RiwayatItem& row, const JsonValue& v) {
    auto text = [&](const char* key) { return v.get(key).asWString(); };
    if (row.jenis == kJenisSewa) {
        row.unitOrCustomer = text("nama_tv");
        if (row.unitOrCustomer.empty()) row.unitOrCustomer = L"Sewa unit";
        row.rincian = text("nama_paket");
        if (row.rincian.empty()) row.rincian = text("jenis_paket");
        row.totalFnb = positiveOrZero(v.get("total_fnb").asInt64(0));
        row.fnbRingkas = text("fnb_ringkas");
        // The service's summary is preferred and the formatted amount stands in when it is empty.
        // A zero total adds nothing, even if a summary came with it.
        if (row.totalFnb > 0)
            row.rincian += L" \u2022 F&B: " + (row.fnbRingkas.empty() ? formatRupiah(row.totalFnb) : row.fnbRingkas);
    } else if (row.jenis == kJenisBooking) {
        row.unitOrCustomer = text("nama_penyewa");
        row.rincian = L"Booking " + text("no_booking");
    } else if (row.jenis == kJenisTopup) {
        row.unitOrCustomer = text("nama_pelanggan");
        if (row.unitOrCustomer.empty()) row.unitOrCustomer = L"Member";
        row.rincian = L"+" + std::to_wstring(positiveOrZero(v.get("menit").asInt64(0))) + L" menit";
        const std::wstring note = text("keterangan");
        if (!note.empty()) row.rincian += L" \u2022 " + note;
    } else {
        // F&B sales and kinds not named above both end here, so an unknown kind still gets a
        // readable main line.
        row.unitOrCustomer = text("nama_barang");
        if (row.unitOrCustomer.empty()) row.unitOrCustomer = L"Pesanan F&B";
        const std::wstring place = text("unit_label");
        row.rincian = place.empty() ? L"F&B" : L"F&B \u2022 " + place;
    }
}

RiwayatItem demoRow(int64_t id, const wchar_t* jenis, const wchar_t* unit, const std::wstring& rincian,
                    const wchar_t* status, const std::wstring& waktu, int64_t nominal, const wchar_t* timing,
                    const wchar_t* paymentStatus, const wchar_t* method) {
    RiwayatItem r;
    r.id = id;
    r.jenis = jenis;
    r.unitOrCustomer = unit;
    r.rincian = rincian;
    r.status = status;
    r.waktu = waktu;
    r.nominal = nominal;
    r.paymentTiming = timing;
    r.paymentStatus = paymentStatus;
    r.paymentMethod = method;
    return r;
}

} // namespace

std::wstring labelSistemBayar(const std::wstring& timing) {
    const std::wstring t = toLowerW(timing);
    if (t == L"depan") return L"Bayar di Depan";
    if (t == L"selesai" || t == L"belakang") return L"Bayar di Belakang";
    return {};
}

RiwayatItem riwayatItemFromJson(const JsonValue& v) {
    RiwayatItem row;
    row.id = v.get("id").asInt64(0);
    row.jenis = v.get("jenis").asWString();
    // An item without a kind counts as a rental. This must come before the timing rule and
    // fillByKind, which both branch on the kind.
    if (row.jenis.empty()) row.jenis = kJenisSewa;
    row.nominal = positiveOrZero(v.get("grand_total").asInt64(0));
    // A grand_total that is missing, zero or negative falls back to total_bayar: -500 and 25000
    // give 25000.
    if (row.nominal == 0) row.nominal = positiveOrZero(v.get("total_bayar").asInt64(0));
    row.status = v.get("status").asWString();
    row.paymentTiming = v.get("payment_timing").asWString();
    row.paymentStatus = v.get("payment_status").asWString();
    row.paymentMethod = v.get("payment_method").asWString();
    row.waktu = formatServerDateTime(v.get("start_time").asWString());

    // Older rental rows carry no timing: open billing is paid at the end, and a running
    // session that is already paid was paid up front.
    if (row.jenis == kJenisSewa && row.paymentTiming.empty()) {
        // A paused session marked "Paid" becomes "depan". A completed package without timing
        // matches neither case and stays empty, so it gets no timing label.
        if (toLowerW(v.get("jenis_paket").asWString()) == L"open")
            row.paymentTiming = L"selesai";
        else if (isRunningOrPaused(row.status) && toLowerW(row.paymentStatus) == L"paid")
            row.paymentTiming = L"depan";
    }
    fillByKind(row, v);
    return row;
}

std::vector<RiwayatItem> riwayatDemoRows() {
    const wchar_t* day = L"8 November 2026 \u2022 ";
    auto at = [&](const wchar_t* hhmm) { return std::wstring(day) + hhmm; };
    std::vector<RiwayatItem> rows;
    rows.push_back(demoRow(101, kJenisSewa, L"PS 1", L"Paket 1 Jam \u2022 Raka", L"completed", at(L"16:12"),
                           25000, L"depan", L"paid", L"Cash"));
    rows.push_back(demoRow(102, kJenisSewa, L"PS 3", L"Open Billing \u2022 Dimas", L"ongoing", at(L"15:58"),
                           120000, L"selesai", L"unpaid", L""));
    rows.push_back(demoRow(103, kJenisFnb, L"Es Teh Manis (x2)", L"F&B Kasir POS \u2022 QRIS", L"completed",
                           at(L"15:44"), 16000, L"depan", L"paid", L"QRIS"));
    rows.push_back(demoRow(104, kJenisSewa, L"PS 2", L"Paket 2 Jam \u2022 Sinta", L"paused", at(L"15:31"),
                           90000, L"depan", L"paid", L"QRIS"));
    rows.push_back(demoRow(105, kJenisBooking, L"Fajar", L"Booking BKG-0091 \u2022 PS 4", L"completed",
                           at(L"15:10"), 150000, L"", L"paid", L"Transfer"));
    rows.push_back(demoRow(106, kJenisSewa, L"PS 5", L"Paket 3 Jam \u2022 Nadia", L"completed", at(L"14:47"),
                           60000, L"selesai", L"paid", L"Cash"));
    rows.push_back(demoRow(107, kJenisSewa, L"PS 4", L"Paket 1 Jam \u2022 Umum", L"pending", at(L"14:02"),
                           25000, L"selesai", L"unpaid", L""));
    rows.push_back(demoRow(108, kJenisFnb, L"Mie Instan Goreng + Kopi", L"F&B Kasir POS \u2022 Cash", L"completed",
                           at(L"13:30"), 22000, L"depan", L"paid", L"Cash"));
    return rows;
}

bool cocokRiwayat(const RiwayatItem& row, int32_t typeFilter, int32_t statusFilter, const std::wstring& query) {
    switch (typeFilter) {
    case TypeSewa:
        if (row.jenis != kJenisSewa) return false;
        break;
    case TypeFnb:
        // A rental with F&B on it passes both this chip and the rental chip.
        if (!row.adaFnb()) return false;
        break;
    case TypeBooking:
        if (row.jenis != kJenisBooking) return false;
        break;
    case TypeTopup:
        if (row.jenis != kJenisTopup) return false;
        break;
    default:
        break;
    }
    const std::wstring& s = row.status;
    switch (statusFilter) {
    case StatusDone:
        if (s != L"completed") return false;
        break;
    case StatusRunning:
        if (!isRunningOrPaused(s)) return false;
        break;
    case StatusWaiting:
        // Voided and cancelled rows share the waiting group. A status outside the three groups
        // shows only when no status group is chosen.
        if (s != L"pending" && s != L"void" && s != L"batal") return false;
        break;
    default:
        break;
    }
    if (query.empty()) return true;
    // Joined with spaces, so a search may run across fields: "ps 1 paket" finds sample row 101.
    // The id and the status are not searched.
    const std::wstring haystack = toLowerW(row.unitOrCustomer + L" " + row.rincian + L" " + row.waktu + L" " +
                                           labelSistemBayar(row.paymentTiming) + L" " + row.paymentMethod);
    return haystack.find(query) != std::wstring::npos;
}

RiwayatRingkasan hitungRingkasan(const std::vector<RiwayatItem>& rows) {
    RiwayatRingkasan s;
    for (const RiwayatItem& r : rows) {
        // The counts may add up to more than the number of rows, because a rental with F&B raises
        // both of the first two.
        if (r.jenis == kJenisSewa) ++s.sewaCount;
        if (r.adaFnb()) ++s.fnbCount;
        if (r.jenis == kJenisTopup) ++s.topupCount;
        if (r.jenis != kJenisSewa && r.jenis != kJenisFnb && r.jenis != kJenisTopup) ++s.bookingCount;
        const int64_t amount = positiveOrZero(r.nominal);
        // Voided and cancelled amounts enter neither sum, yet still count for maxNominal below.
        // The eight sample rows give 273000 paid, 235000 running and a maximum of 150000.
        if (r.status == L"completed") s.paidSum = addHeld(s.paidSum, amount);
        if (isRunningOrPaused(r.status) || r.status == L"pending") s.runningSum = addHeld(s.runningSum, amount);
        s.maxNominal = std::max(s.maxNominal, r.nominal);
    }
    return s;
}
