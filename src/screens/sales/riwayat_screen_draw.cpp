// The history page as drawn: summary cards, toolbar (search, type and status chips, CSV and
// refresh), the date-range row, the error banner, the table with its row buttons, the pager
// and the receipt view over everything. Every hit rectangle the input handlers test is
// recorded here, so a click always acts on what the last frame showed.
//
// Index
//   draw ................. the frame, top to bottom
//   drawSummaryCard ...... one of the four cards
//   drawToolbar .......... search field, chips, CSV and refresh
//   drawTable, drawRow ... the list, clipped to its area; drawRowAction registers the hits
//   drawPager
//   drawReceiptView ...... the receipt over a scrim; drawStrukRow
#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/operator.h"
#include "foundation/safe_text.h"
#include "foundation/settings.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "screens/sales/riwayat_screen.h"
#include "screens/sales/sales_shell.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// Height of one list row. drawTable uses it for the content height, the row positions and the
// loading placeholders, while drawRow places its parts at fixed offsets inside it, such as the
// divider at ry + 63, so changing this value means moving those offsets too.
constexpr float kRowHeight = 64;
constexpr uint32_t kEmerald = 0x10B981, kGreen = 0x22C55E, kAmber = 0xF59E0B, kRed = 0xEF4444;

struct KindLook {
    Color colour;
    int icon;
    const wchar_t* badge;
};

// Compares jenis exactly with three known kinds; any other value, an empty one included, takes the
// TV rental look. The colours follow those of the type chips: emerald for F&B and top up, amber
// for booking, accent for the rest.
KindLook kindLook(const std::wstring& jenis) {
    if (jenis == kJenisFnb) return {rgb(kEmerald), IconBurger, L"F&B POS"};
    if (jenis == kJenisBooking) return {rgb(kAmber), IconClock, L"BOOKING"};
    if (jenis == kJenisTopup) return {rgb(kEmerald), IconPerson, L"TOP UP MEMBER"};
    return {Palette::accent(), IconTv, L"SEWA TV"};
}

struct StatusLook {
    const wchar_t* caption;
    Color colour;
};

// Exact, case-sensitive match. "void" and "batal" share one caption and colour. Any status not
// listed, an empty one included, is shown as Selesai, so a new status needs its own line here or
// it will look finished.
StatusLook statusLook(const std::wstring& status) {
    if (status == L"ongoing") return {L"Berjalan", Palette::accent()};
    if (status == L"paused") return {L"Jeda", rgb(kAmber)};
    if (status == L"void" || status == L"batal") return {L"Batal", rgb(kRed)};
    if (status == L"pending") return {L"Menunggu", rgb(kAmber)};
    return {L"Selesai", rgb(kGreen)};
}

// The position in this list is the value compared with typeFilter, and it also indexes counts in
// drawToolbar and the cases of typeChipColour. Reordering or inserting a name means changing all
// of them together.
const wchar_t* const kTypeChipNames[5] = {L"Semua", L"Sewa / Main", L"F&B", L"Booking", L"Top Up"};
// The position is likewise the value compared with statusFilter, and the argument of
// statusChipColour.
const wchar_t* const kStatusChipNames[4] = {L"Semua Status", L"Selesai", L"Berjalan/Jeda", L"Menunggu/Batal"};

Color typeChipColour(int i) {
    switch (i) {
    case 2:
    case 4:
        return Palette::emerald();
    case 3:
        return Palette::amber();
    default:
        return Palette::accent();
    }
}

Color statusChipColour(int i) {
    switch (i) {
    case 0:
        return rgb(kEmerald);
    case 1:
        return rgb(kGreen);
    case 2:
        return Palette::accent();
    default:
        return Palette::amber();
    }
}

// A small outlined caption box: the kind and payment-timing badges of a row.
void drawBadge(Renderer& r, const Rect& box, const std::wstring& caption, const TextStyle& s, const Color& c,
               float outline, float text) {
    // The fill strength is fixed; outline and text are alpha values for the border and the
    // caption, so one colour gives all three layers.
    r.fillRoundRect(box, 3, withAlpha(c, 0.14f));
    r.strokeRoundRect(box, 3, withAlpha(c, outline), 1);
    r.drawText(caption, box, s, withAlpha(c, text));
}

} // namespace

// ---- draw -------------------------------------------------------------------------------

