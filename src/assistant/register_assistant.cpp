/*
 * Hands the shell a factory, keyed "assistant", that builds an AssistantFeature around a given
 * App.
 */
#include "assistant/register_assistant.h"

#include <memory>

#include "app/shell_feature.h"
#include "assistant/assistant_feature.h"

void registerAssistant() {
    registerShellFeature("assistant", [](App& app) { return std::make_unique<AssistantFeature>(app); });
}
