// The TV control page as a plain list: one row per unit with its state, its session and
// its live timer and bill, the tallies above it, and wheel scrolling. The rows are
// recomputed from the clocks every frame, so the timers run while the page is shown.
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "tv/countdown_text.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

constexpr float kRowHeight = 58;
constexpr float kRowGap = 8;
constexpr float kHeaderHeight = 22;

struct UnitState {
    const wchar_t* label;
    Color colour;
    bool nearEnd = false;
};

// Less than five minutes left is shown as near its end.
UnitState stateOf(const TvUnit& u) {
    if (u.status == L"active") {
        const int32_t left = u.remainingSeconds();
        if (!u.open && left >= 1 && left <= 300) return {L"Hampir Habis", Palette::red(), true};
        return {L"Berjalan", Palette::green()};
    }
    if (u.status == L"paused") return {L"Jeda", Palette::amber()};
    return {L"Siap", Palette::accent()};
}

bool busy(const TvUnit& u) { return u.status == L"active" || u.status == L"paused"; }

// Column left edges as fractions of the list width: unit, state, session, timer, bill.
struct Columns {
    float unit, state, session, timer, bill, billWidth;
};

Columns columnsFor(const Rect& row) {
    const float w = row.w;
    return {row.x + 16, row.x + w * 0.24f, row.x + w * 0.37f, row.x + w * 0.64f, row.x + w * 0.78f, w * 0.22f - 16};
}

void drawRow(Renderer& r, const Rect& row, const TvUnit& u) {
    const UnitState st = stateOf(u);
    r.fillRoundRect(row, 6, Palette::panel());
    r.strokeRoundRect(row, 6, busy(u) ? Color::withAlpha(st.colour, 0.28f) : Color(1, 1, 1, 0.07f), 1);
    r.fillRoundRect(Rect(row.x, row.y + 10, 3, row.h - 20), 1.5f, Color::withAlpha(st.colour, 0.9f));
    const Columns c = columnsFor(row);

    // Unit: name, with a dot for its RA Rerada link when it has one, and its category.
    float nameX = c.unit;
    if (u.bridgeConfigured()) {
        r.fillCircle(Vec2(c.unit + 4, row.y + 20), 3.5f, u.bridgeOnline ? Palette::green() : Palette::textDim());
        nameX += 14;
    }
    r.drawText(ellipsize(u.name, 22), Rect(nameX, row.y + 9, c.state - nameX - 8, 20), TextStyle(13.5f, 800),
               Palette::text());
    r.drawText(ellipsize(u.category.empty() ? L"Tanpa kategori" : u.category, 28),
               Rect(c.unit, row.y + 31, c.state - c.unit - 8, 16), TextStyle(10, 600),
               Color::withAlpha(Palette::textMuted(), 0.9f));

    // State.
    const TextStyle pillText(9.5f, 700);
    const float pillW = r.textWidth(st.label, pillText) + 24;
    drawStatusPill(r, Rect(c.state, row.y + (row.h - 22) / 2, pillW, 22), st.label, st.colour);

    // Session: package and customer.
    if (busy(u)) {
        const std::wstring package = u.package.empty() ? L"Paket Sewa" : u.package;
        r.drawText(ellipsize(package, 30), Rect(c.session, row.y + 9, c.timer - c.session - 8, 20), TextStyle(11.5f, 700),
                   Palette::text());
        std::wstring who = u.customer.empty() ? L"Tanpa nama pelanggan" : u.customer;
        if (!u.fnbSummary.empty()) who += L"  \u2022  F&B: " + u.fnbSummary;
        r.drawText(ellipsize(who, 40), Rect(c.session, row.y + 31, c.timer - c.session - 8, 16), TextStyle(10, 500),
                   Palette::textMuted());
    } else {
        r.drawText(L"Siap disewa", Rect(c.session, row.y + 9, c.timer - c.session - 8, 20), TextStyle(11.5f, 600),
                   Palette::textMuted());
    }

    // Timer: counting down a fixed session, counting up open billing.
    std::wstring time = L"--:--";
    std::wstring under;
    Color timeColour = Palette::textDim();
    if (busy(u)) {
        time = formatCountdown(u.open ? u.openElapsed() : u.remainingSeconds());
        under = u.open ? L"berjalan" : L"sisa waktu";
        timeColour = u.status == L"paused" ? Palette::amber() : st.nearEnd ? Palette::red() : Palette::text();
    }
    r.drawText(time, Rect(c.timer, row.y + 6, c.bill - c.timer - 8, 28), TextStyle(20, 800), timeColour);
    if (!under.empty())
        r.drawText(under, Rect(c.timer, row.y + 34, c.bill - c.timer - 8, 14), TextStyle(9, 600), Palette::textDim());

    // Bill: the running bill, and what is still to pay when that differs.
    if (busy(u)) {
        r.drawText(formatRupiah(u.runningBill()), Rect(c.bill, row.y + 9, c.billWidth, 20), TextStyle(13, 800, false, true),
                   Palette::text());
        const int64_t due = u.amountDue();
        std::wstring note;
        if (due == 0) note = L"LUNAS";
        else if (due != u.runningBill()) note = L"Sisa bayar " + formatRupiah(due);
        else if (u.open) note = formatRupiah(u.tariffPerMin) + L"/mnt";
        if (!note.empty())
            r.drawText(note, Rect(c.bill, row.y + 31, c.billWidth, 16), TextStyle(10, 700, false, true),
                       due == 0 ? Palette::emerald() : Palette::textMuted());
    }
}

} // namespace

