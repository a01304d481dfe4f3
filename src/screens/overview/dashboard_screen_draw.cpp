// Drawing of the dashboard page, top to bottom: header (greeting, clock, target progress),
// error banner, alert chips, figure cards, quick menu, unit monitor and latest
// transactions, scroll limits and bar; then the overlays (dashboard_overlays.cpp).
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "foundation/format.h"
#include "platform/clock.h"
#include "screens/overview/dashboard_screen.h"
#include "ui/widgets.h"

namespace {

// Part after the decimal point, from 0 up to but not including 1, also for negatives: -0.25 gives
// 0.75. It turns the growing uptime into a repeating phase.
float frac(float v) { return v - std::floor(v); }

// The count is a pointer to a member, so a constant table can name a badge field and
// drawAlertChips can read its live value each frame. The colour is a function for the same reason:
// it is asked for while drawing.
struct AlertChipDef {
    int32_t BadgeCounts::*count;
    const wchar_t* text;
    const wchar_t* module;
    IconId icon;
    Color (*colour)();
};

// The texts start with a space because the count is put in front, as in "3 Booking Menunggu".
// Table order is the order of the chips on the page.
const AlertChipDef kAlertChips[] = {
    {&BadgeCounts::bookingPending, L" Booking Menunggu", L"Booking", IconClock, Palette::amber},
    {&BadgeCounts::newFnbOrders, L" Pesanan QR F&B Baru", L"F&B \u2014 Pesanan QR", IconBurger, Palette::emerald},
    {&BadgeCounts::lowStockItems, L" Stok F&B Menipis", L"Stok & Supplier", IconWarning, Palette::amber},
    {&BadgeCounts::customerChatUnread, L" Chat Pelanggan", L"Chat Pelanggan", IconBell, Palette::accent},
    {&BadgeCounts::tvChatUnread, L" Pesan Layar TV", L"Chat TV", IconTv, Palette::green},
};

struct MenuCardDef {
    IconId icon;
    const wchar_t* title;
    const wchar_t* subtitle;  // null: the units line
    Color (*colour)();
};

// The position in this table is also the index into cardHover, cardRects and the badges array in
// drawQuickMenu. Moving a card here means moving its badge there, or the count shows on the wrong
// card.
const MenuCardDef kMenuCards[8] = {
    {IconTv, L"Kontrol TV", nullptr, Palette::accent},
    {IconTag, L"Paket & Harga", L"Atur tarif & durasi sewa", Palette::accent},
    {IconBurger, L"F&B & POS", L"Menu, POS & stok opname", Palette::emerald},
    {IconDocument, L"Transaksi", L"Struk, void & riwayat", Palette::green},
    {IconChart, L"Laporan & Insight", L"Omset, grafik & jam ramai", Palette::accent},
    {IconClock, L"Tutup Shift", L"Jaga shift & rekap kas", Palette::amber},
    {IconBox, L"Booking & GameKoper", L"Jadwal sewa & kurir", Palette::accentLight},
    {IconBolt, L"Loyalitas & Poin", L"Member, katalog & tukar poin", Palette::amber},
};

Color rowStateColour(DashboardRowState s) {
    switch (s) {
    case RowAlmostUp: return Palette::red();
    case RowPlaying: return Palette::green();
    case RowPaused: return Palette::amber();
    default: return Palette::accentLight();
    }
}

// Unpaid and cancelled share red; a pill without a case of its own turns green.
Color pillColour(TransactionPill p) {
    switch (p) {
    case PillBerjalan: return Palette::accent();
    case PillJeda: return Palette::amber();
    case PillBelumBayar:
    case PillBatal: return Palette::red();
    default: return Palette::green();
    }
}

} // namespace

// The limits are content widths, not window widths. At 980 four cards with three gaps of 14 are
// 234.5 wide each; at 979 the page falls to two columns.
int dashboardStatColumns(float width) { return width >= 980 ? 4 : (width >= 620 ? 2 : 1); }
int dashboardMenuColumns(float width) { return width >= 920 ? 4 : (width >= 520 ? 2 : 1); }
bool dashboardListsSideBySide(float width) { return width >= 940; }
bool dashboardShowsIllustration(float width) { return width >= 640; }

