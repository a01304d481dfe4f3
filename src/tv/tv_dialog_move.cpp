// "Pindah Unit": the customer changes seats. The dialog lists the units a session may go
// to; a press on one hands the move to pindahUnit, which waits for the service's yes before
// any TV or plug switches. Any other press closes the dialog, as Esc does.
#include <algorithm>

#include "app/app.h"
#include "tv/bill_dialog_layout.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"

// ---------------------------------------------------------------------------------------
// Rules and layout
// ---------------------------------------------------------------------------------------

std::vector<const TvUnit*> moveTargets(const std::vector<TvUnit>& units, int64_t sourceId) {
    std::vector<const TvUnit*> out;
    for (const TvUnit& u : units)
        if (u.tvId != sourceId && u.status != L"active" && u.status != L"paused") out.push_back(&u);
    return out;
}

Rect MoveDialogLayout::row(size_t i) const {
    return Rect(panel.x + 16, panel.y + 64 + 50.0f * static_cast<float>(i), panel.w - 32, 44);
}

MoveDialogLayout moveDialogLayout(size_t freeCount, float screenW, float screenH, float eased) {
    MoveDialogLayout l;
    const float w = std::min(440.0f, screenW - 80);
    const float h = static_cast<float>(std::max<size_t>(1, freeCount)) * 52 + 96;
    l.panel = dialogPanel(w, h, screenW, screenH, eased);
    l.title = Rect(l.panel.x + 20, l.panel.y + 16, w - 40, 22);
    l.emptyNote = Rect(l.panel.x + 20, l.panel.y + 64, w - 40, 44);
    return l;
}

// ---------------------------------------------------------------------------------------
// Drawing and presses
// ---------------------------------------------------------------------------------------

void TvScreen::drawMoveDialog(App&, Renderer& r, float) {
    const float e = dialogAnim.eased();
    const std::vector<const TvUnit*> targets = moveTargets(units, dialogUnitId);
    const MoveDialogLayout l = moveDialogLayout(targets.size(), r.width(), r.height(), e);
    const Rect& pn = l.panel;
    const Color em = Palette::emerald();
    dialogRowRects.clear();
    dialogRowIds.clear();

    // A plainer frame than the other unit dialogs: no colour strip, no icon.
    r.fillRect(Rect(0, 0, r.width(), r.height()), Color(0, 0, 0, 0.72f * e));
    r.softShadow(pn, 6, 0.5f * e, 18, 6);
    r.fillRoundRect(pn, 6, rgb(0x0D0D10, 0.99f));
    r.strokeRoundRect(pn, 6, white(0.12f), 1);

    const TvUnit* unit = findUnit(dialogUnitId);
    r.drawText(unit ? L"Pindah Unit \u2014 dari " + unit->name : std::wstring(L"Pindah Unit"), l.title,
               TextStyle(14.5f, 800), Palette::text());
    r.drawText(L"Pilih unit tujuan yang sedang kosong", Rect(pn.x + 20, pn.y + 38, pn.w - 40, 16),
               TextStyle(10.5f, 500), withAlpha(Palette::textMuted(), 0.85f));

    if (targets.empty()) {
        r.drawText(L"Tidak ada unit kosong saat ini.", l.emptyNote, TextStyle(11.5f, 500, true), Palette::textMuted());
        return;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        const Rect row = l.row(i);
        const bool hot = hoverRow == static_cast<int>(i);
        r.fillRoundRect(row, 5, hot ? withAlpha(em, 0.18f) : white(0.03f));
        r.strokeRoundRect(row, 5, hot ? withAlpha(em, 0.45f) : white(0.07f), 1);
        std::wstring text = targets[i]->name;
        if (!targets[i]->category.empty()) text += L"  \u2022  " + targets[i]->category;
        r.drawText(text, Rect(row.x + 14, row.y, row.w - 28, row.h), TextStyle(12, 700), Palette::text());
        dialogRowRects.push_back(row);
        dialogRowIds.push_back(targets[i]->tvId);
    }
}

void TvScreen::pressMoveDialog(App& app, Vec2 p) {
    // The rows as they stand now, so a press right after opening lands on what is drawn.
    const std::vector<const TvUnit*> targets = moveTargets(units, dialogUnitId);
    const MoveDialogLayout l =
        moveDialogLayout(targets.size(), app.renderer.width(), app.renderer.height(), dialogAnim.eased());
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!l.row(i).contains(p)) continue;
        pindahUnit(app, targets[i]->tvId);
        return;
    }
    closeDialogs();
}
