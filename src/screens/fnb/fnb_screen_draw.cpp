// FnbScreen drawing of the page: summary cards, header row (search, category chips, kitchen
// toggle, "Tambah Menu", refresh), the sort row with the count and "Generate QR Menu", the
// error banner, and the list area with the catalogue or the kitchen queue. Every hit area the
// input handlers test is recorded here, frame by frame; the forms and the QR modal follow in
// fnb_screen_draw_forms.cpp.
//
// Index
//   draw ............... page order, list clip, scroll clamp, the two layers on top
//   drawStatCards ...... four summary cards
//   drawHeader ......... search, chips, toggle, buttons, sort row, count
//   drawCatalogue ...... skeletons, empty state, item rows with their five buttons
//   drawKitchen ........ three stage columns of order cards
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/format.h"
#include "screens/fnb/fnb_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

void drawStatCard4(Renderer& r, const Rect& card, IconId icon, Color colour, const std::wstring& title,
                   const std::wstring& value, const std::wstring& sub) {
    const float middle = card.centerY();
    r.fillRoundRect(card, 6, Palette::panel());
    r.strokeRoundRect(card, 6, withAlpha(colour, 0.24f), 1);
    r.pushClip(card);
    r.fillRect(Rect(card.x, card.y, card.w, 2), withAlpha(colour, 0.8f));
    r.glowCircle(Vec2(card.right() - 22, middle), 48, withAlpha(colour, 0.1f), 0);
    r.drawIcon(icon, Rect(card.right() - 48, middle - 18, 36, 36), withAlpha(colour, 0.15f), 1.7f);
    const Rect tile(card.x + 12, middle - 16, 32, 32);
    r.fillRoundRect(tile, 5, withAlpha(colour, 0.15f));
    r.strokeRoundRect(tile, 5, withAlpha(colour, 0.34f), 1);
    r.drawIcon(icon, Rect(card.x + 19, middle - 9, 18, 18), withAlpha(colour, 0.96f), 1.65f);
    const float x = card.x + 54;
    r.drawText(title, Rect(x, card.y + 11, card.w - 60, 14), TextStyle(9.5f, 600), withAlpha(Palette::textMuted(), 0.9f));
    r.drawText(value, Rect(x, card.y + 26, card.w - 58, 22), TextStyle(15.5f, 800), Palette::text());
    r.drawText(sub, Rect(x, card.y + 49, card.w - 58, 13), TextStyle(9, 600), withAlpha(colour, 0.88f));
    r.popClip();
}

// A small button of a row: fill and stroke in one colour, label or icon centred.
void rowButton(Renderer& r, const Rect& b, Color colour, float fill, float stroke) {
    r.fillRoundRect(b, 5, withAlpha(colour, fill));
    r.strokeRoundRect(b, 5, withAlpha(colour, stroke), 1);
}

struct KitchenColumn {
    const wchar_t* title;
    Color colour;
    const wchar_t* button;
};

} // namespace

void FnbScreen::draw(App& app, Renderer& r, float dt) {
    Rect c = app.contentRect();
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float H = r.height();
    r.fillRect(c, Palette::background());

    drawStatCards(app, r, c);
    const std::vector<const FnbItem*> shown = visibleItems();
    drawHeader(app, r, c, dt, shown.size());

    float L = c.y + 86 + 40 + 32;
    if (!data.errorText.empty()) {
        drawErrorBanner(r, Rect(c.x, L, c.w, 38), data.errorText);
        L += 46;
    }
    const float V = H - L - 14;
    r.pushClip(Rect(c.x - 8, L, c.w + 16, std::max(0.0f, H - L)));
    rowActions.clear();
    if (kitchenOpen)
        drawKitchen(r, c, L);
    else
        drawCatalogue(r, c, L, shown);
    scrollTarget = std::clamp(scrollTarget, 0.0f, std::max(0.0f, contentHeight - V));
    r.popClip();

    if (forms.isOpen()) drawForm(r, dt);
    if (qr.qrModalOpen) drawQrModal(app, r);
}

