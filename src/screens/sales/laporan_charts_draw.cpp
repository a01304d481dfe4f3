// The report's three charts: daily revenue bars with their hover tooltip, the busy-hour
// strip of 24 cells with the busiest hour, and the weekly occupancy heat map (7 days by the
// 14 opening hours). Geometry and arithmetic come from laporan_figures; only colours, text
// and motion are decided here. Nothing is kept between frames beyond the page's members:
// hover follows mousePos, growth and entrance follow elapsed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/format.h"
#include "foundation/safe_text.h"
#include "foundation/settings.h"
#include "foundation/utf.h"
#include "screens/sales/laporan_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

constexpr uint32_t kTooltipFill = 0x1B1D29, kCaptionGrey = 0x8B8D94;

// The prefix goes only in front of the short amounts on the axis and above the bars; the
// formatRupiah texts here are drawn without it. Both forms end in a space, so callers can join
// them directly.
std::wstring currencyPrefix() { return Settings::usesIdr() ? L"IDR " : L"Rp "; }

// The strip is filled after the card so that it lies on top of the card's upper edge.
void sectionFrame(Renderer& r, const Rect& P, Color strip) {
    drawCard(r, P, 6, Palette::panel());
    r.fillRect(Rect(P.x, P.y, P.w, 2), strip);
}

// A format with a single placeholder ignores b, which is why single-hour labels pass 0. The
// longest format used here gives 13 characters ("23:00 - 00:00"), well within the buffer.
std::wstring twoDigitHour(const char* format, int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a, b);
    return toWide(buf);
}

} // namespace