void TvScreen::draw(App& app, Renderer& r, float /*dt*/) {
    Rect c = app.contentRect();
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    r.fillRect(c, Palette::background());

    // Tallies over every unit.
    int running = 0, paused = 0, ready = 0;
    int64_t billSum = 0;
    for (const TvUnit& u : units) {
        if (u.status == L"active") ++running;
        else if (u.status == L"paused") ++paused;
        else ++ready;
        if (busy(u)) billSum += u.runningBill();
    }
    const TextStyle pillText(9.5f, 700);
    float x = c.x;
    const auto pill = [&](const std::wstring& text, Color colour) {
        const float w = r.textWidth(text, pillText) + 24;
        drawStatusPill(r, Rect(x, c.y + 3, w, 22), text, colour);
        x += w + 8;
    };
    pill(L"Semua (" + std::to_wstring(units.size()) + L")", Palette::accent());
    pill(L"Berjalan (" + std::to_wstring(running) + L")", Palette::green());
    pill(L"Jeda (" + std::to_wstring(paused) + L")", Palette::amber());
    pill(L"Siap (" + std::to_wstring(ready) + L")", Palette::emerald());
    if (billSum > 0) {
        const std::wstring text = L"Tagihan Berjalan: " + formatRupiah(billSum);
        const float w = r.textWidth(text, pillText) + 24;
        if (c.right() - w > x + 8) drawStatusPill(r, Rect(c.right() - w, c.y + 3, w, 22), text, Palette::green());
    }

    float top = c.y + 38;
    if (!unitsError.empty()) {
        drawErrorBanner(r, Rect(c.x, top, c.w, 40), unitsError);
        top += 50;
    }

    // Column heads.
    const Columns cols = columnsFor(Rect(c.x, top, c.w, kHeaderHeight));
    const TextStyle head(9, 800);
    const Color headColour = Palette::textDim();
    r.drawText(L"UNIT", Rect(cols.unit, top, cols.state - cols.unit, kHeaderHeight), head, headColour);
    r.drawText(L"STATUS", Rect(cols.state, top, cols.session - cols.state, kHeaderHeight), head, headColour);
    r.drawText(L"PAKET / PELANGGAN", Rect(cols.session, top, cols.timer - cols.session, kHeaderHeight), head, headColour);
    r.drawText(L"WAKTU", Rect(cols.timer, top, cols.bill - cols.timer, kHeaderHeight), head, headColour);
    r.drawText(L"TAGIHAN", Rect(cols.bill, top, cols.billWidth, kHeaderHeight), TextStyle(9, 800, false, true),
               headColour);
    top += kHeaderHeight + 6;

    const Rect view(c.x, top, c.w, std::max(0.0f, c.bottom() - top));
    viewHeight = view.h;

    if (units.empty()) {
        contentHeight = 0;
        if (unitsLoading) {
            for (int i = 0; i < 6; ++i)
                drawSkeleton(r, Rect(c.x, top + i * (kRowHeight + kRowGap), c.w, kRowHeight), 6, r.timeSeconds());
        } else if (unitsError.empty()) {
            drawEmptyState(r, Rect(c.x, top, c.w, 260), IconTv, L"Belum ada unit TV",
                           L"Unit yang terdaftar di akun rental akan tampil di sini.");
        }
        return;
    }

    contentHeight = units.size() * (kRowHeight + kRowGap) - kRowGap;
    const float maxScroll = std::max(0.0f, contentHeight - viewHeight);
    scrollTarget = std::clamp(scrollTarget, 0.0f, maxScroll);
    scrollY = std::clamp(scrollY, 0.0f, maxScroll);

    const float ease = easeOutCubic(clamp01(cardFade));
    r.pushClip(view);
    for (size_t i = 0; i < units.size(); ++i) {
        const float y = top + i * (kRowHeight + kRowGap) - scrollY + (1 - ease) * 18;
        if (y + kRowHeight < view.y || y > view.bottom()) continue;
        ScopedOpacity fade(r, 0.25f + 0.75f * ease);
        drawRow(r, Rect(c.x, y, c.w, kRowHeight), units[i]);
    }
    r.popClip();
    if (scrollY > 1) drawScrollShadow(r, view, Color(0, 0, 0, 1), view.y, true, std::min(1.0f, scrollY / 40));
    if (scrollY < maxScroll - 1)
        drawScrollShadow(r, view, Color(0, 0, 0, 1), view.bottom(), false, std::min(1.0f, (maxScroll - scrollY) / 40));
}

void TvScreen::onMouseMove(App&, Vec2) {}

bool TvScreen::onMouseDown(App& app, Vec2) {
    // While a timer recovery holds the page every press is refused, with the reason.
    AppTvActionHost host(app, *this);
    if (holdForRecovery(host)) return true;
    return false;
}

void TvScreen::onWheel(App&, float delta) {
    // A notch away from the user (negative) scrolls towards the first unit.
    scrollTarget = std::clamp(scrollTarget + delta, 0.0f, std::max(0.0f, contentHeight - viewHeight));
}
