/*
 * Turns a dashboard reply into plain rows and totals, then derives from them what the page shows.
 * The read functions copy JSON fields with status words unchanged; the row and pill functions
 * later map those words to states, and the states to labels. Unrecognised words fall to a default
 * state instead of failing. The target functions locate and parse the daily target text and
 * compute progress from it, but opening and reading the file is left to the caller. No state is
 * kept between calls.
 */
#include "screens/overview/dashboard_data.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/login_screen.h"
#include "foundation/format.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "app/unit_status.h"

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would usually
// turn a long time into a negative one.
int32_t int32Of(const JsonValue& v) {
    const int64_t n = v.asInt64(0);
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

// The six white space characters of the classic locale, listed by hand so that the result doesn't
// depend on the current locale or on the sign of char.
bool isStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

DashboardTransaction readDashboardTransaction(const JsonValue& item) {
    DashboardTransaction t;
    t.unitName = item.get("nama_tv").asWString();
    // A transaction without a name is still identifiable: tv_id 7 shows as "Unit #7".
    if (t.unitName.empty()) t.unitName = L"Unit #" + item.get("tv_id").asWString();
    t.totalBayar = item.get("total_bayar").asInt64(0);
    t.status = item.get("status").asWString();
    t.timeText = formatServerDateTime(item.get("start_time").asWString());
    return t;
}

DashboardUnitRow readDashboardUnit(const JsonValue& item) {
    DashboardUnitRow u;
    u.nama = item.get("nama").asWString();
    u.kategori = item.get("kategori").asWString();
    u.paket = item.get("paket").asWString();
    u.pelanggan = item.get("pelanggan").asWString();
    u.status = item.get("status").asWString();
    u.sisaDetik = int32Of(item.get("sisa_detik"));
    u.totalDetik = int32Of(item.get("total_detik"));
    return u;
}

DashboardReply readDashboardReply(const JsonValue& data) {
    DashboardReply r;
    r.omset = data.get("total_omset_hari_ini").asInt64(0);
    r.billing = data.get("total_billing_hari_ini").asInt64(0);
    r.fnb = data.get("total_fnb_hari_ini").asInt64(0);
    r.booking = data.get("total_booking_hari_ini").asInt64(0);
    r.unitsActive = data.get("unit_billing_aktif").asInt64(0);
    r.unitsTotal = data.get("unit_billing_total").asInt64(0);
    const JsonValue& user = data.get("user");
    // The flag lets the caller tell a reply without a name from one whose name is empty.
    if (user.isObject() && user.contains("nama_operator")) {
        r.hasOperatorName = true;
        r.operatorName = user.get("nama_operator").asWString();
    }
    const JsonValue& trx = data.get("transaksi_terbaru");
    if (trx.isArray()) {
        for (const JsonValue& item : trx.items) {
            // Tested before the push, so the list stops at exactly the maximum and the rest of the
            // reply is not converted. A value that is not an array leaves the list empty.
            if (r.transactions.size() >= kDashboardMaxTransactions) break;
            r.transactions.push_back(readDashboardTransaction(item));
        }
    }
    const JsonValue& units = data.get("unit_ringkas");
    if (units.isArray()) {
        for (const JsonValue& item : units.items) {
            if (r.units.size() >= kDashboardMaxUnits) break;
            r.units.push_back(readDashboardUnit(item));
        }
    }
    return r;
}

// Keep the sample consistent when editing it: billing 845000, fnb 210000 and booking 220000 add up
// to the omset of 1275000, and the four active units are the three "active" rows plus the paused
// one.
DashboardReply demoDashboardReply() {
    DashboardReply r;
    r.omset = 1275000;
    r.billing = 845000;
    r.fnb = 210000;
    r.booking = 220000;
    r.unitsActive = 4;
    r.unitsTotal = 6;
    r.transactions = {
        {L"PS 1", 45000, L"completed", L"8 November 2026 \u2022 16:12"},
        {L"PS 3", 120000, L"ongoing", L"8 November 2026 \u2022 15:58"},
        {L"PS 2", 90000, L"paused", L"8 November 2026 \u2022 15:31"},
        {L"PS 5", 60000, L"completed", L"8 November 2026 \u2022 14:47"},
        {L"PS 4", 75000, L"pending", L"8 November 2026 \u2022 14:02"},
    };
    r.units = {
        {L"PS 1", L"PlayStation", L"Paket 1 Jam", L"Raka", L"active", 2145, 3600},
        {L"PS 2", L"PlayStation", L"Paket 3 Jam", L"Sinta", L"active", 7600, 10800},
        {L"PS 3", L"PlayStation", L"Open Billing", L"Dimas", L"paused", 940, 0},
        {L"PS 4", L"PlayStation", L"Siap Disewa", L"", L"available", 0, 3600},
        {L"Racing Rig", L"Simulator", L"Paket 2 Jam", L"Bayu", L"active", 260, 7200},
    };
    return r;
}

std::string dailyTargetPath() {
    const std::string dir = appDataDirUtf8();
    if (dir.empty()) return {};
    platform::ensureDir(dir);  // a folder that cannot be made shows up as a failed read or write
    return dataFilePath(kDailyTargetFile);
}

// std::from_chars skips no white space and takes no plus sign, so both are consumed here first. "
// +75000 rp" gives 75000, "+-75000" is refused. `target` is written only on success, so a caller
// can preload it with a default.
bool readDailyTargetText(const std::string& text, int64_t& target) {
    size_t i = 0;
    while (i < text.size() && isStreamSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '+') {
        // A stream takes a plus sign, but not a second sign after it.
        ++i;
        if (i < text.size() && text[i] == '-') return false;
    }
    int64_t value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // Covers text without digits as well as a number too large for int64_t, which is refused, not
    // clamped.
    if (ec != std::errc() || end == first) return false;
    // Also turns away zero and negative numbers. 50000 itself passes, 49999 does not.
    if (value < kMinimumDailyTarget) return false;
    target = value;
    return true;
}

std::wstring dashboardGreeting(int hour) { return greetingForHour(hour); }

TargetProgress targetProgress(int64_t omset, int64_t target) {
    TargetProgress p;
    if (target < 1) return p;
    const double ratio = static_cast<double>(omset) / static_cast<double>(target);
    // The percentage is not capped, the bar is: 1500000 of 1000000 gives 150 % and a fraction of
    // 1. reached() uses the unrounded fraction, so 996000 of 1000000 reads 100 % but is not yet
    // reached.
    p.percent = static_cast<int64_t>(std::llround(ratio * 100.0));
    p.fraction = ratio < 0 ? 0.0 : (ratio > 1 ? 1.0 : ratio);
    return p;
}

// The lower bound of 1 matters: an active unit with no seconds left, as when no remaining time was
// sent, counts as playing and not as almost up.
DashboardRowState dashboardRowState(const DashboardUnitRow& row) {
    if (row.status == L"active")
        return row.sisaDetik >= 1 && row.sisaDetik <= kAlmostUpSeconds ? RowAlmostUp : RowPlaying;
    if (row.status == L"paused") return RowPaused;
    return RowIdle;
}

const wchar_t* dashboardRowLabel(DashboardRowState state) {
    switch (state) {
    case RowAlmostUp: return L"Hampir Habis";
    case RowPlaying: return L"Berjalan";
    case RowPaused: return L"Jeda";
    default: return L"Siap";
    }
}

// The search is case-sensitive and matches anywhere: "Open Billing" counts, "open billing" does
// not.
bool dashboardRowOpenBilling(const DashboardUnitRow& row) { return row.paket.find(L"Open") != std::wstring::npos; }

// Idle is tested first, so a free unit shows dashes whatever its package says. Open billing comes
// before the duration, so the sample's PS 3 shows OPEN despite its 940 seconds.
std::wstring dashboardRowTime(const DashboardUnitRow& row) {
    if (dashboardRowState(row) == RowIdle) return L"--:--";
    if (dashboardRowOpenBilling(row)) return L"OPEN";
    return formatDuration(row.sisaDetik);
}

// Anything not listed, an empty status included, is shown as paid. A new unpaid status therefore
// needs its own line here.
TransactionPill transactionPill(const std::wstring& status) {
    if (status == L"ongoing") return PillBerjalan;
    if (status == L"paused") return PillJeda;
    if (status == L"pending") return PillBelumBayar;
    if (status == L"void") return PillBatal;
    return PillLunas;
}

const wchar_t* transactionPillLabel(TransactionPill pill) {
    switch (pill) {
    case PillBerjalan: return L"Berjalan";
    case PillJeda: return L"Jeda";
    case PillBelumBayar: return L"Belum bayar";
    case PillBatal: return L"Batal";
    default: return L"Lunas";
    }
}