void RiwayatScreen::draw(App& app, Renderer& r, float dt) {
    // Lays the page out from top to bottom: each block's y is derived from the one above, except
    // the pager, which hangs from the window's bottom edge. The receipt is drawn last because
    // later drawing covers earlier drawing.
    Rect c = app.contentRect();
    // With no usable content rectangle the whole render area is used, so the widths below are not
    // worked out from zero or a negative number.
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float x = c.x, y = c.y, w = c.w, H = r.height();
    // Worked out once per frame from rows and passed to the cards, the chips and the table, so
    // their figures agree within a frame. It covers the rows held now; total is a separate number,
    // shown as such on the first card and in the pager.
    const RiwayatRingkasan sum = hitungRingkasan(rows);
    // Asked once per frame and handed down to the rows, where it takes part in deciding whether
    // Hapus can be pressed.
    const bool mayDelete = mayDo(salesOperator(app), ShopAction::HistoryDelete);

    r.fillRect(c, Palette::background());

    // Four equal cards with three gaps of 10. For w = 1030 each is 250 wide, they start at x, x +
    // 260, x + 520 and x + 780, and the last ends exactly at x + 1030.
    const float cw = (w - 30) / 4;
    auto card = [&](int i) { return Rect(x + float(i) * (cw + 10), y, cw, 56); };
    drawSummaryCard(r, card(0), IconDocument, Palette::accentLight(), L"TOTAL TRANSAKSI",
                    std::to_wstring(rows.size()) + L" Transaksi",
                    L"Halaman " + std::to_wstring(page) + L" dari total " + formatInt(total));
    drawSummaryCard(r, card(1), IconMoney, Palette::green(), L"OMSET LUNAS (SELESAI)", formatRupiah(sum.paidSum),
                    L"Transaksi berstatus selesai");
    drawSummaryCard(r, card(2), IconClock, Palette::amber(), L"TAGIHAN BERJALAN / PENDING",
                    formatRupiah(sum.runningSum), L"Sedang main, jeda, atau menunggu");
    drawSummaryCard(r, card(3), IconChart, Palette::emerald(), L"KOMPOSISI LAYANAN",
                    std::to_wstring(sum.sewaCount) + L" TV \u2022 " + std::to_wstring(sum.fnbCount) + L" F&B",
                    std::to_wstring(sum.bookingCount) + L" Booking \u2022 " + std::to_wstring(sum.topupCount) +
                        L" Top Up");

    // The cards are 56 high plus a gap of 10. Below ty come the toolbar (34 high), the date row at
    // ty + 40 (40 high) and, after a gap of 8, the list at ty + 88.
    const float ty = y + 66;
    drawToolbar(r, sum, x, ty, w, dt);
    dateRange.draw(r, Rect(x, ty + 40, w, 40), dt);

    float top = ty + 88;
    if (!errorText.empty()) {
        // The banner takes 38 plus a gap of 8, so the list starts 46 lower and becomes that much
        // shorter while an error is shown.
        drawErrorBanner(r, Rect(x, top, w, 38), errorText);
        top += 46;
    }
    // The list ends 62 above the window's bottom, 16 above the pager at H - 46. With H = 720 and y
    // = 0, top is 154 and lh is 504, or 458 with the banner. The floor of 80 keeps the height
    // positive in a very short window.
    const float lh = std::max(H - top - 62, 80.0f);
    drawTable(r, sum, x, top, w, lh, mayDelete);
    drawPager(r, x, H - 46);
    if (receiptOpen) drawReceiptView(app, r);
}

// ---- drawSummaryCard --------------------------------------------------------------------

void RiwayatScreen::drawSummaryCard(Renderer& r, const Rect& k, int icon, const Color& colour,
                                    const std::wstring& title, const std::wstring& value,
                                    const std::wstring& subtitle) {
    r.fillRoundRect(k, 6, Palette::panel());
    r.strokeRoundRect(k, 6, Palette::border(), 1);
    r.fillRect(Rect(k.x, k.y, 2.5f, k.h), colour);
    r.glowCircle(Vec2(k.right() - 24, k.centerY()), 42, withAlpha(colour, 0.12f), 0);
    const Rect tile(k.x + 12, k.centerY() - 15, 30, 30);
    r.fillRoundRect(tile, 5, withAlpha(colour, 0.15f));
    r.strokeRoundRect(tile, 5, withAlpha(colour, 0.32f), 1);
    r.drawIcon(IconId(icon), Rect(tile.x + 7, tile.y + 7, 16, 16), withAlpha(colour, 0.95f), 1.65f);
    // Text starts 52 from the left edge, clear of the icon tile, and stops 4 before the right
    // edge: a card 250 wide leaves 194.
    const float tw = k.w - 56;
    r.drawText(title, Rect(k.x + 52, k.y + 8, tw, 13), TextStyle(9.2f, 600), withAlpha(Palette::textMuted(), 0.9f));
    r.drawText(value, Rect(k.x + 52, k.y + 21, tw, 18), TextStyle(13.5f, 800), Palette::text());
    r.drawText(subtitle, Rect(k.x + 52, k.y + 39, tw, 12), TextStyle(8.5f, 600), withAlpha(colour, 0.9f));
}

// ---- drawToolbar ------------------------------------------------------------------------

