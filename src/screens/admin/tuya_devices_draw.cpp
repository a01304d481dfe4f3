// TuyaDevices drawing and input: the toolbar's "Scan Tuya" and "Tuya Cloud IoT", the Tuya
// Cloud settings dialog (masked secret with its eye, connection test) and the scan and
// import dialog (status line, LAN banner, the device list with its scrollbar, footer).
// Every draw records the rectangles the pointer handlers test.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "screens/admin/list_screen.h"
#include "screens/admin/tuya_devices.h"
#include "ui/widgets.h"

using namespace Palette;

namespace {

// Windows virtual-key codes, compared with the vk that onKeyDown receives.
constexpr int kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkPageUp = 0x21, kVkPageDown = 0x22,
              kVkEnd = 0x23, kVkHome = 0x24, kVkUp = 0x26, kVkDown = 0x28, kVkA = 0x41;
// The pitch is the row height plus a 6 px gap. The last row has no gap below it, so the height of
// the whole list is total * kRowPitch - 6: ten devices take 634 px, not 640.
constexpr float kRowPitch = 64, kRowHeight = 58;

// fill and line are the opacities at rest, while fillHover and lineHover are what a full hover
// adds to them. "Batal" passes 0.04 and 0.04 for its fill, so it goes from 0.04 to 0.08, and its
// outline from 0.10 to 0.18.
void panelButton(Renderer& r, const Rect& rect, const std::wstring& label, const ButtonAnim& anim, float fill,
                 float fillHover, float line, float lineHover) {
    const float h = anim.hover.value;
    r.fillRoundRect(rect, 8, white(fill + fillHover * h));
    r.strokeRoundRect(rect, 8, white(line + lineHover * h), 1);
    r.drawText(label, {rect.x, rect.y + (rect.h - 16) * 0.5f, rect.w, 18}, TextStyle(10.5f, 600, true),
               withAlpha(text(), 0.9f));
}

// Sets only the target of the hover animation; the drawing reads hover.value, so a button does not
// jump to its hovered look here.
void setHover(ButtonAnim& a, const Rect& rect, Vec2 p) { a.hover.target = rect.contains(p) ? 1.0f : 0.0f; }

} // namespace

// ---- dialogs --------------------------------------------------------------------------------

