// The dashboard's data rules: reading a dashboard.php reply, the target file and the typed
// target, the greeting by hour, the target progress, the row and pill classifications, the
// layout breakpoints and the banner's image box.
#include <gtest/gtest.h>

#include <string>

#include "screens/overview/dashboard_data.h"
#include "screens/overview/dashboard_screen.h"

namespace {

// A reply that fails to parse is recorded as a failure together with its text, but the helper
// still returns a value, so the calling test runs on and may report follow-up mismatches too.
JsonValue parse(const std::string& text) {
    bool ok = false;
    JsonValue v = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

// Builds the text of a JSON array holding the same item n times. The comma goes before each item
// except the first, so there is no trailing comma, and n = 0 gives "[]".
std::string manyItems(int n, const std::string& item) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

} // namespace

TEST(DashboardReply, TotalsListsLimitsAndFallbacks) {
    // Each value here is deliberately off in type or shape: numbers as text, a fraction, a
    // boolean, a unit count with a word behind it, and list entries that are not objects.
    const JsonValue data = parse(
        R"({"total_omset_hari_ini":"1275000","total_billing_hari_ini":845000.9,"total_fnb_hari_ini":true,
            "unit_billing_aktif":4,"unit_billing_total":"6 unit",
            "transaksi_terbaru":[
              {"nama_tv":"","tv_id":7,"total_bayar":45000,"status":"completed","start_time":"2026-11-08 16:12:33"},
              {"nama_tv":"","total_bayar":"x"},
              5,
              {"nama_tv":"PS 2","start_time":"kemarin"}],
            "unit_ringkas":[{"nama":"PS 1","sisa_detik":99999999999,"total_detik":-99999999999,"status":"active"},
                            "x"]})");
    const DashboardReply r = readDashboardReply(data);
    EXPECT_EQ(r.omset, 1275000);
    // The fraction is cut off, not rounded: 845000.9 gives 845000, where rounding would give
    // 845001.
    EXPECT_EQ(r.billing, 845000);
    EXPECT_EQ(r.fnb, 1);
    EXPECT_EQ(r.booking, 0);  // missing key
    EXPECT_EQ(r.unitsActive, 4);
    // Text is read up to the first character that is no digit, so "6 unit" counts as 6.
    EXPECT_EQ(r.unitsTotal, 6);
    EXPECT_FALSE(r.hasOperatorName);
    ASSERT_EQ(r.transactions.size(), 4u);
    // An empty nama_tv falls back to "Unit #" plus tv_id, here 7. The next row has no tv_id
    // either, so the bare prefix remains.
    EXPECT_EQ(r.transactions[0].unitName, L"Unit #7");
    EXPECT_EQ(r.transactions[0].timeText, L"8 November 2026 \u2022 16:12");
    EXPECT_EQ(r.transactions[1].unitName, L"Unit #");
    EXPECT_EQ(r.transactions[1].totalBayar, 0);
    EXPECT_EQ(r.transactions[2].unitName, L"Unit #");  // not an object: still a row
    // A time that cannot be read as a date is shown as it came, so the row still says something.
    EXPECT_EQ(r.transactions[3].timeText, L"kemarin");
    ASSERT_EQ(r.units.size(), 2u);
    EXPECT_EQ(r.units[0].sisaDetik, 2147483647);  // held inside 32 bits
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    EXPECT_EQ(r.units[0].totalDetik, -2147483647 - 1);
    EXPECT_EQ(r.units[1].nama, L"");

    const std::string trx = R"({"nama_tv":"PS 1","total_bayar":1000})";
    const std::string unit = R"({"nama":"PS 1","status":"active"})";
    // Both lists are longer than the reader keeps: 10 transactions are cut to 6 and 12 units to 8.
    const DashboardReply big = readDashboardReply(
        parse(R"({"transaksi_terbaru":)" + manyItems(10, trx) + R"(,"unit_ringkas":)" + manyItems(12, unit) + "}"));
    EXPECT_EQ(big.transactions.size(), 6u);
    EXPECT_EQ(big.units.size(), 8u);
    // An object or a string where a list belongs counts as an empty list, not as one row.
    const DashboardReply notLists = readDashboardReply(parse(R"({"transaksi_terbaru":{"a":1},"unit_ringkas":"x"})"));
    EXPECT_TRUE(notLists.transactions.empty());
    EXPECT_TRUE(notLists.units.empty());
}

