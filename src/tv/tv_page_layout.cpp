/*
 * Computes what the TV page shows and lets through, as plain values with no drawing and no stored
 * state. Card geometry and a unit's status go in; button records, a state look or a bill line come
 * out. The status text picks both the buttons and the look, and a status other than active or
 * paused is treated as ready throughout. Filtering tests category, then status, then search text.
 */
#include "tv/tv_page_layout.h"

#include <algorithm>

#include "app/unit_status.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "tv/tv_unit.h"

int tvGridColumns(float pageWidth) {
    if (pageWidth > 1220) return 4;
    if (pageWidth > 860) return 3;
    return 2;
}

std::vector<CardHit> cardButtons(const Rect& card, const TvUnit& u, bool mayUsePlug) {
    std::vector<CardHit> out;
    float bx = card.right() - 36;
    // Places buttons from the right edge leftwards, 24 px wide with a 6 px gap. A skipped button
    // does not move bx, so no hole is left.
    const auto header = [&](int kind) {
        out.push_back({Rect(bx, card.y + 12, 24, 24), kind, u.tvId, Rect()});
        bx -= 30;
    };
    header(HitEdit);
    if (u.hasPlug && mayUsePlug) header(HitPlug);
    if (u.bridgeConfigured()) header(HitOverlay);

    const float rowY = card.bottom() - 40;
    if (u.status == L"active" || u.status == L"paused") {
        // The 44 px are two 14 px margins and four 4 px gaps: a 344 px card gives 60 px buttons,
        // the last ending at 330.
        const float bw = (card.w - 44) / 5;
        const int kinds[5] = {u.status == L"paused" ? HitResume : HitPause, HitExtend, HitAddFnb, HitMove, HitFinish};
        for (int i = 0; i < 5; ++i) out.push_back({Rect(card.x + 14 + i * (bw + 4), rowY, bw, 28), kinds[i], u.tvId, Rect()});
    } else {
        out.push_back({Rect(card.x + 14, rowY, 108, 28), HitStart, u.tvId, Rect()});
    }
    return out;
}

CardLook cardLookOf(const TvUnit& unit) {
    // The same classes and colours as the floor plan, the focus page and the dashboard
    // (app/unit_status.h), so one session reads the same on every page.
    if (unit.status == L"active") {
        // Tested before the remaining time, so an open session is never shown as ending.
        if (unit.open) return {CardState::Running, statusColor(UnitPlaying), L"Berjalan"};
        const int32_t left = unit.remainingSeconds();
        if (left <= 0) return {CardState::NearEnd, statusColor(UnitTimeUp), L"Waktu Habis"};
        if (left <= kAlmostUpSeconds) return {CardState::NearEnd, statusColor(UnitAlmostUp), L"Hampir Habis"};
        return {CardState::Running, statusColor(UnitPlaying), L"Berjalan"};
    }
    if (unit.status == L"paused") return {CardState::Paused, statusColor(UnitPaused), L"Jeda"};
    return {CardState::Ready, Palette::accent(), L"Siap"};
}

bool showsOpenBilling(const TvUnit& unit) { return unit.open || unit.package.find(L"Open") != std::wstring::npos; }

std::wstring cardBillLine(const TvUnit& u, int32_t seconds) {
    // Whole minutes only: 119 seconds add one minute's tariff to the total, and negative seconds
    // add nothing.
    if (showsOpenBilling(u))
        return L"Open Billing  \u2022  " + formatRupiah(u.total + (std::max(0, seconds) / 60) * u.tariffPerMin) +
               L"  \u2022  " + formatRupiah(u.tariffPerMin) + L"/mnt";
    std::wstring line = (u.package.empty() ? std::wstring(L"Paket Sewa") : u.package) + L"  \u2022  " + formatRupiah(u.total);
    if (u.payStatus == L"paid") line += L"  \u2022  LUNAS";
    return line;
}

int32_t progressSpanSeconds(const std::wstring& packageName) {
    if (packageName.find(L"1 Jam") != std::wstring::npos) return 3600;
    if (packageName.find(L"3 Jam") != std::wstring::npos) return 10800;
    return 7200;
}

std::wstring lowerSearchText(const std::wstring& text) { return toLowerW(text); }

bool unitPassesFilter(const TvUnit& unit, const TvListFilter& f) {
    // The null and lower-bound tests must come first: they guard the dereference and the cast to
    // size_t.
    if (f.categoryFilters && f.selectedCategory > 0 &&
        f.selectedCategory < static_cast<int>(f.categoryFilters->size()) &&
        unit.category != (*f.categoryFilters)[static_cast<size_t>(f.selectedCategory)])
        return false;

    const bool active = unit.status == L"active";
    const bool paused = unit.status == L"paused";
    if (f.statusFilter == 1 && !active) return false;
    if (f.statusFilter == 2 && !paused) return false;
    if (f.statusFilter == 3 && (active || paused)) return false;

    if (f.searchText.empty()) return true;
    // One joined text, so a query may run from one field into the next.
    const std::wstring joined = unit.name + L" " + unit.category + L" " + unit.customer + L" " + unit.package +
                                L" " + unit.ip + L" " + unit.brand;
    return lowerSearchText(joined).find(lowerSearchText(f.searchText)) != std::wstring::npos;
}

// The 8 px gap after a chip counts only when another follows. With widths 100, 100, 100, extra 20
// and maxWidth 260, the second chip ends at 248 and fits; the third would end at 376, so the
// result is 2.
int countChipRows(const std::vector<float>& labelWidths, float extra, float maxWidth) {
    if (labelWidths.empty()) return 0;
    int rows = 1;
    float x = 0;
    bool rowHasChip = false;
    for (float lw : labelWidths) {
        const float w = std::min(lw + extra, maxWidth);
        if (rowHasChip && x + w > maxWidth) {
            ++rows;
            x = 0;
            rowHasChip = false;
        }
        x += w + 8;
        rowHasChip = true;
    }
    return rows;
}
