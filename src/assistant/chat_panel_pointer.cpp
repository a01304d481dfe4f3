// The chat panel under the pointer: hover codes and presses, tested against the areas the
// last draw recorded (chat_panel_draw.cpp).
#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/chat_panel.h"

namespace {

int hoverCode(const AssistantChat& chat, Vec2 p) {
    int code = ai_chat_hover::kNone;
    if (chat.closeRect.contains(p)) code = ai_chat_hover::kClose;
    else if (chat.minimiseRect.contains(p)) code = ai_chat_hover::kMinimise;
    else if (chat.newRect.contains(p)) code = ai_chat_hover::kNew;
    else if (chat.sendRect.contains(p)) code = ai_chat_hover::kSend;
    // A later match replaces an earlier one.
    for (const AiChatHitRect& h : chat.suggestionHits)
        if (h.rect.contains(p)) code = ai_chat_hover::kSuggestion + h.id;
    for (const AiChatHitRect& h : chat.chipHits)
        if (h.rect.contains(p)) code = ai_chat_hover::kChip + h.id;
    for (const AiChatHitRect& h : chat.ratingHits)
        if (h.rect.contains(p)) code = ai_chat_hover::kRating + h.id;
    return code;
}

const AiChatHitRect* hitAt(const std::vector<AiChatHitRect>& hits, Vec2 p) {
    for (const AiChatHitRect& h : hits)
        if (h.rect.contains(p)) return &h;
    return nullptr;
}

} // namespace

bool onAiChatHover(App& app, Vec2 p) {
    AssistantFeature* feature = app.feature<AssistantFeature>();
    if (!feature) return false;
    AssistantChat& chat = feature->chat;
    chat.hover = ai_chat_hover::kNone;
    if (chat.conversation.minimised) {
        if (chat.bubbleCloseRect.contains(p)) chat.hover = ai_chat_hover::kBubbleClose;
        else if (chat.bubbleRect.contains(p)) chat.hover = ai_chat_hover::kBubble;
        else return false;
        setHandCursor(true);
        return true;
    }
    if (!chat.panelRect.contains(p)) return false;
    chat.hover = hoverCode(chat, p);
    setHandCursor(chat.hover != ai_chat_hover::kNone);
    return true;
}

bool onAiChatClick(App& app, Vec2 p) {
    AssistantFeature* feature = app.feature<AssistantFeature>();
    if (!feature) return false;
    AssistantChat& chat = feature->chat;
    ChatConversation& c = chat.conversation;
    if (c.minimised) {
        if (chat.bubbleCloseRect.contains(p)) {
            chat.close();
            return true;
        }
        if (chat.bubbleRect.contains(p)) {
            chat.open(app);
            return true;
        }
        return false;
    }
    if (!chat.panelRect.contains(p)) {
        // The page below gets the press; the field no longer takes the keys.
        c.inputFocused = false;
        return false;
    }
    if (chat.closeRect.contains(p)) {
        chat.close();
    } else if (chat.minimiseRect.contains(p)) {
        chat.minimise();
    } else if (chat.newRect.contains(p)) {
        chat.startNew(app);
    } else if (chat.sendRect.contains(p)) {
        chat.sendInput(app);
        // A command that opened a page has minimised the panel; that one keeps no focus.
        if (!c.minimised) c.inputFocused = true;
    } else if (chat.inputRect.contains(p)) {
        c.inputFocused = true;
    } else if (const AiChatHitRect* s = hitAt(chat.suggestionHits, p)) {
        chat.sendSuggestion(app, size_t(s->id));
    } else if (const AiChatHitRect* rating = hitAt(chat.ratingHits, p)) {
        chat.rate(app, size_t(rating->id / 2), rating->id % 2 ? -1 : 1);
    } else if (const AiChatHitRect* chip = hitAt(chat.chipHits, p)) {
        const size_t index = size_t(chip->id / 8);
        const size_t k = size_t(chip->id % 8);
        if (index < c.messages.size() && k < c.messages[index].chips.size()) chat.runChip(app, c.messages[index].chips[k].kind);
    }
    // Anything else inside the panel is swallowed: the page below never sees it.
    return true;
}
