// The report's own arithmetic, by table: chart scale and tooltip change, bar geometry for
// long ranges, busy-hour binning and its sentence, heat map bands and ragged replies, shares,
// the week badge under the Indonesian locale, and where the sections go by width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/sales/laporan_figures.h"
#include "support/locale_test.h"

namespace {

// Checks the report's figures as pure functions: rows or amounts go in, and numbers, texts or
// rectangles come out, with no page or renderer involved. Most tests walk a table of cases that
// sit on the edges of a rule, such as empty totals, ties, out-of-range hours and widths one pixel
// apart. amounts() builds the chart rows and numbers their counts from 1, so hovering index 1
// reads "2 transaksi".
std::vector<ReportRow> amounts(std::initializer_list<int64_t> values) {
    std::vector<ReportRow> rows;
    int64_t count = 1;
    for (int64_t v : values) rows.push_back({L"d" + std::to_wstring(count), v, count++});
    return rows;
}

} // namespace

TEST(LaporanFigures, ChartScaleAndTooltipChange) {
    struct Case {
        std::vector<ReportRow> rows;
        int64_t max, sum, avg;
        size_t hovered;
        std::wstring detail;
    };
    // The change compares the hovered bar with the one before it: 150000 after 200000 is -25 %,
    // and 4 after 3 is +33 %. It is left out for the first bar and after a bar of 0. The average
    // drops its fraction (7 / 2 gives 3, 25 / 3 gives 8), and a negative amount still counts in
    // the sum.
    const Case cases[] = {
        {amounts({200000, 150000}), 200000, 350000, 175000, 1, L"2 transaksi  \u2022  -25% vs sebelumnya"},
        {amounts({3, 4}), 4, 7, 3, 1, L"2 transaksi  \u2022  +33% vs sebelumnya"},
        {amounts({0, 500}), 500, 500, 250, 1, L"2 transaksi"},  // nothing to compare with
        {amounts({700}), 700, 700, 700, 0, L"1 transaksi"},
        {amounts({0, 0, 0}), 1, 0, 0, 2, L"3 transaksi"},  // scale never 0
        {amounts({10, 10}), 10, 20, 10, 1, L"2 transaksi  \u2022  +0% vs sebelumnya"},
        {amounts({-5, 10, 20}), 20, 25, 8, 2, L"3 transaksi  \u2022  +100% vs sebelumnya"},
    };
    for (const Case& c : cases) {
        const ChartScale s = chartScale(c.rows);
        EXPECT_EQ(s.max, c.max);
        EXPECT_EQ(s.sum, c.sum);
        EXPECT_EQ(s.avg, c.avg);
        EXPECT_EQ(chartTooltipDetail(c.rows, c.hovered), c.detail);
    }
    // No rows at all also give a scale of 1, so bar heights can be divided by it.
    EXPECT_EQ(chartScale({}).max, 1);
}

TEST(LaporanFigures, BarsKeepAVisibleWidthWhilePositionsFollowTheSlots) {
    const Rect card(0, 0, 1000, 286);  // plotW 898, base 250
    struct Case {
        size_t n;
        float slot, bar, step;
    };
    // A slot is 898 / n - 14, capped at 58: seven bars would get 114 and are held at 58, 31 get
    // about 15, and 120 get -6.5. The bar itself never goes under 2. The step spreads the slots so
    // that the last one ends at the plot's right edge, (898 - slot) / (n - 1), and a single bar
    // has step 0.
    const Case cases[] = {
        {1, 58, 58, 0},
        {7, 58, 58, (898 - 58) / 6.0f},
        {31, 898 / 31.0f - 14, 898 / 31.0f - 14, (898 - (898 / 31.0f - 14)) / 30},
        {64, 898 / 64.0f - 14, 2, (898 - (898 / 64.0f - 14)) / 63},  // slot just above 0
        {120, 898 / 120.0f - 14, 2, (898 - (898 / 120.0f - 14)) / 119},
    };
    for (const Case& c : cases) {
        const ChartGeometry g = chartGeometry(card, c.n);
        EXPECT_FLOAT_EQ(g.left, 76);
        EXPECT_FLOAT_EQ(g.base, 250);
        EXPECT_FLOAT_EQ(g.slotWidth, c.slot) << c.n;
        EXPECT_FLOAT_EQ(g.barWidth, std::max(2.0f, c.bar)) << c.n;
        EXPECT_FLOAT_EQ(g.step, c.step) << c.n;
    }
    // Hover boxes follow the slots: the last box that holds the pointer wins, and a slot
    // of -6.5 (hover box 5.5 wide) still takes a pointer on its bar.
    const ChartGeometry seven = chartGeometry(card, 7);
    EXPECT_EQ(hoveredBar(seven, 7, Vec2(seven.barX(3) + 10, 200)), 3);
    EXPECT_EQ(hoveredBar(seven, 7, Vec2(seven.barX(3) + 10, seven.base + 21)), -1) << "below the box";
    const ChartGeometry many = chartGeometry(card, 120);
    // The box is the slot plus 12, here -6.5 + 12 = 5.5 wide, and neighbouring slots lie 7.6
    // apart, so 3 left of barX(60) belongs to bar 60.
    EXPECT_EQ(hoveredBar(many, 120, Vec2(many.barX(60) - 3, 200)), 60);
}

