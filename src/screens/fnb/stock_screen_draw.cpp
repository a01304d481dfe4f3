// StockScreen drawing: the header with its refresh and action buttons, the four tab chips,
// the error banner, the list of the chosen tab and the open dialog. Every hit area the input
// handlers test is rebuilt here, frame by frame.
//
// Index
//   draw ............... page order, list band, scroll clamp
//   Header ............. title, refresh, action button, tabs
//   Lists .............. suppliers, purchase orders, low stock, stock count
//   Dialogs ............ frame and buttons, supplier, purchase order, stock count
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "screens/fnb/stock_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

Color whiteAt(float a) { return Color(1, 1, 1, a); }
Color tinted(Color c, float a) { return Color::withAlpha(c, a); }

// Indexed by StockTab: drawHeader compares the position with `tab`, so the order here must follow
// the enum.
const wchar_t* const kTabLabels[4] = {L"Supplier", L"Purchase Order", L"Stok Tipis", L"Stok Opname"};

// The card every list row stands on, and the icon tile at its left.
void rowCard(Renderer& r, const Rect& card) {
    r.fillRoundRect(card, 6, Palette::panel());
    r.strokeRoundRect(card, 6, whiteAt(0.075f), 1);
}

// The 16-unit icon sits 8 inside the 32-unit tile on each side, which centres it.
void iconTile(Renderer& r, float x, float y, Color colour, IconId icon, Color iconColour) {
    r.fillRoundRect(Rect(x, y, 32, 32), 8, tinted(colour, 0.14f));
    r.drawIcon(icon, Rect(x + 8, y + 8, 16, 16), iconColour, 1.6f);
}

// How one of the three card lists looks: row step, card height, and its empty state.
struct ListLook {
    // Distance from one row's top to the next. What exceeds the card height is the gap, 8 in each
    // of the lists below (64 - 56, 68 - 60, 62 - 54).
    float step;
    float card;
    IconId emptyIcon;
    const wchar_t* emptyTitle;
    const wchar_t* emptyText;
};

// The cards of a list from `top` on, each drawn by drawRow(index, rowTop) over its card when
// it shows in the band; with no rows the empty state, or nothing while a load runs. Returns
// the list's height.
template <class DrawRow>
float listRows(Renderer& r, const Rect& c, const Rect& band, float top, size_t count, bool loading,
               const ListLook& look, DrawRow drawRow) {
    if (count == 0) {
        // A height of 0 and no drawing, so the page does not claim that a list is empty while its
        // answer is still on the way.
        if (loading) return 0;
        drawEmptyState(r, Rect(c.x, top, c.w, 220), look.emptyIcon, look.emptyTitle, look.emptyText);
        return 240;
    }
    for (size_t k = 0; k < count; ++k) {
        const float row = top + float(k) * look.step;
        // Leaves out rows lying wholly above or below the band. A row that shows in part is drawn
        // in full and cut by the clip the caller has pushed.
        if (row + look.card < band.y || row > band.bottom()) continue;
        rowCard(r, Rect(c.x, row, c.w, look.card));
        drawRow(k, row);
    }
    // Counts the skipped rows too, so the scroll range does not change with the scroll position:
    // ten suppliers are 640 high wherever the list stands.
    return float(count) * look.step;
}

} // namespace