// Painting and layout happen in one pass: each piece gets the top it may use and returns where the
// next one starts, so a section that is absent pulls the rest up. The hit rectangles, the content
// height and the scroll limit are therefore those of the latest drawn frame.
void DashboardScreen::draw(App& app, Renderer& r, float dt) {
    const Rect content = app.contentRect();
    const float x = content.x, y = content.y, W = content.w;
    const float WW = r.width(), WH = r.height();
    // Scrolling is applied once, here; everything placed from this top moves with it.
    const float top = y - scroll;
    // Starts 0.02 s after entering and is complete at 0.52 s.
    const float fade = clamp01((timeSinceEnter - 0.02f) * 2.0f);

    r.fillRect(content, Palette::background());
    // The clip is 8 wider than the content on both sides, which leaves room for strokes and glows
    // at the card edges. A window that ends above the content gets height 0 rather than a negative
    // one.
    r.pushClip(Rect(x - 8, y, W + 16, std::max(WH - y, 0.0f)));

    float by = drawHeader(app, r, x, top, W, fade) + 18;  // body starts 212 below the top
    if (!errorText.empty()) {
        drawErrorBanner(r, Rect(x, by, W, 40), errorText);
        by += 52;
    }
    by = drawAlertChips(app, r, x, by, W);
    by = drawFigureCards(r, x, by, W);
    by = drawQuickMenu(app, r, x, by, W);
    const float bottom = drawLists(r, x, by, W, dt);

    const float viewHeight = WH - y;
    // Both ends contain the scroll offset, so it cancels out and the height stays the same while
    // scrolling.
    contentHeight = bottom + 26 - top;
    // The limit is known only after the layout, so the target is corrected here and update eases
    // the page towards it. Content of 1400 in a view of 800 allows 610; a page shorter than the
    // view stays at 0. If chips or rows vanish, the target is pulled back.
    scrollTarget = clampf(scrollTarget, 0.0f, std::max(contentHeight - viewHeight + 10, 0.0f));
    // The page clip ends before the scroll bar and the overlays, which are not part of the
    // scrolled content.
    r.popClip();
    drawScrollBar(r, y, viewHeight, WW);

    bannerOverPage = !targetDialogOpen && bannerShows(app);
    if (targetDialogOpen) {
        drawTargetDialog(r, dt);
    } else {
        drawBanner(app, r);
    }
}

