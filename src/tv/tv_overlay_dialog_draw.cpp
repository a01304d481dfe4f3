// Drawing of the overlay and expiry-media settings dialog: the card, its three tabs and the
// footer. The second and third tabs record their controls into `overlayControls` as they
// draw them, so a press acts on exactly what the cashier saw.
#include <string>

#include "app/app.h"
#include "tv/tv_screen.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// Draws one choice pill. Hover shows only while the pill is off: at a hover of 0.5 its fill alpha
// is 0.925 and its border alpha 0.95, while a lit pill keeps its fixed accent colours. A null
// `anim` counts as no hover.
void chip(Renderer& r, const Rect& rect, const std::wstring& label, bool on, const ButtonAnim* anim, float textSize) {
    const float hover = anim ? anim->hover.value : 0.0f;
    const Color accent = Palette::accentLight();
    r.fillRoundRect(rect, 6, on ? withAlpha(accent, 0.26f) : withAlpha(Palette::panelRaised(), 0.85f + 0.15f * hover));
    r.strokeRoundRect(rect, 6, on ? withAlpha(accent, 0.8f) : withAlpha(Palette::border(), 0.9f + 0.1f * hover), 1);
    r.drawText(label, rect, TextStyle(textSize, on ? 800 : 600, true), on ? Palette::text() : Palette::textMuted());
}

void heading(Renderer& r, const std::wstring& text, float x, float y, float w) {
    r.drawText(text, Rect(x, y, w, 16), TextStyle(9.5f, 800), Palette::textDim());
}

// Mode 1 reads the image entry and any other mode the video entry, so the caller has to deal with
// "no media" first. A missing, non-text or empty name gives the placeholder.
std::wstring mediaName(const JsonValue& draft, int mode) {
    const JsonValue& name = draft.get(mode == 1 ? "image" : "video").get("name");
    return name.isString() && !name.text.empty() ? toWide(name.text) : std::wstring(L"Belum ada file dipilih");
}

} // namespace