void TuyaDevices::drawModal(ListScreen& page, App& app, Renderer& r, const Rect& area, float dt) {
    // All hit areas are emptied before the ownership test, so a closed dialog, or the one not
    // drawn now, leaves no rectangles behind from an earlier frame. Whatever is drawn below fills
    // in its own again.
    modalRects.clear();
    tuyaRowHits.clear();
    revealRect = testRect = saveRect = cancelRect = {};
    tuyaListRect = tuyaTrackRect = tuyaThumbRect = tuyaCloseRect = tuyaImportRect = tuyaSelectAllRect = {};
    if (!ownsModal(page)) return;
    r.fillRect(area, Color(0, 0, 0, 0.72f));

    if (page.modal == kModalTuyaSettings) {
        static const wchar_t* const kLabels[] = {L"Tuya Access ID", L"Tuya Access Secret",
                                                 L"Region (sg / us / eu / cn)"};
        const int n = static_cast<int>(page.modalInputs.size());
        const float w = std::min(460.0f, area.w - 80);
        // Three inputs give 3 * 60 + 182 = 362 px: 52 for the title, 180 for the fields, 30 for
        // the error banner, and the rest for the button row, whose top sits 56 px above the bottom
        // edge.
        const float h = std::min(n * 60.0f + 182, area.h - 24);
        const Rect box{area.centerX() - w / 2, area.centerY() - h / 2, w, h};
        r.fillRoundRect(box, 14, rgb(0x0D0D10, 0.99f));
        r.strokeRoundRect(box, 14, white(0.10f), 1);
        r.drawText(L"Pengaturan Tuya Cloud IoT", {box.x + 22, box.y + 16, box.w - 44, 24}, TextStyle(14.5f, 800),
                   text());
        float fy = box.y + 52;
        for (int i = 0; i < n; ++i) {
            TextInput& in = page.modalInputs[static_cast<size_t>(i)];
            // modalFocus decides which field has the focus and the flag is derived from it on each
            // draw, so a click in onMouseDown only has to change the index.
            in.focused = i == page.modalFocus;
            const Rect f{box.x + 22, fy, box.w - 44, 52};
            // Pushed in input order: onMouseDown takes the position in modalRects as the index
            // into modalInputs.
            modalRects.push_back(f);
            // Input 1 is the secret, so it gets the lock icon and its returned rectangle becomes
            // the reveal button. The test i < 3 keeps a longer input list from reading past
            // kLabels.
            const Rect eye = drawTextField(r, f, in, i == 1 ? IconLock : IconBolt, i < 3 ? kLabels[i] : L"Nilai", dt);
            if (i == 1) revealRect = eye;
            fy += 60;
        }
        if (!page.modalError.empty()) drawErrorBanner(r, {box.x + 22, fy, box.w - 44, 30}, page.modalError);
        const float by = box.bottom() - 56;
        testRect = {box.x + 22, by, 118, 40};
        r.fillRoundRect(testRect, 8, withAlpha(emerald(), 0.14f + 0.10f * testAnim.hover.value));
        r.strokeRoundRect(testRect, 8, withAlpha(emerald(), 0.4f), 1);
        r.drawText(L"Tes Koneksi", {testRect.x, testRect.y + 11, testRect.w, 18}, TextStyle(10.5f, 700, true),
                   emerald());
        // Both buttons are placed from the right edge: 196 is the 98 px of "Simpan", a gap of 8
        // and the 90 px of "Batal".
        cancelRect = {box.right() - 22 - 196, by, 90, 40};
        panelButton(r, cancelRect, L"Batal", cancelAnim, 0.04f, 0.04f, 0.10f, 0.08f);
        saveRect = {box.right() - 22 - 98, by, 98, 40};
        r.fillRoundRect(saveRect, 8, lerpColor(accent(), accentLight(), saveAnim.hover.value));
        // The label follows the pending write request and returns to "Simpan" once that is gone.
        r.drawText(page.actionRequest ? L"Menyimpan\u2026" : L"Simpan", {saveRect.x, saveRect.y + 11, saveRect.w, 18},
                   TextStyle(11, 700, true), white(1));
        return;
    }

    // Scan and import.
    const float w = std::min(820.0f, area.w - 60);
    const float h = std::min(640.0f, area.h - 60);
    const Rect box{area.centerX() - w / 2, area.centerY() - h / 2, w, h};
    r.fillRoundRect(box, 10, rgb(0x0D0E14, 0.99f));
    r.strokeRoundRect(box, 10, withAlpha(accent(), 0.4f), 1.2f);
    r.fillRect({box.x + 6, box.y, box.w - 12, 2.5f}, accent());
    r.drawText(L"Scan Tuya Cloud", {box.x + 22, box.y + 16, box.w - 44, 22}, TextStyle(14.5f, 800), text());

    // Counted afresh on each draw, so the status line, the banner and the footer buttons agree
    // with the list as it is in this frame.
    size_t total = tuyaDevices.size(), selected = 0, withIp = 0, fresh = 0;
    for (const TuyaCloudDevice& d : tuyaDevices) {
        selected += d.selected ? 1 : 0;
        withIp += d.ip.empty() ? 0 : 1;
        fresh += d.registered ? 0 : 1;
    }
    // Without the total test an empty list would count as fully selected (0 == 0) and the button
    // would offer to clear it.
    const bool allSelected = total >= 1 && selected == total;
    const Rect status{box.x + 22, box.y + 40, box.w - 44, 16};
    const TextStyle statusStyle(9.8f, 600);
    // A running scan comes first, then the message of the last one, and the counts show only when
    // there is neither.
    if (tuyaScanning)
        r.drawText(L"Mengambil daftar perangkat dari Tuya Cloud\u2026", status, TextStyle(9.8f, 600),
                   withAlpha(textMuted(), 0.92f));
    else if (!tuyaScanMessage.empty())
        r.drawText(r.fitText(tuyaScanMessage, statusStyle, status.w), status, statusStyle, red());
    else
        r.drawText(r.fitText(std::to_wstring(total) + L" perangkat  \u2022  " + std::to_wstring(fresh) +
                                 L" baru  \u2022  " + std::to_wstring(withIp) + L" IP ditemukan  \u2022  " +
                                 std::to_wstring(selected) + L" dipilih",
                             statusStyle, status.w),
                   status, statusStyle, withAlpha(textMuted(), 0.92f));

    if (!tuyaScanning && total >= 1) {
        const Rect banner{box.x + 22, box.y + 62, box.w - 44, 26};
        // A search still running outranks the result, since addresses may yet turn up. After it,
        // green needs an IP for all devices: with 3 of 5 found the banner is amber and speaks of
        // the 2 still unseen.
        const Color c = lanMatching ? accentLight() : withIp == total ? green() : amber();
        r.fillRoundRect(banner, 6, withAlpha(c, 0.08f));
        r.strokeRoundRect(banner, 6, withAlpha(c, 0.22f), 1);
        std::wstring line;
        if (lanMatching) {
            r.spinner({banner.x + 14, banner.centerY()}, 6, page.animClock, c);
            line = L"Mencari IP colokan di WiFi toko\u2026 (beberapa detik)";
        } else if (withIp == total) {
            r.drawIcon(IconCheck, {banner.x + 8, banner.centerY() - 6, 12, 12}, c, 1.8f);
            line = L"Semua colokan ditemukan di jaringan \u2014 siap dikontrol lewat LAN.";
        } else {
            r.drawIcon(IconWarning, {banner.x + 8, banner.centerY() - 6, 12, 12}, c, 1.8f);
            line = std::to_wstring(total - withIp) +
                   L" colokan belum terlihat di jaringan. Pastikan colokan menyala & PC di WiFi yang sama, lalu "
                   L"scan ulang.";
        }
        const TextStyle lineStyle(9.4f, 600);
        r.drawText(r.fitText(line, lineStyle, banner.w - 30), {banner.x + 26, banner.y + 6, banner.w - 30, 16}, lineStyle,
                   withAlpha(c, 0.95f));
    }

    // The list starts under the banner's place and ends 6 px above the footer line. In a dialog of
    // the full 640 px it is 640 - 98 - 70 = 472 px high, whether or not a banner is shown.
    tuyaListRect = {box.x + 14, box.y + 98, box.w - 28, box.bottom() - 70 - (box.y + 98)};
    const Rect& view = tuyaListRect;
    // Ten devices in a 472 px view can scroll 634 - 472 = 162 px. A list that fits, or an empty
    // one, would come out negative and is held at 0.
    tuyaMaxScroll = std::max(0.0f, total * kRowPitch - 6 - view.h);
    // A new scan may shorten the list and a resized window may enlarge the view, so both the
    // target and the current offset are brought back into range before rows are placed. The input
    // handlers clamp against the tuyaMaxScroll stored here.
    tuyaScrollTarget = std::clamp(tuyaScrollTarget, 0.0f, tuyaMaxScroll);
    tuyaScroll = std::clamp(tuyaScroll, 0.0f, tuyaMaxScroll);
    // This also guards the division by tuyaMaxScroll in the thumb position, which is reached only
    // when there is a scrollbar.
    const bool scrollbar = tuyaMaxScroll > 0.5f;

    // No rows or scrollbar are drawn during a scan, so tuyaRowHits and the track stay empty and a
    // press in the list area selects nothing.
    if (tuyaScanning) {
        r.spinner({box.centerX(), box.centerY() - 10}, 18, page.animClock, accentLight());
        r.drawText(L"Mohon tunggu, sedang scan\u2026", {box.x + 20, box.centerY() + 18, box.w - 40, 16},
                   TextStyle(10, 500, true), withAlpha(textMuted(), 0.9f));
    } else if (total > 0) {
        r.pushClip(view);
        for (size_t i = 0; i < total; ++i) {
            const TuyaCloudDevice& d = tuyaDevices[i];
            const float y = view.y + kRowPitch * i - tuyaScroll;
            // Rows wholly outside the view are skipped. Scrolled by 162 px, row 1 ends at 64 - 162
            // + 58 = -40 and is left out, while row 2 ends at 24 and is drawn; row 9 then ends
            // exactly at 472, the bottom of the view.
            if (y + kRowHeight < view.y || y > view.bottom()) continue;
            // With a scrollbar the row gives up 14 px and ends 32 px from the box edge, clear of
            // the widened grab zone, which starts at 28 px.
            const Rect row{box.x + 18, y, box.w - 36 - (scrollbar ? 14 : 0), kRowHeight};
            const Rect shown = r.hitRect(row);
            // The list index is kept along with the rectangle, because skipped rows make the
            // position in tuyaRowHits differ from it. A row whose hit rectangle is 4 px high or
            // less is drawn but cannot be hovered or clicked.
            if (shown.h > 4) tuyaRowHits.emplace_back(static_cast<int>(i), shown);
            const bool hovered = static_cast<int>(i) == tuyaHoverRow;
            const float cy = row.centerY();
            if (d.selected) {
                r.fillRoundRect(row, 8, withAlpha(accent(), hovered ? 0.13f : 0.08f));
                r.strokeRoundRect(row, 8, withAlpha(accent(), 0.38f), 1);
            } else {
                r.fillRoundRect(row, 8, hovered ? panelRaised() : panel());
                r.strokeRoundRect(row, 8, hovered ? borderStrong() : border(), 1);
            }
            const Rect check{row.x + 14, cy - 9, 18, 18};
            if (d.selected) {
                r.fillRoundRect(check, 5, accent());
                r.drawIcon(IconCheck, {check.x + 3.5f, check.y + 3.5f, 11, 11}, white(1), 2);
            } else {
                r.fillRoundRect(check, 5, white(0.04f));
                r.strokeRoundRect(check, 5, white(0.22f), 1);
            }
            const Rect tile{check.right() + 12, cy - 15, 30, 30};
            r.fillRoundRect(tile, 8, withAlpha(d.online ? emerald() : textDim(), 0.16f));
            r.drawIcon(IconBolt, {tile.x + 8, tile.y + 8, 14, 14}, d.online ? emerald() : textMuted(), 1.6f);

            const Rect pill{row.right() - 118, cy - 11, 104, 22};
            // The missing key is tested first, so such a device shows "Tanpa Key" even when its IP
            // is known; "Siap LAN" needs both.
            if (d.localKey.empty()) drawStatusPill(r, pill, L"Tanpa Key", red());
            else if (d.ip.empty()) drawStatusPill(r, pill, lanMatching ? L"Mencari IP\u2026" : L"IP belum ada", amber());
            else drawStatusPill(r, pill, L"Siap LAN", green());
            // The row is laid out from both ends and the name takes what is left. In a row 784 px
            // wide the pill starts at 666, the online mark at 588 and the name at 86, which leaves
            // 588 - 10 - 86 = 492 px.
            const float markX = pill.x - 78;
            r.fillCircle({markX + 4, cy}, 3.5f, d.online ? green() : textDim());
            r.drawText(d.online ? L"Online" : L"Offline", {markX + 12, cy - 8, 60, 16}, TextStyle(9.2f, 600),
                       d.online ? withAlpha(text(), 0.8f) : textMuted());

            const float nameX = tile.right() + 12;
            const float room = std::max(80.0f, markX - 10 - nameX);
            const TextStyle nameStyle(11.4f, 800);
            // Fitted 2 px short of the room, so that the 2 px added to the measured width below
            // still fit inside it.
            const std::wstring name = r.fitText(d.name.empty() ? L"(tanpa nama)" : d.name, nameStyle, room - 2);
            const float nameW = std::min(room, r.textWidth(name, nameStyle) + 2);
            r.drawText(name, {nameX, y + 10, nameW, 18}, nameStyle, text());
            // The badge needs its 8 px gap and 96 px of width; 110 leaves a little air before the
            // online mark. In a tight row the badge is dropped rather than the name cut further.
            if (d.registered && room > nameW + 110) {
                const Rect badge{nameX + nameW + 8, y + 11, 96, 16};
                r.fillRoundRect(badge, 4, white(0.06f));
                r.drawText(L"Sudah terdaftar", {badge.x, badge.y + 2, badge.w, 12}, TextStyle(8.4f, 700, true),
                           textMuted());
            }
            const std::wstring detail = (d.ip.empty() ? std::wstring(L"IP belum ditemukan") : d.ip) +
                                        L"  \u2022  v" + d.version + L"  \u2022  " + d.productName;
            const TextStyle detailStyle(9.2f, 500);
            r.drawText(r.fitText(detail, detailStyle, room), {nameX, y + 31, room, 15}, detailStyle,
                       withAlpha(textMuted(), 0.92f));
        }
        r.popClip();
        // Drawn after the clip is lifted, each shadow shows that rows continue beyond its edge. It
        // fades in over the first 30 px, so 15 px of hidden list gives half strength.
        if (tuyaScroll > 1) drawScrollShadow(r, view, background(), view.y, true, std::min(1.0f, tuyaScroll / 30));
        if (tuyaScroll < tuyaMaxScroll - 1)
            drawScrollShadow(r, view, background(), view.bottom(), false,
                             std::min(1.0f, (tuyaMaxScroll - tuyaScroll) / 30));
        if (scrollbar) {
            tuyaTrackRect = {box.right() - 22, view.y + 2, 6, view.h - 4};
            r.fillRoundRect(tuyaTrackRect, 3, white(0.05f));
            // The thumb takes the same share of the track as the view does of the list: 472 / 634
            // of a 468 px track is about 348 px. A hundred devices would give about 34 px, so the
            // minimum of 36 keeps it easy to grab.
            const float thumbH =
                std::max(36.0f, view.h / std::max(1.0f, total * kRowPitch - 6) * tuyaTrackRect.h);
            // The offset is scaled to the track left free by the thumb, not to the whole track, so
            // at the largest offset the thumb ends exactly at the track's bottom.
            const float thumbY = tuyaTrackRect.y + (tuyaTrackRect.h - thumbH) * tuyaScroll / tuyaMaxScroll;
            tuyaThumbRect = {tuyaTrackRect.x, thumbY, 6, thumbH};
            r.fillRoundRect(tuyaThumbRect, 3, tuyaDragging ? withAlpha(accentLight(), 0.85f) : white(0.28f));
        }
    } else {
        drawEmptyState(r, {box.x + 20, view.y, box.w - 40, 220}, IconBolt, L"Tidak ada perangkat",
                       L"Pastikan kredensial Tuya Cloud sudah diisi.");
    }

    r.fillRect({box.x, box.bottom() - 64, box.w, 1}, border());
    const float by = box.bottom() - 50;
    tuyaImportRect = {box.right() - 22 - 200, by, 200, 36};
    // These flags reach only the drawing; onMouseDown and the Enter key call importTuya without
    // looking at them.
    drawPrimaryButton(r, tuyaImportRect, L"Import Terpilih (" + std::to_wstring(selected) + L")", tuyaImportAnim,
                      static_cast<bool>(tuyaImportRequest), !tuyaScanning && selected >= 1, dt);
    tuyaCloseRect = {tuyaImportRect.x - 10 - 96, by, 96, 36};
    drawSecondaryButton(r, tuyaCloseRect, L"Tutup", IconChevronLeft, tuyaCloseAnim, true);
    tuyaSelectAllRect = {box.x + 22, by, 130, 36};
    drawSecondaryButton(r, tuyaSelectAllRect, allSelected ? L"Kosongkan" : L"Pilih Semua", IconCheck,
                        tuyaSelectAllAnim, total >= 1);
    const float gapX = tuyaSelectAllRect.right() + 14, gapEnd = tuyaCloseRect.x - 10;
    // The key hint uses the gap between the left and right buttons and is left out when that is
    // 120 px or less. In an 820 px box the gap runs from 166 to 482, so 316 px are free.
    if (total >= 1 && gapEnd - gapX > 120) {
        const TextStyle hintStyle(8.8f, 500, true);
        r.drawText(r.fitText(L"Enter = import  \u2022  Esc = tutup  \u2022  \u2191\u2193 PgUp PgDn = gulir", hintStyle,
                             gapEnd - gapX),
                   {gapX, by + 10, gapEnd - gapX, 16}, hintStyle, textDim());
    }
    (void)app;
}

