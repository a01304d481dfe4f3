// The shift page as drawn: the header buttons, the error banner, the scrolled body with the
// four summary cards, the on-duty card with its two buttons and the closed-shift table, and
// the closing dialog over everything. Every rectangle the input handlers test is set here.
//
// While the error banner shows, the body starts below it rather than under it, so the
// message stays readable above the cards.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "foundation/format.h"
#include "screens/sales/shift_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// Colours are 0xRRGGBB values without alpha; each use adds its own opacity through rgb or
// withAlpha.
constexpr uint32_t kText = 0xF3F4F6, kMuted = 0x8B8D94, kCard = 0x101014;
constexpr uint32_t kGreen = 0x22C55E, kEmerald = 0x10B981, kAmber = 0xF59E0B, kRed = 0xEF4444;

// The header's outlined button: icon 3 and a label, in `colour`.
void drawHeaderButton(Renderer& r, const Rect& b, const Color& colour, const Color& iconColour,
                      const std::wstring& label, float hover) {
    // As hover runs from 0 to 1, the fill goes from 12% to 22% opacity and the outline from 35% to
    // 60%.
    r.fillRoundRect(b, 5, withAlpha(colour, 0.12f + 0.1f * hover));
    r.strokeRoundRect(b, 5, withAlpha(colour, 0.35f + 0.25f * hover), 1);
    r.drawIcon(IconDocument, Rect(b.x + 10, b.centerY() - 7, 14, 14), iconColour, 1.6f);
    r.drawText(label, Rect(b.x + 28, b.y, b.w - 32, b.h), TextStyle(9.8f, 700), rgb(kText));
}

} // namespace

