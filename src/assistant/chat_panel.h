// The assistant chat panel's look and pointer layout: the minimised bubble in the bottom
// right corner, or the expanded panel with its header, message list, suggestions and message
// field. Drawing records every pressable area in AssistantChat, and the pointer functions
// test the pointer against those records, so a press always acts on what the last frame
// showed. The assistant's registration installs the three entry points as services.
//
// The layout helpers are separate from the drawing so the geometry can be checked without
// pixels; they only measure text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assistant/ai_chat_message.h"
#include "assistant/assistant_chat.h"
#include "ui/renderer.h"
#include "ui/ui_kit.h"

class App;
class ChatConversation;

// ---- Geometry by window size (logical pixels) ----
// The expanded panel at its final place: at most 430 x 640, 20 from the right and bottom.
Rect aiChatPanelRectFor(float windowWidth, float windowHeight);
// The minimised bubble, left of the mascot.
Rect aiChatBubbleRectFor(float windowWidth, float windowHeight);
// Widest bubble of the message list in a panel this wide (text plus its 26 px of padding).
float aiChatMaxBubbleWidth(float panelWidth);

// ---- The message list ----
struct AiChatMessageBox {
    float top = 0;      // from the top of the list's content
    Rect bubble;        // x in window pixels, y from the top of the list's content
    float textWidth = 0;  // width the text wraps at
};
struct AiChatListLayout {
    std::vector<AiChatMessageBox> boxes;  // one per message, in order
    float typingTop = 0;                  // where the typing indicator sits while a reply waits
    float contentHeight = 0;
};
AiChatListLayout layoutAiChatMessages(Renderer& r, const std::vector<AiChatMessage>& messages, bool replyPending,
                                      float panelX, float panelWidth);

// The suggestion chips above the message field, at most two rows ending 10 px above
// `inputTop`; ids are the rows of aiChatSuggestions. Chips that do not fit are left out.
std::vector<AiChatHitRect> layoutAiChatSuggestions(Renderer& r, float panelX, float panelWidth, float inputTop);

// ---- Texts of the minimised bubble ----
// The last message as one line (or what the chat is doing); shortened to the bubble's width
// where it is drawn.
std::wstring aiChatBubbleSubtitle(const ChatConversation& c);
// The unread count as the badge shows it: at most "9".
std::wstring aiChatUnreadBadgeText(int32_t unread);

// ---- Entry points (installed as assistant services) ----
void drawAiChat(App& app, Renderer& r);
// Sets the hover code and the cursor; true while the pointer is over the bubble or the panel.
bool onAiChatHover(App& app, Vec2 p);
// True when the press was taken.
bool onAiChatClick(App& app, Vec2 p);

// The assistant's round avatar with its visor and blinking eyes.
void drawAiChatAvatar(Renderer& r, Vec2 centre, float radius, float t);
void drawAiChatHeaderButton(Renderer& r, const Rect& rect, bool hovered, const std::wstring& glyph, float glyphSize);
