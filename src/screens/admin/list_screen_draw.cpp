// ListScreen drawing of the page itself: four summary cards, the toolbar (search, category
// and sort chips, CSV, add, refresh and the Tuya buttons), the optional date row, the error
// banner and the scrolling table with its row pills. Every frame rebuilds the chips, the
// visible rows and every hit area, so a click is always tested against the last frame; the
// modals and the form follow in list_screen_modals.cpp.
//
// Index: helpers (chips, filter, statistics, cards, pill) · draw · cards · toolbar · table
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "screens/admin/list_screen.h"
#include "ui/widgets.h"

using namespace Palette;

namespace {

// The limit counts the fixed first chip too, so a list with nine categories still shows only the
// first five of them.
constexpr size_t kMaxChips = 6;  // "Semua" and five categories
// A longer category gets no chip at all. Cutting it short is not needed for filtering, since the
// search field still finds those rows.
constexpr size_t kMaxChipChars = 22;
// Row placement, the table's content height and the loading skeletons all use this pitch. If one
// of them departs from it, the scroll range no longer matches the rows drawn.
constexpr float kRowPitch = 64.0f;

std::wstring decimal(int64_t v) { return std::to_wstring(v); }

// Both flag tests match exactly, case included, and differ only in "on", which counts as set here
// but not in isActiveFlag. The plug button reads extras[1] through this one, the operator pill
// reads extras[0] through the other.
bool isOnFlag(const std::wstring& v) { return v == L"1" || v == L"ya" || v == L"on" || v == L"true"; }
bool isActiveFlag(const std::wstring& v) { return v == L"1" || v == L"ya" || v == L"true"; }

Color statusColour(const std::wstring& status) {
    // Whole strings are compared, case included, so "Pending" or an unknown status falls through
    // to green.
    if (status == L"admin" || status == L"Populer" || status == L"VIP Rig") return accent();
    if (status == L"pending" || status == L"Maintenance") return amber();
    return green();
}

} // namespace

// ---- helpers ------------------------------------------------------------------------------

void drawTintedPill(Renderer& r, const Rect& rect, const std::wstring& text, const Color& c, bool active) {
    r.fillRoundRect(rect, 6, withAlpha(c, active ? 0.22f : 0.10f));
    r.strokeRoundRect(rect, 6, withAlpha(c, active ? 0.55f : 0.30f), 1);
    // The 12-high text box is centred by hand: in a pill 26 high it starts (26 - 12) / 2 = 7 below
    // the top.
    r.drawText(text, {rect.x, rect.y + (rect.h - 12) * 0.5f, rect.w, 12}, TextStyle(9, 700, true), withAlpha(c, 0.95f));
}

// Empty entries in the photo list are slots without a picture and do not count, so the list's size
// cannot stand in for this number.
int countUnitPhotos(const ListRow& row) {
    int n = 0;
    for (const std::wstring& url : row.photos)
        if (!url.empty()) ++n;
    return n;
}

// Chips come out in the order their categories first appear in the rows. Entry 0 is fixed, and
// draw turns it into an empty category, which means no filter.
std::vector<std::wstring> buildCategoryChips(const std::vector<ListRow>& rows) {
    std::vector<std::wstring> chips{L"Semua"};
    for (const ListRow& row : rows) {
        // The test runs before each row, so the scan ends as soon as the list is full and later
        // categories are never looked at.
        if (chips.size() >= kMaxChips) break;
        std::wstring cat = row.subtitle.empty() ? row.status : row.subtitle;
        // "Gold • VIP" is the category "Gold": the part before the blank ahead of the dot.
        const size_t dot = cat.find(L'\u2022');
        if (dot != std::wstring::npos && dot > 1) cat.resize(dot - 1);
        while (!cat.empty() && (cat.back() == L' ' || cat.back() == L'\t')) cat.pop_back();
        // The chip's text doubles as the filter string, so an overlong category is dropped here,
        // not abbreviated: a shortened label with an ellipsis would match no row.
        if (cat.empty() || cat.size() > kMaxChipChars) continue;
        if (std::find(chips.begin(), chips.end(), cat) == chips.end()) chips.push_back(std::move(cat));
    }
    return chips;
}

