// The chat panel as the operator meets it: where it sits by window size, how its bubbles
// wrap, what each pressable area does, how the list follows new messages, and which presses
// it keeps from the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/chat_panel.h"
#include "platform/input.h"
#include "support/headless_app.h"

namespace {

// The id lands in replyId. Tests that look at rating presses give each rated reply its own id,
// while the greeting stand-alone case passes an empty one.
AiChatMessage reply(std::wstring text, std::string id) {
    AiChatMessage m;
    m.role = AiChatAssistant;
    m.text = std::move(text);
    m.time = L"10.15";
    m.replyId = std::move(id);
    m.intent = "jawaban";
    return m;
}

AiChatMessage question(std::wstring text) {
    AiChatMessage m;
    m.role = AiChatOperator;
    m.text = std::move(text);
    m.time = L"10.15";
    return m;
}

// A demo session with the chat open and drawn; the greeting bubble of the mascot stays out
// of the way because the expanded panel hides the mascot.
struct ChatShop {
    // The default 1360x860 window puts the panel at x 910 with a width of 430. The layout test
    // below repeats those two numbers as literals, so a change of this default has to be carried
    // over there.
    explicit ChatShop(int w = 1360, int ht = 860) : h({.width = w, .height = ht, .demo = true}) {
        h.run(400, 50);
        h->session.bannerSeenMarker = h->session.bannerMarker;
        chat().open(h.app());
        h.run(400, 50);  // the opening animation is over
    }
    AssistantChat& chat() { return h.assistant().chat; }
    ChatConversation& c() { return chat().conversation; }
    HeadlessApp h;
};

Vec2 centre(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }

} // namespace

