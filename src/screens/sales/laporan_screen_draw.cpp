// The report page's frame: background, header (period tabs, CSV and reload buttons, the
// date range), the error banner, and the scrolled body with its four KPI cards and the
// sections below them, whose insides live in laporan_charts_draw and laporan_lists_draw.
// Every rectangle the input handlers test is set here.
//
// While the error banner shows, the body starts below it, so the message stays readable
// and is never scrolled away.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/safe_text.h"
#include "screens/sales/laporan_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

// Paints a frame in an order where later steps use the results of earlier ones. draw places the
// header, has laporanLayout turn the row counts, banner state and scroll into section rectangles,
// and then paints the sections inside a clip. The button and tab rectangles and the layout stay in
// members after the frame, so a click is tested against what was last drawn. The KPI cards show
// the moving counters, not the exact totals. The wheel handler adds to scrollTarget without a
// limit, and the end of draw brings it back into range.
void LaporanScreen::drawHeader(Renderer& r, const Rect& c, float dt) {
    const float x = c.x, y = c.y, right = c.right();
    refreshRect = Rect(right - 38, y + 2, 34, 34);
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());

    // Placed leftwards from the reload button: with a right edge of 1000 the reload button spans
    // 962 to 996 and this one 846 to 954, leaving 8 between them.
    csvRect = Rect(refreshRect.x - 116, y + 2, 108, 34);
    const float hover = csvAnim.hover.value;
    r.fillRoundRect(csvRect, 6, withAlpha(Palette::emerald(), 0.14f + 0.10f * hover));
    r.strokeRoundRect(csvRect, 6, withAlpha(Palette::emerald(), 0.36f + 0.24f * hover), 1);
    r.drawIcon(IconDocument, Rect(csvRect.x + 10, csvRect.centerY() - 7, 14, 14), Palette::emerald(), 1.5f);
    r.drawText(L"Ekspor CSV", Rect(csvRect.x + 28, csvRect.y, csvRect.w - 30, csvRect.h), TextStyle(10, 700),
               Palette::text());

    while (tabAnims.size() < 3) tabAnims.emplace_back();
    // The rectangles are rebuilt each frame from the caption widths, but tabAnims is kept, so a
    // chip's animation carries on across frames.
    tabRects.clear();
    float tx = x;
    const TextStyle tabStyle(10.5f, 600);
    for (int i = 0; i < 3; ++i) {
        const Rect tab(tx, y - 2, r.textWidth(reportTabLabels[i], tabStyle) + 26, 32);
        tabRects.push_back(tab);
        drawChip(r, tab, reportTabLabels[i], i == periodIndex, tabAnims[size_t(i)], Palette::accent());
        tx = tab.right() + 8;
    }

    dateFilter.draw(r, Rect(x, y + 38, c.w, 40), dt);
}

void LaporanScreen::drawKpiCards(Renderer& r) {
    struct Card {
        const wchar_t* title;
        std::wstring value;
        Color colour;
        IconId icon;
    };
    const Card cards[4] = {
        {L"Total Omset Bersih", formatRupiah(omsetCounter.rounded()), Palette::green(), IconMoney},
        {L"Pendapatan Billing TV", formatRupiah(billingCounter.rounded()), Palette::accent(), IconBolt},
        {L"Penjualan F&B POS", formatRupiah(fnbCounter.rounded()), Palette::emerald(), IconBurger},
        {L"Volume Transaksi", formatInt(jumlahCounter.rounded()) + L" Trx", Palette::amber(), IconDocument},
    };
    const std::wstring sub = periodFrom.empty() ? std::wstring(L"Periode Aktif")
                                                : L"Periode: " + safeShownText(periodFrom, 24) + L" \u2013 " +
                                                      safeShownText(periodTo, 24);
    for (int j = 0; j < 4; ++j) {
        // A card starts 0.05 s after the one before it and takes 0.45 s: card 0 is complete at
        // 0.45 s, card 3 at 0.60 s.
        const float appear = clamp01((elapsed - float(j) * 0.05f) / 0.45f);
        const Card& card = cards[j];
        drawStatCard(r, layout.kpi[size_t(j)], card.icon, card.colour, card.title, card.value, sub, appear);
    }
}

void LaporanScreen::draw(App& app, Renderer& r, float dt) {
    Rect c = app.contentRect();
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float H = r.height();
    r.fillRect(c, Palette::background());
    drawHeader(r, c, dt);

    const LaporanCounts counts{busyHours.size(), paymentMethods.size(), unitCategories.size(), topUnits.size(),
                               topPackages.size()};
    // Must precede drawKpiCards and the visibility tests, which read its rectangles, and the
    // scroll limit below, which needs its maxScroll.
    layout = laporanLayout(c, H, !errorText.empty(), scrollY, counts);
    if (!errorText.empty()) drawErrorBanner(r, Rect(c.x, c.y + 86, c.w, 38), errorText);

    r.pushClip(Rect(c.x - 8, layout.viewTop, c.w + 16, std::max(0.0f, H - layout.viewTop)));
    // Sections wholly outside the view are not drawn at all; the clip would hide them anyway.
    auto visible = [&](const Rect& s) { return !s.isEmpty() && s.bottom() >= layout.viewTop && s.y <= H; };
    drawKpiCards(r);
    if (visible(layout.trend)) drawTrendChart(r, layout.trend);
    if (visible(layout.busyStrip)) drawBusyStrip(r, layout.busyStrip);
    if (visible(layout.payment)) drawComposition(r, layout.payment, true);
    if (visible(layout.category)) drawComposition(r, layout.category, false);
    if (visible(layout.week)) drawWeekComparison(r, layout.week);
    // The last argument picks the list: 0 for the best units, 1 for the busy hours, 2 for the
    // packages.
    if (visible(layout.topUnits)) drawRankedList(r, layout.topUnits, 0);
    if (visible(layout.busyList)) drawRankedList(r, layout.busyList, 1);
    if (visible(layout.heatmap)) drawHeatmap(r, layout.heatmap);
    if (visible(layout.packages)) drawRankedList(r, layout.packages, 2);
    if (visible(layout.retention)) drawRetention(r, layout.retention);

    // Waits until the layout has given maxScroll: a target of 900 with a maximum of 640 becomes
    // 640, and update then eases scrollY towards it.
    scrollTarget = scrollTarget < 0 ? 0 : std::min(scrollTarget, layout.maxScroll);
    r.popClip();
}