float DashboardScreen::drawHeader(App& app, Renderer& r, float x, float top, float W, float fade) {
    // The card enters 12 lower and rises to its place as the fade reaches 1.
    const float slide = (1.0f - easeOutCubic(fade)) * 12.0f;
    const Rect card(x, top + slide, W, 194);
    ScopedOpacity opacity(r, fade);

    r.fillRoundRectGradient(card, 8, rgb(0x131624, 0.96f), rgb(0x0C0D14, 0.96f), true);
    r.strokeRoundRect(card, 8, withAlpha(Palette::accent(), 0.28f), 1.2f);
    r.fillRect(Rect(card.x + 6, card.y, card.w - 12, 2.5f), withAlpha(Palette::accent(), 0.85f));

    float iw = 0;
    if (dashboardShowsIllustration(W)) {
        // The width stays 0 when there is no illustration, and the text column then gets the
        // space. At W 1000 the picture takes 360 and leaves 596 for text; at 640 it takes 230.4
        // and leaves 365.6.
        iw = clampf(W * 0.36f, 220, 360);
        r.drawIllustration(Rect(card.right() - 14 - iw, card.y + 8, iw, 178), r.timeSeconds());
    }
    const float tx = x + 24, tw = W - iw - 44;
    // Keeps long text from running into the illustration.
    r.pushClip(Rect(tx, card.y, std::max(tw, 0.0f), card.h));

    // Shop chip and "Segarkan".
    const TextStyle chipStyle(9.5f, 800);
    // The name is fitted to 232, so that with 28 of padding the chip stays within 260 and the
    // refresh button beside it cannot be pushed further right.
    const std::wstring shop = r.fitText(rentalName.empty() ? L"RILO BILLING ENTERPRISE" : rentalName, chipStyle, 260.0f - 28);
    const float chipW = std::min(r.textWidth(shop, chipStyle) + 28, 260.0f);
    const Rect chip(tx, card.y + 20, chipW, 22);
    r.fillRoundRect(chip, 6, withAlpha(Palette::accent(), 0.16f));
    r.strokeRoundRect(chip, 6, withAlpha(Palette::accent(), 0.38f), 1);
    r.fillRect(Rect(chip.x, chip.y + 3, 3, chip.h - 6), Palette::green());
    r.drawText(shop, Rect(chip.x + 14, chip.y, chip.w - 18, chip.h), chipStyle, Palette::accentLight());

    refreshButtonRect = Rect(chip.right() + 10, chip.y, 88, 22);
    const float rh = refreshButtonAnim.hover.value;
    r.fillRoundRect(refreshButtonRect, 6, white(0.05f + 0.06f * rh));
    r.strokeRoundRect(refreshButtonRect, 6, white(0.10f + 0.12f * rh), 1);
    r.drawIcon(IconRefresh, Rect(refreshButtonRect.x + 10, refreshButtonRect.y + 5.5f, 11, 11), Palette::textMuted(),
               1.5f);
    // Only the label tells of a running load; loadData itself ignores a call in that state.
    r.drawText(loading ? L"Memuat\u2026" : L"Segarkan",
               Rect(refreshButtonRect.x + 26, refreshButtonRect.y, refreshButtonRect.w - 30, 22), TextStyle(9, 700),
               Palette::textMuted());
    refreshButtonRect = r.hitRect(refreshButtonRect);  // only what the page's clip shows is pressed

    // Greeting and clock.
    const platform::LocalTime now = platform::localNow();
    const TextStyle greetStyle(22, 800);
    const std::wstring greeting =
        dashboardGreeting(now.hour) + L", " + (operatorName.empty() ? std::wstring(L"Operator") : operatorName);
    r.drawText(greeting, Rect(tx, card.y + 50, tw, 30), greetStyle, Palette::text());
    wchar_t clock[16];
    std::swprintf(clock, 16, L"%02d:%02d:%02d", now.hour, now.minute, now.second);
    const TextStyle clockStyle(10.5f, 700);
    const float clockW = r.textWidth(clock, clockStyle) + 30;
    // The greeting is clipped at the column's width, so the clock is placed after what is visible
    // of it.
    const float clockX = tx + std::min(r.textWidth(greeting, greetStyle), tw) + 14;
    // The clock is left out when it does not fit whole. With a column of 400, a greeting of 320
    // and a clock of 80, the sum with the gap is 414 and only the greeting shows.
    if (clockX + clockW <= tx + tw) {
        const Rect cc(clockX, card.y + 55, clockW, 22);
        r.fillRoundRect(cc, 11, withAlpha(Palette::emerald(), 0.12f));
        r.strokeRoundRect(cc, 11, withAlpha(Palette::emerald(), 0.35f), 1);
        // One pulse per second: the ring grows from radius 2.5 to 6.5 and fades to nothing, so its
        // jump back to the start is not seen.
        const float p = frac(app.uptime);
        const Vec2 dot(cc.x + 12, cc.centerY());
        r.strokeCircle(dot, 2.5f + 4 * p, withAlpha(Palette::emerald(), 0.35f * (1 - p)), 1.2f);
        r.fillCircle(dot, 2.5f, Palette::emerald());
        r.drawText(clock, Rect(cc.x + 20, cc.y, cc.w - 22, cc.h), clockStyle, Palette::text());
    }

    // The counting figure is used, not the reply's final one. The text, the percentage and the bar
    // below all take this value and so agree in each frame.
    const int64_t omset = omsetCounter.rounded();
    r.drawText(L"Omset Hari Ini: " + formatRupiah(omset) + L"   \u2022   Unit Aktif: " +
                   formatInt(activeUnitsCounter.rounded()) + L" dari " + formatInt(totalUnitsCounter.rounded()) +
                   L" TV",
               Rect(tx, card.y + 82, tw, 18), TextStyle(11, 500), withAlpha(Palette::textMuted(), 0.95f));

    // Target box: label, "Atur Target", progress bar.
    const TargetProgress progress = targetProgress(omset, dailyTarget);
    const Rect box(tx, card.y + 126, std::min(tw, 520.0f), 50);
    r.fillRoundRect(box, 6, rgb(0x090B10, 0.78f));
    r.strokeRoundRect(box, 6, white(0.07f), 1);
    // The 126 held back is the left margin of 14, a gap of 14, the button's 86 and its right
    // margin of 12. A wider button needs a larger number here.
    r.drawText(L"Target Omset Harian: " + formatRupiah(dailyTarget) + L"  (" + std::to_wstring(progress.percent) +
                   L"%)",
               Rect(box.x + 14, box.y + 8, box.w - 126, 16), TextStyle(10, 700), withAlpha(Palette::text(), 0.92f));
    targetButtonRect = Rect(box.right() - 12 - 86, box.y + 7, 86, 20);
    const float th = targetButtonAnim.hover.value;
    r.fillRoundRect(targetButtonRect, 6, withAlpha(Palette::accent(), 0.14f + 0.12f * th));
    r.strokeRoundRect(targetButtonRect, 6, withAlpha(Palette::accent(), 0.35f), 1);
    r.drawIcon(IconPencil, Rect(targetButtonRect.x + 9, targetButtonRect.y + 5, 10, 10), Palette::accentLight(), 1.4f);
    r.drawText(L"Atur Target", Rect(targetButtonRect.x + 23, targetButtonRect.y, 60, 20), TextStyle(8.5f, 700),
               Palette::accentLight());
    targetButtonRect = r.hitRect(targetButtonRect);

    const Rect track(box.x + 14, box.y + 36, box.w - 28, 6);
    r.fillRoundRect(track, 3, white(0.08f));
    // Green once reached, accent from half the target, amber below that.
    const Color barColour = progress.reached() ? Palette::green()
                                               : (progress.fraction >= 0.5 ? Palette::accent() : Palette::amber());
    // Up to half a percent the track stays empty. Above it the fill is at least 8 wide, so its
    // round ends keep their shape: 1% of a 492 track would be 4.92 and is drawn as 8.
    if (progress.fraction > 0.005) {
        const Rect fill(track.x, track.y, std::max(track.w * static_cast<float>(progress.fraction), 8.0f), 6);
        r.fillRoundRect(fill, 3, barColour);
        // A light band crosses the fill about every 1.67 s. It starts fully left of the fill and
        // ends at its right edge, while the sine takes its brightness to zero at both ends, which
        // hides the restart.
        const float q = frac(app.uptime * 0.6f);
        r.pushClip(fill);
        r.fillRect(Rect(fill.x - 60 + q * (fill.w + 60), fill.y, 60, fill.h), white(0.28f * std::sin(q * kPi)));
        r.popClip();
        r.glowCircle(Vec2(fill.right(), fill.centerY()), 14, withAlpha(barColour, 0.55f), 0);
    }
    r.popClip();

    // The shown omset counts up, so the celebration comes when the figure reaches the target.
    if (progress.reached() && dailyTarget >= 1 && !loading && fade > 0.95f) app.celebrateDailyTarget();
    // The entry slide is not counted, so the sections below keep still while the header rises.
    return top + 194;
}

