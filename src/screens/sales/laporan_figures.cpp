/*
 * Turns report rows and plain totals into the numbers, texts and rectangles that the page draws.
 * The functions keep no state: each result depends only on its arguments, so they can be called
 * every frame and in any order. Money is summed in 128 bits and narrowed once through saturate,
 * and divisors are either raised to at least 1 or checked first. The chart functions work in
 * sequence, as chartGeometry's result is what hoveredBar tests the pointer against, while
 * laporanLayout places the sections from row counts alone.
 */
#include "screens/sales/laporan_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/utf.h"
#include "ui/renderer.h"

namespace {

// Sums of what a service sent: a hostile reply must not overflow into undefined behaviour.
int64_t saturate(__int128 v) {
    // Both limits are compared while the value is still 128 bits wide, so the final cast only sees
    // values that fit.
    if (v > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

} // namespace

// The size check guarantees that characters 8 and 9 exist, so substr cannot throw; anything after
// the day is dropped.
std::wstring reportDayLabel(const std::wstring& tanggal) {
    return tanggal.size() > 9 ? tanggal.substr(8, 2) : tanggal;
}

std::wstring reportHourLabel(int64_t hour) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:00", static_cast<long long>(hour));
    return toWide(buf);
}

// Amounts of 100, 250 and 51 give a max of 250, a sum of 401 and an average of 133. Without rows,
// or with none above 1, max stays 1, so bar heights can be divided by it.
ChartScale chartScale(const std::vector<ReportRow>& rows) {
    ChartScale s;
    __int128 sum = 0;
    for (const ReportRow& r : rows) {
        s.max = std::max(s.max, r.amount);
        sum += r.amount;
    }
    s.sum = saturate(sum);
    // Divides the wide sum, not s.sum, so the average stays right even when the stored sum was
    // capped.
    if (!rows.empty()) s.avg = saturate(sum / __int128(rows.size()));
    return s;
}

ChartGeometry chartGeometry(const Rect& card, size_t n) {
    ChartGeometry g;
    g.left = card.x + 76;
    g.plotW = card.w - 102;
    g.base = card.bottom() - 36;
    // Leaves before the division by n; the slot, bar and step widths stay 0.
    if (n == 0) return g;
    // Each slot gives up 14 as a gap and is at most 58 wide. With plotW = 700, 7 days would give
    // 86 and are capped to 58, with a step of 107; 50 days give 0.
    g.slotWidth = std::min(58.0f, g.plotW / float(n) - 14);
    // Spreads the slots so that the last one ends at the plot's right edge; a single bar has no
    // step, which avoids dividing by zero.
    g.step = n >= 2 ? (g.plotW - g.slotWidth) / float(n - 1) : 0;
    // A long range gives slots of zero or below; the bar keeps a visible width.
    g.barWidth = std::max(2.0f, g.slotWidth);
    return g;
}

int hoveredBar(const ChartGeometry& g, size_t n, Vec2 p) {
    int hovered = -1;
    for (size_t i = 0; i < n; ++i)
        if (g.hoverBox(i).contains(p)) hovered = int(i);
    return hovered;
}

// The change is left out for the first bar and after a bar of zero or less, where a percentage has
// no base. Going from 120 to 150 gives +25%, and from 300 to 100 gives -66%.
std::wstring chartTooltipDetail(const std::vector<ReportRow>& rows, size_t index) {
    if (index >= rows.size()) return L"";
    std::wstring text = std::to_wstring(rows[index].count) + L" transaksi";
    if (index == 0) return text;
    const int64_t prev = rows[index - 1].amount;
    if (prev <= 0) return text;
    const int64_t pct = saturate((__int128(rows[index].amount) - prev) * 100 / prev);
    text += L"  \u2022  ";
    if (pct >= 0) text += L"+";
    text += std::to_wstring(pct) + L"% vs sebelumnya";
    return text;
}

HourBins binBusyHours(const std::vector<ReportRow>& rows) {
    HourBins b;
    for (const ReportRow& r : rows) {
        // The hour is the number the label starts with ("14:00" gives 14).
        size_t i = 0;
        // A minus sign is read only so that the row can be dropped.
        bool negative = false;
        if (i < r.label.size() && r.label[i] == L'-') {
            negative = true;
            ++i;
        }
        if (i >= r.label.size() || r.label[i] < L'0' || r.label[i] > L'9') continue;
        int64_t hour = 0;
        // Stops once the value reaches 1000, so a long run of digits cannot overflow; such a value
        // is dropped by the range check that follows.
        for (; i < r.label.size() && r.label[i] >= L'0' && r.label[i] <= L'9' && hour < 1000; ++i)
            hour = hour * 10 + (r.label[i] - L'0');
        if (negative || hour > 23) continue;
        // Rows that start with the same hour add up: "14:00" and "14:30" share bin 14, and the
        // peak follows the combined count.
        b.counts[size_t(hour)] = saturate(__int128(b.counts[size_t(hour)]) + r.count);
        b.amounts[size_t(hour)] = saturate(__int128(b.amounts[size_t(hour)]) + r.amount);
        b.peak = std::max(b.peak, b.counts[size_t(hour)]);
    }
    int64_t best = b.counts[0];
    // The strict comparison keeps the earliest hour on a tie: with 12 at both 9 and 14, the answer
    // is 9.
    for (int h = 1; h < 24; ++h)
        if (b.counts[size_t(h)] > best) {
            best = b.counts[size_t(h)];
            b.busiest = h;
        }
    return b;
}

std::wstring busiestHourText(int busiest) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "Paling ramai pukul %02d:00 - %02d:00. Cocok untuk harga normal; jam pucat cocok untuk promo.",
                  busiest, (busiest + 1) % 24);
    return toWide(buf);
}

