// App: the one application object, a facade over the shell's components. It owns the
// renderer and the frame clock, the pages and the navigation between them, and one ranked
// list of shell features (app/shell_feature.h) through which sign-in, sign-out, per-frame
// work, overlays and input reach every component and every subsystem that registered one.
//
// It runs with a real window (platform::AppWindow, made by the program's entry) or headless
// with an offscreen drawing device, so tests drive whole frames with a fake clock.
//
// Naming rule. The Parts name about 250 members of App. A member that belongs to a feature
// lives in that feature's component: a Part's `App::x` is `app.<component>.x`, with a prefix
// that only repeats the component's name dropped, e.g.
//   App::sessionToken, App::operatorInfo, App::badges, App::banner* ... app.session.token,
//                                                  .operatorInfo, .badges, .banner*
//   App::badgeRequest/badgePollTimer ............. app.session.badgePoll.request/.timer
//   App::sidebarItems, App::sidebarScroll ........ app.sidebar.items, app.sidebar.scroll
//   App::searchBox, App::muteButton .............. app.topBar.searchBox, app.topBar.muteButton
//   App::toastText, App::toastTimeLeft ........... app.toasts.text, app.toasts.timeLeft
//   App::paletteOpen, App::paletteSelection ...... app.palette.isOpen, app.palette.selection
//   App::lockActive, App::lockEntry .............. app.lock.active, app.lock.entry
//   App::ownerAlerts, App::alertsLoaded .......... app.alerts.notes, app.alerts.loaded
//   App::alertRequest/alertPollTimer ............. app.alerts.poll.request/.timer
//   App::updatePrimaryButton ..................... app.updateDialog.primaryButton
//   App::updateState, App::update* ............... app.updater.state, app.updater.*
//   App::tvScreen, App::pendingTvAction .......... app.tv.screen, app.tv.waiting (a short line)
//   App::assistant, App::aiChat*, App::tour*,
//   App::summary*, App::confetti ................. the assistant subsystem's feature
//                                                  (assistant/assistant_feature.h)
// Operations a Part names on App that other subsystems call stay here, as the facade:
// navigate, makeScreen, toast, setSession, logout, currentOperator, contentRect, the TV
// access (tvUnitSummaries, ensureTvScreen, requestTvAction, takePendingTvAction,
// reportTvAction, tvActionOutcome), the banner
// and photo operations, newFnbOrderCount, setGraphicsCompatibility, assistantCheer,
// celebrateDailyTarget, securitySummaryText, canShowAssistant.
//
// Index (and where each part lives)
//   AppHost ........................ what the window (or a test) hands the object
//   Lifecycle and frame ............ app.cpp
//   Pages and navigation ........... app_navigation.cpp, placeholder_screen.cpp
//   Drawing order, splash .......... app_draw.cpp
//   Input, kiosk ................... app_input.cpp (the ranked list does the routing)
//   Components ..................... session, sidebar, top_bar, toasts, command_palette,
//                                    cashier_lock, owner_alerts, update_dialog, tv_link,
//                                    shortcuts, shell_chrome, plug_account (one file each)
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/assistant_access.h"
#include "app/cashier_lock.h"
#include "app/close_question.h"
#include "app/command_palette.h"
#include "app/gpu_probe.h"
#include "app/owner_alerts.h"
#include "app/screen.h"
#include "app/session.h"
#include "app/shell_feature.h"
#include "app/sidebar.h"
#include "app/toasts.h"
#include "app/top_bar.h"
#include "app/tv_access.h"
#include "app/tv_link.h"
#include "app/update_dialog.h"
#include "app/updater.h"
#include "foundation/operator.h"
#include "platform/draw_device.h"
#include "platform/shell_window.h"
#include "platform/text_engine.h"
#include "ui/renderer.h"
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
    // Frame pacing sleeps through this; empty sleeps the thread. The program's window wakes
    // from it as soon as input arrives.
    std::function<void(int ms)> sleep;
    // The program's window: a quiet frame draws only when something visible can have changed
    // (App::drawOnlyChanges). Headless runs leave it off, since tests and benchmarks read the
    // picture after any frame.
    bool drawOnlyChanges = false;
    // The facts of the automatic rendering-mode choice; empty fields read the system.
    GpuProbeInputs probe;
    // Environment lookup (RILO_DEMO): nullopt when unset; empty reads the process's.
    std::function<std::optional<std::string>(const char* name)> environment;
    UpdaterOptions updater;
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
    // A frame while a system file dialog is open (the window's loop waits for the dialog):
    // the whole frame when the dialog was opened from an input handler; when it was opened
    // from inside a frame, the layers' work that is not on the stack below (timers, polls,
    // the expiry guard) without the page and without drawing.
    void dialogFrame();
    void drawSplash(Renderer& r);
    // Window closing or the session ending: every feature's close hook (the TV page marks
    // its recovery snapshot clean).
    void onClose();
    // The person closed the window: true when the program may end now; while rentals run
    // the close question shows first (once) and closeConfirmed() turns true on its answer.
    bool closeRequested() { return closeQuestion.requestClose(*this); }
    bool closeConfirmed() const { return closeQuestion.closeConfirmed(); }
    void setGraphicsCompatibility(bool softwareRendering, bool announce);
    // The window's client area changed (device pixels).
    void resize(uint32_t pixelWidth, uint32_t pixelHeight, float dpiScale);
    // True when construction made a render target (otherwise no page exists).
    bool hasRenderer() const { return rendererReady; }
    // An environment variable through the host's lookup; nullopt when unset.
    std::optional<std::string> environment(const char* name) const { return env(name); }
    void toggleKiosk();

    Renderer renderer;
    // The animation clock: the sum of the clamped frame steps. Springs, fades and the splash
    // follow it, so a stall never makes them jump.
    float uptime = 0;
    float dt = 1.0f / 60.0f;
    // The monotonic clock: seconds since the object was made and the real time since the
    // previous frame, never clamped. Every interval, delay, hold, timeout and poll counts on
    // these, so they keep their stated times when idle pacing slows the frames down.
    double clockSeconds = 0;
    float clockDt = 0;
    uint64_t lastCounter = 0;    // tick (ms) of the previous frame
    uint64_t lastInputTick = 0;  // tick of the last pointer, wheel, key or character input
    // Drawing through the GPU path with nobody at the counter for this long, the shell rests:
    // the decoration (glows, shimmers, the mascot's idle motion) holds still, frames come
    // every 500 ms and an unchanged picture is not presented again, so a PC without a real
    // GPU is not kept busy. Timers, countdowns and clocks keep running; the next input
    // resumes the decoration where it stopped.
    static constexpr uint64_t kRestAfterMs = 30000;
    bool resting = false;
    // Quiet: nobody touched anything for kQuietAfterMs (counted from the later of the last
    // input, the end of the splash and the last change of page), no page transition, no
    // toast, and no spring, tween or animated number moved in the previous frame. With
    // drawOnlyChanges a quiet frame holds the decoration still (as resting does), still runs
    // every layer's and the page's work (timers, polls, the expiry guard, replies keep their
    // times), and draws and presents only when the displayed second changed, input arrived,
    // a request finished, the toast changed or someone asked (requestRedraw). An animation
    // that starts meanwhile ends the quiet: it runs to its end at the normal pace.
    static constexpr uint64_t kQuietAfterMs = 2000;
    bool quiet = false;
    bool drawOnlyChanges = false;
    // The next frame draws even when quiet (the window lost its contents, a page's picture
    // changed on its own).
    void requestRedraw() { redrawAsked_ = true; }
    // Whether the last frame drew and presented a picture, and why (diagnostics: "input",
    // "reply", "second", "moving", ...).
    bool drewLastFrame() const { return drewLastFrame_; }
    const char* drawReason = "";
    int64_t presentedAtUnixMs = 0;  // wall clock when the last picture was presented
    // The splash runs on real time from the first frame, so a slow start (a few frames a
    // second) does not stretch it.
    static constexpr float kSplashSeconds = 1.45f;
    float splashSeconds() const { return splashSeconds_; }
    Vec2 mousePos;               // the last pointer position; (-1000, -1000) once it left
    std::vector<uint8_t> logoBytes;
    platform::ShellWindow* window = nullptr;
    std::function<void(int ms)> sleeper;
    bool muted = false;  // no notification sound while set
    bool kioskMode = false;
    platform::WindowPlacement savedPlacement;

    // ==== Pages and navigation (app_navigation.cpp, app_draw.cpp) =========================
    std::shared_ptr<Screen> makeScreen(int screenId);
    void navigate(int screenId, int direction);
    void openModule(int index);
    void openModuleByName(const std::wstring& title);
    void draw(Renderer& r, float dt);
    // The page area right of the sidebar and below the top bar (logical pixels).
    Rect contentRect() const { return topBar.content; }

    int currentScreenId = 0;
    // The sign-in and registration pages: no shell is drawn around them, and no shell
    // layer, shortcut or panel that needs a signed-in page reacts there.
    bool onSignInPage() const { return currentScreenId == ScreenLogin || currentScreenId == ScreenRegister; }
    int previousScreenId = 0;
    std::shared_ptr<Screen> currentScreen;
    std::shared_ptr<Screen> previousScreen;
    Tween transition;
    int transitionDirection = 1;
    int moduleIndex = 0;
    // The unit the floor plan shows in focus when it is entered (set by the palette); 0 none.
    int64_t denahFocusUnitId = 0;

    // ==== Input (app_input.cpp) ===========================================================
    void onMouseMove(Vec2 p);
    void onMouseDown(Vec2 p);
    void onMouseUp(Vec2 p);
    void onKeyDown(int virtualKey, bool ctrl, bool shift);
    void onChar(wchar_t c);
    // Wheel notches as the window reports them (positive: turned away from the user).
    void onWheelNotches(float notches);
    void onWheel(float delta);
    // Name of the layer that took the last event ("page" for the current page, "" when
    // nobody did); for diagnostics and tests.
    const char* lastInputLayer = "";

    // ==== Session (session.h) =============================================================
    // Stores the token and the operator, then runs every feature's sign-in hook.
    void setSession(std::wstring token, const Operator& op);
    // Every close hook, then every sign-out hook; the remembered login goes and the login
    // page opens with "Anda sudah keluar.".
    void logout();
    bool signedIn() const { return session.signedIn(); }
    bool signedInOnline() const { return session.signedInOnline(); }
    Operator& currentOperator() { return session.operatorInfo; }
    int newFnbOrderCount() const { return session.badges.newFnbOrders; }
    bool hasUnseenBanner() const { return session.hasUnseenBanner(); }
    void openBannerLink() const { session.openBannerLink(); }
    void loadOperatorPhoto() { session.loadOperatorPhoto(); }
    void setOperatorPhotoUrl(const std::wstring& url);

    // ==== Toasts ==========================================================================
    void toast(std::wstring text, bool isError) { toasts.show(*this, std::move(text), isError); }

    // ==== TV access (tv_link.h) ===========================================================
    std::vector<TvUnitSummary> tvUnitSummaries() const { return tv.unitSummaries(); }
    void ensureTvScreen() { tv.ensurePage(*this); }
    // Leaves the request behind any still waiting; its id, or 0 when it was refused at once
    // (too many waiting: the error toast says so). `expectedStatus`: the unit's status as the
    // requester showed it; the page refuses the request when the unit has changed since.
    uint64_t requestTvAction(int64_t unitId, const std::wstring& unitName, const std::wstring& action, int minutes,
                             bool goToTv, const std::wstring& expectedStatus = {});
    // The oldest waiting request (the TV page takes one when it is ready to carry it out).
    bool takePendingTvAction(PendingTvAction& out);
    // The TV page's word on a request it took; the requester reads it with tvActionOutcome.
    void reportTvAction(uint64_t id, TvRequestOutcome outcome) { tv.report(id, std::move(outcome)); }
    TvRequestOutcome tvActionOutcome(uint64_t id) const { return tv.outcome(id); }

    // ==== Assistant (assistant_access.h; the subsystem registers its feature) =============
    AssistantAccess& assistant() const;
    void assistantCheer(std::wstring text);
    // At most once per local calendar date: confetti, a cheer and the info toast.
    void celebrateDailyTarget();
    std::wstring securitySummaryText() const { return alerts.summaryText(*this); }
    // Signed in, not on a sign-in page, no unseen banner on the dashboard, and none of the
    // assistant's panels, the palette, the lock or the update dialog showing.
    bool canShowAssistant() const;

    // ==== Components ======================================================================
    Session session;
    Sidebar sidebar;
    TopBar topBar;
    Toasts toasts;
    Updater updater;
    UpdateDialog updateDialog;
    CommandPalette palette;
    CashierLock lock;
    CloseQuestion closeQuestion;
    OwnerAlerts alerts;
    TvLink tv;

    // ==== Features ========================================================================
    // Every layer, ranked from the top of the window down.
    const std::vector<ShellFeature*>& layers() const { return layers_; }
    // The first feature of this type (built in or registered), or null.
    template <class T>
    T* feature() const {
        for (ShellFeature* f : features_)
            if (auto* t = dynamic_cast<T*>(f)) return t;
        return nullptr;
    }