TEST(LaporanFigures, BusiestHourAndItsSentence) {
    struct Case {
        std::vector<ReportRow> rows;
        int busiest;
        int64_t peak;
        std::wstring span;
    };
    // The count decides, not the amount: 20:00 took 300 against 100 but ties at 9, and the earlier
    // hour wins. Hours outside 0 to 23 and labels without a number are skipped. With nothing
    // binned the peak is 1 rather than 0, and the span after 23:00 wraps to 00:00.
    const Case cases[] = {
        {{{L"14:00", 100, 9}, {L"20:00", 300, 9}}, 14, 9, L"14:00 - 15:00"},  // tie: the earlier hour
        {{{L"08:00", 1, 2}, {L"23:00", 5, 7}}, 23, 7, L"23:00 - 00:00"},
        {{{L"24:00", 9, 9}, {L"-1:00", 9, 9}, {L"jam", 9, 9}}, 0, 1, L"00:00 - 01:00"},  // nothing binned
        {{{L"19:00", 10, 4}, {L"19:30", 5, 3}, {L"7", 1, 1}}, 19, 7, L"19:00 - 20:00"},
    };
    for (const Case& c : cases) {
        const HourBins b = binBusyHours(c.rows);
        EXPECT_EQ(b.busiest, c.busiest);
        EXPECT_EQ(b.peak, c.peak);
        EXPECT_EQ(busiestHourText(b.busiest),
                  L"Paling ramai pukul " + c.span + L". Cocok untuk harga normal; jam pucat cocok untuk promo.");
    }
    // Rows within the same hour add up, counts 4 + 3 and amounts 10 + 5.
    const HourBins b = binBusyHours({{L"19:00", 10, 4}, {L"19:30", 5, 3}});
    EXPECT_EQ(b.counts[19], 7);
    EXPECT_EQ(b.amounts[19], 15);
    EXPECT_EQ(reportHourLabel(7), L"07:00");
    // A date is cut to its day, while a label that is not a date passes through unchanged.
    EXPECT_EQ(reportDayLabel(L"2026-11-05"), L"05");
    EXPECT_EQ(reportDayLabel(L"Sen"), L"Sen");
}

TEST(LaporanFigures, HeatBandsAtTheirEdgesAndRaggedReplies) {
    // Each band starts at its lower edge (45, 70, 90); values below 0 or above 100 still fall into
    // the outer bands.
    const std::pair<int32_t, HeatBand> edges[] = {{-3, HeatQuiet},  {44, HeatQuiet}, {45, HeatNormal},
                                                  {69, HeatNormal}, {70, HeatBusy},  {89, HeatBusy},
                                                  {90, HeatPeak},   {250, HeatPeak}};
    for (const auto& [v, band] : edges) EXPECT_EQ(heatBand(v), band) << v;

    std::vector<std::vector<int32_t>> ragged = {{1, 2, 3}, {}, std::vector<int32_t>(20, 7)};
    for (int i = 0; i < 6; ++i) ragged.push_back({99});  // rows 3..8: the last two are beyond Sunday
    const HeatGrid g = heatGrid(ragged);
    EXPECT_EQ(g[0][2], 3);
    EXPECT_EQ(g[0][3], 0) << "missing values read 0%";
    EXPECT_EQ(g[1][0], 0);
    EXPECT_EQ(g[2][13], 7);
    EXPECT_EQ(g[6][0], 99);
    EXPECT_EQ(g[6][1], 0);
}

