// TuyaDevices: the rules of the scan list (MAC match, order, LAN merge, import body), the two
// dialogs' operations with their requests, the per-frame replies and the plug switch.
#include "screens/admin/tuya_devices.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/app.h"
#include "foundation/api_client.h"
#include "foundation/shop_rights.h"
#include "foundation/utf.h"
#include "platform/net.h"
#include "plugs/arp_table.h"
#include "plugs/lan_scan.h"
#include "plugs/plug_cache.h"
#include "plugs/plug_jobs.h"
#include "screens/admin/list_screen.h"

namespace {

const char* const kEndpoint = "tuya.php";

// Gives the same code units whether wchar_t has 16 or 32 bits: a wide code point is split into a
// surrogate pair, and units that are already surrogates pass through unchanged. The sort order is
// therefore the same on both kinds of platform.
std::u16string utf16Units(const std::wstring& s) {
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        const uint32_t cp = static_cast<uint32_t>(c);
        // For U+1F600 the offset is 0xF600: its upper bits give 0xD83D and its lower ten bits
        // 0xDE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Created on first use and never destroyed, so a thread still running while the program exits
// finds a live mutex. The source below is kept the same way.
std::mutex& arpMutex() {
    static auto* m = new std::mutex;
    return *m;
}

ArpSource& arpSourceStore() {
    static auto* s = new ArpSource;
    return *s;
}

// The source is copied under the lock but called outside it. A slow read does not block
// setTuyaArpSource, and a source that calls setTuyaArpSource itself cannot deadlock.
std::vector<std::pair<std::string, std::string>> readArp() {
    ArpSource source;
    {
        std::lock_guard<std::mutex> lock(arpMutex());
        source = arpSourceStore();
    }
    return source ? source() : TuyaLocal::ReadArpTable();
}

// The caret starts at 0 even when there is text, as with the region's "sg". Code that replaces the
// text later has to place the caret itself.
TextInput freshInput(const std::wstring& text, bool focused, bool password) {
    TextInput in;
    in.text = text;
    in.caret = 0;
    in.focused = focused;
    in.password = password;
    in.reveal = false;
    return in;
}

// Needed after the text was replaced from outside: the old caret could lie in the middle of the
// new text or past its end.
void caretToEnd(TextInput& in) { in.caret = in.text.size(); }

} // namespace

// ---- pure rules -----------------------------------------------------------------------------

bool colokanMenyala(const std::wstring& state) {
    // The comparison is exact, including case. Any other text, the empty one included, counts as
    // off.
    return state == L"1" || state == L"ya" || state == L"on" || state == L"true";
}

int switchActionOf(const char* state) {
    // Null is tested before the string_view is built, because building one from a null pointer is
    // undefined. An empty text is treated like null and asks for a flip.
    if (!state || !*state) return -1;
    return std::string_view(state) == "1" ? 1 : 0;
}

void sortTuyaDevices(std::vector<TuyaCloudDevice>& devices) {
    std::stable_sort(devices.begin(), devices.end(), [](const TuyaCloudDevice& a, const TuyaCloudDevice& b) {
        // When the two differ, the one not yet registered goes first whatever the names are.
        // Within a group the order is case-sensitive: "Zed" comes before "apple", since Z is 0x5A
        // and a is 0x61.
        if (a.registered != b.registered) return !a.registered;
        return utf16Units(a.name) < utf16Units(b.name);
    });
}

// A device without a match keeps the address it already had.
void matchArpAddresses(std::vector<TuyaCloudDevice>& devices,
                       const std::vector<std::pair<std::string, std::string>>& arp) {
    for (TuyaCloudDevice& d : devices) {
        const std::string mac = TuyaLocal::NormalizeMac(toUtf8(d.mac));
        // Without this, a device with no usable MAC would match the first ARP entry whose own MAC
        // also normalizes to an empty text.
        if (mac.empty()) continue;
        for (const auto& [entryMac, entryIp] : arp) {
            if (TuyaLocal::NormalizeMac(entryMac) != mac) continue;
            d.ip = toWide(entryIp);
            break;
        }
    }
}

std::vector<TuyaCloudDevice> parseCloudDevices(const JsonValue& data,
                                               const std::vector<std::pair<std::string, std::string>>& arp,
                                               const std::vector<ListRow>& rows) {
    std::vector<TuyaCloudDevice> devices;
    // Data that is no array gives an empty list, which takeScanReply reports as no devices found.
    if (!data.isArray()) return devices;
    for (const JsonValue& item : data.items) {
        TuyaCloudDevice d;
        d.name = item.get("name").asWString();
        d.deviceId = item.get("id").asWString();
        d.localKey = item.get("local_key").asWString();
        d.mac = item.get("mac").asWString();
        d.productName = item.get("product_name").asWString();
        d.online = item.get("online").asBool(false);
        // values[1] is the column with the device id. Rows with fewer than two values are passed
        // over, so the index is in range.
        for (const ListRow& row : rows)
            if (row.values.size() >= 2 && row.values[1] == d.deviceId) {
                d.registered = true;
                break;
            }
        devices.push_back(std::move(d));
    }
    matchArpAddresses(devices, arp);
    sortTuyaDevices(devices);
    return devices;
}

// Merges the hits into the existing list by device id. A hit can improve a device but not blank
// it: an unusable address or version leaves the earlier value, such as the one from the ARP table.
bool applyLanMatch(std::vector<TuyaCloudDevice>& devices, const std::string& body) {
    bool ok = false;
    const JsonValue hits = JsonValue::parse(body, &ok);
    if (!ok || !hits.isArray()) return false;
    std::vector<std::wstring> matched;
    for (const JsonValue& hit : hits.items) {
        const std::wstring id = hit.get("id").asWString();
        std::wstring ip = hit.get("ip").asWString();
        const std::wstring version = hit.get("version").asWString();
        // Only a plain dotted address is taken, and the first answer that names one for a
        // device keeps it.
        uint32_t address = 0;
        // 15 characters is the longest dotted address, as in 255.255.255.255. Clearing ip drops
        // only the address; the hit's version is still considered below.
        if (ip.size() > 15 || !platform::parseIpv4(toUtf8(ip), address)) ip.clear();
        if (!ip.empty()) {
            if (std::find(matched.begin(), matched.end(), id) != matched.end()) ip.clear();
            else matched.push_back(id);
        }
        // The loop has no break, so each entry with this id is updated if the list holds it more
        // than once.
        for (TuyaCloudDevice& d : devices) {
            if (d.deviceId != id) continue;
            if (!ip.empty()) d.ip = ip;
            if (version == L"3.3" || version == L"3.4" || version == L"3.5") d.version = version;
        }
    }
    return true;
}

// With nothing to import the body still holds an empty array, so the caller has to check count
// before sending it.
JsonValue tuyaImportBody(const std::vector<TuyaCloudDevice>& devices, size_t& count) {
    JsonValue list = JsonValue::makeArray();
    count = 0;
    for (const TuyaCloudDevice& d : devices) {
        if (!d.selected || d.deviceId.empty()) continue;
        JsonValue item = JsonValue::makeObject();
        item.set("name", JsonValue(d.name));
        item.set("device_id", JsonValue(d.deviceId));
        item.set("local_key", JsonValue(d.localKey));
        item.set("ip", JsonValue(d.ip));
        item.set("version", JsonValue(d.version));
        list.push(std::move(item));
        ++count;
    }
    JsonValue body = JsonValue::makeObject();
    body.set("devices", std::move(list));
    return body;
}

// Dresses the scan result up as an HTTP reply so that it can run through runHttpJob and be polled
// in update like the real requests. The status is 200 even when no plug answered; the array is
// then empty.
HttpResult cocokkanLanTuya(const std::vector<std::string>& ids) {
    const std::vector<TuyaLocal::LanScanResult> hits = TuyaLocal::ScanLan(ids);
    JsonValue list = JsonValue::makeArray();
    for (const TuyaLocal::LanScanResult& hit : hits) {
        JsonValue item = JsonValue::makeObject();
        item.set("id", JsonValue(hit.id));
        item.set("ip", JsonValue(hit.ip));
        item.set("version", JsonValue(hit.version));
        list.push(std::move(item));
    }
    HttpResult result;
    result.status = 200;
    result.body = list.dump();
    return result;
}

// Takes effect at the next readArp. A read that has already copied the old source finishes with
// that one.
void setTuyaArpSource(ArpSource source) {
    std::lock_guard<std::mutex> lock(arpMutex());
    arpSourceStore() = std::move(source);
}

// ---- the component -------------------------------------------------------------------------

bool TuyaDevices::active(const ListScreen& page) { return std::string_view(page.modul().endpoint) == kEndpoint; }

bool TuyaDevices::bolehKelola(App& app) { return mayDo(app.currentOperator(), ShopAction::TuyaManage); }

// The size is checked along with the code because takeSettingsReply writes to inputs 0, 1 and 2.
bool TuyaDevices::settingsOpen(const ListScreen& page) { return page.modal == kModalTuyaSettings && page.modalInputs.size() >= 3; }

bool TuyaDevices::ownsModal(const ListScreen& page) { return page.modal == kModalTuyaSettings || page.modal == kModalTuyaScan; }

namespace {
// Cloud credentials and plug keys are the owner's business: a cashier is told so.
const wchar_t* const kAdminOnly = L"Hanya admin yang dapat mengatur perangkat Tuya.";
} // namespace

// The dialog opens at once with empty fields, and the stored values are filled in when the reply
// arrives in update.
void TuyaDevices::muatTuyaCloud(ListScreen& page, App& app) {
    if (!bolehKelola(app)) {
        app.toast(kAdminOnly, true);
        return;
    }
    page.modal = kModalTuyaSettings;
    page.modalError.clear();
    page.modalInputs.clear();
    // The positions are fixed: 0 is the access id, 1 the masked secret and 2 the region.
    // takeSettingsReply and simpanTuyaCloud use the same indexes, so a new field has to go at the
    // end or change all three.
    page.modalInputs.push_back(freshInput(L"", true, false));
    page.modalInputs.push_back(freshInput(L"", false, true));
    page.modalInputs.push_back(freshInput(L"sg", false, false));
    page.modalFocus = 0;
    // Drops a request left from an earlier opening, so its late reply cannot overwrite the new
    // fields. It comes before the demo return so that it applies there too.
    tuyaSettingsRequest.reset();
    if (page.isDemo(app)) return;
    tuyaSettingsRequest = apiGet(kEndpoint, {paramAction("cloud_settings")}, app.session.token);
}

void TuyaDevices::takeSettingsReply(ListScreen& page, const HttpResult& result) {
    const ApiResponse reply = parseApiResponse(result);
    // The dialog may have been closed while the request was running. A failed reply is dropped as
    // well and leaves the defaults in the fields.
    if (!reply.ok || !settingsOpen(page)) return;
    std::vector<TextInput>& in = page.modalInputs;
    in[0].text = reply.data.get("access_id").asWString();
    in[1].text = reply.data.get("access_secret").asWString();
    in[2].text = reply.data.get("region").asWString();
    if (in[2].text.empty()) in[2].text = L"sg";
    for (size_t i = 0; i < 3; ++i) caretToEnd(in[i]);
}

void TuyaDevices::simpanTuyaCloud(ListScreen& page, App& app) {
    if (!bolehKelola(app)) {
        app.toast(kAdminOnly, true);
        return;
    }
    if (page.isDemo(app)) {
        page.modal = 0;
        page.modalInputs.clear();
        app.toast(L"Konfigurasi Tuya Cloud disimpan.", false);
        return;
    }
    // The page has one actionRequest, shared by save, connection test and plug switch. While it is
    // set, a further press is ignored instead of replacing the running request.
    if (page.actionRequest || page.modalInputs.size() < 3) return;
    // This refers to the page's own inputs, so body has to be complete before they are cleared at
    // the end.
    const std::vector<TextInput>& in = page.modalInputs;
    JsonValue body = JsonValue::makeObject();
    body.set("access_id", JsonValue(in[0].text));
    body.set("access_secret", JsonValue(in[1].text));
    body.set("region", JsonValue(in[2].text.empty() ? std::wstring(L"sg") : in[2].text));
    page.actionRequest = apiPost(kEndpoint, {paramAction("cloud_settings_save")}, body, app.session.token);
    page.modal = 0;
    // The secret has no business staying in memory once the dialog is gone.
    page.modalInputs.clear();
}

void TuyaDevices::tesTuyaCloud(ListScreen& page, App& app) {
    if (!bolehKelola(app)) {
        app.toast(kAdminOnly, true);
        return;
    }
    if (page.isDemo(app)) {
        app.toast(L"Koneksi Tuya Cloud terhubung (Region: SG).", false);
        return;
    }
    if (page.actionRequest) return;
    // The body is empty: whatever stands in the dialog's fields is not sent with the test.
    page.actionRequest = apiPost(kEndpoint, {paramAction("cloud_test")}, JsonValue::makeObject(), app.session.token);
}

// The scroll position and its target are set together, so a new list starts at the top instead of
// gliding there.
void TuyaDevices::resetImportList() {
    tuyaScroll = tuyaScrollTarget = 0;
    tuyaDragging = false;
    tuyaHoverRow = -1;
}

void TuyaDevices::scanTuyaCloud(ListScreen& page, App& app) {
    if (!bolehKelola(app)) {
        app.toast(kAdminOnly, true);
        return;
    }
    page.modal = kModalTuyaScan;
    tuyaDevices.clear();
    tuyaScanMessage.clear();
    resetImportList();
    // A match job from an earlier scan must not be applied to the list this scan will bring.
    lanMatchJob.reset();
    lanMatching = false;
    tuyaScanning = true;
    if (page.isDemo(app)) {
        TuyaCloudDevice a;
        a.name = L"TV KAMAR (Demo)";
        a.deviceId = L"demo-tv-kamar";
        a.localKey = L"ZQRW-LOK-HU-SABIT";
        a.ip = L"192.168.1.26";
        a.mac = L"D8:1F:12:A0:33:26";
        a.productName = L"Smart Plug";
        a.online = true;
        TuyaCloudDevice b;
        b.name = L"TV RUANG VIP (Demo)";
        b.deviceId = L"demo-tv-vip";
        b.localKey = L"ZQRW-LOK-MERAPI";
        b.ip = L"192.168.1.8";
        b.mac = L"D8:1F:12:A0:33:08";
        b.productName = L"T34-Smart Plug+";
        b.online = true;
        // The demo list is complete as it stands: no request is sent and no LAN match is started.
        tuyaDevices = {a, b};
        tuyaScanning = false;
        return;
    }
    tuyaScanRequest = apiGet(kEndpoint, {paramAction("cloud_devices")}, app.session.token);
}

void TuyaDevices::takeScanReply(ListScreen& page, const HttpResult& result) {
    // Cleared before the reply is examined, so the waiting state also ends on a failure.
    tuyaScanning = false;
    const ApiResponse reply = parseApiResponse(result);
    if (!reply.ok) {
        tuyaScanMessage = reply.message.empty() ? L"Gagal scan Tuya Cloud." : reply.message;
        return;
    }
    // The rows are those loaded at this moment, so registered describes the page as it is when the
    // reply arrives.
    tuyaDevices = parseCloudDevices(reply.data, readArp(), page.rows);
    if (tuyaDevices.empty()) {
        tuyaScanMessage = L"Tidak ada perangkat Tuya di cloud.";
        return;
    }
    // The ids are copied out and moved into the job, so the worker never touches tuyaDevices,
    // which may change or be cleared meanwhile.
    std::vector<std::string> ids;
    ids.reserve(tuyaDevices.size());
    for (const TuyaCloudDevice& d : tuyaDevices) ids.push_back(toUtf8(d.deviceId));
    lanMatching = true;
    lanMatchJob = runHttpJob([ids = std::move(ids)] { return cocokkanLanTuya(ids); });
}

void TuyaDevices::pilihSemuaTuya() {
    if (tuyaDevices.empty()) return;
    // One unticked device is enough to tick the whole list. With three devices and one unticked,
    // the first press ticks all three and the next unticks them.
    const bool anyUnticked =
        std::any_of(tuyaDevices.begin(), tuyaDevices.end(), [](const TuyaCloudDevice& d) { return !d.selected; });
    for (TuyaCloudDevice& d : tuyaDevices) d.selected = anyUnticked;
}

void TuyaDevices::pilihPerangkatTuya(int index) {
    // An index outside the list is ignored, so an outdated row number cannot reach past the
    // vector.
    if (index < 0 || index >= static_cast<int>(tuyaDevices.size())) return;
    TuyaCloudDevice& d = tuyaDevices[static_cast<size_t>(index)];
    d.selected = !d.selected;
}

void TuyaDevices::importTuya(ListScreen& page, App& app) {
    if (tuyaDevices.empty()) return;
    if (!bolehKelola(app)) {
        app.toast(kAdminOnly, true);
        return;
    }
    if (page.isDemo(app)) {
        tutupScanTuya(page);
        app.toast(L"Demo: perangkat Tuya berhasil diimport.", false);
        return;
    }
    // A second press while the import is running must not send the same devices again.
    if (tuyaImportRequest) return;
    size_t count = 0;
    const JsonValue body = tuyaImportBody(tuyaDevices, count);
    // count leaves out ticked devices without an id, so a selection made only of those is refused
    // here too.
    if (count == 0) {
        app.toast(L"Pilih minimal satu perangkat Tuya untuk diimport.", true);
        return;
    }
    tuyaImportRequest = apiPost(kEndpoint, {paramAction("import")}, body, app.session.token);
}

void TuyaDevices::takeImportReply(ListScreen& page, App& app, const HttpResult& result) {
    const ApiResponse reply = parseApiResponse(result);
    // On failure the dialog stays open with its ticks, so the operator can try again without a new
    // scan.
    if (!reply.ok) {
        app.toast(reply.message.empty() ? L"Gagal mengimport perangkat Tuya." : reply.message, true);
        return;
    }
    // The cached plug records are outdated once the import succeeded, so they are dropped before
    // the page loads its rows again.
    TuyaLocal::InvalidatePlugCache();
    const std::wstring message = reply.message.empty() ? L"Perangkat Tuya berhasil diimport." : reply.message;
    tutupScanTuya(page);
    app.toast(message, false);
    page.muatData(app);
}

// Also the way out after a successful import. It clears the list together with the jobs that would
// fill it, so no late result can reappear in a closed dialog.
void TuyaDevices::tutupScanTuya(ListScreen& page) {
    page.modal = 0;
    tuyaDevices.clear();
    tuyaScanMessage.clear();
    tuyaScanning = false;
    resetImportList();
    // Their workers finish into records nobody reads.
    tuyaScanRequest.reset();
    tuyaImportRequest.reset();
    lanMatchJob.reset();
    lanMatching = false;
}

void TuyaDevices::aksiColokan(ListScreen& page, App& app, const std::wstring& action, int64_t rowId, const char* state) {
    const std::string stateText = state ? state : "";
    if (page.isDemo(app)) {
        // The demo changes the row itself. It writes extras[1] as well as the status because
        // tekanColokan reads extras[1] to choose the next action.
        for (ListRow& r : page.rows) {
            if (r.id != rowId) continue;
            r.extras[1] = toWide(stateText);
            r.status = stateText == "1" ? L"ON" : L"OFF";
            break;
        }
        app.toast(L"Aksi '" + action + L"' berhasil dijalankan.", false);
        return;
    }
    if (page.actionRequest) return;
    // A null state becomes -1 and flips the plug, "1" becomes 1 and "0" becomes 0.
    page.actionRequest = TuyaLocal::TogglePlug(rowId, switchActionOf(state), app.session.token);
}

void TuyaDevices::tekanColokan(ListScreen& page, App& app, int64_t rowId) {
    // Switching a TV's plug by hand is the same right here as on the TV page.
    if (!mayDo(app.currentOperator(), ShopAction::PlugSwitchManual)) {
        app.toast(refusalText(ShopAction::PlugSwitchManual), true);
        return;
    }
    // The wanted state is worked out from the row and sent explicitly, not as a flip. A row
    // holding "ya" reads as on, so "0" is sent and the plug is asked to go off, which matches what
    // the list shows.
    bool on = false;
    for (const ListRow& r : page.rows)
        if (r.id == rowId) {
            on = colokanMenyala(r.extras[1]);
            break;
        }
    aksiColokan(page, app, L"toggle", rowId, on ? "0" : "1");
}

// Each finished request is collected here by polling its done flag, so the replies change the page
// and the dialog only within a frame, not from a worker.
void TuyaDevices::update(ListScreen& page, App& app, float dt) {
    for (ButtonAnim* a : {&tuyaCloseAnim, &tuyaImportAnim, &tuyaSelectAllAnim, &testAnim, &saveAnim, &cancelAnim})
        a->step(dt);
    // Within half a unit, or while dragging, the list sits exactly on the target. Otherwise it
    // covers a share of the distance: at dt 0.016 the share is 0.256, so from 0 towards 100 it
    // moves to 25.6. The share is capped at 1, so a long frame cannot overshoot.
    if (std::fabs(tuyaScrollTarget - tuyaScroll) < 0.5f || tuyaDragging) tuyaScroll = tuyaScrollTarget;
    else tuyaScroll += std::min(16.0f * dt, 1.0f) * (tuyaScrollTarget - tuyaScroll);

    if (tuyaSettingsRequest && tuyaSettingsRequest->done.load()) {
        // The result is copied and the request released before the handler runs. Each reply is
        // thus handled once, and the handler is free to reset or replace these members. The blocks
        // below follow the same order.
        const HttpResult result = tuyaSettingsRequest->result();
        tuyaSettingsRequest.reset();
        takeSettingsReply(page, result);
    }
    if (tuyaScanRequest && tuyaScanRequest->done.load()) {
        const HttpResult result = tuyaScanRequest->result();
        tuyaScanRequest.reset();
        takeScanReply(page, result);
    }
    // A new scan and the closing of the dialog both reset this job, so a result that arrives here
    // belongs to the current list. If the body cannot be read, the addresses from the ARP table
    // stay.
    if (lanMatchJob && lanMatchJob->done.load()) {
        const HttpResult result = lanMatchJob->result();
        lanMatchJob.reset();
        lanMatching = false;
        applyLanMatch(tuyaDevices, result.body);
    }
    // A successful reply closes the dialog and empties the list.
    if (tuyaImportRequest && tuyaImportRequest->done.load()) {
        const HttpResult result = tuyaImportRequest->result();
        tuyaImportRequest.reset();
        takeImportReply(page, app, result);
    }
}
