#include "screens/fnb/fnb_screen.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "ui/renderer.h"

void FnbScreen::onEnter(App& app) {
    scrollTarget = 0;
    forms.editorMode = FnbEditorClosed;
    data.muatMenu(app);
    // A queue load still on its way from an earlier entry is good enough.
    if (!fnbDemoMode(app) && !data.qrOrdersRequest) data.muatAntrean(app);
}

void FnbScreen::update(App& app, float dt) {
    forms.takePhotoDownload();
    forms.stepTimers(dt);
    data.stepTimers(dt);
    scroll += (scrollTarget - scroll) * std::clamp(14.0f * dt, 0.0f, 1.0f);
    const FnbWriteOutcome write = data.takeReplies(app);
    if (write.answered && !write.ok) forms.modalError = write.text;
}

void FnbScreen::draw(App& app, Renderer& r, float) {
    Rect c = app.contentRect();
    if (c.w <= 0 || c.h <= 0) c = Rect(0, 0, r.width(), r.height());
    r.fillRect(c, Palette::background());
    r.pushClip(c);

    r.drawText(L"Menu F&B", Rect(c.x, c.y, c.w, 26), TextStyle(18, 800), Palette::text());
    const std::wstring stats = std::to_wstring(data.items.size()) + L" Varian \u2022 " + formatInt(data.totalStock) +
                               L" Porsi \u2022 " + std::to_wstring(data.lowStockCount) + L" Tipis \u2022 " +
                               std::to_wstring(data.outOfStockCount) + L" Habis \u2022 Modal " +
                               formatRupiah(data.stockValue) + L" \u2022 Potensi Jual " +
                               formatRupiah(data.salesPotential);
    r.drawText(stats, Rect(c.x, c.y + 30, c.w, 18), TextStyle(11, 600), Palette::textMuted());

    float y = c.y + 58;
    if (!data.errorText.empty()) {
        r.drawText(data.errorText, Rect(c.x, y, c.w, 18), TextStyle(11, 600), Palette::red());
        y += 24;
    } else if (data.loading && data.items.empty()) {
        r.drawText(L"Memuat menu F&B...", Rect(c.x, y, c.w, 18), TextStyle(11, 500), Palette::textMuted());
        y += 24;
    }
    for (const FnbItem& item : data.items) {
        if (y - scroll > c.bottom()) break;
        const float rowY = y - scroll;
        const Color stockColour = item.stok <= 0                     ? Palette::red()
                                  : item.stok <= item.stok_minimum ? Palette::amber()
                                                                    : Palette::green();
        r.drawText(ellipsize(item.nama_barang, 30), Rect(c.x, rowY, c.w * 0.4f, 18), TextStyle(12, 700),
                   Palette::text());
        r.drawText(item.kategori + L" \u2022 Jual " + formatRupiah(item.harga_jual),
                   Rect(c.x + c.w * 0.4f, rowY, c.w * 0.4f, 18), TextStyle(11, 500), Palette::textMuted());
        r.drawText(formatInt(item.stok) + L" stok", Rect(c.x + c.w * 0.8f, rowY, c.w * 0.2f, 18),
                   TextStyle(11, 700, false, true), stockColour);
        y += 26;
    }
    r.popClip();
}

void FnbScreen::onMouseMove(App&, Vec2) {}

bool FnbScreen::onMouseDown(App&, Vec2) { return false; }