HeatGrid heatGrid(const std::vector<std::vector<int32_t>>& heatmap) {
    HeatGrid g{};
    for (size_t r = 0; r < heatmap.size() && r < size_t(kHeatDays); ++r)
        for (size_t c = 0; c < heatmap[r].size() && c < size_t(kHeatHours); ++c) g[r][c] = heatmap[r][c];
    return g;
}

// Tested from the highest limit down; in another order 95 could stop at a lower band.
HeatBand heatBand(int32_t percent) {
    if (percent >= 90) return HeatPeak;
    if (percent >= 70) return HeatBusy;
    if (percent >= 45) return HeatNormal;
    return HeatQuiet;
}

int64_t rowsTotal(const std::vector<ReportRow>& rows) {
    __int128 sum = 0;
    for (const ReportRow& r : rows) sum += r.amount;
    return saturate(sum);
}

double shareOf(int64_t amount, int64_t total) {
    const double share = double(amount) / double(std::max<int64_t>(1, total));
    return std::clamp(share, 0.0, 1.0);
}

// Each share is rounded alone, so a list need not add up to 100: three equal amounts show 33 each.
int64_t sharePercent(int64_t amount, int64_t total) { return std::llround(shareOf(amount, total) * 100.0); }

// Converts to double before subtracting, so the difference cannot overflow. 120 against 80 gives
// 50.
double weekChangePercent(int64_t thisWeek, int64_t lastWeek) {
    if (lastWeek < 1) return 0;
    return (double(thisWeek) - double(lastWeek)) * 100.0 / double(lastWeek);
}

std::wstring weekBadgeText(int64_t thisWeek, int64_t lastWeek) {
    const double pct = weekChangePercent(thisWeek, lastWeek);
    // to_chars writes the "C" locale's point whatever the process locale says.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, pct, std::chars_format::fixed, 1);
    // The minus sign comes with the number, so only the plus is added below; a failed conversion
    // yields an empty number.
    std::string number(buf, res.ec == std::errc() ? res.ptr : buf);
    return std::wstring(pct >= 0 ? L"+" : L"") + toWide(number) + L"% vs Minggu Lalu";
}