void FnbScreen::drawStatCards(App&, Renderer& r, const Rect& c) {
    const float w = (c.w - 36) / 4;
    const FnbCategoryCounts counts = fnbCategoryCounts(data);
    const int warnings = data.lowStockCount + data.outOfStockCount;
    auto at = [&](int i) { return Rect(c.x + float(i) * (w + 12), c.y, w, 74); };
    drawStatCard4(r, at(0), IconBurger, Palette::emerald(), L"Total Menu F&B",
                  std::to_wstring(data.items.size()) + L" Varian",
                  std::to_wstring(counts.makanan) + L" Makanan \u2022 " + std::to_wstring(counts.minuman) + L" Minuman");
    drawStatCard4(r, at(1), IconBox, Palette::green(), L"Total Stok Fisik", formatInt(data.totalStock) + L" Porsi",
                  L"Siap dijual di kasir / TV");
    drawStatCard4(r, at(2), IconMoney, Palette::accentLight(), L"Nilai Persediaan (Modal)",
                  formatRupiah(data.stockValue), L"Potensi Jual: " + formatRupiah(data.salesPotential));
    drawStatCard4(r, at(3), IconWarning, warnings >= 1 ? Palette::amber() : Palette::emerald(),
                  L"Status Peringatan Stok",
                  std::to_wstring(data.lowStockCount) + L" Tipis \u2022 " + std::to_wstring(data.outOfStockCount) +
                      L" Habis",
                  warnings > 0 ? L"Klik chip Stok Tipis untuk restock" : L"Semua stok aman terkendali");
}