float DashboardScreen::drawAlertChips(App& app, Renderer& r, float x, float top, float W) {
    // Rebuilt each frame with only the chips that show. hoveredChip is therefore a position among
    // those, not in the table: with just low stock and TV chat pending, they are 0 and 1.
    alertChipHits.clear();
    const TextStyle style(10.5f, 700);
    float cx = x, cy = top;
    bool lineStart = true;
    for (const AlertChipDef& def : kAlertChips) {
        const int32_t count = app.session.badges.*def.count;
        if (count < 1) continue;
        const std::wstring text = std::to_wstring(count) + def.text;
        // 38 for the icon and its margins before the text, and 14 after it.
        const float w = r.textWidth(text, style) + 52;
        // A chip that would pass the right edge starts a new line: at offset 250 a chip of 170
        // does not fit into 400. The first chip is exempt, since wrapping one wider than the page
        // would only leave an empty line above it.
        if (!lineStart && cx + w > x + W) {
            cx = x;
            cy += 40;
        }
        const Rect chip(cx, cy, w, 34);
        const bool hovered = hoveredChip == static_cast<int32_t>(alertChipHits.size());
        const Color colour = def.colour();
        r.fillRoundRect(chip, 10, withAlpha(colour, hovered ? 0.22f : 0.13f));
        r.strokeRoundRect(chip, 10, withAlpha(colour, hovered ? 0.55f : 0.32f), 1);
        r.drawIcon(def.icon, Rect(chip.x + 14, chip.y + 9, 16, 16), colour, 1.7f);
        r.drawText(text, Rect(chip.x + 38, chip.y, w - 42, 34), style, Palette::text());
        alertChipHits.emplace_back(r.hitRect(chip), def.module);
        cx += w + 10;
        lineStart = false;
    }
    // The last line adds its 34 of height and a gap of 14. With no chips the top is returned
    // unchanged and no gap is left.
    return alertChipHits.empty() ? top : cy + 48;
}