TEST(ChatPanel, GeometryFollowsTheWindowSize) {
    struct Case {
        float w, h;
        Rect panel;
        Rect bubble;
    };
    // The expected places follow from margins. The panel keeps 20 px free at the right and bottom,
    // and its top stays at 90 or lower. In 980x700 that gives x = 980 - 20 - 430 = 530 and height
    // = 700 - 90 - 20 = 590. In 1360x860 there would be room for 750, but the height stops at 640,
    // so the top moves down to 200. In 400x500 the width shrinks to 400 - 40 = 360. The bubble
    // ends 96 px from the right edge and 34 px from the bottom.
    const Case cases[] = {
        {980, 700, Rect(530, 90, 430, 590), Rect(604, 614, 280, 52)},
        {1360, 860, Rect(910, 200, 430, 640), Rect(984, 774, 280, 52)},
        {400, 500, Rect(20, 90, 360, 390), Rect(24, 414, 280, 52)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Rect p = aiChatPanelRectFor(c.w, c.h);
        EXPECT_FLOAT_EQ(p.x, c.panel.x);
        EXPECT_FLOAT_EQ(p.y, c.panel.y);
        EXPECT_FLOAT_EQ(p.w, c.panel.w);
        EXPECT_FLOAT_EQ(p.h, c.panel.h);
        const Rect b = aiChatBubbleRectFor(c.w, c.h);
        EXPECT_FLOAT_EQ(b.x, c.bubble.x);
        EXPECT_FLOAT_EQ(b.y, c.bubble.y);
    }
    // The drawn panel records the same place, and the minimised one its bubble only.
    ChatShop s(980, 700);
    EXPECT_FLOAT_EQ(s.chat().panelRect.x, 530);
    EXPECT_FLOAT_EQ(s.chat().panelRect.h, 590);
    EXPECT_TRUE(s.chat().bubbleRect.isEmpty());
    s.chat().minimise();
    // The rectangles are recorded by drawing, so one frame must pass after minimising before they
    // can be compared.
    s.h.frameAfter(16);
    EXPECT_TRUE(s.chat().panelRect.isEmpty());
    EXPECT_FLOAT_EQ(s.chat().bubbleRect.x, 604);
    EXPECT_FLOAT_EQ(s.chat().bubbleRect.y, 614);
}

TEST(ChatPanel, BubblesWrapAtTheirWidthAndKeepAMinimum) {
    ChatShop s;
    Renderer& r = s.h->renderer;
    // Each run of 400 letters has no blank in it, so wrapping at blanks alone could not keep the
    // bubble within its width; the line has to break inside the word as well.
    const std::wstring longText(400, L'x');
    const std::vector<AiChatMessage> messages = {question(L"a"), question(longText + L" " + longText),
                                                 reply(longText + L" " + longText, "r1")};
    const AiChatListLayout l = layoutAiChatMessages(r, messages, false, 910, 430);
    ASSERT_EQ(l.boxes.size(), 3u);
    EXPECT_FLOAT_EQ(l.boxes[0].bubble.w, 66) << "a one-character message";
    EXPECT_FLOAT_EQ(l.boxes[0].bubble.right(), 910 + 430 - 16) << "the operator's bubbles sit on the right";
    // The operator's bubble may take 78 percent of the panel, 430 * 0.78 = 335.4, and its text
    // gets 26 px less, which gives 309.4.
    EXPECT_NEAR(l.boxes[1].textWidth, 309.4f, 0.01f);
    EXPECT_LE(l.boxes[1].bubble.w, 335.4f + 0.01f);
    EXPECT_GT(l.boxes[1].bubble.h, 60) << "a long text wraps over several lines";
    // The assistant's text gets 34 px less than the operator's: 309.4 - 34 = 275.4.
    EXPECT_NEAR(l.boxes[2].textWidth, 275.4f, 0.01f);
    EXPECT_FLOAT_EQ(l.boxes[2].bubble.x, 910 + 46) << "the assistant's bubbles leave room for the avatar";
    EXPECT_FLOAT_EQ(l.boxes[0].top, 14);
    // A waiting reply reserves the typing indicator's 44 pixels at the end.
    const AiChatListLayout waiting = layoutAiChatMessages(r, messages, true, 910, 430);
    EXPECT_FLOAT_EQ(waiting.contentHeight, l.contentHeight + 44);
}

TEST(ChatPanel, SuggestionsTakeAtMostTwoRowsAboveTheField) {
    ChatShop s;
    Renderer& r = s.h->renderer;
    // The arguments are the panel's left edge, its width and the top of the input field, so a
    // field at 780 puts the lowest chip edge at 770.
    const auto wide = layoutAiChatSuggestions(r, 910, 430, 780);
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_FLOAT_EQ(wide.back().rect.bottom(), 770) << "the block ends 10 px above the field";
    EXPECT_GT(wide[4].rect.y, wide[0].rect.y) << "\"Ringkasan hari ini\" starts the second row";
    EXPECT_FLOAT_EQ(wide[5].rect.y, wide[4].rect.y);

    // A strip 220 px wide cannot hold all six chips in two rows. The checks below allow a right
    // edge up to 20 + 220 - 14 = 226, and a second row 32 px under the first.
    const auto narrow = layoutAiChatSuggestions(r, 20, 220, 400);
    ASSERT_FALSE(narrow.empty());
    EXPECT_LT(narrow.size(), 6u) << "chips past the second row are left out";
    for (size_t i = 0; i < narrow.size(); ++i) {
        EXPECT_EQ(narrow[i].id, int32_t(i)) << "in their order, without gaps";
        EXPECT_LE(narrow[i].rect.right(), 20 + 220 - 14 + 0.01f);
        EXPECT_GE(narrow[i].rect.y, narrow.front().rect.y);
        EXPECT_LE(narrow[i].rect.y, narrow.front().rect.y + 32);
    }
}

TEST(ChatPanel, EachAreaHasItsHoverCodeAndPressAction) {
    ChatShop s;
    App& app = s.h.app();
    // Message 5 is a reply with its rating buttons; message 3 carries a chip.
    s.c().messages = {reply(L"Halo", ""), question(L"q1"), reply(L"a1", "r1"), reply(L"Buka TV?", "r3"),
                      question(L"q2"), reply(L"a2", "r5")};
    s.c().messages[0].isWelcome = 1;
    s.c().messages[3].chips.push_back({L"Buka Kontrol TV", ChipOpenTv});
    // Replacing the messages leaves the recorded hit areas as they were drawn before; these frames
    // bring them in line with the new list.
    s.h.run(200, 50);

    const AiChatHitRect* notAccurate = nullptr;
    bool welcomeRated = false;
    for (const AiChatHitRect& hit : s.chat().ratingHits) {
        // A rating id is twice the message index, plus one for the negative button: message 5
        // gives 5 * 2 + 1 = 11. Dividing by two gives the message back, which is how the next line
        // looks for buttons on message 0. The pointer leads into ratingHits, so it is used up
        // before another frame is drawn.
        if (hit.id == 11) notAccurate = &hit;
        if (hit.id / 2 == 0) welcomeRated = true;
    }
    EXPECT_FALSE(welcomeRated) << "the welcome gets no rating buttons";
    ASSERT_NE(notAccurate, nullptr);
    app.onMouseMove(centre(notAccurate->rect));
    // Rating buttons report 1000 plus their id, hence 1011.
    EXPECT_EQ(s.chat().hover, 1011);
    app.onMouseDown(centre(notAccurate->rect));
    EXPECT_EQ(s.c().messages[5].rating, -1);
    EXPECT_STREQ(app.lastInputLayer, "chat");

    struct Area {
        const char* name;
        Rect rect;
        int code;
    };
    s.h.frameAfter(16);
    // Header and send buttons have fixed codes, and suggestions count from 100, so index 2 gives
    // 102. Chips count from 2000 with eight codes for each message, so the first chip of message 3
    // gives 2024. The ranges must stay apart, because one hover value stands for them all.
    const Area areas[] = {{"close", s.chat().closeRect, 3},  {"minimise", s.chat().minimiseRect, 4},
                          {"new", s.chat().newRect, 5},      {"send", s.chat().sendRect, 6},
                          {"suggestion 2", s.chat().suggestionHits.at(2).rect, 102},
                          {"chip", s.chat().chipHits.at(0).rect, 2000 + 3 * 8}};
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        app.onMouseMove(centre(a.rect));
        EXPECT_EQ(s.chat().hover, a.code);
    }
    app.onMouseMove(Vec2(s.chat().panelRect.x + 5, s.chat().panelRect.y + 150));
    EXPECT_EQ(s.chat().hover, -1) << "inside the panel where nothing is drawn";

    // The chip opens its page and minimises the panel.
    app.onMouseDown(centre(s.chat().chipHits.at(0).rect));
    EXPECT_TRUE(s.c().minimised);
    EXPECT_EQ(app.currentScreenId, ScreenTv);
}

