// Index
//   1. Geometry and layout (no pixels)
//   2. Small pieces: avatar, header button
//   3. The minimised bubble
//   4. The expanded panel: frame, header, input row, suggestions
//   5. The expanded panel: message list, scrolling, chips, ratings, typing dots
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/chat_conversation.h"
#include "assistant/chat_panel.h"
#include "foundation/safe_text.h"
#include "ui/widgets.h"

namespace {

// Used both to measure messages in layoutAiChatMessages and to draw them in drawMessages. The two
// must share one style, or the text would wrap differently from the bubble made for it.
const TextStyle kMessageText(11.0f, 500, false, false, true);
const TextStyle kSuggestionText(9.5f, 650, true);
const TextStyle kChipText(9.5f, 700, true);
const TextStyle kRatingText(8.5f, 700);
const TextStyle kTimeLeft(8.5f, 600);
const TextStyle kTimeRight(8.5f, 600, false, true);

constexpr float kHeaderHeight = 64;
constexpr float kListTop = 65;  // below the header and its line

Color dim() { return rgb(0x8B8D94); }
Color bright(float a = 1) { return rgb(0xF3F4F6, a); }

// The chosen label gains a mark and so becomes wider, which is why its pressable width is measured
// again on each drawn frame.
std::wstring ratingLabel(bool helpful, int32_t rating) {
    if (helpful) return rating == 1 ? L"\u2713 Membantu" : L"Membantu";
    return rating == -1 ? L"\u2717 Kurang tepat" : L"Kurang tepat";
}

} // namespace

// ---- 1. Geometry and layout ------------------------------------------------------------

Rect aiChatPanelRectFor(float W, float H) {
    // A 1280 x 720 window gives 430 x 610 at (830, 90): the width is at its cap, while the height
    // is limited by the window. In a window 400 wide the panel shrinks to 360.
    const float w = std::min(W - 40, 430.0f);
    const float h = std::min(H - 110, 640.0f);
    return {W - w - 20, H - h - 20, w, h};
}

// The bubble has a fixed size and ends 96 from the right edge of the window. At 1280 x 720 it sits
// at (904, 634).
Rect aiChatBubbleRectFor(float W, float H) { return {W - 96 - 280, H - 86, 280, 52}; }

// A panel 430 wide gives 335.4 - 26 = 309.4. The result is a text width; layoutAiChatMessages adds
// the 26 back as padding.
float aiChatMaxBubbleWidth(float panelWidth) { return panelWidth * 0.78f - 26; }

AiChatListLayout layoutAiChatMessages(Renderer& r, const std::vector<AiChatMessage>& messages, bool replyPending,
                                      float panelX, float panelWidth) {
    AiChatListLayout out;
    const float maxWidth = aiChatMaxBubbleWidth(panelWidth);
    float at = 14;
    for (const AiChatMessage& m : messages) {
        const bool mine = m.role == AiChatOperator;
        // Assistant bubbles leave room for the avatar on their left.
        const float allowed = mine ? maxWidth : maxWidth - 34;
        const Vec2 size = r.measureText(m.text, kMessageText, allowed);
        // The two extra pixels give the measured text some slack, and very short texts still get
        // 40. A text 20 wide therefore makes a bubble 66 wide, while a long one stops at the
        // allowed width plus padding.
        const float w = std::min(std::max(size.x + 2, 40.0f), allowed) + 26;
        const float h = size.y + 20;
        AiChatMessageBox box;
        box.top = at;
        box.textWidth = allowed;
        // The operator's bubbles are placed from the right, ending 16 short of the panel's edge.
        // The assistant's start 46 in, after the avatar.
        box.bubble = Rect(mine ? panelX + panelWidth - 16 - w : panelX + 46, at, w, h);
        out.boxes.push_back(box);
        // The bubble is followed by 18 for the time and rating row, 34 more when there are chips,
        // and a gap of 10. A 14 high text takes 62, or 96 with chips. drawMessages repeats the 18
        // and 34 to find a row's end, so they have to change together.
        at += size.y + 20 + 18;
        if (!mine && !m.chips.empty()) at += 34;
        at += 10;
    }
    out.typingTop = at;
    if (replyPending) at += 44;
    out.contentHeight = at + 6;
    return out;
}