private:
    bool rendererReady = false;
    uint64_t startTick_ = 0;
    std::function<std::optional<std::string>(const char*)> env;
    std::vector<std::unique_ptr<ShellFeature>> ownFeatures_;  // built-in layers and registered features
    std::vector<ShellFeature*> features_;  // every feature object, in the order they were added
    std::vector<ShellFeature*> layers_;    // their layers, ranked
    AssistantAccess* assistant_ = nullptr;
    std::wstring targetCelebratedDate_;
    ShellFeature* updatingLayer_ = nullptr;  // the layer whose update runs now (frame only)

    void addFeatures();
    void advanceClock(uint64_t now);
    void chooseRenderMode(const GpuProbeInputs& probe);
    void pace(uint64_t frameStart);
    bool restingAt(uint64_t now) const;
    bool quietAt(uint64_t now) const;
    const char* whyDraw() const;   // null: nothing visible can have changed
    const char* whyAwake() const;

    // Pacing state.
    bool redrawAsked_ = true;
    bool drewLastFrame_ = false;
    bool moving_ = false;             // an animation moved in the previous frame
    bool started_ = false;            // the first frame ran
    uint64_t firstFrameTick_ = 0;
    float splashSeconds_ = 0;
    uint64_t activityTick_ = 0;       // the splash's end, the last change of page
    const Screen* lastPage_ = nullptr;
    int64_t drawnSecond_ = -1;        // wall-clock second of the last drawn frame
    uint64_t drawnCompletions_ = 0;   // finished requests at the last drawn frame
    uint64_t drawnInputTick_ = 0;
    std::wstring drawnToast_;
};

// RILO_DEMO starts demo mode: one to seven characters, the first "1".
bool demoModeRequested(const std::optional<std::string>& value);
