// ListScreen drawing and input: the header with "Tambah Data" and refresh, the record
// cards with their pills and edit/delete buttons, the add/edit form with its pickers, and
// the four row-action dialogs. Every draw records the hit areas the pointer handlers test.
#include <algorithm>

#include "app/app.h"
#include "foundation/format.h"
#include "screens/admin/list_screen.h"
#include "ui/widgets.h"

using namespace Palette;

namespace {

constexpr float kRowHeight = 76.0f;
constexpr float kRowGap = 10.0f;
constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;

const wchar_t* pillLabel(int action, const ListRow& row) {
    switch (action) {
    case RowKoreksi: return L"Koreksi";
    case RowTopUp: return L"Top up";
    case RowMakeMember: return L"Member";
    case RowTolak: return L"Tolak";
    case RowSelesai: return L"Selesai";
    case RowProses: return L"Proses";
    case RowBayar: return L"Bayar/DP";
    case RowBookingStatus: return L"Status";
    case RowOperatorActive: {
        const std::wstring& v = row.extras[0];
        return (v == L"1" || v == L"ya" || v == L"true") ? L"Nonaktif" : L"Aktifkan";
    }
    case kRowColokan: return colokanMenyala(row.extras[1]) ? L"Matikan" : L"Nyalakan";
    default: return L"";
    }
}

Color pillColour(int action) {
    switch (action) {
    case RowTolak:
    case RowKoreksi: return red();
    case RowSelesai:
    case RowTopUp:
    case RowBayar: return emerald();
    default: return amber();
    }
}

void smallButton(Renderer& r, const Rect& rect, const std::wstring& label, const Color& c) {
    r.fillRoundRect(rect, 6, withAlpha(c, 0.16f));
    r.strokeRoundRect(rect, 6, withAlpha(c, 0.45f), 1);
    r.drawText(label, {rect.x, rect.y + (rect.h - 16) * 0.5f, rect.w, 18}, TextStyle(12, 600, true), c);
}

// Chip choices of the form, coded so one list carries every picker.
constexpr int kChipKategori = 100;    // + index
constexpr int kChipVoucher = 200;     // + 1..4
constexpr int kChipSaldo = 300;       // + 0..n
constexpr int kChipUnit = 400;        // + index
constexpr int kChoiceStatus = 500;    // + index into bookingStatusKeys
constexpr int kChoicePaket = 600;     // + index into paketOptions

} // namespace

