// App: the one application object. It owns the renderer, the frame clock, the pages and
// the navigation between them, the signed-in session with its server polls, toasts and
// sounds, the pending TV action, the shell chrome (top bar, sidebar) and the state of every
// shell layer (assistant, command palette, cashier lock, update dialog), and it routes input
// through those layers to the current page.
//
// It runs with a real window (platform::AppWindow, made by the program's entry) or headless
// with an offscreen drawing device, so tests drive whole frames with a fake clock.
//
// Index (and where each part lives)
//   AppHost ........................ what the window (or a test) hands the object
//   Lifecycle and frame ............ app.cpp
//   Pages and navigation ........... app_navigation.cpp, placeholder_screen.cpp
//   Drawing order, splash .......... app_draw.cpp
//   Toasts and sounds .............. app_toast.cpp
//   Session and server polls ....... app_session.cpp
//   Cross-screen TV access ......... app_tv.cpp
//   Sidebar and top bar ............ app_sidebar.cpp, app_topbar.cpp
//   Input routing, kiosk ........... app_input.cpp (one table of layers)
//   Assistant hooks ................ app_assistant.cpp
//   Command palette ................ command_palette.cpp
//   Cashier lock ................... cashier_lock.cpp
//   Owner alerts ................... owner_alerts.cpp
//   Self-update .................... updater.h; the dialog in app_update_dialog.cpp
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/assistant.h"
#include "app/gpu_probe.h"
#include "app/screen.h"
#include "app/tv_access.h"
#include "app/updater.h"
#include "foundation/http_client.h"
#include "foundation/operator.h"
#include "platform/draw_device.h"
#include "platform/shell_window.h"
#include "platform/text_engine.h"
#include "ui/renderer.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

// What the window (or a test) hands the application object.
struct AppHost {
    // Drawing devices for the window, or offscreen images for headless runs. Required.
    std::unique_ptr<platform::DrawDeviceFactory> devices;
    // Fonts and text layout; null makes the platform's engine.
    std::shared_ptr<platform::TextEngine> textEngine;
    float dpiScale = 1.0f;
    // Kiosk mode and the like; null when headless (those features then do nothing).
    platform::ShellWindow* window = nullptr;
    // Software pacing sleeps through this; empty sleeps the thread.
    std::function<void(int ms)> sleep;
    // The facts of the automatic rendering-mode choice; empty fields read the system.
    GpuProbeInputs probe;
    // Environment lookup (RILO_DEMO): nullopt when unset; empty reads the process's.
    std::function<std::optional<std::string>(const char* name)> environment;
    UpdaterOptions updater;
};

// The six counters of the last badge reply.
struct BadgeCounts {
    int32_t tvActive = 0;            // tv_aktif
    int32_t bookingPending = 0;      // booking_pending
    int32_t newFnbOrders = 0;        // fnb_baru + fnb_diproses
    int32_t customerChatUnread = 0;  // chat_unread
    int32_t tvChatUnread = 0;        // chat_tv_unread
    int32_t lowStockItems = 0;       // stok_tipis
};

// A clickable rectangle recorded while drawing, with the id a click acts on.
struct HitRect {
    Rect rect;
    int id = 0;
};

// One row of the sidebar, also searched by the command palette.
struct SidebarItem {
    int kind = 1;          // 0 group header, 1 entry
    int screenId = 1;      // the page it opens; 10 for a module entry
    int moduleIndex = -1;  // catalogue index of a module entry
    int iconId = 21;
    std::wstring label;
};

// One security note for the shop owner.
struct OwnerAlert {
    std::wstring tipe, level, judul, pesan, waktu;
};

// The product's web site, where the demo announcement banner leads.
inline constexpr const wchar_t* kProductWebsite = L"https://rilobilling.invalid/";
inline constexpr const wchar_t* kWindowTitle = L"Rilo Billing \u2014 Desktop";

class App {
public:
    explicit App(AppHost host);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ==== Lifecycle and frame (app.cpp) ===================================================
    void frame();
    void drawSplash(Renderer& r);
    // Window closing or the session ending: the TV page marks its recovery snapshot clean.
    void onClose();
    void setGraphicsCompatibility(bool softwareRendering, bool announce);
    // The window's client area changed (device pixels).
    void resize(uint32_t pixelWidth, uint32_t pixelHeight, float dpiScale);
    // True when construction made a render target (otherwise no page exists).
    bool hasRenderer() const { return rendererReady; }

    Renderer renderer;
    float uptime = 0;
    float dt = 1.0f / 60.0f;
    uint64_t lastCounter = 0;    // tick (ms) of the previous frame
    uint64_t lastInputTick = 0;  // tick of the last pointer, wheel, key or character input
    Vec2 mousePos;
    std::vector<uint8_t> logoBytes;
    platform::ShellWindow* window = nullptr;
    std::function<void(int ms)> sleeper;

