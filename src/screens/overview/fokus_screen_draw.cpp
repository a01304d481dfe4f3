// Focus mode's drawing: legend, hint, the scrolling grid of big cards and their buttons.
#include <algorithm>

#include "app/app.h"
#include "app/unit_status.h"
#include "screens/overview/fokus_screen.h"
#include "ui/renderer.h"

namespace {

// Paints focus mode from the summaries and rebuilds the button hits on every frame. draw sorts a
// copy of the units, limits the scroll target to the grid's present size, and lays the cards out
// row by row under a clip that starts just below the legend. Each visible card goes through
// drawCard, which names its unit in drawingUnit_ while bigButton draws and records that card's
// buttons. The entrance animation runs on clock, which onEnter sets back to zero.
constexpr float kCardHeight = 212;
// Card height plus a 16 px gap. fokusMaxScroll has the same 228 written out, so both must change
// together or the last row scrolls to the wrong place.
constexpr float kRowPitch = 228;
constexpr float kGap = 16;

} // namespace

void FokusScreen::bigButton(Renderer& r, const Rect& rect, const std::wstring& label, Color colour, bool primary,
                            int action) {
    // Only the part the grid's clip shows may be pressed (not what lies under the legend).
    const Rect area = r.hitRect(rect);
    drawRoundButton(r, rect, label, colour, primary, area.contains(mouse), 13.0f);
    // The hit holds its own copies of the name and status, so it stays usable after drawingUnit_
    // is cleared and the sorted list is gone. With no current unit the button is drawn but cannot
    // be clicked.
    if (drawingUnit_) hits.push_back({area, drawingUnit_->unitId, action, drawingUnit_->name, drawingUnit_->status});
}

void FokusScreen::draw(App& app, Renderer& r, float) {
    const Rect c = app.contentRect();
    r.fillRect(c, rgb(0x060608));
    hits.clear();

    int playing = 0;
    int urgent = 0;
    int ready = 0;
    for (const TvUnitSummary& u : summaries) {
        const int k = unitStatusClass(u);
        // Paused units count as playing in this legend, and whatever is neither running nor urgent
        // counts as free, so the three numbers add up to the number of units.
        if (k == UnitPlaying || k == UnitPaused) ++playing;
        else if (isUrgentStatus(k)) ++urgent;
        else ++ready;
    }
    float x = c.x;
    drawLegendPill(r, x, c.y, rgb(0x22C55E), L"Sedang main " + std::to_wstring(playing));
    drawLegendPill(r, x, c.y, rgb(0xEF4444), L"Perlu perhatian " + std::to_wstring(urgent));
    drawLegendPill(r, x, c.y, rgb(0x6B7280), L"Kosong " + std::to_wstring(ready));
    r.drawText(L"Mode Fokus: tombol besar untuk jam ramai. Urutan: yang paling mendesak di atas.",
               Rect(c.x + c.w - 560, c.y + 6, 560, 16), TextStyle(10, 600, false, true), rgb(0x8B8D94, 0.9f));

    if (summaries.empty()) {
        const Vec2 centre(c.centerX(), c.centerY());
        r.spinner(Vec2(centre.x, centre.y - 20), 12, clock * 1.6f, Palette::accentLight());
        r.drawText(L"Memuat data unit dari Kontrol TV...", Rect(c.x, centre.y + 4, c.w, 20), TextStyle(12, 600, true),
                   rgb(0x8B8D94, 0.9f));
        return;
    }

    const std::vector<TvUnitSummary> order = fokusOrder(summaries);
    const float top = c.y + 44;
    const int columns = fokusColumns(c.w);
    // A content width of 1280 gives three columns: (1280 - 2 * 16) / 3 = 416 px per card.
    const float w = (c.w - static_cast<float>(columns - 1) * kGap) / static_cast<float>(columns);
    const float H = r.height();
    const float maxScroll = fokusMaxScroll(static_cast<int>(order.size()), columns, H, top);
    // The wheel handler adds to the target without a limit, so it is bounded here, where the
    // layout is known. Ten units in three columns make 4 rows, 912 px; with a window height of 800
    // and top at 120 there is room for 666, so the target ends at 246. It also comes back when
    // units disappear.
    scrollTarget = std::clamp(scrollTarget, 0.0f, maxScroll);

    r.pushClip(Rect(c.x - 10, top - 6, c.w + 20, std::max(0.0f, H - (top - 6))));
    for (size_t j = 0; j < order.size(); ++j) {
        const int col = static_cast<int>(j) % columns;
        const int row = static_cast<int>(j) / columns;
        // Each card starts 0.04 s after the one before it and takes 0.45 s, rising 20 px as it
        // fades in: card 5 moves from 0.2 s to 0.65 s.
        const float t = clamp01((clock - 0.04f * static_cast<float>(j)) / 0.45f);
        const float e = 1 - (1 - t) * (1 - t) * (1 - t);
        const Rect card(c.x + static_cast<float>(col) * (w + kGap),
                        top + static_cast<float>(row) * kRowPitch - scroll + 20 * (1 - e), w, kCardHeight);
        // A card scrolled out of view is skipped together with its buttons, so these record no
        // hits.
        if (card.bottom() < top - 10 || card.y > H) continue;
        drawCard(r, order[j], card, e);
    }
    r.popClip();
}

