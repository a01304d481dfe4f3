#include "assistant/assistant_registration.h"

#include <memory>

#include "app/shell_feature.h"
#include "assistant/assistant_feature.h"

void registerAssistantSubsystem() {
    registerShellFeature("assistant", [](App& app) { return std::make_unique<AssistantFeature>(app); });
}
