/*
 * Holds the installed service set in a function-local static, made on first use, so installing
 * works however early it comes, and passes the shell's calls on to the layers.
 */
#include "assistant/assistant_feature.h"

#include "assistant/assistant_services.h"

namespace {

AssistantServices& services() {
    static AssistantServices s;
    return s;
}

} // namespace

void installAssistantServices(AssistantServices s) { services() = std::move(s); }
const AssistantServices& assistantServices() { return services(); }

AssistantFeature::AssistantFeature(App& app) : widget(*this), chat(*this), tour(*this), app_(app) {}

void AssistantFeature::say(std::wstring text, int kind, const Color& colour, int icon, bool urgent) {
    widget.say(std::move(text), kind, colour, icon, urgent);
}

// A minimised chat does not count: it covers only a corner.
bool AssistantFeature::coversWindow() const {
    return summary.isOpen || tour.step >= 0 || (chat.conversation.panelOpen && !chat.conversation.minimised);
}