void FokusScreen::drawCard(Renderer& r, const TvUnitSummary& u, const Rect& card, float opacity) {
    const int k = unitStatusClass(u);
    const Color col = statusColor(k);
    const bool urgent = isUrgentStatus(k);
    // The fixed phase of 0 lets all urgent cards pulse in step.
    const float pulse = statusPulse(k, clock, 0);
    const float x = card.x;
    const float y = card.y;
    const float w = card.w;

    ScopedOpacity fade(r, opacity);
    if (urgent) r.glowCircle(Vec2(x + w / 2, y + 106), 0.6f * w, withAlpha(col, 0.1f + 0.12f * pulse), 0);
    r.softShadowUnderOpaque(card, 18, 0.6f, 22, 10);
    r.fillRoundRectGradient(card, 18, rgb(0x171923), rgb(0x0F1017), true);
    if (urgent) {
        r.strokeRoundRect(card, 18, withAlpha(col, 0.5f + 0.4f * pulse), 2.0f);
    } else {
        r.strokeRoundRect(card, 18, withAlpha(col, 0.32f), 1.2f);
    }
    r.fillRoundRect(Rect(x, y + 18, 4, 176), 2, col);
    r.drawText(r.fitText(u.name, TextStyle(20, 800), w - 180), Rect(x + 24, y + 18, w - 180, 26), TextStyle(20, 800),
               rgb(0xF3F4F6));

    const std::wstring label = statusLabel(k);
    const TextStyle pillStyle(10, 800, true);
    const float lw = r.textWidth(label, pillStyle);
    // The pill grows leftwards from a fixed right margin of 20 px: a 60 px label gives a pill 82
    // px wide.
    const Rect pill(x + w - 20 - (lw + 22), y + 20, lw + 22, 24);
    r.fillRoundRect(pill, 12, withAlpha(col, 0.16f));
    r.drawText(label, pill, pillStyle, col);

    const Color timeColour = k == UnitReady ? rgb(0x8B8D94, 0.5f) : urgent ? col : rgb(0xF3F4F6);
    r.drawText(unitTimeText(u), Rect(x + 24, y + 50, w - 48, 50), TextStyle(40, 800), timeColour);
    const std::wstring line = k == UnitReady ? std::wstring(L"Siap untuk pelanggan berikutnya")
                                             : (u.customer.empty() ? std::wstring(L"Tanpa nama") : u.customer) +
                                                   L"  \u2022  " + (u.package.empty() ? std::wstring(L"-") : u.package);
    r.drawText(r.fitText(line, TextStyle(11.5f, 500), w - 48), Rect(x + 24, y + 104, w - 48, 18), TextStyle(11.5f, 500),
               rgb(0x8B8D94, 0.95f));

    // Points into the sorted list local to draw, so it must be set before the first bigButton call
    // and cleared again below, before that list is destroyed.
    drawingUnit_ = &u;
    // The 60 px are two margins of 24 and a gap of 12. A 416 px card gets buttons of 178 px, the
    // right one from 214 to 392.
    const float b = (w - 60) / 2;
    const Rect left(x + 24, y + 142, b, 50);
    const Rect right(x + 36 + b, y + 142, b, 50);
    if (u.status == L"active") {
        bigButton(r, left, L"+30 menit", Palette::accent(), true, FokusExtend30);
        bigButton(r, right, L"Selesai", rgb(0xEF4444), false, FokusStop);
    } else if (u.status == L"paused") {
        bigButton(r, left, L"Buka unit", rgb(0xF59E0B), true, FokusOpenTv);
        bigButton(r, right, L"Selesai", rgb(0xEF4444), false, FokusStop);
    } else {
        bigButton(r, Rect(x + 24, y + 142, w - 48, 50), L"Mulai Sewa", rgb(0x22C55E), true, FokusStart);
    }
    drawingUnit_ = nullptr;
}