std::vector<AiChatHitRect> layoutAiChatSuggestions(Renderer& r, float panelX, float panelWidth, float inputTop) {
    std::vector<AiChatHitRect> chips;
    const float left = panelX + 14;
    const float right = panelX + panelWidth - 14;
    float x = left;
    int row = 0;
    for (size_t i = 0; i < std::size(aiChatSuggestions); ++i) {
        const float w = r.textWidth(aiChatSuggestions[i].label, kSuggestionText) + 22;
        // The second condition keeps a chip wider than the whole row at the row's start, instead
        // of wrapping it and leaving an empty row behind.
        if (x + w > right && x > left) {
            ++row;
            x = left;
        }
        // Two rows at most; what does not fit there is not offered at all.
        if (row > 1) break;
        // The y is provisional, counted from the top of the block, because the number of rows is
        // not known until the loop ends. The last step shifts the chips to their final place.
        chips.push_back({Rect(x, float(row) * 32, w, 26), int32_t(i)});
        x += w + 6;
    }
    // The block ends 10 px above the message field.
    const float rows = chips.empty() ? 0.0f : chips.back().rect.y / 32 + 1;
    // With two rows and inputTop at 500, top is 500 - 36 - 32 = 432. The second row then starts at
    // 464 and ends at 490.
    const float top = inputTop - 10 - 26 - (rows - 1) * 32;
    for (AiChatHitRect& c : chips) c.rect.y += top;
    return chips;
}

std::wstring aiChatBubbleSubtitle(const ChatConversation& c) {
    std::wstring text;
    if (c.replyPending) {
        text = L"Sedang mengetik...";
    } else if (c.messages.empty()) {
        text = L"Klik untuk melanjutkan chat";
    } else {
        // One line; the bubble fits it to its width where it is drawn.
        text = safeShownText(c.messages.back().text);
    }
    return text;
}

// Counts above nine show as "9". Zero would show as "0", but drawBubble draws the badge only for a
// positive count.
std::wstring aiChatUnreadBadgeText(int32_t unread) { return std::to_wstring(std::clamp(unread, 0, 9)); }

// ---- 2. Small pieces -------------------------------------------------------------------

void drawAiChatAvatar(Renderer& r, Vec2 c, float radius, float t) {
    if (!r.softwareMode) r.glowCircle(c, radius * 1.8f, withAlpha(Palette::accent(), 0.3f), 0);
    r.fillCircle(c, radius, Palette::accent());
    // The face is drawn in units of an avatar with radius 11, so one set of numbers serves the
    // sizes 10, 13 and 15 used in this panel.
    const float u = radius / 11;
    r.fillRoundRect(Rect(c.x - 7 * u, c.y - 4 * u, 14 * u, 8 * u), 4 * u, rgb(0x090A12, 0.9f));
    // A short blink every four seconds.
    const float k = std::fmod(t, 4.0f) > 3.85f ? 0.3f : 1.0f;
    const Color eye = rgb(0x9FF5DA);
    r.fillRoundRect(Rect(c.x - 4.5f * u, c.y - 2.5f * u * k, 2.5f * u, 5 * u * k), 1.2f * u, eye);
    r.fillRoundRect(Rect(c.x + 2 * u, c.y - 2.5f * u * k, 2.5f * u, 5 * u * k), 1.2f * u, eye);
}

void drawAiChatHeaderButton(Renderer& r, const Rect& rect, bool hovered, const std::wstring& glyph, float glyphSize) {
    r.fillRoundRect(rect, 8, white(hovered ? 0.11f : 0.04f));
    r.drawText(glyph, rect, TextStyle(glyphSize, 600, true), bright());
}

// ---- 3. The minimised bubble ------------------------------------------------------------

