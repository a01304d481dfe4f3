// App lifecycle and the frame: construction (settings, rendering mode, renderer, the
// ranked list of features, first page), one frame in its fixed order, the splash, the close
// hook, the graphics compatibility switch and software pacing.
#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/login_screen.h"
#include "app/module_catalog.h"
#include "app/plug_account.h"
#include "app/program_resources.h"
#include "app/shell_chrome.h"
#include "app/shortcuts.h"
#include "app/sounds.h"
#include "foundation/format.h"
#include "foundation/http_client.h"
#include "foundation/settings.h"
#include "foundation/shop_rights.h"
#include "foundation/storage.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "ui/ui_preferences.h"

namespace {

// The interface kit's display choices come from the settings record.
class SettingsUiPreferences : public UiPreferences {
public:
    int accentIndex() const override { return Settings::accent; }
    bool currencyIsIdr() const override { return Settings::usesIdr(); }
};

// Frames never nest: a window message handled while a frame runs (a resize) must not start
// another one.
bool gFrameRunning = false;

struct FrameGuard {
    FrameGuard() { gFrameRunning = true; }
    ~FrameGuard() { gFrameRunning = false; }
};

} // namespace

// The updater's ties to the application. The application's orderly close runs first when an
// update restarts the program, then whatever the host adds (letting go of the single-instance
// lock), so the new copy finds a clean recovery snapshot and a free lock. The demo release
// file is looked up through the host's environment like every other variable.
UpdaterOptions tiedToApp(UpdaterOptions options, App* app,
                         const std::function<std::optional<std::string>(const char*)>& environment) {
    if (!options.environment) options.environment = environment;
    std::function<void()> hostStep = std::move(options.beforeRestart);
    options.beforeRestart = [app, hostStep] {
        app->onClose();
        if (hostStep) hostStep();
    };
    // Undone in the reverse order: the host takes its lock back, then the application
    // reopens what its close marked.
    std::function<void()> hostUndo = std::move(options.afterFailedRestart);
    options.afterFailedRestart = [app, hostUndo] {
        if (hostUndo) hostUndo();
        for (ShellFeature* f : app->layers()) f->onCloseUndone(*app);
    };
    return options;
}

bool demoModeRequested(const std::optional<std::string>& value) {
    return value && !value->empty() && value->size() <= 7 && (*value)[0] == '1';
}

App::App(AppHost host)
    : window(host.window), sleeper(std::move(host.sleep)), drawOnlyChanges(host.drawOnlyChanges), updater(tiedToApp(std::move(host.updater), this, host.environment)),
      env(std::move(host.environment)) {
    if (!sleeper) sleeper = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!env) env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
    transition.duration = 0.4f;
    // The program's own logo (splash, sidebar, sign-in pages); empty leaves the letter.
    logoBytes = programResource(kLogoResource);

    Settings::load();
    static const SettingsUiPreferences preferences;
    setUiPreferences(&preferences);
    addFeatures();

    renderer.deviceFactory = std::move(host.devices);
    renderer.textEngine = host.textEngine ? host.textEngine : platform::createTextEngine();
    renderer.dpiScale = host.dpiScale > 0 ? host.dpiScale : 1.0f;
    chooseRenderMode(host.probe);

    uint32_t pw = 1, ph = 1;
    if (renderer.deviceFactory) renderer.deviceFactory->clientPixelSize(pw, ph);
    pw = std::max<uint32_t>(pw, 1);
    ph = std::max<uint32_t>(ph, 1);
    renderer.logicalWidth = pw / renderer.dpiScale;
    renderer.logicalHeight = ph / renderer.dpiScale;
    if (!renderer.createTarget(pw, ph)) {
        logLine("[GPU] render target tidak dapat dibuat");
        return;  // an object without a page: frames draw nothing, input reaches nothing
    }
    rendererReady = true;
    logLine(renderer.softwareMode ? "[GPU] render=software (kompatibilitas)" : "[GPU] render=hardware");

    renderer.resize(pw, ph, renderer.dpiScale);
    lastCounter = platform::tickMs();
    startTick_ = lastCounter;
    transition.progress = 1;
    transition.done = true;

    sidebar.build();

    if (demoModeRequested(env("RILO_DEMO"))) {
        setSession(L"demo", demoOperator());
        session.bannerActive = true;
        session.bannerMarker = L"demo-banner-1";
        session.bannerLink = kProductWebsite;
        currentScreenId = ScreenDashboard;
        currentScreen = makeScreen(ScreenDashboard);
    } else {
        currentScreenId = ScreenLogin;
        currentScreen = makeScreen(ScreenLogin);
    }
    if (currentScreen) currentScreen->onEnter(*this);
    // A damaged settings file was kept aside: the cashier hears it at once.
    if (!Settings::loadProblem.empty()) toast(Settings::loadProblem, true);
}

