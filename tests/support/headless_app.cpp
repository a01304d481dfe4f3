#include "support/headless_app.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/screen_registry.h"
#include "assistant/assistant_registration.h"
#include "assistant/assistant_services.h"
#include "foundation/api_client.h"
#include "foundation/settings.h"
#include "screens/admin/module_catalog.h"

HeadlessApp::HeadlessApp(HeadlessOptions options) : clock_(std::make_unique<FakeClockGuard>()) {
    registerAssistantSubsystem();
    // The shell's sidebar, top bar and factory read the module catalogue, as in the program.
    registerModuleCatalog();
    // Runs before the settings are reset and loaded, so files the hook puts in the home directory
    // are there in time.
    if (options.beforeStart) options.beforeStart(home_);
    Settings::resetForTests();
    // The guided tour starts by itself 2 s after a sign-in and then takes every key and click;
    // a headless application begins as an installation that has had its tour, and tests of
    // the tour clear the mark.
    Settings::load();
    // Set after load(), which could otherwise overwrite it.
    Settings::tourDone = true;
    if (options.renderMode != 0) {
        Settings::load();
        Settings::renderMode = options.renderMode;
        Settings::save();
    }
    // The default points at loopback, so a test that gives no server does not reach a real one.
    setApiBaseUrlForTests(options.apiBase.empty() ? "http://127.0.0.1:9/mobile/api_native" : options.apiBase);

    AppHost host;
    host.devices = options.devices ? std::move(options.devices)
                                   : std::unique_ptr<platform::DrawDeviceFactory>(platform::createOffscreenDeviceFactory(
                                         static_cast<uint32_t>(options.width), static_cast<uint32_t>(options.height)));
    host.textEngine = std::move(options.textEngine);
    host.dpiScale = 1.0f;
    // A sleep moves the fake clock instead of blocking, and is summed up so that frameSpaced() can
    // deduct it.
    host.sleep = [this](int ms) {
        sleeps.push_back(ms);
        sleptSinceFrame_ += ms;
        (*clock_)->advance(ms);
    };
    host.probe = options.probe;
    // Probes the test left empty get fixed results, so the machine running the test does not
    // affect them.
    if (!host.probe.renderer) host.probe.renderer = [] { return platform::AcceleratedRendererInfo{}; };
    if (!host.probe.remoteSession) host.probe.remoteSession = [] { return false; };
    if (!host.probe.processNames) host.probe.processNames = [] { return std::vector<std::string>{}; };
    // demoValue wins over demo. With neither, the entry holds nullopt and reads as unset.
    std::optional<std::string> demo = options.demoValue;
    if (!demo && options.demo) demo = "1";
    (*env_)["RILO_DEMO"] = demo;
    // The lambda shares the map with setEnvironment(), so later changes are seen; the process's
    // real environment is not consulted.
    host.environment = [env = env_](const char* name) -> std::optional<std::string> {
        auto it = env->find(name);
        return it == env->end() ? std::nullopt : it->second;
    };
    host.updater = std::move(options.updater);
    if (host.updater.programPath.empty()) host.updater.programPath = home_.root() + "/no-install/rilo-billing";
    // The default starts no program and reports failure.
    if (!host.updater.exec) host.updater.exec = [](const std::string&, const std::vector<std::string>&) { return false; };
    app_ = std::make_unique<App>(std::move(host));
}

// The application goes first because its sleep callback uses this object and its clock.
HeadlessApp::~HeadlessApp() { app_.reset(); }

void HeadlessApp::setEnvironment(const std::string& name, std::optional<std::string> value) {
    (*env_)[name] = std::move(value);
}

void HeadlessApp::frameAfter(int ms) {
    (*clock_)->advance(ms);
    // Cleared before the frame, so sleeps made during it count towards the next frameSpaced().
    sleptSinceFrame_ = 0;
    app_->frame();
}

void HeadlessApp::frameSpaced(int ms) {
    // Counts time already slept as part of the spacing: for 16 ms with 10 slept the clock moves 6,
    // and with 20 slept it does not move.
    if (ms > sleptSinceFrame_) (*clock_)->advance(ms - sleptSinceFrame_);
    sleptSinceFrame_ = 0;
    app_->frame();
}

void HeadlessApp::run(int totalMs, int stepMs) {
    // Rounds up to whole steps: 100 ms in steps of 16 runs 7 frames, 112 ms. stepMs must be
    // positive or the loop does not end.
    for (int t = 0; t < totalMs; t += stepMs) frameAfter(stepMs);
}

bool HeadlessApp::framesUntil(const std::function<bool()>& done, int realMs, int stepMs) {
    // The limit is real time, since work on other threads does not follow the fake clock; each
    // frame still advances fake time by stepMs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        frameAfter(stepMs);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool HeadlessApp::saveFrame(const std::string& name) {
    auto* device = app_->renderer.target();
    if (!device) return false;
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!device->readPixels(px, w, h)) return false;
    return platform::writePngFile(artifactPath(name), px, w, h);
}

// Share of pixels that differ from the first one: one of four gives 0.25. A single-colour frame
// gives 0, and so does a frame that cannot be read.
double HeadlessApp::nonUniformFraction() {
    auto* device = app_->renderer.target();
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!device || !device->readPixels(px, w, h) || px.empty()) return 0;
    size_t differ = 0;
    for (uint32_t p : px) differ += (p != px[0]);
    return static_cast<double>(differ) / px.size();
}

std::string artifactPath(const std::string& name) {
    std::string dir = std::string(RILO_TEST_BINARY_DIR) + "/artifacts";
    std::error_code ec;
    // The error_code form does not throw; if the directory cannot be made, writing the file fails
    // instead.
    std::filesystem::create_directories(dir, ec);
    return dir + "/" + name;
}

ScopedAssistantDrawing::ScopedAssistantDrawing() : saved_(std::make_shared<AssistantServices>(assistantServices())) {
    // Starts from the current services, so the members not replaced below keep working.
    AssistantServices s = assistantServices();
    auto card = [](Rect where) {
        return [where](App&, Renderer& r) { r.fillRect(where, Color(0.2f, 0.3f, 0.9f, 1)); };
    };
    s.widgetDraw = card(Rect(1180, 740, 40, 40));
    s.drawAiChat = card(Rect(900, 300, 380, 440));
    s.drawDailySummary = card(Rect(400, 200, 560, 400));
    s.drawTour = card(Rect(500, 300, 360, 160));
    installAssistantServices(std::move(s));
}

ScopedAssistantDrawing::~ScopedAssistantDrawing() {
    // Restores the whole saved set, so nested scopes must end in reverse order.
    installAssistantServices(*std::static_pointer_cast<AssistantServices>(saved_));
}
