// The report's card sections that break figures down: payment-method and unit-category
// shares, the week against the week before, the three ranked lists (units, busy hours,
// packages) and the retention, forecast and best-member card. Only the share bars move
// (they grow during the first second of the visit); everything else shows the members as
// they are.
#include <algorithm>
#include <string>

#include "foundation/format.h"
#include "foundation/safe_text.h"
#include "screens/sales/laporan_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// The strip is painted after the card, otherwise the card's fill would hide it.
void cardWithStrip(Renderer& r, const Rect& P, Color strip) {
    drawCard(r, P, 6, Palette::panel());
    r.fillRect(Rect(P.x, P.y, P.w, 2), strip);
}

// Sits 42 below the card's top, where the first row of a filled list would start.
void emptyLine(Renderer& r, const Rect& P, const wchar_t* text) {
    r.drawText(text, Rect(P.x + 16, P.y + 42, P.w - 32, 16), TextStyle(10.5f, 500),
               withAlpha(Palette::textDim(), 0.9f));
}

} // namespace

// One drawing for two cards: methods selects the rows, the title, the strip and the first two
// colours, while the row geometry is shared.
void LaporanScreen::drawComposition(Renderer& r, const Rect& P, bool methods) {
    const std::vector<ReportRow>& rows = methods ? paymentMethods : unitCategories;
    cardWithStrip(r, P, withAlpha(methods ? Palette::green() : Palette::accent(), 0.7f));
    r.drawText(methods ? L"Komposisi Metode Pembayaran" : L"Pendapatan Per Kategori Unit",
               Rect(P.x + 16, P.y + 13, P.w - 32, 18), TextStyle(12, 800), Palette::text());
    if (rows.empty()) {
        emptyLine(r, P, L"Belum ada data");
        return;
    }
    // The first two rows get their own colour and emerald serves the third and all later ones,
    // through the index clamp in the loop.
    const Color colours[3] = {methods ? Palette::green() : Palette::accentLight(),
                              methods ? Palette::accentLight() : Palette::amber(), Palette::emerald()};
    // Shares are taken of the listed rows' own sum, not of the page's revenue total, so the card
    // is consistent in itself.
    const int64_t total = rowsTotal(rows);
    const float grow = easeOutCubic(clamp01(elapsed));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ReportRow& row = rows[i];
        const Color c = colours[std::min<size_t>(i, 2)];
        // The step of 44 must match the one laporanLayout passes to listHeight for these two
        // cards, or the rows would run out of the card or leave a gap.
        const float ry = P.y + 42 + float(i) * 44;
        const TextStyle labelStyle(10.5f, 700);
        // The label is cut to the same width as its rectangle, 45% of the card, which keeps it
        // from running on towards the amount.
        r.drawText(r.fitText(safeShownText(row.label), labelStyle, P.w * 0.45f), Rect(P.x + 16, ry, P.w * 0.45f, 16),
                   labelStyle, Palette::text());
        // The badge spans from 54 to 16 before the right edge. The amount's box ends 62 before it,
        // which leaves 8 between them.
        const Rect badge(P.right() - 54, ry, 38, 16);
        r.fillRoundRect(badge, 3, withAlpha(c, 0.16f));
        r.drawText(std::to_wstring(sharePercent(row.amount, total)) + L"%", badge, TextStyle(8.5f, 800, true), c);
        r.drawText(formatRupiah(row.amount), Rect(P.right() - 192, ry, 130, 16), TextStyle(10.8f, 800, false, true),
                   Palette::text());
        r.fillRoundRect(Rect(P.x + 16, ry + 21, P.w - 32, 6), 3, white(0.06f));
        // The bar uses the exact share while the badge shows it rounded, and only the bar is
        // scaled by grow. A row with 250 of 1000 reads 25% at once, while its bar grows to a
        // quarter of the track.
        r.fillRoundRect(Rect(P.x + 16, ry + 21, (P.w - 32) * float(shareOf(row.amount, total)) * grow, 6), 3, c);
    }
}