void FnbScreen::drawHeader(App& app, Renderer& r, const Rect& c, float dt, size_t visibleCount) {
    const float y0 = c.y + 86;

    // Refresh, "Tambah Menu" and the kitchen toggle, from the right.
    hits.refresh = Rect(c.right() - 34, y0, 34, 34);
    drawRefreshButton(r, hits.refresh, anims.refresh, Palette::text());

    hits.tambah = Rect(hits.refresh.x - 8 - 118, y0, 118, 34);
    {
        const Rect& b = hits.tambah;
        const float h = anims.tambah.hover.value;
        r.fillRoundRect(b, 5, withAlpha(Palette::accent(), 0.14f + 0.1f * h));
        r.strokeRoundRect(b, 5, withAlpha(Palette::accent(), 0.38f + 0.24f * h), 1);
        const Color plus = withAlpha(Palette::accentLight(), 0.95f);
        r.fillRect(Rect(b.x + 12, b.centerY() - 1, 8, 2), plus);
        r.fillRect(Rect(b.x + 15, b.centerY() - 4, 2, 8), plus);
        r.drawText(L"Tambah Menu", Rect(b.x + 25, y0, b.w - 28, 34), TextStyle(10.5f, 700),
                   withAlpha(Palette::text(), 0.96f));
    }

    hits.kitchen = Rect(hits.tambah.x - 8 - 138, y0, 138, 34);
    {
        const Rect& b = hits.kitchen;
        const float h = anims.kitchen.hover.value;
        const int n = std::max<int>(app.newFnbOrderCount(), int(data.qrOrders.size()));
        const bool pulsing = !kitchenOpen && n > 0;
        const float p = pulsing ? 0.5f + 0.5f * std::sin(6.5f * r.timeSeconds()) : 0.0f;
        Color colour = kitchenOpen ? Palette::amber()
                       : pulsing   ? lerpColor(Palette::amber(), Palette::red(), p)
                                   : Palette::emerald();
        const float fill = (kitchenOpen ? 0.24f : pulsing ? 0.16f + 0.14f * p : 0.12f) + 0.08f * h;
        const float stroke = (kitchenOpen ? 0.65f : pulsing ? 0.45f + 0.45f * p : 0.35f) + 0.2f * h;
        r.fillRoundRect(b, 5, withAlpha(colour, fill));
        r.strokeRoundRect(b, 5, withAlpha(colour, stroke), 1);
        if (kitchenOpen)
            r.drawText(L"\u2190 Kembali Katalog", b, TextStyle(10, 800, true), white(1));
        else
            r.drawText(L"Antrean Dapur (" + std::to_wstring(n) + L")", b, TextStyle(10, 800, true), colour);
    }

    // Search field.
    hits.search = Rect(c.x, y0, std::clamp(0.24f * c.w, 170.0f, 260.0f), 34);
    {
        const Rect& s = hits.search;
        search.focusAnim.target = search.focused ? 1.0f : 0.0f;
        search.focusAnim.step(dt);
        const float f = clamp01(search.focusAnim.value);
        r.fillRoundRect(s, 5, lerpColor(white(0.03f), white(0.055f), f));
        r.strokeRoundRect(s, 5, lerpColor(Palette::border(), withAlpha(Palette::emerald(), 0.75f), f), 1);
        r.drawIcon(IconSearch, Rect(s.x + 10, s.centerY() - 7, 14, 14), withAlpha(Palette::emerald(), 0.9f), 1.6f);
        const Rect textBox(s.x + 30, y0, s.w - 38, 34);
        r.pushClip(textBox);
        if (!search.text.empty() || search.focused)
            r.drawText(search.text, textBox, TextStyle(11, 500), Palette::text());
        else
            r.drawText(L"Cari menu atau kategori...", textBox, TextStyle(11, 500),
                       withAlpha(Palette::textMuted(), 0.75f));
        r.popClip();
        if (search.focused) {
            search.blinkTime += dt;
            if (std::fmod(search.blinkTime, 1.0f) < 0.55f) {
                const size_t caret = std::min(search.caret, search.text.size());
                const float before = r.textWidth(search.text.substr(0, caret), TextStyle(11, 500));
                const float x = std::min(s.x + 30 + before, s.right() - 8);
                r.fillRect(Rect(x, y0 + 9, 1.5f, 16), Palette::emerald());
            }
        }
    }

    // Category chips; one that would reach the toggle is skipped and the next tried in its place.
    {
        const FnbCategoryCounts counts = fnbCategoryCounts(data);
        const Color colours[kFnbCategoryCount] = {Palette::accent(),      Palette::emerald(), Palette::emerald(),
                                                  Palette::accentLight(), Palette::amber(),   Palette::red()};
        float x = hits.search.right() + 10;
        for (int i = 0; i < kFnbCategoryCount; ++i) {
            const std::wstring label = fnbCategoryChipLabel(i, counts);
            const float w = r.textWidth(label, TextStyle(10.2f, 700)) + 20;
            if (x + w > hits.kitchen.x - 8) {
                hits.categories[size_t(i)] = Rect();
                continue;
            }
            hits.categories[size_t(i)] = Rect(x, y0 + 3, w, 28);
            drawChip(r, hits.categories[size_t(i)], label, i == categoryFilter, anims.categories[size_t(i)], colours[i]);
            x += w + 5;
        }
    }

    // Second row: sort chips, "Generate QR Menu", the count.
    const float y1 = y0 + 40;
    r.drawText(L"Urutkan:", Rect(c.x, y1 + 4, 54, 20), TextStyle(9.8f, 600), Palette::textMuted());
    float x = c.x + 56;
    for (int i = 0; i < kFnbSortCount; ++i) {
        const float w = r.textWidth(kFnbSortLabels[i], TextStyle(10.2f, 700)) + 20;
        hits.sorts[size_t(i)] = Rect(x, y1, w, 24);
        drawChip(r, hits.sorts[size_t(i)], kFnbSortLabels[i], i == sortMode, anims.sorts[size_t(i)], Palette::emerald());
        x += w + 6;
    }
    hits.generateQr = Rect(c.right() - 158, y1 - 2, 158, 28);
    {
        const Rect& b = hits.generateQr;
        const float h = anims.generateQr.hover.value;
        r.fillRoundRect(b, 5, withAlpha(Palette::emerald(), 0.14f + 0.12f * h));
        r.strokeRoundRect(b, 5, withAlpha(Palette::emerald(), 0.42f + 0.28f * h), 1);
        r.drawIcon(IconTag, Rect(b.x + 10, b.centerY() - 6.5f, 13, 13), Palette::emerald(), 1.6f);
        r.drawText(L"Generate QR Menu", Rect(b.x + 27, b.y, b.w - 32, 28), TextStyle(10, 800), Palette::emerald());
    }
    r.drawText(L"Menampilkan " + std::to_wstring(visibleCount) + L" dari " + std::to_wstring(data.items.size()) +
                   L" menu",
               Rect(hits.generateQr.x - 14 - 220, y1 + 4, 220, 18), TextStyle(10, 600, false, true),
               Palette::textMuted());
}