// Painted from back to front: header, banner, the clipped list, then the dialog over everything.
// The scroll limit is set after the list, because the list's height is known only once it has been
// drawn.
void StockScreen::draw(App& app, Renderer& r, float dt) {
    Rect c = app.contentRect();
    // Without a usable content area the page takes the whole drawing surface.
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    const float H = r.height();
    // Rows add their hit areas while they are drawn. Without this clearing the areas would pile up
    // frame after frame, and a row that was deleted or scrolled away would still take clicks.
    for (auto& hits : rowHits) hits.clear();

    drawHeader(r, c);
    if (!errorText.empty()) drawErrorBanner(r, Rect(c.x, c.y + 88, c.w, 38), errorText);

    // The list starts under the banner while it shows, so rows never hide the message.
    const float T = c.y + 92 + (errorText.empty() ? 0.0f : 46.0f);
    // Keeps 12 free under the last row. At full scroll the list ends at T + U - (U - K), which is
    // T + K, or H - 12.
    const float K = H - T - 12;
    // The band reaches 8 past the cards on both sides, so the clip does not cut their borders. Its
    // height stops at 0 when the window is too low for any list.
    const Rect band(c.x - 8, T, c.w + 16, std::max(0.0f, H - T));
    const float L = T - scroll;
    float U = 0;
    r.pushClip(band);
    switch (tab) {
    case StockTabSupplier:
        U = drawSuppliers(r, c, band, L);
        break;
    case StockTabPurchaseOrder:
        U = drawOrders(r, c, band, L);
        break;
    case StockTabLowStock:
        U = drawLowStock(r, c, L);
        break;
    // `tab` is a plain int, so any value other than the three above shows the stock count.
    default:
        U = drawOpnameList(r, c, band, L);
        break;
    }
    r.popClip();
    listHeight = U;
    visibleHeight = K;
    contentHeight = std::max(K, U);
    // The outer max is what handles short lists: with U 300 and K 500 the difference is -200 and
    // the target becomes 0. With U 640 and K 500 it may reach 140. Only the target is limited
    // here; `scroll` glides after it in update.
    scrollTarget = std::max(0.0f, std::min(scrollTarget, U - K));

    // Comes after popClip, since a dialog and its dimming cover the header as well as the list
    // band.
    switch (dialog) {
    case StockDialogSupplier:
        drawSupplierDialog(r, dt);
        break;
    case StockDialogPurchaseOrder:
        drawPoDialog(r, dt);
        break;
    case StockDialogOpname:
        drawOpnameDialog(r, dt);
        break;
    default:
        break;
    }
}

// ---- Header -----------------------------------------------------------------------------

void StockScreen::drawHeader(Renderer& r, const Rect& c) {
    const float x = c.x, y = c.y, w = c.w;
    r.fillRect(c, Palette::background());
    r.fillRoundRectGradient(c, 0, Color::fromRgb(0x0B0B0E), Color::fromRgb(0x030304), false);
    r.fillRect(Rect(x, y, w, 1), whiteAt(0.04f));
    r.drawText(L"Stok & Supplier", Rect(x, y, 320, 22), TextStyle(16, 800), Palette::text());
    r.drawText(L"Stok opname, supplier, purchase order, dan peringatan stok menipis.", Rect(x, y + 22, w - 180, 16),
               TextStyle(10, 500), Palette::textMuted());

    refreshRect = Rect(x + w - 38, y + 2, 34, 34);
    drawRefreshButton(r, refreshRect, refreshAnim, Palette::text());

    // Spans from 158 to 46 before the right edge, which leaves 8 to the refresh button starting at
    // 38.
    actionRect = Rect(x + w - 158, y + 2, 112, 34);
    const float hover = actionAnim.hover.value;
    const Color accent = Palette::accent();
    // The tint grows with the hover value: from 0 to 1 the fill goes from 0.14 to 0.24 and the
    // border from 0.36 to 0.60.
    r.fillRoundRect(actionRect, 6, tinted(accent, 0.14f + 0.10f * hover));
    r.strokeRoundRect(actionRect, 6, tinted(accent, 0.36f + 0.24f * hover), 1);
    r.drawIcon(IconBox, Rect(actionRect.x + 10, actionRect.y + 10, 14, 14), Palette::accentLight(), 1.5f);
    // One button serves all the tabs, and its label follows the tab; low stock and stock count
    // share the last text.
    const wchar_t* label = tab == StockTabSupplier        ? L"Tambah Supplier"
                           : tab == StockTabPurchaseOrder ? L"Buat PO"
                                                          : L"Kelola F&B";
    r.drawText(label, Rect(actionRect.x + 28, actionRect.y, 82, 34), TextStyle(10, 700), Palette::text());

    float tx = x;
    for (int i = 0; i < 4; ++i) {
        // Each chip is its measured label plus 28 wide, so a tab's place depends on the labels
        // before it. The very large limit keeps the measurement on a single line.
        const float tw = r.measureText(kTabLabels[i], TextStyle(10.5f, 600), 100000).x + 28;
        tabRects[size_t(i)] = Rect(tx, y + 48, tw, 32);
        drawChip(r, tabRects[size_t(i)], kTabLabels[i], i == tab, tabAnims[size_t(i)], accent);
        tx += tw + 8;
    }
}