// The result holds indices into rows, not copies, so it is valid only until rows changes. An empty
// category and an empty search each let every row through; when both are set a row must satisfy
// both.
std::vector<int> filterListRows(const std::vector<ListRow>& rows, const std::wstring& category,
                                const std::wstring& search, int sortMode) {
    const std::wstring needle = toLowerW(search);
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ListRow& row = rows[static_cast<size_t>(i)];
        if (!category.empty() && row.subtitle.find(category) == std::wstring::npos &&
            row.status.find(category) == std::wstring::npos)
            continue;
        // The blanks keep the end of one field from joining the start of the next into a false
        // match. A search text that itself contains a blank can still span two fields.
        if (!needle.empty() &&
            toLowerW(row.title + L" " + row.subtitle + L" " + row.status).find(needle) == std::wstring::npos)
            continue;
        out.push_back(i);
    }
    // Only modes 1 and 2 reorder the indices; with any other value the rows keep the order in
    // which they are stored.
    if (sortMode == 1) sortRowsByTitle(out, rows);
    if (sortMode == 2) sortRowsByAmount(out, rows);
    return out;
}

// Amounts of 10000, 0 and 25000 rupiah give count 2, sum 35000, average 17500, minimum 10000 and
// maximum 25000, because the zero is skipped and does not pull the average down.
ListStats computeListStats(const std::vector<ListRow>& rows) {
    ListStats s;
    for (const ListRow& row : rows) {
        // Only rupiah adds up to money; a voucher's percent or minutes stays out of the sums.
        if (!row.hasAmount || row.amount <= 0 || row.amountKind != NumberKind::Rupiah) continue;
        // While count is still 0 the first accepted row sets both minimum and maximum, whatever
        // they held before. That is why count may only be raised after these two tests.
        if (s.count == 0 || row.amount < s.min) s.min = row.amount;
        if (s.count == 0 || row.amount > s.max) {
            // The comparison above is strict, so among equal highest amounts the title of the
            // first row stays.
            s.max = row.amount;
            s.maxTitle = row.title;
        }
        // Only positive amounts get this far, so once the sum is held at INT64_MAX the next
        // addition overflows again and it stays there.
        ++s.count;
        // Two hundred rows of service amounts: a sum past 64 bits is held at the top.
        if (__builtin_add_overflow(s.sum, row.amount, &s.sum)) s.sum = INT64_MAX;
    }
    // The test avoids a division by zero when no row carries a rupiah amount. The division is on
    // integers and drops any fraction.
    s.avg = s.count > 0 ? s.sum / s.count : 0;
    return s;
}

// Each card is listed as title, value, note, icon and colour. The row count and statistics passed
// in by draw cover all loaded rows, so neither search nor category changes the cards.
std::vector<SummaryCard> summaryCardsFor(const ModuleDef& m, const std::vector<ListRow>& rows, const ListStats& s,
                                         int chipCount) {
    const std::wstring title = m.title;
    const std::wstring count = decimal(static_cast<int64_t>(rows.size()));
    // The module is recognised by its exact display title. Changing that title in the module table
    // silently switches the page to the general cards further down.
    if (title == L"Pengeluaran")
        return {{L"TOTAL KAS KELUAR", formatRupiah(s.sum), L"Akumulasi biaya operasional", IconMoney, red()},
                {L"JUMLAH PENGELUARAN", count + L" Transaksi", L"Tercatat di buku kas", IconDocument, amber()},
                {L"RATA-RATA BIAYA", formatRupiah(s.avg), L"Rata-rata per pengeluaran", IconChart, accentLight()},
                {L"POS BIAYA TERBESAR", formatRupiah(s.max), s.maxTitle, IconTag, emerald()}};
    // chipCount includes "Semua", so one is taken off for the category note: 4 chips read as 3
    // categories. With no category chip at all the note still says 1.
    if (title == L"Paket & Harga")
        return {{L"TOTAL PAKET SEWA", count + L" Paket Aktif",
                 decimal(std::max(1, chipCount - 1)) + L" kategori unit", IconTag, accentLight()},
                {L"TARIF TERMURAH", formatRupiah(s.min), L"Paket hemat mulai dari", IconMoney, green()},
                {L"TARIF TERTINGGI / VIP", formatRupiah(s.max), s.maxTitle, IconBolt, amber()},
                {L"RATA-RATA HARGA PAKET", formatRupiah(s.avg), L"Standar tarif rental", IconChart, emerald()}};
    std::vector<SummaryCard> cards;
    cards.push_back({L"TOTAL DATA " + title, count + L" Entri", L"Data aktif tersimpan", m.icon, m.accent});
    // count is the number of rows with a positive rupiah amount, not the number of rows. A voucher
    // list holding only percentages therefore takes the other branch and shows no money totals.
    if (s.count > 0) {
        cards.push_back({L"TOTAL NILAI (RP / IDR)", formatRupiah(s.sum), L"Akumulasi nominal tercatat", IconMoney,
                         green()});
        cards.push_back({L"RATA-RATA NOMINAL", formatRupiah(s.avg), L"Terhubung ke database", IconChart, accentLight()});
        cards.push_back({L"ENTRI TERTINGGI / UTAMA", formatRupiah(s.max), s.maxTitle, IconBolt, emerald()});
    } else {
        cards.push_back({L"KATEGORI AKTIF", decimal(chipCount) + L" Grup", L"Klasifikasi modul", IconMoney, green()});
        cards.push_back({L"STATUS SISTEM", L"Online & Sinkron", L"Terhubung ke database", IconChart, accentLight()});
        // With no amounts to compare, the first row in stored order takes this place; the empty
        // test guards rows[0].
        cards.push_back({L"ENTRI TERTINGGI / UTAMA", rows.empty() ? L"-" : rows[0].title, s.maxTitle,
                         IconBolt, emerald()});
    }
    return cards;
}