float DashboardScreen::drawFigureCards(Renderer& r, float x, float top, float W) {
    const int cols = dashboardStatColumns(W);
    const float gap = 14, cw = (W - gap * (cols - 1)) / cols;
    // Each counter is rounded once and reused, so the fourth card's total is the exact sum of the
    // two rounded parts in every frame of the count.
    const int64_t omset = omsetCounter.rounded(), billing = billingCounter.rounded(), fnb = fnbCounter.rounded(),
                  booking = bookingCounter.rounded();
    const std::wstring values[4] = {formatRupiah(omset),
                                    formatInt(activeUnitsCounter.rounded()) + L" / " +
                                        formatInt(totalUnitsCounter.rounded()),
                                    formatRupiah(billing), formatRupiah(booking + fnb)};
    const std::wstring subs[4] = {L"Total pemasukan hari ini", L"Unit sedang disewa", L"Pendapatan sewa",
                                  L"F&B " + formatRupiahShort(fnb) + L" \u2022 Booking " +
                                      formatRupiahShort(booking)};
    const wchar_t* titles[4] = {L"Omset hari ini", L"Unit aktif", L"Billing TV", L"F&B + Booking"};
    const IconId icons[4] = {IconMoney, IconTv, IconBolt, IconBurger};
    const Color colours[4] = {Palette::green(), Palette::accent(), Palette::amber(), Palette::emerald()};
    for (int i = 0; i < 4; ++i) {
        // Integer division picks the row and the remainder the column: with two columns, card 3
        // lands in column 1 of row 1, 150 lower.
        const Rect rc(x + (i % cols) * (cw + gap), top + (i / cols) * 150.0f, cw, 136);
        // Cards appear one after another, 0.05 s apart. The first runs from 0.08 s to 0.63 s, the
        // last from 0.23 s to 0.78 s.
        const float appear = clampf((timeSinceEnter - 0.08f - 0.05f * i) / 0.55f, 0, 1);
        // The skeleton stands in only at the start of a visit, for the first card until about
        // 0.135 s. A later refresh keeps the figures on screen while it loads.
        if (loading && appear <= 0.1f)
            drawSkeleton(r, rc, 18, animClock);
        else
            drawStatCard(r, rc, icons[i], colours[i], titles[i], values[i], subs[i], appear);
    }
    // Division rounded up: 4, 2 or 1 columns give 1, 2 or 4 rows.
    const int rows = (4 + cols - 1) / cols;
    return top + 150.0f * rows + 20;
}