void RiwayatScreen::drawToolbar(Renderer& r, const RiwayatRingkasan& sum, float x, float ty, float w, float dt) {
    // Works inwards from both ends: refresh and CSV are placed from the right edge, then search
    // and chips from the left, so the CSV button's left edge is known before the status chips are
    // tested against it. Slots 0 and 1 of toolbarRects and toolbarAnims belong to these two
    // buttons; drawPager uses 2 and 3.
    toolbarRects[0] = Rect(x + w - 34, ty, 34, 34);
    drawRefreshButton(r, toolbarRects[0], toolbarAnims[0], Palette::text());

    const Rect csv(toolbarRects[0].x - 106, ty, 98, 34);
    toolbarRects[1] = csv;
    const float hv = toolbarAnims[1].hover.value;
    const Color emerald = Palette::emerald();
    r.fillRoundRect(csv, 5, withAlpha(emerald, 0.12f + 0.1f * hv));
    r.strokeRoundRect(csv, 5, withAlpha(emerald, 0.34f + 0.22f * hv), 1);
    r.drawIcon(IconDocument, Rect(csv.x + 10, csv.centerY() - 7, 14, 14), emerald, 1.6f);
    r.drawText(L"Ekspor CSV", Rect(csv.x + 28, csv.y, 66, 34), TextStyle(9.5f, 700), emerald);

    // Search field.
    const float sw = std::min(std::max(w * 0.23f, 170.0f), 250.0f);
    // The width is 23% of the toolbar held between 170 and 250: w = 1000 gives 230, w = 600 gives
    // 170 and w = 1200 gives 250.
    searchRect = Rect(x, ty, sw, 34);
    // Only the target is set here; the fill and border below blend by the current value, from 0
    // for idle to 1 for focused.
    search.focusAnim.target = search.focused ? 1.0f : 0.0f;
    const float f = search.focusAnim.value;
    r.fillRoundRect(searchRect, 5, white(0.03f + (0.055f - 0.03f) * f));
    r.strokeRoundRect(searchRect, 5, lerpColor(Palette::border(), withAlpha(Palette::green(), 0.75f), f), 1);
    r.drawIcon(IconSearch, Rect(x + 10, ty + 10, 14, 14), withAlpha(Palette::green(), 0.9f), 1.6f);
    const TextStyle fieldStyle(11, 500);
    const Rect textBox(x + 30, ty, sw - 38, 34);
    // The hint needs both an empty text and no focus. A focused empty field shows just the caret.
    if (search.text.empty() && !search.focused)
        r.drawText(L"Cari unit, pelanggan, menu...", textBox, fieldStyle, withAlpha(Palette::textMuted(), 0.75f));
    else
        r.drawText(search.text, textBox, fieldStyle, Palette::text());
    if (search.focused) {
        // The blink clock advances only while the field has focus. The caret shows for the first
        // 0.55 of each whole unit: at 2.30 it is visible, at 2.70 it is not.
        search.blinkTime += dt;
        if (std::fmod(search.blinkTime, 1.0f) < 0.55f) {
            // The stored caret may lie beyond the end of the text, so it is limited to the length
            // before the part in front of it is measured. Below, cx is also held at x + sw - 8,
            // the right edge of the text box, so the caret stays inside the field when the text is
            // wider.
            const size_t caret = std::min(search.caret, search.text.size());
            const float cx =
                std::min(x + 30 + r.textWidth(search.text.substr(0, caret), fieldStyle), x + sw - 8);
            r.fillRect(Rect(cx, ty + 9, 1.5f, 16), Palette::green());
        }
    }

    // Type chips: always all five, whatever the width.
    const int32_t counts[5] = {sum.sewaCount + sum.fnbCount + sum.bookingCount + sum.topupCount, sum.sewaCount,
                               sum.fnbCount, sum.bookingCount, sum.topupCount};
    // Grows the list once and then leaves it alone, so the chips keep their animation state
    // between frames, unlike their rectangles, which are rebuilt each time.
    if (typeChipAnims.size() < 5) typeChipAnims.resize(5);
    typeChipRects.clear();
    const TextStyle chipStyle(10.2f, 700);
    float cx = x + sw + 10;
    for (int i = 0; i < 5; ++i) {
        const std::wstring caption = std::wstring(kTypeChipNames[i]) + L" (" + std::to_wstring(counts[i]) + L")";
        // The width follows the caption with its count, so going from (9) to (10) widens a chip
        // and pushes all later ones to the right.
        const Rect chip(cx, ty + 3, r.textWidth(caption, chipStyle) + 20, 28);
        // Pushed in chip order, so an index in typeChipRects is also the filter value of that
        // chip.
        typeChipRects.push_back(chip);
        drawChip(r, chip, caption, typeFilter == i, typeChipAnims[size_t(i)], typeChipColour(i));
        cx += chip.w + 6;
    }
    // After the last chip cx already includes a gap of 6; the divider stands 2 further on, and the
    // status chips start 8 after that.
    r.fillRect(Rect(cx + 2, ty + 8, 1, 18), white(0.08f));
    cx += 10;

    // Status chips: those that would reach the CSV button are left out (and catch nothing).
    for (int i = 0; i < 4; ++i) {
        const float width = r.textWidth(kStatusChipNames[i], chipStyle) + 18;
        // A chip must end at least 8 before the CSV button. With csv.x = 900 the limit is 892: a
        // chip 95 wide at cx = 800 would end at 895 and is left out. As cx does not move then, a
        // narrower later chip may still take the place.
        if (cx + width > csv.x - 8) {
            // The empty rectangle overwrites the one from an earlier, wider layout, which would
            // otherwise stay clickable with nothing drawn there.
            statusChipRects[i] = Rect();
            continue;
        }
        statusChipRects[i] = Rect(cx, ty + 3, width, 28);
        drawChip(r, statusChipRects[i], kStatusChipNames[i], statusFilter == i, statusChipAnims[i],
                 statusChipColour(i));
        cx += width + 5;
    }
}