// ---- draw ---------------------------------------------------------------------------------

void ListScreen::draw(App& app, Renderer& r, float dt) {
    // The order below matters: chips must exist before chipIndex is checked, the toolbar decides
    // where the table starts, and the filter must run before drawTable reads visibleRows. Later
    // calls paint over earlier ones.
    const Rect c = app.contentRect();
    const ModuleDef& def = modul();
    const bool canManage = canEdit(app);
    // A missing create action may be a null pointer or an empty string; both hide the add button
    // and the row pencils.
    const bool canAdd = canManage && def.createAction && *def.createAction;
    // Wrapping the endpoint in a string_view compares the characters; a bare == on two char
    // pointers would compare addresses.
    const bool isNotifications = std::string_view(def.endpoint) == "notifications.php";
    const bool isTuya = std::string_view(def.endpoint) == "tuya.php";

    r.fillRect(c, background());

    chips = buildCategoryChips(rows);
    const ListStats stats = computeListStats(rows);
    // chipIndex survives from frame to frame while the chips are rebuilt from the current rows. An
    // index of 4 into a list that now has 3 chips would read past its end, so it returns to 0.
    if (chipIndex < 0 || chipIndex >= static_cast<int>(chips.size())) chipIndex = 0;

    const std::vector<SummaryCard> cards = summaryCardsFor(def, rows, stats, static_cast<int>(chips.size()));
    // Four cards share the width with three gaps of 10: a content width of 1030 gives cards of
    // 250.
    const float cardW = (c.w - 30) / 4;
    for (int i = 0; i < 4 && i < static_cast<int>(cards.size()); ++i)
        drawSummaryCard(r, {c.x + i * (cardW + 10), c.y, cardW, 56}, i, cards[static_cast<size_t>(i)]);

    // drawToolbar fills this in, since the table starts lower when the date row is shown.
    float top = 0;
    // Scan and cloud settings are the administrator's (the module's right says so).
    drawToolbar(app, r, c, canAdd, isNotifications, isTuya && canManage, dt, top);

    // Chip 0 is passed as an empty string; its own text "Semua" would be searched for literally
    // and hide nearly everything.
    visibleRows = filterListRows(rows, chipIndex > 0 ? chips[static_cast<size_t>(chipIndex)] : std::wstring(),
                                 search.text, sortMode);

    // The banner is 38 high and pushes the table down by 46, which leaves a gap of 8.
    if (!errorText.empty()) {
        drawErrorBanner(r, {c.x, top, c.w, 38}, errorText);
        top += 46;
    }
    // stats still describes all rows, so a row's amount bar keeps its length when the list is
    // filtered.
    drawTable(app, r, c, top, canManage, canAdd, isTuya, stats);

    clearModalView();
    // The extension draws the modals it claims as its own; every other modal goes to the shared
    // panel.
    if (modal != ModalNone) {
        if (extension && extension->ownsModal(modal)) extension->drawModal(*this, app, r, dt);
        else drawModalPanel(app, r, dt);
    }
    // The form comes last so that it lies above a modal that is open at the same time.
    if (formOpen) drawForm(app, r, dt);
}

// ---- cards --------------------------------------------------------------------------------