void LaporanScreen::drawTrendChart(Renderer& r, const Rect& P) {
    sectionFrame(r, P, withAlpha(Palette::accent(), 0.75f));
    r.drawText(L"Grafik Tren Omset Harian", Rect(P.x + 18, P.y + 12, 300, 18), TextStyle(13, 800), Palette::text());
    r.drawText(std::wstring(L"Performa pendapatan harian dalam mata uang ") +
                   (Settings::usesIdr() ? L"IDR" : L"Rupiah (Rp)"),
               Rect(P.x + 18, P.y + 30, 380, 14), TextStyle(9.5f, 500), withAlpha(Palette::textMuted(), 0.88f));

    // The loading flag is consulted only when there are no rows, so rows already held stay on
    // screen while it is set.
    if (dailySeries.empty()) {
        if (loading) {
            // Seven placeholder bars: with P.w = 960 each is 100 wide and steps by 110, so the
            // last ends at 790, inside the card.
            const float bw = (P.w - 60) / 9;
            for (int k = 0; k < 7; ++k)
                drawSkeleton(r, Rect(P.x + 30 + float(k) * (bw + 10), P.y + 70, bw, 120), 6, skeletonClock);
        } else {
            r.drawText(L"Belum ada data pada periode ini", Rect(P.x, P.y + 90, P.w, 40), TextStyle(11, 400, true),
                       withAlpha(Palette::textMuted(), 0.85f));
        }
        return;
    }

    const size_t n = dailySeries.size();
    const ChartScale s = chartScale(dailySeries);
    const std::wstring prefix = currencyPrefix();
    r.drawText(L"Total Grafik: " + formatRupiah(s.sum) + L"   \u2022   Rata-rata: " + formatRupiah(s.avg) + L"/hari",
               Rect(P.right() - 420, P.y + 16, 400, 18), TextStyle(9.5f, 700, false, true),
               withAlpha(Palette::accentLight(), 0.95f));

    const ChartGeometry g = chartGeometry(P, n);
    // Five grid lines from the base (k = 0, drawn brighter) up to the full plot height (k = 4).
    // With a maximum of 1,000,000 they are labelled 0, 250,000, 500,000, 750,000 and 1,000,000
    // before shortening.
    for (int k = 0; k <= 4; ++k) {
        const float f = float(k) * 0.25f;
        const float gy = g.base - f * kChartPlotHeight;
        r.fillRect(Rect(g.left, gy, g.plotW, 1), white(k == 0 ? 0.1f : 0.045f));
        r.drawText(prefix + formatRupiahShort(int64_t(double(s.max) * f)), Rect(P.x + 10, gy - 7, 58, 14),
                   TextStyle(8.5f, 600, false, true), withAlpha(Palette::textMuted(), 0.78f));
    }

    // Found before the loop because every bar's colours depend on whether some other bar is
    // hovered, including bars drawn earlier.
    const int hovered = hoveredBar(g, n, mousePos);
    const float bw = g.barWidth;
    for (size_t i = 0; i < n; ++i) {
        const ReportRow& row = dailySeries[i];
        const bool last = i + 1 == n;
        const float bx = g.barX(i);
        // Bars start 0.05 apart and grow for 0.6 each, so bar 6 starts at 0.3 and is full at 0.9.
        const float grow = easeOutBack(clamp01((elapsed - float(i) * 0.05f) / 0.6f));
        const float bh = float(double(row.amount) / double(s.max)) * kChartPlotHeight * grow;
        // The height has a floor of 4, so a day without revenue, or a bar that has not started to
        // grow, still shows a sliver.
        const Rect bar(bx, g.base - bh, bw, std::max(4.0f, bh));

        // Being the last day wins over being the best day. Otherwise each day that ties for the
        // maximum turns emerald.
        Color top = last ? Palette::accentLight()
                         : (row.amount == s.max ? Palette::emerald() : withAlpha(Palette::accent(), 0.65f));
        Color bottom = withAlpha(Palette::accentDark(), last ? 0.9f : 0.3f);
        // The column and the glow are painted before the bar so that they stay behind it. The glow
        // takes the lightened top colour, so the lerp has to come first.
        if (hovered == int(i)) {
            top = lerpColor(top, white(top.a), 0.25f);
            r.fillRoundRect(Rect(bx - 6, g.base - kChartPlotHeight, bw + 12, kChartPlotHeight), 6, white(0.035f));
            r.glowCircle(Vec2(bar.centerX(), bar.y), bw * 1.2f, withAlpha(top, 0.35f), 0);
        } else if (hovered >= 0) {
            // While one bar is hovered the others step back; top also feeds the outline below, so
            // that fades with the fill.
            top = withAlpha(top, 0.45f);
            bottom = withAlpha(bottom, 0.25f);
        }
        r.fillRoundRectGradient(bar, 4, top, bottom, false);
        r.strokeRoundRect(bar, 4, withAlpha(top, last ? 0.85f : 0.45f), 1);
        r.fillRoundRect(Rect(bx + 2, bar.y, bw - 4, 3), 1.5f, white(last ? 0.85f : 0.45f));
        // Placed from the bar's current top, so the amount rises together with the growing bar.
        r.drawText(prefix + formatRupiahShort(row.amount), Rect(bx - 16, bar.y - 18, bw + 32, 14),
                   TextStyle(8.8f, 800, true), last ? Palette::accentLight() : withAlpha(Palette::text(), 0.92f));
        const TextStyle labelStyle(9.2f, last ? 800 : 600, true);
        r.drawText(r.fitText(safeShownText(row.label), labelStyle, bw + 16), Rect(bx - 8, g.base + 8, bw + 16, 14),
                   labelStyle, last ? Palette::text() : withAlpha(Palette::textMuted(), 0.9f));
    }

    // The tooltip is drawn after the loop so that no later bar covers it. A hit from hoveredBar is
    // below n, so it can index dailySeries directly.
    if (hovered < 0) return;
    const ReportRow& row = dailySeries[size_t(hovered)];
    // The tip grows with its text up to the panel's width; a long label gives way to the amount.
    const TextStyle s1(10.5f, 800), s2(9.5f, 600);
    const std::wstring line1 =
        r.fitTextBefore(safeShownText(row.label), L"  \u2022  " + formatRupiah(row.amount), s1, P.w - 40);
    const std::wstring line2 = r.fitText(chartTooltipDetail(dailySeries, size_t(hovered)), s2, P.w - 40);
    // The 24 is 12 of padding on each side, added to the wider of the two lines.
    const float tw = std::max(r.textWidth(line1, s1), r.textWidth(line2, s2)) + 24;
    const float bx = g.barX(size_t(hovered));
    // Centred over the bar but kept 8 inside the card. Text cut to P.w - 40 gives a box of at most
    // P.w - 16, which is exactly the room between those margins, so the clamp's lower bound does
    // not pass its upper one.
    const Rect box(clampf(bx + bw / 2 - tw / 2, P.x + 8, P.right() - tw - 8), P.y + 46, tw, 44);
    r.softShadow(box, 10, 0.8f, 16, 6);
    r.fillRoundRect(box, 10, rgb(kTooltipFill, 0.98f));
    r.strokeRoundRect(box, 10, withAlpha(Palette::accentLight(), 0.5f), 1);
    r.drawText(line1, Rect(box.x + 12, box.y + 6, tw - 20, 16), s1, Palette::text());
    r.drawText(line2, Rect(box.x + 12, box.y + 23, tw - 20, 14), s2, withAlpha(Palette::textMuted(), 0.95f));
}