float DashboardScreen::drawQuickMenu(App& app, Renderer& r, float x, float top, float W) {
    drawSectionTitle(r, Rect(x, top, W, 40), L"Menu Cepat", L"Akses modul operasional utama dengan sekali klik");
    const float cardsTop = top + 48;
    const int cols = dashboardMenuColumns(W);
    const float gap = 12, cw = (W - gap * (cols - 1)) / cols;
    cardRects.clear();
    const int64_t active = activeUnitsCounter.rounded(), total = totalUnitsCounter.rounded();
    // Same order as kMenuCards; 0 means no badge.
    const int64_t badges[8] = {active, 0, app.session.badges.newFnbOrders, 0, 0, 0,
                               app.session.badges.bookingPending, 0};
    for (int j = 0; j < 8; ++j) {
        const MenuCardDef& def = kMenuCards[j];
        Rect rc(x + (j % cols) * (cw + gap), cardsTop + (j / cols) * 124.0f, cw, 112);
        // Stored before the card is shifted and before invisible cards are skipped. The pressable
        // area thus stays put while a hovered card lifts, which keeps the hover from flickering at
        // the lower edge, and index j matches the card even during the entry.
        cardRects.push_back(r.hitRect(rc));
        // The last card starts at 0.425 s and is complete at 0.925 s.
        const float p = clampf((timeSinceEnter - 0.18f - 0.035f * j) * 2.0f, 0, 1);
        if (p <= 0.001f) continue;
        const float h = cardHover[j].value;
        const Color colour = def.colour();
        // The entry offset falls with the cube of what remains: 14 at first, 1.75 at half way,
        // then 0. Hover lifts the card by up to 4 on top of that.
        rc.y += (1 - p) * (1 - p) * (1 - p) * 14 - h * 4;
        r.fillRoundRect(rc, 6, withAlpha(lerpColor(Palette::panel(), Palette::panelRaised(), h), p));
        r.strokeRoundRect(rc, 6, withAlpha(lerpColor(white(1), colour, h), p * (0.06f + (0.45f - 0.06f) * h)),
                          1 + 0.4f * h);
        r.fillRect(Rect(rc.x + 6, rc.y, rc.w - 12, 2), withAlpha(colour, p * (0.35f + 0.45f * h)));

        // The tile follows the card's width between 32 and 40 and grows by 8% under the pointer. A
        // card 221 wide would give 48.6 and gets 40, or 43.2 when fully hovered.
        const float size = clampf(rc.w * 0.22f, 32, 40) * (1 + 0.08f * h);
        const Rect tile(rc.centerX() - size / 2, rc.y + 18 - 1.5f * h, size, size);
        if (h > 0.02f) r.glowCircle(Vec2(tile.centerX(), tile.centerY()), 0.95f * size, withAlpha(colour, p * 0.25f * h), 0);
        r.fillRoundRect(tile, 5, withAlpha(colour, p * (0.13f + 0.08f * h)));
        r.strokeRoundRect(tile, 5, withAlpha(colour, p * (0.24f + 0.2f * h)), 1);
        r.drawIcon(def.icon, tile.inset(0.23f * size), withAlpha(colour, p), 1.75f);
        if (badges[j] >= 1) {
            const Rect badge(rc.right() - 32, rc.y + 10, 22, 18);
            r.fillRoundRect(badge, 6, withAlpha(colour, p * 0.92f));
            r.drawText(std::to_wstring(badges[j]), badge, TextStyle(8.5f, 800, true), white(p));
        }
        // The card without a fixed subtitle shows the live unit counts, which run with the same
        // counters as the header.
        const std::wstring subtitle =
            def.subtitle ? std::wstring(def.subtitle) : formatInt(active) + L"/" + formatInt(total) + L" unit aktif";
        r.drawText(def.title, Rect(rc.x + 6, tile.bottom() + 9, rc.w - 12, 17), TextStyle(12, 800, true),
                   withAlpha(Palette::text(), p));
        r.drawText(subtitle, Rect(rc.x + 6, tile.bottom() + 27, rc.w - 12, 15), TextStyle(9.5f, 500, true),
                   withAlpha(Palette::textMuted(), p * 0.95f));
    }
    const int rows = (8 + cols - 1) / cols;
    return cardsTop + 124.0f * rows + 24;
}

float DashboardScreen::drawLists(Renderer& r, float x, float top, float W, float /*dt*/) {
    const bool side = dashboardListsSideBySide(W);
    // Side by side the monitor takes 48% of what the gap of 16 leaves: at W 1000 that is 472.3,
    // with 511.7 for the transactions.
    const float monitorW = side ? (W - 16) * 0.48f : W;
    const size_t shownUnits = std::min<size_t>(units.size(), 5);
    // Sized for at least one row, so an empty list still has a panel of 76; five rows need 316.
    const float monitorH = 60.0f * std::max<size_t>(shownUnits, 1) + 16;
    const float trxH = transactions.empty() ? 108.0f : 60.0f * transactions.size() + 16;

    drawSectionTitle(r, Rect(x, top, monitorW - 140, 40), L"Monitor Cepat Unit TV",
                     L"Pantauan langsung hitung mundur & status sesi TV");
    openTvButtonRect = Rect(x + monitorW - 134, top + 6, 134, 30);
    drawSecondaryButton(r, openTvButtonRect, L"Buka Kontrol TV", IconTv, openTvButtonAnim, true);
    openTvButtonRect = r.hitRect(openTvButtonRect);
    // Side by side both panels take the taller height, so their lower edges line up. Stacked, each
    // keeps its own.
    const float panelH = side ? std::max(monitorH, trxH) : monitorH;
    const Rect monitor(x, top + 48, monitorW, panelH);
    drawMonitorPanel(r, monitor);

    // Starts from the stacked layout, below the monitor. The wide layout replaces all three values
    // and begins at the section's top, so the two titles share a line.
    float tx = x, ttop = monitor.bottom() + 24, tw = W;
    if (side) {
        tx = x + monitorW + 16;
        ttop = top;
        tw = W - monitorW - 16;
    }
    drawSectionTitle(r, Rect(tx, ttop, tw, 40), L"Transaksi Terbaru", L"Aktivitas sewa TV & pembayaran terakhir");
    const Rect trx(tx, ttop + 48, tw, side ? panelH : trxH);
    drawTransactionsPanel(r, trx);
    return std::max(monitor.bottom(), trx.bottom());
}

