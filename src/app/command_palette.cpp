// The command palette: search, selection, opening and closing, its input and its drawing.
//
// Index
//   Search and rows .......... searchPalette, selection helpers, paletteUnitStatusText
//   Opening and closing ...... open, close, openResult
//   Input .................... pointer, presses, keys, characters, wheel
//   Drawing .................. refresh, drawOverlay
#include "app/command_palette.h"

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "foundation/utf.h"
#include "platform/input.h"
#include "ui/widgets.h"

namespace {

// Rows are drawn 40 high, so this step leaves a gap of 4 between one row and the next.
constexpr float kRowStep = 44;
// Distance from the panel's top to the first row; the hint line above it ends at 68 + 16 = 84.
constexpr float kRowsTop = 90;


// Plain decimal digits, whatever the process locale.
std::wstring decimalText(int64_t v) {
    // The longest int64_t in decimal is 20 characters with its minus sign, so to_chars always fits
    // in 24. Nothing is terminated with a zero: the end pointer alone marks the length.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::wstring(buf, end);
}

// At least two digits, like "%02d"; hours may run to more.
std::wstring twoDigits(int64_t v) {
    std::wstring t = decimalText(v);
    return t.size() < 2 ? L"0" + t : t;
}

// Splits on the same two statuses as paletteUnitStatusText, with grey for every other one. A new
// status has to be added in both functions, or the colour and the text of a row will disagree.
Color unitStatusColour(const TvUnitSummary& u) {
    if (u.status == L"active") return Color::fromRgb(0x22C55E);
    if (u.status == L"paused") return Color::fromRgb(0xF59E0B);
    return Color::fromRgb(0x6B7280);
}

} // namespace

// ---- Search and rows ----------------------------------------------------------------------

void searchPalette(const std::wstring& query, const std::vector<TvUnitSummary>& units,
                   const std::vector<SidebarItem>& items, std::vector<int>& results,
                   std::vector<TvUnitSummary>& matchedUnits) {
    results.clear();
    matchedUnits.clear();
    const std::wstring q = toLowerW(query);
    if (!q.empty()) {
        for (const TvUnitSummary& u : units) {
            bool hit = toLowerW(u.name).find(q) != std::wstring::npos ||
                       (!u.customer.empty() && toLowerW(u.customer).find(q) != std::wstring::npos);
            if (!hit) continue;
            matchedUnits.push_back(u);
            // The unit is stored first, so size() - 1 is its own index. The bitwise not turns
            // index 0 into -1 and index 1 into -2; a plain minus would leave the first unit at 0,
            // which already means the first sidebar item.
            results.push_back(~static_cast<int>(matchedUnits.size() - 1));
        }
    }
    // i counts headers too, although they are skipped, because the code must index the full items
    // list that drawing and Sidebar::click use.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != SidebarRow::Entry) continue;
        if (q.empty() || toLowerW(items[i].label).find(q) != std::wstring::npos) results.push_back(static_cast<int>(i));
    }
}

int paletteShownRows(size_t resultCount) {
    return static_cast<int>(std::min<size_t>(resultCount, kPaletteMaxRows));
}

// With 10 results and selection 11, the first test gives 9 and the second 7, the last of the eight
// shown rows. With no results both tests end at 0. A negative selection passes through unchanged,
// so callers must not produce one.
int clampPaletteSelection(int selection, size_t resultCount) {
    const int count = static_cast<int>(resultCount);
    const int shown = paletteShownRows(resultCount);
    if (selection >= count) selection = std::max(count - 1, 0);
    if (selection >= shown) selection = std::max(shown - 1, 0);
    return selection;
}

// With 8 shown rows, Down from 7 gives 0 and Up from 0 gives 7. Adding n before the remainder
// matters because -1 % n is -1 in C++. The early return also avoids a remainder by zero.
int stepPaletteSelection(int selection, size_t resultCount, bool down) {
    const int n = paletteShownRows(resultCount);
    if (n <= 0) return selection;
    return down ? (selection + 1) % n : (selection - 1 + n) % n;
}

std::wstring paletteUnitStatusText(const TvUnitSummary& u) {
    std::wstring text;
    if (u.status == L"active") {
        // Clamped at zero so that a count below zero shows as 00:00:00 instead of digits with
        // minus signs.
        const int64_t s = std::max<int64_t>(u.openBilling ? u.openBillingElapsed : u.secondsLeft, 0);
        // For 3725 seconds the hours are 1, the minutes 62 - 60 = 2 and the seconds 5, giving
        // "01:02:05".
        text = twoDigits(s / 3600) + L":" + twoDigits(s / 60 - 60 * (s / 3600)) + L":" + twoDigits(s % 60);
    } else if (u.status == L"paused") {
        text = L"Jeda";
    } else {
        text = L"Siap";
    }
    return text + L"   Denah \u2192";
}

