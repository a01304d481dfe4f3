// Drawing of the unit editor: the card over the dimmed page, its kind tabs, fields, chips
// of plugs and categories, the remote-key and search buttons, the photo block, the banner
// and the footer. Every clickable rectangle is recorded here for the editor's click test;
// a button that is not drawn gets an empty rectangle, so a click cannot reach it.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "foundation/utf.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"
#include "ui/renderer.h"
#include "ui/widgets.h"

namespace {

// The chip widths are measured in this style, so the row counts and the card height depend on it.
const TextStyle kChipStyle(11.5f, 600);
// Horizontal space between chips; countChipRows has to assume the same gap, or the height reserved
// for the chips would not match the rows laid out.
constexpr float kChipGap = 8;
constexpr float kDeviceChipExtra = 26;
constexpr float kCategoryChipExtra = 24;

// A plug already given to another unit says which, so it is not taken away by mistake.
std::wstring deviceChipLabel(const TvPlugDevice& device, int64_t editedTvId) {
    // The edited unit's own plug keeps its plain name, and so does a plug whose unit has no name
    // to show.
    if (device.tv_id > 0 && device.tv_id != editedTvId && !device.tv_nama.empty())
        return device.nama + L" (" + device.tv_nama + L")";
    return device.nama;
}

// Chips laid out left to right from `origin`, wrapping as countChipRows counts them.
std::vector<Rect> layoutChips(const std::vector<float>& widths, float extra, Vec2 origin, float maxWidth,
                              float height, float rowStep) {
    std::vector<Rect> out;
    float x = 0, y = 0;
    bool rowHasChip = false;
    for (float w : widths) {
        // A label wider than the row is cut to the row width, so no chip reaches past the card's
        // inner edge.
        const float cw = std::min(w + extra, maxWidth);
        // Wrapping needs a chip already in the row, so a full-width chip never leaves an empty row
        // above it. With 416 to fill and chips 200 wide, the second starts at 208 and ends at 408;
        // the third would end at 616 and moves down by rowStep.
        if (rowHasChip && x + cw > maxWidth) {
            x = 0;
            y += rowStep;
            rowHasChip = false;
        }
        out.emplace_back(origin.x + x, origin.y + y, cw, height);
        x += cw + kChipGap;
        rowHasChip = true;
    }
    return out;
}

// Tinted button for the remote keys, search, test and delete; the hover value raises the fill from
// 0.10 to 0.20 alpha and the border from 0.30 to 0.55.
void smallButton(Renderer& r, const Rect& rect, const std::wstring& label, ButtonAnim& anim, Color colour) {
    anim.step(1.0f / 120.0f);
    const float v = anim.hover.value;
    r.fillRoundRect(rect, 6, withAlpha(colour, 0.10f + 0.10f * v));
    r.strokeRoundRect(rect, 6, withAlpha(colour, 0.30f + 0.25f * v), 1);
    r.drawText(label, rect, TextStyle(11.5f, 700, true), Palette::text());
}

} // namespace

