// FnbScreen drawing of the two layers over the page: the open editor form (add, edit, stock
// in, counter sale, stock count) and the QR-menu modal. Each records the hit areas its clicks
// are tested against and sets which form input has the focus.
//
// Index
//   drawForm ............ panel, title, inputs by mode, sale block, photo row, buttons
//   drawQrModal ......... panel, target chips, the code, caption, link, four buttons
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/utf.h"
#include "screens/fnb/fnb_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// Stock count has no case of its own: it falls to the default, so a mode value not listed above
// also gets the stock count title.
const wchar_t* formTitle(int mode) {
    switch (mode) {
    case FnbEditorAdd: return L"Tambah Menu F&B";
    case FnbEditorEdit: return L"Ubah Menu F&B";
    case FnbEditorStockIn: return L"Stok Masuk (Restock)";
    case FnbEditorSale: return L"Jual Langsung (Kasir POS F&B)";
    default: return L"Stok Opname (Penyesuaian Fisik)";
    }
}

struct FieldLook {
    const wchar_t* label;
    IconId icon;
};
// Indexed in step with forms.editorInputs and kFnbItemFieldLabels when drawForm lays out the add
// and edit fields, so a change in field order has to be made in all three.
const IconId kItemFieldIcons[6] = {IconBurger, IconTag, IconMoney, IconMoney, IconBox, IconWarning};

// Text only; no amounts are kept here. drawForm stores the click area of each chip in
// hits.cashChips under the same index as its label.
const wchar_t* const kCashChipLabels[kFnbCashChipCount] = {L"Uang Pas", L"Rp 20rb", L"Rp 50rb", L"Rp 100rb"};

// A button in one colour whose fill and stroke grow with the hover value.
void tintedButton(Renderer& r, const Rect& b, Color colour, float fill, float stroke, const std::wstring& label,
                  float labelAlpha) {
    r.fillRoundRect(b, 5, withAlpha(colour, fill));
    r.strokeRoundRect(b, 5, withAlpha(colour, stroke), 1);
    r.drawText(label, b, TextStyle(9.5f, 700, true), withAlpha(colour, labelAlpha));
}

// Hover runs the fill alpha from 0.85 to 1.0 for a filled button and from 0.14 to 0.26 for a
// tinted one. Filled buttons use white text because the label would vanish in its own colour.
void drawQrActionButton(Renderer& r, const Rect& rect, const std::wstring& label, float hover, Color colour,
                        bool filled) {
    r.fillRoundRect(rect, 6, withAlpha(colour, filled ? 0.85f + 0.15f * hover : 0.14f + 0.12f * hover));
    r.strokeRoundRect(rect, 6, withAlpha(colour, filled ? 1.0f : 0.45f + 0.25f * hover), 1);
    r.drawText(label, rect, TextStyle(10.2f, 800, true), filled ? white(1) : colour);
}

} // namespace

