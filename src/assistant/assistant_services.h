// The assistant's operations that are not built yet: the widget's hints and drawing, the
// chat panel's drawing and pointer layout, the daily summary's figures and panel, the
// tour's and the confetti's drawing. Whatever installs them gets the application object and
// reaches the assistant's state through App::feature<AssistantFeature>(). Until then the
// widget keeps only its reaction and bubble state, nothing is drawn but plain confetti, and
// the tour never starts by itself (it would take every key and click unseen).
#pragma once
#include <functional>

#include "ui/ui_kit.h"

class App;
class Renderer;

// Every entry may be empty.
struct AssistantServices {
    std::function<void(App&, float dt)> widgetUpdate;
    std::function<void(App&, Renderer&)> widgetDraw;
    std::function<void(App&, float dt)> pollDailySummary;
    std::function<void(App&, Renderer&)> drawAiChat;
    std::function<void(App&, Renderer&)> drawDailySummary;
    std::function<void(App&, Renderer&)> drawTour;
    std::function<void(App&, Renderer&)> drawConfetti;
    std::function<bool(App&, Vec2)> onAiChatHover;
    std::function<bool(App&, Vec2)> onAiChatClick;
    // After the daily-summary panel opened: start loading its figures.
    std::function<void(App&)> dailySummaryOpened;
    // The panel's buttons; the panel is open.
    std::function<void(App&, Vec2, bool click)> onSummaryPointer;
    // Sign-out: the assistant's remembered entries and state go back to their start.
    std::function<void(App&)> resetSession;
};

void installAssistantServices(AssistantServices services);
const AssistantServices& assistantServices();