    // ==== Pages and navigation (app_navigation.cpp) =======================================
    std::shared_ptr<Screen> makeScreen(int screenId);
    void navigate(int screenId, int direction);
    void openModule(int index);
    void openModuleByName(const std::wstring& title);
    void draw(Renderer& r, float dt);

    int currentScreenId = 0;
    int previousScreenId = 0;
    std::shared_ptr<Screen> currentScreen;
    std::shared_ptr<Screen> previousScreen;
    Tween transition;
    int transitionDirection = 1;
    int moduleIndex = 0;

    // ==== Toasts and sounds (app_toast.cpp) ===============================================
    void toast(std::wstring text, bool isError);
    void drawToast(Renderer& r);

    std::wstring toastText;
    bool toastIsError = false;
    float toastTimeLeft = 0;
    float toastAppear = 0;
    bool muted = false;

    // ==== Session and server polls (app_session.cpp) ======================================
    void setSession(std::wstring token, const Operator& op);
    void logout();
    Rect contentRect() const { return contentRectValue; }
    bool hasUnseenBanner() const;
    void pollBadges();
    void pollBanner();
    void openBannerLink();
    void loadOperatorPhoto();
    void setOperatorPhotoUrl(const std::wstring& url);
    Operator& currentOperator() { return operatorInfo; }
    int newFnbOrderCount() const { return badges.newFnbOrders; }
    // Token and user name set, token not "demo".
    bool signedInOnline() const;
    // Token and user name set (demo included).
    bool signedIn() const;

    std::wstring sessionToken;
    Operator operatorInfo;
    BadgeCounts badges;
    std::shared_ptr<HttpRequest> badgeRequest;
    float badgePollTimer = 0;
    bool badgeBaselineSet = false;
    float badgeReminderTimer = 0;
    std::shared_ptr<HttpRequest> bannerRequest;
    float bannerPollTimer = 4;
    bool bannerActive = false;
    bool bannerImageLoading = false;
    std::wstring bannerLink;
    std::wstring bannerMarker;
    std::wstring bannerSeenMarker;
    std::string bannerImageUrl;
    std::vector<uint8_t> bannerImageBytes;
    std::shared_ptr<HttpRequest> bannerImageRequest;
    std::shared_ptr<HttpRequest> photoRequest;
    std::string photoUrlUtf8;
    std::wstring photoUrlShown;
    std::vector<uint8_t> photoBytes;
    Rect contentRectValue;

    // ==== Cross-screen TV access (app_tv.cpp) =============================================
    std::vector<TvUnitSummary> tvUnitSummaries() const;
    void ensureTvScreen();
    void requestTvAction(int64_t unitId, const std::wstring& unitName, const std::wstring& action, int minutes,
                         bool goToTv);
    bool takePendingTvAction(PendingTvAction& out);
    void assistantCheer(std::wstring text);
    void expiryGuard();

    std::shared_ptr<TvControlPage> tvScreen;
    std::optional<PendingTvAction> pendingTvAction;

    // ==== Sidebar and top bar (app_sidebar.cpp, app_topbar.cpp) ===========================
    void buildSidebar();
    int sidebarBadgeCount(const SidebarItem& item) const;
    void onSidebarClick(int index);
    void drawShell(Renderer& r);
    void drawSidebar(Renderer& r);
    void drawTopBar(Renderer& r);

    std::vector<SidebarItem> sidebarItems;
    std::vector<ButtonAnim> sidebarItemAnims;
    std::vector<HitRect> sidebarHits;
    float sidebarScroll = 0;
    float sidebarScrollTarget = 0;
    float sidebarContentHeight = 0;
    float sidebarViewHeight = 0;
    Spring sidebarIndicator;
    Rect logoutButton, searchBox, currencyButton, lockButton, assistantButton, muteButton, operatorCard;
    ButtonAnim logoutAnim, searchAnim, currencyAnim, assistantAnim, lockAnim, muteAnim;

    // ==== Input routing and kiosk mode (app_input.cpp) ====================================
    void onMouseMove(Vec2 p);
    void onMouseDown(Vec2 p);
    void onMouseUp(Vec2 p);
    void onKeyDown(int virtualKey, bool ctrl, bool shift);
    void onChar(wchar_t c);
    // Wheel notches as the window reports them (positive: turned away from the user).
    void onWheelNotches(float notches);
    void onWheel(float delta);
    void toggleKiosk();

    bool kioskMode = false;
    platform::WindowPlacement savedPlacement;
    // Name of the input layer that took the last event ("page" for the current page,
    // "" when nobody did); for diagnostics and tests.
    const char* lastInputLayer = "";