// Draws the form for forms.editorMode and rebuilds its hit areas as it goes, so what can be
// clicked follows what was last drawn. All positions are offsets from the panel corner (x, y),
// with a 22 pixel margin on both sides, which is where the recurring fw - 44 comes from. dt is
// only passed on to the fields and the save button.
void FnbScreen::drawForm(Renderer& r, float dt) {
    const float W = r.width();
    const float H = r.height();
    const int mode = forms.editorMode;
    const bool itemForm = mode == FnbEditorAdd || mode == FnbEditorEdit;
    r.fillRect(Rect(0, 0, W, H), Color(0, 0, 0, 0.72f));
    const float fw = std::min(500.0f, W - 80);
    // The height is fixed per mode, but the item form shrinks in a low window: at H = 500 it is
    // 476 rather than 596. The error banner and the buttons hang from the bottom edge, so they
    // move up with it.
    const float fh = mode == FnbEditorSale ? 440.0f : itemForm ? std::min(596.0f, H - 24) : 310.0f;
    const float x = (W - fw) / 2;
    const float y = (H - fh) / 2;
    hits.panel = Rect(x, y, fw, fh);
    r.fillRoundRect(hits.panel, 6, rgb(0x0D0D10, 0.99f));
    r.strokeRoundRect(hits.panel, 6, white(0.12f), 1);
    r.drawText(formTitle(mode), Rect(x + 22, y + 16, fw - 44, 24), TextStyle(14.5f, 800), Palette::text());

    // Focus flags first, so each field draws with the right one.
    for (size_t i = 0; i < forms.editorInputs.size(); ++i)
        forms.editorInputs[i].focused = itemForm ? int(i) == forms.editorFocus : (i == 0 && forms.editorFocus == 0);
    // Outside the item form, focus index 1 means a separate input, not editorInputs[1]: the note
    // in the stock modes, the cash field in a sale. Both flags are assigned on every draw, so
    // changing mode also clears the old one.
    forms.noteInput.focused = (mode == FnbEditorStockIn || mode == FnbEditorStockCount) && forms.editorFocus == 1;
    forms.cashInput.focused = mode == FnbEditorSale && forms.editorFocus == 1;

    // Reset before the branches, since each mode sets only the areas it draws; otherwise a field
    // from the previous mode could still take clicks. paymentChips must be emptied for another
    // reason too: it is filled with push_back and would grow with every frame.
    hits.qtyField = hits.cashField = hits.noteField = Rect();
    hits.itemFields = {};
    hits.cashChips = {};
    hits.paymentChips.clear();
    hits.photo = hits.photoHapus = Rect();

    if (mode == FnbEditorStockIn || mode == FnbEditorStockCount) {
        // Both stock modes share one layout and differ only in their labels. If the item id is not
        // found, the stock line is left out and the fields are still drawn.
        const bool in = mode == FnbEditorStockIn;
        // The item the form changes, with the stock the system holds now.
        if (const FnbItem* item = data.findItem(forms.editorItemId))
            r.drawText(item->nama_barang + L"  \u2022  Stok sistem: " + formatInt(item->stok),
                       Rect(x + 22, y + 40, fw - 44, 14), TextStyle(10.5f, 700), Palette::emerald());
        hits.qtyField = Rect(x + 22, y + 58, fw - 44, 54);
        if (!forms.editorInputs.empty())
            drawTextField(r, hits.qtyField, forms.editorInputs[0], IconBox, in ? kFnbStockInLabel : kFnbStockCountLabel,
                          dt);
        hits.noteField = Rect(x + 22, y + 120, fw - 44, 54);
        drawTextField(r, hits.noteField, forms.noteInput, IconCheck,
                      in ? L"Keterangan (opsional)" : L"Catatan opname", dt);
    } else if (mode == FnbEditorSale) {
        const FnbItem* item = data.findItem(forms.editorItemId);
        // A missing item shows as a generic name with price 0 and stock 0, so the sale form still
        // draws. The total comes from forms.totalJual() and is not worked out from this price
        // here.
        const int64_t price = item ? item->harga_jual : 0;
        r.drawText((item ? item->nama_barang : std::wstring(L"Menu F&B")) + L"  \u2022  Harga: " + formatRupiah(price) +
                       L"  \u2022  Stok: " + formatInt(item ? item->stok : 0) + L"  \u2022  Total: " +
                       formatRupiah(forms.totalJual()),
                   Rect(x + 22, y + 38, fw - 44, 16), TextStyle(10.5f, 700), Palette::emerald());
        hits.qtyField = Rect(x + 22, y + 62, fw - 44, 50);
        if (!forms.editorInputs.empty())
            drawTextField(r, hits.qtyField, forms.editorInputs[0], IconBurger, kFnbSaleQtyLabel, dt);
        hits.cashField = Rect(x + 22, y + 120, fw - 44, 50);
        drawTextField(r, hits.cashField, forms.cashInput, IconMoney, kFnbCashLabel, dt);
        // Four chips with three gaps of 6 fill the inner width: 44 of margin plus 18 of gaps is
        // 62. At fw = 500 each chip is 109.5 wide. The divisor is a literal 4, so it has to change
        // together with kFnbCashChipCount.
        const float chipW = (fw - 62) / 4;
        for (int i = 0; i < kFnbCashChipCount; ++i) {
            const Rect chip(x + 22 + float(i) * (chipW + 6), y + 176, chipW, 26);
            hits.cashChips[size_t(i)] = chip;
            r.fillRoundRect(chip, 4, withAlpha(Palette::emerald(), 0.12f));
            r.strokeRoundRect(chip, 4, withAlpha(Palette::emerald(), 0.32f), 1);
            r.drawText(kCashChipLabels[i], chip, TextStyle(8.8f, 700, true), Palette::emerald());
        }
        // Negative change means the cash does not cover the total; exactly zero counts as paid and
        // shows green. For -5000 the subtraction from 0 below gives 5000, and the minus sign is
        // written in the label text.
        const int64_t change = forms.kembalian();
        const Color colour = change < 0 ? Palette::red() : Palette::green();
        const Rect box(x + 22, y + 208, fw - 44, 28);
        r.fillRoundRect(box, 5, withAlpha(colour, 0.12f));
        r.strokeRoundRect(box, 5, withAlpha(colour, 0.35f), 1);
        r.drawText(change < 0 ? L"KURANG BAYAR:  -" + formatRupiah(saturatingSub(0, change))
                              : L"KEMBALIAN TUNAI:  " + formatRupiah(change),
                   box, TextStyle(10, 800, true), colour);
        r.drawText(L"Metode pembayaran", Rect(x + 22, y + 244, fw - 44, 15), TextStyle(9.8f, 600),
                   withAlpha(Palette::textMuted(), 0.9f));
        // Same sum as for the cash chips, but with gaps of 8: 44 + 24 = 68, giving 108 per chip at
        // fw = 500.
        const float payW = (fw - 68) / 4;
        for (int i = 0; i < kFnbPaymentMethodCount; ++i) {
            const Rect chip(x + 22 + float(i) * (payW + 8), y + 262, payW, 32);
            hits.paymentChips.push_back(chip);
            // The loop index is the payment method value itself, so the order of
            // fnbPaymentMethods, of the hit areas and of forms.paymentMethod must agree.
            const bool chosen = i == forms.paymentMethod;
            r.fillRoundRect(chip, 5, chosen ? withAlpha(Palette::accent(), 0.22f) : white(0.04f));
            r.strokeRoundRect(chip, 5, chosen ? withAlpha(Palette::accent(), 0.55f) : white(0.08f), 1);
            r.drawText(fnbPaymentMethods[i], chip, TextStyle(10.5f, chosen ? 700 : 500, true),
                       chosen ? Palette::accentLight() : rgb(0x8B8D94));
        }
    } else if (itemForm) {
        // Capped at 6, the length of the icon table, in case there are more inputs. Rows are 60
        // apart and 52 high, which leaves a gap of 8.
        for (size_t i = 0; i < forms.editorInputs.size() && i < 6; ++i) {
            hits.itemFields[i] = Rect(x + 22, y + 52 + 60.0f * float(i), fw - 44, 52);
            drawTextField(r, hits.itemFields[i], forms.editorInputs[i], kItemFieldIcons[i], kFnbItemFieldLabels[i], dt);
        }
        // Top of the photo row, just below six field rows. It stays there even when fewer inputs
        // exist.
        const float b = y + 52 + 6 * 60;
        const Rect thumb(x + 22, b + 2, 44, 44);
        r.fillRoundRect(thumb, 6, white(0.04f));
        r.strokeRoundRect(thumb, 6, white(0.12f), 1);
        bool drawn = false;
        // The stored photo is drawn only while no new one has been picked and removal has not been
        // chosen. The image key joins the item id and the photo URL, so a changed URL gives a
        // different key for the same item.
        if (!forms.photoBytes.empty() && forms.photoBase64.empty() && !forms.removePhoto)
            drawn = r.drawImageRounded(thumb, 6, "fnb_" + std::to_string(forms.editorItemId) + "_" + toUtf8(forms.photoUrl),
                                       forms.photoBytes);
        // Also reached when the image draw returns false. A newly picked photo is not previewed:
        // it shows as the icon in green, while a dim icon means there is no new photo.
        if (!drawn)
            r.drawIcon(IconBurger, Rect(thumb.x + 12, thumb.y + 12, 20, 20),
                       forms.photoBase64.empty() ? withAlpha(Palette::textDim(), 0.7f) : Palette::green(), 1.8f);
        r.drawText(L"Foto Produk F&B (QR Menu)", Rect(thumb.right() + 10, b + 4, 220, 16), TextStyle(9.8f, 700),
                   Palette::text());
        const Rect status(thumb.right() + 10, b + 22, 220, 16);
        // A new picture is tested first, so it wins even when removePhoto is set.
        if (!forms.photoBase64.empty())
            r.drawText(L"Gambar baru siap disimpan", status, TextStyle(9.5f, 500), Palette::green());
        else if (!forms.removePhoto && !forms.photoUrl.empty())
            r.drawText(L"Gambar produk terpasang", status, TextStyle(9.5f, 500), Palette::emerald());
        else
            r.drawText(L"Belum ada gambar produk", status, TextStyle(9.5f, 500), withAlpha(Palette::textMuted(), 0.85f));
        // True in exactly the two cases where the status line reports a picture. It decides the
        // wording of the pick button and whether a delete button exists.
        const bool present = !forms.photoBase64.empty() || (!forms.removePhoto && !forms.photoUrl.empty());
        const float pw = present ? 92 : 126;
        // The 68 makes room for the delete button: a gap of 6 plus its width of 62. On a 500 wide
        // panel the pick button spans 318 to 410 and the delete button 416 to 478, ending at the
        // right margin.
        hits.photo = Rect(hits.panel.right() - 22 - pw - (present ? 68 : 0), b + 8, pw, 32);
        const float ph = anims.photo.hover.value;
        tintedButton(r, hits.photo, Palette::emerald(), 0.14f + 0.12f * ph, 0.4f + 0.25f * ph,
                     present ? L"Ganti Foto" : L"Pilih Foto", 1.0f);
        if (present) {
            hits.photoHapus = Rect(hits.photo.right() + 6, b + 8, 62, 32);
            const float hh = anims.photoHapus.hover.value;
            tintedButton(r, hits.photoHapus, Palette::red(), 0.12f + 0.12f * hh, 0.35f + 0.25f * hh, L"Hapus", 0.95f);
        }
    }

    if (!forms.modalError.empty()) drawErrorBanner(r, Rect(x + 22, y + fh - 94, fw - 44, 30), forms.modalError);
    // Laid out from the right edge inwards: the cancel button takes its position from this one, so
    // this area must be set first.
    hits.simpan = Rect(hits.panel.right() - 22 - 110, y + fh - 50, 110, 36);
    drawPrimaryButton(r, hits.simpan, L"Simpan", anims.simpan, false, true, dt);
    hits.batal = Rect(hits.simpan.x - 10 - 90, hits.simpan.y, 90, 36);
    drawSecondaryButton(r, hits.batal, L"Batal", IconCheck, anims.batal, true);
    if (mode == FnbEditorEdit) {
        hits.hapusMenu = Rect(x + 22, y + fh - 50, 130, 36);
        const float h = anims.hapusMenu.hover.value;
        r.fillRoundRect(hits.hapusMenu, 5, withAlpha(Palette::red(), 0.12f + 0.12f * h));
        r.strokeRoundRect(hits.hapusMenu, 5, withAlpha(Palette::red(), 0.35f + 0.25f * h), 1);
        // While editDeleteTimer is above zero the label asks for a second click. The timer is only
        // read here.
        r.drawText(forms.editDeleteTimer > 0 ? L"Yakin? Klik lagi" : L"Hapus Menu", hits.hapusMenu,
                   TextStyle(10.5f, 700, true), withAlpha(Palette::red(), 0.95f));
    } else {
        // Cleared here and not with the other areas above, so that only the edit form offers a
        // delete button to click.
        hits.hapusMenu = Rect();
    }
}