TEST(DashboardReply, OperatorNameOnlyFromAUserObjectThatHasIt) {
    struct Case {
        const char* json;
        bool has;
        const wchar_t* name;
    };
    // The flag follows the presence of nama_operator, not its content: an empty name still sets
    // it. That lets a caller tell a name sent empty from a name not sent, which the text alone
    // cannot show.
    const Case cases[] = {
        {R"({})", false, L""},
        {R"({"user":"Budi"})", false, L""},
        {R"({"user":{"nama":"Budi"}})", false, L""},
        {R"({"user":{"nama_operator":""}})", true, L""},
        {R"({"user":{"nama_operator":"Budi Kasir"}})", true, L"Budi Kasir"},
    };
    for (const Case& c : cases) {
        const DashboardReply r = readDashboardReply(parse(c.json));
        EXPECT_EQ(r.hasOperatorName, c.has) << c.json;
        EXPECT_EQ(r.operatorName, c.name) << c.json;
    }
}

TEST(DailyTarget, FileTextReadLikeAStreamWithTheMinimum) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // Leading blanks and a plus sign are skipped and reading stops at the first other character,
    // so "\t60000abc" gives 60000, while "Rp 900000" fails at once. The value must then be at
    // least 50000.
    const Case cases[] = {
        {"   750000\r\n", true, 750000},
        {"\t60000abc", true, 60000},
        {"+80000", true, 80000},
        {"50000", true, 50000},
        {"49999", false, 0},
        {"-5", false, 0},
        {"40000", false, 0},
        {"", false, 0},
        {"Rp 900000", false, 0},
        {"99999999999999999999", false, 0},  // beyond 64 bits: the stream fails
        {"+-60000", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from the default makes the last check meaningful: a refused text must leave the
        // caller's target untouched, not set it to zero.
        int64_t target = kDefaultDailyTarget;
        EXPECT_EQ(readDailyTargetText(c.text, target), c.ok) << c.text;
        EXPECT_EQ(target, c.ok ? c.value : kDefaultDailyTarget) << c.text;
    }
}


TEST(DashboardRules, GreetingAtTheHourBoundaries) {
    // The hours sit on both sides of each change, at 4, 11, 15 and 18. The night greeting runs
    // across midnight, so it covers both ends of the range.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"Selamat malam"},  {3, L"Selamat malam"},  {4, L"Selamat pagi"},  {10, L"Selamat pagi"},
        {11, L"Selamat siang"}, {14, L"Selamat siang"}, {15, L"Selamat sore"}, {17, L"Selamat sore"},
        {18, L"Selamat malam"}, {23, L"Selamat malam"},
    };
    for (const auto& [hour, text] : cases) EXPECT_EQ(dashboardGreeting(hour), text) << hour;
}

TEST(DashboardRules, TargetProgressAtItsEdges) {
    // 99.9996 % is shown as 100, yet the fraction stays at 0.999996. Whether the target is reached
    // therefore must not be decided from the rounded percentage.
    const TargetProgress almost = targetProgress(999996, 1000000);
    EXPECT_EQ(almost.percent, 100);
    EXPECT_LT(almost.fraction, 1.0);
    EXPECT_FALSE(almost.reached());
    const TargetProgress reached = targetProgress(1000000, 1000000);
    EXPECT_TRUE(reached.reached());
    // The percentage may pass 100, but the fraction is held at 1.
    const TargetProgress over = targetProgress(2500000, 1000000);
    EXPECT_EQ(over.percent, 250);
    EXPECT_DOUBLE_EQ(over.fraction, 1.0);
    const TargetProgress none = targetProgress(0, 1000000);
    EXPECT_EQ(none.percent, 0);
    EXPECT_DOUBLE_EQ(none.fraction, 0.0);
    // A target of zero must not lead to a division: progress stays at 0 % and unreached, whatever
    // was earned.
    const TargetProgress noTarget = targetProgress(500000, 0);
    EXPECT_EQ(noTarget.percent, 0);
    EXPECT_FALSE(noTarget.reached());
    EXPECT_EQ(targetProgress(5, 1000).percent, 1);  // 0.5 % rounds away from zero
}

