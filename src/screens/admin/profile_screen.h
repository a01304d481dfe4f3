// ProfilScreen: the profile and settings page. It shows the signed-in operator and the shop
// and edits two kinds of settings: the shop's own, kept in its account on the cloud service
// (photo, logo, gallery, WhatsApp number, delivery fees, booking and listing switches,
// password, operator permissions, backups), and this PC's own, kept in settings.json
// (receipt footer, cashier PIN, accent colour, graphics compatibility).
//
// The page never applies a shop-wide change to its own state: after every successful save
// it reloads the profile and shows what the service returns. Only the two switches flip at
// once, before their request goes.
//
// Index (and where each part lives)
//   records, state, hit areas ............................. this header
//   profile load, replies, media, shop settings, backup ... profile_screen.cpp
//   backup file checks and the atomic save ................ profile_backup.cpp
//   this PC's settings (footer, PIN, accent) .............. profile_local_settings.cpp
//   drawing ............................................... profile_screen_draw.cpp
//   pointer, key and wheel input .......................... profile_screen_input.cpp
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/api_client.h"
#include "foundation/http_client.h"
#include "foundation/operator.h"
#include "ui/text_input.h"

class App;

enum ProfilTab : int {
    ProfilTabProfile = 0,
    ProfilTabPassword = 1,
    ProfilTabPermissions = 2,
};

// The five fields of tab 0 in their key order.
enum ProfilField : int {
    ProfilFieldWhatsApp = 0,
    ProfilFieldFeePerKm = 1,
    ProfilFieldFeeMinimum = 2,
    ProfilFieldFooter = 3,
    ProfilFieldPin = 4,
};
inline constexpr int kProfilFieldCount = 5;

struct GalleryItem {
    int64_t id = 0;  // only ids above 0 can be removed
    std::wstring url;
    std::vector<uint8_t> bytes;  // the downloaded picture; empty until it arrived
    std::shared_ptr<HttpRequest> request;
    Rect removeRect;
    Spring hover;
};

struct PermissionRowHit {
    Rect rect;
    std::string key;
};

// ---- backup files (profile_backup.cpp) --------------------------------------------------

// What a downloaded backup may be saved as: the base name of the service's name (no
// folders, no "..", no control characters), at most 259 characters, ending in ".json";
// "backup.json" when nothing usable is left.
std::wstring backupFileName(const std::wstring& serviceName);
// A download worth saving: a 2xx answer whose body is one JSON document with a `tables` object.
bool isBackupDownload(const HttpResult& result);
// Writes the bytes as received into `path` atomically: an older file there stays whole until
// the new one is complete. False when it could not be written.
bool writeBackupFile(const std::string& path, const std::string& bytes);

// The labels of the two delivery-fee fields, as drawn and as named in a refusal.
inline constexpr const wchar_t* kProfilFeeLabels[2] = {L"Ongkir / KM (Rp)", L"Ongkir Min (Rp)"};

class ProfilScreen : public Screen {
public:
    ProfilScreen();
    ~ProfilScreen() override = default;

    // ---- lifecycle, requests and replies (profile_screen.cpp) -----------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void muatProfil(App& app);
    void unggahFoto(App& app);
    void hapusFoto(App& app);
    void unggahLogo(App& app);
    void hapusLogo(App& app);
    void unggahGaleri(App& app);
    void hapusGaleri(App& app, int64_t id);
    void buatBackup(App& app);
    // "Restore Backup": the first press arms it for 4 s, a second press within that time
    // restores (a restore overwrites the shop's data on the service).
    void tekanRestore(App& app);
    void restoreBackup(App& app);
    bool restoreArmed(const App& app) const;
    void simpanWhatsApp(App& app);
    void simpanOngkir(App& app);
    void setAutoConfirm(App& app);
    void setPublikasi(App& app);
    void gantiPassword(App& app);
    void simpanHakAkses(App& app);
    bool isDemo(const App& app) const;
    // The operator counts as an administrator: the page's role copy is "admin" or the
    // signed-in operator is one.
    bool isAdmin(App& app) const;
    static std::wstring dataMemberText(const ApiResponse& reply, const char* key);