// Works in one pass: labels are measured first because the card height depends on how the chips
// wrap, then the frame is drawn and the blocks follow. Title, tabs, fields, chips and remote keys
// are placed down from the top edge y; photo, banner and footer are placed up from bottom, so they
// keep their place at the card's foot whatever the height.
void TvScreen::drawUnitEditor(App&, Renderer& r, float dt) {
    const bool tuya = editorKind == static_cast<int>(UnitControlKind::Tuya);
    const bool editing = editorMode == 2;
    const float W = r.width(), H = r.height();
    const float w = std::min(W - 80, 460.0f);
    // Leaves 22 px of padding on each side; a full 460 px card has 416 px inside.
    const float inner = w - 44;

    // The chip areas decide the card's height in the Tuya kind.
    std::vector<float> categoryWidths;
    for (const TvCategory& c : categories) categoryWidths.push_back(r.textWidth(c.nama_kategori, kChipStyle));
    std::vector<std::wstring> deviceLabels;
    std::vector<float> deviceWidths;
    for (const TvPlugDevice& d : plugDevices) {
        // The label is kept so that the text measured here is the very text drawn in the chip
        // later.
        deviceLabels.push_back(deviceChipLabel(d, editorTvId));
        deviceWidths.push_back(r.textWidth(deviceLabels.back(), kChipStyle));
    }
    // While a request runs the old list is not shown, so only the height of the one-line message
    // is reserved.
    const bool deviceChipsShown = !plugDeviceRequest && !plugDevices.empty();
    const int deviceRows = countChipRows(deviceWidths, kDeviceChipExtra, inner);
    const int categoryRows = countChipRows(categoryWidths, kCategoryChipExtra, inner);
    // Rows are 36 apart but a chip is 30 tall, so the last row gives back 6: two rows take 66.
    // Categories work alike with 32 and 26, so two rows take 58.
    const float D = deviceChipsShown ? 36.0f * deviceRows - 6 : 36.0f;
    const float C = categories.empty() ? 0.0f : 32.0f * categoryRows - 6;
    // With D = 102 and C = 58 the card wants 552. The category chips then end at y + 218 + D + C =
    // y + 378, and the photo block starts 20 px lower, at 552 - 154 = 398. Changing 392 means
    // checking both offsets.
    editorTuyaHeight = std::max(522.0f, 392 + D + C);
    // Editing needs 40 px more for the second row of remote keys at y + 460.
    const float wanted = tuya ? editorTuyaHeight : (editing ? 662.0f : 622.0f);
    const float h = std::min(H - 24, wanted);
    const float x = std::floor((W - w) / 2), y = std::floor((H - h) / 2);
    editorCardRect = Rect(x, y, w, h);
    const float bottom = y + h;
    const float left = x + 22;

    // Cleared before anything is placed, because the blocks below fill only the rectangles of the
    // current kind and mode.
    for (Rect& b : editorButtonRects) b = Rect();
    plugDeviceRects.clear();
    editorCategoryRects.clear();
    for (Rect& f : editorFieldRects) f = Rect();
    // Plug chips come first in this one array and category chips after them, at plugDevices.size()
    // + i. It must have its full size before either loop indexes it.
    if (editorChipAnims.size() != plugDevices.size() + categories.size())
        editorChipAnims.resize(plugDevices.size() + categories.size());

    drawDialogFrame(r, editorCardRect, 1.0f, Palette::accent(), 0.35f, 1);

    // 1-2. Title and kind tabs.
    r.drawText(editing ? L"Ubah Unit TV" : L"Tambah Unit TV", Rect(left, y + 16, inner, 24), TextStyle(14.5f, 800),
               Palette::text());
    const wchar_t* tabLabels[2] = {L"TV Android (Bridge)", L"TV Non-Android (Tuya)"};
    const float tabW = (inner - 8) / 2;
    for (int i = 0; i < 2; ++i) {
        editorTabRects[i] = Rect(left + i * (tabW + 8), y + 50, tabW, 30);
        // The loop index is compared with editorKind itself, so the labels must stay in the order
        // of the UnitControlKind values.
        const bool on = editorKind == i;
        editorTabAnims[i].step(1.0f / 120.0f);
        const float v = editorTabAnims[i].hover.value;
        r.fillRoundRect(editorTabRects[i], 6, on ? withAlpha(Palette::accent(), 0.85f) : white(0.04f + 0.04f * v));
        r.strokeRoundRect(editorTabRects[i], 6, on ? Palette::accentLight() : white(0.10f), 1);
        r.drawText(tabLabels[i], editorTabRects[i], TextStyle(12, 700, true),
                   on ? Palette::text() : Palette::textMuted());
    }

    // 3-4. Fields, or the plug choice.
    editorFieldRects[0] = Rect(left, y + 94, inner, 54);
    drawTextField(r, editorFieldRects[0], editorName, IconTv, L"Nama unit (mis. TV 1 / PS 5)", dt);
    float categoryTop;
    // Fields are 54 tall and 64 apart. In the Tuya kind only the name field is placed, and the
    // other three keep empty rectangles.
    if (!tuya) {
        editorFieldRects[1] = Rect(left, y + 158, inner, 54);
        editorFieldRects[2] = Rect(left, y + 222, inner, 54);
        editorFieldRects[3] = Rect(left, y + 286, inner, 54);
        drawTextField(r, editorFieldRects[1], editorIp, IconBolt, L"IP address TV (opsional, mis. 192.168.1.51)", dt);
        drawTextField(r, editorFieldRects[2], editorPairing, IconLock,
                      L"Kode pairing TV (RBxxxxxx dari layar rilo_tv)", dt);
        drawTextField(r, editorFieldRects[3], editorBrand, IconTag, L"Merek TV (samsung / lg / android, opsional)",
                      dt);
        categoryTop = y + 350;
    } else {
        r.drawText(L"Pilih Perangkat Tuya", Rect(left, y + 160, inner, 18), TextStyle(12, 700), Palette::textMuted());
        // Tested before the empty list, so a list still loading is not reported as having no
        // devices.
        if (plugDeviceRequest) {
            r.drawText(L"Memuat perangkat Tuya\u2026", Rect(left, y + 182, inner, 30), TextStyle(12),
                       Palette::textDim());
        } else if (plugDevices.empty()) {
            r.drawText(L"Belum ada perangkat Tuya. Tambahkan dulu di menu Tuya \u2014 Perangkat.",
                       Rect(left, y + 182, inner, 30), TextStyle(12, 400, false, false, true), Palette::textDim());
        } else {
            // Width, padding and the 36 px step must match the ones used for deviceRows and D
            // above.
            plugDeviceRects = layoutChips(deviceWidths, kDeviceChipExtra, Vec2{left, y + 182}, inner, 30, 36);
            for (size_t i = 0; i < plugDeviceRects.size(); ++i)
                drawChip(r, plugDeviceRects[i], deviceLabels[i], editorPlugIndex == static_cast<int>(i),
                         editorChipAnims[i], Palette::emerald());
        }
        categoryTop = y + 198 + D;
    }

    // 5. Category chips.
    if (!categories.empty()) {
        r.drawText(L"Kategori", Rect(left, categoryTop, inner, 18), TextStyle(12, 700), Palette::textMuted());
        editorCategoryRects =
            layoutChips(categoryWidths, kCategoryChipExtra, Vec2{left, categoryTop + 20}, inner, 26, 32);
        for (size_t i = 0; i < editorCategoryRects.size(); ++i)
            drawChip(r, editorCategoryRects[i], categories[i].nama_kategori, editorCategoryIndex == static_cast<int>(i),
                     editorChipAnims[plugDevices.size() + i], Palette::accent());
    }

    // 6. Remote keys, pairing search and connection test.
    if (!tuya) {
        float bx = left;
        // Records the rectangle, draws the button and moves bx past it, so the order of the calls
        // is the order on screen. The enumerator indexes both the rectangles and the animations.
        const auto place = [&](EditorButton b, float bw, float by, const wchar_t* label, Color colour) {
            editorButtonRects[b] = Rect(bx, by, bw, 30);
            smallButton(r, editorButtonRects[b], label, editorButtonAnims[b], colour);
            bx += bw + 8;
        };
        if (editing) {
            place(EdWake, 86, y + 424, L"Wake", Palette::green());
            place(EdSleep, 86, y + 424, L"Sleep", Palette::amber());
        }
        // Narrower when editing so that four buttons fit: 86 + 86 + 90 + 110 plus three gaps of 8
        // is 396 of 416, while 120 would make it 426.
        place(EdSearch, editing ? 90.0f : 120.0f, y + 424, L"Cari IP (LAN)", Palette::emerald());
        place(EdTest, 110, y + 424, L"Tes Koneksi", Palette::accent());
        if (editing) {
            // Back to the left edge, since the calls above have moved bx to the end of the first
            // row.
            bx = left;
            place(EdHome, 90, y + 460, L"Home", Palette::accentLight());
            place(EdVolDown, 80, y + 460, L"Vol -", Palette::accentLight());
            place(EdVolUp, 80, y + 460, L"Vol +", Palette::accentLight());
            place(EdMute, 80, y + 460, L"Mute", Palette::accentLight());
        }
    }

    // 7. Photo block.
    const float photoY = bottom - 154;
    const Rect thumb(left, photoY, 44, 44);
    r.fillRoundRect(thumb, 8, white(0.05f));
    // The loaded bytes belong to the stored photo, so they are not shown once a new photo is
    // picked or removal is chosen.
    const bool showPreview = !editorPhotoBytes.empty() && editorPhotoBase64.empty() && !editorRemovePhoto;
    // The box icon stands in both when there is nothing to preview and when the image could not be
    // drawn.
    if (!showPreview ||
        !r.drawImageRounded(thumb, 8, "tv_" + std::to_string(editorTvId) + "_" + toUtf8(editorPhotoUrl),
                            editorPhotoBytes))
        r.drawIcon(IconBox, Rect(left + 12, photoY + 12, 20, 20), Palette::textMuted(), 1.6f);
    std::wstring status = L"Belum ada foto produk PS";
    bool hasPhoto = false;
    // A newly picked photo wins over the removal flag. A stored one counts by its address alone,
    // even before its bytes have arrived.
    if (!editorPhotoBase64.empty()) {
        status = L"Foto baru siap disimpan";
        hasPhoto = true;
    } else if (!editorRemovePhoto && !editorPhotoUrl.empty()) {
        status = L"Foto produk terpasang";
        hasPhoto = true;
    }
    // Subtracts the 44 px thumbnail with its gap of 10, and the buttons with a gap of 8: 62 + 6 +
    // 92 + 8 = 168, or 126 + 8 = 134. The floor of 40 keeps the width positive in a narrow window.
    const float textW = std::max(40.0f, inner - 54 - (hasPhoto ? 168 : 134));
    r.drawText(L"Foto Produk PS (RILO Rental)", Rect(left + 54, photoY + 4, textW, 18), TextStyle(12, 700),
               Palette::text());
    r.drawText(status, Rect(left + 54, photoY + 24, textW, 16), TextStyle(11), Palette::textMuted());
    const float right = x + w - 22;
    if (hasPhoto) {
        editorButtonRects[EdPhotoRemove] = Rect(right - 62, bottom - 148, 62, 32);
        editorButtonRects[EdPhotoPick] = Rect(right - 62 - 6 - 92, bottom - 148, 92, 32);
        drawSecondaryButton(r, editorButtonRects[EdPhotoPick], L"Ganti Foto", IconPencil,
                            editorButtonAnims[EdPhotoPick], true);
        drawSecondaryButton(r, editorButtonRects[EdPhotoRemove], L"Hapus", IconTrash, editorButtonAnims[EdPhotoRemove],
                            true);
    } else {
        editorButtonRects[EdPhotoPick] = Rect(right - 126, bottom - 148, 126, 32);
        drawSecondaryButton(r, editorButtonRects[EdPhotoPick], L"Pilih Foto", IconBox, editorButtonAnims[EdPhotoPick],
                            true);
    }

    // 8. Banner.
    if (!editorError.empty()) drawErrorBanner(r, Rect(left, bottom - 96, inner, 32), editorError);

    // 9. Footer.
    editorButtonRects[EdSave] = Rect(right - 110, bottom - 50, 110, 36);
    // Placed from the right edge: save is 110 wide, then a gap of 10, then cancel.
    editorButtonRects[EdCancel] = Rect(right - 110 - 10 - 90, bottom - 50, 90, 36);
    drawPrimaryButton(r, editorButtonRects[EdSave], L"Simpan", editorButtonAnims[EdSave], false, true, dt);
    drawSecondaryButton(r, editorButtonRects[EdCancel], L"Batal", IconChevronLeft, editorButtonAnims[EdCancel], true);
    if (editing) {
        editorButtonRects[EdDelete] = Rect(left, bottom - 50, 138, 36);
        // The label asks for a second click while the timer runs; the width is fixed, so the
        // button stays put when the text changes.
        smallButton(r, editorButtonRects[EdDelete], deleteConfirmTimer > 0 ? L"Yakin? Klik lagi" : L"Hapus Unit",
                    editorButtonAnims[EdDelete], Palette::red());
    }
}