// ---- drawTable, drawRow -----------------------------------------------------------------

void RiwayatScreen::drawTable(Renderer& r, const RiwayatRingkasan& sum, float x, float top, float w, float lh,
                              bool mayDelete) {
    // Goes through rows twice with the same filter: first to count matches, because the panel
    // behind the rows needs its height before they are drawn, then to draw them. Everything up to
    // popClip is cut to this area, which reaches 8 beyond the panel on both sides.
    const Rect listArea(x - 8, top, w + 16, lh);
    r.pushClip(listArea);
    // Lowercased once here and passed to both passes instead of being converted again for each
    // row.
    const std::wstring q = toLowerW(search.text);
    size_t n = 0;
    for (const RiwayatItem& row : rows)
        if (cocokFilter(row, q)) ++n;
    // 36 above the first row for the caption band, 64 for each match and 6 below the last: three
    // matches give 234. The 200 for an empty result is the height given to the empty-state
    // message.
    contentHeight = n > 0 ? float(n) * kRowHeight + 42 : 200;

    // The panel, the caption band and the rows are all shifted up by scroll, so the captions
    // scroll away with the list.
    const Rect panel(x, top - scroll, w, contentHeight);
    r.fillRoundRect(panel, 6, Palette::panel());
    r.strokeRoundRect(panel, 6, Palette::border(), 1);

    // Emptied before the branches below, so a frame without matching rows leaves no button from
    // the previous one. drawRowAction fills it again in drawing order.
    rowActions.clear();
    if (n == 0) {
        // The placeholders appear only when nothing matches, so during a reload rows that still
        // match stay on screen. They ignore scroll and start at the top of the visible area.
        if (loading) {
            for (int k = 0; k < 5; ++k)
                drawSkeleton(r, Rect(x + 10, top + 12 + float(k) * kRowHeight, w - 20, 54), 6, shimmerClock);
        } else {
            drawEmptyState(r, Rect(x, top, w, 200), IconDocument, L"Tidak ada transaksi yang cocok",
                           L"Ubah filter pencarian/status atau segarkan halaman.");
        }
    } else {
        const Rect band(x + 8, top - scroll + 4, w - 16, 30);
        r.fillRoundRect(band, 4, white(0.025f));
        r.fillRect(Rect(x + 8, band.y + 29, w - 16, 1), white(0.06f));
        const TextStyle caption(9, 800);
        const Color muted = withAlpha(Palette::textMuted(), 0.85f);
        // Equal to the right edge of a row's box, x + 8 + (w - 16). The captions use the same
        // offsets from it as drawRow (404, 302 and 170), so a column moved here must be moved
        // there too.
        const float R = x + w - 8;
        r.drawText(L"UNIT / PELANGGAN & RINCIAN WAKTU", Rect(x + 64, band.y, 280, 30), caption, muted);
        r.drawText(L"STATUS", Rect(R - 404, band.y, 94, 30), caption, muted);
        r.drawText(Settings::usesIdr() ? L"NOMINAL (IDR)" : L"NOMINAL (RP)", Rect(R - 302, band.y, 118, 30),
                   TextStyle(9, 800, false, true), muted);
        r.drawText(L"AKSI TRANSAKSI", Rect(R - 170, band.y, 160, 30), TextStyle(9, 800, true), muted);

        // Counts matching rows, not positions in rows, so filtered rows leave no gap. It also
        // advances for matches outside the visible area, which keeps later rows in place: the
        // third match starts at 36 + 2 * 64 = 164 below the panel's top.
        int k = 0;
        for (const RiwayatItem& row : rows) {
            if (!cocokFilter(row, q)) continue;
            const Rect box(x + 8, top - scroll + 36 + float(k) * kRowHeight, w - 16, kRowHeight);
            // A row wholly outside the list shows nothing and offers no button.
            if (!box.intersect(listArea).isEmpty()) drawRow(r, row, k, box, listArea, sum, mayDelete);
            ++k;
        }
    }
    // Done here because contentHeight has just changed: a filter that shortens the list pulls the
    // target back. With 30 rows and lh = 504 the limit is 1962 - 504 = 1458. When the content
    // fits, the inner max makes it 0, which also keeps the upper bound of clamp from falling below
    // the lower one.
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(contentHeight - lh, 0.0f));
    r.popClip();
}

