#include "assistant/assistant_registration.h"

#include <memory>

#include "app/app.h"
#include "app/shell_feature.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"
#include "assistant/chat_panel.h"

void registerAssistantSubsystem() {
    registerShellFeature("assistant", [](App& app) { return std::make_unique<AssistantFeature>(app); });
    // The parts of the assistant this build draws; what stays empty (the daily summary's
    // panel, the tour) keeps its layer out of the input routing.
    AssistantServices s = assistantServices();
    s.widgetUpdate = [](App& app, float dt) { app.feature<AssistantFeature>()->widget.step(app, dt); };
    s.widgetDraw = [](App& app, Renderer& r) { app.feature<AssistantFeature>()->widget.draw(app, r); };
    s.drawAiChat = drawAiChat;
    s.onAiChatHover = onAiChatHover;
    s.onAiChatClick = onAiChatClick;
    installAssistantServices(std::move(s));
}
