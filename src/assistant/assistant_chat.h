// AssistantChat: the assistant's chat panel as a shell layer: its message field, scrolling
// and input routing around one ChatConversation, which keeps the conversation itself (open,
// minimised, messages, the reply on its way, unread count, the exchange log). While its
// field has focus it holds the keyboard: only Esc and Ctrl+I (minimise), Enter (send) and
// Page Up/Down act outside the field.
//
// Where a Part names the chat's state on App: App::aiChat* is `conversation.*` (see
// chat_conversation.h), App::aiChatInput is `input`, App::aiChatScroll is `scroll`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell_feature.h"
#include "assistant/chat_conversation.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

class AssistantFeature;

class AssistantChat : public ShellFeature {
public:
    explicit AssistantChat(AssistantFeature& owner);

    // Opens the panel expanded with the field focused (the welcome on a first opening).
    void open(App& app);
    void minimise();
    // "×": closed; the conversation stays for the next opening.
    void close();
    // Closed or minimised: open; expanded: minimise.
    void toggle(App& app);
    // Enter or the send button: sends the field's text; the field empties when it was taken.
    void sendInput(App& app);
    // A suggestion or any other text sent as if typed; true when it was taken (the field is
    // then emptied, as after a typed send).
    bool send(App& app, const std::wstring& text);
    // The suggestion of row `row` of aiChatSuggestions.
    void sendSuggestion(App& app, size_t row);
    // The rating buttons under the reply at `index`: +1 or -1, the same again takes it back.
    void rate(App& app, size_t index, int32_t value);
    // A chip under a reply.
    void runChip(App& app, int32_t kind);
    // "Baru": a new conversation from the welcome, scrolled to its top.
    void startNew(App& app);
    // Moves the list by `delta` within 0..scrollMax; sticks to the bottom near the end.
    void scrollBy(float delta);

    const char* name() const override { return "chat"; }
    int rank() const override { return RankAssistantChat; }
    // The panel closes and forgets the conversation and the draft (the exchange log stays).
    void onSignOut(App& app) override;
    // Every frame, open or not: the reply's delivery and the exchange log's uploads.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;
    bool onChar(App& app, wchar_t c) override;
    bool onWheel(App& app, float delta) override;

    ChatConversation conversation;
    TextInput input;
    float scroll = 0;
    float scrollMax = 0;
    Rect messageArea;

private:
    void clearInput();
    // Open and not on the login page.
    bool showing(const App& app) const;
    AssistantFeature& owner_;
};