TEST(ChatPanel, HeaderAndBubbleButtons) {
    ChatShop s;
    App& app = s.h.app();
    app.onMouseDown(centre(s.chat().minimiseRect));
    EXPECT_TRUE(s.c().minimised);
    EXPECT_FALSE(s.c().inputFocused);
    // The bubble has no rectangle until it has been drawn, so pressing it needs this frame first.
    s.h.frameAfter(16);
    app.onMouseMove(centre(s.chat().bubbleRect));
    EXPECT_EQ(s.chat().hover, 1);
    app.onMouseDown(centre(s.chat().bubbleRect));
    EXPECT_FALSE(s.c().minimised);
    EXPECT_FLOAT_EQ(s.c().openAnim, 1) << "restoring from the bubble does not replay the opening";

    // The id is copied, because the new-chat press replaces the one in the conversation.
    const std::string session = s.c().sessionId;
    // With a second message in the list, a size of one after the press shows that the old messages
    // were dropped and the welcome put back.
    s.c().messages.push_back(question(L"lama"));
    s.h.frameAfter(16);
    app.onMouseDown(centre(s.chat().newRect));
    EXPECT_NE(s.c().sessionId, session);
    ASSERT_EQ(s.c().messages.size(), 1u);
    EXPECT_TRUE(s.c().messages[0].isWelcome);

    s.h.frameAfter(16);
    app.onMouseDown(centre(s.chat().minimiseRect));
    s.h.frameAfter(16);
    app.onMouseDown(centre(s.chat().bubbleCloseRect));
    // Closing from the bubble ends the chat, whereas minimising only folds it up and keeps the
    // conversation open.
    EXPECT_FALSE(s.c().panelOpen);
}

TEST(ChatPanel, PressesInsideAreKeptOutsideArePassedOn) {
    ChatShop s;
    App& app = s.h.app();
    const Rect p = s.chat().panelRect;
    // This is the same empty spot that gave hover -1 above: no button is hit, yet the press is
    // kept and the field holds its focus.
    app.onMouseDown(Vec2(p.x + 5, p.y + 150));
    EXPECT_STREQ(app.lastInputLayer, "chat") << "the page below never sees it";
    EXPECT_TRUE(s.c().inputFocused);

    app.onMouseDown(Vec2(p.x - 200, p.y + 150));
    EXPECT_STRNE(app.lastInputLayer, "chat");
    EXPECT_FALSE(s.c().inputFocused) << "the field gives up the keyboard";
    // A press outside takes only the focus away; the panel stays open and is not minimised.
    EXPECT_TRUE(s.c().panelOpen);
    app.onMouseDown(centre(s.chat().inputRect));
    EXPECT_TRUE(s.c().inputFocused);

    // The typed text and the send button.
    for (wchar_t ch : std::wstring(L"status unit")) app.onChar(ch);
    s.h.frameAfter(16);
    app.onMouseDown(centre(s.chat().sendRect));
    EXPECT_TRUE(s.c().replyPending);
    EXPECT_TRUE(s.chat().input.text.empty());
    EXPECT_TRUE(s.c().inputFocused);
}

