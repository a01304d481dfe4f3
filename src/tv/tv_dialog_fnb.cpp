// "Tambah F&B ke Tagihan": food and drink onto a running bill. The cashier narrows the menu
// with the search and the category chips, sets a quantity and presses an item card; the sale
// itself is tambahFnb's, which also keeps the dialog open while the mutation slot is busy.
// The grid scrolls by wheel, keys and the scrollbar; only cards in view are drawn and can be
// pressed, so a long menu costs no more than a screenful.
//
// Index: rules and layout · open and close · drawing · presses · keys, characters, wheel
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "tv/bill_dialog_layout.h"
#include "tv/fnb_sale_quantity.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/widgets.h"

namespace {

constexpr int kVkTab = 0x09, kVkPrior = 0x21, kVkNext = 0x22, kVkUp = 0x26, kVkDown = 0x28;
// Serves as both the label and the filter value of items without a category, so an item whose
// category is literally this word shares their chip.
constexpr const wchar_t* kOtherCategory = L"Lainnya";

// Measures the chip labels. The labels are drawn with the same size and weight, centred; if the
// two styles drift apart, text no longer fits its chip.
const TextStyle kChipText(9.8f, 700);

std::wstring chipLabel(const std::wstring& name, size_t count) { return name + L"  " + std::to_wstring(count); }

} // namespace

// ---------------------------------------------------------------------------------------
// Rules and layout
// ---------------------------------------------------------------------------------------

Rect FnbDialogLayout::card(size_t k, float scroll) const {
    // Cards fill row by row: with 3 columns, k = 4 is column 1 of row 1. `scroll` moves the cards
    // up, so y may lie above the view.
    const auto cols = static_cast<size_t>(columns);
    return Rect(panel.x + 20 + static_cast<float>(k % cols) * (cardWidth + 10),
                gridView.y + static_cast<float>(k / cols) * kFnbRowPitch - scroll, cardWidth, kFnbCardHeight);
}

FnbDialogLayout fnbDialogLayout(float screenW, float screenH, float eased) {
    FnbDialogLayout l;
    const float w = std::min(820.0f, screenW - 60), h = std::min(640.0f, screenH - 50);
    // Every other rectangle hangs off this panel, so drawing and pressing have to pass the same
    // `eased` value to agree on where things are.
    l.panel = dialogPanel(w, h, screenW, screenH, eased);
    const float x = l.panel.x, y = l.panel.y;
    l.iconBox = Rect(x + 20, y + 16, 36, 36);
    l.closeButton = Rect(x + w - 44, y + 16, 28, 28);
    l.searchField = Rect(x + 20, y + 66, w - 220, 50);
    l.qtyBox = Rect(l.searchField.right() + 12, y + 66, 168, 50);
    l.minusButton = Rect(l.qtyBox.x + 6, l.qtyBox.y + 8, 34, 34);
    l.plusButton = Rect(l.qtyBox.right() - 40, l.qtyBox.y + 8, 34, 34);
    l.chipsY = y + 126;
    l.chipsRight = x + w - 20;
    const float top = y + 166, bottom = y + h - 58;
    // At the full height of 640 the grid gets 640 - 166 - 58 = 416. The lower bound keeps the
    // height positive for the scrollbar's divisions.
    const float viewH = std::max(60.0f, bottom - top);
    l.gridView = Rect(x + 14, top, w - 28, viewH);
    l.gridClip = Rect(x + 10, top, w - 20, viewH);
    l.columns = w >= 700 ? 3 : 2;
    // The 54 is 20 of margin on the left and 34 on the right, where the scrollbar runs. A panel
    // 820 wide gives (820 - 54 - 20) / 3, about 248.7 per card.
    l.cardWidth = (w - 54 - (l.columns - 1) * 10.0f) / l.columns;
    return l;
}

// Rounds up to whole rows and drops the gap below the last one: 7 items in 3 columns are 3 rows,
// so three pitches less 10. The guard also keeps a column count of 0 out of the division.
float fnbContentHeight(size_t count, int columns) {
    if (count == 0 || columns < 1) return 0;
    const size_t rows = (count + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns);
    return static_cast<float>(rows) * kFnbRowPitch - 10;
}