void LaporanScreen::drawWeekComparison(Renderer& r, const Rect& P) {
    drawCard(r, P, 6, Palette::panel());
    r.fillRect(Rect(P.x, P.y, 3, P.h), Palette::emerald());
    r.drawText(L"Perbandingan Performa 7 Hari Terakhir vs Minggu Lalu", Rect(P.x + 18, P.y + 12, P.w - 220, 18),
               TextStyle(12, 800), Palette::text());
    // The same two totals go into the colour, the badge text and the bar. When last week is below
    // 1 the change counts as 0, so the badge is green and reads +0.0%.
    const double pct = weekChangePercent(weekThisOmset, weekLastOmset);
    const Color c = pct >= 0 ? Palette::green() : Palette::red();
    const Rect badge(P.right() - 178, P.y + 12, 160, 22);
    r.fillRoundRect(badge, 4, withAlpha(c, 0.16f));
    r.strokeRoundRect(badge, 4, withAlpha(c, 0.36f), 1);
    r.drawText(weekBadgeText(weekThisOmset, weekLastOmset), badge, TextStyle(9.2f, 800, true), c);
    r.drawText(L"7 Hari Ini: " + formatRupiah(weekThisOmset) + L" (" + formatInt(weekThisTransactions) +
                   L" transaksi)     \u2022     7 Hari Lalu: " + formatRupiah(weekLastOmset) + L" (" +
                   formatInt(weekLastTransactions) + L" transaksi)",
               Rect(P.x + 18, P.y + 36, P.w - 36, 18), TextStyle(11, 700), withAlpha(Palette::text(), 0.92f));
    r.fillRoundRect(Rect(P.x + 18, P.y + 62, P.w - 36, 7), 3.5f, white(0.08f));
    // Shows this week's part of both weeks together, not the change: 300 against 100 fills three
    // quarters, and equal weeks stop at the middle.
    r.fillRoundRect(Rect(P.x + 18, P.y + 62, (P.w - 36) * float(weekBarShare(weekThisOmset, weekLastOmset)), 7), 3.5f,
                    Palette::emerald());
}

// The lists differ only in the table below, and the drawing after it is common to all three. A new
// difference between lists therefore belongs in a field of Kind, not in a branch.
void LaporanScreen::drawRankedList(Renderer& r, const Rect& P, int which) {
    // The table's entries are filled by position, so the order of these fields must match the
    // order of the values in every entry.
    struct Kind {
        const std::vector<ReportRow>* rows;
        Color strip;
        const wchar_t* title;
        float titleSize;
        Color badge, number;
        const wchar_t* unit;
        float nameWidth;
        Color amount, bar;
        float step;
        const wchar_t* empty;
    };
    // The position in this table is the meaning of which: 0 units, 1 busy hours, 2 packages. The
    // entries point at the page's own vectors, so no rows are copied.
    const Kind kinds[3] = {
        {&topUnits, withAlpha(Palette::accentLight(), 0.7f), L"Peringkat Unit TV Teratas (30 Hari)", 12,
         Palette::accent(), Palette::accentLight(), L" sesi", 0.54f, Palette::accentLight(), Palette::accent(), 44,
         L"Belum ada data unit TV"},
        {&busyHours, withAlpha(Palette::amber(), 0.7f), L"Distribusi Jam Sibuk (30 Hari)", 12, Palette::amber(),
         Palette::amber(), L" sesi aktif", 0.54f, Palette::green(), Palette::amber(), 44,
         L"Belum ada data jam sibuk"},
        {&topPackages, withAlpha(Palette::accent(), 0.7f), L"Paket Terlaris (30 Hari)", 13, Palette::accent(),
         Palette::accentLight(), L" sesi", 0.56f, Palette::accentLight(), Palette::accent(), 40,
         L"Belum ada data paket"},
    };
    // An index outside 0..2 shows the nearest list instead of reading past the table.
    const Kind& k = kinds[std::clamp(which, 0, 2)];
    cardWithStrip(r, P, k.strip);
    r.drawText(k.title, Rect(P.x + 16, P.y + 13, P.w - 32, 18), TextStyle(k.titleSize, 800), Palette::text());
    const std::vector<ReportRow>& rows = *k.rows;
    if (rows.empty()) {
        emptyLine(r, P, k.empty);
        return;
    }
    // Bars are measured against the largest amount, not the total, so the top row fills its track.
    // The search covers every row because the order of the list is not assumed, and starting at 1
    // keeps the division valid when all amounts are zero.
    int64_t peak = 1;
    for (const ReportRow& row : rows) peak = std::max(peak, row.amount);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ReportRow& row = rows[i];
        // The step is 44 for units and busy hours and 40 for packages, the same values
        // laporanLayout uses for their card heights; change them together.
        const float ry = P.y + 42 + float(i) * k.step;
        const Rect badge(P.x + 16, ry - 1, 22, 18);
        r.fillRoundRect(badge, 3, withAlpha(k.badge, 0.18f));
        // The rank is simply the row's position. Nothing is sorted here, so the order of the
        // vector decides who is number 1.
        r.drawText(L"#" + std::to_wstring(i + 1), badge, TextStyle(8.5f, 800, true), k.number);
        // The name gives way; its count stays whole.
        const TextStyle nameStyle(10.5f, 700);
        // Used both to fit the text and as the width of its box, so the two cannot drift apart. In
        // a card 500 wide, 0.54 gives 270, which ends at 316, before the amount's box at 344.
        const float nameW = P.w * k.nameWidth;
        r.drawText(r.fitTextBefore(safeShownText(row.label), L"  \u2022  " + formatInt(row.count) + k.unit, nameStyle, nameW),
                   Rect(P.x + 46, ry, nameW, 16), nameStyle, Palette::text());
        r.drawText(formatRupiah(row.amount), Rect(P.right() - 156, ry, 140, 16), TextStyle(10.8f, 800, false, true),
                   k.amount);
        r.fillRoundRect(Rect(P.x + 16, ry + 21, P.w - 32, 5.5f), 2.8f, white(0.06f));
        // With a peak of 800, an amount of 400 fills half the track. The clamp turns a negative
        // amount into an empty bar instead of a negative width.
        const float fill = clamp01(float(double(row.amount) / double(peak)));
        r.fillRoundRect(Rect(P.x + 16, ry + 21, (P.w - 32) * fill, 5.5f), 2.8f, k.bar);
    }
}

