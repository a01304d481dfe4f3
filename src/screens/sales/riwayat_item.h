// RiwayatItem: one row of the transaction history as the page shows it, made from one item
// of the riwayat.php list (or a sample row in demo mode), with the row filter, the payment
// timing label and the summary figures the page puts above its table.
//
// Index
//   RiwayatItem, labelSistemBayar ........ the row and its payment-timing label
//   riwayatItemFromJson .................. one reply item, by kind
//   riwayatDemoRows ...................... the eight sample rows of demo mode
//   cocokRiwayat ......................... type chip, status group and search text
//   RiwayatRingkasan, hitungRingkasan .... counts and sums over the loaded page
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"

// The four kinds of transaction, as the service names them.
inline constexpr const wchar_t* kJenisSewa = L"sewa";
inline constexpr const wchar_t* kJenisFnb = L"fnb";
inline constexpr const wchar_t* kJenisBooking = L"booking";
inline constexpr const wchar_t* kJenisTopup = L"topup";

struct RiwayatItem {
    int64_t id = 0;
    std::wstring jenis;           // "sewa", "fnb", "booking", "topup" or another kind
    std::wstring unitOrCustomer;  // main line: unit, customer or item, by kind
    std::wstring rincian;         // detail line: package, booking number, minutes or place
    std::wstring status;          // the service's word: "completed", "ongoing", "void" ...
    std::wstring waktu;           // start time in display form
    int64_t nominal = 0;          // rupiah, never negative
    std::wstring paymentTiming;   // "depan", "selesai", "belakang" or empty
    std::wstring paymentStatus;   // "paid", "unpaid", ...
    std::wstring paymentMethod;   // "Cash", "QRIS", "Transfer", ...
    int64_t totalFnb = 0;         // F&B on a rental bill, never negative
    std::wstring fnbRingkas;      // the service's short F&B summary of a rental bill

    // An F&B sale, or a rental bill with F&B on it.
    bool adaFnb() const { return jenis == kJenisFnb || totalFnb > 0; }
};

// "Bayar di Depan" for "depan", "Bayar di Belakang" for "selesai" and "belakang" (any letter
// case), empty for anything else.
std::wstring labelSistemBayar(const std::wstring& timing);

// One item of the list reply. Values are read leniently: a missing or odd key gives 0 or an
// empty text, never a failure.
RiwayatItem riwayatItemFromJson(const JsonValue& v);

// The sample page of demo mode (ids 101 to 108).
std::vector<RiwayatItem> riwayatDemoRows();

// Type chips and status groups of the page, in chip order.
enum RiwayatTypeFilter : int32_t { TypeAll = 0, TypeSewa = 1, TypeFnb = 2, TypeBooking = 3, TypeTopup = 4 };
enum RiwayatStatusFilter : int32_t { StatusAll = 0, StatusDone = 1, StatusRunning = 2, StatusWaiting = 3 };

// True when the row passes the type chip, the status group and the search text. `query` is
// the search text already lower-cased (toLowerW); empty passes every row.
bool cocokRiwayat(const RiwayatItem& row, int32_t typeFilter, int32_t statusFilter, const std::wstring& query);

// The figures above the table, over every loaded row whatever the filters show.
struct RiwayatRingkasan {
    int32_t sewaCount = 0;     // rentals
    int32_t fnbCount = 0;      // F&B sales and rentals with F&B
    int32_t bookingCount = 0;  // bookings and any kind the page does not know
    int32_t topupCount = 0;
    int64_t paidSum = 0;     // completed
    int64_t runningSum = 0;  // ongoing, paused or pending
    int64_t maxNominal = 1;  // scale of the amount bars, at least 1
};
RiwayatRingkasan hitungRingkasan(const std::vector<RiwayatItem>& rows);
