// The chat panel's state rules and its input. Its drawing, the replies and the exchange log
// come through the assistant services.
#include "assistant/assistant_chat.h"

#include <cmath>
#include <random>

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"
#include "platform/input.h"

namespace {

// 16 hexadecimal digits for a new chat conversation.
std::string newConversationId() {
    static std::mt19937_64 gen{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    uint64_t v = gen();
    std::string id(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) id[i] = hex[v & 15];
    return id;
}

} // namespace

void AssistantChat::open(App& app) {
    // An open chat takes the keyboard; one nobody can see would swallow every shortcut.
    if (!assistantServices().drawAiChat) return;
    if (!isOpen) openAnim = 0;
    isOpen = true;
    minimised = false;
    inputFocused = true;
    stickToBottom = true;
    if (sessionId.empty()) sessionId = newConversationId();
    if (assistantServices().chatOpened) assistantServices().chatOpened(app);
}

void AssistantChat::minimise() {
    minimised = true;
    inputFocused = false;
}

void AssistantChat::toggle(App& app) {
    if (!isOpen || minimised) open(app);
    else minimise();
}

void AssistantChat::send(App& app) {
    if (assistantServices().sendAiChat) assistantServices().sendAiChat(app);
}

void AssistantChat::scrollBy(float delta) {
    scroll = std::fmax(0.0f, std::fmin(scroll + delta, scrollMax));
    stickToBottom = scroll >= scrollMax - 2;
}

void AssistantChat::onSignOut(App&) {
    isOpen = false;
    minimised = false;
    inputFocused = false;
    messages.clear();
    pendingReply.reset();
    sessionId.clear();
    // The next operator must not find the previous one's unsent question.
    input = TextInput{};
    scroll = 0;
    scrollMax = 0;
    stickToBottom = true;
}

void AssistantChat::update(App& app, float dt) {
    if (assistantServices().pumpAiChat) assistantServices().pumpAiChat(app, dt);
}

void AssistantChat::drawOverlay(App& app, Renderer& r) {
    if (!isOpen || !app.signedIn() || app.onSignInPage()) return;
    if (assistantServices().drawAiChat) assistantServices().drawAiChat(app, r);
}

bool AssistantChat::showing(const App& app) const {
    return isOpen && app.signedIn() && !app.onSignInPage() && assistantServices().drawAiChat;
}

bool AssistantChat::holdsKeyboard(const App& app) const {
    return showing(app) && !minimised && inputFocused && !app.palette.isOpen;
}

bool AssistantChat::onPointerMove(App& app, Vec2 p) {
    if (!showing(app) || app.palette.isOpen) return false;
    return assistantServices().onAiChatHover ? assistantServices().onAiChatHover(app, p) : false;
}

bool AssistantChat::onPointerDown(App& app, Vec2 p) {
    if (!showing(app) || app.palette.isOpen) return false;
    if (assistantServices().onAiChatClick) return assistantServices().onAiChatClick(app, p);
    // Without the panel's own layout nothing inside it can be hit; a press elsewhere takes
    // the focus from its input.
    inputFocused = false;
    return false;
}

bool AssistantChat::onKey(App& app, const KeyPress& k) {
    if (!holdsKeyboard(app)) return false;
    namespace vk = platform::vk;
    if (k.vk == vk::Escape || (k.ctrl && k.vk == 'I')) {
        minimise();
    } else if (k.vk == vk::Return) {
        send(app);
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
    if (!showing(app) || app.palette.isOpen || minimised || !messageArea.contains(app.mousePos)) return false;
    scrollBy(delta);
    return true;
}