void LaporanScreen::drawRetention(Renderer& r, const Rect& P) {
    cardWithStrip(r, P, withAlpha(Palette::green(), 0.7f));
    r.drawText(L"Retensi Member & Prediksi Omzet", Rect(P.x + 16, P.y + 13, P.w - 32, 18), TextStyle(13, 800),
               Palette::text());
    const TextStyle caption(9.5f, 600), value(12, 800, false, true);
    const Color captionColour = withAlpha(Palette::textMuted(), 0.9f);

    // The three blocks hang from r0, r1 and r2, each 40 below the one before, so moving r0 shifts
    // the whole content of the card.
    const float r0 = P.y + 44;
    r.drawText(L"Member Repeat", Rect(P.x + 16, r0, 160, 14), caption, captionColour);
    r.drawText(std::to_wstring(repeatMembers) + L" / " + std::to_wstring(totalMembers) + L" member",
               Rect(P.right() - 236, r0 - 2, 220, 16), value, Palette::text());
    r.fillRoundRect(Rect(P.x + 16, r0 + 18, P.w - 32, 6), 3, white(0.06f));
    // 30 repeat members of 120 fill a quarter of the track. With no members the ratio is 0 and
    // only the track shows, although the text above still reads 0 as the total.
    r.fillRoundRect(Rect(P.x + 16, r0 + 18, (P.w - 32) * float(retentionRatio(repeatMembers, totalMembers)), 6), 3,
                    rgb(0x22C55E));

    const float r1 = r0 + 40;
    r.drawText(L"Prediksi Omzet 7 Hari", Rect(P.x + 16, r1, 200, 14), caption, captionColour);
    // The forecast is shown as the page holds it; nothing is calculated here.
    r.drawText(formatRupiah(forecastOmzet7d), Rect(P.right() - 236, r1 - 3, 220, 18), value, Palette::accentLight());

    const float r2 = r1 + 40;
    r.drawText(L"Member Teratas (7 Hari)", Rect(P.x + 16, r2, 220, 14), caption, captionColour);
    const TextStyle memberStyle(11.5f, 800);
    // The name is passed through safeShownText first, so the fallback text depends on whether the
    // cleaned name is empty, not the raw one.
    const TopMemberLine member = topMemberLine(safeShownText(topMemberName), topMemberCount);
    r.drawText(r.fitTextBefore(member.name, member.count, memberStyle, P.w - 32), Rect(P.x + 16, r2 + 18, P.w - 32, 18),
               memberStyle, Palette::text());
    // This line ends 186 below the card's top, just inside the minimum height of 190 set in
    // laporanLayout. Anything added underneath needs a larger minimum there.
    r.drawText(L"Prediksi dihitung dari rata-rata omzet 7 hari terakhir.", Rect(P.x + 16, r2 + 48, P.w - 32, 14),
               TextStyle(9, 500), withAlpha(Palette::textDim(), 0.9f));
}
