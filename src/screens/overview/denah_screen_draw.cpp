// The floor plan's drawing: the page frame (legend, buttons, panel), the unit cards, and the
// popover of the selected unit. Every hit rectangle the input handlers test is recorded here.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/unit_status.h"
#include "foundation/format.h"
#include "screens/overview/denah_screen.h"
#include "ui/renderer.h"

namespace {

// Paints one frame of the floor plan from the unit summaries and the state that input leaves
// behind: mouse, selection, drag and arrange mode. draw empties the hit lists, lays out the frame,
// then computes all card rectangles in drawing order before painting the first card, because a
// card must know which later ones cover it. The popover comes last, since it lies over the cards
// and finds its unit's place in the card hits recorded moments earlier. While there are no
// summaries, draw stops at a spinner and both hit lists stay empty.
const Color kTextBright = rgb(0xF3F4F6);
Color textMuted(float a) { return rgb(0x8B8D94, a); }

std::wstring sessionLine(const TvUnitSummary& u) {
    return (u.customer.empty() ? std::wstring(L"Tanpa nama") : u.customer) + L"  \u2022  " +
           (u.package.empty() ? std::wstring(L"-") : u.package);
}

// The opaque inside of the card drawn after card k that covers most of it (what lies
// there of card k and its shadow is painted over), kept two pixels inside that card's edges and clear of its rounded
// corners, in whole pixels so the clips around it fall on pixel edges; empty when no later
// card covers it.
Rect coveredByLater(const std::vector<Rect>& rects, size_t k) {
    const Rect& mine = rects[k];
    Rect best(0, 0, 0, 0);
    float bestArea = 0;
    for (size_t j = k + 1; j < rects.size(); ++j) {
        const Rect& above = rects[j];
        // The insets of 2 px sideways and 8 px up and down keep the block inside the 14 px card
        // corners: its corner lies 12 and 6 px from the arc's centre, about 13.4 px away and so
        // within the radius.
        const float x0 = std::ceil(above.x + 2), x1 = std::floor(above.right() - 2);
        const float y0 = std::ceil(above.y + 8), y1 = std::floor(above.bottom() - 8);
        const Rect inside(x0, y0, x1 - x0, y1 - y0);
        const Rect cut = inside.intersect(mine);
        // Both sizes are tested because two negative ones would multiply to a positive area.
        // Candidates are ranked by how much of card k they cover; on a tie the earlier one stays.
        if (cut.w > 0 && cut.h > 0 && cut.w * cut.h > bestArea) {
            bestArea = cut.w * cut.h;
            // The whole block is kept, not just the overlap, so that card k's shadow and glow are
            // also skipped where they spill out under the covering card.
            best = inside;
        }
    }
    return best;
}

} // namespace

// Hovering and clicking use the same area from hitRect, so a button lights up exactly where it can
// be pressed, while the drawing uses the full rectangle. The hit also carries the unit's status as
// it was when the button was drawn.
void DenahScreen::addButton(Renderer& r, const TvUnitSummary& s, const Rect& rect, const std::wstring& label,
                            Color colour, bool primary, int action) {
    const Rect area = r.hitRect(rect);
    drawRoundButton(r, rect, label, colour, primary, area.contains(mouse), 11.0f);
    buttonHits.push_back({area, action, s.unitId, s.status});
}