void RiwayatScreen::drawRow(Renderer& r, const RiwayatItem& row, int k, const Rect& box, const Rect& listArea,
                            const RiwayatRingkasan& sum, bool mayDelete) {
    // Positions the title, badges and detail from the left edge and the status, amount and buttons
    // from the right edge, so extra width goes to the text.
    const float rx = box.x, ry = box.y, rw = box.w, R = rx + rw;
    const KindLook kind = kindLook(row.jenis);
    const StatusLook pill = statusLook(row.status);

    // k is the position among the matches, so the stripes alternate correctly under any filter.
    if (k % 2 == 1) r.fillRoundRect(box, 5, white(0.02f));
    r.fillRect(Rect(rx + 8, ry + 63, rw - 16, 1), white(0.035f));

    const Rect tile(rx + 12, ry + 15, 34, 34);
    r.fillRoundRect(tile, 5, withAlpha(kind.colour, 0.15f));
    r.strokeRoundRect(tile, 5, withAlpha(kind.colour, 0.32f), 1);
    r.drawIcon(IconId(kind.icon), Rect(rx + 20, ry + 23, 18, 18), withAlpha(kind.colour, 0.95f), 1.7f);

    const TextStyle titleStyle(12.5f, 700);
    const TextStyle badgeStyle(8.2f, 800, true);
    const float badgeW = r.textWidth(kind.badge, badgeStyle) + 12;
    const TextStyle idStyle(8.5f, 700);
    const std::wstring idTag = L"#" + std::to_wstring(row.id);
    const float idW = r.textWidth(idTag, idStyle) + 6;
    // Names and details come from the service: one line, as much of it as the row holds. The
    // title gives way to its badge and number, which end before the status pill.
    const float titleRoom = std::max(60.0f, R - 412 - (rx + 64) - badgeW - 6 - idW);
    // For a row 984 wide, a badge of 60 and a number of 40, the title gets 984 - 476 - 60 - 6 - 40
    // = 402. A title using all of it puts the end of the number at R - 412, 8 before the status
    // pill. The text goes through safeShownText before it is fitted, so what is measured is what
    // is drawn.
    const std::wstring title = r.fitText(safeShownText(row.unitOrCustomer), titleStyle, titleRoom);
    // Measured again after fitting, because the badge, the number and the timing box are each
    // placed behind the title as shown.
    const float titleW = r.textWidth(title, titleStyle);
    r.drawText(title, Rect(rx + 58, ry + 11, titleW + 8, 18), titleStyle, Palette::text());

    const Rect badge(rx + 64 + titleW, ry + 13, badgeW, 15);
    drawBadge(r, badge, kind.badge, badgeStyle, kind.colour, 0.3f, 0.95f);

    const Rect idBox(badge.right() + 6, ry + 13, idW, 15);
    r.drawText(idTag, idBox, idStyle, withAlpha(Palette::textMuted(), 0.75f));

    // The label only decides whether there is a timing badge at all; its caption is chosen below.
    // Once there is a label, "depan" in any letter case gives the green badge and every other
    // value the amber one.
    if (!labelSistemBayar(row.paymentTiming).empty()) {
        const bool upFront = toLowerW(row.paymentTiming) == L"depan";
        const std::wstring caption = upFront ? L"BAYAR DI DEPAN" : L"BAYAR DI BELAKANG";
        const TextStyle timingStyle(7.8f, 800, true);
        const Rect timing(idBox.right() + 4, ry + 13, r.textWidth(caption, timingStyle) + 12, 15);
        // This badge is dropped instead of shortened when it would reach the status column. The
        // title reserves no room for it, so a title that fills its space leaves it out.
        if (timing.right() < R - 412)
            drawBadge(r, timing, caption, timingStyle, rgb(upFront ? kGreen : kAmber), 0.34f, 0.96f);
    }

    // The separator is added only when there are details, so a row without them shows just its
    // time.
    const std::wstring detail = row.rincian.empty() ? row.waktu : row.rincian + L"  \u2022  " + row.waktu;
    const TextStyle detailStyle(9.5f, 500);
    // The text starts 58 from the left, so it ends at R - 432, 28 before the status pill; a row
    // 984 wide gives 494. The minimum of 120 applies to narrow rows.
    const float detailW = std::max(rw - 490, 120.0f);
    r.drawText(r.fitText(safeShownText(detail), detailStyle, detailW), Rect(rx + 58, ry + 33, detailW, 15), detailStyle,
               withAlpha(Palette::textMuted(), 0.88f));

    drawStatusPill(r, Rect(R - 404, ry + 21.5f, 92, 21), pill.caption, pill.colour);
    r.drawText(formatRupiah(row.nominal), Rect(R - 302, ry + 10, 118, 22), TextStyle(12.8f, 800, false, true),
               Palette::text());

    const Rect track(R - 272, ry + 36, 88, 3.5f);
    r.fillRoundRect(track, 1.8f, white(0.06f));
    // The amount as a share of sum.maxNominal, divided as double and narrowed afterwards. 50,000
    // against a maximum of 200,000 gives 0.25, a bar of 22 out of 88. The bar grows leftwards from
    // R - 184, where the amount column above it also ends, and a negative amount clamps to 0 and
    // draws none.
    const float b = std::clamp(float(double(row.nominal) / double(sum.maxNominal)), 0.0f, 1.0f);
    if (b > 0) r.fillRoundRect(Rect(track.right() - b * 88, track.y, b * 88, 3.5f), 1.8f, withAlpha(pill.colour, 0.8f));

    // Compares with the two kinds directly instead of using kindLook, so a row that merely fell
    // back to the TV look does not get an active Struk button.
    const bool receiptKind = row.jenis == kJenisSewa || row.jenis == kJenisFnb;
    // Both the number and the kind must match, so a row of another kind with the same id does not
    // show "Yakin?". The same holds for the delete check.
    const bool voidArmed = pendingVoidId == row.id && pendingJenis == row.jenis;
    const bool deleteArmed = pendingDeleteId == row.id && pendingJenis == row.jenis;
    // The three buttons end at R - 120, R - 67 and R - 12, with gaps of 5. They are drawn even
    // when they cannot be pressed, so the columns stay aligned from row to row.
    drawRowAction(r, Rect(R - 170, ry + 19, 50, 26), L"Struk", kEmerald, receiptKind, RowActionStruk, row, listArea);
    drawRowAction(r, Rect(R - 115, ry + 19, 48, 26), voidArmed ? L"Yakin?" : L"Void", kAmber, bisaVoid(row),
                  RowActionVoid, row, listArea);
    drawRowAction(r, Rect(R - 62, ry + 19, 50, 26), deleteArmed ? L"Yakin?" : L"Hapus", kRed,
                  bisaHapus(row, mayDelete), RowActionHapus, row, listArea);
}