// A 1280 x 720 window gives a panel 540 wide at x 370, y 129.6; eight rows make it 8 * 44 + 118 =
// 470 high. Narrow windows keep a margin of 20 on each side, and zero rows still reserve one for
// the no-match text.
Rect palettePanelRect(float width, float height, int shownRows) {
    const float pw = std::min(width - 40, 540.0f);
    const float px = width / 2 - pw / 2;
    const float py = std::max(0.18f * height, 60.0f);
    return {px, py, pw, std::max(shownRows, 1) * kRowStep + 118};
}

// ---- Opening and closing ------------------------------------------------------------------

CommandPalette::CommandPalette() {
    query.placeholder = L"Ketik nama menu atau fitur (mis. TV, Paket, F&B, Shift, Tuya)...";
}

bool CommandPalette::showing(const App& app) const { return isOpen && !app.onSignInPage(); }

void CommandPalette::open() {
    isOpen = true;
    query.text.clear();
    query.caret = 0;
    query.focused = true;
    selection = 0;
}

void CommandPalette::close() {
    isOpen = false;
    query.focused = false;
}

void CommandPalette::onSignOut(App& app) {
    close();
    // Unit rows name the customers playing now; they belong to the operator who searched.
    query.text.clear();
    query.caret = 0;
    results.clear();
    units.clear();
    hits.clear();
    selection = 0;
    // The focus chosen through a unit row goes as well, so it does not carry over to the next
    // operator.
    app.denahFocusUnitId = 0;
}

void CommandPalette::update(App&, float dt) {
    if (isOpen) anim.step(dt);
}

void CommandPalette::openResult(App& app, int code) {
    if (code >= 0) {
        app.sidebar.click(app, code);
        return;
    }
    // Undoes the encoding of searchPalette: -1 becomes 0, -2 becomes 1. The range test below drops
    // a code that no longer has a unit behind it.
    const size_t index = static_cast<size_t>(~code);
    if (index >= units.size()) return;
    // Set before either branch makes or enters the floor plan, which needs to find the unit
    // already chosen.
    app.denahFocusUnitId = units[index].unitId;
    if (app.currentScreenId == ScreenDenah) {
        // Already on the floor plan: a fresh one takes the focus at once, without a slide.
        app.currentScreen = app.makeScreen(ScreenDenah);
        if (app.currentScreen) app.currentScreen->onEnter(app);
    } else {
        app.navigate(ScreenDenah, 0);
    }
}

// ---- Input ------------------------------------------------------------------------------------

bool CommandPalette::onPointerMove(App& app, Vec2 p) {
    if (!showing(app)) return false;
    bool overRow = false;
    // The hits are those of the last drawn frame, pushed in row order, so the index of a hit is
    // also the selection it stands for.
    for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].rect.contains(p)) {
            selection = static_cast<int>(i);
            overRow = true;
        }
    }
    setHandCursor(overRow);
    return true;
}

bool CommandPalette::onPointerDown(App& app, Vec2 p) {
    if (!showing(app)) return false;
    for (const HitRect& row : hits) {
        if (row.rect.contains(p)) {
            // Closing first is harmless to the row: close() leaves hits and units as they are, and
            // openResult still needs the units.
            close();
            openResult(app, row.id);
            return true;
        }
    }
    // The height tested is fixed, not the drawn one. With two rows the panel is 206 high, yet a
    // press 300 below its top still keeps the palette open.
    const bool inside = p.x >= panel.x && p.x <= panel.x + panel.w && p.y >= panel.y && p.y <= panel.y + 480;
    if (!inside) close();
    // A press that closes the palette is consumed too, so it does not also act on whatever lies
    // beneath.
    return true;
}

bool CommandPalette::onKey(App& app, const KeyPress& k) {
    if (!showing(app)) return false;
    namespace vk = platform::vk;
    if (k.vk == vk::Escape) {
        close();
        return true;
    }
    if (k.vk == vk::Down || k.vk == vk::Up || k.vk == vk::Return) {
        // Keys typed faster than frames are drawn must act on the query as typed, not on the
        // list of an older frame.
        refresh(app);
        if (k.vk == vk::Return) {
            // With no match the selection is 0 and the list empty; Enter then does nothing and the
            // palette stays open.
            if (selection >= 0 && selection < static_cast<int>(results.size())) {
                const int code = results[static_cast<size_t>(selection)];
                close();
                openResult(app, code);
            }
        } else {
            selection = stepPaletteSelection(selection, results.size(), k.vk == vk::Down);
        }
        return true;
    }
    query.onKey(k.vk, k.ctrl);
    // Every other key goes back to the first row, caret movement included, because the row
    // selected before may hold something else once the query changes.
    selection = 0;
    return true;
}