// 300 against 100 gives 0.75 and equal weeks give 0.5; two empty weeks give 0 because the divisor
// is at least 1.
double weekBarShare(int64_t thisWeek, int64_t lastWeek) {
    const double both = std::max(1.0, double(thisWeek) + double(lastWeek));
    return std::clamp(double(thisWeek) / both, 0.0, 1.0);
}

double retentionRatio(int32_t repeatMembers, int32_t totalMembers) {
    if (totalMembers < 1) return 0;
    return std::clamp(double(repeatMembers) / double(totalMembers), 0.0, 1.0);
}

TopMemberLine topMemberLine(const std::wstring& name, int32_t count) {
    TopMemberLine line;
    line.name = name.empty() ? L"Belum ada data" : name;
    if (count > 0) line.count = L"  \u2022  " + std::to_wstring(count) + L"x";
    return line;
}

LaporanLayout laporanLayout(const Rect& c, float H, bool errorShown, float scrollY, const LaporanCounts& n) {
    LaporanLayout L;
    const float x = c.x, w = c.w;
    float top = c.y + 86;
    if (errorShown) top += 46;
    L.viewTop = top + 4;
    L.viewHeight = H - L.viewTop - 12;
    L.body = L.viewTop - scrollY;

    L.kpiColumns = w >= 980 ? 4 : 2;
    const int cols = L.kpiColumns;
    const float cardW = (w - float(cols - 1) * 14) / float(cols);
    // The remainder picks the column and the integer quotient the row: with two columns, card 2
    // opens the second row. 132 is the card's 118 plus a gap of 14.
    for (int j = 0; j < 4; ++j)
        L.kpi[size_t(j)] = Rect(x + float(j % cols) * (cardW + 14), L.body + float(j / cols) * 132, cardW, 118);

    const float rows = cols == 4 ? 1 : 2;
    const float half = (w - 14) / 2;
    // An empty list still gets the height of one row for its message. Three rows at 44 need 180;
    // the step must equal the one the list is drawn with.
    auto listHeight = [](size_t count, float step) { return float(std::max<size_t>(1, count)) * step + 48; };

    L.trend = Rect(x, L.body + rows * 132 + 12, w, 286);
    float next = L.trend.bottom() + 14;
    if (n.busyHours > 0) {
        L.busyStrip = Rect(x, next, w, 132);
        next = L.busyStrip.bottom() + 14;
    }
    L.payment = Rect(x, next, half, listHeight(n.paymentMethods, 44));
    L.category = Rect(x + half + 14, next, half, listHeight(n.unitCategories, 44));
    L.week = Rect(x, std::max(L.payment.bottom(), L.category.bottom()) + 14, w, 86);
    L.topUnits = Rect(x, L.week.bottom() + 14, half, listHeight(n.topUnits, 44));
    L.busyList = Rect(x + half + 14, L.topUnits.y, half, listHeight(n.busyHours, 44));
    L.heatmap = Rect(x, std::max(L.topUnits.bottom(), L.busyList.bottom()) + 16, w, 254);
    // The retention card draws down to 186 below its top, so 190 is its floor; four packages raise
    // both cards to 208.
    const float hp = std::max(190.0f, listHeight(n.topPackages, 40));
    L.packages = Rect(x, L.heatmap.bottom() + 16, half, hp);
    L.retention = Rect(x + half + 14, L.packages.y, half, hp);

    L.contentBottom = std::max(L.packages.bottom(), L.retention.bottom()) + 16;
    // Adding scrollY back cancels the offset inside contentBottom, so the scroll limit does not
    // change while scrolling.
    const float contentHeight = L.contentBottom + scrollY - L.viewTop;
    L.maxScroll = std::max(0.0f, contentHeight - L.viewHeight);
    return L;
}
