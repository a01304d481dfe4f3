/*
 * Registers the factory of the assistant feature and installs drawing and input hooks that look
 * the feature up in the App on each call, so no hook keeps a pointer to it.
 */
#include "assistant/assistant_registration.h"

#include <memory>

#include "app/app.h"
#include "app/shell_feature.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"
#include "assistant/chat_panel.h"

void registerAssistantSubsystem() {
    registerShellFeature("assistant", [](App& app) { return std::make_unique<AssistantFeature>(app); });
    // Starts from the set already installed: entries not assigned below, such as resetSession,
    // keep their value.
    AssistantServices s = assistantServices();
    s.widgetUpdate = [](App& app, float dt) { app.feature<AssistantFeature>()->widget.step(app, dt); };
    s.widgetDraw = [](App& app, Renderer& r) { app.feature<AssistantFeature>()->widget.draw(app, r); };
    s.drawAiChat = drawAiChat;
    s.drawDailySummary = [](App& app, Renderer& r) { app.feature<AssistantFeature>()->summary.draw(app, r); };
    s.drawTour = [](App& app, Renderer& r) { app.feature<AssistantFeature>()->tour.draw(app, r); };
    s.drawConfetti = [](App& app, Renderer& r) { app.feature<AssistantFeature>()->confetti.draw(r); };
    s.onAiChatHover = onAiChatHover;
    s.onAiChatClick = onAiChatClick;
    installAssistantServices(std::move(s));
}