void ListScreen::drawSummaryCard(Renderer& r, const Rect& c, int, const SummaryCard& card) {
    r.fillRoundRect(c, 6, panel());
    r.strokeRoundRect(c, 6, white(0.075f), 1);
    // The glow reaches 42 from a centre only 24 inside the right edge, so without the clip it
    // would spill over the gap into the next card.
    r.pushClip(c);
    r.glowCircle({c.right() - 24, c.centerY()}, 42, withAlpha(card.colour, 0.12f), 0);
    r.popClip();
    r.fillRect({c.x, c.y + 6, 2.5f, c.h - 12}, card.colour);
    const Rect tile{c.x + 12, c.centerY() - 15, 30, 30};
    r.fillRoundRect(tile, 5, withAlpha(card.colour, 0.15f));
    r.strokeRoundRect(tile, 5, withAlpha(card.colour, 0.32f), 1);
    r.drawIcon(static_cast<IconId>(card.icon), {tile.x + 7, tile.y + 7, 16, 16}, withAlpha(card.colour, 0.95f), 1.65f);
    // The text starts 10 past the icon tile, which ends at 12 + 30 = 42, and stops 2 short of the
    // card's right edge.
    const float tx = c.x + 52, tw = c.w - 54;
    r.drawText(card.title, {tx, c.y + 8, tw, 13}, TextStyle(9, 700), withAlpha(textMuted(), 0.9f));
    const TextStyle valueStyle(13.5f, 800), noteStyle(8.5f, 600);
    // Value and note can hold long sums or row titles, so both are shortened to the column before
    // drawing.
    r.drawText(r.fitText(card.value, valueStyle, tw), {tx, c.y + 21, tw, 18}, valueStyle, text());
    r.drawText(r.fitText(card.note, noteStyle, tw), {tx, c.y + 39, tw, 12}, noteStyle, withAlpha(card.colour, 0.92f));
}

// ---- toolbar ------------------------------------------------------------------------------