// Paints back to front and refills `overlayControls` on each frame. overlayMouseDown and
// overlayMouseMove later test the pointer against that list, so what is drawn here also decides
// what can be pressed.
void TvScreen::drawOverlayDialog(App& app, Renderer& r, float dt) {
    (void)app;
    if (!overlayDialogOpen) return;
    // The press and hover handlers call the same function with the same renderer size, so the
    // fixed buttons and fields are hit where they are drawn, also after a resize.
    const OverlayDialogLayout l = overlayDialogLayout(r.width(), r.height());
    const float x = l.card.x, y = l.card.y, w = l.card.w;
    // These advance on whichever tab is showing, so a fade begun on the first tab runs on after a
    // tab change.
    for (ButtonAnim* a : {&overlayTabAnims[0], &overlayTabAnims[1], &overlayTabAnims[2], &overlayModeAnims[0],
                          &overlayModeAnims[1], &overlayModeAnims[2], &overlayAutoAnim})
        a->step(dt);

    r.fillRect(Rect(0, 0, r.width(), r.height()), Color(0, 0, 0, 0.74f));
    r.softShadow(l.card, 10, 0.5f, 18, 6);
    r.fillRoundRect(l.card, 10, rgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(l.card, 10, withAlpha(Palette::accentLight(), 0.35f), 1.1f);

    r.drawText(L"Pengaturan Overlay & Tampilan TV", Rect(x + 22, y + 16, w - 44, 20), TextStyle(14.5f, 800),
               Palette::text());
    r.drawText(L"Atur notifikasi waktu habis, ukuran font, posisi, warna & visibilitas overlay Android TV",
               Rect(x + 22, y + 38, w - 44, 16), TextStyle(9.8f, 500), Palette::textMuted());
    const wchar_t* tabNames[3] = {L"Waktu Habis & Media", L"Ukuran & Posisi", L"Warna & Tampilan"};
    for (int i = 0; i < 3; ++i) chip(r, l.tabs[i], tabNames[i], overlayTab == i, &overlayTabAnims[i], 10.5f);

    // Emptied before the tab is chosen, because the first tab adds nothing to it. overlayMouseMove
    // walks the list without looking at the tab, so leftover rectangles would still give a hand
    // cursor there.
    overlayControls.clear();
    if (overlayTab == 0) {
        drawTextField(r, l.minutesField, warnMinutesInput, IconClock, L"Peringatan sebelum waktu habis (menit)", dt);
        drawTextField(r, l.messageField, overlayMessageInput, IconBell, L"Pesan Running Text di layar TV", dt);
        chip(r, l.autoSwitch,
             autoOffDraft ? L"Auto-Sleep TV & Matikan Tuya Plug Saat Habis: AKTIF"
                          : L"Auto-Sleep TV & Matikan Tuya Plug Saat Habis: NONAKTIF",
             autoOffDraft, &overlayAutoAnim, 10.5f);
        const wchar_t* modes[3] = {L"Tanpa media", L"Gambar", L"Video"};
        for (int i = 0; i < 3; ++i) chip(r, l.modeChips[i], modes[i], media.mode == i, &overlayModeAnims[i], 10.5f);
        // `media` has a single request slot, shared by saving and uploading, so either of them
        // turns the upload button to its waiting label.
        const bool busy = media.request != nullptr;
        // The last argument is true only with a medium chosen and no request running. Operator
        // rights and the loaded state are not part of it: uploadTvMedia checks those on the press
        // and answers with a toast.
        drawSecondaryButton(r, l.upload, busy ? L"Mohon tunggu..." : L"Pilih & Upload File", IconBox, overlayUploadAnim,
                            !busy && media.mode != 0);
        // Mode 0 is sorted out before mediaName is called, since that would look up the video name
        // for it.
        r.drawText(media.mode == 0 ? std::wstring(L"Mengikuti pengaturan Auto-Sleep di atas.")
                                   : mediaName(media.draft, media.mode),
                   l.uploadNote, TextStyle(10, 600), media.mode == 0 ? Palette::textMuted() : Palette::text());
        r.drawText(L"JPG/PNG: 10 MB, maks. 4096 px. MP4: 50 MB (H.264/AAC).", Rect(x + 22, y + 382, w - 44, 16),
                   TextStyle(9.5f, 500), Palette::textDim());
        r.drawText(L"Mode media menjaga TV tetap menyala. Video diputar berulang.", Rect(x + 22, y + 403, w - 44, 16),
                   TextStyle(9.5f, 500), Palette::textDim());
        r.drawText(media.status, Rect(x + 22, y + 426, w - 44, 32), TextStyle(10, 600, false, false, true),
                   Palette::amber());
    } else if (overlayTab == 1) {
        // The controls come from overlayControlsFor, but the row panels and headings below repeat
        // its offsets by hand. Move a row in one place and it must move in the other, or the
        // controls slip off their panels.
        overlayControls = overlayControlsFor(l.card, 1);
        heading(r, L"UKURAN FONT & JARAK TEPI (SP / DP)", x + 22, y + 104, w - 44);
        for (size_t i = 0; i < kOverlaySizeRows.size(); ++i) {
            const float row = y + 126 + static_cast<float>(i) * 34;
            r.fillRoundRect(Rect(x + 22, row, w - 44, 30), 6, withAlpha(Palette::panelRaised(), 0.6f));
            r.drawText(kOverlaySizeRows[i].label, Rect(x + 34, row, 240, 30), TextStyle(10.5f, 600), Palette::text());
            // The number sits between the two steppers: they span right - 148 to right - 116 and
            // right - 60 to right - 28, and this box right - 110 to right - 66.
            r.drawText(std::to_wstring(overlayDraft.*kOverlaySizeRows[i].field), Rect(l.card.right() - 110, row, 44, 30),
                       TextStyle(11.5f, 800, true), Palette::text());
        }
        // Counts on five size rows: the last starts 4 * 34 below the first and is 30 high. That
        // puts the heading at y + 302 and the first position row at y + 324, where
        // overlayControlsFor starts its chips.
        const float positionHeading = y + 126 + 4 * 34 + 30 + 10;
        heading(r, L"POSISI ELEMEN DI LAYAR TV", x + 22, positionHeading, w - 44);
        for (size_t i = 0; i < kOverlayPositionRows.size(); ++i) {
            const float row = positionHeading + 22 + static_cast<float>(i) * 38;
            r.fillRoundRect(Rect(x + 22, row, w - 44, 34), 6, withAlpha(Palette::panelRaised(), 0.6f));
            r.drawText(kOverlayPositionRows[i].label, Rect(x + 34, row, 145, 34), TextStyle(10.5f, 600), Palette::text());
        }
        // Drawn after the row panels so that the controls lie on top of them. They have no hover
        // animation of their own, hence the null passed to chip.
        for (const OverlayControl& c : overlayControls) {
            if (c.kind == static_cast<int>(OverlayControlKind::Stepper)) {
                // Only the sign of the step picks the glyph; its size is not shown.
                chip(r, c.rect, c.delta < 0 ? L"-" : L"+", false, nullptr, 13);
            } else {
                // `index` is the position row the chip belongs to. It is used without a range
                // check, which holds because overlayControlsFor counts through this same table.
                const std::string& current = overlayDraft.*kOverlayPositionRows[static_cast<size_t>(c.index)].field;
                std::wstring label;
                for (const OverlayPositionChip& p : kOverlayPositions)
                    if (c.value == p.code) label = p.label;
                // A chip lights up when its code equals the stored one, so a row whose stored code
                // is not in the table shows none lit.
                chip(r, c.rect, label, current == c.value, nullptr, 9);
            }
        }
    } else {
        overlayControls = overlayControlsFor(l.card, 2);
        heading(r, L"TAMPILKAN / SEMBUNYIKAN ELEMEN", x + 22, y + 104, w - 44);
        // Gives y + 208, with the first colour row at y + 230, matching the swatch rows of
        // overlayControlsFor.
        const float colourHeading = y + 164 + 44;
        heading(r, L"WARNA TEKS & TIMER", x + 22, colourHeading, w - 44);
        for (size_t i = 0; i < kOverlayColourRows.size(); ++i) {
            const float row = colourHeading + 22 + static_cast<float>(i) * 33;
            const std::string& colour = overlayDraft.*kOverlayColourRows[i].field;
            r.fillRoundRect(Rect(x + 22, row, w - 44, 30), 6, withAlpha(Palette::panelRaised(), 0.6f));
            // The sample patch shows the draft colour itself, which need not be one of the
            // swatches. Text that parseHexColor cannot read appears as white.
            r.fillRoundRect(Rect(x + 30, row + 6, 18, 18), 4, parseHexColor(colour));
            r.strokeRoundRect(Rect(x + 30, row + 6, 18, 18), 4, withAlpha(Palette::border(), 1), 1);
            r.drawText(kOverlayColourRows[i].label, Rect(x + 56, row, 165, 30), TextStyle(10.5f, 600), Palette::text());
        }
        for (const OverlayControl& c : overlayControls) {
            if (c.kind == static_cast<int>(OverlayControlKind::Toggle)) {
                // Indexes 0 to 3 are the show switches and 4 is the master switch, the same split
                // as in applyOverlayControl.
                if (c.index < 4) {
                    const bool shown = overlayDraft.*kOverlayShowSwitches[static_cast<size_t>(c.index)].field;
                    chip(r, c.rect,
                         std::wstring(shown ? L"\u2713 " : L"\u2715 ") +
                             kOverlayShowSwitches[static_cast<size_t>(c.index)].label,
                         shown, nullptr, 10);
                } else {
                    // Lit has the opposite sense here: a lit show switch means the element is
                    // visible, a lit master switch means the overlay is hidden.
                    chip(r, c.rect,
                         overlayDraft.hidden
                             ? L"Master Sembunyikan Overlay: AKTIF (Overlay disembunyikan, timer tetap jalan)"
                             : L"Master Sembunyikan Overlay: NONAKTIF (Overlay tampil normal)",
                         overlayDraft.hidden, nullptr, 10);
                }
            } else {
                const std::string& current = overlayDraft.*kOverlayColourRows[static_cast<size_t>(c.index)].field;
                r.fillRoundRect(c.rect, 4, parseHexColor(c.value));
                // The swatch is matched on its exact text. The negative inset puts the ring
                // outside the swatch, in the gap of 4 between neighbours.
                if (current == c.value) r.strokeRoundRect(c.rect.inset(-2), 5, Palette::text(), 2);
                else r.strokeRoundRect(c.rect, 4, withAlpha(Palette::border(), 1), 1);
            }
        }
    }

    // The footer is painted last and on every tab, so it lies over anything the tab drew at that
    // height.
    drawSecondaryButton(r, l.reset, L"Reset Default", IconRefresh, overlayResetAnim, true);
    drawSecondaryButton(r, l.close, L"Tutup", IconChevronLeft, overlayCloseAnim, true);
    drawPrimaryButton(r, l.save, L"Simpan", overlaySaveAnim, false, true, dt);
}
