/*
 * Draws one centred card from the texts and icon given at construction, under a back button that
 * leads to the dashboard. Drawing also does the layout: it stores the button's rectangle, and the
 * pointer handlers test against that, so they follow the position of the latest frame.
 */
#include "app/placeholder_screen.h"

#include <algorithm>

#include "app/app.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

PlaceholderScreen::PlaceholderScreen(std::wstring title_, std::wstring subtitle_, int iconId_,
                                     std::vector<std::wstring> lines_)
    : title(std::move(title_)), subtitle(std::move(subtitle_)), iconId(iconId_), lines(std::move(lines_)) {
    entrance.duration = 0.6f;
}

void PlaceholderScreen::draw(App& app, Renderer& r, float dt) {
    Rect c = app.contentRect();
    // An empty content area would give the card no usable width, so the whole renderer surface
    // stands in.
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    entrance.step(dt);
    const float q = 1 - clamp01(entrance.progress);

    backRect = Rect(c.x, c.y, 104, 34);
    drawSecondaryButton(r, backRect, L"Kembali", IconChevronLeft, backAnim, true);

    // The card leaves 20 pixels on each side of a narrow area and stops growing at 620. It starts
    // 22 pixels low and settles as q falls to 0: halfway, q is 0.5 and the offset 22 * 0.125 =
    // 2.75.
    const float cw = std::min(c.w - 40, 620.0f);
    const float cx = c.x + c.w / 2 - cw / 2;
    const float y = c.y + 70 + 22 * q * q * q;
    const Rect card(cx, y, cw, 360);
    r.fillRoundRect(card, 24, Color::fromRgb(0x0F121B, 0.92f));
    r.strokeRoundRect(card, 24, Color(1, 1, 1, 0.075f), 1);

    const Rect tile(cx + cw / 2 - 28, y + 40, 56, 56);
    r.fillRoundRect(tile, 16, Color::withAlpha(Palette::accent(), 0.18f));
    r.strokeRoundRect(tile, 16, Color::withAlpha(Palette::accent(), 0.34f), 1);
    r.drawIcon(static_cast<IconId>(iconId), Rect(tile.x + 13, tile.y + 13, 30, 30),
               Color::withAlpha(Palette::accentLight(), 0.95f), 1.8f);

    r.drawText(title, Rect(cx + 24, y + 114, cw - 48, 30), TextStyle(23, 800, true), Color::fromRgb(0xF3F4F6));
    r.drawText(subtitle, Rect(cx + 40, y + 146, cw - 80, 36), TextStyle(12, 500, true, false, true),
               Color::fromRgb(0x8B8D94, 0.92f));

    // Lines are 28 apart and their number is not limited here. Four of them end 300 below the
    // card's top, above the note that begins at 314.
    float ly = y + 196;
    for (const std::wstring& line : lines) {
        r.fillCircle(Vec2(cx + 60, ly + 7), 3.5f, Palette::accent());
        r.drawText(line, Rect(cx + 76, ly, cw - 130, 20), TextStyle(11.5f, 500), Color::fromRgb(0xF3F4F6, 0.86f));
        ly += 28;
    }

    const Color amber = Color::fromRgb(0xF59E0B);
    const Rect pill(cx + cw / 2 - 148, y + 360 - 46, 296, 26);
    r.fillRoundRect(pill, 13, Color::withAlpha(amber, 0.12f));
    r.strokeRoundRect(pill, 13, Color::withAlpha(amber, 0.3f), 1);
    r.drawText(L"Modul ini menyusul di versi Windows", pill, TextStyle(10, 700, true), Color::withAlpha(amber, 0.95f));
}

void PlaceholderScreen::onMouseMove(App&, Vec2 p) {
    bool hovered = backRect.contains(p);
    backAnim.hover.target = hovered ? 1.0f : 0.0f;
    // The cursor is set only when the hover state flips, not on every move.
    if (hovered != backHovered) {
        backHovered = hovered;
        setHandCursor(hovered);
    }
}

bool PlaceholderScreen::onMouseDown(App& app, Vec2 p) {
    if (!backRect.contains(p)) return false;
    app.navigate(ScreenDashboard, 1);
    return true;
}