void RiwayatScreen::drawRowAction(Renderer& r, const Rect& box, const std::wstring& caption, uint32_t colour,
                                  bool pressable, int32_t kind, const RiwayatItem& row, const Rect& listArea) {
    // Returns before anything is added to rowActions, so a greyed button has no hit area and
    // cannot show a hover.
    if (!pressable) {
        r.fillRoundRect(box, 5, white(0.018f));
        r.strokeRoundRect(box, 5, white(0.05f), 1);
        r.drawText(caption, box, TextStyle(9, 600, true), withAlpha(Palette::textDim(), 0.55f));
        return;
    }
    bool hovered = false;
    // Only the visible part of a button reacts (the list's clip); a button scrolled away
    // reacts nowhere.
    (void)listArea;
    const Rect hit = r.hitRect(box);
    if (!hit.isEmpty()) {
        // Must come before the push_back: the current size is the index this button is about to
        // get. With two buttons registered, this one becomes number 2. Greyed and scrolled-out
        // buttons take no number, so hoveredAction means a place in this list, not a row.
        hovered = int32_t(rowActions.size()) == hoveredAction;
        // The row is recorded by id and kind, not by its position, because an id alone does not
        // tell two kinds apart.
        rowActions.push_back({hit, kind, row.id, row.jenis});
    }
    const Color c = rgb(colour);
    r.fillRoundRect(box, 5, withAlpha(c, hovered ? 0.24f : 0.11f));
    r.strokeRoundRect(box, 5, withAlpha(c, hovered ? 0.6f : 0.32f), 1);
    r.drawText(caption, box, TextStyle(9, 700, true), withAlpha(c, 0.96f));
}

// ---- drawPager --------------------------------------------------------------------------

void RiwayatScreen::drawPager(Renderer& r, float x, float py) {
    // Slots 2 and 3 follow the refresh and CSV buttons in the shared arrays. The rectangles are
    // stored even when there is no page to go to; page > 1 and adaHalamanBerikutnya() are only
    // passed to the drawing, so a stored rectangle does not mean the button is enabled.
    toolbarRects[2] = Rect(x, py, 108, 32);
    drawSecondaryButton(r, toolbarRects[2], L"Sebelumnya", IconChevronLeft, toolbarAnims[2], page > 1);
    toolbarRects[3] = Rect(x + 116, py, 108, 32);
    drawSecondaryButton(r, toolbarRects[3], L"Berikutnya", IconChevronRight, toolbarAnims[3],
                        adaHalamanBerikutnya());
    r.drawText(L"Halaman " + std::to_wstring(page) + L"  \u2022  Total " + formatInt(total) + L" transaksi",
               Rect(x + 236, py, 240, 32), TextStyle(10.5f, 600), withAlpha(Palette::textMuted(), 0.9f));
}

