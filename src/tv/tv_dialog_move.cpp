// "Pindah Unit": the customer changes seats. The dialog lists the units a session may go
// to; a press on one hands the move to pindahUnit, which waits for the service's yes before
// any TV or plug switches. Any other press closes the dialog, as Esc does. The panel never
// grows past the window: a long list scrolls by wheel, keys and its scrollbar.
#include <algorithm>

#include "app/app.h"
#include "tv/bill_dialog_layout.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/widgets.h"

// ---------------------------------------------------------------------------------------
// Rules and layout
// ---------------------------------------------------------------------------------------

std::vector<const TvUnit*> moveTargets(const std::vector<TvUnit>& units, int64_t sourceId) {
    // The pointers point into the units vector passed in and keep its order, so they hold only
    // while that vector is unchanged. The dialog's methods build this list afresh on each call
    // instead of storing it.
    std::vector<const TvUnit*> out;
    for (const TvUnit& u : units)
        if (u.tvId != sourceId && u.status != L"active" && u.status != L"paused") out.push_back(&u);
    return out;
}

// The rect moves up by the scroll offset and is not clipped, so it can lie partly or wholly
// outside the list. Rows give up 14 px on the right only when there is a scrollbar.
Rect MoveDialogLayout::row(size_t i) const {
    const float w = list.w - (maxOffset > 0 ? 14 : 0);
    return Rect(list.x, list.y + kMoveRowPitch * static_cast<float>(i) - offset, w, 44);
}

// The part of a row that can be pressed. Clipping to the list keeps a row scrolled under the title
// from taking a press there; a row wholly out of view gets a negative size.
Rect MoveDialogLayout::rowArea(size_t i) const {
    const Rect shown = row(i).intersect(list);
    if (shown.w <= 0 || shown.h <= 0) return Rect(0, 0, -1, -1);
    return shown;
}

// The eased value goes only into dialogPanel. List height, maxOffset and thumb size come from w
// and h, so the scrolling code can pass 1 without changing the scroll range.
MoveDialogLayout moveDialogLayout(size_t freeCount, float screenW, float screenH, float eased, float offset) {
    MoveDialogLayout l;
    // An empty list still gets the height of one row, which leaves room for emptyNote.
    const size_t n = std::max<size_t>(1, freeCount);
    const float w = std::min(440.0f, screenW - 80);
    // Never taller than the window: the title and the first rows stay on screen.
    const float h = std::min(static_cast<float>(n) * 52 + 96, std::max(160.0f, screenH - 40));
    l.panel = dialogPanel(w, h, screenW, screenH, eased);
    l.title = Rect(l.panel.x + 20, l.panel.y + 16, w - 40, 22);
    l.emptyNote = Rect(l.panel.x + 20, l.panel.y + 64, w - 40, 44);
    // The title block takes 64 px above the list and 24 px stay free below. Ten units on a 600 px
    // window want 616, are held to 560, and leave a list of 472.
    l.list = Rect(l.panel.x + 16, l.panel.y + 64, w - 32, h - 64 - 24);
    // The 6 px taken off are for the last row, which needs no gap after it. With no units this is
    // negative, and the max below turns it into a zero scroll range.
    const float content = kMoveRowPitch * static_cast<float>(freeCount) - 6;
    l.maxOffset = std::max(0.0f, content - l.list.h);
    // Clamping here lets callers pass any offset, including one left over from a longer list or a
    // smaller window.
    l.offset = clampf(offset, 0, l.maxOffset);
    // When everything fits, the track keeps its default rect; drawing and presses check
    // track.isEmpty() before using the bar.
    if (l.maxOffset > 0) {
        l.track = Rect(l.list.right() - 6, l.list.y + 2, 6, l.list.h - 4);
        // The thumb takes the share of the track that the list shows of its content, but at least
        // 36 px so it can still be grabbed.
        const float thumbH = std::max(36.0f, l.list.h / content * l.track.h);
        l.thumb = Rect(l.track.x, l.track.y + (l.track.h - thumbH) * (l.offset / l.maxOffset), 6, thumbH);
    }
    return l;
}

// ---------------------------------------------------------------------------------------
// Drawing and presses
// ---------------------------------------------------------------------------------------

