// The overlay and expiry-media settings dialog of the TV page: opening, presses, keys,
// the reset, the save (settings file, SETTINGS to every paired TV, the media choice to the
// service), the media upload, and the per-unit overlay switch of the cards.
//
// The local part of a save is done before the service is asked and stays done whatever it
// answers: a shop without internet still gets its new layout on every TV.
//
// Index: opening and closing · presses · keys and characters · reset · save · upload ·
//        one unit's overlay
#include <utility>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/shop_rights.h"
#include "foundation/storage.h"
#include "foundation/utf.h"
#include "platform/file_dialog.h"
#include "platform/user_file.h"
#include "tv/multipart_body.h"
#include "tv/ra_rerada.h"
#include "tv/tv_screen.h"

namespace {

constexpr int kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr const wchar_t* kSavedLocally = L"Pengaturan tampilan overlay tersimpan & dikirim ke TV.";
constexpr const wchar_t* kNotWritten =
    L"Pengaturan overlay dikirim ke TV, tetapi gagal disimpan ke file pengaturan. Periksa ruang disk lalu klik Simpan lagi.";

bool demoSession(const App& app) { return app.session.token == L"demo"; }

void focusField(TvScreen& s, int field) {
    s.overlayFocus = field;
    s.warnMinutesInput.focused = field == 0;
    s.overlayMessageInput.focused = field == 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------

void TvScreen::seedOverlayInputs() {
    Settings::load();
    warnMinutesInput.text = std::to_wstring(Settings::tvWarnMin);
    warnMinutesInput.caret = warnMinutesInput.text.size();
    overlayMessageInput.text = Settings::tvOverlayMsg;
    overlayMessageInput.caret = overlayMessageInput.text.size();
    autoOffDraft = Settings::tvAutoOff;
}

void TvScreen::openOverlaySettings(App& app) {
    if (hooks.loadTvMedia) hooks.loadTvMedia(*this, app);
    Settings::load();
    overlayDraft = Settings::tvOverlay;
    overlayTab = 0;
    overlayDialogOpen = true;
    searchInput.focused = false;
    focusField(*this, 0);
}

void TvScreen::closeOverlaySettings() {
    overlayDialogOpen = false;
    warnMinutesInput.focused = false;
    overlayMessageInput.focused = false;
}

// ---------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------

bool TvScreen::overlayMouseDown(App& app, Vec2 p) {
    if (!overlayDialogOpen) return false;
    const OverlayDialogLayout l = overlayDialogLayout(app.renderer.width(), app.renderer.height());
    for (int i = 0; i < 3; ++i) {
        if (!l.tabs[i].contains(p)) continue;
        overlayTab = i;
        if (i != 0) {
            warnMinutesInput.focused = false;
            overlayMessageInput.focused = false;
        } else {
            focusField(*this, overlayFocus);
        }
        return true;
    }
    if (overlayTab == 0) {
        if (l.minutesField.contains(p)) {
            focusField(*this, 0);
            return true;
        }
        if (l.messageField.contains(p)) {
            focusField(*this, 1);
            return true;
        }
        // An upload or save on its way: the first tab holds still, footer and outside included.
        if (media.request) return true;
        for (int i = 0; i < 3; ++i) {
            if (!l.modeChips[i].contains(p)) continue;
            media.mode = i;
            return true;
        }
        if (l.upload.contains(p)) {
            uploadTvMedia(app);
            return true;
        }
        if (l.autoSwitch.contains(p)) {
            autoOffDraft = !autoOffDraft;
            return true;
        }
    } else {
        for (const OverlayControl& c : overlayControls) {
            if (!c.rect.contains(p)) continue;
            applyOverlayControl(overlayDraft, c);
            return true;
        }
    }
    if (l.reset.contains(p)) resetOverlayDraft(app);
    else if (l.save.contains(p)) saveOverlaySettings(app);
    else if (l.close.contains(p) || !l.card.contains(p)) closeOverlaySettings();
    return true;
}

void TvScreen::overlayMouseMove(App& app, Vec2 p) {
    const OverlayDialogLayout l = overlayDialogLayout(app.renderer.width(), app.renderer.height());
    bool hand = false;
    auto hover = [&](ButtonAnim& anim, const Rect& rect) {
        const bool in = rect.contains(p);
        anim.hover.target = in ? 1.0f : 0.0f;
        hand = hand || in;
    };
    for (int i = 0; i < 3; ++i) hover(overlayTabAnims[i], l.tabs[i]);
    if (overlayTab == 0) {
        for (int i = 0; i < 3; ++i) hover(overlayModeAnims[i], l.modeChips[i]);
        hover(overlayUploadAnim, l.upload);
        hover(overlayAutoAnim, l.autoSwitch);
    }
    hover(overlayResetAnim, l.reset);
    hover(overlaySaveAnim, l.save);
    hover(overlayCloseAnim, l.close);
    for (const OverlayControl& c : overlayControls) hand = hand || c.rect.contains(p);
    setHandCursor(hand);
}

// ---------------------------------------------------------------------------------------
// Keys and characters
// ---------------------------------------------------------------------------------------

void TvScreen::overlayKey(App& app, int virtualKey, bool ctrl, bool) {
    if (!overlayDialogOpen || media.request) return;
    if (virtualKey == kVkEscape) {
        closeOverlaySettings();
        return;
    }
    if (virtualKey == kVkReturn) {
        saveOverlaySettings(app);
        return;
    }
    if (overlayTab != 0) return;
    if (virtualKey == kVkTab) {
        focusField(*this, overlayFocus == 0 ? 1 : 0);
        return;
    }
    (overlayFocus == 0 ? warnMinutesInput : overlayMessageInput).onKey(virtualKey, ctrl);
}

void TvScreen::overlayChar(App&, wchar_t ch) {
    if (!overlayDialogOpen || media.request || recoveryHold() || overlayTab != 0) return;
    if (overlayFocus == 1) overlayMessageInput.insertChar(ch);
    else if (ch >= L'0' && ch <= L'9') warnMinutesInput.insertChar(ch);
}

// ---------------------------------------------------------------------------------------
// Reset
// ---------------------------------------------------------------------------------------

void TvScreen::resetOverlayDraft(App& app) {
    overlayDraft = TvOverlayLayout{};
    app.toast(L"Tampilan overlay direset ke default. Klik Simpan untuk menerapkan.", false);
}

// ---------------------------------------------------------------------------------------
// Save
// ---------------------------------------------------------------------------------------

void TvScreen::saveOverlaySettings(App& app) {
    // 1-2. The first tab's values.
    const int32_t minutes = parseWarnMinutes(warnMinutesInput.text);
    Settings::load();
    Settings::tvWarnMin = minutes;
    if (!overlayMessageInput.text.empty()) Settings::tvOverlayMsg = overlayMessageInput.text;
    Settings::tvAutoOff = autoOffDraft;
    bool written = Settings::save();

    // 3. The layout, each size within its range.
    Settings::load();
    Settings::tvOverlay = overlayDraft;
    clampOverlayLayout(Settings::tvOverlay);
    written = Settings::save() && written;

    // 4. Every unit follows the master switch and every paired TV gets the new block.
    for (TvUnit& unit : units) {
        unit.overlayHidden = overlayDraft.hidden;
        sendToTv(unit, "SETTINGS", {});
    }

    // The new values are in use on the page and the TVs, but would be lost at the next
    // start: the dialog stays open so the cashier sees it and can save again.
    if (!written) {
        app.toast(kNotWritten, true);
        return;
    }

    // 5. The media choice goes to the service only when it can take it now.
    if (demoSession(app) || !media.loaded || media.request || !mayDo(app.currentOperator(), ShopAction::UnitManage)) {
        closeOverlaySettings();
        app.toast(kSavedLocally, false);
        return;
    }
    const std::string mode = media.mode == 1 ? "image" : media.mode == 2 ? "video" : "none";
    if (mode != "none" && media.draft.get(mode).get("id").asInt64(0) == 0) {
        // The chosen kind has no file on the service yet.
        if (overlayTab != 0) {
            closeOverlaySettings();
            app.toast(kSavedLocally, false);
        } else {
            app.toast(L"Tampilan overlay tersimpan. Upload media sesuai pilihan terlebih dahulu.", true);
        }
        return;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("mode", JsonValue(mode));
    body.set("image_id", media.draft.get("image").get("id"));
    body.set("video_id", media.draft.get("video").get("id"));
    media.request = apiPost("tv_media.php", {paramAction("save")}, body, app.session.token);
    media.op = 3;
    media.status = L"Menyimpan pengaturan...";
}

void TvScreen::takeOverlaySaveReply(TvActionHost& host) {
    // The document and SETTINGS were handled with the reply; the first tab's values go into
    // the settings once more, as the dialog shows them now.
    if (!Settings::setTvWarning(parseWarnMinutes(warnMinutesInput.text), overlayMessageInput.text, autoOffDraft)) {
        // The service took the media choice, but the warning values would be lost at the
        // next start: the dialog stays open to save again.
        host.toast(kNotWritten, true);
        return;
    }
    closeOverlaySettings();
    host.toast(L"Pengaturan tersimpan. Pengiriman ke TV yang dipasangkan dimulai.", false);
}

// ---------------------------------------------------------------------------------------
// Upload
// ---------------------------------------------------------------------------------------

void TvScreen::uploadTvMedia(App& app) {
    if (media.request || !media.loaded) {
        app.toast(L"Tunggu pengaturan selesai dimuat.", true);
        return;
    }
    if (!mayDo(app.currentOperator(), ShopAction::UnitManage)) {
        app.toast(L"Anda tidak memiliki izin kelola unit TV.", true);
        return;
    }
    const int mode = media.mode;
    if (mode != 1 && mode != 2) {
        app.toast(L"Pilih Gambar atau Video terlebih dahulu.", true);
        return;
    }

    platform::FileDialogRequest pick;
    pick.kind = platform::FileDialogRequest::Kind::Open;
    pick.filters = {mode == 1 ? platform::FileFilter{"Gambar JPG / PNG", {"*.jpg", "*.jpeg", "*.png"}}
                              : platform::FileFilter{"Video MP4", {"*.mp4"}}};
    std::string chosen;
    const platform::FileDialogOutcome outcome = platform::showFileDialog(pick, chosen);
    if (outcome == platform::FileDialogOutcome::Unavailable) logLine("tv media: file dialog unavailable: " + chosen);
    if (outcome != platform::FileDialogOutcome::Chosen) return;
    // Frames ran while the dialog was open: a reload may have taken the media slot meanwhile.
    if (media.request) {
        app.toast(L"Tunggu pengaturan selesai dimuat.", true);
        return;
    }

    std::string bytes;
    switch (platform::readUserFile(chosen, mediaSizeLimit(mode), bytes)) {
    case platform::UserFileRead::Ok: break;
    case platform::UserFileRead::ReadFailed: app.toast(L"Gagal membaca file media.", true); return;
    default: app.toast(L"File kosong/tidak terbaca atau melebihi batas ukuran.", true); return;
    }
    const std::wstring path = toWide(chosen);
    if (!mediaExtensionAllowed(mode, mediaFileExtension(path))) {
        app.toast(L"Format file tidak sesuai pilihan.", true);
        return;
    }

    const std::string boundary = multipartBoundary(bytes);
    std::string body = multipartFileBody(boundary, "media", multipartFileName(path), bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    ParamList headers = {{"Authorization", "Bearer " + toUtf8(app.session.token)},
                         {"Content-Type", multipartContentType(boundary)}};
    media.request = startHttpRequest("POST", apiUrl("tv_media.php", {paramAction("upload")}), std::move(headers),
                                     std::move(body), std::string(), apiRequestOptions());
    media.op = 2;
    media.status = L"Mengupload media... Jangan tutup aplikasi.";
}

// ---------------------------------------------------------------------------------------
// One unit's overlay
// ---------------------------------------------------------------------------------------

void TvScreen::toggleUnitOverlay(App& app, int64_t tvId) {
    TvUnit* unit = findUnit(tvId);
    if (!unit || unit->ip.empty() || unit->pairingCode.empty()) {
        app.toast(L"RA Rerada belum terpasang pada unit ini.", true);
        return;
    }
    unit->overlayHidden = !unit->overlayHidden;
    raLink.sendOverlayVisibility(tvId, unit->ip, unit->pairingCode, unit->overlayHidden);
    app.toast(L"Overlay " + unit->name +
                  (unit->overlayHidden ? L" disembunyikan (timer tetap berjalan)." : L" ditampilkan kembali."),
              false);
}