// ---- drawReceiptView --------------------------------------------------------------------

void RiwayatScreen::drawStrukRow(Renderer& r, const std::wstring& label, const std::wstring& value,
                                 bool highlighted, float mx, float mw, float& cy) {
    // Item names, units and the cashier's name come from the service. The value (right
    // aligned) is fitted first; the label gives way to it instead of running under it.
    const TextStyle labelStyle(10.5f, highlighted ? 700 : 500);
    const TextStyle valueStyle(10.5f, highlighted ? 800 : 600, false, true);
    // With mw = 430 the value may take 225 and the label at most 193. A value 100 wide leaves the
    // label that full 193; one 225 wide starts at about mx + 181, and the label shrinks to about
    // 147 to keep a gap of 10.
    const std::wstring shownValue = r.fitText(safeShownText(value), valueStyle, mw * 0.58f - 24);
    const float valueLeft = mx + mw - 24 - r.textWidth(shownValue, valueStyle);
    const float labelW = std::min(mw * 0.45f, valueLeft - 10 - (mx + 24));
    r.drawText(r.fitText(safeShownText(label), labelStyle, labelW), Rect(mx + 24, cy, mw * 0.45f, 18), labelStyle,
               highlighted ? Palette::text() : withAlpha(Palette::textMuted(), 0.92f));
    r.drawText(shownValue, Rect(mx + mw * 0.42f, cy, mw * 0.58f - 24, 18), valueStyle,
               highlighted ? Palette::accentLight() : Palette::text());
    // cy belongs to the caller and moves down by one row, so calls stack in the order they are
    // made.
    cy += 22;
}