TEST(DashboardRules, MonitorRowsAndTransactionPills) {
    struct Case {
        DashboardUnitRow row;
        DashboardRowState state;
        const wchar_t* time;
    };
    // Only status, remaining seconds and package vary between the cases; the total stays at one
    // hour.
    auto row = [](const wchar_t* status, int32_t left, const wchar_t* paket = L"Paket 1 Jam") {
        DashboardUnitRow r;
        r.status = status;
        r.sisaDetik = left;
        r.paket = paket;
        r.totalDetik = 3600;
        return r;
    };
    // The almost-up state includes exactly 300 seconds but not 0, which still counts as playing. A
    // pause wins over a low remainder, as 100 seconds shows. Open billing replaces only the time
    // text: with 120 seconds left the state is still almost up. The hour part appears from 3600
    // seconds on.
    const Case cases[] = {
        {row(L"active", 300), RowAlmostUp, L"05:00"},
        {row(L"active", 301), RowPlaying, L"05:01"},
        {row(L"active", 0), RowPlaying, L"00:00"},
        {row(L"paused", 100), RowPaused, L"01:40"},
        {row(L"active", 3600), RowPlaying, L"1:00:00"},
        {row(L"active", 3599), RowPlaying, L"59:59"},
        {row(L"active", 120, L"Open Billing"), RowAlmostUp, L"OPEN"},
        {row(L"available", 0, L"Siap Disewa"), RowIdle, L"--:--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dashboardRowState(c.row), c.state);
        EXPECT_EQ(dashboardRowTime(c.row), c.time);
    }
    EXPECT_STREQ(dashboardRowLabel(RowAlmostUp), L"Hampir Habis");
    EXPECT_STREQ(dashboardRowLabel(RowIdle), L"Siap");
    EXPECT_FALSE(dashboardRowOpenBilling(row(L"active", 10, L"open billing")));  // letter case counts

    EXPECT_STREQ(transactionPillLabel(transactionPill(L"ongoing")), L"Berjalan");
    EXPECT_STREQ(transactionPillLabel(transactionPill(L"paused")), L"Jeda");
    EXPECT_STREQ(transactionPillLabel(transactionPill(L"pending")), L"Belum bayar");
    EXPECT_STREQ(transactionPillLabel(transactionPill(L"void")), L"Batal");
    // Finished statuses and an empty one share the same label.
    for (const wchar_t* s : {L"completed", L"lunas", L""}) EXPECT_STREQ(transactionPillLabel(transactionPill(s)), L"Lunas");
}

TEST(DashboardRules, LayoutBreakpoints) {
    EXPECT_FALSE(dashboardShowsIllustration(639));
    EXPECT_TRUE(dashboardShowsIllustration(640));
    // These widths do not pin the exact switch: one column at 619 and two at 639 leave it anywhere
    // between them. Only the illustration is tested right at its edge, 639 against 640.
    EXPECT_EQ(dashboardStatColumns(639), 2);
    EXPECT_EQ(dashboardStatColumns(619), 1);
    EXPECT_EQ(dashboardStatColumns(1000), 4);
    EXPECT_EQ(dashboardMenuColumns(639), 2);
    EXPECT_EQ(dashboardMenuColumns(519), 1);
    EXPECT_EQ(dashboardMenuColumns(920), 4);
    EXPECT_FALSE(dashboardListsSideBySide(639));
    EXPECT_TRUE(dashboardListsSideBySide(1000));
}

TEST(DashboardRules, BannerImageBoxScalesDownNeverUp) {
    // Both sides shrink by the same factor, 0.575, so the 2:1 shape is kept.
    Vec2 big = bannerImageBox(2000, 1000, 1360, 860);
    EXPECT_FLOAT_EQ(big.x, 1150);
    EXPECT_FLOAT_EQ(big.y, 575);
    // A small image gets a minimum box of 240 by 140, which no longer has the image's 2:1 shape.
    Vec2 small = bannerImageBox(100, 50, 1360, 860);
    EXPECT_FLOAT_EQ(small.x, 240);
    EXPECT_FLOAT_EQ(small.y, 140);
    // Without image dimensions the box takes a fixed 560 by 240, so no ratio is computed from
    // zero. The last check shows that width reduced to 300 in a window 300 wide.
    Vec2 none = bannerImageBox(0, 0, 1360, 860);
    EXPECT_FLOAT_EQ(none.x, 560);
    EXPECT_FLOAT_EQ(none.y, 240);
    EXPECT_FLOAT_EQ(bannerImageBox(0, 0, 300, 400).x, 300);
}