// The thumb's share of the track is the view's share of the content. With a view of 416 and
// content of 832 the track is 412 and the thumb 206; an offset of 208 out of 416 puts it 103 down.
// When there is nothing to scroll, both rectangles stay empty and `shown` keeps its default.
FnbScrollbar fnbScrollbar(const FnbDialogLayout& l, float contentHeight, float shownOffset, float maxOffset) {
    FnbScrollbar s;
    if (maxOffset <= 0.5f) return s;
    const float viewH = l.gridView.h;
    s.shown = true;
    s.track = Rect(l.panel.right() - 22, l.gridView.y + 2, 6, viewH - 4);
    // The floor of 36 keeps the thumb large enough to grab on a long menu.
    const float thumbH = std::max(36.0f, viewH / std::max(viewH, contentHeight) * s.track.h);
    const float along = clamp01(shownOffset / maxOffset);
    s.thumb = Rect(s.track.x, s.track.y + (s.track.h - thumbH) * along, s.track.w, thumbH);
    return s;
}

// Cuts a card down to its visible part, so that a press outside the grid cannot reach a
// half-hidden card. A sliver below the minimum height is still drawn but yields an empty rectangle
// and takes no press.
Rect fnbPressablePart(const Rect& card, const Rect& view) {
    const float top = std::max(card.y, view.y), bottom = std::min(card.bottom(), view.bottom());
    if (bottom - top < kFnbMinPressableHeight) return Rect();
    return Rect(card.x, top, card.w, bottom - top);
}

std::vector<Rect> fnbChipRow(const std::vector<float>& textWidths, float x, float y, float right) {
    std::vector<Rect> out;
    for (float tw : textWidths) {
        const float w = tw + 26;
        // Stops at the first chip that does not fit, even if a later one would, so the result
        // matches the first labels index by index. Text widths 60 and 80 from x = 0 give chips at
        // 0 and 94, the second ending at 200; with `right` at 199 only the first remains.
        if (x + w > right) break;
        out.emplace_back(x, y, w, 28);
        x += w + 8;
    }
    return out;
}

// Returns the text to show, or an empty string when the field may stand as it is. An empty field
// and "0" both pass, since this judges typing in progress.
std::wstring fnbQtyTypingRefusal(const std::wstring& text) {
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return kFnbQuantityInvalidText;
        // Capped at one above the maximum, so a long run of digits cannot overflow and still
        // counts as too many. Stopping at the maximum itself would let oversized input pass.
        value = std::min<int64_t>(value * 10 + (c - L'0'), int64_t(kFnbQuantityMax) + 1);
    }
    return value > kFnbQuantityMax ? kFnbQuantityTooManyText : std::wstring();
}

int32_t fnbSteppedQuantity(const std::wstring& text, int step) {
    const int64_t now = fnbSaleQuantity(text);
    // Whatever the field held, the result lies within 1 and the maximum: minus at 1 stays at 1,
    // and plus at the maximum stays there.
    return static_cast<int32_t>(std::clamp<int64_t>(now + step, 1, kFnbQuantityMax));
}

std::wstring fnbItemCategory(const TvFnbItem& item) {
    return item.kategori.empty() ? std::wstring(kOtherCategory) : item.kategori;
}

std::vector<std::wstring> fnbCategoryList(const std::vector<TvFnbItem>& items) {
    std::vector<std::wstring> out;
    for (const TvFnbItem& item : items) {
        std::wstring c = fnbItemCategory(item);
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(std::move(c));
    }
    // Sorted by character code, so capitals come before small letters, and the name given to
    // uncategorised items takes its place among the others.
    std::sort(out.begin(), out.end());
    return out;
}

// An empty category or an empty search lets everything through. The result points into `items`, so
// it must not be kept across a change of that vector.
std::vector<const TvFnbItem*> fnbFilter(const std::vector<TvFnbItem>& items, const std::wstring& category,
                                        const std::wstring& search) {
    const std::wstring q = toLowerW(search);
    std::vector<const TvFnbItem*> out;
    for (const TvFnbItem& item : items) {
        const std::wstring c = fnbItemCategory(item);
        if (!category.empty() && c != category) continue;
        // The search looks at the displayed category, so "lain" also finds items that have no
        // category of their own.
        if (!q.empty() && toLowerW(item.nama_barang).find(q) == std::wstring::npos &&
            toLowerW(c).find(q) == std::wstring::npos)
            continue;
        out.push_back(&item);
    }
    return out;
}