void App::addFeatures() {
    // The shell's own layers, then one feature per registered subsystem.
    ownFeatures_.push_back(std::make_unique<Shortcuts>());
    ownFeatures_.push_back(std::make_unique<ShellChrome>());
    ownFeatures_.push_back(std::make_unique<PlugAccount>());
    for (ShellFeature* f : {static_cast<ShellFeature*>(&session), static_cast<ShellFeature*>(&toasts),
                            static_cast<ShellFeature*>(&updateDialog), static_cast<ShellFeature*>(&palette),
                            static_cast<ShellFeature*>(&lock), static_cast<ShellFeature*>(&alerts),
                            static_cast<ShellFeature*>(&closeQuestion),
                            static_cast<ShellFeature*>(&tv)})
        features_.push_back(f);
    for (auto& f : ownFeatures_) features_.push_back(f.get());
    for (const ShellFeatureMaker& make : shellFeatureMakers()) {
        std::unique_ptr<ShellFeature> f = make ? make(*this) : nullptr;
        if (!f) continue;
        features_.push_back(f.get());
        ownFeatures_.push_back(std::move(f));
    }

    for (ShellFeature* f : features_) {
        for (ShellFeature* layer : f->layers()) layers_.push_back(layer);
        if (!assistant_) assistant_ = dynamic_cast<AssistantAccess*>(f);
    }
    // Equal ranks keep the order they were added in.
    std::stable_sort(layers_.begin(), layers_.end(),
                     [](const ShellFeature* a, const ShellFeature* b) { return a->rank() < b->rank(); });
}

App::~App() {
    // Pages first: they may still read the application object while going.
    previousScreen.reset();
    currentScreen.reset();
    tv.screen.reset();
}

void App::chooseRenderMode(const GpuProbeInputs& probe) {
    bool software = false;
    if (Settings::renderMode == 1) {
        software = true;
    } else if (Settings::renderMode == 0) {
        std::string reason = gpuProbeReason(probe);
        if (!reason.empty()) {
            logLine("[GPU] otomatis pakai render CPU: " + reason);
            software = true;
        }
    }
    renderer.setSoftwareMode(software);
}

void App::resize(uint32_t pixelWidth, uint32_t pixelHeight, float scale) {
    renderer.resize(std::max<uint32_t>(pixelWidth, 1), std::max<uint32_t>(pixelHeight, 1), scale);
}

void App::frame() {
    if (gFrameRunning) return;
    FrameGuard guard;

    const uint64_t frameStart = platform::tickMs();
    if (!started_) {
        started_ = true;
        firstFrameTick_ = frameStart;
    }
    if (frameStart >= firstFrameTick_) splashSeconds_ = static_cast<float>(frameStart - firstFrameTick_) / 1000.0f;
    advanceClock(frameStart);
    const uint64_t motionBefore = uiMotionSteps();

    // Page transition.
    transition.step(dt);
    if (transition.done && previousScreen) previousScreen.reset();

    // Every layer's work, from the bottom up: the chrome's springs, the session's polls,
    // the TV page behind other pages and the expiry guard, the owner alerts, the assistant,
    // the palette, the update check, confetti, the toast clock.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        updatingLayer_ = *it;
        (*it)->update(*this, dt);
    }
    updatingLayer_ = nullptr;
    // A data file skipped because something else stood at its path (a FIFO, a folder).
    for (std::wstring& skipped : takeSkippedFileMessages()) toast(std::move(skipped), true);

    // The current page.
    std::shared_ptr<Screen> page = currentScreen;
    if (page) page->update(*this, dt);
    // A new page plays its entrance: the frames keep their normal pace for a while.
    if (currentScreen.get() != lastPage_) {
        lastPage_ = currentScreen.get();
        activityTick_ = frameStart;
    }

    const char* why = !drawOnlyChanges ? "always" : !quiet ? whyAwake() : whyDraw();
    const bool draw = why != nullptr;
    if (draw) {
        drawReason = why;
        renderer.begin(Color::fromRgb(0x060608));
        if (renderer.target() && renderer.width() > 0) {
            this->draw(renderer, dt);
            if (splashSeconds_ < kSplashSeconds) {
                drawSplash(renderer);
            } else {
                // The process's first frame without the splash: the window now shows the real
                // page (tools that drive the window wait for this line).
                static bool logged = false;
                if (!logged) {
                    logged = true;
                    logLine("[WIN] tampilan siap");
                }
            }
        }
        renderer.end();
        presentedAtUnixMs = platform::unixMs();
        redrawAsked_ = false;
        drawnSecond_ = presentedAtUnixMs / 1000;
        drawnCompletions_ = httpCompletions();
        drawnInputTick_ = lastInputTick;
        drawnToast_ = toasts.text;
    } else {
        // Nothing is drawn, but the decoration's clock still learns that it was held.
        renderer.advanceTime();
    }
    drewLastFrame_ = draw;
    moving_ = uiMotionSteps() != motionBefore;

    // Repeated failed presents on the GPU path: switch to the CPU for good.
    if (!renderer.softwareMode && renderer.endDrawFailures >= 3) {
        logLine("[RENDER] EndDraw gagal berulang, pindah otomatis ke mode software");
        Settings::load();
        Settings::renderMode = 1;
        Settings::save();
        renderer.setSoftwareMode(true);
        redrawAsked_ = true;
        toast(L"Tampilan dipindah ke Mode Kompatibilitas Grafis karena driver GPU bermasalah.", false);
    }

    pace(frameStart);
}