void DenahScreen::draw(App& app, Renderer& r, float) {
    const Rect c = app.contentRect();
    r.fillRect(c, rgb(0x060608));
    // Cleared ahead of the early return below, so a frame without units leaves no cards or buttons
    // from the previous frame to click.
    cardHits.clear();
    buttonHits.clear();

    // Legend.
    int counts[5] = {0, 0, 0, 0, 0};
    // The clamp keeps the index inside the five counters whatever class comes back.
    for (const TvUnitSummary& u : summaries) ++counts[std::clamp(unitStatusClass(u), 0, 4)];
    float x = c.x;
    drawLegendPill(r, x, c.y, rgb(0x22C55E), L"Bermain " + std::to_wstring(counts[UnitPlaying]));
    drawLegendPill(r, x, c.y, rgb(0xF59E0B), L"Jeda " + std::to_wstring(counts[UnitPaused]));
    // Almost up and time up share one pill: two units of the first and one of the second show as
    // 3.
    drawLegendPill(r, x, c.y, rgb(0xFF8A3D),
                   L"Hampir habis " + std::to_wstring(counts[UnitAlmostUp] + counts[UnitTimeUp]));
    drawLegendPill(r, x, c.y, rgb(0x6B7280), L"Siap " + std::to_wstring(counts[UnitReady]));

    // Arrange toggle and reset.
    arrangeButtonRect = Rect(c.x + c.w - 150, c.y, 150, 30);
    drawRoundButton(r, arrangeButtonRect, arrangeMode ? L"Selesai mengatur" : L"Atur tata letak",
                    Palette::accentLight(), arrangeMode, arrangeButtonRect.contains(mouse), 10.0f);
    if (arrangeMode) {
        // 110 px wide and starting 120 px left of the arrange button, which leaves a 10 px gap
        // between the two.
        resetButtonRect = Rect(arrangeButtonRect.x - 120, c.y, 110, 30);
        drawRoundButton(r, resetButtonRect, L"Susun ulang", rgb(0xF59E0B), false, resetButtonRect.contains(mouse),
                        10.0f);
    } else {
        // Replaces the rectangle from the last arrange-mode frame, which would otherwise outlive
        // the button.
        resetButtonRect = Rect();
    }

    // The panel.
    mapRect = Rect(c.x, c.y + 44, c.w, c.h - 58);
    r.fillRoundRectGradient(mapRect, 18, rgb(0x0E1018), rgb(0x090A0F), true);
    if (arrangeMode) {
        r.strokeRoundRect(mapRect, 18, withAlpha(Palette::accentLight(), 0.55f), 1.5f);
    } else {
        r.strokeRoundRect(mapRect, 18, white(0.07f), 1.0f);
    }
    const Color dot = white(arrangeMode ? 0.09f : 0.045f);
    for (float dy = mapRect.y + 22; dy < mapRect.bottom() - 8; dy += 26)
        for (float dx = mapRect.x + 22; dx < mapRect.right() - 8; dx += 26) r.fillCircle(Vec2(dx, dy), 0.9f, dot);
    r.glowCircle(Vec2(mapRect.centerX(), mapRect.y), 0.45f * mapRect.w, withAlpha(Palette::accent(), 0.05f), 0);
    const Rect title(mapRect.x + 18, mapRect.y + 12, 500, 14);
    if (arrangeMode) {
        r.drawText(L"MODE ATUR: GESER KARTU UNIT KE POSISI SEBENARNYA", title, TextStyle(9, 800),
                   withAlpha(Palette::accentLight(), 0.9f));
    } else {
        r.drawText(L"DENAH RENTAL  \u2022  LIVE", title, TextStyle(9, 800), rgb(0x52545B));
    }

    if (summaries.empty()) {
        const Vec2 centre(mapRect.centerX(), mapRect.centerY());
        r.spinner(Vec2(centre.x, centre.y - 20), 12, clock * 1.6f, Palette::accentLight());
        r.drawText(L"Memuat data unit dari Kontrol TV...", Rect(mapRect.x, centre.y + 4, mapRect.w, 20),
                   TextStyle(12, 600, true), textMuted(0.9f));
        // The code that normally resets this rectangle is not reached from here, so a popover
        // shown earlier would leave its close area behind.
        popoverCloseRect = Rect();
        return;
    }

    // Must be set before the cardRect calls below, which pass it on to denahCardCorner.
    usableHeight = mapRect.h - 172;
    const int n = static_cast<int>(summaries.size());
    const TvUnitSummary* popoverUnit = nullptr;
    // Holds indices into summaries, bottom card first. The index, not the drawing position, goes
    // to cardRect and drawCard, so a card keeps its default place and pulse phase when the drawing
    // order changes.
    const std::vector<int> order = denahDrawOrder(summaries, dragUnitId);
    std::vector<Rect> rects;
    rects.reserve(order.size());
    for (int i : order) rects.push_back(cardRect(summaries[static_cast<size_t>(i)], i, n));
    for (size_t k = 0; k < order.size(); ++k) {
        const TvUnitSummary& u = summaries[static_cast<size_t>(order[k])];
        const Rect& R = rects[k];
        // Recorded in drawing order, so where cards overlap the last entry containing a point is
        // the card on top. This happens here and not in drawCard, which may run up to four times
        // for one card.
        cardHits.push_back({R, u.unitId});
        // Creates the spring on first sight of a unit. Only the target is set here; the rectangles
        // above were already computed from the current value, so a new target does not move the
        // card in this frame.
        Spring& spring = cardLift[u.unitId];
        spring.target = ((dragUnitId != 0 && u.unitId == dragUnitId) || u.unitId == hoveredUnitId) ? 1.0f : 0.0f;
        // Cards stand in overlapping rows: the inside of a card drawn later paints over
        // every pixel of the one below it, so that part of the lower card is not drawn at
        // all. The card is drawn through the bands around the covered block instead.
        const Rect hidden = coveredByLater(rects, k);
        if (hidden.w <= 0 || hidden.h <= 0) {
            drawCard(r, u, order[k], R);
        } else {
            // Everything the card draws: its shadow (at most 26 px out, 12 down) and the
            // arrange-mode outline, and the glow where there is one (not in software mode).
            const float reach = r.softwareMode ? 44.0f : 160.0f;
            const Rect all(R.x - reach, R.y - reach, R.w + 2 * reach, R.h + 2 * reach);
            // The top and bottom bands take the full width, the side bands only the block's
            // height, so none overlap and translucent layers are not painted twice. For an area of
            // 400 by 300 with a block at x 150 to 320 and y 180 to 290 they measure 400x180,
            // 400x10, 150x110 and 80x110.
            const Rect bands[4] = {
                Rect(all.x, all.y, all.w, hidden.y - all.y),
                Rect(all.x, hidden.bottom(), all.w, all.bottom() - hidden.bottom()),
                Rect(all.x, hidden.y, hidden.x - all.x, hidden.h),
                Rect(hidden.right(), hidden.y, all.right() - hidden.right(), hidden.h),
            };
            for (const Rect& band : bands) {
                // The covering block can reach past the drawn area on some side, and the band
                // there then has no size or a negative one.
                if (band.w <= 0 || band.h <= 0) continue;
                r.pushClip(band);
                drawCard(r, u, order[k], R);
                r.popClip();
            }
        }
        // Points into summaries, which nothing in draw changes, and is used only within this call.
        // It stays null when the selected unit is no longer listed, and then no popover appears.
        if (selectedUnitId != 0 && u.unitId == selectedUnitId) popoverUnit = &u;
    }

    if (popoverUnit && !arrangeMode) {
        drawPopover(r, *popoverUnit);
    } else {
        popoverCloseRect = Rect();
    }
    if (!arrangeMode && selectedUnitId == 0) {
        r.drawText(L"Klik unit untuk aksi cepat  \u2022  \"Atur tata letak\" untuk menggeser posisi",
                   Rect(mapRect.x + mapRect.w - 520, mapRect.y + 12, 500, 14), TextStyle(9.5f, 600, false, true),
                   rgb(0x52545B));
    }
}

