// The command palette: search, selection, the palette's keys, typed characters, pointer and
// presses, opening a chosen result and the drawing of the panel.
//
// Index
//   Search and rows .......... searchPalette, selection helpers, paletteUnitStatusText
//   Opening and closing ...... App::openPalette, closePalette, openPaletteResult
//   Keys and characters ...... App::paletteKey, paletteChar (pointer and presses: app_input.cpp)
//   Drawing .................. App::refreshPaletteResults, App::drawCommandPalette
#include "app/command_palette.h"

#include <algorithm>
#include <charconv>

#include "foundation/json_value.h"
#include "platform/input.h"
#include "ui/widgets.h"

namespace {

constexpr float kRowStep = 44;
constexpr float kRowsTop = 90;

Color white(float alpha) { return Color(1, 1, 1, alpha); }

// Plain decimal digits, whatever the process locale.
std::wstring decimalText(int64_t v) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::wstring(buf, end);
}

// At least two digits, like "%02d"; hours may run to more.
std::wstring twoDigits(int64_t v) {
    std::wstring t = decimalText(v);
    return t.size() < 2 ? L"0" + t : t;
}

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
            results.push_back(~static_cast<int>(matchedUnits.size() - 1));
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != 1) continue;
        if (q.empty() || toLowerW(items[i].label).find(q) != std::wstring::npos) results.push_back(static_cast<int>(i));
    }
}

int paletteShownRows(size_t resultCount) {
    return static_cast<int>(std::min<size_t>(resultCount, kPaletteMaxRows));
}

int clampPaletteSelection(int selection, size_t resultCount) {
    const int count = static_cast<int>(resultCount);
    const int shown = paletteShownRows(resultCount);
    if (selection >= count) selection = std::max(count - 1, 0);
    if (selection >= shown) selection = std::max(shown - 1, 0);
    return selection;
}

int stepPaletteSelection(int selection, size_t resultCount, bool down) {
    const int n = paletteShownRows(resultCount);
    if (n <= 0) return selection;
    return down ? (selection + 1) % n : (selection - 1 + n) % n;
}

std::wstring paletteUnitStatusText(const TvUnitSummary& u) {
    std::wstring text;
    if (u.status == L"active") {
        const int64_t s = std::max<int64_t>(u.openBilling ? u.openBillingElapsed : u.secondsLeft, 0);
        text = twoDigits(s / 3600) + L":" + twoDigits(s / 60 - 60 * (s / 3600)) + L":" + twoDigits(s % 60);
    } else if (u.status == L"paused") {
        text = L"Jeda";
    } else {
        text = L"Siap";
    }
    return text + L"   Denah \u2192";
}

Rect palettePanelRect(float width, float height, int shownRows) {
    const float pw = std::min(width - 40, 540.0f);
    const float px = width / 2 - pw / 2;
    const float py = std::max(0.18f * height, 60.0f);
    return {px, py, pw, std::max(shownRows, 1) * kRowStep + 118};
}

// ---- Opening and closing ------------------------------------------------------------------

void App::openPalette() {
    paletteOpen = true;
    paletteQuery.text.clear();
    paletteQuery.caret = 0;
    paletteQuery.focused = true;
    paletteSelection = 0;
}

void App::closePalette() {
    // The query stays as it was until the next opening empties it.
    paletteOpen = false;
    paletteQuery.focused = false;
}

void App::openPaletteResult(int code) {
    if (code >= 0) {
        onSidebarClick(code);
        return;
    }
    const size_t index = static_cast<size_t>(~code);
    if (index >= paletteUnits.size()) return;
    denahFocusUnitId = paletteUnits[index].unitId;
    if (currentScreenId == ScreenDenah) {
        // Already on the floor plan: a fresh one takes the focus at once, without a slide.
        currentScreen = makeScreen(ScreenDenah);
        if (currentScreen) currentScreen->onEnter(*this);
    } else {
        navigate(ScreenDenah, 0);
    }
}

// ---- Keys and characters ------------------------------------------------------------------

void App::paletteKey(int virtualKey, bool ctrl, bool /*shift*/) {
    namespace vk = platform::vk;
    if (virtualKey == vk::Escape) {
        closePalette();
        return;
    }
    if (virtualKey == vk::Down || virtualKey == vk::Up || virtualKey == vk::Return) {
        // Keys typed faster than frames are drawn must act on the query as typed, not on the
        // list of an older frame.
        refreshPaletteResults();
        if (virtualKey == vk::Return) {
            if (paletteSelection >= 0 && paletteSelection < static_cast<int>(paletteResults.size())) {
                const int code = paletteResults[static_cast<size_t>(paletteSelection)];
                closePalette();
                openPaletteResult(code);
            }
        } else {
            paletteSelection = stepPaletteSelection(paletteSelection, paletteResults.size(), virtualKey == vk::Down);
        }
        return;
    }
    paletteQuery.onKey(virtualKey, ctrl);
    paletteSelection = 0;
}