void FnbScreen::drawCatalogue(Renderer& r, const Rect& c, float L, const std::vector<const FnbItem*>& shown) {
    const float LH = shown.empty() ? 210.0f : 66.0f * float(shown.size()) + 16;
    drawCard(r, Rect(c.x, L - scroll, c.w, LH), 6, Palette::panel());
    contentHeight = LH;
    if (shown.empty()) {
        if (data.loading) {
            for (int i = 0; i < 5; ++i)
                drawSkeleton(r, Rect(c.x + 10, L + 12 + 66.0f * float(i), c.w - 20, 56), 6, shimmerTime);
        } else {
            drawEmptyState(r, Rect(c.x, L, c.w, 210), IconBurger, L"Tidak ada menu F&B yang cocok",
                           L"Ubah filter kategori/pencarian atau klik \"Tambah Menu\".");
        }
        return;
    }
    const float bandBottom = r.height();
    for (size_t i = 0; i < shown.size(); ++i) {
        const FnbItem& item = *shown[i];
        const Rect row(c.x + 8, L - scroll + 8 + 66.0f * float(i), c.w - 16, 62);
        const float middle = row.centerY();
        const bool inView = row.bottom() >= L && row.y <= bandBottom;
        const Color K = fnbSnackColoured(item) ? Palette::accentLight() : Palette::emerald();
        const Color S = item.stok <= 0 ? Palette::red() : fnbItemLowStock(item) ? Palette::amber() : Palette::green();

        // Buttons from the right; recorded for every row, drawn only for the rows in view.
        const Rect del(row.right() - 44, middle - 13, 28, 26);
        const Rect opname(del.x - 58, middle - 13, 52, 26);
        const Rect stok(opname.x - 58, middle - 13, 52, 26);
        const Rect jual(stok.x - 54, middle - 13, 48, 26);
        const Rect edit(jual.x - 34, middle - 13, 28, 26);
        const size_t first = rowActions.size();
        // Each keeps only the part the list's clip shows: one under the header is never hit.
        rowActions.push_back({r.hitRect(del), FnbRowDelete, item.id});
        rowActions.push_back({r.hitRect(opname), FnbRowStockCount, item.id});
        rowActions.push_back({r.hitRect(stok), FnbRowStockIn, item.id});
        rowActions.push_back({r.hitRect(jual), FnbRowSell, item.id});
        rowActions.push_back({r.hitRect(edit), FnbRowEdit, item.id});
        if (!inView) continue;
        auto hovered = [&](size_t k) { return hoveredAction == int(first + k); };

        if (i % 2 == 1) r.fillRoundRect(row, 5, white(0.022f));
        const Rect tile(row.x + 12, middle - 18, 36, 36);
        r.fillRoundRect(tile, 5, withAlpha(K, 0.14f));
        r.strokeRoundRect(tile, 5, withAlpha(K, 0.32f), 1);
        r.drawIcon(IconBurger, tile.inset(8.5f), withAlpha(K, 0.96f), 1.7f);

        const TextStyle nameStyle(12.5f, 800);
        const std::wstring name = r.fitText(item.nama_barang, nameStyle, 0.36f * row.w);
        const float nameWidth = std::min(r.textWidth(name, nameStyle), 0.36f * row.w);
        r.drawText(name, Rect(tile.right() + 12, row.y + 10, 0.36f * row.w, 18), nameStyle, Palette::text());
        const std::wstring category = item.kategori.empty() ? std::wstring(L"Umum") : item.kategori;
        const Rect badge(tile.right() + 18 + nameWidth, row.y + 10, r.textWidth(category, TextStyle(8.8f, 700)) + 14, 17);
        if (badge.right() < row.x + 0.48f * row.w) {
            r.fillRoundRect(badge, 4, withAlpha(K, 0.14f));
            r.strokeRoundRect(badge, 4, withAlpha(K, 0.3f), 1);
            r.drawText(category, badge, TextStyle(8.8f, 700, true), withAlpha(K, 0.95f));
        }
        r.drawText(fnbPriceLine(item), Rect(tile.right() + 12, row.y + 32, 0.48f * row.w, 16), TextStyle(10, 500),
                   withAlpha(Palette::textMuted(), 0.9f));

        const bool armed = data.pendingDeleteId == item.id && data.pendingDeleteTimer > 0;
        const bool delHot = hovered(0) || armed;
        rowButton(r, del, Palette::red(), delHot ? 0.26f : 0.09f, delHot ? 0.6f : 0.24f);
        r.drawIcon(IconTrash, del.inset(6), withAlpha(Palette::red(), delHot ? 1.0f : 0.82f), 1.5f);
        const TextStyle label(9.2f, 700, true);
        rowButton(r, opname, Palette::emerald(), hovered(1) ? 0.22f : 0.1f, hovered(1) ? 0.55f : 0.3f);
        r.drawText(L"Opname", opname, label, withAlpha(Palette::emerald(), 0.96f));
        rowButton(r, stok, Palette::green(), hovered(2) ? 0.22f : 0.1f, hovered(2) ? 0.55f : 0.3f);
        r.drawText(L"+ Stok", stok, label, withAlpha(Palette::green(), 0.96f));
        rowButton(r, jual, Palette::accent(), hovered(3) ? 0.24f : 0.12f, hovered(3) ? 0.6f : 0.34f);
        r.drawText(L"Jual", jual, label, withAlpha(Palette::accentLight(), 0.98f));
        rowButton(r, edit, Palette::accent(), hovered(4) ? 0.2f : 0.08f, hovered(4) ? 0.48f : 0.22f);
        r.drawIcon(IconPencil, edit.inset(6), withAlpha(Palette::accentLight(), hovered(4) ? 0.98f : 0.8f), 1.5f);

        const std::wstring pillText = fnbStockLabel(item);
        const float pw = std::max(78.0f, r.textWidth(pillText, TextStyle(9.2f, 700)) + 24);
        const Rect pill(edit.x - pw - 14, row.y + 11, pw, 20);
        drawStatusPill(r, pill, pillText, S);
        const Rect bar(pill.x, pill.bottom() + 6, pill.w, 4);
        r.fillRoundRect(bar, 2, white(0.06f));
        if (item.stok > 0) {
            const float q = clamp01(float(item.stok) / float(std::max<int64_t>(25, 4 * int64_t(item.stok_minimum))));
            r.fillRoundRect(Rect(bar.x, bar.y, std::max(6.0f, q * pill.w), 4), 2, withAlpha(S, 0.85f));
        }
    }
}

