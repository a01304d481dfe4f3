// An application object without a window: offscreen drawing at 1360 x 860 (or any size),
// a fake clock that only moves when the test says so, software pacing that advances that
// clock instead of sleeping, a private home folder, and the API pointed at loopback. It
// registers the subsystems whose shell features the shell's own tests rely on (the
// assistant, the module catalogue), as the program's entry does.
//
// The guided tour counts as done (Settings::tourDone) until a test clears the mark.
//
//   HeadlessApp h;                 // signed out, on the login page
//   HeadlessApp h({.demo = true}); // demo session on the dashboard
//   h.frameAfter(16);              // move the clock 16 ms, run one frame
#pragma once
#include <functional>
#include <map>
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
    // Runs on the fresh private home before anything is read from it: a test lays out the
    // data folder (damaged files, say) the program then starts on.
    std::function<void(const TempHome& home)> beforeStart;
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

    // Moves the fake clock by `ms` and runs one frame. The pacing sleep after each frame
    // moves the clock too (33 ms, 100 ms when idle), so frames lie `ms` plus the pace apart.
    void frameAfter(int ms);
    // `totalMs / stepMs` frames of frameAfter(stepMs).
    void run(int totalMs, int stepMs = 16);
    // Frames `stepMs` apart, each followed by a look at `done`, until it holds or `realMs` of
    // real time passed (replies come from loopback peers on worker threads); whether it held.
    bool framesUntil(const std::function<bool()>& done, int realMs = 30000, int stepMs = 16);
    // One frame `ms` after the previous one, the pacing sleep counted in, as the real loop
    // spaces them: frameSpaced(100) in an idle window is the idle loop exactly.
    void frameSpaced(int ms);
    // The last frame as a PNG under build/artifacts (offscreen devices only); false when
    // the device has no pixels to give.
    bool saveFrame(const std::string& name);
    // The fraction of pixels of the last frame that differ from the top-left one.
    double nonUniformFraction();

    // Sets (or with nullopt unsets) a variable in the environment the application reads
    // through its host; the process's own environment is never touched.
    void setEnvironment(const std::string& name, std::optional<std::string> value);

    // Milliseconds asked of the pacing sleeper, in order.
    std::vector<int> sleeps;

private:
    TempHome home_;
    std::shared_ptr<std::map<std::string, std::optional<std::string>>> env_ =
        std::make_shared<std::map<std::string, std::optional<std::string>>>();
    std::unique_ptr<FakeClockGuard> clock_;
    std::unique_ptr<App> app_;
    int sleptSinceFrame_ = 0;  // clock moved by the pacing sleeper since the last frame
};

// Stands in for the assistant's drawing, which the shell does not have yet: the mascot, the
// chat, the daily summary and the tour each draw a plain card, so they count as shown and
// may take input. The services installed before come back at the end of the scope.
class ScopedAssistantDrawing {
public:
    ScopedAssistantDrawing();
    ~ScopedAssistantDrawing();
    ScopedAssistantDrawing(const ScopedAssistantDrawing&) = delete;
    ScopedAssistantDrawing& operator=(const ScopedAssistantDrawing&) = delete;

private:
    std::shared_ptr<void> saved_;
};

// The assistant's feature object of an application made by HeadlessApp.
inline AssistantFeature& assistantOf(App& app) { return *app.feature<AssistantFeature>(); }

// Where tests write pictures: <build>/artifacts (created on the way).
std::string artifactPath(const std::string& name);