const char* App::whyDraw() const {
    if (redrawAsked_) return "asked";
    if (drawnInputTick_ != lastInputTick) return "input";
    if (drawnToast_ != toasts.text) return "toast";
    if (drawnCompletions_ != httpCompletions()) return "reply";
    if (drawnSecond_ != platform::unixMs() / 1000) return "second";
    return nullptr;
}

const char* App::whyAwake() const {
    if (splashSeconds_ < kSplashSeconds) return "splash";
    if (!transition.done) return "transition";
    if (moving_) return "moving";
    if (!toasts.text.empty()) return "toast";
    return "recent";
}

bool App::quietAt(uint64_t now) const {
    if (!started_ || splashSeconds_ < kSplashSeconds || !transition.done || moving_ || !toasts.text.empty())
        return false;
    const uint64_t since = std::max({lastInputTick, activityTick_,
                                     firstFrameTick_ + static_cast<uint64_t>(kSplashSeconds * 1000)});
    return now >= since && now - since > kQuietAfterMs;
}

void App::advanceClock(uint64_t now) {
    // A stall never advances an animation by more than 0.05 s.
    const uint64_t elapsedMs = now >= lastCounter ? now - lastCounter : 0;
    lastCounter = now;
    clockDt = static_cast<float>(elapsedMs) / 1000.0f;
    clockSeconds = now >= startTick_ ? static_cast<double>(now - startTick_) / 1000.0 : clockSeconds;
    dt = std::clamp(clockDt, 0.0f, 0.05f);
    resting = restingAt(now);
    quiet = drawOnlyChanges && quietAt(now);
    const bool held = resting || quiet;
    if (!held) uptime += dt;
    renderer.timeHeld = held;
}

void App::dialogFrame() {
    if (!gFrameRunning) {
        frame();
        return;
    }
    // The dialog was opened from inside a frame (a reply handled in an update, a press
    // handled while drawing). That frame is still on the stack: its page and the layer that
    // opened the dialog are mid-way, and the renderer may be mid-picture, so only the other
    // layers run. Sessions still end on time, polls still go out.
    static bool running = false;
    if (running) return;
    running = true;
    const uint64_t now = platform::tickMs();
    advanceClock(now);
    ShellFeature* busy = updatingLayer_;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (*it != busy) (*it)->update(*this, dt);
    running = false;
}

void App::pace(uint64_t frameStart) {
    const uint64_t now = platform::tickMs();
    const uint64_t elapsed = now >= frameStart ? now - frameStart : 0;
    // The GPU path is paced as well: a display without vsync would otherwise have it spin a
    // whole core drawing the same idle picture. There it keeps a 60 Hz frame timer.
    const uint64_t busy = renderer.softwareMode ? 33 : 16;
    uint64_t target = busy;
    if (drawOnlyChanges) {
        if (quietAt(now)) {
            // Quiet frames only do the layers' work between the pictures; the next one comes
            // in time for the next displayed second. Input ends the wait at once (the window's
            // sleep wakes on it). A sound device left open would keep its thread waking.
            platform::releaseIdleAudio();
            const int64_t wall = platform::unixMs();
            const int64_t intoSecond = ((wall % 1000) + 1000) % 1000;
            target = std::min<uint64_t>(resting ? 500 : 100, elapsed + static_cast<uint64_t>(1000 - intoSecond) + 1);
        }
    } else {
        const bool idle = now >= lastInputTick && now - lastInputTick > 2000 && transition.done;
        target = resting ? 500 : idle ? 100 : busy;
    }
    if (elapsed + 1 < target) sleeper(static_cast<int>(target - elapsed));
}

