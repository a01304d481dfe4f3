// The chat panel's input routing around its conversation. Its drawing and its pointer
// layout come through the assistant services.
#include "assistant/assistant_chat.h"

#include <cmath>
#include <iterator>

#include "app/app.h"
#include "app/updater.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"
#include "assistant/shell_assistant_host.h"
#include "foundation/utf.h"
#include "platform/input.h"

AssistantChat::AssistantChat(AssistantFeature& owner) : owner_(owner) {
    // Stamped on every logged exchange.
    conversation.appVersion = toUtf8(kRunningVersion);
}

void AssistantChat::open(App& app) {
    // An open chat takes the keyboard; one nobody can see would swallow every shortcut.
    if (!assistantServices().drawAiChat) return;
    ShellAssistantHost host(app, owner_);
    conversation.open(host);
}

void AssistantChat::minimise() { conversation.minimise(); }

void AssistantChat::close() { conversation.close(); }

void AssistantChat::toggle(App& app) {
    if (!conversation.panelOpen || conversation.minimised) open(app);
    else minimise();
}

void AssistantChat::clearInput() {
    input.text.clear();
    input.caret = 0;
    input.scrollX = 0;
}

void AssistantChat::sendInput(App& app) { send(app, input.text); }

bool AssistantChat::send(App& app, const std::wstring& text) {
    ShellAssistantHost host(app, owner_);
    if (!conversation.send(host, text)) return false;
    clearInput();
    return true;
}

void AssistantChat::sendSuggestion(App& app, size_t row) {
    if (row < std::size(aiChatSuggestions)) send(app, aiChatSuggestions[row].text);
}

void AssistantChat::rate(App& app, size_t index, int32_t value) {
    ShellAssistantHost host(app, owner_);
    conversation.rate(host, index, value);
}

void AssistantChat::runChip(App& app, int32_t kind) {
    ShellAssistantHost host(app, owner_);
    // The help chip sends "bantuan" like a typed text; the field keeps its draft.
    conversation.runChip(host, kind);
}

void AssistantChat::startNew(App& app) {
    ShellAssistantHost host(app, owner_);
    conversation.startNew(host);
    scroll = 0;
    scrollTarget = 0;
}

void AssistantChat::scrollBy(float delta) {
    scrollTarget = std::fmax(0.0f, std::fmin(scrollTarget + delta, scrollMax));
    conversation.stickToBottom = scrollTarget >= scrollMax - 2;
}

void AssistantChat::onSignOut(App&) {
    conversation.signOut();
    // The next operator must not find the previous one's unsent question.
    input = TextInput{};
    scroll = 0;
    scrollTarget = 0;
    scrollMax = 0;
}

void AssistantChat::update(App& app, float dt) {
    ShellAssistantHost host(app, owner_);
    conversation.pump(host, dt);
}

void AssistantChat::drawOverlay(App& app, Renderer& r) {
    if (!conversation.panelOpen || !app.signedIn() || app.onSignInPage()) return;
    if (assistantServices().drawAiChat) assistantServices().drawAiChat(app, r);
}

bool AssistantChat::showing(const App& app) const {
    return conversation.panelOpen && app.signedIn() && !app.onSignInPage() && assistantServices().drawAiChat;
}

bool AssistantChat::holdsKeyboard(const App& app) const {
    return showing(app) && !conversation.minimised && conversation.inputFocused && !app.palette.isOpen;
}

bool AssistantChat::onPointerMove(App& app, Vec2 p) {
    if (!showing(app) || app.palette.isOpen) return false;
    return assistantServices().onAiChatHover ? assistantServices().onAiChatHover(app, p) : false;
}

bool AssistantChat::onPointerDown(App& app, Vec2 p) {
    if (!showing(app) || app.palette.isOpen) return false;
    if (assistantServices().onAiChatClick) return assistantServices().onAiChatClick(app, p);
    // Without the panel's own layout nothing inside it can be hit; a press elsewhere takes
    // the focus from its field.
    conversation.inputFocused = false;
    return false;
}

bool AssistantChat::onKey(App& app, const KeyPress& k) {
    if (!holdsKeyboard(app)) return false;
    namespace vk = platform::vk;
    if (k.vk == vk::Escape || (k.ctrl && k.vk == 'I')) {
        minimise();
    } else if (k.vk == vk::Return) {
        sendInput(app);
    } else if (k.vk == vk::Prior || k.vk == vk::Next) {
        scrollBy(k.vk == vk::Prior ? -240.0f : 240.0f);
    } else {
        input.onKey(k.vk, k.ctrl);
    }
    return true;
}

bool AssistantChat::onChar(App& app, wchar_t c) {
    if (!holdsKeyboard(app)) return false;
    input.insertChar(c);
    return true;
}

bool AssistantChat::onWheel(App& app, float delta) {
    if (!showing(app) || app.palette.isOpen || conversation.minimised || !panelRect.contains(app.mousePos))
        return false;
    scrollBy(delta);
    return true;
}