TEST(LaporanFigures, SharesOfATotal) {
    struct Case {
        std::vector<int64_t> amounts;
        std::vector<int64_t> percents;
    };
    // Each share is rounded on its own, so a list need not add up to 100: 1, 1 and 6 of 8 give 13
    // + 13 + 75 = 101. A total of 0 gives 0 % instead of a division by zero, and the results stay
    // within 0 to 100 even with a negative amount.
    const Case cases[] = {
        {{845000, 320000, 110000}, {66, 25, 9}},  // the sample methods: 100 together
        {{1, 2}, {33, 67}},
        {{5}, {100}},
        {{0, 0}, {0, 0}},
        {{1, 1, 6}, {13, 13, 75}},  // 12.5 rounds away from zero
        {{-5, 10}, {0, 100}},
    };
    for (const Case& c : cases) {
        std::vector<ReportRow> rows;
        for (int64_t a : c.amounts) rows.push_back({L"x", a, 0});
        const int64_t total = rowsTotal(rows);
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(sharePercent(rows[i].amount, total), c.percents[i]);
    }
    EXPECT_DOUBLE_EQ(shareOf(5, 5), 1.0);
    EXPECT_DOUBLE_EQ(weekBarShare(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(weekBarShare(3, 1), 0.75);
    EXPECT_DOUBLE_EQ(retentionRatio(3, 0), 0.0);
    // 9 of 4 would be 2.25; the ratio is capped at 1.
    EXPECT_DOUBLE_EQ(retentionRatio(9, 4), 1.0);
    EXPECT_DOUBLE_EQ(retentionRatio(1, 4), 0.25);
    // Joins both parts with a bar, so one comparison also shows where the name ends and the count
    // begins.
    const auto line = [](const TopMemberLine& l) { return l.name + L"|" + l.count; };
    EXPECT_EQ(line(topMemberLine(L"", 5)), L"Belum ada data|  \u2022  5x");
    EXPECT_EQ(line(topMemberLine(L"Raka", 0)), L"Raka|");
    // Shortened where it is drawn, to the card's width; the count is never cut.
    EXPECT_EQ(line(topMemberLine(std::wstring(40, L'A'), 2)), std::wstring(40, L'A') + L"|  \u2022  2x");
}

// Runs the badge under each locale listed below. Indonesian writes decimals with a comma, so
// formatting that followed the locale would give "+11,4%" and fail.
class LaporanWeekBadge : public LocaleTest {};

TEST_P(LaporanWeekBadge, OneDecimalWithAPoint) {
    // The change is measured against last week: 445000 / 3890000 is 11.44 %. With last week at 0
    // there is nothing to divide by, and the badge reads +0.0%.
    const std::pair<std::pair<int64_t, int64_t>, std::wstring> cases[] = {
        {{4335000, 3890000}, L"+11.4% vs Minggu Lalu"},
        {{5000, 0}, L"+0.0% vs Minggu Lalu"},
        {{0, 0}, L"+0.0% vs Minggu Lalu"},
        {{900, 1000}, L"-10.0% vs Minggu Lalu"},
        {{1000, 1000}, L"+0.0% vs Minggu Lalu"},
    };
    for (const auto& [weeks, text] : cases) EXPECT_EQ(weekBadgeText(weeks.first, weeks.second), text);
}

INSTANTIATE_TEST_SUITE_P(Locales, LaporanWeekBadge, ::testing::Values("C", "id_ID.UTF-8"));

TEST(LaporanFigures, SectionsFollowTheWidthAndTheBanner) {
    const LaporanCounts counts{5, 3, 2, 3, 0};
    // 980 is the narrowest width with four columns; the layout below, one pixel less, has two.
    const LaporanLayout wide = laporanLayout(Rect(100, 50, 980, 800), 860, false, 0, counts);
    EXPECT_EQ(wide.kpiColumns, 4);
    EXPECT_FLOAT_EQ(wide.viewTop, 50 + 86 + 4);
    // The fourth card still shares the first row, while in two columns the third card already
    // opens a second row 132 further down.
    EXPECT_FLOAT_EQ(wide.kpi[3].y, wide.body);
    EXPECT_FLOAT_EQ(wide.trend.y, wide.body + 132 + 12);
    EXPECT_FLOAT_EQ(wide.busyStrip.y, wide.trend.bottom() + 14);
    EXPECT_FLOAT_EQ(wide.payment.y, wide.busyStrip.bottom() + 14);
    EXPECT_FLOAT_EQ(wide.payment.h, 3 * 44 + 48);
    EXPECT_FLOAT_EQ(wide.week.y, wide.payment.bottom() + 14) << "below the taller of the pair";
    EXPECT_FLOAT_EQ(wide.heatmap.y, wide.busyList.bottom() + 16);
    EXPECT_FLOAT_EQ(wide.packages.h, 190);
    EXPECT_FLOAT_EQ(wide.contentBottom, wide.packages.bottom() + 16);

    const LaporanLayout narrow = laporanLayout(Rect(100, 50, 979, 800), 860, false, 0, {});
    EXPECT_EQ(narrow.kpiColumns, 2);
    EXPECT_FLOAT_EQ(narrow.kpi[2].y, narrow.body + 132);
    EXPECT_FLOAT_EQ(narrow.trend.y, narrow.body + 2 * 132 + 12);
    EXPECT_TRUE(narrow.busyStrip.isEmpty());
    // An empty strip takes no room: payment follows the trend directly, with the same gap of 14.
    EXPECT_FLOAT_EQ(narrow.payment.y, narrow.trend.bottom() + 14);

    const LaporanLayout banner = laporanLayout(Rect(100, 50, 980, 800), 860, true, 0, counts);
    // The banner pushes the sections down by 46.
    EXPECT_FLOAT_EQ(banner.body - wide.body, 46);
    // The limit does not move with the scroll offset; a view taller than the page gives 0.
    const LaporanLayout scrolled = laporanLayout(Rect(100, 50, 980, 800), 860, false, 300, counts);
    EXPECT_FLOAT_EQ(scrolled.maxScroll, wide.maxScroll);
    EXPECT_FLOAT_EQ(scrolled.trend.y, wide.trend.y - 300);
    EXPECT_FLOAT_EQ(laporanLayout(Rect(0, 0, 980, 800), 4000, false, 0, {}).maxScroll, 0);
}