namespace {

void drawBubble(AssistantChat& chat, Renderer& r, float t) {
    const ChatConversation& c = chat.conversation;
    const Rect b = aiChatBubbleRectFor(r.width(), r.height());
    chat.bubbleRect = b;
    r.softShadowUnderOpaque(b, 26, 0.8f, 18, 6);
    r.fillRoundRectGradient(b, 26, rgb(0x1A1B26), rgb(0x111219), true);
    r.strokeRoundRect(b, 26, withAlpha(Palette::accentLight(), chat.hover == ai_chat_hover::kBubble ? 0.7f : 0.38f), 1);
    drawAiChatAvatar(r, Vec2(b.x + 27, b.y + 26), 13, t);
    r.drawText(L"Rilo AI", Rect(b.x + 50, b.y + 8, 140, 18), TextStyle(11.5f, 800), bright());
    const TextStyle subtitleStyle(9.5f, 500);
    // Shortening to 180 ends the subtitle at 230 from the bubble's left edge, clear of the close
    // button that begins at 242.
    r.drawText(r.fitText(aiChatBubbleSubtitle(c), subtitleStyle, 180), Rect(b.x + 50, b.y + 26, 180, 16), subtitleStyle,
               rgb(0x8B8D94, 0.95f));

    // This area lies inside bubbleRect, so a point on the button matches both records, and whoever
    // tests them has to look at this one first.
    chat.bubbleCloseRect = Rect(b.x + 280 - 38, b.y + 13, 26, 26);
    const Rect& x = chat.bubbleCloseRect;
    r.fillCircle(Vec2(x.centerX(), x.centerY()), 13, white(chat.hover == ai_chat_hover::kBubbleClose ? 0.12f : 0.05f));
    r.drawText(L"\u00D7", x, TextStyle(12, 600, true), dim());

    if (c.unread > 0) {
        const Vec2 at(b.x + 38, b.y + 10);
        r.fillCircle(at, 8, rgb(0xEF4444));
        r.drawText(aiChatUnreadBadgeText(c.unread), Rect(at.x - 8, at.y - 8, 16, 16), TextStyle(8.5f, 800, true), bright());
    }
}

// ---- 4. The expanded panel: frame, header, input row, suggestions -------------------------

void drawFrameAndHeader(AssistantChat& chat, Renderer& r, const Rect& p, float t) {
    const ChatConversation& c = chat.conversation;
    r.softShadowUnderOpaque(p, 18, 1, 34, 14);
    r.fillRoundRectGradient(p, 18, rgb(0x13141C), rgb(0x0C0D12), false);
    r.strokeRoundRect(p, 18, white(0.10f), 1);

    r.fillRoundRectGradient(Rect(p.x + 1, p.y + 1, p.w - 2, kHeaderHeight), 18, withAlpha(Palette::accent(), 0.2f),
                            rgb(0x13141C, 0), false);
    drawAiChatAvatar(r, Vec2(p.x + 34, p.y + 32), 15, t);
    r.drawText(L"Rilo AI", Rect(p.x + 60, p.y + 13, 160, 20), TextStyle(14, 800), bright());
    // The sine is mapped to 0..1 and then to an opacity between 0.55 and 1, so the dot pulses
    // without going out.
    r.fillCircle(Vec2(p.x + 64, p.y + 42), 3.5f, rgb(0x22C55E, (std::sin(4 * t) * 0.5f + 0.5f) * 0.45f + 0.55f));
    r.drawText(c.replyPending ? L"sedang mengetik..." : L"Online \u2022 asisten kasir", Rect(p.x + 72, p.y + 34, 200, 16),
               TextStyle(9.5f, 600), rgb(0x8B8D94, 0.95f));

    const float right = p.x + p.w;
    // The buttons are placed from the right edge with gaps of 6. They are recorded from the
    // rectangle being drawn, so while the panel slides in, the pressable areas move with the
    // picture.
    chat.closeRect = Rect(right - 44, p.y + 17, 30, 30);
    chat.minimiseRect = Rect(right - 80, p.y + 17, 30, 30);
    chat.newRect = Rect(right - 156, p.y + 17, 70, 30);
    drawAiChatHeaderButton(r, chat.closeRect, chat.hover == ai_chat_hover::kClose, L"\u00D7", 15);
    drawAiChatHeaderButton(r, chat.minimiseRect, chat.hover == ai_chat_hover::kMinimise, L"\u2013", 14);
    const Rect& n = chat.newRect;
    r.fillRoundRect(n, 8, white(chat.hover == ai_chat_hover::kNew ? 0.11f : 0.04f));
    r.drawIcon(IconRefresh, Rect(n.x + 9, n.centerY() - 6.5f, 13, 13), dim(), 1.6f);
    r.drawText(L"Baru", Rect(n.x + 28, n.y, 40, n.h), TextStyle(9.5f, 700), bright());

    r.fillRect(Rect(p.x + 1, p.y + kHeaderHeight, p.w - 2, 1), white(0.07f));
}

void drawInputRow(App& app, AssistantChat& chat, Renderer& r, const Rect& p) {
    const ChatConversation& c = chat.conversation;
    const float yIn = p.y + p.h - 14 - 46;
    // The send button's 46 and a gap of 8 are taken off the field. In a panel 430 wide the field
    // runs from 14 to 362 and the button from 370 to 416, leaving the same margin of 14 on both
    // sides.
    chat.inputRect = Rect(p.x + 14, yIn, p.w - 28 - 46 - 8, 46);
    chat.sendRect = Rect(p.x + 14 + p.w - 28 - 46, yIn, 46, 46);
    // The conversation holds the focus flag and the field only gets a copy before drawing, so
    // open, minimise and close control it without knowing the field.
    chat.input.focused = c.inputFocused;
    drawTextField(r, chat.inputRect, chat.input, IconChat, L"Tulis pesan untuk Rilo AI...", app.dt);

    // The button looks inactive when the field is empty or a reply is pending, which are cases
    // where send returns false.
    const bool idle = chat.input.text.empty() || c.replyPending;
    const Rect& s = chat.sendRect;
    if (idle) {
        r.fillRoundRect(s, 10, white(0.06f));
    } else {
        r.fillRoundRect(s, 10, chat.hover == ai_chat_hover::kSend ? Palette::accentLight() : Palette::accent());
    }
    r.drawIcon(IconChevronRight, s.inset(13), idle ? rgb(0x52545B) : bright(), 2.2f);
}

float drawSuggestions(AssistantChat& chat, Renderer& r, const Rect& p) {
    // Reads inputRect, so drawInputRow must have run earlier in the same frame. The returned top
    // tells drawMessages where its area has to end.
    chat.suggestionHits = layoutAiChatSuggestions(r, p.x, p.w, chat.inputRect.y);
    const float top = chat.suggestionHits.empty() ? chat.inputRect.y - 10 : chat.suggestionHits.front().rect.y;
    r.fillRect(Rect(p.x + 1, top - 10, p.w - 2, 1), white(0.06f));
    for (const AiChatHitRect& h : chat.suggestionHits) {
        // The hover code is a base plus the row's id; ratings and chips below use the same scheme
        // with their own bases.
        const bool hovered = chat.hover == ai_chat_hover::kSuggestion + h.id;
        r.fillRoundRect(h.rect, 13, hovered ? withAlpha(Palette::accentLight(), 0.2f) : white(0.05f));
        r.strokeRoundRect(h.rect, 13, hovered ? withAlpha(Palette::accentLight(), 0.6f) : white(0.10f), 1);
        r.drawText(aiChatSuggestions[h.id].label, h.rect, kSuggestionText, bright(hovered ? 1.0f : 0.85f));
    }
    return top;
}

// ---- 5. The message list ------------------------------------------------------------------

void drawTypingIndicator(Renderer& r, float x, float top, float t) {
    drawAiChatAvatar(r, Vec2(x + 28, top + 14), 10, t);
    r.fillRoundRect(Rect(x + 46, top, 62, 30), 14, rgb(0x1C1D27));
    for (int i = 0; i < 3; ++i) {
        // Each dot trails the one before it by 0.8 radians. Cutting off the negative half of the
        // wave lets a dot rest on the line for half its cycle before it rises, by up to 3 px.
        const float s = std::max(std::sin(7 * t - 0.8f * float(i)), 0.0f);
        r.fillCircle(Vec2(x + 46 + 18 + 13 * float(i), top + 15 - 3 * s), 3.2f, rgb(0x8B8D94, s * 0.45f + 0.55f));
    }
}

void drawMessages(App& app, AssistantChat& chat, Renderer& r, const Rect& p, float blockTop, float t) {
    ChatConversation& c = chat.conversation;
    // The list ends 11 above the suggestions, one pixel over the dividing line drawn at 10. In a
    // very low window the height becomes 0 instead of negative.
    chat.viewRect = Rect(p.x + 1, p.y + kListTop, p.w - 2, std::max(0.0f, blockTop - 11 - (p.y + kListTop)));
    const Rect& view = chat.viewRect;
    // Laid out from the same messages that are drawn below, so boxes[i] belongs to messages[i].
    // Changing the messages between this call and the loop would break that pairing.
    const AiChatListLayout layout = layoutAiChatMessages(r, c.messages, c.replyPending, p.x, p.w);

    // Scrolling: follow the end while stuck to it, ease the shown offset toward the wanted one.
    chat.scrollMax = std::max(layout.contentHeight - view.h, 0.0f);
    if (c.stickToBottom) chat.scrollTarget = chat.scrollMax;
    // The limit can shrink, for example when old messages are trimmed or the window grows, so a
    // target set earlier is brought back into range here.
    chat.scrollTarget = std::clamp(chat.scrollTarget, 0.0f, chat.scrollMax);
    // Moves by a share of the remaining distance: about 23% at 60 frames per second. The cap of 1
    // keeps a long frame from overshooting the target, and the next line ends the approach once
    // less than half a pixel is left.
    chat.scroll += (chat.scrollTarget - chat.scroll) * std::min(14 * app.dt, 1.0f);
    if (std::fabs(chat.scrollTarget - chat.scroll) < 0.5f) chat.scroll = chat.scrollTarget;
    const float origin = p.y + kListTop - chat.scroll;

    r.pushClip(view);
    for (size_t i = 0; i < c.messages.size(); ++i) {
        const AiChatMessage& m = c.messages[i];
        const AiChatMessageBox& box = layout.boxes[i];
        const Rect b(box.bubble.x, origin + box.bubble.y, box.bubble.w, box.bubble.h);
        // Includes the row of times and ratings and the chips, so a message whose bubble has
        // scrolled off is still drawn while its chips show. A skipped message records no pressable
        // areas either.
        const float rowEnd = b.bottom() + 18 + (m.chips.empty() ? 0 : 34);
        if (rowEnd < view.y - 10 || b.y > view.bottom() + 10) continue;
        const Rect textRect(b.x + 13, b.y + 10, b.w - 24, b.h - 16);
        if (m.role == AiChatOperator) {
            r.fillRoundRectGradient(b, 14, Palette::accent(), Palette::accentDark(), true);
            r.drawText(m.text, textRect, kMessageText, bright());
            r.drawText(m.time, Rect(b.x - 40, b.bottom() + 3, b.w + 40, 13), kTimeRight, rgb(0x8B8D94, 0.75f));
            continue;
        }
        drawAiChatAvatar(r, Vec2(p.x + 28, b.y + 14), 10, t);
        r.fillRoundRect(b, 14, rgb(0x1C1D27));
        r.strokeRoundRect(b, 14, white(0.07f), 1);
        r.drawText(m.text, textRect, kMessageText, bright(0.95f));
        r.drawText(m.time, Rect(b.x + 2, b.bottom() + 3, 40, 13), kTimeLeft, rgb(0x8B8D94, 0.75f));

        // The welcome has no reply id and cannot be rated; rate refuses a message without one as
        // well.
        if (!m.isWelcome && !m.replyId.empty()) {
            float x = b.x + 44;
            for (int k = 0; k < 2; ++k) {
                const std::wstring label = ratingLabel(k == 0, m.rating);
                const Rect hit(x, b.bottom() + 2, r.textWidth(label, kRatingText) + 4, 15);
                // Two ids per message: message 3 has 6 for the helpful label and 7 for the other,
                // so halving the id gives back the index.
                const int32_t id = int32_t(2 * i) + k;
                const bool chosen = k == 0 ? m.rating == 1 : m.rating == -1;
                Color colour = k == 0 ? rgb(0x22C55E) : rgb(0xF59E0B);
                if (!chosen) colour = rgb(0x8B8D94, chat.hover == ai_chat_hover::kRating + id ? 1.0f : 0.6f);
                r.drawText(label, Rect(hit.x + 2, hit.y, hit.w, hit.h), kRatingText, colour);
                // hitRect has to be called while the list's clip is in force, since the filter
                // after popClip relies on hidden areas coming back empty.
                chat.ratingHits.push_back({r.hitRect(hit), id});
                x = hit.right() + 10;
            }
        }

        float x = b.x;
        // The limit of 8 belongs to the id formula below: message 3 owns 24 to 31, and a ninth
        // chip would take the first id of message 4.
        for (size_t k = 0; k < m.chips.size() && k < 8; ++k) {
            const float w = r.textWidth(m.chips[k].label, kChipText) + 24;
            // One row; a chip that would stick out ends it.
            if (x + w > p.x + p.w - 14) break;
            // Ends 48 below the bubble, within the 18 + 34 = 52 that the layout set aside for the
            // two rows.
            const Rect chip(x, b.bottom() + 20, w, 28);
            const int32_t id = int32_t(i * 8 + k);
            const bool hovered = chat.hover == ai_chat_hover::kChip + id;
            r.fillRoundRect(chip, 14, withAlpha(Palette::accentLight(), hovered ? 0.26f : 0.12f));
            r.strokeRoundRect(chip, 14, withAlpha(Palette::accentLight(), 0.45f), 1);
            r.drawText(m.chips[k].label, chip, kChipText, Palette::accentLight());
            chat.chipHits.push_back({r.hitRect(chip), id});
            x += w + 6;
        }
    }
    if (c.replyPending) drawTypingIndicator(r, p.x, origin + layout.typingTop, t);
    r.popClip();

    // What the list hides cannot be pressed: each was recorded with the part the clip showed.
    auto hidden = [](const AiChatHitRect& h) { return h.rect.isEmpty(); };
    std::erase_if(chat.chipHits, hidden);
    std::erase_if(chat.ratingHits, hidden);

    if (chat.scrollMax > 1) {
        // The thumb has the same share of the view as the view has of the content, but at least
        // 26. A view of 400 over 800 of content gives 200; at half the scroll range it starts 4 +
        // 96 = 100 below the view's top.
        const float h = std::max(view.h * view.h / layout.contentHeight, 26.0f);
        const float y = view.y + 4 + (chat.scroll / chat.scrollMax) * (view.h - 8 - h);
        r.fillRoundRect(Rect(p.x + p.w - 7, y, 3, h), 1.5f, white(0.18f));
    }
}

} // namespace