// ---- Lists ------------------------------------------------------------------------------

void StockScreen::drawRowButton(Renderer& r, const Rect& band, const Rect& rect, const std::wstring& label,
                                Color colour, float fill, float stroke, float size, int rowAction, int64_t id) {
    // An armed button asks for the second click in a stronger tint.
    const bool armed = isArmed(rowAction, id);
    // For the supplier list's delete button, arming raises the fill from 0.12 to 0.32 and the
    // border from 0.35 to 0.8. The tint falls back by itself when update lets the arming run out.
    r.fillRoundRect(rect, 5, tinted(colour, armed ? fill + 0.2f : fill));
    r.strokeRoundRect(rect, 5, tinted(colour, armed ? 0.8f : stroke), 1);
    r.drawText(armed ? std::wstring(L"Yakin?") : label, rect, TextStyle(size, 700, true), colour);
    // Only the part the list band's clip shows takes clicks: a row scrolled under the header
    // must not act on a click aimed at the header.
    (void)band;
    const Rect visible = r.hitRect(rect);
    // rowAction doubles as the index into rowHits, so it must be one of the StockRowAction values.
    // The hit stores the row's id, not its position, so it still names the same record if the list
    // changes.
    if (!visible.isEmpty()) rowHits[size_t(rowAction)].push_back({visible, id});
}

float StockScreen::drawSuppliers(Renderer& r, const Rect& c, const Rect& band, float top) {
    const float x = c.x, w = c.w;
    const ListLook look{64, 56, IconBox, L"Belum ada supplier", L"Klik Tambah Supplier untuk menambahkan."};
    // listRows draws the card first and then calls this, so texts and button lie on top of it. The
    // lambda runs within the call, which is why it can capture the locals by reference.
    return listRows(r, c, band, top, suppliers.size(), loading, look, [&](size_t k, float row) {
        const StockSupplier& s = suppliers[k];
        iconTile(r, x + 14, row + 12, Palette::accent(), IconBox, Palette::accentLight());
        const TextStyle nameStyle(12, 800), detailStyle(9.5f, 500);
        // The text starts at 58 and is w - 220 wide, so it ends 162 before the right edge, clear
        // of the button that begins 84 before it.
        r.drawText(r.fitText(s.nama, nameStyle, w - 220), Rect(x + 58, row + 8, w - 220, 18), nameStyle, Palette::text());
        std::wstring detail = s.kontak;
        // The bullet stands only between two parts that are both there: an address without a
        // contact appears alone.
        if (!s.alamat.empty()) detail += (s.kontak.empty() ? L"" : L"  \u2022  ") + s.alamat;
        if (detail.empty()) detail = L"Tanpa kontak";
        r.drawText(r.fitText(detail, detailStyle, w - 220), Rect(x + 58, row + 28, w - 220, 16), detailStyle,
                   tinted(Palette::textMuted(), 0.9f));
        drawRowButton(r, band, Rect(x + w - 84, row + 14, 70, 28), L"Hapus", Palette::red(), 0.12f, 0.35f, 9.5f,
                      StockRowDeleteSupplier, s.id);
    });
}

float StockScreen::drawOrders(Renderer& r, const Rect& c, const Rect& band, float top) {
    const float x = c.x, w = c.w;
    const ListLook look{68, 60, IconDocument, L"Belum ada purchase order", L"Klik Buat PO untuk membuat pesanan."};
    return listRows(r, c, band, top, purchaseOrders.size(), loading, look, [&](size_t k, float row) {
        const PurchaseOrder& o = purchaseOrders[k];
        // Taken once and used for tile, icon and pill, so all three agree on the order's status.
        const Color status = poStatusColor(o.status);
        iconTile(r, x + 14, row + 14, status, IconDocument, status);
        const TextStyle numberStyle(11.5f, 800), detailStyle(9.5f, 500);
        r.drawText(r.fitText(o.nomor, numberStyle, w - 340), Rect(x + 58, row + 8, w - 340, 18), numberStyle,
                   Palette::text());
        // The supplier's name gives way; the item count and the total stay whole.
        r.drawText(r.fitTextBefore(o.supplierNama,
                                   L"  \u2022  " + std::to_wstring(o.itemCount) + L" item  \u2022  " + formatRupiah(o.total),
                                   detailStyle, w - 340),
                   Rect(x + 58, row + 29, w - 340, 16), detailStyle, tinted(Palette::textMuted(), 0.9f));
        drawStatusPill(r, Rect(x + w - 322, row + 19, 92, 22), poStatusLabel(o.status), status);
        // Leaves this row's lambda only: a received order gets neither button nor hit area, and
        // listRows goes on with the next row.
        if (!poIsOpen(o.status)) return;
        drawRowButton(r, band, Rect(x + w - 220, row + 16, 82, 28), L"Terima", Palette::green(), 0.14f, 0.40f, 9,
                      StockRowReceivePo, o.id);
        drawRowButton(r, band, Rect(x + w - 130, row + 16, 70, 28), L"Hapus", Palette::red(), 0.12f, 0.35f, 9,
                      StockRowDeletePo, o.id);
    });
}