TEST(ChatPanel, TheListSticksToTheEndUntilScrolledAway) {
    ChatShop s;
    App& app = s.h.app();
    for (int i = 0; i < 12; ++i) {
        s.c().messages.push_back(question(L"pertanyaan " + std::to_wstring(i)));
        s.c().messages.push_back(reply(L"jawaban yang agak panjang supaya daftar pesannya melebihi tinggi panel", "r"));
    }
    s.h.run(1000, 50);
    const float max = s.chat().scrollMax;
    // More than 300 px of overflow leaves room for the two wheel notches and for one page down
    // from the top without reaching the end.
    ASSERT_GT(max, 300);
    EXPECT_FLOAT_EQ(s.chat().scroll, max) << "stuck to the end";

    // The pointer is placed over the list first, since the wheel event itself carries no position.
    app.mousePos = centre(s.chat().viewRect);
    app.onWheelNotches(2);  // away from the operator: up
    EXPECT_FALSE(s.c().stickToBottom);
    // One notch moves 68 px, so two move 136. The target changes at once, while the drawn scroll
    // follows over the next frames.
    EXPECT_FLOAT_EQ(s.chat().scrollTarget, max - 136);
    s.h.run(1000, 50);
    EXPECT_FLOAT_EQ(s.chat().scroll, max - 136) << "nothing new arrived: the list stays";

    app.onKeyDown(platform::vk::Prior, false, false);
    // A page key moves 240 px, and it counts from the target already reached: 136 + 240 = 376.
    EXPECT_FLOAT_EQ(s.chat().scrollTarget, max - 376);
    for (int i = 0; i < 40; ++i) app.onKeyDown(platform::vk::Prior, false, false);
    EXPECT_FLOAT_EQ(s.chat().scrollTarget, 0) << "clamped at the top";
    app.onKeyDown(platform::vk::Next, false, false);
    EXPECT_FLOAT_EQ(s.chat().scrollTarget, 240);

    // Scrolling back to within 2 px of the end sticks again.
    s.chat().scrollTarget = max - 3;
    // The target goes from max - 3 to max - 1.5, which is inside the 2 px limit. Setting
    // scrollTarget directly does not update the flag; scrollBy does.
    s.chat().scrollBy(1.5f);
    EXPECT_TRUE(s.c().stickToBottom);
    s.chat().scrollBy(-100);
    EXPECT_FALSE(s.c().stickToBottom);

    // A sent message brings the list back to the end.
    for (wchar_t ch : std::wstring(L"bantuan")) app.onChar(ch);
    app.onKeyDown(platform::vk::Return, false, false);
    s.h.run(2500, 50);
    EXPECT_TRUE(s.c().stickToBottom);
    // The new messages make the content longer, so the old maximum no longer marks the end and the
    // list has to follow the new one.
    EXPECT_GT(s.chat().scrollMax, max);
    EXPECT_FLOAT_EQ(s.chat().scroll, s.chat().scrollMax);
}

TEST(ChatPanel, BadgesAndBubbleTexts) {
    EXPECT_EQ(aiChatUnreadBadgeText(8), L"8");
    // The badge has room for one digit, so counts above nine show as 9.
    EXPECT_EQ(aiChatUnreadBadgeText(12), L"9");
    ChatConversation c;
    // With no messages there is nothing to quote, so the invitation to continue is shown.
    EXPECT_EQ(aiChatBubbleSubtitle(c), L"Klik untuk melanjutkan chat");
    c.messages.push_back(reply(L"Baris satu\nbaris dua", "r"));
    // The line break becomes a blank, because the subtitle is a single line.
    EXPECT_EQ(aiChatBubbleSubtitle(c), L"Baris satu baris dua");
    c.messages.back().text = std::wstring(50, L'a');
    EXPECT_EQ(aiChatBubbleSubtitle(c), std::wstring(50, L'a'));  // cut to the bubble's width when drawn
    c.replyPending = true;
    // A pending reply takes precedence over the last message, which is still in the list here.
    EXPECT_EQ(aiChatBubbleSubtitle(c), L"Sedang mengetik...");
}

TEST(ChatPanel, Pictures) {
    ChatShop s;
    for (wchar_t ch : std::wstring(L"status unit")) s.h->onChar(ch);
    s.h->onKeyDown(platform::vk::Return, false, false);
    s.h.run(2000, 50);
    // The three are the welcome, the typed question and its answer; the run above is long enough
    // for the answer to arrive.
    ASSERT_EQ(s.c().messages.size(), 3u);
    EXPECT_TRUE(s.h.saveFrame("assistant_chat_panel.png"));
    s.chat().minimise();
    // The count is set by hand after minimising, so that the picture shows the bubble with unread
    // messages.
    s.c().unread = 3;
    s.h.run(300, 50);
    EXPECT_TRUE(s.h.saveFrame("assistant_chat_bubble.png"));
}