bool CommandPalette::onChar(App& app, wchar_t c) {
    if (!showing(app)) return false;
    query.insertChar(c);
    selection = 0;
    return true;
}

bool CommandPalette::onWheel(App& app, float) { return showing(app); }

// ---- Drawing ------------------------------------------------------------------------------

void CommandPalette::refresh(App& app) {
    // Results and units are refilled together, since negative codes are indices into exactly this
    // units list. Replacing one without the other would open the wrong unit.
    searchPalette(query.text, app.tvUnitSummaries(), app.sidebar.items, results, units);
    selection = clampPaletteSelection(selection, results.size());
}

void CommandPalette::drawOverlay(App& app, Renderer& r) {
    if (!showing(app)) return;
    // Must come before the panel is sized and the rows are read: both depend on the current
    // results and on a selection clamped to them.
    refresh(app);
    const float W = r.width();
    const float H = r.height();
    const int shown = paletteShownRows(results.size());

    r.fillRect({0, 0, W, H}, Color(0, 0, 0, 0.72f));
    panel = palettePanelRect(W, H, shown);
    const float px = panel.x, py = panel.y, pw = panel.w;
    r.fillRoundRect(panel, 18, Color::fromRgb(0x111217, 0.99f));
    r.strokeRoundRect(panel, 18, white(0.075f), 1);
    r.strokeRoundRect(panel, 18, withAlpha(Palette::accent(), 0.35f), 1.2f);

    drawTextField(r, {px + 18, py + 16, pw - 36, 44}, query, IconSearch,
                  L"Cari menu, unit TV, atau nama pelanggan\u2026", app.dt);
    r.drawText(L"Gunakan \u2191\u2193 untuk memilih, Enter untuk membuka, Esc untuk menutup",
               {px + 20, py + 68, pw - 40, 16}, TextStyle(9.5f, 600), Palette::textMuted());

    // Cleared before the empty-result return, otherwise the rows of the previous frame would stay
    // clickable under the no-match text.
    hits.clear();
    if (results.empty()) {
        r.drawText(kPaletteNoMatch, {px + 20, py + kRowsTop, pw - 40, 40}, TextStyle(11.5f, 500, true),
                   Palette::textMuted());
        return;
    }

    const Color emerald = Palette::emerald();
    for (int i = 0; i < shown; ++i) {
        const int code = results[static_cast<size_t>(i)];
        const float y = py + kRowsTop + kRowStep * i;
        const Rect row{px + 14, y, pw - 28, 40};
        hits.push_back({row, code});
        const bool selected = i == selection;

        if (code < 0) {
            const TvUnitSummary& u = units[static_cast<size_t>(~code)];
            const Color status = unitStatusColour(u);
            if (selected) {
                r.fillRoundRect(row, 10, withAlpha(emerald, 0.16f));
                r.strokeRoundRect(row, 10, withAlpha(emerald, 0.38f), 1);
            }
            r.drawIcon(IconTv, {row.x + 12, y + 10, 20, 20}, status, 1.65f);
            std::wstring name = u.name;
            if (!u.customer.empty()) name += L"  \u2022  " + u.customer;
            r.drawText(name, {row.x + 44, y, row.w - 210, 40}, TextStyle(12, selected ? 700 : 600), Palette::text());
            r.drawText(paletteUnitStatusText(u), {row.x + row.w - 170, y, 156, 40}, TextStyle(10, 800, false, true),
                       selected ? emerald : withAlpha(status, 0.9f));
            continue;
        }

        const SidebarItem& e = app.sidebar.items[static_cast<size_t>(code)];
        if (selected) {
            r.fillRoundRect(row, 10, withAlpha(Palette::accent(), 0.18f));
            r.strokeRoundRect(row, 10, withAlpha(Palette::accent(), 0.38f), 1);
        }
        r.drawIcon(e.icon, {row.x + 12, y + 10, 20, 20}, selected ? Palette::accentLight() : Palette::textMuted(),
                   1.65f);
        r.drawText(e.label, {row.x + 44, y, row.w - 110, 40}, TextStyle(12, selected ? 700 : 600),
                   selected ? Palette::text() : withAlpha(Palette::text(), 0.85f));
        const int badge = app.sidebar.badgeCount(e, app.session.badges);
        if (badge > 0) {
            const Rect pill{row.x + row.w - 78, y + 11, 24, 18};
            r.fillRoundRect(pill, 5, withAlpha(Palette::accent(), 0.9f));
            r.drawText(decimalText(badge), pill, TextStyle(9, 800, true), Color(1, 1, 1, 1));
        }
        if (selected)
            r.drawText(L"Enter \u21B5", {row.x + row.w - 62, y, 50, 40}, TextStyle(9.5f, 600, false, true),
                       Palette::accentLight());
    }
}