float StockScreen::drawLowStock(Renderer& r, const Rect& c, float top) {
    if (lowStockCount == 0) {
        drawEmptyState(r, Rect(c.x, top, c.w, 220), IconCheck, L"Semua stok aman",
                       L"Tidak ada barang yang berada di bawah stok minimum.");
        return 240;
    }
    const float x = c.x, w = c.w;
    const Color amber = Palette::amber();
    int shown = 0;
    for (const StockItem& item : items) {
        if (!isLowStock(item)) continue;
        // `shown` counts drawn rows, not list positions, so the cards close up: if the items at
        // positions 0 and 5 are low, they stand at top and top + 56.
        const float row = top + float(shown++) * 56;
        r.fillRoundRect(Rect(x, row, w, 48), 6, Palette::panel());
        r.strokeRoundRect(Rect(x, row, w, 48), 6, tinted(amber, 0.28f), 1);
        r.fillRect(Rect(x, row, 3, 48), amber);
        r.drawText(item.namaBarang, Rect(x + 16, row, w - 260, 48), TextStyle(11, 700), Palette::text());
        r.drawText(L"Stok " + std::to_wstring(item.stok) + L" / min " + std::to_wstring(item.stokMinimum),
                   Rect(x + w - 240, row, 224, 48), TextStyle(10.5f, 800, false, true), amber);
    }
    // At least one row's height is returned, even when lowStockCount is above zero but no item
    // passes isLowStock.
    return float(std::max(1, shown)) * 56;
}

float StockScreen::drawOpnameList(Renderer& r, const Rect& c, const Rect& band, float top) {
    const float x = c.x, w = c.w;
    const Color emerald = Palette::emerald();
    const ListLook look{62, 54, IconBox, L"Belum ada barang F&B", L"Tambahkan barang di menu F&B terlebih dahulu."};
    return listRows(r, c, band, top, items.size(), loading, look, [&](size_t k, float row) {
        const StockItem& item = items[k];
        iconTile(r, x + 14, row + 11, emerald, IconBox, emerald);
        r.drawText(item.namaBarang, Rect(x + 58, row + 8, w - 300, 18), TextStyle(11.5f, 800), Palette::text());
        r.drawText(L"Stok sistem: " + std::to_wstring(item.stok) + L"  \u2022  minimum " +
                       std::to_wstring(item.stokMinimum),
                   Rect(x + 58, row + 28, w - 300, 16), TextStyle(9.5f, 500), tinted(Palette::textMuted(), 0.9f));
        // The hit carries the item's id, the key by which bukaDialogOpname searches `items`.
        drawRowButton(r, band, Rect(x + w - 116, row + 13, 102, 28), L"Hitung Fisik", emerald, 0.14f, 0.40f, 9,
                      StockRowCount, item.id);
    });
}

// ---- Dialogs ----------------------------------------------------------------------------

void StockScreen::drawDialogFrame(Renderer& r, float bw, float bh, Color edge, const std::wstring& title) {
    // Must run before the rest of a dialog: fields, chips and buttons are all placed from the
    // dialogBox set here. The dimming covers the full surface, and the box is centred on it.
    const float W = r.width(), H = r.height();
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.72f));
    dialogBox = Rect((W - bw) / 2, (H - bh) / 2, bw, bh);
    r.fillRoundRect(dialogBox, 8, Color::fromRgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(dialogBox, 8, tinted(edge, 0.38f), 1.2f);
    r.drawText(title, Rect(dialogBox.x + 20, dialogBox.y + 16, bw - 40, 22), TextStyle(14.5f, 800), Palette::text());
}