// A dragged card follows the pointer, held at the spot where it was grabbed; the others stand at
// their default position mapped into the panel. The lift moves the rectangle itself up by as much
// as 4 px at full lift (2 px at half), so the hit area rises with the picture.
Rect DenahScreen::cardRect(const TvUnitSummary& u, int index, int count) const {
    Vec2 corner;
    if (dragUnitId != 0 && u.unitId == dragUnitId) {
        corner = Vec2(mouse.x - grabOffset.x, mouse.y - grabOffset.y);
    } else {
        corner = denahCardCorner(mapRect, usableHeight, defaultPosition(u.unitId, index, count));
    }
    // Looked up with find because this method is const and may not insert; a unit without a spring
    // yet counts as not lifted.
    auto it = cardLift.find(u.unitId);
    const float lift = it == cardLift.end() ? 0.0f : it->second.value;
    return Rect(corner.x, corner.y - 4 * lift, kDenahCardWidth, kDenahCardHeight);
}

void DenahScreen::drawCard(Renderer& r, const TvUnitSummary& u, int index, const Rect& R) {
    const float lift = cardLift[u.unitId].value;
    const float left = R.x;
    const float top = R.y;

    const int k = unitStatusClass(u);
    const Color col = statusColor(k);
    // The list index is the phase, so neighbouring cards pulse one radian apart instead of all
    // together.
    const float pulse = statusPulse(k, clock, static_cast<float>(index));
    if (k != UnitReady) {
        // With a pulse of 0 to 1 the glow's opacity runs from 0.22 to 0.44 for urgent units and
        // from 0.1 to 0.16 for the others.
        const float a = isUrgentStatus(k) ? 0.22f + 0.22f * pulse : 0.1f + 0.06f * pulse;
        r.glowCircle(Vec2(left + 88, top + 60), 149.6f, withAlpha(col, a), 0);
    }
    r.softShadowUnderOpaque(R, 14, 0.55f + 0.3f * lift, 18 + 8 * lift, 8 + 4 * lift);
    // This fill has to stay opaque: draw leaves out the part of a lower card beneath it, and a
    // translucent card would show the gap.
    r.fillRoundRectGradient(R, 14, rgb(0x181A24), rgb(0x10111A), true);
    if (u.unitId == selectedUnitId) {
        r.strokeRoundRect(R, 14, Palette::accentLight(), 2.0f);
    } else {
        r.strokeRoundRect(R, 14, withAlpha(col, k != UnitReady ? 0.55f : 0.25f), 1.2f);
    }
    r.fillRoundRect(Rect(left + 14, top, 148, 3), 1.5f, withAlpha(col, 0.9f));

    // The little screen on its stand.
    const Rect screen(left + 130, top + 14, 32, 22);
    r.fillRoundRect(screen, 4, k != UnitReady ? withAlpha(col, 0.25f + 0.15f * pulse) : rgb(0x1F2230));
    r.strokeRoundRect(screen, 4, withAlpha(col, 0.6f), 1.0f);
    r.fillRect(Rect(left + 141, top + 38, 10, 2), withAlpha(col, 0.6f));

    r.drawText(r.fitText(u.name, TextStyle(13, 800), 110), Rect(left + 14, top + 12, 110, 18), TextStyle(13, 800), kTextBright);
    r.drawText(u.category.empty() ? std::wstring(L"Unit") : u.category, Rect(left + 14, top + 30, 110, 14),
               TextStyle(9, 600), textMuted(0.9f));
    r.drawText(unitTimeText(u), Rect(left + 14, top + 48, 148, 28), TextStyle(21, 800),
               k == UnitReady ? textMuted(0.6f) : col);
    std::wstring line;
    if (k == UnitReady) {
        line = L"Siap disewa";
    } else {
        line = u.customer.empty() ? statusLabel(k) : u.customer;
    }
    r.drawText(r.fitText(line, TextStyle(9.5f, 600), 148), Rect(left + 14, top + 78, 148, 14), TextStyle(9.5f, 600),
               rgb(0xF3F4F6, 0.75f));

    // Time track: how much of two hours is left, or a sweep while open billing counts up.
    r.fillRoundRect(Rect(left + 14, top + 104, 148, 4), 2, white(0.06f));
    // A paused or free unit keeps the bare track.
    if (u.status == L"active") {
        if (u.openBilling) {
            // The fraction of half the clock gives one sweep every 2 seconds. At clock 3 the phase
            // is 0.5 and the bar starts 51.8 px in; at the end of a sweep 103.6 + 44.4 = 148 px,
            // just the track's width.
            const float phase = clock * 0.5f - std::floor(clock * 0.5f);
            r.fillRoundRect(Rect(left + 14 + 103.6f * phase, top + 104, 44.4f, 4), 2, col);
        } else {
            // 1800 seconds left fill a quarter, 37 px. More than 7200 stays full, and the 3 px
            // minimum keeps a stub visible at zero or below.
            const float fill = std::max(148.0f * clamp01(static_cast<float>(u.secondsLeft) / 7200.0f), 3.0f);
            r.fillRoundRect(Rect(left + 14, top + 104, fill, 4), 2, col);
        }
    }
    if (arrangeMode) {
        r.strokeRoundRect(Rect(left - 4, top - 4, 184, 128), 16, withAlpha(Palette::accentLight(), 0.25f + 0.25f * pulse),
                          1.0f);
    }
}