void TvScreen::drawMoveDialog(App&, Renderer& r, float) {
    const float e = dialogAnim.eased();
    const std::vector<const TvUnit*> targets = moveTargets(units, dialogUnitId);
    const MoveDialogLayout l = moveDialogLayout(targets.size(), r.width(), r.height(), e, moveScroll);
    // Stores the clamped offset, so the scroll position recovers when units leave the list.
    moveScroll = l.offset;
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
    r.pushClip(l.list);
    for (size_t i = 0; i < targets.size(); ++i) {
        const Rect row = l.row(i);
        if (row.bottom() < l.list.y || row.y > l.list.bottom()) continue;
        // The hover index counts drawn rows, not targets. With three rows scrolled away,
        // targets[3] is compared with 0.
        const bool hot = hoverRow == static_cast<int>(dialogRowRects.size());
        r.fillRoundRect(row, 5, hot ? withAlpha(em, 0.18f) : white(0.03f));
        r.strokeRoundRect(row, 5, hot ? withAlpha(em, 0.45f) : white(0.07f), 1);
        std::wstring text = targets[i]->name;
        if (!targets[i]->category.empty()) text += L"  \u2022  " + targets[i]->category;
        r.drawText(text, Rect(row.x + 14, row.y, row.w - 28, row.h), TextStyle(12, 700), Palette::text());
        dialogRowRects.push_back(r.hitRect(row));
        dialogRowIds.push_back(targets[i]->tvId);
    }
    r.popClip();
    // The edge shadows fade in over the first 30 px of hidden content: an offset of 15 gives half
    // strength.
    if (l.offset > 1) drawScrollShadow(r, l.list, rgb(0x0D0D10), l.list.y, true, std::min(1.0f, l.offset / 30));
    if (l.offset < l.maxOffset - 1)
        drawScrollShadow(r, l.list, rgb(0x0D0D10), l.list.bottom(), false,
                         std::min(1.0f, (l.maxOffset - l.offset) / 30));
    if (!l.track.isEmpty()) {
        r.fillRoundRect(l.track, 3, white(0.06f));
        r.fillRoundRect(l.thumb, 3, moveScrollDrag ? withAlpha(em, 0.85f) : white(0.28f));
    }
}

void TvScreen::pressMoveDialog(App& app, Vec2 p) {
    // The rows as they stand now, so a press right after opening lands on what is drawn.
    const std::vector<const TvUnit*> targets = moveTargets(units, dialogUnitId);
    const MoveDialogLayout l = moveDialogLayout(targets.size(), app.renderer.width(), app.renderer.height(),
                                                dialogAnim.eased(), moveScroll);
    // The press strip is 6 px wider on each side than the bar and still starts 2 px right of the
    // rows.
    if (!l.track.isEmpty() && Rect(l.track.x - 6, l.track.y, l.track.w + 12, l.track.h).contains(p)) {
        if (!l.thumb.contains(p)) {
            // A press off the thumb centres it there. With a 468 px track and a 234 px thumb,
            // pressing 234 px down gives (234 - 117) / 234, half the range.
            const float along = (p.y - l.track.y - l.thumb.h / 2) / std::max(1.0f, l.track.h - l.thumb.h);
            moveScroll = clamp01(along) * l.maxOffset;
        }
        moveScrollDrag = true;
        moveDragPressY = p.y;
        // Taken after any jump above, so the drag continues from the new position.
        moveDragFromScroll = moveScroll;
        return;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!l.rowArea(i).contains(p)) continue;
        pindahUnit(app, targets[i]->tvId);
        return;
    }
    closeDialogs();
}

void TvScreen::scrollMoveDialog(App& app, float delta) {
    const MoveDialogLayout l = moveDialogLayout(moveTargets(units, dialogUnitId).size(), app.renderer.width(),
                                                app.renderer.height(), 1, moveScroll + delta);
    moveScroll = l.offset;
}

bool TvScreen::moveDialogKey(App& app, int virtualKey) {
    constexpr int kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kUp = 0x26, kDown = 0x28;
    const MoveDialogLayout l = moveDialogLayout(moveTargets(units, dialogUnitId).size(), app.renderer.width(),
                                                app.renderer.height(), 1, moveScroll);
    // A page is one row less than the list height, so a row stays in view as a landmark, but never
    // less than one row.
    const float page = std::max(kMoveRowPitch, l.list.h - kMoveRowPitch);
    switch (virtualKey) {
    case kUp: scrollMoveDialog(app, -kMoveRowPitch); return true;
    case kDown: scrollMoveDialog(app, kMoveRowPitch); return true;
    case kPrior: scrollMoveDialog(app, -page); return true;
    case kNext: scrollMoveDialog(app, page); return true;
    case kHome: moveScroll = 0; return true;
    case kEnd: moveScroll = l.maxOffset; return true;
    default: return false;
    }
}

bool TvScreen::dragMoveScroll(App& app, Vec2 p) {
    if (!moveScrollDrag || dialogType != static_cast<int>(UnitDialogKind::MoveUnit)) return false;
    const MoveDialogLayout l = moveDialogLayout(moveTargets(units, dialogUnitId).size(), app.renderer.width(),
                                                app.renderer.height(), 1, moveScroll);
    const float travel = std::max(1.0f, l.track.h - l.thumb.h);
    // Measured from the press point rather than added up per move, so the thumb stays in step with
    // the pointer after overshooting an end. With 234 px of travel and a range of 472, dragging
    // 117 px scrolls by 236.
    moveScroll = clampf((p.y - moveDragPressY) / travel * l.maxOffset + moveDragFromScroll, 0, l.maxOffset);
    setHandCursor(true);
    return true;
}