void FnbScreen::drawKitchen(Renderer& r, const Rect& c, float L) {
    const KitchenColumn columns[3] = {
        {L"1. PESANAN BARU MASUK", Palette::amber(), L"Mulai Masak \u2192"},
        {L"2. SEDANG DISIAPKAN DAPUR", Palette::accent(), L"Siap Antar \u2192"},
        {L"3. SIAP DIANTAR KE UNIT TV", Palette::green(), L"\u2713 Selesai Antar"},
    };
    const float cw = (c.w - 28) / 3;
    float tallest = 0;
    for (int j = 0; j < 3; ++j) {
        const KitchenColumn& col = columns[j];
        const float x = c.x + float(j) * (cw + 14);
        const float y = L - scroll;
        int count = 0;
        for (const QrOrder& o : data.qrOrders)
            if (o.stage == j) ++count;
        const float height = float(std::max(count, 1)) * 102 + 54;
        tallest = std::max(tallest, height);
        drawCard(r, Rect(x, y, cw, height), 6, Palette::panel());
        r.fillRect(Rect(x, y, cw, 2.5f), col.colour);
        r.drawText(col.title, Rect(x + 14, y + 12, cw - 60, 18), TextStyle(10.5f, 800), col.colour);
        drawStatusPill(r, Rect(x + cw - 42, y + 10, 28, 20), std::to_wstring(count), col.colour);
        int k = 0;
        for (const QrOrder& o : data.qrOrders) {
            if (o.stage != j) continue;
            const Rect card(x + 10, y + 42 + 100.0f * float(k), cw - 20, 92);
            ++k;
            const Rect button(card.right() - 116, card.y + 54, 104, 26);
            const bool hovered = hoveredAction == int(rowActions.size());
            rowActions.push_back({r.hitRect(button), FnbRowStage, o.id});
            r.fillRoundRect(card, 6, white(0.028f));
            r.strokeRoundRect(card, 6, withAlpha(col.colour, 0.28f), 1);
            const TextStyle whoStyle(11.5f, 800), itemsStyle(10, 600);
            r.drawText(r.fitText(o.unit + L"  \u2022  " + o.nama_pemesan, whoStyle, card.w - 96),
                       Rect(card.x + 12, card.y + 8, card.w - 96, 16), whoStyle, rgb(0xF3F4F6));
            r.drawText(formatRupiah(o.total_harga), Rect(card.right() - 96, card.y + 8, 84, 16),
                       TextStyle(10.5f, 800, false, true), col.colour);
            r.drawText(r.fitText(o.items, itemsStyle, card.w - 24), Rect(card.x + 12, card.y + 29, card.w - 24, 16),
                       itemsStyle, rgb(0xF3F4F6, 0.92f));
            r.drawText(o.time, Rect(card.x + 12, card.y + 58, card.w - 130, 16), TextStyle(9, 500), rgb(0x8B8D94, 0.85f));
            rowButton(r, button, col.colour, hovered ? 0.26f : 0.14f, hovered ? 0.65f : 0.36f);
            r.drawText(col.button, button, TextStyle(9.2f, 800, true), col.colour);
        }
        if (count == 0)
            r.drawText(L"Tidak ada antrean pada tahap ini", Rect(x + 12, y + 66, cw - 24, 20),
                       TextStyle(10, 500, true), withAlpha(Palette::textMuted(), 0.75f));
    }
    contentHeight = std::max(260.0f, tallest);
}
