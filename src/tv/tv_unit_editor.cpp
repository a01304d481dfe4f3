// The unit editor: the modal form that adds, changes and deletes a rentable unit (its name,
// how its TV is switched, category, RA Rerada address and pairing code or Tuya plug, and
// its product photo), and presses remote keys on the TV of the unit being edited. Its
// requests share the page's one mutation slot, so their replies are taken like any
// mutation reply (a toast and a fresh list).
//
// Index: open and close · saving · deleting · photo · keys and characters · clicks · hooks
// (the drawing is tv_unit_editor_draw.cpp)
#include <algorithm>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/printing.h"
#include "foundation/utf.h"
#include "plugs/plug_cache.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr float kDeleteArmSeconds = 4.0f;
// Saved as the brand of a plug unit and recognised again by opensAsTuya; both must use the same
// text, or a saved plug unit would be judged by its address and code alone.
constexpr const wchar_t* kPlugOnlyBrand = L"non-android";

// The caret moves along with the text: it goes behind the last character, so typing continues
// there and no old caret can point past a shorter text.
void setField(TextInput& field, const std::wstring& text) {
    field.text = text;
    field.caret = text.size();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Open and close
// ---------------------------------------------------------------------------------------

bool TvScreen::opensAsTuya(const TvUnit& unit) {
    // A unit with neither address nor code counts as a plug unit whatever its brand. With just one
    // of the two filled in, the brand decides.
    return (unit.ip.empty() && unit.pairingCode.empty()) || unit.brand == kPlugOnlyBrand || unit.brand == L"Tuya";
}

// The index is shared by the Tab order, the focus and editorFieldRects: 0 name, 1 address, 2
// pairing code, 3 brand. Any other index falls back to the name, so the reference is valid for
// every value.
TextInput& TvScreen::editorField(int index) {
    switch (index) {
    case 1: return editorIp;
    case 2: return editorPairing;
    case 3: return editorBrand;
    default: return editorName;
    }
}

// Sets editorFocus and all four flags in one place: keys and characters go to the field of
// editorFocus, so a flag changed alone would mark a field that gets no input.
void TvScreen::focusEditorField(int index) {
    editorFocus = index;
    for (int i = 0; i < 4; ++i) editorField(i).focused = i == index;
}

void TvScreen::beginUnitEditor(int64_t tvId) {
    // A pairing search of an earlier form must not fill this one's address.
    raLink.endCodeSearch();
    // Mode 1 adds a unit and mode 2 edits one; closeUnitEditor sets 0. An id below 1 asks for the
    // add form.
    editorMode = tvId < 1 ? 1 : 2;
    editorKind = static_cast<int>(UnitControlKind::Bridge);
    editorTvId = tvId;
    editorError.clear();
    deleteConfirmTimer = 0;

    // Fresh inputs drop text, caret and focus of the earlier form. The focus is therefore set
    // after this loop, which would otherwise clear it again.
    for (int i = 0; i < 4; ++i) editorField(i) = TextInput();
    focusEditorField(0);

    // Both indexes point into lists of the page, with -1 for no choice. A new unit starts on the
    // first category if there is one, but without a plug.
    editorCategoryIndex = categories.empty() ? -1 : 0;
    editorPlugIndex = -1;
    // The device list is read afresh while the form is open: links change from other PCs.
    plugDevicesLoaded = false;

    // Everything about the earlier photo goes before a new one is loaded, including a download
    // still under way, whose picture would otherwise turn up in this form.
    editorPhotoUrl.clear();
    editorPhotoBase64.clear();
    editorRemovePhoto = false;
    editorPhotoBytes.clear();
    editorPhotoRequest.reset();

    if (editorMode == 1) return;
    const TvUnit* unit = findUnit(tvId);
    if (!unit) return;  // an unknown id: an empty form, still in edit mode
    setField(editorName, unit->name);
    setField(editorIp, unit->ip);
    setField(editorBrand, unit->brand);
    setField(editorPairing, unit->pairingCode);
    loadEditorPhoto(unit->photoUrl);
    if (opensAsTuya(*unit)) editorKind = static_cast<int>(UnitControlKind::Tuya);
    for (size_t i = 0; i < categories.size(); ++i) {
        const TvCategory& c = categories[i];
        // The id or a non-empty category name is enough, and the first match in list order wins.
        // An empty name is never compared, so it cannot match a nameless category. Without a match
        // the first category stays selected.
        if (c.id == unit->categoryId || (!unit->category.empty() && c.nama_kategori == unit->category)) {
            editorCategoryIndex = static_cast<int>(i);
            break;
        }
    }
}

// Clears the id and the photo data, so a caller that still needs them must build its request body
// first, as saveUnit and deleteUnit do. The field texts stay behind until beginUnitEditor replaces
// them.
void TvScreen::closeUnitEditor() {
    editorMode = 0;
    editorTvId = 0;
    editorError.clear();
    deleteConfirmTimer = 0;
    editorPhotoUrl.clear();
    editorPhotoBase64.clear();
    editorPhotoBytes.clear();
    editorRemovePhoto = false;
    editorPhotoRequest.reset();
    // Its pairing search ends with it: a TV found later belongs to no open form.
    raLink.endCodeSearch();
    // No field of a closed form may keep the keyboard.
    for (int i = 0; i < 4; ++i) editorField(i).focused = false;
}

// Stops at exactly 0, the value at which deleteUnit takes a press as the first one again.
void TvScreen::stepUnitEditor(float dt) { deleteConfirmTimer = std::max(0.0f, deleteConfirmTimer - dt); }

// ---------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------

JsonValue TvScreen::unitSaveBody() const {
    // Builds the body from the form alone and changes nothing. The kind decides which inputs
    // count, so text typed under the other tab is not sent.
    const bool tuya = editorKind == static_cast<int>(UnitControlKind::Tuya);
    JsonValue body = JsonValue::makeObject();
    // Only an existing unit has an id to send; the add form holds one below 1.
    if (editorTvId >= 1) body.set("id", editorTvId);
    body.set("nama_tv", editorName.text);
    // For a plug unit the address and code keys are still sent, but empty, so the body states
    // outright that the unit has neither.
    body.set("ip_address", tuya ? std::wstring() : editorIp.text);
    body.set("tv_brand", tuya ? std::wstring(kPlugOnlyBrand) : editorBrand.text);
    body.set("pairing_token", tuya ? std::wstring() : editorPairing.text);
    // The index is checked against the current list, as it may be -1 and plugDevices can be
    // reloaded while the form is open. Out of range, the key is left out.
    if (tuya && editorPlugIndex >= 0 && editorPlugIndex < static_cast<int>(plugDevices.size()))
        body.set("tuya_device_id", plugDevices[static_cast<size_t>(editorPlugIndex)].id);
    if (editorCategoryIndex >= 0 && editorCategoryIndex < static_cast<int>(categories.size()))
        body.set("kategori_id", categories[static_cast<size_t>(editorCategoryIndex)].id);
    // At most one photo key is sent: a new picture, or the wish to remove the old one. When
    // neither was chosen the body says nothing about the photo.
    if (!editorPhotoBase64.empty()) body.set("photo_base64", editorPhotoBase64);
    else if (editorRemovePhoto) body.set("remove_photo", true);
    return body;
}

void TvScreen::saveUnit(TvActionHost& host) {
    // Whatever follows: the next plug switching reads the links between units and plugs
    // afresh, and so does this form's device list.
    TuyaLocal::InvalidatePlugCache();
    plugDevicesLoaded = false;

    // The checks come before the demo branch and before the request, so they hold for both. A
    // failed one leaves its message in editorError and the form open with its input.
    const bool tuya = editorKind == static_cast<int>(UnitControlKind::Tuya);
    if (editorName.text.empty()) {
        editorError = L"Nama unit wajib diisi.";
        return;
    }
    // Needed for an edit as well as for a new unit: the choice starts at -1 in beginUnitEditor,
    // and saving is refused for as long as no listed plug is selected.
    if (tuya && (editorPlugIndex < 0 || editorPlugIndex >= static_cast<int>(plugDevices.size()))) {
        editorError = L"Pilih perangkat Tuya terlebih dahulu.";
        return;
    }
    // The same choice by kind as in unitSaveBody, made here for the demo units; a change to one
    // belongs in the other too.
    const std::wstring ip = tuya ? std::wstring() : editorIp.text;
    const std::wstring code = tuya ? std::wstring() : editorPairing.text;
    const std::wstring brand = tuya ? std::wstring(kPlugOnlyBrand) : editorBrand.text;

    const std::wstring token = host.sessionToken();
    // A demo session sends no request: the unit list in memory is changed directly and the form
    // closes at once.
    if (token == L"demo") {
        // Used when no category is selected, for instance because the category list is empty.
        int64_t categoryId = 1;
        std::wstring categoryName = L"PlayStation";
        if (editorCategoryIndex >= 0 && editorCategoryIndex < static_cast<int>(categories.size())) {
            categoryId = categories[static_cast<size_t>(editorCategoryIndex)].id;
            categoryName = categories[static_cast<size_t>(editorCategoryIndex)].nama_kategori;
        }
        if (editorMode == 1) {
            // One above the highest id in use: ids 3, 7 and 5 give 8, and an empty list gives 1.
            // The page finds units by id, so a new one must not repeat an existing id.
            int64_t top = 0;
            for (const TvUnit& u : units) top = std::max(top, u.tvId);
            TvUnit u;
            u.tvId = top + 1;
            u.name = editorName.text;
            u.category = categoryName;
            u.categoryId = categoryId;
            u.status = L"available";
            u.ip = ip;
            u.brand = brand;
            u.pairingCode = code;
            u.hasPlug = tuya;
            u.syncTick = tickSeconds();
            units.push_back(std::move(u));
            host.toast(L"Unit TV baru ditambahkan.", false);
        } else {
            if (TvUnit* u = findUnit(editorTvId)) {
                u->name = editorName.text;
                u->ip = ip;
                u->brand = brand;
                u->pairingCode = code;
                u->categoryId = categoryId;
                u->category = categoryName;
                // A demo unit counts as online as soon as it has both address and code; without
                // either it is offline.
                u->bridgeOnline = !ip.empty() && !code.empty();
                if (tuya) u->hasPlug = true;
            }
            host.toast(L"Data unit TV diperbarui.", false);
        }
        closeUnitEditor();
        return;
    }

    // The slot belongs to a rental action still out: the form stays as it is.
    if (actionRequest) return;
    // The body is built before closeUnitEditor clears the id and photo it reads. While this
    // request is out, takeUnitList drops any list that arrives and asks for another, so an older
    // list cannot hide the change.
    actionRequest = apiPost("tv.php", {paramAction("save")}, unitSaveBody(), token);
    closeUnitEditor();
}

// ---------------------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------------------

void TvScreen::deleteUnit(TvActionHost& host) {
    // The add form has no stored unit to delete.
    if (editorTvId < 1) return;
    // The first press only arms the button for kDeleteArmSeconds; a second one while the timer is
    // above 0 deletes. Once it has run out, the next press arms again.
    if (deleteConfirmTimer <= 0) {
        deleteConfirmTimer = kDeleteArmSeconds;
        return;
    }
    const std::wstring token = host.sessionToken();
    if (token == L"demo") {
        const int64_t id = editorTvId;
        units.erase(std::remove_if(units.begin(), units.end(), [id](const TvUnit& u) { return u.tvId == id; }),
                    units.end());
        host.toast(L"Unit TV dihapus.", false);
        closeUnitEditor();
        return;
    }
    // With the slot taken the form stays open and nothing is sent; the timer keeps running, so a
    // later press may have to arm again.
    if (actionRequest) return;
    JsonValue body = JsonValue::makeObject();
    body.set("id", editorTvId);
    actionRequest = apiPost("tv.php", {paramAction("delete")}, body, token);
    closeUnitEditor();
}

// ---------------------------------------------------------------------------------------
// Photo
// ---------------------------------------------------------------------------------------

void TvScreen::pickUnitPhoto(TvActionHost&) {
    std::string base64;
    std::wstring error;
    // There are three outcomes: a picture, a failure with a message, or false without a message,
    // which leaves the form as it was.
    if (pickImageBase64(0, L"Pilih Foto Produk PS", base64, error)) {
        editorPhotoBase64 = std::move(base64);
        // Picking a picture takes back an earlier removal, just as removeUnitPhoto drops an
        // earlier pick, so the last choice is the one that is saved.
        editorRemovePhoto = false;
        editorPhotoBytes.clear();
        editorError.clear();
    } else if (!error.empty()) {
        editorError = error;
    }
}

// Marks the removal only; the service hears of it when the form is saved, and closing the form
// forgets it. The download is dropped too, so that a late reply cannot bring the picture back.
void TvScreen::removeUnitPhoto() {
    editorPhotoBase64.clear();
    editorPhotoBytes.clear();
    editorPhotoUrl.clear();
    editorPhotoRequest.reset();
    editorRemovePhoto = true;
}

// ---------------------------------------------------------------------------------------
// Keys and characters
// ---------------------------------------------------------------------------------------

void TvScreen::unitEditorKey(App& app, int virtualKey, bool ctrl, bool shift) {
    if (virtualKey == kVkEscape) {
        closeUnitEditor();
        return;
    }
    // Return saves from whichever field has the focus, through the same checks as the save button.
    if (virtualKey == kVkReturn) {
        AppTvActionHost host(app, *this);
        saveUnit(host);
        return;
    }
    // Stepping back adds 3 instead of subtracting 1, so the remainder is never negative: from
    // field 0 it gives 3 % 4 = 3, and forward from field 3 it gives 4 % 4 = 0.
    if (virtualKey == kVkTab) {
        // Through all four fields in both kinds: the hidden ones keep their text, unsent.
        focusEditorField((editorFocus + (shift ? 3 : 1)) % 4);
        return;
    }
    editorField(editorFocus).onKey(virtualKey, ctrl);
}

void TvScreen::unitEditorChar(wchar_t ch) {
    // Codes below 32 are control characters such as Tab, Return and Escape. Those keys are handled
    // in unitEditorKey and must not end up as text.
    if (ch < 32) return;
    editorField(editorFocus).insertChar(ch);
}

// ---------------------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------------------

void TvScreen::unitEditorMouseMove(Vec2 p) {
    // Sets hover targets only. The cursor is chosen once at the end from all controls together;
    // set per control, the last one tested would decide.
    bool hand = false;
    for (int i = 0; i < EdButtonCount; ++i) {
        const bool in = editorButtonRects[i].contains(p);
        editorButtonAnims[i].hover.target = in ? 1.0f : 0.0f;
        hand = hand || in;
    }
    for (int i = 0; i < 2; ++i) {
        const bool in = editorTabRects[i].contains(p);
        editorTabAnims[i].hover.target = in ? 1.0f : 0.0f;
        hand = hand || in;
    }
    const size_t devices = plugDeviceRects.size();
    // One row of animations serves both kinds of chip, plugs first and categories after them: with
    // 3 plugs, index 4 is category 1. Entries beyond both lists get no rectangle and their hover
    // returns to 0.
    for (size_t i = 0; i < editorChipAnims.size(); ++i) {
        const Rect* chip = i < devices ? &plugDeviceRects[i]
                                       : (i - devices < editorCategoryRects.size() ? &editorCategoryRects[i - devices]
                                                                                     : nullptr);
        const bool in = chip && chip->contains(p);
        editorChipAnims[i].hover.target = in ? 1.0f : 0.0f;
        hand = hand || in;
    }
    setHandCursor(hand);
}

void TvScreen::unitEditorMouseDown(App& app, Vec2 p) {
    AppTvActionHost host(app, *this);
    const bool tuya = editorKind == static_cast<int>(UnitControlKind::Tuya);
    const bool editing = editorMode == 2;
    // A button not drawn has an empty rectangle, which must not catch a press at its corner.
    const auto hit = [&](EditorButton b) { return !editorButtonRects[b].isEmpty() && editorButtonRects[b].contains(p); };

    // The tests run in a fixed order and the first match returns, so one press does one thing.
    // Changing the tab keeps the typed texts, and going back shows them again.
    if (editorTabRects[0].contains(p)) {
        editorKind = static_cast<int>(UnitControlKind::Bridge);
        editorError.clear();
        return;
    }
    if (editorTabRects[1].contains(p)) {
        editorKind = static_cast<int>(UnitControlKind::Tuya);
        // The name is the one field used by both kinds; the focus moves there so that typing does
        // not go into a field hidden by this tab.
        focusEditorField(0);
        editorError.clear();
        return;
    }
    if (editorFieldRects[0].contains(p)) {
        focusEditorField(0);
        return;
    }
    if (tuya) {
        // Both lengths bound the loop, because a list that has just changed may not match the
        // rectangles yet. The category loop below does the same.
        for (size_t i = 0; i < plugDeviceRects.size() && i < plugDevices.size(); ++i) {
            if (!plugDeviceRects[i].contains(p)) continue;
            editorPlugIndex = static_cast<int>(i);
            editorError.clear();
            // The plug's name is only a suggestion: a name already entered is kept.
            if (editorName.text.empty()) setField(editorName, plugDevices[i].nama);
            return;
        }
    } else {
        for (int f = 1; f < 4; ++f) {
            if (!editorFieldRects[f].contains(p)) continue;
            focusEditorField(f);
            return;
        }
    }
    for (size_t i = 0; i < editorCategoryRects.size() && i < categories.size(); ++i) {
        if (!editorCategoryRects[i].contains(p)) continue;
        editorCategoryIndex = static_cast<int>(i);
        return;
    }
    // The handlers check their own conditions, such as input, session and a free request slot, so
    // a press here may leave the form open.
    if (hit(EdSave)) return saveUnit(host);
    if (hit(EdCancel)) return closeUnitEditor();
    if (editing && hit(EdDelete)) return deleteUnit(host);
    if (hit(EdPhotoPick)) return pickUnitPhoto(host);
    if (hit(EdPhotoRemove)) return removeUnitPhoto();
    if (!tuya) {
        struct Key {
            EditorButton button;
            const char* command;
        };
        // "Wake" presses POWER: a TV in standby answers that one, not a wake request.
        static constexpr Key kKeys[] = {{EdWake, "KEY_POWER"}, {EdSleep, "KEY_SLEEP"},  {EdHome, "KEY_HOME"},
                                        {EdVolDown, "KEY_VOLDOWN"}, {EdVolUp, "KEY_VOLUP"}, {EdMute, "KEY_MUTE"}};
        // Remote keys are sent by unit id and so need a stored unit. Search and test are offered
        // for a new unit too, and the search takes the code as typed, not the stored one.
        if (editing)
            for (const Key& k : kKeys)
                if (hit(k.button)) return sendRemoteKey(host, editorTvId, k.command);
        if (hit(EdSearch)) return searchTvByCode(app, editorPairing.text);
        if (hit(EdTest)) return testConnection(app);
    }
    // Comes last, after every control has had its chance. A press outside the card closes the form
    // and discards its input; one on an empty spot of the card does nothing.
    if (!editorCardRect.contains(p)) closeUnitEditor();
}

// ---------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------

void TvScreen::fillUnitEditorHooks() {
    // Call this once, after the other dialog hooks are in place: the copy taken below holds only
    // what is set by then, and a hook assigned later would replace the editor's.
    openUnitEditor = [](TvScreen& s, App&, int64_t tvId) { s.beginUnitEditor(tvId); };

    // The editor sits above whatever unit dialog the hooks already route to; while it is
    // open it takes every press, key and character.
    const TvScreenHooks before = hooks;
    // The lambdas hold `before` by value, since they outlive this function. Without an earlier
    // dialogOpen hook, dialogType tells whether a unit dialog is shown.
    const auto dialogShown = [before](const TvScreen& s) {
        return before.dialogOpen ? before.dialogOpen(s) : s.dialogType != 0;
    };
    hooks.dialogOpen = [dialogShown](const TvScreen& s) { return s.unitEditorOpen() || dialogShown(s); };
    // The unit dialog is drawn first and the editor after it, so the editor covers it while the
    // dialog stays visible underneath.
    hooks.drawDialog = [before, dialogShown](TvScreen& s, App& app, Renderer& r, float dt) {
        if (dialogShown(s) && before.drawDialog) before.drawDialog(s, app, r, dt);
        if (s.unitEditorOpen()) s.drawUnitEditor(app, r, dt);
    };
    hooks.dialogMouseMove = [before](TvScreen& s, App& app, Vec2 p) {
        if (s.unitEditorOpen()) s.unitEditorMouseMove(p);
        else if (before.dialogMouseMove) before.dialogMouseMove(s, app, p);
    };
    hooks.dialogMouseDown = [before](TvScreen& s, App& app, Vec2 p) {
        // With the editor closed the earlier hook decides the result, or true when there is none.
        // With it open the press stays in the editor, even where it hits no control.
        if (!s.unitEditorOpen()) return before.dialogMouseDown ? before.dialogMouseDown(s, app, p) : true;
        s.unitEditorMouseDown(app, p);
        return true;
    };
    // The editor has no use for the wheel, but while it is open the dialog underneath must not
    // scroll either.
    hooks.dialogWheel = [before](TvScreen& s, App& app, float delta) {
        if (!s.unitEditorOpen() && before.dialogWheel) before.dialogWheel(s, app, delta);
    };
    hooks.dialogKey = [before](TvScreen& s, App& app, int vk, bool ctrl, bool shift) {
        if (s.unitEditorOpen()) s.unitEditorKey(app, vk, ctrl, shift);
        else if (before.dialogKey) before.dialogKey(s, app, vk, ctrl, shift);
    };
    hooks.dialogChar = [before](TvScreen& s, App& app, wchar_t ch) {
        if (s.unitEditorOpen()) s.unitEditorChar(ch);
        else if (before.dialogChar) before.dialogChar(s, app, ch);
    };
}