// ---- input ----------------------------------------------------------------------------------

void TuyaDevices::onMouseMove(ListScreen& page, Vec2 p) {
    if (page.modal == kModalTuyaSettings) {
        setHover(testAnim, testRect, p);
        setHover(saveAnim, saveRect, p);
        setHover(cancelAnim, cancelRect, p);
        // The size is checked because revealHover belongs to input 1, which exists only while the
        // dialog holds its fields.
        if (page.modalInputs.size() >= 2)
            page.modalInputs[1].revealHover.target = revealRect.contains(p) ? 1.0f : 0.0f;
        return;
    }
    if (page.modal != kModalTuyaScan) return;
    setHover(tuyaCloseAnim, tuyaCloseRect, p);
    setHover(tuyaImportAnim, tuyaImportRect, p);
    setHover(tuyaSelectAllAnim, tuyaSelectAllRect, p);
    // A drag takes over the pointer: the row hover stays as it was until release, and the pointer
    // may leave the narrow track without ending it.
    if (tuyaDragging) {
        const float travel = std::max(tuyaTrackRect.h - tuyaThumbRect.h, 1.0f);
        // Measured from where the drag began, not from the previous move, so rounding does not add
        // up. With 120 px of travel and 162 px of scroll, moving 60 px down adds 81 px. The
        // minimum travel of 1 avoids dividing by zero.
        tuyaScrollTarget = std::clamp(tuyaDragStartScroll + (p.y - tuyaDragStartY) / travel * tuyaMaxScroll, 0.0f,
                                      tuyaMaxScroll);
        return;
    }
    // Cleared before the list test, so moving off the rows or out of the list removes the
    // highlight.
    tuyaHoverRow = -1;
    if (!tuyaListRect.contains(p)) return;
    for (auto& [index, rect] : tuyaRowHits)
        if (rect.contains(p)) {
            tuyaHoverRow = index;
            break;
        }
}