void RiwayatScreen::drawReceiptView(App& app, Renderer& r) {
    const float W = r.width(), H = r.height();
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.74f));
    const float mw = std::min(W - 60, 430.0f);
    // 400 for the fixed parts plus 24 for each F&B line, slightly more than the 22 a row advances.
    // Five lines give 520. The height also sets the centring and, through by, the place of the
    // buttons.
    const float mh = 400 + 24 * float(receipt.fnb.size());
    const float mx = (W - mw) / 2, my = (H - mh) / 2;
    const Rect box(mx, my, mw, mh);
    r.fillRoundRect(box, 6, rgb(0x0D0D10, 0.99f));
    r.strokeRoundRect(box, 6, white(0.12f), 1);

    if (receiptLoading) {
        r.drawText(L"Memuat detail struk\u2026", box, TextStyle(11.5f, 500, true), withAlpha(Palette::textMuted(), 0.9f));
    } else {
        const Rect logo(mx + mw / 2 - 19, my + 12, 38, 38);
        // A false result means no picture was drawn, and a coloured tile with a letter takes its
        // place.
        if (!r.drawImageRounded(logo, 8, kSalesLogoKey, salesLogo(app))) {
            r.fillRoundRect(logo, 8, Palette::accent());
            r.drawText(L"R", logo, TextStyle(15, 800, true), white(1));
        }
        // Looks for the word anywhere in the method, so a longer text containing it also gets the
        // mark. The match is case-sensitive.
        if (receipt.payment_method.find(L"QRIS") != std::wstring::npos) {
            const Rect qris(mx + mw - 72, my + 18, 52, 22);
            r.fillRoundRect(qris, 4, white(1));
            r.strokeRoundRect(qris, 4, white(0.9f), 1);
            r.drawText(L"QRIS", qris, TextStyle(8.5f, 800, true), rgb(0x0A0A0A));
        }
        const TextStyle shopStyle(15, 800, true);
        r.drawText(r.fitText(receipt.nama_rental.empty() ? std::wstring(L"RILO BILLING") : safeShownText(receipt.nama_rental),
                             shopStyle, mw - 40),
                   Rect(mx + 20, my + 56, mw - 40, 22), shopStyle, Palette::text());
        std::wstring sub = receipt.alamat;
        // The bullet is added only when an address comes before the number, so either one alone
        // stands without a separator. With neither, the line below supplies a general caption.
        if (!receipt.whatsapp.empty())
            sub += (sub.empty() ? L"" : L"  \u2022  ") + std::wstring(L"WA ") + receipt.whatsapp;
        if (sub.empty()) sub = L"Struk Transaksi Resmi";
        const TextStyle subStyle(9.5f, 500, true);
        r.drawText(r.fitText(safeShownText(sub), subStyle, mw - 40), Rect(mx + 20, my + 78, mw - 40, 16), subStyle,
                   withAlpha(Palette::textMuted(), 0.88f));
        r.fillRect(Rect(mx + 22, my + 104, mw - 44, 1), white(0.08f));

        // Passed by reference through every row below. Fields that are empty or zero are skipped
        // without using space, so the following rows move up.
        float cy = my + 116;
        drawStrukRow(r, L"No. Transaksi", L"#" + std::to_wstring(receipt.trx_id), false, mx, mw, cy);
        if (!receipt.unit.empty()) drawStrukRow(r, L"Unit / Item", receipt.unit, false, mx, mw, cy);
        if (!receipt.paket.empty()) drawStrukRow(r, L"Keterangan", receipt.paket, false, mx, mw, cy);
        if (receipt.durasi_menit > 0)
            drawStrukRow(r, L"Durasi", std::to_wstring(receipt.durasi_menit) + L" menit", false, mx, mw, cy);
        if (receipt.total_bayar > 0)
            drawStrukRow(r, L"Tagihan Sewa", formatRupiah(receipt.total_bayar), false, mx, mw, cy);
        // The minus sign is only text placed before a positive amount. Nothing is added up in this
        // view: the grand total is shown as the receipt holds it, so the rows above do not
        // influence it.
        if (receipt.diskon > 0)
            drawStrukRow(r, L"Diskon Voucher", L"-" + formatRupiah(receipt.diskon), false, mx, mw, cy);
        for (const StrukFnbLine& f : receipt.fnb)
            drawStrukRow(r, f.nama_barang + L" x" + std::to_wstring(f.qty), formatRupiah(f.total_harga), false, mx,
                         mw, cy);
        drawStrukRow(r, L"Kasir", receipt.kasir.empty() ? std::wstring(L"-") : receipt.kasir, false, mx, mw, cy);
        drawStrukRow(r, L"Metode Bayar",
                     receipt.payment_method.empty() ? std::wstring(L"Cash") : receipt.payment_method, false, mx, mw,
                     cy);
        cy += 4;
        r.fillRect(Rect(mx + 22, cy, mw - 44, 1), white(0.08f));
        cy += 10;
        drawStrukRow(r, L"GRAND TOTAL", formatRupiah(receipt.grand_total), true, mx, mw, cy);
        Settings::load();
        r.drawText(Settings::receiptFooter, Rect(mx + 22, cy + 10, mw - 44, 16), TextStyle(9, 500, true),
                   withAlpha(Palette::textMuted(), 0.85f));
    }

    // The buttons show in every state; while loading only Tutup acts.
    const float by = my + mh - 52, bw = (mw - 140) / 3;
    // Three equal buttons from mx + 20 with gaps of 8, then Tutup with a fixed width of 76. For mw
    // = 430 each is about 96.7 wide and the third ends at mx + 326, 8 before Tutup at mx + 334.
    // The 140 in bw covers the margins, the gaps and Tutup, so all of them change together.
    const Rect salin(mx + 20, by, bw, 36);
    const Rect cetak(salin.right() + 8, by, bw, 36);
    const Rect wa(cetak.right() + 8, by, bw, 36);
    const Rect tutup(mx + mw - 96, by, 76, 36);
    // Slots are not in screen order: Tutup is 2 and WhatsApp is 3, although WhatsApp stands to its
    // left. The hover values read through hv below use the same numbers, so swapping slots here
    // alone would light up the wrong button.
    modalButtonRects[0] = salin;
    modalButtonRects[1] = cetak;
    modalButtonRects[2] = tutup;
    modalButtonRects[3] = wa;
    auto hv = [&](int i) { return modalButtonAnims[i].hover.value; };
    const TextStyle caption(9.5f, 700, true);

    r.fillRoundRect(salin, 5, lerpColor(Palette::accent(), Palette::accentLight(), hv(0)));
    r.drawText(L"Salin", salin, caption, white(1));

    const Color emerald = rgb(kEmerald);
    r.fillRoundRect(cetak, 5, withAlpha(emerald, 0.22f + 0.14f * hv(1)));
    r.strokeRoundRect(cetak, 5, withAlpha(emerald, 0.55f), 1);
    r.drawText(L"Cetak Ulang", cetak, caption, emerald);

    const Color green = rgb(kGreen);
    r.fillRoundRect(wa, 5, withAlpha(green, 0.18f + 0.14f * hv(3)));
    r.strokeRoundRect(wa, 5, withAlpha(green, 0.5f), 1);
    r.drawText(L"WhatsApp", wa, caption, green);

    r.fillRoundRect(tutup, 5, white(0.04f + 0.04f * hv(2)));
    r.strokeRoundRect(tutup, 5, white(0.1f + 0.08f * hv(2)), 1);
    r.drawText(L"Tutup", tutup, TextStyle(10.5f, 600, true), withAlpha(Palette::text(), 0.9f));
}