void ListScreen::draw(App& app, Renderer& r, float dt) {
    const Rect area = app.contentRect();
    const ModuleDef& m = modul();
    const bool editable = canEdit(app);
    const Color accentColour = m.accent;

    // Header.
    r.drawText(m.title, {area.x + 24, area.y + 18, area.w - 300, 28}, TextStyle(22, 700), text());
    r.drawText(m.subtitle, {area.x + 24, area.y + 48, area.w - 300, 20}, TextStyle(13), textMuted());
    const bool hasForm = m.createAction && *m.createAction;
    addButton = {};
    if (hasForm && editable) {
        addButton = {area.right() - 24 - 150, area.y + 20, 150, 40};
        drawPrimaryButton(r, addButton, L"Tambah Data", addAnim, false, true, dt);
    }
    refreshButton = {area.right() - 24 - (addButton.w > 0 ? 150 + 12 : 0) - 40, area.y + 20, 40, 40};
    drawRefreshButton(r, refreshButton, refreshAnim, accentColour);
    tuya.drawToolbar(*this, app, r, refreshButton.x - 12, area.y + 23, dt);

    float y = area.y + 80;
    if (dateRangeOn) {
        dateRange.draw(r, {area.x + 24, y, area.w - 48, 40}, dt);
        y += 52;
    }
    if (!errorText.empty()) {
        drawErrorBanner(r, {area.x + 24, y, area.w - 48, 40}, errorText);
        y += 52;
    }

    // Rows.
    visibleRows.clear();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) visibleRows.push_back(i);
    if (sortMode == 1) sortRowsByTitle(visibleRows, rows);
    if (sortMode == 2) sortRowsByAmount(visibleRows, rows);
    const Rect list{area.x + 24, y, area.w - 48, area.bottom() - y - 12};
    rowHits.clear();
    contentHeight = static_cast<float>(visibleRows.size()) * (kRowHeight + kRowGap);
    if (loading && rows.empty()) {
        for (int i = 0; i < 4; ++i)
            drawSkeleton(r, {list.x, list.y + i * (kRowHeight + kRowGap), list.w, kRowHeight}, 10, animClock);
    } else if (rows.empty()) {
        drawEmptyState(r, list, static_cast<IconId>(m.icon), L"Belum ada data",
                       L"Data modul ini akan tampil di sini.");
    }
    r.pushClip(list);
    const bool hasDelete = m.deleteAction && *m.deleteAction;
    for (size_t k = 0; k < visibleRows.size(); ++k) {
        const ListRow& row = rows[static_cast<size_t>(visibleRows[k])];
        const Rect card{list.x, list.y + k * (kRowHeight + kRowGap) - scroll, list.w, kRowHeight};
        if (card.bottom() < list.y || card.y > list.bottom()) continue;
        RowHit hit;
        hit.id = row.id;
        drawCard(r, card, 10, panel());
        r.fillRoundRect({card.x + 14, card.y + 18, 40, 40}, 10, withAlpha(accentColour, 0.18f));
        r.drawIcon(static_cast<IconId>(m.icon), {card.x + 24, card.y + 28, 20, 20}, accentColour, 1.8f);
        float right = card.right() - 14;
        // Edit and delete at the far right.
        if (editable && hasDelete) {
            hit.remove = {right - 34, card.y + 21, 34, 34};
            const bool armed = rowDeleteArmTimer > 0 && rowDeleteArmedId == row.id;
            r.fillRoundRect(hit.remove, 8, withAlpha(red(), armed ? 0.45f : 0.14f));
            r.drawIcon(IconTrash, hit.remove.inset(9), red(), 1.6f);
            right = hit.remove.x - 8;
        }
        if (editable && hasForm) {
            hit.edit = {right - 34, card.y + 21, 34, 34};
            r.fillRoundRect(hit.edit, 8, white(0.06f));
            r.drawIcon(IconPencil, hit.edit.inset(9), text(), 1.6f);
            right = hit.edit.x - 8;
        }
        for (int action : rowActions(app, row)) {
            const std::wstring label = pillLabel(action, row);
            const float w = r.measureText(label, TextStyle(12, 600), 400).x + 22;
            const Rect pill{right - w, card.y + 24, w, 28};
            smallButton(r, pill, label,
                        action == kRowColokan && !colokanMenyala(row.extras[1]) ? green() : pillColour(action));
            hit.pills.emplace_back(action, pill);
            right = pill.x - 8;
        }
        // Amount and status.
        if (row.hasAmount) {
            r.drawText(formatRupiah(row.amount), {right - 150, card.y + 14, 140, 22}, TextStyle(15, 700, false, true),
                       text());
            right -= 160;
        }
        if (!row.status.empty()) {
            const float w = std::min(140.0f, r.measureText(row.status, TextStyle(12, 600), 200).x + 30);
            drawStatusPill(r, {right - w, card.y + 24, w, 26}, row.status, accentColour);
            right -= w + 10;
        }
        const float textX = card.x + 68;
        const float textW = std::max(40.0f, right - textX - 8);
        r.drawText(row.title, {textX, card.y + 12, textW, 22}, TextStyle(15, 600), text());
        r.drawText(row.subtitle, {textX, card.y + 34, textW, 18}, TextStyle(12.5f), textMuted());
        std::wstring extras;
        for (int i = 0; i < std::min(m.extraCount, 3); ++i) {
            if (row.extras[i].empty()) continue;
            if (!extras.empty()) extras += L"   \u2022   ";
            extras += std::wstring(m.extraLabels[i]) + L": " + row.extras[i];
        }
        r.drawText(extras, {textX, card.y + 53, textW, 16}, TextStyle(11.5f), textDim());
        rowHits.push_back(std::move(hit));
    }
    r.popClip();

    formChips.clear();
    formInputRects.clear();
    formRevealRects.clear();
    modalInputRects.clear();
    modalChoices.clear();
    formSave = formCancel = formDelete = modalSave = modalCancel = {};

    // The add/edit form.
    if (formOpen) {
        r.fillRect(area, Color(0, 0, 0, 0.55f));
        const int n = static_cast<int>(formInputs.size());
        float extra = 0;
        if (moduleKind == ModuleBooking) extra += 50;
        const float h = 110 + n * 58 + extra + (modalError.empty() ? 0 : 44) + 60;
        const Rect box{area.centerX() - 280, std::max(area.y + 10, area.centerY() - h / 2), 560, h};
        drawCard(r, box, 14, panelRaised());
        r.drawText(formMode == 2 ? L"Edit " + std::wstring(m.title) : L"Tambah " + std::wstring(m.title),
                   {box.x + 24, box.y + 20, box.w - 48, 26}, TextStyle(18, 700), text());
        float fy = box.y + 62;
        for (int i = 0; i < n; ++i) {
            const Rect f{box.x + 24, fy, box.w - 48, 48};
            const std::string_view key = m.fieldKeys[i];
            // Pickers sit at the right end of their field.
            std::vector<std::pair<int, std::wstring>> chipsHere;
            if (showKategoriPicker && key == "kategori_id")
                for (size_t k = 0; k < kategoriOptions.size() && k < 4; ++k)
                    chipsHere.emplace_back(kChipKategori + static_cast<int>(k), kategoriOptions[k].second);
            if (std::wstring(m.title) == L"Voucher" && i == 1) {
                const wchar_t* labels[] = {L"Nominal", L"Persen", L"Menit", L"Gratis"};
                for (int c = 0; c < 4; ++c) chipsHere.emplace_back(kChipVoucher + c + 1, labels[c]);
            }
            if (moduleKind == ModuleMember && formMode == 1 && i == 2) {
                chipsHere.emplace_back(kChipSaldo, L"Tanpa Saldo (0 mnt)");
                for (size_t k = 0; k < paketOptions.size() && k < 3; ++k)
                    chipsHere.emplace_back(kChipSaldo + 1 + static_cast<int>(k), paketOptions[k].nama);
            }
            float fieldW = f.w;
            if (!chipsHere.empty()) fieldW = f.w * 0.42f;
            formInputRects.push_back({f.x, f.y, fieldW, f.h});
            formRevealRects.push_back(drawTextField(r, {f.x, f.y, fieldW, f.h}, formInputs[static_cast<size_t>(i)],
                                                    m.fieldKinds[i] == FieldPassword ? IconLock : IconPencil,
                                                    m.fieldLabels[i], dt));
            float cx = f.x + fieldW + 8;
            for (auto& [code, label] : chipsHere) {
                const float w = std::min(140.0f, r.measureText(label, TextStyle(12, 600), 300).x + 22);
                if (cx + w > f.right()) break;
                const Rect chip{cx, f.y + 10, w, 28};
                if (chipAnims.size() < 32) chipAnims.resize(32);
                drawChip(r, chip, label, false, chipAnims[static_cast<size_t>(formChips.size() % 32)], accentColour);
                formChips.emplace_back(code, chip);
                cx += w + 6;
            }
            fy += 58;
        }
        if (moduleKind == ModuleBooking) {
            const bool takeHome = bookingTakeHome();
            float cx = box.x + 24;
            const size_t count = takeHome ? unitOptions.size() : tvOptions.size();
            if (count == 0)
                r.drawText(takeHome ? L"Memuat unit sewa..." : L"Memuat daftar TV...", {cx, fy + 8, 300, 18},
                           TextStyle(12), textMuted());
            for (size_t k = 0; k < count; ++k) {
                const std::wstring label = takeHome ? unitOptions[k].label : tvOptions[k].name;
                const bool selected = takeHome ? unitOptions[k].id == bookingUnitId : tvOptions[k].id == bookingTvId;
                const float w = std::min(150.0f, r.measureText(label, TextStyle(12, 600), 300).x + 22);
                if (cx + w > box.right() - 24) break;
                const Rect chip{cx, fy + 4, w, 30};
                if (chipAnims.size() < 32) chipAnims.resize(32);
                drawChip(r, chip, label, selected, chipAnims[static_cast<size_t>(formChips.size() % 32)], accentColour);
                formChips.emplace_back(kChipUnit + static_cast<int>(k), chip);
                cx += w + 6;
            }
            fy += 50;
        }
        if (!modalError.empty()) {
            drawErrorBanner(r, {box.x + 24, fy, box.w - 48, 36}, modalError);
            fy += 44;
        }
        formSave = {box.right() - 24 - 120, box.bottom() - 60, 120, 40};
        formCancel = {formSave.x - 12 - 100, formSave.y, 100, 40};
        drawPrimaryButton(r, formSave, L"Simpan", saveAnim, static_cast<bool>(actionRequest), true, dt);
        drawSecondaryButton(r, formCancel, L"Batal", IconChevronLeft, cancelAnim, true);
        if (formMode == 2 && hasDelete) {
            formDelete = {box.x + 24, formSave.y, 130, 40};
            smallButton(r, formDelete, deleteArmTimer > 0 ? L"Yakin hapus?" : L"Hapus", red());
        }
    }

    // Row-action dialogs.
    if (tuya.ownsModal(*this)) {
        tuya.drawModal(*this, app, r, area, dt);
    } else if (modal != ModalNone) {
        r.fillRect(area, Color(0, 0, 0, 0.55f));
        static const wchar_t* const kTitles[] = {L"", L"Top Up Saldo Waktu", L"Ubah Status Booking",
                                                 L"Koreksi Saldo Waktu", L"Catat Pembayaran Booking"};
        static const wchar_t* const kTopUp[] = {L"Tambah menit", L"Nominal bayar (Rp)", L"Keterangan"};
        static const wchar_t* const kKoreksi[] = {L"Saldo baru (menit)", L"Alasan koreksi"};
        static const wchar_t* const kBayar[] = {L"Tipe (dp / pelunasan)", L"Nominal (Rp)", L"Metode", L"Catatan"};
        const int n = modal == ModalBookingStatus ? 0 : static_cast<int>(modalInputs.size());
        const float h = 120 + n * 58 + (modal == ModalTopUp ? 44 : 0) + (modal == ModalBookingStatus ? 110 : 0) +
                        (modalError.empty() ? 0 : 44);
        const Rect box{area.centerX() - 240, std::max(area.y + 10, area.centerY() - h / 2), 480, h};
        drawCard(r, box, 14, panelRaised());
        r.drawText(kTitles[modal], {box.x + 24, box.y + 20, box.w - 48, 26}, TextStyle(18, 700), text());
        float fy = box.y + 60;
        if (modal == ModalTopUp) {
            float cx = box.x + 24;
            if (paketOptions.empty())
                r.drawText(L"Memuat paket...", {cx, fy + 8, 300, 18}, TextStyle(12), textMuted());
            for (size_t k = 0; k < paketOptions.size(); ++k) {
                const float w = std::min(150.0f, r.measureText(paketOptions[k].nama, TextStyle(12, 600), 300).x + 22);
                if (cx + w > box.right() - 24) break;
                const Rect chip{cx, fy + 2, w, 30};
                if (chipAnims.size() < 32) chipAnims.resize(32);
                drawChip(r, chip, paketOptions[k].nama, paketOptions[k].id == memberPaketId, chipAnims[k % 32],
                         accentColour);
                modalChoices.emplace_back(kChoicePaket + static_cast<int>(k), chip);
                cx += w + 6;
            }
            fy += 44;
        }
        if (modal == ModalBookingStatus) {
            for (int k = 0; k < 6; ++k) {
                const Rect chip{box.x + 24 + (k % 3) * 148, fy + (k / 3) * 46, 140, 38};
                smallButton(r, chip, toWide(bookingStatusKeys[k]), accentColour);
                modalChoices.emplace_back(kChoiceStatus + k, chip);
            }
            fy += 100;
        }
        for (int i = 0; i < n; ++i) {
            const wchar_t* label = modal == ModalTopUp ? kTopUp[i] : modal == ModalKoreksi ? kKoreksi[i] : kBayar[i];
            const Rect f{box.x + 24, fy, box.w - 48, 48};
            modalInputRects.push_back(f);
            drawTextField(r, f, modalInputs[static_cast<size_t>(i)], IconPencil, label, dt);
            fy += 58;
        }
        if (!modalError.empty()) drawErrorBanner(r, {box.x + 24, fy, box.w - 48, 36}, modalError);
        modalCancel = {box.right() - 24 - (modal == ModalBookingStatus ? 100 : 232), box.bottom() - 58, 100, 40};
        drawSecondaryButton(r, modalCancel, modal == ModalBookingStatus ? L"Tutup" : L"Batal", IconChevronLeft,
                            modalCancelAnim, true);
        if (modal != ModalBookingStatus) {
            modalSave = {box.right() - 24 - 120, box.bottom() - 58, 120, 40};
            drawPrimaryButton(r, modalSave, L"Simpan", modalSaveAnim, static_cast<bool>(actionRequest), true, dt);
        }
    }
}