void TuyaDevices::onMouseDown(ListScreen& page, App& app, Vec2 p) {
    if (page.modal == kModalTuyaSettings) {
        // The eye is tested before the fields, so pressing it toggles the masking and leaves the
        // focus where it is.
        if (!revealRect.isEmpty() && revealRect.contains(p) && page.modalInputs.size() >= 2) {
            page.modalInputs[1].reveal = !page.modalInputs[1].reveal;
        } else if (cancelRect.contains(p)) {
            page.modal = 0;
            // The typed credentials are dropped together with the dialog, as on Escape.
            page.modalInputs.clear();
        } else if (saveRect.contains(p)) {
            simpanTuyaCloud(page, app);
        } else if (testRect.contains(p)) {
            tesTuyaCloud(page, app);
        } else {
            // The rectangles come from the last draw and the inputs may have changed since, so the
            // loop stops at the shorter of the two.
            for (size_t i = 0; i < modalRects.size() && i < page.modalInputs.size(); ++i)
                if (modalRects[i].contains(p)) page.modalFocus = static_cast<int>(i);
        }
        return;
    }
    if (tuyaCloseRect.contains(p)) {
        tutupScanTuya(page);
        return;
    }
    if (tuyaImportRect.contains(p)) {
        importTuya(page, app);
        return;
    }
    if (tuyaSelectAllRect.contains(p)) {
        pilihSemuaTuya();
        return;
    }
    // A zero height means the last draw had no scrollbar, as for a short list or during a scan.
    if (tuyaTrackRect.h > 0) {
        // The 6 px track accepts presses 6 px to either side, 18 px in all.
        const Rect zone{tuyaTrackRect.x - 6, tuyaTrackRect.y, tuyaTrackRect.w + 12, tuyaTrackRect.h};
        if (zone.contains(p)) {
            // A press beside the thumb first moves its middle to the pointer: 234 px down a 468 px
            // track with a 36 px thumb gives (234 - 18) / 432, half of the scroll range. A press
            // on the thumb skips this, so grabbing it does not move the list.
            if (p.y < tuyaThumbRect.y || p.y > tuyaThumbRect.bottom()) {
                const float travel = std::max(tuyaTrackRect.h - tuyaThumbRect.h, 1.0f);
                tuyaScrollTarget =
                    std::clamp((p.y - tuyaTrackRect.y - tuyaThumbRect.h / 2) / travel, 0.0f, 1.0f) * tuyaMaxScroll;
            }
            tuyaDragging = true;
            tuyaDragStartY = p.y;
            // Taken from the target after the possible jump above, so the same press can go on as
            // a drag from the new place.
            tuyaDragStartScroll = tuyaScrollTarget;
            return;
        }
    }
    if (tuyaListRect.contains(p))
        for (auto& [index, rect] : tuyaRowHits)
            if (rect.contains(p) && index < static_cast<int>(tuyaDevices.size())) {
                pilihPerangkatTuya(index);
                return;
            }
}

