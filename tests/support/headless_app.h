// An application object without a window: offscreen drawing at 1360 x 860 (or any size),
// a fake clock that only moves when the test says so, software pacing that advances that
// clock instead of sleeping, a private home folder, and the API pointed at loopback. It
// registers the subsystems whose shell features the shell's own tests rely on (the
// assistant, the module catalogue), as the program's entry does.
//
//   HeadlessApp h;                 // signed out, on the login page
//   HeadlessApp h({.demo = true}); // demo session on the dashboard
//   h.frameAfter(16);              // move the clock 16 ms, run one frame
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"

struct HeadlessOptions {
    int width = 1360;
    int height = 860;
    bool demo = false;
    // RILO_DEMO as the application sees it; overrides `demo` when set.
    std::optional<std::string> demoValue;
    // Devices to draw with; empty makes an offscreen factory of the size above.
    std::unique_ptr<platform::DrawDeviceFactory> devices;
    // Fonts and text layout; empty makes the platform's engine.
    std::shared_ptr<platform::TextEngine> textEngine;
    // Machine facts for the automatic render mode; empty fields mean "no GPU".
    GpuProbeInputs probe;
    // API root; empty points it at a closed loopback port.
    std::string apiBase;
    int renderMode = 0;  // stored before the object is made
    // Self-update hooks. The program path defaults to one inside the private home that does
    // not exist and the restart to one that fails, so no test can replace or replace itself
    // with a real program by accident.
    UpdaterOptions updater;
};

class HeadlessApp {
public:
    explicit HeadlessApp(HeadlessOptions options = {});
    ~HeadlessApp();

    App& app() { return *app_; }
    App* operator->() { return app_.get(); }
    FakeClock& clock() { return **clock_; }
    // The assistant's feature object.
    AssistantFeature& assistant() { return *app_->feature<AssistantFeature>(); }
    const TempHome& home() const { return home_; }

    // Moves the fake clock by `ms` and runs one frame.
    void frameAfter(int ms);
    // Runs frames `stepMs` apart until `totalMs` have passed.
    void run(int totalMs, int stepMs = 16);
    // The last frame as a PNG under build/artifacts (offscreen devices only); false when
    // the device has no pixels to give.
    bool saveFrame(const std::string& name);
    // The fraction of pixels of the last frame that differ from the top-left one.
    double nonUniformFraction();

    // Milliseconds asked of the pacing sleeper, in order.
    std::vector<int> sleeps;

private:
    TempHome home_;
    std::unique_ptr<FakeClockGuard> clock_;
    std::unique_ptr<App> app_;
};

// The assistant's feature object of an application made by HeadlessApp.
inline AssistantFeature& assistantOf(App& app) { return *app.feature<AssistantFeature>(); }

// Where tests write pictures: <build>/artifacts (created on the way).
std::string artifactPath(const std::string& name);