void LaporanScreen::drawBusyStrip(Renderer& r, const Rect& P) {
    sectionFrame(r, P, withAlpha(Palette::amber(), 0.75f));
    r.drawText(L"Peta Panas Jam Ramai", Rect(P.x + 18, P.y + 12, 300, 18), TextStyle(13, 800), Palette::text());
    const HourBins bins = binBusyHours(busyHours);
    r.drawText(busiestHourText(bins.busiest), Rect(P.x + 18, P.y + 30, P.w - 36, 14), TextStyle(9.5f, 500),
               withAlpha(Palette::textMuted(), 0.9f));

    // 36 is the two side margins and 92 the 23 gaps of 4. With P.w = 1088 a cell is 40 wide, and
    // 24 cells plus gaps fill 1052, the card less its margins.
    const float cw = (P.w - 36 - 92) / 24;
    // A cell starts 8 below its place and rises as appear goes to 1. Hover test and drawing share
    // this rectangle, so the pointer matches what is on screen even during the entrance.
    auto cellRect = [&](int i, float appear) {
        return Rect(P.x + 18 + float(i) * (cw + 4), P.y + 54 + (1 - appear) * 8, cw, 44);
    };
    // Hours enter left to right: hour 0 runs from 0.2 to 0.6 and hour 23 from 0.66 to 1.06.
    auto appearOf = [&](int i) { return easeOutCubic(clamp01((elapsed - 0.2f - float(i) * 0.02f) / 0.4f)); };
    int hovered = -1;
    for (int i = 0; i < 24; ++i)
        if (cellRect(i, appearOf(i)).contains(mousePos)) hovered = i;

    for (int i = 0; i < 24; ++i) {
        const float appear = appearOf(i);
        const Rect cell = cellRect(i, appear);
        // The peak is at least 1, so an empty strip divides by 1 and gives 0 throughout.
        const double ratio = double(bins.counts[size_t(i)]) / double(bins.peak);
        // Two ramps meet at amber at half the peak. With a peak of 20, a count of 5 lies halfway
        // from dark violet to amber, 15 halfway from amber to red, and 20 is full red; a zero
        // count keeps the pale fill.
        Color colour = white(0.035f);
        if (ratio > 0)
            colour = ratio < 0.5 ? lerpColor(rgb(0x2A2440), Palette::amber(), float(ratio * 2))
                                 : lerpColor(Palette::amber(), Palette::red(), float((ratio - 0.5) * 2));
        // Covers the glow, cell, outline and hour label alike. Each push needs the pop at the end
        // of the same pass, so do not leave the loop body early.
        r.pushOpacity(appear);
        // The count is checked too because busiest stays 0 when all bins are empty, and midnight
        // would glow for no reason.
        if (i == bins.busiest && bins.counts[size_t(i)] > 0) {
            // The sine is mapped to 0..1, so the glow's alpha swings between 0.25 and 0.40.
            const float pulse = 0.25f + 0.15f * (std::sin(elapsed * 3) * 0.5f + 0.5f);
            r.glowCircle(Vec2(cell.centerX(), cell.centerY()), 34, withAlpha(Palette::red(), pulse), 0);
        }
        r.fillRoundRect(cell, 6, colour);
        if (i == hovered) r.strokeRoundRect(cell, 6, white(0.8f), 1.5f);
        // Only every third hour is labelled (00, 03, up to 21); the text box is wider than its
        // cell by 6 on each side.
        if (i % 3 == 0)
            r.drawText(twoDigitHour("%02d", i, 0), Rect(cell.x - 6, cell.bottom() + 6, cw + 12, 12),
                       TextStyle(8.5f, 700, true), withAlpha(Palette::textMuted(), 0.85f));
        r.popOpacity();
    }

    if (hovered < 0) return;
    // The modulo makes the last cell read 23:00 - 00:00 instead of 24:00.
    const std::wstring line1 = twoDigitHour("%02d:00 - %02d:00", hovered, (hovered + 1) % 24);
    const std::wstring line2 = std::to_wstring(bins.counts[size_t(hovered)]) + L" transaksi  \u2022  " +
                               formatRupiah(bins.amounts[size_t(hovered)]);
    const TextStyle s1(10, 800), s2(9.5f, 600);
    const float tw = std::max(r.textWidth(line1, s1), r.textWidth(line2, s2)) + 24;
    // Uses the same horizontal step as cellRect, so a change of margin or gap must be made in both
    // places.
    const Rect box(clampf(P.x + 18 + float(hovered) * (cw + 4) + cw / 2 - tw / 2, P.x + 8, P.right() - tw - 8),
                   P.y + 6, tw, 42);
    r.fillRoundRect(box, 10, rgb(kTooltipFill, 0.98f));
    r.strokeRoundRect(box, 10, withAlpha(Palette::amber(), 0.6f), 1);
    r.drawText(line1, Rect(box.x + 12, box.y + 5, tw - 20, 16), s1, Palette::text());
    r.drawText(line2, Rect(box.x + 12, box.y + 21, tw - 20, 14), s2, withAlpha(Palette::textMuted(), 0.95f));
}