void StockScreen::drawDialogButtons(Renderer& r, float confirmWidth, const std::wstring& confirm, int anim, float dt) {
    // The buttons are 36 high, so starting 52 above the bottom leaves 16 under them. They are laid
    // out from the right: the confirm button ends 20 inside the box and the cancel button stands 8
    // to its left.
    const float y = dialogBox.bottom() - 52;
    confirmRect = Rect(dialogBox.right() - 20 - confirmWidth, y, confirmWidth, 36);
    cancelRect = Rect(confirmRect.x - 8 - 90, y, 90, 36);
    // `anim` names the first of a pair in dialogAnims. The dialogs pass 0, 2 and 4, so the confirm
    // and cancel buttons fill the six slots without sharing one.
    drawPrimaryButton(r, confirmRect, confirm, dialogAnims[size_t(anim)], false, true, dt);
    drawSecondaryButton(r, cancelRect, L"Batal", IconCheck, dialogAnims[size_t(anim + 1)], true);
}

void StockScreen::drawSupplierDialog(Renderer& r, float dt) {
    drawDialogFrame(r, 430, 330, Palette::accent(), L"Tambah Supplier");
    const float bx = dialogBox.x, by = dialogBox.y;
    static const IconId icons[3] = {IconPerson, IconBell, IconBox};
    static const wchar_t* const labels[3] = {L"Nama supplier", L"Kontak / WhatsApp", L"Alamat (opsional)"};
    // The fields are 52 high and 60 apart, so their tops lie at 54, 114 and 174. The last ends at
    // 226, above the buttons, which start at 278 in this box of 330.
    for (size_t i = 0; i < 3; ++i) {
        dialogFieldRects[i] = Rect(bx + 20, by + 54 + 60 * float(i), 390, 52);
        drawTextField(r, dialogFieldRects[i], supplierFields[i], icons[i], labels[i], dt);
    }
    drawDialogButtons(r, 110, L"Simpan", 0, dt);
}

// Position i in `out` belongs to label i; drawing depends on that match, and so do the chip
// numbers given to pilihSupplierPo and pilihBarangPo.
float StockScreen::layoutChips(Renderer& r, const std::vector<std::wstring>& labels, float top,
                               std::vector<Rect>& out) {
    // The row is 460 wide, 20 inside both edges of the 500-wide purchase-order dialog; another
    // dialog width would need another right limit.
    const float left = dialogBox.x + 20, right = dialogBox.x + 480;
    float x = left, y = top;
    out.clear();
    for (const std::wstring& label : labels) {
        // Measured in the chip's own bold face, so a chosen label never spills over its edge.
        const float w = r.measureText(label, TextStyle(10.8f, 700), 100000).x + 22;
        // Widths 200, 180 and 100 show the wrap: the third chip would start at 392 and end at 492,
        // past 460, so it opens a new line. The test x > left keeps a chip wider than the row from
        // leaving an empty line before it.
        if (x > left && x + w > right) {
            x = left;
            y += 30;
        }
        out.push_back(Rect(x, y, w, 26));
        x += w + 6;
    }
    // This is the top of the last line, not its bottom, so callers add the chip height of 26
    // themselves. Without labels it is simply `top`.
    return y;
}

