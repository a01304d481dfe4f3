// The TV control page ("Kontrol TV"): toolbar, search field, status and category chips with
// the summary pills, the grid of unit cards (tv_screen_cards.cpp draws one card), the loading
// placeholders and the empty state, then the open dialog and the timer-recovery banner over
// everything. Every rectangle input acts on is recorded here, for the frame just drawn.
//
// Index: tallies · toolbar · search field · filter row and pills · grid · layers above
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/shop_rights.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

constexpr float kToolbarHeight = 34;
constexpr float kCardHeight = 198;
// Card height plus gap, 198 + 14. Change the three together, or the rows overlap or drift apart.
constexpr float kRowPitch = 212;
constexpr float kGap = 14;

// Used to measure the chips and pills, whose boxes are the text width plus 24 px of padding.
const TextStyle kChipText(10.5f, 700);

// running, paused and ready add up to the number of units; online is counted independently of
// them.
struct Tallies {
    int running = 0, paused = 0, ready = 0, online = 0;
    int64_t billSum = 0;
};

// Counts the whole list, not the filtered one, so the numbers on the chips stay put while the
// operator searches or filters. Any status other than active or paused counts as ready.
Tallies tally(const std::vector<TvUnit>& units) {
    Tallies t;
    t.billSum = runningBillSum(units);
    for (const TvUnit& u : units) {
        if (u.status == L"active") ++t.running;
        else if (u.status == L"paused") ++t.paused;
        else ++t.ready;
        if (u.bridgeOnline) ++t.online;
    }
    return t;
}

// A tinted toolbar button: the fill and the outline brighten with the hover spring.
void toolbarButton(Renderer& r, const Rect& rect, const std::wstring& label, Color tint, const ButtonAnim& anim) {
    const float hover = anim.hover.value;
    r.fillRoundRect(rect, 5, withAlpha(tint, 0.1f + 0.1f * hover));
    r.strokeRoundRect(rect, 5, withAlpha(tint, 0.3f + 0.22f * hover), 1);
    r.drawText(label, rect, TextStyle(10, 700, true), withAlpha(tint, 0.95f));
}

void addUnitButton(Renderer& r, const Rect& rect, const ButtonAnim& anim) {
    const float hover = anim.hover.value;
    const Color tint = Palette::accent();
    r.fillRoundRect(rect, 5, withAlpha(tint, 0.14f + 0.1f * hover));
    r.strokeRoundRect(rect, 5, withAlpha(tint, 0.36f + 0.24f * hover), 1);
    const float cy = rect.centerY();
    // The plus sign is two bars crossing at rect.x + 16 on the middle line, each 8 px long and 2
    // px thick.
    r.fillRect(Rect(rect.x + 12, cy - 1, 8, 2), Palette::accentLight());
    r.fillRect(Rect(rect.x + 15, cy - 4, 2, 8), Palette::accentLight());
    r.drawText(L"Tambah Unit", Rect(rect.x + 25, rect.y, rect.w - 27, rect.h), TextStyle(10.5f, 700),
               withAlpha(Palette::text(), 0.96f));
}

void reconnectButton(Renderer& r, const Rect& rect, const ButtonAnim& anim) {
    const float hover = anim.hover.value;
    const Color tint = Palette::accent();
    r.fillRoundRect(rect, 5, withAlpha(tint, 0.1f + 0.1f * hover));
    r.strokeRoundRect(rect, 5, withAlpha(tint, 0.3f + 0.22f * hover), 1);
    const Color ink = withAlpha(Palette::accentLight(), 0.95f);
    // The limit lies between the two widths draw() hands out, 96 with the label and 34 without.
    if (rect.w < 60) {  // the icon alone, in a narrow window
        r.drawIcon(IconRefresh, Rect(rect.centerX() - 7, rect.centerY() - 7, 14, 14), ink, 1.5f);
        return;
    }
    r.drawIcon(IconRefresh, Rect(rect.x + 9, rect.centerY() - 7, 14, 14), ink, 1.5f);
    r.drawText(L"Reconnect", Rect(rect.x + 23, rect.y, rect.w - 23, rect.h), TextStyle(9.5f, 700, true), ink);
}

} // namespace

