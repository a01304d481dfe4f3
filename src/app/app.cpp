// App lifecycle and the frame: construction (settings, rendering mode, renderer, first
// page), one frame in its fixed order, the splash, the close hook, the graphics
// compatibility switch and software pacing.
#include "app/app.h"

#include "app/login_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/module_catalog.h"
#include "app/sounds.h"
#include "foundation/settings.h"
#include "foundation/storage.h"
#include "platform/clock.h"

namespace {

// Frames never nest: a window message handled while a frame runs (a resize) must not start
// another one.
bool gFrameRunning = false;

struct FrameGuard {
    FrameGuard() { gFrameRunning = true; }
    ~FrameGuard() { gFrameRunning = false; }
};

} // namespace

// The application's orderly close runs first when an update restarts the program, then
// whatever the host adds (letting go of the single-instance lock), so the new copy finds a
// clean recovery snapshot and a free lock.
UpdaterOptions closeBeforeRestart(UpdaterOptions options, App* app) {
    std::function<void()> hostStep = std::move(options.beforeRestart);
    options.beforeRestart = [app, hostStep] {
        app->onClose();
        if (hostStep) hostStep();
    };
    return options;
}

bool demoModeRequested(const std::optional<std::string>& value) {
    return value && !value->empty() && value->size() <= 7 && (*value)[0] == '1';
}

App::App(AppHost host)
    : window(host.window), sleeper(std::move(host.sleep)), updater(closeBeforeRestart(std::move(host.updater), this)),
      env(std::move(host.environment)) {
    if (!sleeper) sleeper = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!env) env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
    transition.duration = 0.4f;

    Settings::load();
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
    transition.progress = 1;
    transition.done = true;

    buildSidebar();
    paletteQuery.placeholder = L"Ketik nama menu atau fitur (mis. TV, Paket, F&B, Shift, Tuya)...";

    if (demoModeRequested(env("RILO_DEMO"))) {
        setSession(L"demo", demoOperator());
        bannerActive = true;
        bannerMarker = L"demo-banner-1";
        bannerLink = kProductWebsite;
        currentScreenId = ScreenDashboard;
        currentScreen = makeScreen(ScreenDashboard);
    } else {
        currentScreenId = ScreenLogin;
        currentScreen = makeScreen(ScreenLogin);
    }
    if (currentScreen) currentScreen->onEnter(*this);
}

App::~App() {
    // Pages first: they may still read the application object while going.
    previousScreen.reset();
    currentScreen.reset();
    tvScreen.reset();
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

    // 2. Clock: a stall never advances an animation by more than 0.05 s.
    const uint64_t frameStart = platform::tickMs();
    const uint64_t elapsedMs = frameStart >= lastCounter ? frameStart - lastCounter : 0;
    lastCounter = frameStart;
    dt = std::clamp(static_cast<float>(elapsedMs) / 1000.0f, 0.0f, 0.05f);
    uptime += dt;

    // 3-5. The update check 4 s after start, its reply and the finished download.
    updater.frame(dt, sessionToken);

    // 6. Page transition.
    transition.step(dt);
    if (transition.done && previousScreen) previousScreen.reset();

    // 7. Shell springs.
    sidebarIndicator.step(dt);
    for (ButtonAnim& a : sidebarItemAnims) a.step(dt);
    for (ButtonAnim* a : {&logoutAnim, &searchAnim, &currencyAnim, &assistantAnim, &lockAnim, &muteAnim}) a->step(dt);
    if (paletteOpen) paletteAnim.step(dt);

    // 8. Server polls (never in demo mode or on the login page).
    if (signedInOnline() && currentScreenId != ScreenLogin) pollBadges();

    // 9. Operator photo.
    if (photoRequest && photoRequest->done.load()) {
        HttpResult r = photoRequest->result();
        photoRequest.reset();
        if (r.ok() && !r.body.empty()) photoBytes.assign(r.body.begin(), r.body.end());
    }

    // 10. The persistent TV page exists from the first frame after a real sign-in.
    if (signedInOnline() && !tvScreen) {
        ensureTvScreen();
    }

    // 11. Page updates: the TV page keeps running behind other pages.
    std::shared_ptr<Screen> page = currentScreen;
    std::shared_ptr<TvControlPage> tv = tvScreen;
    if (tv && tv != page && signedIn()) tv->update(*this, dt);
    if (page && page == currentScreen) page->update(*this, dt);

    // 12. Assistant.
    assistantLift = (aiChatOpen && aiChatMinimised) ? 66.0f : 0.0f;
    if (canShowAssistant()) assistant.update(*this, dt);
    pumpAiChat(dt);
    pollDailySummary(dt);
    pollOwnerAlerts(dt);

    // 13-14. Confetti and the guided tour.
    stepConfetti(dt);
    stepTour();

    // 15. Expiry guard, signed in or not.
    expiryGuard();

    // 16. Toast clock.
    if (toastTimeLeft > 0) {
        toastTimeLeft -= dt;
        toastAppear = std::min(1.0f, toastAppear + 6 * dt);
        if (toastTimeLeft <= 0) toastText.clear();
    }

    // 17. Render.
    renderer.begin(Color::fromRgb(0x060608));
    if (renderer.target() && renderer.width() > 0) {
        draw(renderer, dt);
        if (uptime < 1.45f) {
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

    // 18. Repeated failed presents on the GPU path: switch to the CPU for good.
    if (!renderer.softwareMode && renderer.endDrawFailures >= 3) {
        logLine("[RENDER] EndDraw gagal berulang, pindah otomatis ke mode software");
        Settings::load();
        Settings::renderMode = 1;
        Settings::save();
        renderer.setSoftwareMode(true);
        toast(L"Tampilan dipindah ke Mode Kompatibilitas Grafis karena driver GPU bermasalah.", false);
    }

    // 19. Software pacing.
    if (renderer.softwareMode) pace(frameStart);
}

void App::pace(uint64_t frameStart) {
    const uint64_t now = platform::tickMs();
    const uint64_t elapsed = now >= frameStart ? now - frameStart : 0;
    const bool idle = now >= lastInputTick && now - lastInputTick > 2000 && transition.done;
    const uint64_t target = idle ? 100 : 33;
    if (elapsed + 1 < target) sleeper(static_cast<int>(target - elapsed));
}

void App::stepConfetti(float step) {
    for (ConfettiParticle& p : confetti) {
        p.vx *= (1 - 0.9f * step);
        p.vy = (p.vy + 900 * step) * (1 - 0.4f * step);
        p.x += p.vx * step;
        p.y += p.vy * step;
        p.rotation += p.spin * step;
        p.life -= step;
    }
    const float bottom = renderer.height() + 40;
    confetti.erase(std::remove_if(confetti.begin(), confetti.end(),
                                  [&](const ConfettiParticle& p) { return p.life <= 0 || p.y > bottom; }),
                   confetti.end());
}

void App::stepTour() {
    if (tourStep >= 0) tourStepTime += dt;
    // The tour takes every key and click while it runs, so it starts only in a build that
    // can show it.
    if (!assistantServices().drawTour) return;
    if (signedIn() && currentScreenId != ScreenLogin && currentScreenId != ScreenRegister && !tourAutoChecked &&
        signInUptime >= 0 && uptime - signInUptime > 2 && transition.done) {
        tourAutoChecked = true;
        Settings::load();
        if (!Settings::tourDone) {
            tourStep = 0;
            tourStepTime = 0;
        }
    }
}

void App::onClose() {
    if (tvScreen) tvScreen->markTimerRecoveryClean();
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