// Draws from top to bottom with a running position: the rows of chips decide where the code starts
// and how large it can be, and the caption and link follow its lower edge. The buttons are tied to
// the panel bottom instead, so they stay put however many chips there are.
void FnbScreen::drawQrModal(App& app, Renderer& r) {
    Rect c = app.contentRect();
    // An empty content area falls back to the whole window, which keeps the panel centred on
    // something visible.
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    // Starts at the window corner, not at the content area, so whatever lies left of and above the
    // content is dimmed too. With c.x = 200 and c.w = 1000 it reaches x = 1400.
    r.fillRect(Rect(0, 0, 2 * c.x + c.w, 2000), rgb(0x05050A, 0.78f));
    const Rect panel(c.x + c.w / 2 - 270, c.y + c.h / 2 - 270, 540, 540);
    hits.qrPanel = panel;
    r.fillRoundRect(panel, 10, Palette::panelRaised());
    r.strokeRoundRect(panel, 10, white(0.075f), 1);
    const float xi = panel.x + 22;
    r.drawText(L"Generate QR Menu F&B", Rect(xi, panel.y + 18, 496, 24), TextStyle(16, 800), rgb(0xF3F4F6));
    r.drawText(L"Pelanggan cukup scan QR dari HP untuk melihat menu & pesan langsung ke dapur.",
               Rect(xi, panel.y + 42, 496, 18), TextStyle(10, 500), rgb(0x8B8D94));

    // Target chips flow in rows.
    hits.qrTargets.clear();
    // Chip 0 is the general target and chip i stands for tvList[i - 1]. qrTargetIndex and
    // hits.qrTargets use this same shifted numbering. TVs beyond kQrMaxTvChips get no chip.
    const size_t chips = 1 + std::min(qr.tvList.size(), kQrMaxTvChips);
    float cx = xi;
    float cy = panel.y + 70;
    const TextStyle chipStyle(9.8f, 700, true);
    for (size_t i = 0; i < chips; ++i) {
        const std::wstring label =
            r.fitText(i == 0 ? std::wstring(L"Umum Rental") : qr.tvList[i - 1].name, chipStyle, 140.0f - 22);
        // The 22 is the padding, 11 on each side. The label was already fitted to 118, so a chip
        // is at most 140 wide.
        const float w = std::min(r.textWidth(label, chipStyle) + 22, 140.0f);
        // The second test keeps a chip that is first in its row from wrapping, which would leave
        // an empty row. With 496 of usable width, a chip 100 wide starting 400 in would end at
        // 500, so it moves to the next row.
        if (cx + w > panel.right() - 22 && cx > xi) {
            cx = xi;
            cy += 28;
        }
        const Rect chip(cx, cy, w, 24);
        hits.qrTargets.push_back(chip);
        const bool chosen = int(i) == qr.qrTargetIndex;
        r.fillRoundRect(chip, 5, chosen ? withAlpha(Palette::emerald(), 0.24f) : white(0.04f));
        r.strokeRoundRect(chip, 5, chosen ? Palette::emerald() : white(0.075f), 1);
        r.drawText(label, chip, chipStyle, chosen ? Palette::emerald() : rgb(0x8B8D94));
        cx += w + 6;
    }

    const float top = cy + 34;
    // The 118 is kept free below the code for the caption, the link and the buttons. One row of
    // chips leaves 318, cut to 216; five rows leave 206, which is used as it is. The side never
    // drops below 140.
    const float s = std::min(216.0f, std::max(140.0f, panel.bottom() - top - 118));
    const Rect box(panel.centerX() - s / 2, top, s, s);
    r.fillRoundRect(box, 10, white(1));
    const int n = qr.qrMatrix.size;
    // Loading is tested first, so a matrix still held from an earlier target is not shown as if it
    // belonged to the new one.
    if (qr.qrLoading) {
        r.drawText(L"Memuat QR Code...", box, TextStyle(10.5f, 700, true), rgb(0x374151));
    } else if (n < 1) {
        r.drawText(qr.qrError.empty() ? std::wstring(L"QR belum tersedia") : qr.qrError, box.inset(10),
                   TextStyle(10, 600, true, false, true), rgb(0xDC2626));
    } else {
        // A white border of 16 is left on each side, since scanners need a light margin around the
        // code. With s = 216 and 33 modules, each module is 184 / 33, about 5.6 pixels.
        const float m = (s - 32) / float(n);
        const Color dark = rgb(0x111827);
        // Only dark modules are drawn; the white box supplies the light ones. Each square is 0.35
        // larger than its cell so that neighbours overlap and fractional sizes leave no thin light
        // seams between them.
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col)
                if (qr.qrMatrix.dark(row, col))
                    r.fillRect(Rect(box.x + 16 + float(col) * m, box.y + 16 + float(row) * m, m + 0.35f, m + 0.35f), dark);
    }
    r.drawText(qr.qrLabel, Rect(xi, box.bottom() + 12, 496, 18), TextStyle(11.5f, 800, true), rgb(0xF3F4F6));
    const TextStyle linkStyle(9.2f, 500, true);
    r.drawText(r.fitText(qr.qrLink, linkStyle, 496), Rect(xi, box.bottom() + 32, 496, 16), linkStyle, rgb(0x8B8D94));
    // An error is shown only when there is no code to display; with a matrix present, qrError
    // stays hidden.
    if (!qr.qrError.empty() && n < 1) drawErrorBanner(r, Rect(xi, panel.bottom() - 94, 496, 30), qr.qrError);

    const float by = panel.bottom() - 52;
    hits.qrPng = Rect(xi, by, 124, 36);
    hits.qrPrint = Rect(xi + 132, by, 126, 36);
    hits.qrCopy = Rect(xi + 266, by, 114, 36);
    // Placed from the right margin, while the other three run from the left with gaps of 8, which
    // sets closing apart from the actions.
    hits.qrClose = Rect(panel.right() - 22 - 88, by, 88, 36);
    drawQrActionButton(r, hits.qrPng, L"Simpan PNG", anims.qrPng.hover.value, Palette::emerald(), false);
    drawQrActionButton(r, hits.qrPrint, L"Cetak / Print", anims.qrPrint.hover.value, Palette::accent(), true);
    drawQrActionButton(r, hits.qrCopy, L"Salin Link", anims.qrCopy.hover.value, rgb(0xF3F4F6), false);
    drawSecondaryButton(r, hits.qrClose, L"Tutup", IconCheck, anims.qrClose, true);
}