void LaporanScreen::drawHeatmap(Renderer& r, const Rect& P) {
    sectionFrame(r, P, withAlpha(Palette::accent(), 0.75f));
    r.drawText(L"Heatmap Okupansi Jam Sibuk (7 Hari \u00D7 Jam Operasional 10:00 \u2013 23:00)",
               Rect(P.x + 18, P.y + 12, P.w - 280, 18), TextStyle(12.5f, 800), Palette::text());
    r.drawText(L"Analisis kepadatan unit sewa untuk penjadwalan promo Happy Hour & shift operator",
               Rect(P.x + 18, P.y + 30, P.w - 280, 14), TextStyle(9.5f, 500), withAlpha(Palette::textMuted(), 0.88f));

    struct Legend {
        const wchar_t* caption;
        Color colour;
    };
    const Legend legend[4] = {{L"Sepi (<25%)", white(0.06f)},
                              {L"Normal (50%)", withAlpha(Palette::emerald(), 0.42f)},
                              {L"Ramai (75%)", withAlpha(Palette::accent(), 0.68f)},
                              {L"Peak (95%+)", withAlpha(Palette::amber(), 0.9f)}};
    for (int k = 0; k < 4; ++k) {
        // Entries are laid out from the right edge, so they keep their place there whatever the
        // card's width; the fourth starts 86 from that edge.
        const float lx = P.right() - 320 + float(k) * 78;
        r.fillRoundRect(Rect(lx, P.y + 18, 12, 12), 3, legend[k].colour);
        r.drawText(legend[k].caption, Rect(lx + 16, P.y + 16, 64, 15), TextStyle(8.5f, 700),
                   rgb(kCaptionGrey, 0.9f));
    }

    // The grid always has the full 7 by 14 values, so the loops below can index it without
    // checking the size of the reply.
    const HeatGrid grid = heatGrid(heatmap);
    // 92 is 74 for the day labels plus 18 on the right, and 52 is the 13 gaps of 4. With P.w = 984
    // a cell is 60 wide and the last one ends at 966.
    const float cw = (P.w - 92 - 52) / float(kHeatHours);
    for (int c = 0; c < kHeatHours; ++c)
        r.drawText(twoDigitHour("%02d:00", c + 10, 0), Rect(P.x + 74 + float(c) * (cw + 4), P.y + 52, cw, 13),
                   TextStyle(8.5f, 700, true), rgb(kCaptionGrey, 0.85f));
    for (int d = 0; d < kHeatDays; ++d) {
        // Rows are 21 high with a gap of 4. The seventh ends 239 below the card's top, within the
        // 254 that laporanLayout reserves.
        const float y = P.y + 68 + float(d) * 25;
        r.drawText(heatmapDayLabels[d], Rect(P.x + 18, y + 3, 52, 21), TextStyle(9, 700),
                   d < 5 ? withAlpha(Palette::text(), 0.9f) : Palette::accentLight());
        for (int c = 0; c < kHeatHours; ++c) {
            const int32_t v = grid[size_t(d)][size_t(c)];
            const Rect cell(P.x + 74 + float(c) * (cw + 4), y, cw, 21);
            // Colour comes from the band alone, so 70 and 89 look the same; only the peak band
            // also gets an outline.
            switch (heatBand(v)) {
            case HeatPeak:
                r.fillRoundRect(cell, 3.5f, withAlpha(Palette::amber(), 0.78f));
                r.strokeRoundRect(cell, 3.5f, withAlpha(Palette::amber(), 0.95f), 1);
                break;
            case HeatBusy: r.fillRoundRect(cell, 3.5f, withAlpha(Palette::accent(), 0.58f)); break;
            case HeatNormal: r.fillRoundRect(cell, 3.5f, withAlpha(Palette::emerald(), 0.36f)); break;
            case HeatQuiet: r.fillRoundRect(cell, 3.5f, white(0.045f)); break;
            }
            // The number is printed as received, without a clamp. White text starts at 70, where
            // heatBand switches to busy, so the two limits belong together.
            r.drawText(std::to_wstring(v) + L"%", cell, TextStyle(8, 800, true),
                       v < 70 ? rgb(kCaptionGrey, 0.82f) : white(1));
        }
    }
}
