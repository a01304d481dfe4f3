// The dashboard's data rules, apart from the page so the assistant's daily summary and the
// tests read them the same way: one dashboard.php reply read into rows and totals, the
// demo sample, the daily target file target_harian.txt and the typed target, the greeting
// and the target progress, and the two row classifications the page draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"

inline constexpr const char* kDashboardEndpoint = "dashboard.php";
inline constexpr const char* kDailyTargetFile = "target_harian.txt";
inline constexpr int64_t kDefaultDailyTarget = 1000000;
// The smallest target the dialog accepts and the file may hold.
inline constexpr int64_t kMinimumDailyTarget = 50000;
inline constexpr size_t kDashboardMaxTransactions = 6;
inline constexpr size_t kDashboardMaxUnits = 8;

struct DashboardTransaction {
    std::wstring unitName;
    int64_t totalBayar = 0;  // rupiah
    std::wstring status;     // "ongoing", "paused", "pending", "void", or a paid state
    std::wstring timeText;   // start time as shown ("8 November 2026 • 16:12")
};

struct DashboardUnitRow {
    std::wstring nama;
    std::wstring kategori;
    std::wstring paket;  // contains "Open" for open billing
    std::wstring pelanggan;
    std::wstring status;  // "active", "paused", anything else is free
    int32_t sisaDetik = 0;
    int32_t totalDetik = 0;  // 0 without a fixed package
};

// Everything the page takes from one successful reply's `data`.
struct DashboardReply {
    int64_t omset = 0, billing = 0, fnb = 0, booking = 0;
    int64_t unitsActive = 0, unitsTotal = 0;
    bool hasOperatorName = false;  // `user` is an object with `nama_operator`
    std::wstring operatorName;
    std::vector<DashboardTransaction> transactions;  // at most 6, reply order
    std::vector<DashboardUnitRow> units;             // at most 8, reply order
};

DashboardReply readDashboardReply(const JsonValue& data);
DashboardTransaction readDashboardTransaction(const JsonValue& item);
DashboardUnitRow readDashboardUnit(const JsonValue& item);

// The built-in sample of demo mode (five transactions, five units); its totals are in
// demoDashboardReply().
DashboardReply demoDashboardReply();

// Where the target lives: the data folder (made when missing) + "/target_harian.txt";
// empty when there is no data folder.
std::string dailyTargetPath();
// The first number of the file the way a text stream reads one (leading white space, a
// sign, digits, anything after ignored); true with a value above the minimum.
bool readDailyTargetText(const std::string& text, int64_t& target);
// The label of the target field, as drawn and as named in a refusal.
inline constexpr const wchar_t* kDailyTargetLabel = L"Target Harian (Rp)";

// "Selamat pagi/siang/sore/malam" of a local hour, the rule every page greets by.
std::wstring dashboardGreeting(int hour);

struct TargetProgress {
    int64_t percent = 0;  // omset x 100 / target, rounded half away from zero
    double fraction = 0;  // 0..1, the bar
    bool reached() const { return fraction >= 1.0; }
};
// A target below 1 gives 0 % and an empty bar.
TargetProgress targetProgress(int64_t omset, int64_t target);

// The unit monitor's row states and their label.
enum DashboardRowState : int { RowIdle = 0, RowPlaying = 1, RowPaused = 2, RowAlmostUp = 3 };
DashboardRowState dashboardRowState(const DashboardUnitRow& row);
const wchar_t* dashboardRowLabel(DashboardRowState state);
// "OPEN" on open billing, "--:--" when idle, else the time left as MM:SS or H:MM:SS.
std::wstring dashboardRowTime(const DashboardUnitRow& row);
bool dashboardRowOpenBilling(const DashboardUnitRow& row);

// The transaction pill: "Berjalan", "Jeda", "Belum bayar", "Batal", else "Lunas".
enum TransactionPill : int { PillLunas = 0, PillBerjalan, PillJeda, PillBelumBayar, PillBatal };
TransactionPill transactionPill(const std::wstring& status);
const wchar_t* transactionPillLabel(TransactionPill pill);