void StockScreen::drawPoDialog(Renderer& r, float dt) {
    drawDialogFrame(r, 500, 560, Palette::accent(), L"Buat Purchase Order");
    const float bx = dialogBox.x, by = dialogBox.y;
    r.drawText(L"Supplier", Rect(bx + 20, by + 46, 120, 14), TextStyle(9.5f, 600), Palette::textMuted());

    // A very long name would make a chip wider than the dialog: a label takes at most a
    // good half of the row, and an item's stock count stays whole.
    const TextStyle chipFace(10.8f, 700);
    // With the 22 of padding added in layoutChips a chip is at most about 302 wide, out of a row
    // of 460.
    constexpr float kChipLabelMax = 280;
    // The leading entry shifts the suppliers by one: supplier 0 is chip 1.
    std::vector<std::wstring> supplierLabels{L"Tanpa Supplier"};
    for (size_t i = 0; i < std::min(suppliers.size(), kPoSupplierChips); ++i)
        supplierLabels.push_back(r.fitText(suppliers[i].nama, chipFace, kChipLabelMax));
    std::vector<std::wstring> itemLabels;
    for (size_t i = 0; i < std::min(items.size(), kPoItemChips); ++i)
        itemLabels.push_back(
            r.fitTextBefore(items[i].namaBarang, L"  (" + std::to_wstring(items[i].stok) + L")", chipFace, kChipLabelMax));

    // The chips have no hover of their own.
    ButtonAnim still;
    const float supplierLine = layoutChips(r, supplierLabels, by + 62, chipRects[0]);
    // i - 1 undoes the shift of the labels, so chip 0 is lit when poSupplierIndex is -1, the same
    // mapping pilihSupplierPo uses.
    for (size_t i = 0; i < chipRects[0].size(); ++i)
        drawChip(r, chipRects[0][i], supplierLabels[i], int(i) - 1 == poSupplierIndex, still, Palette::accent());
    // Long supplier names may need a third line; the items then move down under it.
    const float itemsLabel = std::max(by + 132, supplierLine + 40);
    // Supplier lines start at by + 62 and are 30 apart. With one or two lines this label stays at
    // by + 132; a third line, at by + 122, moves it to by + 162.
    r.drawText(L"Barang F&B", Rect(bx + 20, itemsLabel, 120, 14), TextStyle(9.5f, 600), Palette::textMuted());
    const float lastLine = layoutChips(r, itemLabels, itemsLabel + 16, chipRects[1]);
    for (size_t i = 0; i < chipRects[1].size(); ++i)
        drawChip(r, chipRects[1][i], itemLabels[i], int(i) == poItemIndex, still, Palette::green());

    // The 44 is the chip height of 26 plus a gap of 18, so the fields move down with each further
    // line of chips.
    const float fy = lastLine + 44;
    // Two fields of 226 and a gap of 8 fill the same 460 as the chip rows.
    dialogFieldRects[0] = Rect(bx + 20, fy, 226, 52);
    dialogFieldRects[1] = Rect(bx + 254, fy, 226, 52);
    // Two fields are in use here; the third area is emptied so that no click can land on it.
    dialogFieldRects[2] = Rect();
    drawTextField(r, dialogFieldRects[0], poFields[0], IconBox, kPoQuantityLabel, dt);
    drawTextField(r, dialogFieldRects[1], poFields[1], IconMoney, kPoUnitPriceLabel, dt);
    drawDialogButtons(r, 120, L"Buat PO", 2, dt);
}

void StockScreen::drawOpnameDialog(Renderer& r, float dt) {
    drawDialogFrame(r, 430, 300, Palette::emerald(), L"Stok Opname");
    const float bx = dialogBox.x, by = dialogBox.y;
    const TextStyle itemStyle(10.5f, 600);
    // Shows the name and stock copied when the dialog opened. A long name is shortened while the
    // stock figure stays whole within the 390.
    r.drawText(r.fitTextBefore(opnameItemName, L"  \u2022  Stok sistem: " + formatInt(opnameSystemStock), itemStyle, 390),
               Rect(bx + 20, by + 42, 390, 16), itemStyle, Palette::textMuted());
    dialogFieldRects[0] = Rect(bx + 20, by + 68, 390, 52);
    dialogFieldRects[1] = Rect(bx + 20, by + 128, 390, 52);
    dialogFieldRects[2] = Rect();
    drawTextField(r, dialogFieldRects[0], opnameFields[0], IconBox, kCountedStockLabel, dt);
    drawTextField(r, dialogFieldRects[1], opnameFields[1], IconDocument, L"Catatan (opsional)", dt);
    r.drawText(L"Stok sistem akan disesuaikan dengan hasil hitung fisik.", Rect(bx + 20, by + 188, 390, 14),
               TextStyle(9, 500), tinted(Palette::textDim(), 0.9f));
    drawDialogButtons(r, 120, L"Simpan Opname", 4, dt);
}