void ListScreen::onMouseMove(App& app, Vec2 p) {
    if (tuya.active(*this)) tuya.onMouseMove(*this, p);
    addAnim.hover.target = addButton.contains(p) ? 1.0f : 0.0f;
    refreshAnim.hover.target = refreshButton.contains(p) ? 1.0f : 0.0f;
    saveAnim.hover.target = formSave.contains(p) ? 1.0f : 0.0f;
    cancelAnim.hover.target = formCancel.contains(p) ? 1.0f : 0.0f;
    modalSaveAnim.hover.target = modalSave.contains(p) ? 1.0f : 0.0f;
    modalCancelAnim.hover.target = modalCancel.contains(p) ? 1.0f : 0.0f;
    if (dateRangeOn && !formOpen && modal == ModalNone) dateRange.onMouseMove(p);
}

bool ListScreen::onMouseDown(App& app, Vec2 p) {
    auto focusIn = [](std::vector<TextInput>& inputs, const std::vector<Rect>& rects, Vec2 at, int& focus) {
        for (size_t i = 0; i < rects.size() && i < inputs.size(); ++i) {
            if (!rects[i].contains(at)) continue;
            for (size_t j = 0; j < inputs.size(); ++j) inputs[j].focused = j == i;
            focus = static_cast<int>(i);
            return true;
        }
        return false;
    };
    if (tuya.ownsModal(*this)) {
        tuya.onMouseDown(*this, app, p);
        return true;
    }
    if (modal != ModalNone) {
        if (modalCancel.contains(p)) {
            modal = ModalNone;
        } else if (modalSave.contains(p)) {
            if (modal == ModalTopUp) topUpSaldo(app, formId);
            else if (modal == ModalKoreksi) koreksiSaldo(app, formId);
            else if (modal == ModalPembayaran) catatPembayaran(app, formId);
        } else {
            for (auto& [code, rect] : modalChoices) {
                if (!rect.contains(p)) continue;
                if (code >= kChoicePaket) pilihPaketTopUp(code - kChoicePaket);
                else if (code >= kChoiceStatus) ubahStatusBooking(app, formId, bookingStatusKeys[code - kChoiceStatus]);
                return true;
            }
            focusIn(modalInputs, modalInputRects, p, modalFocus);
        }
        return true;
    }
    if (formOpen) {
        for (size_t i = 0; i < formRevealRects.size() && i < formInputs.size(); ++i)
            if (!formRevealRects[i].isEmpty() && formRevealRects[i].contains(p)) {
                formInputs[i].reveal = !formInputs[i].reveal;
                return true;
            }
        if (formCancel.contains(p)) tutupForm();
        else if (formSave.contains(p)) simpanForm(app);
        else if (formDelete.w > 0 && formDelete.contains(p)) tekanHapusForm(app);
        else {
            for (auto& [code, rect] : formChips) {
                if (!rect.contains(p)) continue;
                if (code >= kChipUnit) pilihUnitBooking(code - kChipUnit);
                else if (code >= kChipSaldo) pilihSaldoAwal(code - kChipSaldo);
                else if (code >= kChipVoucher) pilihTipeVoucher(code - kChipVoucher);
                else if (code >= kChipKategori) pilihKategori(code - kChipKategori);
                return true;
            }
            focusIn(formInputs, formInputRects, p, formFocus);
        }
        return true;
    }
    if (addButton.w > 0 && addButton.contains(p)) {
        bukaForm(app, 0);
        return true;
    }
    if (refreshButton.contains(p)) {
        muatData(app);
        return true;
    }
    if (tuya.onToolbarMouseDown(*this, app, p)) return true;
    if (dateRangeOn && dateRange.onMouseDown(p)) {
        muatData(app);
        return true;
    }
    const bool editable = canEdit(app);
    for (const RowHit& hit : rowHits) {
        if (!editable) break;
        if (hit.edit.w > 0 && hit.edit.contains(p)) {
            bukaForm(app, hit.id);
            return true;
        }
        if (hit.remove.w > 0 && hit.remove.contains(p)) {
            tekanHapusBaris(app, hit.id);
            return true;
        }
        for (auto& [action, rect] : hit.pills) {
            if (!rect.contains(p)) continue;
            switch (action) {
            case RowTopUp: bukaTopUp(app, hit.id); break;
            case RowKoreksi: bukaKoreksi(hit.id); break;
            case RowBayar: bukaPembayaran(hit.id); break;
            case RowBookingStatus: bukaStatusBooking(hit.id); break;
            case kRowColokan: tuya.tekanColokan(*this, app, hit.id); break;
            default: ubahStatus(app, action, hit.id); break;
            }
            return true;
        }
    }
    return false;
}

