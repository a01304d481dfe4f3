// The arithmetic of the financial report that happens on this side: the service computes
// every aggregate, and the page only derives what it draws from them — chart scale and bar
// geometry, the tooltip's day-over-day change, the busiest hour, the heat map's colour bands,
// shares of a total, the week badge and where each section sits. Kept free of drawing so it
// can be checked by table.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_kit.h"

// One row of every list on the report page (day, method, category, unit, hour, package).
struct ReportRow {
    std::wstring label;
    int64_t amount = 0;  // rupiah
    int64_t count = 0;   // sessions or transactions
};

// "YYYY-MM-DD" shortened to its day of month; shorter texts stay as they are.
std::wstring reportDayLabel(const std::wstring& tanggal);
// "%02d:00".
std::wstring reportHourLabel(int64_t hour);

// ---- Daily trend chart -------------------------------------------------------------------
struct ChartScale {
    int64_t max = 1;  // the largest amount, at least 1
    int64_t sum = 0;
    int64_t avg = 0;  // sum / n, truncated toward zero
};
ChartScale chartScale(const std::vector<ReportRow>& rows);

// Bars of the chart in card P. Positions and hover boxes follow `slotWidth`, the width the
// layout formula gives (zero or below when the range has more days than fit); the bar itself
// is drawn `barWidth` wide, never thinner than 2 so every day stays visible.
struct ChartGeometry {
    float left = 0;
    float plotW = 0;
    float base = 0;
    float slotWidth = 0;
    float barWidth = 0;
    float step = 0;
    float barX(size_t i) const { return left + float(i) * step; }
    Rect hoverBox(size_t i) const { return Rect(barX(i) - 6, base - 184, slotWidth + 12, 204); }
};
ChartGeometry chartGeometry(const Rect& card, size_t n);
// The last bar whose hover box holds p; -1 when none does.
int hoveredBar(const ChartGeometry& g, size_t n, Vec2 p);
inline constexpr float kChartPlotHeight = 164;

// Line 2 of the chart tooltip: "<count> transaksi", then the change against the previous
// bar when it is above 0, in whole percent truncated toward zero.
std::wstring chartTooltipDetail(const std::vector<ReportRow>& rows, size_t index);

// ---- Busy hours ----------------------------------------------------------------------------
struct HourBins {
    std::array<int64_t, 24> counts{};
    std::array<int64_t, 24> amounts{};
    int64_t peak = 1;
    int busiest = 0;  // the first hour with the largest count; 0 when all are zero
};
// Rows binned by the hour at the start of their label; hours outside 0..23 are left out.
HourBins binBusyHours(const std::vector<ReportRow>& rows);
// "Paling ramai pukul HH:00 - HH:00. ..." for the busiest hour.
std::wstring busiestHourText(int busiest);

// ---- Occupancy heat map --------------------------------------------------------------------
inline constexpr int kHeatDays = 7;
inline constexpr int kHeatHours = 14;  // 10:00 .. 23:00
using HeatGrid = std::array<std::array<int32_t, kHeatHours>, kHeatDays>;
// The first 7 rows of the first 14 values each; what is missing stays 0.
HeatGrid heatGrid(const std::vector<std::vector<int32_t>>& heatmap);
enum HeatBand : int { HeatQuiet = 0, HeatNormal = 1, HeatBusy = 2, HeatPeak = 3 };
// Below 45 quiet, 45..69 normal, 70..89 busy, 90 and above peak.
HeatBand heatBand(int32_t percent);

// ---- Shares and comparisons ----------------------------------------------------------------
int64_t rowsTotal(const std::vector<ReportRow>& rows);
// clamp01(amount / max(1, total)).
double shareOf(int64_t amount, int64_t total);
// share x 100 rounded to the nearest whole percent, halves away from zero.
int64_t sharePercent(int64_t amount, int64_t total);
// Change of this week against last week in percent; 0 when last week is below 1.
double weekChangePercent(int64_t thisWeek, int64_t lastWeek);
// "+11.4% vs Minggu Lalu": one decimal with a point, whatever the process locale.
std::wstring weekBadgeText(int64_t thisWeek, int64_t lastWeek);
// The part of the two weeks' revenue that is this week's, 0..1.
double weekBarShare(int64_t thisWeek, int64_t lastWeek);
// repeat / total in 0..1; 0 when there are no members.
double retentionRatio(int32_t repeatMembers, int32_t totalMembers);
// The best member's line: the name (or "Belum ada data") and its count as "  •  5x" (empty
// without one). In a narrow card the name gives way and the count stays whole.
struct TopMemberLine {
    std::wstring name;
    std::wstring count;
};
TopMemberLine topMemberLine(const std::wstring& name, int32_t count);

// ---- Page layout ----------------------------------------------------------------------------
// Where every part of the page sits for a content rectangle C and a renderer height H, with
// the scroll offset applied. Sections follow the KPI cards top to bottom; half-width pairs
// share a top and the next section starts below the lower one.
struct LaporanLayout {
    float viewTop = 0;
    float viewHeight = 0;
    float body = 0;  // viewTop - scrollY
    int kpiColumns = 4;
    std::array<Rect, 4> kpi;
    Rect trend;
    Rect busyStrip;  // empty when there are no busy hours
    Rect payment;
    Rect category;
    Rect week;
    Rect topUnits;
    Rect busyList;
    Rect heatmap;
    Rect packages;
    Rect retention;
    float contentBottom = 0;
    float maxScroll = 0;
};
struct LaporanCounts {
    size_t busyHours = 0;
    size_t paymentMethods = 0;
    size_t unitCategories = 0;
    size_t topUnits = 0;
    size_t topPackages = 0;
};
LaporanLayout laporanLayout(const Rect& content, float rendererHeight, bool errorShown, float scrollY,
                            const LaporanCounts& counts);
