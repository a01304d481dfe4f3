// The assistant's drawing and the widget's and chat's per-frame hooks, replaceable as one
// set: registerAssistantSubsystem installs the real ones, tests put plain cards or nothing in
// their place. Whatever installs them gets the application object and reaches the
// assistant's state through App::feature<AssistantFeature>(). A layer whose drawing is empty
// takes no input: the daily summary does not open and the tour never starts (either would
// take every key and click unseen), and confetti falls back to plain strips.
#pragma once
#include <functional>

#include "ui/ui_kit.h"

class App;
class Renderer;

// Every entry may be empty.
struct AssistantServices {
    std::function<void(App&, float dt)> widgetUpdate;
    std::function<void(App&, Renderer&)> widgetDraw;
    std::function<void(App&, Renderer&)> drawAiChat;
    std::function<void(App&, Renderer&)> drawDailySummary;
    std::function<void(App&, Renderer&)> drawTour;
    std::function<void(App&, Renderer&)> drawConfetti;
    std::function<bool(App&, Vec2)> onAiChatHover;
    std::function<bool(App&, Vec2)> onAiChatClick;
    // Sign-out: the assistant's remembered entries and state go back to their start.
    std::function<void(App&)> resetSession;
};

void installAssistantServices(AssistantServices services);
const AssistantServices& assistantServices();
