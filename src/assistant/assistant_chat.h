// AssistantChat: the assistant's chat panel: open, minimised to a bubble, or closed; its
// input field, the message list with its scrolling, the one reply on its way and the
// conversation id. While its input has focus it holds the keyboard: only Esc and Ctrl+I
// (minimise), Enter (send) and Page Up/Down act outside the field.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_feature.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

class AssistantFeature;

struct AiChatChip {
    std::wstring label;
    std::wstring command;
};

// One message of the assistant chat panel.
struct AiChatMessage {
    uint8_t role = 0;  // 1 user, 0 assistant
    uint8_t flag = 0;
    std::wstring text;
    std::wstring time;      // "HH:MM"
    std::wstring question;  // the question an assistant reply answers
    std::vector<AiChatChip> chips;
    std::string replyId;    // 20 hexadecimal digits
    std::string intent;
    int rating = 0;         // 0, +1 or -1
};

class AssistantChat : public ShellFeature {
public:
    explicit AssistantChat(AssistantFeature& owner) : owner_(owner) {}

    // Opens the panel expanded with the input focused; a new conversation id when there is
    // none; the opening animation starts again when it was closed.
    void open(App& app);
    void minimise();
    // Closed or minimised: open; expanded: minimise.
    void toggle(App& app);
    // Enter in the input: sends its text.
    void send(App& app);
    // Moves the list by `delta` within 0..scrollMax; sticks to the bottom near the end.
    void scrollBy(float delta);

    const char* name() const override { return "chat"; }
    int rank() const override { return RankAssistantChat; }
    // The panel closes and forgets the conversation (the exchange log stays).
    void onSignOut(App& app) override;
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App& app, wchar_t c) override;
    bool onWheel(App& app, float delta) override;

    bool isOpen = false;
    bool minimised = false;
    bool inputFocused = false;
    TextInput input;
    float openAnim = 0;
    float scroll = 0;
    float scrollMax = 0;
    bool stickToBottom = true;
    Rect messageArea;
    std::vector<AiChatMessage> messages;
    std::optional<AiChatMessage> pendingReply;
    std::string sessionId;

private:
    // Open and not on the login page.
    bool showing(const App& app) const;
    AssistantFeature& owner_;
};