bool App::restingAt(uint64_t now) const {
    if (renderer.softwareMode || !transition.done) return false;
    const uint64_t since = std::max(lastInputTick, startTick_);
    return now >= since && now - since > kRestAfterMs;
}

void App::onClose() {
    for (ShellFeature* f : layers_) f->onClose(*this);
}

void App::setGraphicsCompatibility(bool softwareRendering, bool announce) {
    Settings::load();
    Settings::renderMode = softwareRendering ? 1 : 2;
    Settings::save();
    renderer.setSoftwareMode(softwareRendering);
    if (announce)
        toast(softwareRendering ? L"Mode Kompatibilitas Grafis AKTIF (render CPU). Pakai ini kalau tampilan berkedip."
                                : L"Mode Kompatibilitas Grafis dimatikan (render GPU).",
              false);
}

// ---- Session ------------------------------------------------------------------------------

void App::setSession(std::wstring token, const Operator& op) {
    session.token = std::move(token);
    session.operatorInfo = op;
    for (ShellFeature* f : layers_) f->onSignIn(*this);
}

void App::logout() {
    onClose();
    for (ShellFeature* f : layers_) f->onSignOut(*this);
    deleteSession();
    navigate(ScreenLogin, 0);
    toast(L"Anda sudah keluar.", false);
}

void App::setOperatorPhotoUrl(const std::wstring& url) {
    session.operatorInfo.photoUrl = url;
    session.loadOperatorPhoto();
}

// ---- TV access ----------------------------------------------------------------------------

uint64_t App::requestTvAction(int64_t unitId, const std::wstring& unitName, const std::wstring& action,
                              int minutes, bool goToTv, const std::wstring& expectedStatus) {
    // The floor plan, focus mode, the mascot and the assistant all ask here: one check of the
    // action's right for all of them.
    const ShopAction asked = action == L"extend" ? ShopAction::RentalExtend
                             : action == L"stop" ? ShopAction::RentalFinish
                             : action == L"start" ? ShopAction::RentalStart
                                                  : ShopAction::RentalPauseResume;
    if (!mayDo(currentOperator(), asked)) {
        toast(refusalText(asked), true);
        return 0;
    }
    ensureTvScreen();
    PendingTvAction a;
    a.unitId = unitId;
    a.unitName = unitName;
    a.action = action;
    a.minutes = minutes;
    a.expectedStatus = expectedStatus;
    const uint64_t id = tv.add(*this, std::move(a));
    if (id != 0 && goToTv) navigate(ScreenTv, 0);
    return id;
}

bool App::takePendingTvAction(PendingTvAction& out) { return tv.takeOldest(out); }

// ---- Assistant ----------------------------------------------------------------------------

namespace {

// The shell without the assistant subsystem: nothing to say, nothing to show.
class NoAssistant : public AssistantAccess {
public:
    void say(std::wstring, int, const Color&, int, bool) override {}
    void react(float) override {}
    void burstConfetti(float, float) override {}
    void toggleChat() override {}
    bool coversWindow() const override { return false; }
};

} // namespace

AssistantAccess& App::assistant() const {
    static NoAssistant none;
    return assistant_ ? *assistant_ : none;
}

void App::assistantCheer(std::wstring text) {
    assistant().say(std::move(text), 0, Color::fromRgb(0x22C55E, 1.0f), IconPerson, false);
    assistant().react(1.0f);
}

void App::celebrateDailyTarget() {
    std::wstring today = formatTodayLong();
    if (targetCelebratedDate_ == today) return;
    targetCelebratedDate_ = today;
    assistant().burstConfetti(-1, -1);
    assistant().react(1.0f);
    toast(kTargetReachedToast, false);
}

bool App::canShowAssistant() const {
    if (currentScreenId == ScreenDashboard && hasUnseenBanner()) return false;
    if (assistant().coversWindow()) return false;
    if (!signedIn()) return false;
    if (onSignInPage()) return false;
    if (palette.isOpen || lock.active) return false;
    return !updater.dialogShown();
}
