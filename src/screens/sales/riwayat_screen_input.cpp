// The history page's input: pointer hover and clicks against the rectangles of the last
// frame, keys and characters for the search and date fields, and the wheel for the table.
// While the receipt view is open it takes every click and key; the wheel does nothing.
#include "app/app.h"
#include "platform/input.h"
#include "screens/sales/riwayat_screen.h"
#include "ui/renderer.h"

namespace {

namespace vk = platform::vk;

// A rectangle not laid out (or left out for lack of room) catches nothing.
bool hits(const Rect& r, Vec2 p) { return !r.isEmpty() && r.contains(p); }

bool inDateBoxes(const DateRangeFilter& d, Vec2 p) {
    if (hits(d.fromRect, p) || hits(d.toRect, p) || hits(d.applyRect, p)) return true;
    for (const Rect& preset : d.presetRect)
        if (hits(preset, p)) return true;
    return false;
}

} // namespace

void RiwayatScreen::onMouseMove(App&, Vec2 p) {
    if (receiptOpen) {
        bool over = false;
        for (int i = 0; i < 4; ++i) {
            const bool in = hits(modalButtonRects[i], p);
            modalButtonAnims[i].hover.target = in ? 1.0f : 0.0f;
            over = over || in;
        }
        setHandCursor(over);
        return;
    }
    dateRange.onMouseMove(p);
    bool over = false;
    auto hover = [&](ButtonAnim& anim, const Rect& r) {
        const bool in = hits(r, p);
        anim.hover.target = in ? 1.0f : 0.0f;
        over = over || in;
    };
    for (size_t i = 0; i < typeChipAnims.size(); ++i)
        hover(typeChipAnims[i], i < typeChipRects.size() ? typeChipRects[i] : Rect());
    for (int i = 0; i < 4; ++i) hover(statusChipAnims[i], statusChipRects[i]);
    for (int i = 0; i < 4; ++i) hover(toolbarAnims[i], toolbarRects[i]);
    hoveredAction = -1;
    for (size_t i = 0; i < rowActions.size(); ++i)
        if (hits(rowActions[i].rect, p)) {
            hoveredAction = int32_t(i);
            break;
        }
    // The date row's own controls keep the hand the filter chose for them.
    setHandCursor(over || hoveredAction >= 0 || inDateBoxes(dateRange, p));
}

bool RiwayatScreen::onMouseDown(App& app, Vec2 p) {
    if (receiptOpen) {
        if (hits(modalButtonRects[2], p))
            receiptOpen = false;
        else if (!receiptLoading && hits(modalButtonRects[0], p))
            salinStruk(app);
        else if (!receiptLoading && hits(modalButtonRects[1], p))
            cetakStruk(app);
        else if (!receiptLoading && hits(modalButtonRects[3], p))
            kirimWhatsApp(app);
        return true;
    }

    // The filter focuses a field, applies a range, or (for a click elsewhere) drops its focus.
    const bool inDates = inDateBoxes(dateRange, p);
    const bool apply = dateRange.onMouseDown(p);
    if (inDates) {
        if (apply) terapkanTanggal(app);
        return true;
    }
    search.focused = hits(searchRect, p);
    if (search.focused) return true;

    if (hits(toolbarRects[0], p)) {
        muatRiwayat(app);
        return true;
    }
    if (hits(toolbarRects[1], p)) {
        eksporCsv(app);
        return true;
    }
    for (size_t i = 0; i < typeChipRects.size(); ++i)
        if (hits(typeChipRects[i], p)) {
            typeFilter = int32_t(i);
            scrollTarget = 0;
            return true;
        }
    for (int i = 0; i < 4; ++i)
        if (hits(statusChipRects[i], p)) {
            statusFilter = i;
            scrollTarget = 0;
            return true;
        }
    for (const RowActionHit& hit : rowActions) {
        if (!hits(hit.rect, p)) continue;
        // Copies: the action may change the rows the hit list was drawn from.
        const int64_t id = hit.id;
        const std::wstring jenis = hit.jenis;
        if (hit.kind == RowActionStruk)
            bukaStruk(app, id, jenis);
        else if (hit.kind == RowActionVoid)
            voidTransaksi(app, id, jenis);
        else
            hapusRiwayat(app, id, jenis);
        return true;
    }
    if (hits(toolbarRects[2], p) && page > 1) {
        --page;
        scrollTarget = 0;
        muatRiwayat(app);
        return true;
    }
    if (hits(toolbarRects[3], p) && adaHalamanBerikutnya()) {
        ++page;
        scrollTarget = 0;
        muatRiwayat(app);
        return true;
    }
    return false;
}

void RiwayatScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool) {
    if (!receiptOpen && dateRange.focus >= 0) {
        dateRange.onKeyDown(virtualKey);
        if (virtualKey == vk::Return) terapkanTanggal(app);
        return;
    }
    if (receiptOpen) {
        if (virtualKey == vk::Escape) receiptOpen = false;
        return;
    }
    if (!search.focused) return;
    if (virtualKey == vk::Escape) {
        search.text.clear();
        search.caret = 0;
        search.focused = false;
        return;
    }
    search.onKey(virtualKey, ctrl);
    scrollTarget = 0;
}

void RiwayatScreen::onChar(App&, wchar_t ch) {
    if (receiptOpen) return;
    if (dateRange.focus >= 0) {
        dateRange.onChar(ch);
        return;
    }
    if (!search.focused) return;
    search.insertChar(ch);
    scrollTarget = 0;
}

void RiwayatScreen::onWheel(App&, float delta) {
    if (!receiptOpen) scrollTarget += delta;
}

bool RiwayatScreen::capturesKeyboard() const { return receiptOpen || search.focused || dateRange.focus >= 0; }