void App::paletteChar(wchar_t c) {
    paletteQuery.insertChar(c);
    paletteSelection = 0;
}

// ---- Drawing ------------------------------------------------------------------------------

void App::refreshPaletteResults() {
    searchPalette(paletteQuery.text, tvUnitSummaries(), sidebarItems, paletteResults, paletteUnits);
    paletteSelection = clampPaletteSelection(paletteSelection, paletteResults.size());
}

void App::drawCommandPalette(Renderer& r) {
    refreshPaletteResults();
    const float W = r.width();
    const float H = r.height();
    const int shown = paletteShownRows(paletteResults.size());

    r.fillRect({0, 0, W, H}, Color(0, 0, 0, 0.72f));
    palettePanel = palettePanelRect(W, H, shown);
    const float px = palettePanel.x, py = palettePanel.y, pw = palettePanel.w;
    r.fillRoundRect(palettePanel, 18, Color::fromRgb(0x111217, 0.99f));
    r.strokeRoundRect(palettePanel, 18, white(0.075f), 1);
    r.strokeRoundRect(palettePanel, 18, Color::withAlpha(Palette::accent(), 0.35f), 1.2f);

    drawTextField(r, {px + 18, py + 16, pw - 36, 44}, paletteQuery, IconSearch,
                  L"Cari menu, unit TV, atau nama pelanggan\u2026", dt);
    r.drawText(L"Gunakan \u2191\u2193 untuk memilih, Enter untuk membuka, Esc untuk menutup",
               {px + 20, py + 68, pw - 40, 16}, TextStyle(9.5f, 600), Palette::textMuted());

    paletteHits.clear();
    if (paletteResults.empty()) {
        r.drawText(kPaletteNoMatch, {px + 20, py + kRowsTop, pw - 40, 40}, TextStyle(11.5f, 500, true),
                   Palette::textMuted());
        return;
    }

    const Color emerald = Palette::emerald();
    for (int i = 0; i < shown; ++i) {
        const int code = paletteResults[static_cast<size_t>(i)];
        const float y = py + kRowsTop + kRowStep * i;
        const Rect row{px + 14, y, pw - 28, 40};
        paletteHits.push_back({row, code});
        const bool selected = i == paletteSelection;

        if (code < 0) {
            const TvUnitSummary& u = paletteUnits[static_cast<size_t>(~code)];
            const Color status = unitStatusColour(u);
            if (selected) {
                r.fillRoundRect(row, 10, Color::withAlpha(emerald, 0.16f));
                r.strokeRoundRect(row, 10, Color::withAlpha(emerald, 0.38f), 1);
            }
            r.drawIcon(IconTv, {row.x + 12, y + 10, 20, 20}, status, 1.65f);
            std::wstring name = u.name;
            if (!u.customer.empty()) name += L"  \u2022  " + u.customer;
            r.drawText(name, {row.x + 44, y, row.w - 210, 40}, TextStyle(12, selected ? 700 : 600), Palette::text());
            r.drawText(paletteUnitStatusText(u), {row.x + row.w - 170, y, 156, 40}, TextStyle(10, 800, false, true),
                       selected ? emerald : Color::withAlpha(status, 0.9f));
            continue;
        }

        const SidebarItem& e = sidebarItems[static_cast<size_t>(code)];
        if (selected) {
            r.fillRoundRect(row, 10, Color::withAlpha(Palette::accent(), 0.18f));
            r.strokeRoundRect(row, 10, Color::withAlpha(Palette::accent(), 0.38f), 1);
        }
        r.drawIcon(static_cast<IconId>(e.iconId), {row.x + 12, y + 10, 20, 20},
                   selected ? Palette::accentLight() : Palette::textMuted(), 1.65f);
        r.drawText(e.label, {row.x + 44, y, row.w - 110, 40}, TextStyle(12, selected ? 700 : 600),
                   selected ? Palette::text() : Color::withAlpha(Palette::text(), 0.85f));
        const int badge = sidebarBadgeCount(e);
        if (badge > 0) {
            const Rect pill{row.x + row.w - 78, y + 11, 24, 18};
            r.fillRoundRect(pill, 5, Color::withAlpha(Palette::accent(), 0.9f));
            r.drawText(decimalText(badge), pill, TextStyle(9, 800, true), Color(1, 1, 1, 1));
        }
        if (selected)
            r.drawText(L"Enter \u21B5", {row.x + row.w - 62, y, 50, 40}, TextStyle(9.5f, 600, false, true),
                       Palette::accentLight());
    }
}