float DashboardScreen::drawMonitorPanel(Renderer& r, const Rect& panel) {
    r.fillRoundRect(panel, 8, Palette::panel());
    r.strokeRoundRect(panel, 8, Palette::border(), 1);
    r.fillRect(Rect(panel.x + 6, panel.y, panel.w - 12, 2), withAlpha(Palette::accent(), 0.7f));
    unitRowRects.clear();
    // The same limit of five sets the panel height in drawLists. Raising it only here would draw
    // rows below the panel.
    const size_t n = std::min<size_t>(units.size(), 5);
    for (size_t i = 0; i < n; ++i) {
        const DashboardUnitRow& u = units[i];
        const Rect row(panel.x + 8, panel.y + 8 + 60.0f * i, panel.w - 16, 56);
        // One rectangle per drawn row, in order, so a position in this list is also the unit's
        // index in units.
        unitRowRects.push_back(r.hitRect(row));
        if (hoveredUnitRow == static_cast<int32_t>(i)) {
            r.fillRoundRect(row, 6, white(0.045f));
            r.strokeRoundRect(row, 6, withAlpha(Palette::accent(), 0.3f), 1);
        } else if (i % 2 == 1) {
            r.fillRoundRect(row, 6, white(0.018f));
        }
        // This one state decides the colour of the strip, tile, bar and pill, so they cannot
        // disagree.
        const DashboardRowState state = dashboardRowState(u);
        const Color colour = rowStateColour(state);
        r.fillRect(Rect(row.x + 8, row.y + 8, 3, 40), colour);
        const Rect tile(row.x + 19, row.y + 12, 32, 32);
        r.fillRoundRect(tile, 6, withAlpha(colour, 0.15f));
        r.drawIcon(IconTv, tile.inset(8), colour, 1.65f);

        const float cx = tile.right() + 12;
        const TextStyle nameStyle(12, 800), detailStyle(9.2f, 500);
        r.drawText(r.fitText(u.nama, nameStyle, 150), Rect(cx, row.y + 5, 150, 18), nameStyle, Palette::text());
        std::wstring detail = u.kategori + L" \u2022 " + u.paket;
        // Added only when there is a customer, so the line does not end in a lone bullet.
        if (!u.pelanggan.empty()) detail += L" \u2022 " + u.pelanggan;
        r.drawText(r.fitText(detail, detailStyle, 220), Rect(cx, row.y + 23, 220, 15), detailStyle, Palette::textMuted());
        const float barLen = std::min(row.w * 0.36f, 160.0f);
        const Rect bar(cx, row.y + 43, barLen, 4);
        r.fillRoundRect(bar, 2, white(0.07f));
        // A total of 0 would divide by zero and gives an empty bar instead. The cast keeps the
        // fraction: 900 of 3600 seconds is 0.25. More time left than the total is held at a full
        // bar.
        const float ratio = u.totalDetik < 1 ? 0.0f : clampf(static_cast<float>(u.sisaDetik) / u.totalDetik, 0, 1);
        // An idle unit has no bar, and a nearly finished one keeps at least 6 so it can still be
        // seen.
        if (state != RowIdle && ratio > 0.01f) r.fillRoundRect(Rect(bar.x, bar.y, std::max(ratio * barLen, 6.0f), 4), 2, colour);

        r.drawText(dashboardRowTime(u), Rect(row.right() - 10 - 120, row.y + 8, 120, 18), TextStyle(13, 800, false, true),
                   state == RowAlmostUp ? Palette::red() : Palette::text());
        const std::wstring label = dashboardRowLabel(state);
        // The pill is as wide as its label and is placed from the right edge, so labels of
        // different length end in line.
        const float pw = r.textWidth(label, TextStyle(8.5f, 700)) + 22;
        drawStatusPill(r, Rect(row.right() - 10 - pw, row.y + 28, pw, 18), label, colour);
    }
    return panel.bottom();
}