void DenahScreen::drawPopover(Renderer& r, const TvUnitSummary& s) {
    const int k = unitStatusClass(s);
    const Color col = statusColor(k);
    // The entrance lasts a quarter of a second and slows towards its end: after 0.125 s t is 0.5,
    // e is 0.875 and 2.5 of the 20 px of slide remain.
    const float t = clamp01(popoverClock * 4);
    const float e = 1 - (1 - t) * (1 - t) * (1 - t);
    const float slide = 20 * (1 - e);

    // The panel's centre serves if the unit has no recorded card.
    float cardCentre = mapRect.centerX();
    for (auto it = cardHits.rbegin(); it != cardHits.rend(); ++it) {
        if (it->unitId == s.unitId) {
            cardCentre = it->rect.centerX();
            break;
        }
    }
    float x = denahPopoverX(mapRect, cardCentre);
    // For a card right of the centre the popover slides in rightwards, otherwise leftwards. The
    // slide is part of x, so the close cross and the buttons are hit where they are seen during
    // the movement.
    x += cardCentre > mapRect.centerX() ? -slide : slide;
    const float y = mapRect.y + 16;
    const Rect box(x, y, 290, 268);

    ScopedOpacity fade(r, e);
    r.softShadowUnderOpaque(box, 16, 0.9f, 30, 14);
    r.fillRoundRectGradient(box, 16, rgb(0x1A1C27), rgb(0x111219), true);
    r.strokeRoundRect(box, 16, withAlpha(col, 0.5f), 1.2f);

    popoverCloseRect = Rect(x + 256, y + 12, 22, 22);
    const Color cross = textMuted(popoverCloseRect.contains(mouse) ? 1.0f : 0.6f);
    const Rect in = popoverCloseRect.inset(6);
    r.line(Vec2(in.x, in.y), Vec2(in.right(), in.bottom()), cross, 1.5f);
    r.line(Vec2(in.right(), in.y), Vec2(in.x, in.bottom()), cross, 1.5f);

    r.drawText(r.fitText(s.name, TextStyle(17, 800), 230), Rect(x + 18, y + 16, 230, 24), TextStyle(17, 800), kTextBright);
    r.fillCircle(Vec2(x + 22, y + 51), 4, col);
    r.drawText(statusLabel(k), Rect(x + 32, y + 43, 200, 16), TextStyle(10, 700), col);
    r.drawText(unitTimeText(s), Rect(x + 18, y + 66, 254, 38), TextStyle(30, 800), kTextBright);
    r.drawText(k == UnitReady ? std::wstring(L"Unit siap disewa.") : sessionLine(s), Rect(x + 18, y + 108, 254, 16),
               TextStyle(10.5f, 500), textMuted(0.95f));
    // Without a bill the row stays blank; the buttons below have fixed offsets and do not move up.
    if (s.runningBill > 0) {
        r.drawText(L"Tagihan berjalan: " + formatRupiah(s.runningBill), Rect(x + 18, y + 128, 254, 16),
                   TextStyle(10.5f, 500), rgb(0xF3F4F6, 0.85f));
    }

    // Chosen by the status text, not the class, because an active unit may be playing, almost up
    // or out of time and gets the same three buttons in each case. Any status other than active or
    // paused offers a start.
    if (s.status == L"active") {
        addButton(r, s, Rect(x + 18, y + 160, 123, 38), L"+30 menit", Palette::accent(), true, DenahExtend30);
        addButton(r, s, Rect(x + 149, y + 160, 123, 38), L"+60 menit", Palette::accentLight(), false, DenahExtend60);
        addButton(r, s, Rect(x + 18, y + 208, 254, 38), L"Selesaikan & bayar", rgb(0xEF4444), false, DenahStopAndPay);
    } else if (s.status == L"paused") {
        addButton(r, s, Rect(x + 18, y + 160, 254, 38), L"Buka di Kontrol TV", rgb(0xF59E0B), true, DenahOpenTv);
        addButton(r, s, Rect(x + 18, y + 208, 254, 38), L"Selesaikan & bayar", rgb(0xEF4444), false, DenahStopAndPay);
    } else {
        addButton(r, s, Rect(x + 18, y + 160, 254, 44), L"Mulai Sewa", rgb(0x22C55E), true, DenahStart);
    }
}
