// AssistantChat: the assistant's chat panel as a shell layer: its message field, scrolling
// and input routing around one ChatConversation, which keeps the conversation itself (open,
// minimised, messages, the reply on its way, unread count, the exchange log). While its
// field has focus it holds the keyboard: only Esc and Ctrl+I (minimise), Enter (send) and
// Page Up/Down act outside the field.
//
// Where a Part names the chat's state on App: App::aiChat* is `conversation.*` (see
// chat_conversation.h), App::aiChatInput is `input`, App::aiChatScroll is `scroll`,
// App::aiChatScrollTarget `scrollTarget`, App::aiChatHover `hover`, App::aiChat*Rect the
// rectangles below and App::aiChat*Hits the hit lists. The drawing and the pointer layout
// live in chat_panel_draw.cpp and chat_panel_pointer.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell_feature.h"
#include "assistant/chat_conversation.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

class AssistantFeature;

// One pressable area of the panel and what it stands for (see the hit lists below).
struct AiChatHitRect {
    Rect rect;
    int32_t id = 0;
};

// Hover codes of the panel; the three lists add their ids to the last three.
namespace ai_chat_hover {
inline constexpr int kNone = -1;
inline constexpr int kBubble = 1;
inline constexpr int kBubbleClose = 2;
inline constexpr int kClose = 3;
inline constexpr int kMinimise = 4;
inline constexpr int kNew = 5;
inline constexpr int kSend = 6;
inline constexpr int kSuggestion = 100;  // + row
inline constexpr int kRating = 1000;     // + message index x 2 (+ 1 for "Kurang tepat")
inline constexpr int kChip = 2000;       // + message index x 8 + chip index
} // namespace ai_chat_hover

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
    // Moves the wanted offset by `delta` within 0..scrollMax; sticks to the bottom when it
    // ends within 2 pixels of the end, lets go of it otherwise.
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

    // ---- The pointer layout of the last draw (rebuilt by every draw) ----
    int hover = ai_chat_hover::kNone;
    float scroll = 0;        // displayed offset of the message list
    float scrollTarget = 0;  // wanted offset
    float scrollMax = 0;     // largest offset of the last frame
    Rect bubbleRect, bubbleCloseRect;  // minimised
    Rect panelRect;  // expanded, at its final place
    Rect closeRect, minimiseRect, newRect, sendRect, inputRect, viewRect;
    std::vector<AiChatHitRect> suggestionHits;  // id = row of aiChatSuggestions
    std::vector<AiChatHitRect> chipHits;        // id = message index x 8 + chip index
    std::vector<AiChatHitRect> ratingHits;      // id = message index x 2, + 1 for "Kurang tepat"

private:
    void clearInput();
    // Open and not on the login page.
    bool showing(const App& app) const;
    AssistantFeature& owner_;
};