void ListScreen::drawToolbar(App&, Renderer& r, const Rect& c, bool canAdd, bool isNotifications, bool isTuya,
                             float dt, float& tableTop) {
    const ModuleDef& def = modul();
    // The cards are 56 high, followed by a gap of 10.
    const float T = c.y + 66;
    // V is the right edge still free. Each button placed from the right lowers it by its own width
    // plus 8, such as 34 + 8 = 42 for refresh, and the search field and chips then grow from the
    // left towards it.
    float V = c.right();

    refreshRect = {V - 34, T, 34, 34};
    drawRefreshButton(r, refreshRect, refreshAnim, text());
    V -= 42;

    csvRect = {V - 104, T, 104, 34};
    {
        // Hover only strengthens the tint: at a value of 1 the fill goes from 0.14 to 0.24. The
        // other toolbar buttons blend the same way.
        const float h = csvAnim.hover.value;
        r.fillRoundRect(csvRect, 6, withAlpha(emerald(), 0.14f + 0.10f * h));
        r.strokeRoundRect(csvRect, 6, withAlpha(emerald(), 0.36f + 0.24f * h), 1);
        r.drawIcon(IconDocument, {csvRect.x + 9, csvRect.y + 10, 14, 14}, emerald(), 1.5f);
        r.drawText(L"Ekspor CSV", {csvRect.x + 28, csvRect.y + 10, csvRect.w - 30, 14}, TextStyle(10, 700), text());
    }
    V -= 112;

    // The rectangle is emptied first, so a button that is not drawn this frame leaves no clickable
    // area behind from an earlier one. The same goes for scanRect and headerActionRect.
    addRect = {};
    if (canAdd) {
        addRect = {V - 118, T, 118, 34};
        const float h = addAnim.hover.value;
        r.fillRoundRect(addRect, 6, withAlpha(def.accent, 0.15f + 0.10f * h));
        r.strokeRoundRect(addRect, 6, withAlpha(def.accent, 0.38f + 0.25f * h), 1);
        const Vec2 plus{addRect.x + 16, addRect.centerY()};
        r.line({plus.x - 4, plus.y}, {plus.x + 4, plus.y}, withAlpha(def.accent, 0.98f), 2);
        r.line({plus.x, plus.y - 4}, {plus.x, plus.y + 4}, withAlpha(def.accent, 0.98f), 2);
        r.drawText(L"Tambah Data", {addRect.x + 28, addRect.y + 9.5f, addRect.w - 30, 15}, TextStyle(10.5f, 700),
                   withAlpha(text(), 0.96f));
        V -= 126;
    }

    scanRect = {};
    // The caller has already combined isTuya with the right to manage, so a Tuya page without that
    // right shows neither this button nor the cloud button below.
    if (isTuya) {
        scanRect = {V - 112, T, 112, 34};
        const float h = scanAnim.hover.value;
        r.fillRoundRect(scanRect, 6, withAlpha(accent(), 0.12f + 0.10f * h));
        r.strokeRoundRect(scanRect, 6, withAlpha(accent(), 0.34f + 0.24f * h), 1);
        r.drawIcon(IconSearch, {scanRect.x + 9, scanRect.y + 10, 14, 14}, accentLight(), 1.5f);
        r.drawText(L"Scan Tuya", {scanRect.x + 28, scanRect.y + 10, scanRect.w - 30, 14}, TextStyle(10, 700), text());
        V -= 120;
    }

    headerActionRect = {};
    // Two kinds of page share this one rectangle and animation, so a click on it has to be read
    // together with the current module.
    if (isNotifications || isTuya) {
        headerActionRect = {V - 148, T, 148, 34};
        const float h = headerActionAnim.hover.value;
        r.fillRoundRect(headerActionRect, 6, white(0.035f + 0.04f * h));
        r.strokeRoundRect(headerActionRect, 6, white(0.09f + 0.07f * h), 1);
        r.drawText(isNotifications ? L"Tandai terbaca" : L"Tuya Cloud IoT",
                   {headerActionRect.x, headerActionRect.y + 10, headerActionRect.w, 14}, TextStyle(10, 600, true),
                   withAlpha(text(), 0.88f));
        V -= 156;
    }

    // Left part: search, category chips, sort chips.
    searchRect = {c.x, T, 210, 34};
    drawTextField(r, searchRect, search, IconSearch, L"Cari nama, ket, status\u2026", dt);

    chipRects.clear();
    // The animation list only grows. Chips keep their hover state by position when the chip list
    // becomes shorter and then longer again.
    if (chipAnims.size() < chips.size()) chipAnims.resize(chips.size());
    float x = searchRect.right() + 10;
    float lastRight = searchRect.right();
    const TextStyle chipStyle(10, 700);
    for (size_t i = 0; i < chips.size(); ++i) {
        const Rect chip{x, T + 3, r.textWidth(chips[i], chipStyle) + 18, 28};
        // The last 210 before V are kept free for the sort chips. Stopping here, instead of
        // skipping one wide chip, keeps chipRects[i] in step with chips[i]; chipRects may end up
        // shorter than chips.
        if (chip.right() > V - 210) break;
        drawChip(r, chip, chips[i], static_cast<int>(i) == chipIndex, chipAnims[i], def.accent);
        chipRects.push_back(chip);
        lastRight = chip.right();
        x = chip.right() + 5;
    }

    for (Rect& s : sortRects) s = {};
    // A category chip that was drawn ends at least 210 before V, so this test can only fail when
    // none fitted and the space after the search field itself is short.
    if (V - lastRight >= 180) {
        const float sx = lastRight + 5;
        r.fillRect({sx + 2, T + 8, 1, 18}, white(0.08f));
        static const wchar_t* const kSortLabels[3] = {L"Urut: Default", L"Nama A\u2013Z", L"Nominal Tertinggi"};
        float cx = sx + 10;
        for (int i = 0; i < 3; ++i) {
            const Rect chip{cx, T + 3, r.textWidth(kSortLabels[i], chipStyle) + 16, 28};
            // A skipped chip keeps its empty rectangle, so the index in sortRects always equals
            // the sort mode it selects.
            if (chip.right() > V - 6) continue;  // a narrower later chip may still fit
            drawChip(r, chip, kSortLabels[i], i == sortMode, sortAnims[i], emerald());
            sortRects[i] = chip;
            cx = chip.right() + 5;
        }
    }

    // The date row starts 40 below the toolbar's top, is 40 high and has a gap of 8 under it,
    // hence 88. Without it the table follows the 34-high buttons after 8, hence 42.
    if (dateRangeOn) {
        dateRange.draw(r, {c.x, T + 40, c.w, 40}, dt);
        tableTop = T + 88;
    } else {
        // With the row hidden, its fields, presets and apply button must lose their areas, or
        // clicks on the table's top would still reach them.
        dateRange.fromRect = dateRange.toRect = dateRange.applyRect = {};
        for (Rect& p : dateRange.presetRect) p = {};
        tableTop = T + 42;
    }
}

// ---- table --------------------------------------------------------------------------------