bool fnbStockHealthy(const TvFnbItem& item) {
    // With a minimum of 10, a stock of 10 counts as low and 11 as healthy. Items without a minimum
    // need more than 5.
    return item.stok_minimum < 1 ? item.stok > 5 : item.stok > item.stok_minimum;
}

// Drawing, scroll limits and the footer count all go through this filter, so they agree on what is
// listed. It is rebuilt on each call and points into fnbItems.
std::vector<const TvFnbItem*> TvScreen::fnbShownItems() const { return fnbFilter(fnbItems, fnbCategory, fnbSearch.text); }

namespace {

// The largest scroll offset of the grid for the current filter at this window size.
float fnbMaxOffset(const TvScreen& s, float sw, float sh) {
    // Uses the fully open layout, so the limit does not depend on how far the opening animation
    // has come.
    const FnbDialogLayout l = fnbDialogLayout(sw, sh, 1);
    return std::max(0.0f, fnbContentHeight(s.fnbShownItems().size(), l.columns) - l.gridView.h);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Open and close
// ---------------------------------------------------------------------------------------

void TvScreen::resetBillDialogs(UnitDialogKind type) {
    // Replacing the whole input clears its text and caret together. The search takes the focus
    // only for the F&B dialog; the quantity field is not reset here.
    fnbSearch = TextInput();
    fnbSearch.focused = type == UnitDialogKind::AddFnb;
    fnbCategory.clear();
    fnbScroll = fnbScrollShown = 0;
    fnbScrollDrag = false;
    // Dropped so that a press arriving before the first drawn frame cannot hit chips or a
    // scrollbar of an earlier opening.
    fnbChipRects.clear();
    fnbChipValues.clear();
    fnbTrackRect = fnbThumbRect = Rect();
}

// Ends typing and dragging only. Search text, category and scroll position stay until
// resetBillDialogs clears them.
void TvScreen::endBillDialogs() {
    fnbSearch.focused = false;
    fnbScrollDrag = false;
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

void TvScreen::drawFnbDialog(App&, Renderer& r, float dt) {
    const float e = dialogAnim.eased();
    const FnbDialogLayout l = fnbDialogLayout(r.width(), r.height(), e);
    const Rect& pn = l.panel;
    const Color em = Palette::emerald();
    const TvUnit* unit = findUnit(dialogUnitId);
    // Rebuilt on each frame as a pair: entry i of both vectors belongs to the same card, and
    // pressFnbDialog looks the item up that way.
    dialogRowRects.clear();
    dialogRowIds.clear();

    // The scroll of this frame, against the filter as it stands now.
    const std::vector<const TvFnbItem*> shown = fnbShownItems();
    const float content = fnbContentHeight(shown.size(), l.columns);
    fnbScrollMax = std::max(0.0f, content - l.gridView.h);
    // A narrower filter may have shortened the list since the last frame, so the target is pulled
    // back into range before the shown offset follows it.
    fnbScroll = clampf(fnbScroll, 0, fnbScrollMax);
    if (fnbScrollDrag) {
        fnbScrollShown = fnbScroll;
    } else {
        // Closes a part of the remaining distance per frame, about 27% at 60 frames a second. The
        // cap of 1 prevents overshooting after a frame longer than 1/16 s, and the snap below ends
        // the approach.
        fnbScrollShown += (fnbScroll - fnbScrollShown) * std::min(1.0f, 16 * dt);
        if (std::fabs(fnbScroll - fnbScrollShown) < 0.5f) fnbScrollShown = fnbScroll;
    }

    drawDialogFrame(r, pn, e, em, 0.4f, 1.2f);
    r.fillRoundRect(l.iconBox, 9, withAlpha(em, 0.16f));
    r.drawIcon(IconBurger, l.iconBox.inset(8), em, 1.7f);
    const float tx = l.iconBox.right() + 12;
    r.drawText(titleForUnit(L"Tambah F&B ke Tagihan", unit), Rect(tx, pn.y + 15, pn.w - 140, 22),
               TextStyle(14.5f, 800), Palette::text());
    r.drawText(L"Cari menu, atur jumlah, lalu klik kartu untuk menambahkan ke tagihan TV.",
               Rect(tx, pn.y + 37, pn.w - 140, 16), TextStyle(9.8f, 500), Palette::textMuted());
    r.fillRoundRect(l.closeButton, 7, white(0.05f));
    r.drawText(L"\u2715", l.closeButton, TextStyle(14, 700, true), Palette::textMuted());

    // Search and quantity.
    drawTextField(r, l.searchField, fnbSearch, IconSearch, L"Cari menu F&B (nama atau kategori)\u2026", dt);
    const Rect& q = l.qtyBox;
    r.fillRoundRect(q, 8, white(0.035f));
    r.strokeRoundRect(q, 8, fnbQtyInput.focused ? withAlpha(em, 0.6f) : Palette::border(), 1);
    r.fillRoundRect(l.minusButton, 7, white(0.06f));
    r.drawText(L"\u2212", l.minusButton, TextStyle(16, 800, true), Palette::text());
    r.fillRoundRect(l.plusButton, 7, withAlpha(em, 0.22f));
    r.drawText(L"+", l.plusButton, TextStyle(16, 800, true), em);
    const Rect middle(l.minusButton.right(), q.y, l.plusButton.x - l.minusButton.right(), 0);
    r.drawText(L"JUMLAH", Rect(middle.x, q.y + 6, middle.w, 12), TextStyle(8.4f, 600, true), Palette::textMuted());
    // An empty field is displayed as 1 while its text stays empty.
    std::wstring qty = fnbQtyInput.text.empty() ? std::wstring(L"1") : fnbQtyInput.text;
    if (fnbQtyInput.focused && std::fmod(r.timeSeconds(), 1.0f) < 0.55f) qty += L"|";
    r.drawText(qty, Rect(middle.x, q.y + 18, middle.w, 24), TextStyle(15, 800, true), Palette::text());

    // Category chips: "Semua", then every category, as far as they fit.
    fnbCategories = fnbCategoryList(fnbItems);
    std::vector<std::wstring> labels{chipLabel(L"Semua", fnbItems.size())};
    // Runs parallel to `labels`; the empty value of the first chip is what fnbFilter takes as "no
    // category filter". The counts cover the whole menu and ignore the search.
    std::vector<std::wstring> values{L""};
    for (const std::wstring& c : fnbCategories) {
        size_t n = 0;
        for (const TvFnbItem& item : fnbItems)
            if (fnbItemCategory(item) == c) ++n;
        labels.push_back(chipLabel(c, n));
        values.push_back(c);
    }
    std::vector<float> widths;
    for (const std::wstring& label : labels) widths.push_back(r.textWidth(label, kChipText));
    fnbChipRects = fnbChipRow(widths, pn.x + 20, l.chipsY, l.chipsRight);
    // Cut to the chips that fitted, so a chip's index finds its value here and in pressFnbDialog.
    fnbChipValues.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(fnbChipRects.size()));
    for (size_t i = 0; i < fnbChipRects.size(); ++i) {
        const Rect& chip = fnbChipRects[i];
        const bool on = fnbChipValues[i] == fnbCategory;
        r.fillRoundRect(chip, 14, on ? withAlpha(em, 0.22f) : white(0.04f));
        r.strokeRoundRect(chip, 14, on ? withAlpha(em, 0.6f) : Palette::border(), 1);
        r.drawText(labels[i], chip, TextStyle(9.8f, 700, true), on ? em : withAlpha(Palette::text(), 0.8f));
    }

    // The grid.
    const Rect& view = l.gridView;
    if (shown.empty()) {
        // Loading takes precedence over an empty menu, and both over a filter that matches
        // nothing.
        std::wstring note = L"Menu tidak ditemukan. Coba kata kunci lain.";
        if (fnbRequest) note = L"Memuat menu F&B\u2026";
        else if (fnbItems.empty()) note = L"Tidak ada menu F&B dengan stok tersedia.";
        r.drawText(note, Rect(pn.x + 20, view.y + 40, pn.w - 40, 24), TextStyle(11.5f, 600, true),
                   Palette::textMuted());
    }
    r.pushClip(l.gridClip);
    for (size_t k = 0; k < shown.size(); ++k) {
        const Rect card = l.card(k, fnbScrollShown);
        if (card.bottom() < view.y || card.y > view.bottom()) continue;
        const TvFnbItem& item = *shown[k];
        const Rect hit = fnbPressablePart(card, view);
        // hoverRow counts pressable cards, not menu items. The size before the push below is the
        // index this card is about to get, so the test has to come first: after scrolling, card k
        // = 6 may well be entry 0.
        const bool hot = !hit.isEmpty() && hoverRow == static_cast<int>(dialogRowRects.size());
        if (!hit.isEmpty()) {
            dialogRowRects.push_back(hit);
            dialogRowIds.push_back(item.id);
        }
        r.fillRoundRect(card, 10, hot ? withAlpha(em, 0.14f) : Palette::panel());
        r.strokeRoundRect(card, 10, hot ? withAlpha(em, 0.55f) : Palette::border(), 1);
        const Rect box(card.x + 12, card.y + 12, 34, 34);
        r.fillRoundRect(box, 8, withAlpha(em, 0.12f));
        r.drawIcon(IconBurger, box.inset(8), em, 1.6f);
        const float nx = box.right() + 10, nw = card.right() - 12 - nx;
        const TextStyle nameStyle(11.2f, 800);
        r.drawText(r.fitText(item.nama_barang, nameStyle, nw), Rect(nx, card.y + 11, nw, 18), nameStyle, Palette::text());
        r.drawText(fnbItemCategory(item), Rect(nx, card.y + 30, nw, 14), TextStyle(9, 500), Palette::textMuted());
        r.drawText(formatRupiah(item.harga_jual), Rect(card.x + 12, card.bottom() - 30, card.w * 0.55f, 20),
                   TextStyle(12.5f, 800), em);
        const std::wstring stock = L"Stok " + std::to_wstring(item.stok);
        const TextStyle stockText(8.6f, 700, true);
        const float bw = r.textWidth(stock, stockText) + 16;
        const Rect badge(card.right() - 12 - bw, card.bottom() - 22 - 6, bw, 18);
        const Color stockColour = fnbStockHealthy(item) ? Palette::green() : Palette::amber();
        r.fillRoundRect(badge, 9, withAlpha(stockColour, 0.14f));
        r.drawText(stock, badge, stockText, stockColour);
        if (hot)
            r.drawText(L"+ Tambah", Rect(card.right() - 112, card.y + 11, 100, 16), TextStyle(9, 800, false, true), em);
    }
    r.popClip();

    // The shadow grows with the distance from the edge: 15 px scrolled gives half strength, 30 px
    // or more the full one.
    if (fnbScrollShown > 1)
        drawScrollShadow(r, view, rgb(0x0D0E14), view.y, true, std::min(1.0f, fnbScrollShown / 30));
    if (fnbScrollShown < fnbScrollMax - 1)
        drawScrollShadow(r, view, rgb(0x0D0E14), view.bottom(), false,
                         std::min(1.0f, (fnbScrollMax - fnbScrollShown) / 30));

    const FnbScrollbar bar = fnbScrollbar(l, content, fnbScrollShown, fnbScrollMax);
    // Kept for dragFnbScroll, which needs the track and thumb heights to turn pointer movement
    // into scrolling.
    fnbTrackRect = bar.track;
    fnbThumbRect = bar.thumb;
    if (bar.shown) {
        r.fillRoundRect(bar.track, 3, white(0.05f));
        r.fillRoundRect(bar.thumb, 3, fnbScrollDrag ? withAlpha(em, 0.85f) : white(0.28f));
    }

    // Footer.
    r.fillRect(Rect(pn.x, pn.bottom() - 48, pn.w, 1), Palette::border());
    r.drawText(L"Menampilkan " + std::to_wstring(shown.size()) + L" dari " + std::to_wstring(fnbItems.size()) +
                   L" menu  \u2022  Esc = tutup  \u2022  \u2191\u2193 = gulir",
               Rect(pn.x + 20, pn.bottom() - 40, pn.w - 40, 16), TextStyle(9.2f, 500), Palette::textDim());
}

// ---------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------

void TvScreen::pressFnbDialog(App& app, Vec2 p) {
    // Tests the targets in order and returns at the first hit. Closing by a press outside the
    // panel comes last; a press on an empty part of the panel does nothing.
    const float sw = app.renderer.width(), sh = app.renderer.height();
    const FnbDialogLayout l = fnbDialogLayout(sw, sh, dialogAnim.eased());
    if (l.closeButton.contains(p)) {
        closeDialogs();
        return;
    }
    // Both buttons lie inside the quantity box, so they must be tested before it; otherwise a
    // press on them would only move the focus.
    if (l.minusButton.contains(p) || l.plusButton.contains(p)) {
        const int32_t q = fnbSteppedQuantity(fnbQtyInput.text, l.plusButton.contains(p) ? 1 : -1);
        fnbQtyInput.text = std::to_wstring(q);
        // The text may have become shorter, as from "10" to "9", which would leave the old caret
        // behind its end.
        fnbQtyInput.caret = fnbQtyInput.text.size();
        return;
    }
    if (l.qtyBox.contains(p)) {
        fnbQtyInput.focused = true;
        fnbSearch.focused = false;
        return;
    }
    if (l.searchField.contains(p)) {
        fnbSearch.focused = true;
        fnbSearch.caret = fnbSearch.text.size();
        fnbQtyInput.focused = false;
        return;
    }
    for (size_t i = 0; i < fnbChipRects.size() && i < fnbChipValues.size(); ++i) {
        if (!fnbChipRects[i].contains(p)) continue;
        fnbCategory = fnbChipValues[i];
        // Only the target moves to the top; the shown offset glides there over the next frames.
        fnbScroll = 0;
        return;
    }
    // The scrollbar as it stands for the current filter (the drawn one may be a frame old).
    const float maxOffset = fnbMaxOffset(*this, sw, sh);
    const FnbScrollbar bar =
        fnbScrollbar(l, fnbContentHeight(fnbShownItems().size(), l.columns), fnbScrollShown, maxOffset);
    // Widened by 6 px on either side, which makes the 6 px track an 18 px target.
    if (bar.shown && Rect(bar.track.x - 6, bar.track.y, bar.track.w + 12, bar.track.h).contains(p)) {
        if (!bar.thumb.contains(p)) {
            // A press beside the thumb centres the thumb on the pointer. With a track of 412, a
            // thumb of 206 and a maximum of 416, a press 150 below the track's top gives (150 -
            // 103) / 206, about 0.23, thus an offset near 95.
            const float along = (p.y - bar.track.y - bar.thumb.h / 2) / std::max(1.0f, bar.track.h - bar.thumb.h);
            fnbScroll = clamp01(along) * maxOffset;
        }
        // Set for a press on the thumb and beside it alike, so a jump can go straight on as a
        // drag. The starting offset is stored after the jump.
        fnbScrollDrag = true;
        fnbDragPressY = p.y;
        fnbDragFromScroll = fnbScroll;
        return;
    }
    if (l.gridView.contains(p)) {
        // These are the cards of the last drawn frame. The lookup goes by item id, so the press
        // adds the item that was seen there even if the filter has changed since.
        for (size_t i = 0; i < dialogRowRects.size() && i < dialogRowIds.size(); ++i) {
            if (!dialogRowRects[i].contains(p)) continue;
            tambahFnb(app, dialogUnitId, dialogRowIds[i]);
            return;
        }
        return;
    }
    if (!l.panel.contains(p)) closeDialogs();
}

// Returns true when the movement belongs to a running scrollbar drag, and false when there is none
// or another dialog is up.
bool TvScreen::dragFnbScroll(Vec2 p) {
    if (!fnbScrollDrag || dialogType != static_cast<int>(UnitDialogKind::AddFnb)) return false;
    const float travel = std::max(1.0f, fnbTrackRect.h - fnbThumbRect.h);
    // Measured from the press point rather than added up move by move, so the thumb does not drift
    // from the pointer after hitting an end. With 206 px of travel and a maximum of 416, moving 50
    // px scrolls by about 101.
    fnbScroll = clampf((p.y - fnbDragPressY) / travel * fnbScrollMax + fnbDragFromScroll, 0, fnbScrollMax);
    setHandCursor(true);
    return true;
}

// ---------------------------------------------------------------------------------------
// Keys, characters, wheel
// ---------------------------------------------------------------------------------------

void TvScreen::fnbDialogKey(App& app, int virtualKey, bool ctrl, bool) {
    const float sw = app.renderer.width(), sh = app.renderer.height();
    const float maxOffset = fnbMaxOffset(*this, sw, sh);
    // Less than a full view, so a page step leaves some of the previous cards in sight.
    const float page = fnbDialogLayout(sw, sh, 1).gridView.h - 60;
    // Changes the target only; drawFnbDialog eases the shown offset towards it.
    const auto scrollBy = [&](float d) { fnbScroll = clampf(fnbScroll + d, 0, maxOffset); };
    switch (virtualKey) {
    case kVkTab: {
        // Swaps the focus between the two fields; if neither has it, the search gets it.
        const bool searchHad = fnbSearch.focused;
        fnbQtyInput.focused = searchHad;
        fnbSearch.focused = !searchHad;
        return;
    }
    // Scroll keys are taken before the fields see them, so they work whichever field has the
    // focus.
    case kVkDown: scrollBy(kFnbRowPitch); return;
    case kVkUp: scrollBy(-kFnbRowPitch); return;
    case kVkNext: scrollBy(page); return;
    case kVkPrior: scrollBy(-page); return;
    default: break;
    }
    if (fnbQtyInput.focused) {
        // A paste is taken whole or not at all: "12,5" or "1.000" must not turn into 125 or
        // 1000 by losing its separators, and nothing past the plus button's reach gets in.
        const std::wstring before = fnbQtyInput.text;
        // The caret is saved with the text because onKey may move both, and a refused change has
        // to restore them together.
        const size_t caretBefore = fnbQtyInput.caret;
        fnbQtyInput.onKey(virtualKey, ctrl);
        const std::wstring refusal = fnbQtyTypingRefusal(fnbQtyInput.text);
        if (!refusal.empty()) {
            fnbQtyInput.text = before;
            fnbQtyInput.caret = caretBefore;
            app.toast(refusal, true);
        }
    } else if (fnbSearch.focused) {
        fnbSearch.onKey(virtualKey, ctrl);
        // Runs for every key passed to the search, so even moving its caret brings the list back
        // to the top.
        fnbScroll = 0;
    }
}

// Hands a refusal back to the caller instead of showing a toast itself, unlike fnbDialogKey.
// Control characters are dropped here.
std::wstring TvScreen::fnbDialogChar(wchar_t ch) {
    if (ch < 32) return {};
    if (fnbQtyInput.focused) {
        // Other characters are ignored without a message, so typing a digit that makes the
        // quantity too large is the usual refusal.
        if (ch < L'0' || ch > L'9') return {};
        // The digit is tried on a copy, so a refused one leaves the field's text and caret
        // untouched.
        TextInput next = fnbQtyInput;
        next.insertChar(ch);
        std::wstring refusal = fnbQtyTypingRefusal(next.text);
        if (refusal.empty()) fnbQtyInput = std::move(next);
        return refusal;
    }
    if (fnbSearch.focused) {
        fnbSearch.insertChar(ch);
        fnbScroll = 0;
    }
    return {};
}

void TvScreen::fnbDialogWheel(App& app, float delta) {
    const float maxOffset = fnbMaxOffset(*this, app.renderer.width(), app.renderer.height());
    // A positive delta moves further down the list. The limit is worked out from the current
    // filter, not taken from the last drawn frame.
    fnbScroll = clampf(fnbScroll + 0.9f * delta, 0, maxOffset);
}