void TuyaDevices::onMouseUp() { tuyaDragging = false; }

void TuyaDevices::onKeyDown(ListScreen& page, App& app, int vk, bool ctrl, bool shift) {
    if (page.modal == kModalTuyaScan) {
        // A page is the view less one row pitch, so one row stays in sight for orientation: 472 -
        // 64 = 408 px. A very low view still moves by 64 px.
        const float pageStep = std::max(tuyaListRect.h - 64, 64.0f);
        auto scrollTo = [&](float v) { tuyaScrollTarget = std::clamp(v, 0.0f, tuyaMaxScroll); };
        switch (vk) {
        case kVkEscape: tutupScanTuya(page); break;
        case kVkReturn: importTuya(page, app); break;
        case kVkPageUp: scrollTo(tuyaScrollTarget - pageStep); break;
        case kVkPageDown: scrollTo(tuyaScrollTarget + pageStep); break;
        case kVkHome: scrollTo(0); break;
        case kVkEnd: scrollTo(tuyaMaxScroll); break;
        case kVkUp: scrollTo(tuyaScrollTarget - 64); break;
        case kVkDown: scrollTo(tuyaScrollTarget + 64); break;
        case kVkA:
            // Ctrl+A does the same as the select-all button; a plain A is ignored.
            if (ctrl) pilihSemuaTuya();
            break;
        default: break;
        }
        return;
    }
    if (page.modal != kModalTuyaSettings) return;
    std::vector<TextInput>& in = page.modalInputs;
    const int n = static_cast<int>(in.size());
    if (vk == kVkEscape) {
        page.modal = 0;
        // in refers to page.modalInputs itself, so this empties the page's fields, and n is out of
        // date from here on. No later branch of the chain runs after it.
        in.clear();
    } else if (vk == kVkReturn) {
        simpanTuyaCloud(page, app);
    } else if (vk == kVkTab && n > 0) {
        // Wraps at both ends. Adding n - 1 steps back without going negative: with three fields,
        // Shift+Tab from 0 gives 2 and Tab from 2 gives 0.
        page.modalFocus = shift ? (page.modalFocus + n - 1) % n : (page.modalFocus + 1) % n;
        // The flags are updated at once, so they are right even before the next draw derives them
        // again.
        for (int i = 0; i < n; ++i) in[static_cast<size_t>(i)].focused = i == page.modalFocus;
    } else if (page.modalFocus >= 0 && page.modalFocus < n) {
        in[static_cast<size_t>(page.modalFocus)].onKey(vk, ctrl);
    }
}

void TuyaDevices::onChar(ListScreen& page, wchar_t c) {
    if (page.modal != kModalTuyaSettings) return;
    // The focus index is checked against the present fields, since it can outlive them when the
    // inputs are cleared.
    if (page.modalFocus >= 0 && page.modalFocus < static_cast<int>(page.modalInputs.size()))
        page.modalInputs[static_cast<size_t>(page.modalFocus)].insertChar(c);
}

void TuyaDevices::onWheel(const ListScreen& page, float delta) {
    if (page.modal == kModalTuyaScan)
        tuyaScrollTarget = std::clamp(tuyaScrollTarget + 0.95f * delta, 0.0f, tuyaMaxScroll);
}