// Lays out and paints in one pass. The order matters: each part places itself against rectangles
// computed earlier in the same frame, the search field against Reconnect and the pills against the
// last category chip.
void TvScreen::draw(App& app, Renderer& r, float dt) {
    Rect page = app.contentRect();
    // Falls back to the whole window when the content area has no size.
    if (page.w <= 0 || page.h <= 0) page = Rect(0, 0, r.width(), r.height());
    r.fillRect(page, Palette::background());
    const Tallies t = tally(units);

    // ---- Toolbar, laid from the right edge leftwards ------------------------------------------
    ButtonAnim* anims[] = {&refreshAnim, &addUnitAnim, &resumeAllAnim, &pauseAllAnim,
                           &overlayAnim, &scanLanAnim, &reconnectAnim};
    // The same index means the same button in anims, rects and widths: 0 is Refresh at the right
    // edge, 6 is Reconnect, the leftmost. A new button needs an entry in all three, and the loop
    // bounds and gap count below must follow.
    Rect* rects[] = {&refreshRect, &addUnitRect, &resumeAllRect, &pauseAllRect,
                     &overlayRect, &scanLanRect, &reconnectRect};
    float widths[] = {34, 118, 94, 86, 96, 88, 96};
    // A narrow window (980 px at the least) keeps room for a 140 px search field: Reconnect
    // shows its icon alone, then the labelled buttons narrow together.
    {
        // The narrowest search field plus the 12 px that separate it from Reconnect.
        constexpr float kSearchMin = 140 + 12;
        // Six gaps of 8 px lie between the seven buttons. At full size this gives 612 + 48 + 152 =
        // 812, so Reconnect loses its label on a page narrower than 812 px.
        auto needed = [&] {
            float sum = 6 * 8;
            for (float w : widths) sum += w;
            return sum + kSearchMin;
        };
        if (needed() > page.w) widths[6] = 34;
        // Measured again after Reconnect has shrunk, when 750 px are needed. On a 700 px page 50
        // px are still missing, so the 482 px of labelled buttons scale by 432/482 and the first
        // goes from 118 to 105. The scale stops at 0.8 to keep the labels legible, and rounding
        // down keeps the sum within the page.
        if (const float over = needed() - page.w; over > 0) {
            const float labelled = widths[1] + widths[2] + widths[3] + widths[4] + widths[5];
            const float k = std::max(0.8f, (labelled - over) / labelled);
            for (int i = 1; i <= 5; ++i) widths[i] = std::floor(widths[i] * k);
        }
    }
    float right = page.right();
    for (int i = 0; i < 7; ++i) {
        *rects[i] = Rect(right - widths[i], page.y, widths[i], kToolbarHeight);
        right = rects[i]->x - 8;
        if (i > 0) anims[i]->step(dt);  // the refresh widget steps its own spring
    }
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());
    addUnitButton(r, addUnitRect, addUnitAnim);
    toolbarButton(r, resumeAllRect, L"Lanjut Semua", Palette::green(), resumeAllAnim);
    toolbarButton(r, pauseAllRect, L"Jeda Semua", Palette::amber(), pauseAllAnim);
    toolbarButton(r, overlayRect, L"Overlay TV", Palette::accentLight(), overlayAnim);
    toolbarButton(r, scanLanRect, L"Scan LAN", Palette::emerald(), scanLanAnim);
    reconnectButton(r, reconnectRect, reconnectAnim);

    // ---- Search field -----------------------------------------------------------------------
    searchRect = Rect(page.x, page.y, std::min(250.0f, std::max(140.0f, reconnectRect.x - page.x - 12)),
                      kToolbarHeight);
    searchInput.focusAnim.target = searchInput.focused ? 1.0f : 0.0f;
    searchInput.focusAnim.step(dt);
    // The spring value is clamped before it drives opacity and colour mixing, as a spring may pass
    // its target.
    const float focus = clamp01(searchInput.focusAnim.value);
    r.fillRoundRect(searchRect, 5, white(0.035f + 0.03f * focus));
    r.strokeRoundRect(searchRect, 5, lerpColor(white(0.08f), withAlpha(Palette::accentLight(), 0.55f), focus), 1);
    r.drawIcon(IconSearch, Rect(searchRect.x + 10, searchRect.centerY() - 7, 14, 14),
               withAlpha(Palette::accentLight(), 0.85f), 1.5f);
    const TextStyle fieldText(11, 500);
    const Rect textBox(searchRect.x + 30, searchRect.y, searchRect.w - 38, searchRect.h);
    // The placeholder appears only in an empty field without focus; an empty field with focus
    // shows just the caret.
    if (!searchInput.text.empty()) {
        r.pushClip(textBox);
        r.drawText(searchInput.text, textBox, fieldText, Palette::text());
        r.popClip();
    } else if (!searchInput.focused) {
        r.drawText(L"Cari unit TV, pelanggan, IP...", textBox, fieldText, withAlpha(Palette::textMuted(), 0.75f));
    }
    if (searchInput.focused) {
        advanceClock(searchInput.blinkTime, dt);
        // The caret is visible for the first 0.55 s of each second.
        if (std::fmod(searchInput.blinkTime, 1.0f) < 0.55f) {
            // Limited to the text length, so that substr and the width measured from it stay valid
            // if the text has become shorter than the stored caret position.
            const size_t caret = std::min(searchInput.caret, searchInput.text.size());
            const float before = caret ? r.textWidth(searchInput.text.substr(0, caret), fieldText) : 0;
            // The text does not scroll sideways. Once it is wider than the box, the caret waits at
            // the right edge of the clip.
            const float cx = std::min(textBox.x + before, searchRect.right() - 8);
            r.fillRect(Rect(cx, searchRect.y + 9, 1.5f, 16), Palette::accentLight());
        }
    }

    // ---- Filter row: status chips, separator, category chips, summary pills ---------------------
    const float rowY = page.y + 42;
    // The position in this array is the value of statusFilter, so labels, colours, rectangles and
    // springs must keep the same order.
    const std::wstring statusLabels[4] = {
        L"Semua (" + std::to_wstring(units.size()) + L")", L"Berjalan (" + std::to_wstring(t.running) + L")",
        L"Jeda (" + std::to_wstring(t.paused) + L")", L"Siap (" + std::to_wstring(t.ready) + L")"};
    const Color statusColours[4] = {Palette::accent(), Palette::green(), Palette::amber(), Palette::emerald()};
    float x = page.x;
    for (int i = 0; i < 4; ++i) {
        statusChipRects[i] = Rect(x, rowY, r.textWidth(statusLabels[i], kChipText) + 24, 28);
        drawChip(r, statusChipRects[i], statusLabels[i], statusFilter == i, statusChipAnims[i], statusColours[i]);
        x = statusChipRects[i].right() + 6;
    }
    r.fillRect(Rect(x + 4, rowY + 5, 1, 18), white(0.08f));

    // The category list can change between frames, so the springs are matched to it before they
    // are indexed.
    if (categoryChipAnims.size() != categoryFilters.size()) categoryChipAnims.resize(categoryFilters.size());
    // Rebuilt each frame in the order of categoryFilters, so a rectangle's index is also the
    // category's index.
    categoryChipRects.clear();
    // The separator stands 10 px after the last status chip, and the category chips begin 10 px
    // beyond it.
    float chipEnd = statusChipRects[3].right() + 20;
    for (size_t i = 0; i < categoryFilters.size() && i < categoryChipAnims.size(); ++i) {
        const Rect chip(chipEnd, rowY, r.textWidth(categoryFilters[i], kChipText) + 24, 28);
        categoryChipRects.push_back(chip);
        drawChip(r, chip, categoryFilters[i], selectedCategory == static_cast<int>(i), categoryChipAnims[i],
                 Palette::accent());
        chipEnd = chip.right() + 6;
    }

    // Right-aligned; a pill that would run into the chips is left out and takes no room.
    float pillRight = page.right();
    const auto pill = [&](const std::wstring& text, Color colour) {
        const float w = r.textWidth(text, kChipText) + 24;
        if (pillRight - w <= chipEnd + 8) return;
        drawStatusPill(r, Rect(pillRight - w, rowY + 3, w, 22), text, colour);
        pillRight -= w + 8;
    };
    // The order of these calls is the priority: the offline queue claims the right edge first. A
    // pill that does not fit leaves pillRight unchanged, so a shorter one after it may still find
    // room.
    if (offlineCount >= 1) pill(L"Offline: " + std::to_wstring(offlineCount) + L" antrean", Palette::red());
    if (t.billSum > 0) pill(L"Tagihan Berjalan: " + formatRupiah(t.billSum), Palette::green());
    if (!units.empty())
        pill(L"RA Rerada: " + std::to_wstring(t.online) + L"/" + std::to_wstring(units.size()) + L" online",
             t.online >= 1 ? Palette::emerald() : Palette::textDim());

    // ---- The list -----------------------------------------------------------------------------
    float top = page.y + 80;
    if (!unitsError.empty()) {
        drawErrorBanner(r, Rect(page.x, top, page.w, 38), unitsError);
        top += 48;
    }
    // The visible height used for the scroll limit, less a 14 px margin at the bottom. The clip
    // below is taller: it runs to the window edge, so cards pass through that margin while
    // scrolling.
    viewHeight = std::max(0.0f, r.height() - top - 14);
    r.pushClip(Rect(page.x - 10, top, page.w + 20, std::max(0.0f, r.height() - top)));

    const int columns = tvGridColumns(page.w);
    // The gaps lie only between columns: four columns on 1000 px give (1000 - 42) / 4 = 239.5 px
    // each.
    const float cardWidth = (page.w - (columns - 1) * kGap) / columns;
    // Fills row by row: with four columns, item 5 lands in the second column of the second row.
    // Skeletons and cards share it, so the placeholders stand where the cards will appear.
    const auto cell = [&](size_t i, float y0) {
        const size_t col = i % static_cast<size_t>(columns), row = i / static_cast<size_t>(columns);
        return Rect(page.x + col * (cardWidth + kGap), y0 + row * kRowPitch, cardWidth, kCardHeight);
    };

    // Emptied before the branches, so that the skeletons and the empty state do not leave last
    // frame's cards clickable.
    cardHits.clear();
    const std::vector<const TvUnit*> shown = shownUnits();
    advanceClock(skeletonPhase, dt);
    // Placeholders need both an empty result and a running load, so a reload keeps the cards on
    // screen.
    if (shown.empty() && unitsLoading) {
        for (int i = 0; i < 2 * columns; ++i) drawSkeleton(r, cell(static_cast<size_t>(i), top), 6, skeletonPhase);
        // The two rows of skeletons, 2 × 212.
        contentHeight = 424;
    } else if (shown.empty()) {
        drawEmptyState(r, Rect(page.x, top, page.w, 260), IconTv, L"Tidak ada unit TV yang cocok",
                       L"Ubah filter pencarian/status atau klik \"Tambah Unit\".");
        contentHeight = 260;
    } else {
        // Asked once per frame, as the answer is the same for every card.
        const bool mayUsePlug = mayDo(app.currentOperator(), ShopAction::PlugSwitchManual);
        for (size_t i = 0; i < shown.size(); ++i) {
            // Staggers the entrance: card i starts when cardFade passes 0.03 × i and needs about
            // 0.56 more to settle. Card 5 moves from 0.15 to about 0.71, rising the last 14 px
            // into place.
            const float e = easeOutCubic(clamp01((cardFade - 0.03f * static_cast<float>(i)) * 1.8f));
            Rect card = cell(i, top - scrollY);
            card.y += (1 - e) * 14;
            // A card outside the list's clip is not painted; its buttons are still entered.
            drawUnitCard(r, card, *shown[i], mayUsePlug, card.bottom() >= top && card.y <= r.height());
        }
        // A part-filled last row counts as a full one: nine cards in four columns make three rows,
        // 636 px.
        contentHeight = std::ceil(static_cast<float>(shown.size()) / columns) * kRowPitch;
    }
    // Done once this frame's content height is known, so a filter that shortens the list pulls the
    // target back. With 636 px of content in a 500 px view the limit is 136; content that fits
    // gives 0.
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(0.0f, contentHeight - viewHeight));
    r.popClip();

    // ---- Layers above the page ------------------------------------------------------------------
    if (dialogOverPage() && hooks.drawDialog) hooks.drawDialog(*this, app, r, dt);
    drawOverlayDialog(app, r, dt);

    // Painted last, so the notice stays visible even over an open dialog.
    if (recoveryHold()) {
        r.fillRoundRect(Rect(100, r.height() - 64, r.width() - 122, 44), 6, Palette::panelRaised());
        r.drawText(L"Pemulihan timer: kontrol dijeda sampai API tersambung. Sesi akan menunggu Lanjut manual.",
                   Rect(112, r.height() - 56, r.width() - 146, 28), TextStyle(11, 600), Palette::amber());
    }
}

// Keeps the order of units. The result points into that vector, so it must not be held across a
// change to the list; draw() asks for it anew each frame.
std::vector<const TvUnit*> TvScreen::shownUnits() const {
    TvListFilter filter;
    filter.statusFilter = statusFilter;
    filter.selectedCategory = selectedCategory;
    // Passed along with selectedCategory because that is only an index into this list. The filter
    // holds a pointer to the member, not a copy.
    filter.categoryFilters = &categoryFilters;
    filter.searchText = searchInput.text;
    std::vector<const TvUnit*> out;
    for (const TvUnit& u : units)
        if (unitPassesFilter(u, filter)) out.push_back(&u);
    return out;
}


// When the hook is set its answer is final and dialogType is not consulted. draw() uses this to
// decide whether to call the dialog's drawing hook.
bool TvScreen::dialogOverPage() const {
    if (hooks.dialogOpen) return hooks.dialogOpen(*this);
    return dialogType != 0;
}