    // ---- this PC's settings (profile_local_settings.cpp) ----------------------------------
    void simpanStrukPin(App& app);
    void pilihAksen(App& app, int index);

    // ---- drawing and input (profile_screen_draw.cpp, profile_screen_input.cpp) ------------
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    void onWheel(App& app, float delta) override;
    bool capturesKeyboard() const override { return true; }
    TextInput& field(int index);

    // Layout facts the drawing uses (and tests check).
    static bool twoColumns(bool admin, float contentWidth) { return admin && contentWidth >= 980; }
    static int galleryColumns(float innerWidth);
    static float galleryHeight(size_t items, float innerWidth);

    // ---- state ----------------------------------------------------------------------------
    int tab = ProfilTabProfile;
    bool loading = false;
    std::wstring errorText;
    std::shared_ptr<HttpRequest> profileRequest, settingsRequest, photoRequest, logoRequest, galleryRequest,
        backupRequest, downloadRequest, logoImageRequest;

    std::wstring displayName, rentalName, role, username;
    bool autoConfirm = false;
    bool publicListed = false;
    TextInput whatsappInput, feePerKmInput, feeMinInput, footerInput, pinInput;
    int focusIndex = 0;
    std::wstring logoUrl;
    std::vector<uint8_t> logoBytes;
    std::vector<GalleryItem> gallery;
    std::wstring backupName;
    double restoreArmedUntil = -1;  // App::clockSeconds until which a press restores
    TextInput oldPasswordInput, newPasswordInput;
    int passwordFocus = 0;
    PermissionMap permissionEditor;
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;

    // Hit areas of the last drawn frame; a control not drawn has an empty rectangle.
    Rect refreshRect;
    std::vector<Rect> tabRects;
    Rect photoUploadRect, photoRemoveRect;
    Rect fieldRects[kProfilFieldCount];
    Rect whatsappSaveRect, feeSaveRect, footerPinSaveRect;
    Rect autoConfirmRect, publicListedRect;
    Rect swatchRects[5];
    Rect graphicsRect;
    Rect backupRect, restoreRect;
    Rect logoUploadRect, logoRemoveRect, galleryAddRect;
    Rect logoutRect;
    Rect passwordRects[2];
    Rect passwordSaveRect;
    std::vector<PermissionRowHit> permissionRows;
    Rect permissionSaveRect;
    int hoveredSwatch = -1;
    // The visible part of the scrolled content: a control scrolled under the tab bar or
    // below the window is not clicked through it.
    Rect contentClip;

    ButtonAnim refreshAnim, photoUploadAnim, photoRemoveAnim, whatsappSaveAnim, feeSaveAnim, footerPinSaveAnim,
        autoConfirmAnim, publicListedAnim, backupAnim, restoreAnim, logoUploadAnim, logoRemoveAnim, galleryAddAnim,
        logoutAnim, passwordSaveAnim, permissionSaveAnim;

private:
    void clearHitAreas();
    // Each tab draws from the top-left of `area` and returns where its content ends.
    float drawProfileTab(App& app, Renderer& r, const Rect& area, bool admin, float dt);
    float drawPasswordTab(Renderer& r, const Rect& area, float dt);
    float drawPermissionTab(Renderer& r, const Rect& area);
    void drawIdentityCard(App& app, Renderer& r, const Rect& card);
    void drawSecurityCard(Renderer& r, const Rect& card, float dt);
    void drawAppearanceCard(App& app, Renderer& r, const Rect& card);
    void drawContactCard(Renderer& r, const Rect& card, float dt);
    void drawBookingCard(Renderer& r, const Rect& card);
    void drawBackupCard(App& app, Renderer& r, const Rect& card);
    void drawLogoCard(Renderer& r, const Rect& card);
    void drawAccountCard(Renderer& r, const Rect& card);
    void takeProfile(App& app, const HttpResult& result);
    void startUpload(App& app, int kind);
    void startDownload(App& app);
    void saveDownload(App& app, const HttpResult& result);
    // Both switches: flips `value` and sends it unless a save is running.
    void flipSwitch(App& app, bool& value, const char* action, const char* key, const wchar_t* onText,
                    const wchar_t* offText);
    void focusField(int index);
    bool hitsContent(const Rect& rect, Vec2 p) const;
    void focusPassword(int index);
};