void DashboardScreen::drawTransactionsPanel(Renderer& r, const Rect& panel) {
    r.fillRoundRect(panel, 8, Palette::panel());
    r.strokeRoundRect(panel, 8, Palette::border(), 1);
    r.fillRect(Rect(panel.x + 6, panel.y, panel.w - 12, 2), withAlpha(Palette::green(), 0.7f));
    if (transactions.empty()) {
        // Placeholders show only when there are no rows yet; during a refresh the earlier rows
        // stay until the reply replaces them.
        if (loading) {
            for (int i = 0; i < 3; ++i) drawSkeleton(r, Rect(panel.x + 8, panel.y + 8 + 60.0f * i, panel.w - 16, 50), 6, animClock);
        } else {
            r.drawText(L"Belum ada transaksi. Begitu ada unit disewa, datanya muncul di sini.",
                       Rect(panel.x + 16, panel.y, panel.w - 32, std::min(panel.h, 108.0f)),
                       TextStyle(11.5f, 500, true, false, true), withAlpha(Palette::textMuted(), 0.85f));
        }
        return;
    }
    // There is no limit here, unlike in the monitor: drawLists sizes the panel from the full
    // number of transactions.
    for (size_t i = 0; i < transactions.size(); ++i) {
        const DashboardTransaction& t = transactions[i];
        const Rect row(panel.x + 8, panel.y + 8 + 60.0f * i, panel.w - 16, 60);
        if (i % 2 == 1) r.fillRoundRect(row, 6, white(0.022f));
        const Rect tile(row.x + 10, row.y + 14, 32, 32);
        r.fillRoundRect(tile, 6, withAlpha(Palette::accent(), 0.16f));
        r.drawIcon(IconTv, tile.inset(8), withAlpha(Palette::accentLight(), 0.95f), 1.6f);
        const float cx = tile.right() + 12;
        const TextStyle unitStyle(12, 700);
        r.drawText(r.fitText(t.unitName, unitStyle, row.w * 0.38f), Rect(cx, row.y + 11, row.w * 0.38f, 18), unitStyle,
                   Palette::text());
        r.drawText(t.timeText, Rect(cx, row.y + 31, row.w - 230, 15), TextStyle(9.2f, 500),
                   withAlpha(Palette::textMuted(), 0.85f));
        const TransactionPill pill = transactionPill(t.status);
        const std::wstring label = transactionPillLabel(pill);
        const float pw = r.textWidth(label, TextStyle(8.8f, 700)) + 24;
        // The amount takes 92 and a margin of 10 at the right, so ending the pill 108 from the
        // edge leaves 6 between them. Widening the amount means moving the pill too.
        drawStatusPill(r, Rect(row.right() - 108 - pw, row.centerY() - 10, pw, 20), label, pillColour(pill));
        r.drawText(formatRupiah(t.totalBayar), Rect(row.right() - 10 - 92, row.y, 92, 60),
                   TextStyle(12.5f, 800, false, true), Palette::text());
    }
}

void DashboardScreen::drawScrollBar(Renderer& r, float y, float viewHeight, float windowWidth) {
    // No bar when the page fits, with 1 of tolerance for rounding. The return also guarantees that
    // the division for the position below has a divisor above 1.
    if (contentHeight <= viewHeight + 1) return;
    r.fillRoundRect(Rect(windowWidth - 8, y + 4, 4, viewHeight - 8), 2, white(0.04f));
    // The thumb's share of the track equals the visible share of the page: a view of 600 over 1500
    // gives 240. Very long pages stop at 46 so the thumb stays visible.
    const float th = std::max(viewHeight * viewHeight / contentHeight, 46.0f);
    // The clamp is needed because draw lets the page scroll 10 beyond this range.
    const float f = clampf(scroll / (contentHeight - viewHeight), 0, 1);
    r.fillRoundRect(Rect(windowWidth - 8, y + 4 + f * (viewHeight - th), 4, th), 2, white(0.14f));
}