void drawAiChat(App& app, Renderer& r) {
    AssistantFeature* feature = app.feature<AssistantFeature>();
    if (!feature) return;
    AssistantChat& chat = feature->chat;
    // The branch drawn fills in its own areas, so the other state's never match.
    chat.suggestionHits.clear();
    chat.chipHits.clear();
    chat.ratingHits.clear();
    chat.bubbleRect = chat.bubbleCloseRect = chat.panelRect = Rect();
    const float t = r.timeSeconds();
    if (chat.conversation.minimised) {
        drawBubble(chat, r, t);
        return;
    }
    chat.panelRect = aiChatPanelRectFor(r.width(), r.height());
    // A cubic ease-out: halfway through the opening e is already 0.875, leaving 3.25 of the 26 px
    // slide. The same value drives the fade.
    const float e = 1 - std::pow(1 - std::clamp(chat.conversation.openAnim, 0.0f, 1.0f), 3.0f);
    Rect p = chat.panelRect;
    // Only the copy is shifted, so panelRect keeps the panel's final place during the slide.
    p.y += 26 * (1 - e);
    // Stays in effect until the function returns, so it has to be created before the four drawing
    // calls that should fade in.
    ScopedOpacity fade(r, e);
    // The order matters from here on: the input row records the rectangle the suggestions are
    // stacked on, and the suggestions return the limit for the message list.
    drawFrameAndHeader(chat, r, p, t);
    drawInputRow(app, chat, r, p);
    const float blockTop = drawSuggestions(chat, r, p);
    drawMessages(app, chat, r, p, blockTop, t);
}