    // ==== Assistant (app_assistant.cpp; the subsystem installs AssistantServices) =========
    void pumpAiChat(float dt);
    void pollDailySummary(float dt);
    void drawAiChat(Renderer& r);
    void drawDailySummary(Renderer& r);
    void drawTour(Renderer& r);
    void drawConfetti(Renderer& r);
    void openAiChat();
    void sendAiChat();
    bool onAiChatHover(Vec2 p);
    bool onAiChatClick(Vec2 p);
    void openDailySummary();
    bool onSummaryPointer(Vec2 p, bool click);
    bool onTourPointer(Vec2 p, bool click);
    void burstConfetti(float x, float y);
    // Logout's part: the assistant's per-session state back to its start.
    void resetAssistantSession();

    Assistant assistant;
    std::wstring assistantReply;
    float assistantLift = 0;
    bool aiChatOpen = false;
    bool aiChatMinimised = false;
    bool aiChatInputFocused = false;
    TextInput aiChatInput;
    float aiChatOpenAnim = 0;
    float aiChatScroll = 0;
    float aiChatScrollMax = 0;
    bool aiChatStickToBottom = true;
    Rect aiChatMessageArea;
    std::vector<AiChatMessage> aiChatMessages;
    std::optional<AiChatMessage> aiChatPendingReply;
    std::string aiChatSessionId;
    bool summaryPanelOpen = false;
    std::vector<ConfettiParticle> confetti;
    int tourStep = -1;
    float tourStepTime = 0;
    Rect tourNextButton;
    Rect tourSkipButton;
    float signInUptime = -1;
    bool tourAutoChecked = false;

    // ==== Command palette (command_palette.cpp) ===========================================
    void drawCommandPalette(Renderer& r);
    void openPalette();
    void closePalette();
    void openPaletteResult(int code);
    // The palette's own keys and typed characters (query editing).
    void paletteKey(int virtualKey, bool ctrl, bool shift);
    void paletteChar(wchar_t c);
    // The results and the kept selection for the current query (drawing does it each frame).
    void refreshPaletteResults();

    bool paletteOpen = false;
    TextInput paletteQuery;
    Spring paletteAnim;
    int paletteSelection = 0;
    std::vector<int> paletteResults;
    std::vector<TvUnitSummary> paletteUnits;
    std::vector<HitRect> paletteHits;
    Rect palettePanel;  // as last drawn; presses inside it (480 high) keep the palette open
    int64_t denahFocusUnitId = 0;

    // ==== Cashier lock (cashier_lock.cpp) =================================================
    void enterLockDigit(wchar_t digit);
    void drawLockScreen(Renderer& r);
    void lockScreen(const std::wstring& message);

    bool lockActive = false;
    std::wstring lockEntry;
    std::wstring lockMessage;
    int lockFailures = 0;
    float lockHoldUntil = 0;  // App::uptime before which digits are refused
    int lockHoverKey = -1;
    std::vector<HitRect> lockKeys;  // ids: 0..9 digits, -1 "Hapus", -2 "Reset"

    // ==== Owner alerts (owner_alerts.cpp) =================================================
    void pollOwnerAlerts(float dt);
    std::wstring securitySummaryText() const;
    void celebrateDailyTarget();
    bool canShowAssistant() const;
    void resetOwnerAlerts();

    std::vector<OwnerAlert> ownerAlerts;
    std::vector<std::wstring> seenAlertKeys;
    std::shared_ptr<HttpRequest> alertRequest;
    float alertPollTimer = 20;
    bool alertsLoaded = false;
    std::wstring targetCelebratedDate;

    // ==== Self-update (updater.h; dialog in app_update_dialog.cpp) ========================
    int updateState() const { return updater.state; }
    bool updateDialogShown() const { return updater.dialogShown(); }
    void drawUpdateDialog(Renderer& r);

    Updater updater;
    Rect updatePrimaryButton, updateLaterButton, updateCloseButton;
    ButtonAnim updatePrimaryAnim, updateLaterAnim, updateCloseAnim;

private:
    bool rendererReady = false;
    std::function<std::optional<std::string>(const char*)> env;
    void chooseRenderMode(const GpuProbeInputs& probe);
    // Makes the TV page when there is none, without entering it; true when it was made.
    bool ensureTvScreenObject();
    void stepConfetti(float dt);
    void stepTour();
    void pace(uint64_t frameStart);
};

// A count as the sidebar and top-bar badges show it: the number, or "99+" from 100 up.
std::wstring countLabel(int n);

// RILO_DEMO starts demo mode: one to seven characters, the first "1".
bool demoModeRequested(const std::optional<std::string>& value);
