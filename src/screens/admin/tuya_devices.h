// TuyaDevices: what the module page adds for the module "Tuya — Perangkat" (tuya.php): the
// shop's Tuya Cloud credentials (settings dialog with a connection test), the import of the
// plugs registered in that cloud account (scan dialog that also finds each plug on the shop
// LAN, first through the ARP table, then through the plugs' UDP discovery) and the switch
// on each row that turns a plug on or off over the LAN.
//
// The page (`ListScreen`) owns one TuyaDevices as `tuya`; the module's page extension
// (makeTuyaListExtension) hands it the page's frames, its toolbar buttons, the row switch and
// every event while one of its dialogs is open (always with the page, since a page may be
// copied); everything else about the page stays generic.
//
// Secrets: the cloud access secret and the plugs' local keys are edited only in masked
// fields (the eye reveals them on request) and never go to the log. The settings, the scan,
// the import and the plug form are for the administrator; switching a plug needs the manual
// plug right ("kontrol_manual_tv"), as on the TV page.
//
// Index
//   TuyaCloudDevice, dialog codes .......... this header
//   pure rules (MAC match, sort, LAN merge,
//   import body, switch state) ............. tuya_devices.cpp
//   dialogs, requests, update, plug switch . tuya_devices.cpp
//   drawing and input of the two dialogs ... tuya_devices_draw.cpp
//   the page extension ..................... tuya_extension.cpp
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "ui/renderer.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

class App;
class ListScreen;
class ListScreenExtension;
struct ListRow;

// One entry of the scan dialog's list.
struct TuyaCloudDevice {
    std::wstring name;
    std::wstring deviceId;
    std::wstring localKey;
    std::wstring ip;           // IPv4 on the shop LAN; empty while none was found
    std::wstring mac;          // as the cloud wrote it; only used to look it up in the ARP table
    std::wstring productName;
    std::wstring version = L"3.4";
    bool online = false;
    bool selected = true;
    bool registered = false;   // a loaded row already carries this device id
};

// The page's dialog codes of this module.
constexpr int kModalTuyaSettings = 5;
constexpr int kModalTuyaScan = 6;

// ---- pure rules ---------------------------------------------------------------------------

// A row's last known plug state reads "on".
bool colokanMenyala(const std::wstring& state);
// The switch action of a state text: "1" on (1), any other text off (0), none flips (-1).
int switchActionOf(const char* state);
// Stable: unregistered first, then by name in UTF-16 code-unit order.
void sortTuyaDevices(std::vector<TuyaCloudDevice>& devices);
// The first ARP entry with the device's MAC (any form: colons, dashes, either case) gives its IP.
void matchArpAddresses(std::vector<TuyaCloudDevice>& devices,
                       const std::vector<std::pair<std::string, std::string>>& arp);
// The devices of a "cloud_devices" reply's data, ARP addresses and registration applied, sorted.
std::vector<TuyaCloudDevice> parseCloudDevices(const JsonValue& data,
                                               const std::vector<std::pair<std::string, std::string>>& arp,
                                               const std::vector<ListRow>& rows);
// Applies the LAN-match job's body: a non-empty ip replaces the address, a version of 3.3,
// 3.4 or 3.5 replaces the version; anything else is ignored. False when it is not an array.
bool applyLanMatch(std::vector<TuyaCloudDevice>& devices, const std::string& body);
// {"devices": [...]} of the ticked devices with an id, in list order; count = their number.
JsonValue tuyaImportBody(const std::vector<TuyaCloudDevice>& devices, size_t& count);
// The LAN-match job: UDP discovery for these ids, answered as status 200 and a JSON array of
// {"id", "ip", "version"}. Runs on a worker thread.
HttpResult cocokkanLanTuya(const std::vector<std::string>& ids);

// Where the scan reads the ARP table; tests install their own. Empty restores the system's.
using ArpSource = std::function<std::vector<std::pair<std::string, std::string>>()>;
void setTuyaArpSource(ArpSource source);

// ---- the component -------------------------------------------------------------------------

class TuyaDevices {
public:
    // The page shows the Tuya module.
    static bool active(const ListScreen& page);
    // May the signed-in operator change the cloud settings, import plugs and edit plug records?
    static bool bolehKelola(App& app);

    // Settings dialog.
    void muatTuyaCloud(ListScreen& page, App& app);
    void simpanTuyaCloud(ListScreen& page, App& app);
    void tesTuyaCloud(ListScreen& page, App& app);
    // Scan and import dialog.
    void scanTuyaCloud(ListScreen& page, App& app);
    void pilihSemuaTuya();
    void pilihPerangkatTuya(int index);
    void importTuya(ListScreen& page, App& app);
    void tutupScanTuya(ListScreen& page);
    // The plug switch of a row.
    void aksiColokan(ListScreen& page, App& app, const std::wstring& action, int64_t rowId, const char* state);
    // The switch pill was pressed on this row: on rows switch off, the others on.
    void tekanColokan(ListScreen& page, App& app, int64_t rowId);

    // Per frame: the settings, scan and import replies and the LAN-match job.
    void update(ListScreen& page, App& app, float dt);

    // ---- drawing and input (tuya_devices_draw.cpp) ---------------------------------------
    static bool ownsModal(const ListScreen& page);
    void drawModal(ListScreen& page, App& app, Renderer& r, const Rect& area, float dt);
    // While one of this module's dialogs is open, they take all input.
    void onMouseMove(ListScreen& page, Vec2 p);
    void onMouseDown(ListScreen& page, App& app, Vec2 p);
    void onMouseUp();
    void onKeyDown(ListScreen& page, App& app, int vk, bool ctrl, bool shift);
    void onChar(ListScreen& page, wchar_t c);
    void onWheel(const ListScreen& page, float delta);

    // ---- state -----------------------------------------------------------------------------
    std::shared_ptr<HttpRequest> tuyaSettingsRequest;
    std::shared_ptr<HttpRequest> tuyaScanRequest;
    std::shared_ptr<HttpRequest> tuyaImportRequest;
    std::shared_ptr<HttpRequest> lanMatchJob;
    std::vector<TuyaCloudDevice> tuyaDevices;
    bool tuyaScanning = false;
    std::wstring tuyaScanMessage;
    bool lanMatching = false;

    // Import list view state.
    float tuyaScroll = 0, tuyaScrollTarget = 0, tuyaMaxScroll = 0;
    bool tuyaDragging = false;
    float tuyaDragStartY = 0, tuyaDragStartScroll = 0;
    int tuyaHoverRow = -1;
    Rect tuyaListRect, tuyaTrackRect, tuyaThumbRect, tuyaCloseRect, tuyaImportRect, tuyaSelectAllRect;
    std::vector<std::pair<int, Rect>> tuyaRowHits;
    ButtonAnim tuyaCloseAnim, tuyaImportAnim, tuyaSelectAllAnim;
    // Settings dialog view state.
    std::vector<Rect> modalRects;
    Rect revealRect, testRect, saveRect, cancelRect;
    ButtonAnim testAnim, saveAnim, cancelAnim;

private:
    void resetImportList();
    void takeSettingsReply(ListScreen& page, const HttpResult& result);
    void takeScanReply(ListScreen& page, const HttpResult& result);
    void takeImportReply(ListScreen& page, App& app, const HttpResult& result);
    static bool settingsOpen(const ListScreen& page);
};

// The module page's extension for "tuya.php": built in, so every Tuya page has it.
std::unique_ptr<ListScreenExtension> makeTuyaListExtension();
