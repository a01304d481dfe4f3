// ListScreen drawing over the page: the row-action dialogs (top-up, booking status,
// correction, payment, unit photos) and the add/edit form with its pickers. The Tuya
// module's two dialogs are drawn by its extension. Each frame records the hit areas the
// input handlers test and zeroes those of everything it did not draw.
//
// Index: shared styles · clearModalView · the small dialogs · unit photos · the form
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/format.h"
#include "foundation/number_input.h"
#include "screens/admin/list_screen.h"
#include "ui/widgets.h"

using namespace Palette;

namespace {

// Blends each channel, alpha included, with t held to 0..1: from 0.2 to 0.6 at t 0.25 gives 0.3.
Color mix(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

void dimLayer(Renderer& r) { r.fillRect({0, 0, r.width(), r.height()}, Color(0, 0, 0, 0.72f)); }

// An empty title draws nothing, which the photo dialog uses in order to place its own.
void smallPanel(Renderer& r, const Rect& p, const std::wstring& title) {
    r.fillRoundRect(p, 14, Color::fromRgb(0x0D0D10, 0.99f));
    r.strokeRoundRect(p, 14, white(0.10f), 1);
    if (!title.empty()) r.drawText(title, {p.x + 22, p.y + 16, p.w - 44, 24}, TextStyle(14.5f, 800), text());
}

void largePanel(Renderer& r, const Rect& p, const Color& outline, const Color& bar) {
    r.fillRoundRect(p, 10, Color::fromRgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(p, 10, outline, 1.2f);
    // The accent bar is the whole rounded panel filled again but clipped to its top 2.5 units, so
    // its ends follow the rounded corners. The clip must be popped or the rest of the form would
    // be cut off.
    r.pushClip({p.x, p.y, p.w, 2.5f});
    r.fillRoundRect(p, 10, bar);
    r.popClip();
}

// hover runs from 0 to 1 and doubles the fill's opacity, 0.04 to 0.08, while the outline goes from
// 0.10 to 0.18.
void cancelButton(Renderer& r, const Rect& rect, const std::wstring& label, float hover) {
    r.fillRoundRect(rect, 8, white(0.04f * (1 + hover)));
    r.strokeRoundRect(rect, 8, white(0.10f + 0.08f * hover), 1);
    r.drawText(label, {rect.x, rect.y + (rect.h - 15) * 0.5f, rect.w, 15}, TextStyle(11, 600, true),
               Color::fromRgb(0xF3F4F6, 0.9f));
}

void saveButton(Renderer& r, const Rect& rect, float hover) {
    r.fillRoundRect(rect, 8, mix(accent(), accentLight(), hover));
    r.drawText(L"Simpan", {rect.x, rect.y + (rect.h - 15) * 0.5f, rect.w, 15}, TextStyle(11, 700, true), white(1));
}

// Used for measuring as well as drawing, so the line count worked out by drawForm matches the
// chips it lays out.
std::wstring paketLabel(const PaketOption& p) {
    return p.nama + L" \u2022 " + std::to_wstring(p.durasiMenit) + L"m (" + formatRupiah(p.harga) + L")";
}

// A code not listed gives an empty title, and smallPanel then leaves the title line out.
const wchar_t* modalTitle(int modal) {
    switch (modal) {
    case ModalTopUp: return L"Top up saldo waktu";
    case ModalBookingStatus: return L"Ubah status booking";
    case ModalKoreksi: return L"Koreksi saldo waktu";
    case ModalPembayaran: return L"Catat pembayaran / DP booking";
    case ModalTuyaCloud: return L"Pengaturan Tuya Cloud IoT";
    case ModalFotoUnit: return L"Foto Unit Sewa / GameKoper (Maks 3)";
    default: return L"";
    }
}

// Labels go by position in modalInputs, so reordering a dialog's inputs means reordering its list
// here. The index test keeps reads inside each list and gives a general label beyond it.
std::wstring modalInputLabel(int modal, size_t i) {
    static const wchar_t* const kTopUp[] = {L"Jumlah menit (+)", L"Nominal bayar (Rp)",
                                            L"Keterangan (mis. Top up paket 1 JAM)"};
    static const wchar_t* const kKoreksi[] = {L"Saldo baru (menit total)", L"Alasan koreksi"};
    static const wchar_t* const kBayar[] = {L"Tipe (dp / pelunasan / deposit / pengembalian_deposit)", L"Nominal (Rp)",
                                            L"Metode (tunai / qris / transfer)", L"Catatan"};
    static const wchar_t* const kTuya[] = {L"Tuya Access ID", L"Tuya Access Secret", L"Region (sg / us / eu / cn)"};
    switch (modal) {
    case ModalTopUp: return i < 3 ? kTopUp[i] : L"Keterangan";
    case ModalKoreksi: return i < 2 ? kKoreksi[i] : L"Nilai";
    case ModalPembayaran: return i < 4 ? kBayar[i] : L"Nilai";
    case ModalTuyaCloud: return i < 3 ? kTuya[i] : L"Nilai";
    default: return L"Nilai";
    }
}

} // namespace

// Must run before a frame's dialogs are drawn: the drawing code appends to these lists, so without
// the clearing they would grow each frame and old places would still be hit.
void ListScreen::clearModalView() {
    saveRect = cancelRect = deleteRect = testRect = {};
    modalRects.clear();
    paketChipRects.clear();
    kategoriChipRects.clear();
    voucherChipRects.clear();
    unitChipRects.clear();
    for (Rect& p : photoRects) p = {};
    // While the form is open, drawForm replaces both lists itself; once it is closed nobody does,
    // so they are emptied here.
    if (!formOpen) {
        formInputRects.clear();
        formRevealRects.clear();
    }
}

// ---- the small dialogs --------------------------------------------------------------------

void ListScreen::drawModalPanel(App&, Renderer& r, float dt) {
    const float W = r.width(), H = r.height();
    dimLayer(r);
    // At most 460 wide, shrinking to leave 40 on each side: a window 500 wide gives 420.
    const float w = std::min(460.0f, W - 80);

    if (modal == ModalBookingStatus) {
        const Rect p{(W - w) / 2, (H - 340) / 2, w, 340};
        smallPanel(r, p, modalTitle(modal));
        r.drawText(L"Pilih status baru untuk booking ini.", {p.x + 22, p.y + 42, p.w - 44, 16}, TextStyle(10, 500),
                   withAlpha(textMuted(), 0.9f));
        // Must stay in the order of bookingStatusKeys, because a click passes on just the index.
        static const wchar_t* const kLabels[6] = {L"Pending", L"Confirmed", L"Aktif", L"Selesai", L"Terlambat", L"Batal"};
        const Color colours[6] = {accent(), accent(), accent(), green(), amber(), red()};
        const float col = (p.w - 44 - 12) / 2;
        for (int i = 0; i < 6; ++i) {
            // Two columns, with integer division picking the row. At width 460 a column is 202
            // wide, so choice 3 sits 214 to the right of the first column and 46 below the first
            // row.
            const Rect choice{p.x + 22 + (i % 2) * (col + 12), p.y + 70 + (i / 2) * 46.0f, col, 38};
            const bool hot = i == modalHover;
            r.fillRoundRect(choice, 8, withAlpha(colours[i], hot ? 0.22f : 0.10f));
            r.strokeRoundRect(choice, 8, withAlpha(colours[i], hot ? 0.55f : 0.30f), 1);
            r.drawText(kLabels[i], {choice.x, choice.y + 11.5f, choice.w, 15}, TextStyle(11, 700, true),
                       withAlpha(colours[i], 0.95f));
            modalRects.push_back(choice);
        }
        cancelRect = {p.right() - 22 - 90, p.bottom() - 56, 90, 40};
        cancelButton(r, cancelRect, L"Tutup", cancelAnim.hover.value);
        return;
    }

    if (modal == ModalFotoUnit) {
        const Rect p{(W - w) / 2, (H - 330) / 2, w, 330};
        smallPanel(r, p, L"");
        r.drawText(modalTitle(modal), {p.x + 22, p.y + 18, p.w - 44, 22}, TextStyle(14, 800), text());
        // Looked up by id in each frame rather than kept, since a reload may replace the rows. If
        // the unit is gone, the three slots show as empty.
        const ListRow* unit = nullptr;
        for (const ListRow& row : rows)
            if (row.id == formId) {
                unit = &row;
                break;
            }
        for (int i = 0; i < 3; ++i) {
            const Rect box{p.x + 22, p.y + 56 + 66.0f * i, p.w - 44, 56};
            r.fillRoundRect(box, 8, white(0.04f));
            r.strokeRoundRect(box, 8, white(0.09f), 1);
            const std::wstring name = i == 0 ? L"Foto 1 (Utama)" : L"Foto " + std::to_wstring(i + 1);
            r.drawText(name, {box.x + 14, box.y + 8, 180, 18}, TextStyle(11, 700), text());
            const bool has = unit && !unit->photos[i].empty();
            r.drawText(has ? L"Terpasang (tampil di RILO Rental)" : L"Kosong", {box.x + 14, box.y + 28, 210, 16},
                       TextStyle(9.2f, 500), has ? emerald() : withAlpha(textMuted(), 0.75f));
            if (has) {
                // The offsets place both pills against the right edge: 84 for replace, a gap of 6,
                // 62 for remove, then a margin of 12.
                photoRects[i] = {box.right() - 12 - 84 - 68, box.y + 12, 84, 32};
                photoRects[i + 3] = {photoRects[i].right() + 6, box.y + 12, 62, 32};
                drawTintedPill(r, photoRects[i], L"Ganti", emerald(), false);
                drawTintedPill(r, photoRects[i + 3], L"Hapus", red(), false);
            } else {
                // The remove rectangle is not set, so it stays zero from clearModalView and an
                // empty slot cannot be cleared by a click.
                photoRects[i] = {box.right() - 12 - 110, box.y + 12, 110, 32};
                drawTintedPill(r, photoRects[i], L"Upload", emerald(), false);
            }
        }
        cancelRect = {p.right() - 22 - 96, p.bottom() - 54, 96, 38};
        r.fillRoundRect(cancelRect, 8, white(0.06f));
        r.strokeRoundRect(cancelRect, 8, white(0.14f), 1);
        r.drawText(L"Tutup", {cancelRect.x, cancelRect.y + 11.5f, cancelRect.w, 15}, TextStyle(11, 600, true),
                   withAlpha(text(), 0.92f));
        return;
    }

    // The input dialogs: top-up, correction, payment (and any other code with inputs).
    const int n = static_cast<int>(modalInputs.size());
    // Each input takes 60, the frame 182 and the package picker 74: a top-up with three inputs is
    // 436 high, unless the window less 24 is smaller.
    const float h = std::min(n * 60.0f + 182 + (modal == ModalTopUp ? 74.0f : 0.0f), H - 24);
    const Rect p{(W - w) / 2, (H - h) / 2, w, h};
    smallPanel(r, p, modalTitle(modal));
    float top = p.y + 52;
    if (modal == ModalTopUp) {
        r.drawText(L"Pilih Paket Tersedia (otomatis isi menit & harga)", {p.x + 22, top, p.w - 44, 14},
                   TextStyle(9.8f), withAlpha(textMuted(), 0.9f));
        if (paketOptions.empty()) {
            r.drawText(L"Memuat paket\u2026 / isi manual di bawah", {p.x + 22, top + 18, p.w - 44, 24},
                       TextStyle(9.2f, 500), withAlpha(textDim(), 0.85f));
        } else {
            const float left = p.x + 22, right = p.right() - 22;
            float cx = left, rowY = top + 18;
            for (const PaketOption& option : paketOptions) {
                const std::wstring label = paketLabel(option);
                // Capped at the panel's inner width, so a long package name cannot run past the
                // edge.
                const float cw = std::min(r.textWidth(label, TextStyle(9.6f, 600)) + 20, p.w - 44);
                // Wraps only when the line already holds a chip; a chip as wide as the line
                // therefore stays where it is instead of leaving an empty row.
                if (cx + cw > right && cx > left) {
                    cx = left;
                    rowY += 28;
                }
                // Rows start at top + 18 and top + 46; a third would start at top + 74 and ends
                // the loop. Rectangles then cover the first packages without gaps, so their
                // indexes still fit paketOptions.
                if (rowY > top + 48) break;  // two rows at most
                const Rect chip{cx, rowY, cw, 24};
                paketChipRects.push_back(chip);
                drawChip(r, chip, label, option.id == memberPaketId, pickerChipAnim, emerald());
                cx += cw + 6;
            }
        }
        // The same 74 that was added to the height, taken whether or not any packages are loaded,
        // so the inputs do not jump when they arrive.
        top += 74;
    }
    for (int i = 0; i < n; ++i) {
        const Rect f{p.x + 22, top + 60.0f * i, p.w - 44, 52};
        modalRects.push_back(f);
        TextInput& input = modalInputs[static_cast<size_t>(i)];
        // modalFocus is the source of truth; the flag is rewritten each frame, so changing the
        // flag alone would not last.
        input.focused = i == modalFocus;
        drawTextField(r, f, input, IconBolt, modalInputLabel(modal, static_cast<size_t>(i)), dt);
    }
    if (!modalError.empty()) drawErrorBanner(r, {p.x + 22, top + 60.0f * n, p.w - 44, 30}, modalError);
    // Cancel is 90 wide and save 98, with a gap of 8 between them and save ending 22 from the
    // panel's edge.
    cancelRect = {p.right() - 22 - 196, p.bottom() - 56, 90, 40};
    saveRect = {p.right() - 22 - 98, p.bottom() - 56, 98, 40};
    cancelButton(r, cancelRect, L"Batal", cancelAnim.hover.value);
    saveButton(r, saveRect, modalSaveAnim.hover.value);
}

// ---- the form -----------------------------------------------------------------------------

void ListScreen::drawForm(App&, Renderer& r, float dt) {
    const ModuleDef& m = modul();
    const std::wstring title = m.title;
    const float W = r.width(), H = r.height();
    const int n = std::clamp(m.fieldCount, 0, static_cast<int>(formInputs.size()));
    // A booking has its chooser below the fields, and member and voucher chip blocks advance by at
    // least 82 where a text field takes 64.
    const float extra = moduleKind == ModuleBooking ? 72.0f : (moduleKind == ModuleMember || title == L"Voucher") ? 24.0f : 0.0f;
    const float w = std::min(500.0f, W - 80);
    // Chip fields take as many lines as their chips need; the form grows by what goes past
    // the room it gives each of them, so no chip or field lies under the next or the buttons.
    float grow = 0;
    const float fieldWidth = w - 44;
    for (int i = 0; i < n; ++i) {
        const std::string_view key = m.fieldKeys[i];
        if (showKategoriPicker && key == "kategori_id") {
            std::vector<std::wstring> labels;
            for (const auto& option : kategoriOptions) labels.push_back(option.second);
            const int lines = chipLineCount(r, labels, TextStyle(10.5f, 600), 24, 8, fieldWidth);
            // The drawing pass's advance less the 64 already counted: three lines need 68 + 56 =
            // 124, so the form grows by 60, while one line needs 56 and adds nothing.
            grow += std::max(0.0f, (lines - 1) * 34.0f + 18 + 28 + 10 - 64);
        } else if (moduleKind == ModuleMember && formId == 0 && i == 2) {
            std::vector<std::wstring> labels{L"Tanpa Saldo (0 mnt)"};
            for (const PaketOption& option : paketOptions) labels.push_back(paketLabel(option));
            const int lines = chipLineCount(r, labels, TextStyle(10, 600), 22, 8, fieldWidth);
            grow += std::max(0.0f, (lines - 1) * 32.0f + 18 + 26 + 12 - 82);
        }
    }
    // Capped to the window less 24, so a small window gets a shorter panel than its contents ask
    // for.
    const float h = std::min(n * 64.0f + 192 + extra + grow, H - 24);
    const Rect p{(W - w) / 2, (H - h) / 2, w, h};
    dimLayer(r);
    largePanel(r, p, withAlpha(m.accent, 0.36f), m.accent);

    const Rect tile{p.x + 22, p.y + 15, 34, 34};
    // Swings between 0.10 and 1.00, which moves the tile's fill opacity between 0.15 and 0.24.
    const float pulse = 0.55f + 0.45f * std::sin(3.2f * animClock);
    r.fillRoundRect(tile, 8, withAlpha(m.accent, 0.14f + 0.10f * pulse));
    r.strokeRoundRect(tile, 8, withAlpha(m.accent, 0.35f + 0.25f * pulse), 1);
    r.drawIcon(static_cast<IconId>(m.icon), tile.inset(8), m.accent, 1.7f);
    r.drawText((formMode == 2 ? L"Ubah " : L"Tambah ") + title, {tile.right() + 12, p.y + 14, p.w - 84, 20},
               TextStyle(14.5f, 800), text());
    r.drawText(m.subtitle, {tile.right() + 12, p.y + 34, p.w - 84, 14}, TextStyle(9.8f, 500),
               withAlpha(textMuted(), 0.85f));

    const float x = p.x + 22, fw = p.w - 44;
    float at = p.y + 62;
    // One zero rectangle per field, set before drawing. Chip fields leave theirs empty, which
    // keeps indexes equal to those of formInputs and stops a click from putting a caret in them.
    formInputRects.assign(static_cast<size_t>(n), Rect());
    formRevealRects.assign(static_cast<size_t>(n), Rect());
    for (int i = 0; i < n; ++i) {
        TextInput& input = formInputs[static_cast<size_t>(i)];
        input.focused = i == formFocus;
        const std::string_view key = m.fieldKeys[i];
        if (showKategoriPicker && key == "kategori_id") {
            r.drawText(L"Kategori", {x, at, fw, 14}, TextStyle(10, 600), Color::fromRgb(0x8B8D94, 0.9f));
            // The selected chip is derived from the field's text, so a picked category and one
            // loaded from a row are marked alike. Text that does not read as an id counts as 0.
            const NumberReading read = readNumber(NumberKind::Id, input.text, m.fieldLabels[i]);
            const int64_t selectedId = read.ok ? read.value : 0;
            if (kategoriOptions.empty()) {
                r.drawText(L"Memuat kategori\u2026 / belum ada kategori", {x, at + 18, fw, 28}, TextStyle(10, 400),
                           Color::fromRgb(0x52545B, 0.9f));
            }
            float cx = x, cy = at + 18;
            for (const auto& [id, name] : kategoriOptions) {
                const float cw = r.textWidth(name, TextStyle(10.5f, 600)) + 24;
                if (cx + cw > x + fw && cx > x) {
                    cx = x;
                    cy += 34;
                }
                const Rect chip{cx, cy, cw, 28};
                // Recorded in option order; onFormMouseDown hands the index straight to
                // pilihKategori.
                kategoriChipRects.push_back(chip);
                drawChip(r, chip, name, id == selectedId, pickerChipAnim, accent());
                cx += cw + 8;
            }
            // Every row of chips gets its room, so none lies over the next field.
            at = std::max(at + 44, cy + 28 + 10);
            continue;
        }
        if (title == L"Voucher" && i == 1) {
            r.drawText(L"Kegunaan Voucher", {x, at, fw, 14}, TextStyle(10.5f, 600), withAlpha(textMuted(), 0.9f));
            static const wchar_t* const kLabels[4] = {L"Potong Tagihan (Rp)", L"Diskon (%)", L"Tambah Waktu (mnt)",
                                                      L"Bermain Gratis"};
            // Must keep the order of the list in pilihTipeVoucher, since a click sends a position
            // and the highlight compares the text itself.
            static const wchar_t* const kKinds[4] = {L"diskon_nominal", L"diskon_persen", L"saldo_waktu_menit",
                                                     L"bermain_gratis"};
            float cx = x, cy = at + 18;
            for (int k = 0; k < 4; ++k) {
                const float cw = r.textWidth(kLabels[k], TextStyle(10, 600)) + 20;
                if (cx + cw > x + fw && cx > x) {
                    cx = x;
                    cy += 32;
                }
                const Rect chip{cx, cy, cw, 26};
                voucherChipRects.push_back(chip);
                drawChip(r, chip, kLabels[k], input.text == kKinds[k], pickerChipAnim, Color::fromRgb(0x10B981));
                cx += cw + 8;
            }
            // Advances by at least 82, or to 12 below the last chip row if the chips wrapped
            // further.
            at = std::max(at + 82, cy + 26 + 12);
            continue;
        }
        // The same condition as in the measuring pass and in formFieldTypable; when a member is
        // edited this field is an ordinary text box.
        if (moduleKind == ModuleMember && formId == 0 && i == 2) {
            r.drawText(L"Saldo waktu awal (dari paket tersedia)", {x, at, fw, 14}, TextStyle(10.5f, 600),
                       withAlpha(textMuted(), 0.9f));
            float cx = x, cy = at + 18;
            // Captures the running position by reference, so the "no balance" chip and the
            // packages flow as one list.
            auto addPaketChoiceChip = [&](const std::wstring& label, bool selected) {
                const float cw = r.textWidth(label, TextStyle(10, 600)) + 22;
                if (cx + cw > x + fw && cx > x) {
                    cx = x;
                    cy += 32;
                }
                const Rect chip{cx, cy, cw, 26};
                paketChipRects.push_back(chip);
                drawChip(r, chip, label, selected, pickerChipAnim, Color::fromRgb(0x10B981));
                cx += cw + 8;
            };
            // Has to come first: pilihSaldoAwal takes index 0 as no balance and shifts the
            // packages by one.
            addPaketChoiceChip(L"Tanpa Saldo (0 mnt)", memberPaketId == 0);
            for (const PaketOption& option : paketOptions)
                addPaketChoiceChip(paketLabel(option), option.id == memberPaketId);
            at = std::max(at + 82, cy + 26 + 12);
            continue;
        }
        const Rect f{x, at, fw, 54};
        formInputRects[static_cast<size_t>(i)] = f;
        // A masked field (a password, a plug's local key) returns the place of its eye.
        formRevealRects[static_cast<size_t>(i)] =
            drawTextField(r, f, input, m.fieldKinds[i] == FieldPassword ? IconLock : IconTag, m.fieldLabels[i], dt);
        // A field is 54 high, which leaves a gap of 10.
        at += 64;
    }

    if (moduleKind == ModuleBooking) {
        // Read anew each frame from input 2, so editing that text swaps the list between units and
        // TVs at once.
        const bool takeHome = bookingTakeHome();
        r.drawText(takeHome ? L"Pilih Unit GameKoper Tersedia" : L"Pilih PS / TV Tersedia", {x, at, fw, 14},
                   TextStyle(10, 600), Color::fromRgb(0x8B8D94, 0.9f));
        const float labelY = at;
        float cx = x, cy = at + 18;
        auto chipAt = [&](const std::wstring& label, bool selected, const Color& colour) {
            const float cw = std::min(r.textWidth(label, TextStyle(10, 600)) + 22, fw);
            if (cx + cw > x + fw && cx > x) {
                cx = x;
                cy += 30;
            }
            // The rectangle is recorded before the row test below, so the chip that ends the list
            // can still be clicked.
            const Rect chip{cx, cy, cw, 26};
            unitChipRects.push_back(chip);
            drawChip(r, chip, label, selected, pickerChipAnim, colour);
            cx += cw + 8;
            // Chip rows start 18, 48 and 78 below the label, so the first chip to land on the
            // third row returns false and the caller stops there.
            return cy - labelY <= 48;  // a chip on a row starting lower is the last one
        };
        if (takeHome) {
            if (unitOptions.empty())
                r.drawText(L"Memuat unit GameKoper\u2026 / tidak ada unit", {x, at + 18, fw, 24}, TextStyle(9.5f, 500),
                           withAlpha(textDim(), 0.85f));
            // The colour reports availability and nothing more: pilihUnitBooking accepts a unit
            // with another status too.
            for (const UnitOption& u : unitOptions)
                if (!chipAt(u.label, u.id == bookingUnitId,
                            Color::fromRgb(u.status == L"available" ? 0x10B981 : 0xF59E0B)))
                    break;
        } else {
            if (tvOptions.empty())
                r.drawText(L"Memuat daftar PS\u2026 / belum ada PS", {x, at + 18, fw, 24}, TextStyle(9.5f, 500),
                           withAlpha(textDim(), 0.85f));
            for (const TvOption& t : tvOptions) {
                // Picks the wording and the colour; a TV in use remains clickable.
                const bool free = t.status == L"available";
                if (!chipAt(t.name + (free ? L" (Siap)" : L" (Dipakai)"), t.id == bookingTvId,
                            Color::fromRgb(free ? 0x22C55E : 0xF59E0B)))
                    break;
            }
        }
        at += 70;
    }

    if (!modalError.empty()) drawErrorBanner(r, {x, at, fw, 30}, modalError);

    // Reset first, so an add form or a module without a delete action leaves no place to hit.
    deleteRect = {};
    if (formMode == 2 && m.deleteAction && *m.deleteAction) {
        deleteRect = {x, p.bottom() - 56, 120, 40};
        // While armed, the label asks for confirmation and the colours get stronger; when the
        // timer is no longer above zero the plain label returns, and a click arms it again.
        const bool armed = deleteArmTimer > 0;
        const Color red = Color::fromRgb(0xEF4444);
        r.fillRoundRect(deleteRect, 8, withAlpha(red, armed ? 0.26f : 0.09f));
        r.strokeRoundRect(deleteRect, 8, withAlpha(red, armed ? 0.65f : 0.28f), 1);
        r.drawText(armed ? L"Yakin hapus?" : L"Hapus", {deleteRect.x, deleteRect.y + 12, deleteRect.w, 15},
                   TextStyle(10.5f, 700, true), withAlpha(red, 0.95f));
    }
    // Anchored to the panel's bottom edge rather than to the last field, in the same places as in
    // the small dialogs.
    cancelRect = {p.right() - 22 - 196, p.bottom() - 56, 90, 40};
    saveRect = {p.right() - 22 - 98, p.bottom() - 56, 98, 40};
    cancelButton(r, cancelRect, L"Batal", cancelAnim.hover.value);
    saveButton(r, saveRect, saveAnim.hover.value);
}