void ListScreen::onKeyDown(App& app, int vk, bool ctrl, bool shift) {
    auto cycle = [](std::vector<TextInput>& inputs, int& focus) {
        if (inputs.empty()) return;
        focus = (focus + 1) % static_cast<int>(inputs.size());
        for (size_t j = 0; j < inputs.size(); ++j) inputs[j].focused = static_cast<int>(j) == focus;
    };
    if (tuya.ownsModal(*this)) {
        tuya.onKeyDown(*this, app, vk, ctrl, shift);
        return;
    }
    if (modal != ModalNone) {
        if (vk == kVkEscape) modal = ModalNone;
        else if (vk == kVkReturn) {
            if (modal == ModalTopUp) topUpSaldo(app, formId);
            else if (modal == ModalKoreksi) koreksiSaldo(app, formId);
            else if (modal == ModalPembayaran) catatPembayaran(app, formId);
        } else if (vk == kVkTab) cycle(modalInputs, modalFocus);
        else if (modalFocus >= 0 && modalFocus < static_cast<int>(modalInputs.size()))
            modalInputs[static_cast<size_t>(modalFocus)].onKey(vk, ctrl);
        return;
    }
    if (formOpen) {
        if (vk == kVkEscape) tutupForm();
        else if (vk == kVkReturn) simpanForm(app);
        else if (vk == kVkTab) cycle(formInputs, formFocus);
        else if (formFocus >= 0 && formFocus < static_cast<int>(formInputs.size()))
            formInputs[static_cast<size_t>(formFocus)].onKey(vk, ctrl);
        return;
    }
    if (dateRangeOn) dateRange.onKeyDown(vk);
    (void)kVkBack;
}