// Lays the page out from top to bottom, each block's y taken from the one above, so a change of
// height moves everything below it. The same pass stores the rectangles that onMouseMove and
// onMouseDown test until the next frame.
void ShiftScreen::draw(App& app, Renderer& r, float dt) {
    Rect c = app.contentRect();
    // An empty content rectangle would give the cards negative widths, so the whole window stands
    // in for it.
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float x = c.x, y = c.y, w = c.w, H = r.height();
    r.fillRect(c, rgb(0x060608));

    // ---- Header ---------------------------------------------------------------------------
    refreshRect = Rect(x + w - 38, y + 2, 34, 34);
    drawRefreshButton(r, refreshRect, refreshAnim, rgb(kText));
    // The header buttons are placed from right to left, each from its neighbour's x. With x + w =
    // 1000, refresh starts at 962, CSV covers 848 to 954 and print 706 to 840, which leaves gaps
    // of 8.
    csvRect = Rect(refreshRect.x - 114, y + 2, 106, 34);
    drawHeaderButton(r, csvRect, rgb(kEmerald), rgb(kEmerald), L"Ekspor CSV", csvAnim.hover.value);
    printRect = Rect(csvRect.x - 142, y + 2, 134, 34);
    drawHeaderButton(r, printRect, Palette::accent(), Palette::accentLight(), L"Cetak Rekap Shift",
                     printAnim.hover.value);

    // The body starts at y + 44. The banner covers y + 40 to y + 78, so showing it moves the start
    // to y + 86, 8 below its lower edge.
    float top = y + 44;
    if (!errorText.empty()) {
        drawErrorBanner(r, Rect(x, y + 40, w, 38), errorText);
        top = y + 86;
    }

    // ---- Body -----------------------------------------------------------------------------
    const float V = H - top - 12;
    // The clip is 8 wider than the page on both sides and reaches the window's bottom. The max
    // keeps its height from going negative in a very low window.
    r.pushClip(Rect(x - 8, top, w + 16, std::max(0.0f, H - top)));
    // Everything in the body is placed from origin, so scrolling moves it as one piece while the
    // header stays put.
    const float origin = top - scrollY;

    const int columns = w >= 920 ? 4 : 2;
    // The gaps of 14 come off before the width is shared: at w = 1000 with four columns, (1000 -
    // 42) / 4 = 239.5.
    const float cw = (w - float(columns - 1) * 14) / float(columns);
    // Divisor of the card bars; a shift without takings gets 1, which avoids a division by zero.
    const float T = totalSemua < 1 ? 1.0f : float(totalSemua);
    struct Card {
        const wchar_t* title;
        int64_t value;
        const wchar_t* subtitle;
        Color colour;
        IconId icon;
        float fraction;
    };
    const Card cards[4] = {
        {L"KAS TUNAI DI LACI", totalTunai, L"Wajib dihitung saat tutup shift", rgb(kGreen), IconMoney,
         float(totalTunai) / T},
        {L"PEMBAYARAN QRIS", totalQris, L"Otomatis masuk mutasi QRIS", Palette::accent(), IconBolt,
         float(totalQris) / T},
        {L"TRANSFER BANK", totalTransfer, L"Mutasi rekening rental", rgb(kAmber), IconMoney,
         float(totalTransfer) / T},
        {L"TOTAL OMSET SHIFT", totalSemua, L"Akumulasi seluruh pembayaran", rgb(kEmerald), IconChart, 1.0f},
    };
    for (int i = 0; i < 4; ++i) {
        // A card is 104 high and a row step 118, leaving a gap of 14. In two columns, card 3 lands
        // in column 1 of row 1.
        const float cx = x + float(i % columns) * (cw + 14), cy = origin + float(i / columns) * 118;
        const Rect k(cx, cy, cw, 104);
        // While loading, a skeleton takes the card's exact place, so nothing below shifts when the
        // figures arrive.
        if (loading) {
            drawSkeleton(r, k, 6, clock);
            continue;
        }
        const Card& cd = cards[i];
        r.fillRoundRect(k, 6, rgb(kCard));
        r.strokeRoundRect(k, 6, withAlpha(cd.colour, 0.3f), 1);
        // The glow has radius 42 but its centre is only 24 from the card's top and right edges, so
        // without this clip it would spill 18 past both.
        r.pushClip(k);
        r.glowCircle(Vec2(cx + cw - 24, cy + 24), 42, withAlpha(cd.colour, 0.12f), 0);
        r.popClip();
        r.fillRoundRect(Rect(cx + 14, cy + 14, 30, 30), 5, withAlpha(cd.colour, 0.15f));
        r.drawIcon(cd.icon, Rect(cx + 21, cy + 21, 16, 16), withAlpha(cd.colour, 0.95f), 1.7f);
        r.drawText(cd.title, Rect(cx + 54, cy + 14, cw - 64, 14), TextStyle(8.5f, 800), rgb(kMuted, 0.9f));
        const TextStyle valueStyle(16, 800);
        r.drawText(r.fitText(formatRupiah(cd.value), valueStyle, cw - 64), Rect(cx + 54, cy + 30, cw - 64, 22), valueStyle,
                   rgb(kText));
        r.drawText(cd.subtitle, Rect(cx + 14, cy + 62, cw - 28, 14), TextStyle(8.8f, 500), rgb(kMuted, 0.85f));
        r.fillRoundRect(Rect(cx + 14, cy + 92, cw - 28, 4), 2, white(0.07f));
        const float fraction = std::clamp(cd.fraction, 0.0f, 1.0f);
        // The bar is at least 6 wide, so a payment method with no takings still shows a stub.
        r.fillRoundRect(Rect(cx + 14, cy + 92, std::max(6.0f, (cw - 28) * fraction), 4), 2, cd.colour);
    }

    // ---- On-duty card ----------------------------------------------------------------------
    const int rows = columns == 4 ? 1 : 2;
    const float Y = origin + float(rows) * 118 + 4;
    const Rect duty(x, Y, w, 94);
    r.fillRoundRect(duty, 6, rgb(kCard));
    r.strokeRoundRect(duty, 6, white(0.075f), 1);
    r.fillRect(Rect(x, Y, 3, 94), rgb(hasCurrentShift ? kGreen : kAmber));
    r.drawText(hasCurrentShift ? L"Shift Kasir & Status Jaga" : L"Tidak ada shift aktif",
               Rect(x + 18, Y + 16, 320, 20), TextStyle(12, 700), rgb(kText));
    std::wstring info = L"Kasir: " + (namaKasir.empty() ? std::wstring(L"-") : namaKasir) +
                        L"   \u2022   Mulai: " + (mulai.empty() ? std::wstring(L"-") : mulai) + L"   \u2022   " +
                        std::to_wstring(jumlahTransaksi) + L" transaksi";
    if (onDuty)
        info += L"   \u2022   Jaga aktif: " + (onDutyName.empty() ? namaKasir : onDutyName) + L" (" + onDutySince + L")";
    r.drawText(info, Rect(x + 18, Y + 40, w - 36, 18), TextStyle(10, 500), rgb(kMuted, 0.9f));

    // ---- Action buttons ------------------------------------------------------------------------
    const bool armed = closeArmTimer > 0;
    // This is the full rectangle, needed for drawing. It is cut down with hitRect only after both
    // buttons are drawn, and that has to happen before popClip, while the body's clip is still in
    // force.
    closeRect = Rect(x, Y + 108, 190, 42);
    const float ch = closeAnim.hover.value;
    r.fillRoundRect(closeRect, 8, rgb(kRed, armed ? 0.22f : 0.08f + 0.08f * ch));
    r.strokeRoundRect(closeRect, 8, rgb(kRed, armed ? 0.6f : 0.22f + 0.2f * ch), 1);
    r.drawText(armed ? L"Tekan lagi untuk tutup" : L"Tutup Shift", Rect(x + 12, Y + 108, 166, 42),
               TextStyle(11.5f, 700, true), rgb(kRed, 0.95f));

    dutyRect = Rect(x + 202, Y + 108, 176, 42);
    const uint32_t dc = onDuty ? kAmber : kGreen;
    const float dh = dutyAnim.hover.value;
    r.fillRoundRect(dutyRect, 8, rgb(dc, 0.1f + 0.1f * dh));
    r.strokeRoundRect(dutyRect, 8, rgb(dc, 0.3f + 0.22f * dh), 1);
    r.drawText(onDuty ? L"Selesai Jaga Shift" : L"Mulai Jaga Shift", dutyRect, TextStyle(11.5f, 700, true),
               rgb(dc, 0.95f));
    // Both scroll with the page: only the part its clip shows may be pressed.
    closeRect = r.hitRect(closeRect);
    dutyRect = r.hitRect(dutyRect);

    // ---- Closed shifts ----------------------------------------------------------------------
    const float Y2 = Y + 166;
    // An empty history still counts as one row, so the panel is 96 high and has room for its
    // message.
    const size_t n = std::max<size_t>(1, history.size());
    const float panelH = float(n) * 48 + 48;
    const Rect panel(x, Y2, w, panelH);
    r.fillRoundRect(panel, 14, rgb(kCard));
    r.strokeRoundRect(panel, 14, white(0.075f), 1);
    r.drawText(L"Riwayat Penutupan Shift", Rect(x + 18, Y2 + 14, 300, 20), TextStyle(12, 700), rgb(kText));
    if (history.empty())
        r.drawText(L"Belum ada riwayat shift yang ditutup.", Rect(x + 18, Y2 + 48, w - 36, 18), TextStyle(10, 500),
                   rgb(0x52545B, 0.9f));
    for (size_t i = 0; i < history.size(); ++i) {
        const float ry = Y2 + 42 + float(i) * 48;
        // Rows more than 48 outside the visible body are skipped, which keeps a long history cheap
        // to draw. Position and striping come from i, so skipping does not disturb the other rows.
        if (ry > H + 48 || ry + 44 < top - 48) continue;
        const ShiftHistoryRow& h = history[i];
        if (i % 2 == 1) r.fillRoundRect(Rect(x + 10, ry, w - 20, 44), 8, white(0.022f));
        const TextStyle firstStyle(11, 700), secondStyle(9.5f, 500);
        // The width w - 240 ends the text at x + w - 220, 30 short of the total's column at x + w
        // - 190.
        r.drawText(r.fitTextBefore(h.namaKasir, L"  \u2022  " + h.selesai, firstStyle, w - 240),
                   Rect(x + 20, ry + 6, w - 240, 16), firstStyle, rgb(kText));
        std::wstring second = std::to_wstring(h.jumlahTransaksi) + L" trx  \u2022  Kas fisik: " + formatRupiah(h.kasFisik);
        // The flag decides whether the difference is shown, not the amount, so a difference of 0
        // can appear too.
        if (h.adaSelisih) second += L"  \u2022  Selisih: " + formatRupiah(h.selisihKas);
        if (!h.catatan.empty()) second += L"  \u2022  " + h.catatan;
        r.drawText(r.fitText(second, secondStyle, w - 240), Rect(x + 20, ry + 23, w - 240, 14), secondStyle,
                   rgb(kMuted, 0.9f));
        r.drawText(formatRupiah(h.totalOmset), Rect(x + w - 190, ry, 168, 44), TextStyle(11.5f, 800, false, true),
                   rgb(kGreen));
    }

    // Y2 and origin both contain the scroll offset, so the subtraction cancels it and the height
    // stays the same while scrolling. Four columns and an empty history give 288 + 96 + 16 = 400.
    contentHeight = (Y2 + panelH) - origin + 16;
    // onWheel adds to the target without any limit; the limit is applied here, once the height is
    // known. With a height of 400 and V = 300 the target stays within 0 to 100, and content that
    // fits is held at 0.
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(0.0f, contentHeight - V));
    r.popClip();

    // Drawn after popClip, so the body's clip does not cut the dialog, and last, so it covers the
    // page.
    if (dialogOpen) drawDialog(app, r, dt);
}