void ListScreen::drawTable(App& app, Renderer& r, const Rect& c, float top, bool canManage, bool canAdd, bool isTuya,
                           const ListStats& stats) {
    const ModuleDef& def = modul();
    const float surfaceBottom = r.height();
    tableTop = top;
    // The clip runs to the bottom of the drawing surface and keeps scrolled rows from painting
    // over the toolbar. The lower bound of 0 covers a window too short to leave the table any
    // height.
    r.pushClip({c.x - 8, top, c.w + 16, std::max(0.0f, surfaceBottom - top)});
    // The extra 42 is 36 for the heading above the first row and 6 below the last one: 3 rows give
    // 3 * 64 + 42 = 234. The 200 matches the height of the empty state.
    contentHeight = visibleRows.empty() ? 200.0f : kRowPitch * static_cast<float>(visibleRows.size()) + 42;
    const Rect card{c.x, top - scroll, c.w, contentHeight};
    drawCard(r, card, 10, panel());
    // Each button's hover state is looked up by its position in this list, so it is rebuilt from
    // empty in the same drawing order every frame.
    rowActions.clear();

    if (visibleRows.empty()) {
        // Skeletons appear only when there is nothing to show; rows already on screen stay visible
        // during a reload.
        if (loading) {
            for (int i = 0; i < 5; ++i)
                drawSkeleton(r, {c.x + 10, top + 12 + kRowPitch * i, c.w - 20, 54}, 6, animClock);
        } else {
            drawEmptyState(r, {c.x, top, c.w, 200}, static_cast<IconId>(def.icon), L"Tidak ada data yang cocok",
                           L"Ubah filter pencarian/kategori atau klik Tambah Data.");
        }
    } else {
        const Rect band{card.x + 8, card.y + 4, card.w - 16, 30};
        r.fillRoundRect(band, 4, white(0.025f));
        r.fillRect({band.x, band.bottom() - 1, band.w, 1}, white(0.06f));
        const TextStyle head(9, 800);
        const Color headColour = withAlpha(textMuted(), 0.85f);
        r.drawText(L"RINCIAN DATA & KATEGORI", {band.x + 56, band.y + 9, 280, 13}, head, headColour);
        r.drawText(Settings::usesIdr() ? L"STATUS & NOMINAL (IDR)" : L"STATUS & NOMINAL (RP)",
                   {band.right() - 280, band.y + 9, 190, 13}, TextStyle(9, 800, false, true), headColour);
        r.drawText(L"TINDAKAN", {band.right() - 84, band.y + 9, 72, 13}, TextStyle(9, 800, false, true), headColour);

        const bool hasDelete = def.deleteAction && *def.deleteAction;
        // This estimates the width the buttons will take, and it only limits the title and detail
        // text. It is kept by hand: a new or wider pill in the switch further down needs a
        // matching change here, or text may run under the buttons.
        int reserved = (hasDelete ? 34 : 0) + (canAdd ? 34 : 0) + (isTuya ? 52 : 0);
        switch (moduleKind) {
        case ModuleMember:
        case ModuleQrOrder: reserved += 174; break;
        case ModuleBooking: reserved += 130; break;
        case ModuleOperator: reserved += 72; break;
        case ModuleUnitSewa: reserved += 126; break;
        default: break;
        }

        const float viewTop = top, viewBottom = surfaceBottom;
        // k is the position on screen and visibleRows[k] the index in rows. Placement and striping
        // use the first, content the second.
        for (size_t k = 0; k < visibleRows.size(); ++k) {
            const ListRow& row = rows[static_cast<size_t>(visibleRows[k])];
            const Rect R{card.x + 8, card.y + 36 + kRowPitch * static_cast<float>(k), card.w - 16, kRowPitch};
            // Rows wholly outside the viewport draw nothing anyone could see; their hit areas
            // would lie outside the page too, so they are left out.
            if (R.bottom() < viewTop || R.y > viewBottom) continue;
            const float cy = R.centerY();
            if (k % 2 == 1) r.fillRoundRect(R, 5, white(0.02f));
            r.fillRect({R.x + 8, R.bottom() - 1, R.w - 16, 1}, white(0.035f));

            const Rect tile{R.x + 12, cy - 17, 34, 34};
            r.fillRoundRect(tile, 5, withAlpha(def.accent, 0.15f));
            r.strokeRoundRect(tile, 5, withAlpha(def.accent, 0.32f), 1);
            r.drawIcon(static_cast<IconId>(def.icon), tile.inset(8), withAlpha(def.accent, 0.95f), 1.7f);

            // A row 1000 wide with 68 reserved and an amount leaves 1000 - 110 - 68 - 210 = 612
            // for text. The floor of 140 keeps a title readable in a narrow window, even at the
            // cost of overlap.
            const float maxW = std::max(140.0f, R.w - 110 - reserved - (row.hasAmount ? 210.0f : 90.0f));
            const TextStyle titleStyle(12.5f, 700);
            const std::wstring title = r.fitText(row.title, titleStyle, maxW - 8);
            const float titleW = std::min(maxW, r.textWidth(title, titleStyle) + 8);
            r.drawText(title, {tile.right() + 12, R.y + 11, titleW, 18}, titleStyle, text());

            const std::wstring cat = row.subtitle.empty() ? row.status : row.subtitle;
            // The category is left out when the title leaves 90 or less, since a label squeezed
            // into that space would say little.
            if (!cat.empty() && maxW > titleW + 90) {
                // The pill takes what the title leaves, up to the width it had before.
                const TextStyle catStyle(8.2f, 800, true);
                const std::wstring label = r.fitText(cat, catStyle, std::min(maxW - titleW - 18, 150.0f));
                const Rect pill{tile.right() + 18 + titleW, R.y + 13, r.textWidth(label, catStyle) + 12, 15};
                r.fillRoundRect(pill, 3, withAlpha(def.accent, 0.14f));
                r.strokeRoundRect(pill, 3, withAlpha(def.accent, 0.30f), 1);
                r.drawText(label, {pill.x, pill.y + 2, pill.w, 11}, catStyle, withAlpha(def.accent, 0.95f));
            }

            // The detail line joins the subtitle and the filled extras. Empty extras are skipped
            // before the separator is added, so no two dots stand side by side, and an extra
            // beyond extraCount appears without a label.
            std::wstring detail = row.subtitle;
            for (int i = 0; i < 3; ++i) {
                if (row.extras[i].empty()) continue;
                if (!detail.empty()) detail += L"  \u2022  ";
                const std::wstring label = i < def.extraCount ? def.extraLabels[i] : L"";
                detail += label.empty() ? row.extras[i] : label + L" " + row.extras[i];
            }
            const TextStyle detailStyle(9.5f, 500);
            r.drawText(r.fitText(detail, detailStyle, maxW), {tile.right() + 12, R.y + 33, maxW, 15}, detailStyle,
                       withAlpha(textMuted(), 0.88f));

            // Actions, right to left from the row's right edge.
            float X = R.right() - 12;
            // The pill is drawn W - 4 wide while X moves W + 4 in all, so neighbours stand 8
            // apart: W = 58 gives a pill of 54 and a step of 62.
            auto addRowActionPill = [&](const std::wstring& label, int action, const Color& colour, float W) {
                X -= W;
                const Rect rect{X, cy - 13, W - 4, 26};
                // The list's size before the push is the index this button is about to get, so the
                // comparison must come before push_back. The same holds for the plug, delete and
                // pencil buttons.
                const bool active = static_cast<int>(rowActions.size()) == hoverAction;
                // The row's id is stored, not its index, so the action still names the right row
                // after sorting or filtering.
                rowActions.push_back({r.hitRect(rect), action, row.id});
                drawTintedPill(r, rect, label, colour, active);
                X -= 4;
            };
            // The first action returned by rowPills ends up furthest to the right.
            for (int action : rowPills(app, row)) {
                switch (action) {
                case RowKoreksi: addRowActionPill(L"Koreksi", action, amber(), 58); break;
                case RowTopUp: addRowActionPill(L"Top up", action, accent(), 58); break;
                case RowMakeMember: addRowActionPill(L"Member", action, green(), 54); break;
                case RowTolak: addRowActionPill(L"Tolak", action, red(), 52); break;
                case RowSelesai: addRowActionPill(L"Selesai", action, accent(), 58); break;
                case RowProses: addRowActionPill(L"Proses", action, green(), 58); break;
                case RowBayar: addRowActionPill(L"Bayar/DP", action, green(), 66); break;
                case RowBookingStatus: addRowActionPill(L"Status", action, accent(), 58); break;
                case RowOperatorActive:
                    // The label names what a press will do, not the present state: an active
                    // operator is offered "Nonaktif".
                    if (isActiveFlag(row.extras[0])) addRowActionPill(L"Nonaktif", action, amber(), 66);
                    else addRowActionPill(L"Aktifkan", action, green(), 66);
                    break;
                case RowLinkQr: addRowActionPill(L"Link QR", action, accent(), 60); break;
                case RowFoto: {
                    const int n = countUnitPhotos(row);
                    addRowActionPill(L"Foto (" + decimal(n) + L"/3)", action, n > 0 ? emerald() : textMuted(), 70);
                    break;
                }
                default: break;
                }
            }
            // The plug switch is the manual plug right's, as on the TV page.
            if (isTuya && mayDo(app.currentOperator(), ShopAction::PlugSwitchManual)) {
                // As with the operator pill, a plug that is on shows the action to turn it off, in
                // amber.
                const bool on = isOnFlag(row.extras[1]);
                X -= 52;
                const Rect rect{X, cy - 13, 52, 26};
                const bool active = static_cast<int>(rowActions.size()) == hoverAction;
                rowActions.push_back({r.hitRect(rect), RowPlug, row.id});
                drawTintedPill(r, rect, on ? L"Matikan" : L"Nyalakan", on ? amber() : green(), active);
            }
            if (canManage && hasDelete) {
                X -= 34;
                const Rect rect{X, cy - 13, 28, 26};
                const bool hovered = static_cast<int>(rowActions.size()) == hoverAction;
                // The first press arms the button for a few seconds; it stays lit meanwhile.
                const bool armed = rowDeleteArmTimer > 0 && rowDeleteArmedId == row.id;
                const bool lit = hovered || armed;
                rowActions.push_back({r.hitRect(rect), RowDelete, row.id});
                r.fillRoundRect(rect, 5, withAlpha(red(), armed ? 0.30f : lit ? 0.18f : 0.08f));
                r.strokeRoundRect(rect, 5, withAlpha(red(), lit ? 0.45f : 0.22f), 1);
                r.drawIcon(IconTrash, rect.inset(6), withAlpha(red(), lit ? 0.98f : 0.78f), 1.5f);
            }
            // The pencil depends on the right to add, because canAdd also requires the module to
            // have a create action.
            if (canAdd) {
                X -= 34;
                const Rect rect{X, cy - 13, 28, 26};
                const bool hovered = static_cast<int>(rowActions.size()) == hoverAction;
                rowActions.push_back({r.hitRect(rect), RowEdit, row.id});
                r.fillRoundRect(rect, 5, withAlpha(accent(), hovered ? 0.18f : 0.08f));
                r.strokeRoundRect(rect, 5, withAlpha(accent(), hovered ? 0.45f : 0.22f), 1);
                r.drawIcon(IconPencil, rect.inset(6), withAlpha(accentLight(), hovered ? 0.98f : 0.80f), 1.5f);
            }

            // The amount is placed left of the last button drawn, so it shifts with the number of
            // buttons in the row. Text and bar both end 10 before X.
            if (row.hasAmount) {
                r.drawText(rowAmountText(row), {X - 132, R.y + 10, 122, 22}, TextStyle(12.8f, 800, false, true),
                           text());
                const Rect track{X - 102, R.y + 36, 92, 3.5f};
                r.fillRoundRect(track, 1.8f, white(0.06f));
                // The bar measures rupiah against the largest; a percent or minutes has none.
                float f = row.amountKind == NumberKind::Rupiah ? 0.5f : 0.0f;
                // An amount of 50000 against a maximum of 200000 gives 0.25, a bar 23 long. The
                // division is done in double because a float would round large amounts first; zero
                // or negative amounts are clamped to no bar.
                if (stats.max >= 1 && f > 0)
                    f = clampf(static_cast<float>(static_cast<double>(row.amount) / static_cast<double>(stats.max)),
                               0.0f, 1.0f);
                // The bar grows from the right end of the track, under the right-aligned amount.
                if (f > 0) r.fillRoundRect({track.right() - 92 * f, track.y, 92 * f, track.h}, 1.8f,
                                           withAlpha(def.accent, 0.85f));
                X -= 142;
            }
            if (!row.status.empty()) {
                // The pill is as wide as its text plus 24, but never more than 110, so a long
                // status cannot spread far into the detail text.
                const float w = std::min(110.0f, r.textWidth(row.status, TextStyle(9, 700)) + 24);
                drawStatusPill(r, {X - w - 8, cy - 10, w, 20}, row.status, statusColour(row.status));
            }
        }
    }
    r.popClip();

    // With 20 rows the content is 1322 high; a surface of 900 and a top of 300 leave 586 after the
    // margin of 14, so the limit is 736. Content that fits gives 0.
    const float maxScroll = std::max(0.0f, contentHeight - (surfaceBottom - top - 14));
    // The limit is applied every frame, because a filter or a taller window can shorten the range
    // while the old target lies beyond it. Only the target is changed here; the rows above were
    // placed with scroll.
    scrollTarget = std::clamp(scrollTarget, 0.0f, maxScroll);
}