void ListScreen::onChar(App&, wchar_t c) {
    if (tuya.ownsModal(*this)) {
        tuya.onChar(*this, c);
        return;
    }
    if (modal != ModalNone) {
        if (modalFocus >= 0 && modalFocus < static_cast<int>(modalInputs.size()))
            modalInputs[static_cast<size_t>(modalFocus)].insertChar(c);
        return;
    }
    if (formOpen) {
        if (formFocus >= 0 && formFocus < static_cast<int>(formInputs.size()))
            formInputs[static_cast<size_t>(formFocus)].insertChar(c);
        return;
    }
    if (dateRangeOn) dateRange.onChar(c);
}

void ListScreen::onWheel(App& app, float delta) {
    if (tuya.ownsModal(*this)) {
        tuya.onWheel(*this, delta);
        return;
    }
    if (formOpen || modal != ModalNone) return;
    const Rect area = app.contentRect();
    const float maxScroll = std::max(0.0f, contentHeight - (area.h - 100));
    scrollTarget = std::clamp(scrollTarget + delta, 0.0f, maxScroll);
}

bool ListScreen::capturesKeyboard() const { return formOpen || modal != ModalNone || dateRange.focus >= 0; }

void ListScreen::onMouseUp(App&, Vec2) { tuya.onMouseUp(); }
