// The chat page without a network: how replies become threads and messages, the demo
// conversations of both modes, typing and sending, quick replies, deleting, the wheel over
// the bubbles and over a thread list longer than its panel, and pictures of both modes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/input.h"
#include "screens/admin/admin_registration.h"
#include "screens/admin/chat_screen.h"
#include "support/headless_app.h"

namespace {

// The mode decides which members count. A customer thread takes its id from public_customer_id, so
// 7 wins over "id":99, while a TV thread takes "id" and ends up with 0 when only the customer id
// is there. Unread counts may arrive as text, boolean or fraction: "3" gives 3, true gives 1 and
// 2.9 is cut to 2. A missing count is 0.
TEST(ChatReplies, ThreadsAreNamedByModeAndReadLeniently) {
    // The TV item with "(PS5)" needs the raw string delimiter j, because its text contains a
    // closing parenthesis followed by a quote, which would end a plain raw string early.
    const struct {
        int mode;
        const char* item;
        int64_t id;
        std::wstring name;
        int unread;
    } cases[] = {
        {ChatCustomer, R"({"public_customer_id":7,"id":99,"nama_lengkap":"Sari","unread":"3"})", 7, L"Sari", 3},
        {ChatCustomer, R"({"public_customer_id":"8","tv_nama":"TV 01","unread":true})", 8, L"", 1},
        {ChatTvScreen, R"j({"id":5,"tv_nama":"TV 01 (PS5)","sender_name":"Bima","unread":2.9})j", 5,
         L"TV 01 (PS5) \u2022 Bima", 2},
        {ChatTvScreen, R"({"id":6,"tv_nama":"TV 04","sender_name":"","nama_lengkap":"X"})", 6, L"TV 04", 0},
        {ChatTvScreen, R"({"public_customer_id":3,"tv_nama":"TV 02"})", 0, L"TV 02", 0},
    };
    for (const auto& c : cases) {
        const ChatThread t = parseChatThread(c.mode, JsonValue::parse(c.item));
        EXPECT_EQ(t.id, c.id) << c.item;
        EXPECT_EQ(t.name, c.name) << c.item;
        EXPECT_EQ(t.unread, c.unread) << c.item;
    }
    // A number where text is expected is turned into its digits.
    EXPECT_EQ(parseChatThread(ChatCustomer, JsonValue::parse(R"({"last_message":12})")).lastMessage, L"12");
}

// The comparison is case-sensitive, so "Tenant" or a missing sender type lands on the customer's
// side. A time that can't be read as a date is shown as it came, and a missing one as an empty
// string.
TEST(ChatReplies, OnlyTheShopsExactSenderTypeIsOwn) {
    const struct {
        const char* item;
        bool own;
        std::wstring time;
    } cases[] = {
        {R"({"sender_type":"tenant","message":"a","created_at":"2026-03-07 14:30:00"})", true,
         L"7 Maret 2026 \u2022 14:30"},
        {R"({"sender_type":"Tenant","message":"a","created_at":"kemarin"})", false, L"kemarin"},
        {R"({"sender_type":"customer","message":"a"})", false, L""},
        {R"({"message":"a"})", false, L""},
    };
    for (const auto& c : cases) {
        const ChatMessage m = parseChatMessage(JsonValue::parse(c.item));
        EXPECT_EQ(m.own, c.own) << c.item;
        EXPECT_EQ(m.time, c.time) << c.item;
        EXPECT_EQ(m.text, L"a") << c.item;
    }
}

// In demo mode the page fills its threads and messages within the call itself, so these tests have
// no settle step and check the result right after each action.
class ChatDemo : public ::testing::Test {
protected:
    ChatDemo() : h(HeadlessOptions{.demo = true}) {}
    App& app() { return h.app(); }
    void type(ChatScreen& s, const std::wstring& text) {
        for (wchar_t c : text) s.onChar(app(), c);
    }
    HeadlessApp h;
};

TEST_F(ChatDemo, EachModeOpensItsSampleThreadsAndNeverReloadsItself) {
    ChatScreen tv(ChatTvScreen), customer(ChatCustomer);
    tv.onEnter(app());
    customer.onEnter(app());
    ASSERT_EQ(tv.threads.size(), 2u);
    ASSERT_EQ(customer.threads.size(), 3u);
    EXPECT_EQ(tv.threads[0].name, L"TV 01 (PS5)");
    EXPECT_EQ(tv.threads[0].unread, 1);
    EXPECT_EQ(customer.threads[2].lastMessage, L"Sudah transfer ya kak");
    EXPECT_EQ(tv.selectedId, 1);
    ASSERT_EQ(tv.messages.size(), 2u);
    EXPECT_EQ(tv.messages[1].text, L"Siap kak, segera diantar ke TV 01!");
    EXPECT_EQ(tv.messages[1].time, L"16:05");
    EXPECT_TRUE(tv.messages[1].own);
    EXPECT_EQ(customer.messages[0].text, L"Kak, PS 3 masih kosong?");

    tv.muatPesan(app(), 2, true);
    EXPECT_EQ(tv.messages[0].text, L"Stiknya kurang responsif kak di TV 04");
    customer.muatPesan(app(), 3, true);
    EXPECT_EQ(customer.messages[0].text, L"Sudah transfer DP Rp 50.000 ya kak");
    EXPECT_EQ(customer.threads[2].unread, 0);

    // Ten steps of one second pass the 4-second interval twice, and still no request may start.
    // The open thread also has to stay the second one, which a reload could have changed.
    for (int i = 0; i < 10; ++i) tv.update(app(), 1.0f);
    EXPECT_FALSE(tv.threadsRequest || tv.messagesRequest);
    EXPECT_EQ(tv.messages[0].text, L"Stiknya kurang responsif kak di TV 04");
}

TEST_F(ChatDemo, TypingEnterAndDeleteWorkOnTheSampleData) {
    ChatScreen s(ChatCustomer);
    s.onEnter(app());
    EXPECT_TRUE(s.capturesKeyboard());
    s.onKeyDown(app(), platform::vk::Return, false, false);
    EXPECT_EQ(s.messages.size(), 2u) << "Enter on an empty line sends nothing";

    // The bell character is a control character and must not enter the line. Back then removes the
    // "!", leaving "Bisa kak", and the "?" completes the text. Had the bell been stored, it would
    // still sit before the question mark.
    type(s, L"Bisa kak\u0007!");
    s.onKeyDown(app(), platform::vk::Back, false, false);
    type(s, L"?");
    s.onKeyDown(app(), platform::vk::Return, false, false);
    ASSERT_EQ(s.messages.size(), 3u);
    EXPECT_TRUE(s.messages.back().own);
    EXPECT_EQ(s.messages.back().text, L"Bisa kak?");
    // The list entry follows the sent message too, so the panel and the bubbles agree.
    EXPECT_EQ(s.threads[0].lastMessage, L"Bisa kak?");
    EXPECT_TRUE(s.input.text.empty());

    s.tekanHapus(app());
    EXPECT_EQ(s.threads.size(), 3u) << "the first press only arms";
    // The second press deletes thread 1, and the new first thread, id 2, opens with its own
    // messages.
    s.tekanHapus(app());
    ASSERT_EQ(s.threads.size(), 2u);
    EXPECT_EQ(s.selectedId, 2);
    EXPECT_EQ(s.messages[0].text, L"Oke besok saya booking jam 7 malam ya kak");
    EXPECT_EQ(app().toasts.text, L"Percakapan dihapus.");
    // Two direct deletes remove the two threads that are left, each one opening the next first
    // thread until none remains and the selection returns to 0.
    s.hapusPercakapan(app());
    s.hapusPercakapan(app());
    EXPECT_TRUE(s.threads.empty());
    EXPECT_EQ(s.selectedId, 0);
    EXPECT_TRUE(s.messages.empty());
    type(s, L"halo");
    s.kirimPesan(app());
    EXPECT_TRUE(s.messages.empty()) << "no thread open: nothing is sent";
}

// The scroll moves by 0.6 of the wheel delta and is then clamped to 0 through 800. A delta of 68
// moves it by 40.8; from 790 that would be 830.8, so it stops at 800. From 100 a delta of -1000
// would reach -500 and stops at 0.
TEST_F(ChatDemo, TheWheelKeepsTheBubblesBetweenTheirAnchorAnd800) {
    ChatScreen s(ChatTvScreen);
    s.onEnter(app());
    const struct {
        float start, delta, expected;
    } cases[] = {{0, -68, 0}, {0, 68, 40.8f}, {790, 68, 800}, {100, -1000, 0}, {800, 0, 800}};
    for (const auto& c : cases) {
        s.messageScroll = c.start;
        s.onWheel(app(), c.delta);
        EXPECT_FLOAT_EQ(s.messageScroll, c.expected) << c.start << " " << c.delta;
    }
}

class ChatPage : public ChatDemo {
protected:
    // The screens have to be registered before a module can be opened by its title. The cast gives
    // null when another screen came up, so callers assert the pointer before using it.
    std::shared_ptr<ChatScreen> open(const wchar_t* title) {
        registerAdminSubsystem();
        app().openModuleByName(title);
        h.run(600);
        auto page = std::dynamic_pointer_cast<ChatScreen>(app().currentScreen);
        EXPECT_TRUE(page) << "the catalogue entry opens the chat page";
        return page;
    }
};

TEST_F(ChatPage, QuickReplyClickSendsAndTheLongThreadListScrolls) {
    auto s = open(L"Chat TV");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, ChatTvScreen);
    // The rectangles used for hit testing belong to the laid-out page, so frames must have run
    // before a click can be aimed at one.
    ASSERT_FALSE(s->quickReplyRects[0].isEmpty());
    // Copied before the click, because the handler may change the page.
    const Rect chip = s->quickReplyRects[1];
    s->onMouseDown(app(), {chip.centerX(), chip.centerY()});
    ASSERT_EQ(s->messages.size(), 3u);
    EXPECT_EQ(s->messages.back().text, L"Petugas segera menuju unit TV kakak.");
    EXPECT_EQ(app().toasts.text, L"Balasan cepat terkirim.");
    h.run(100);
    EXPECT_TRUE(h.saveFrame("chat_tv_page.png"));

    // More threads than the panel holds: the wheel over the list brings the last into view.
    s->threads.clear();
    // Ids run from 1 to 16 in list order, so the id selected later tells which row was hit. The
    // unread counts cycle through 1, 2 and 0, which puts rows with and without a badge in the
    // picture.
    for (int i = 1; i <= 16; ++i)
        s->threads.push_back({i, L"TV " + std::to_wstring(i), L"Minta tambah waktu", i % 3});
    h.run(50);
    const Rect list = s->threadListRect;
    ASSERT_TRUE(s->threadRowRects.back().isEmpty()) << "the last row starts out of view: nothing of it to press";
    const Vec2 overList{list.centerX(), list.centerY()};
    // The wheel handler gets no position, so the page has to learn from the last mouse move that
    // the pointer is over the list.
    s->onMouseMove(app(), overList);
    // The steps add up to a delta of 1360, and the last row must come to rest inside the panel,
    // not scroll past it.
    for (int i = 0; i < 20; ++i) s->onWheel(app(), 68);
    h.run(50);
    const Rect last = s->threadRowRects.back();
    EXPECT_LE(last.bottom(), list.bottom());
    EXPECT_GE(last.y, list.y);
    EXPECT_EQ(s->messageScroll, 0) << "the wheel over the list leaves the bubbles alone";
    // Pressing the centre of the scrolled row proves that hit testing uses the scrolled positions:
    // a stale rectangle would pick another id or none.
    s->onMouseDown(app(), {last.centerX(), last.centerY()});
    EXPECT_EQ(s->selectedId, 16);
    h.run(50);
    EXPECT_TRUE(h.saveFrame("chat_tv_scrolled.png"));
    for (int i = 0; i < 20; ++i) s->onWheel(app(), -68);
    h.run(50);
    // At zero scroll the first row sits 4 below the top edge of the panel.
    EXPECT_EQ(s->threadRowRects.front().y, list.y + 4) << "back at the top and no further";
}

TEST_F(ChatPage, CustomerPageDrawsItsConversation) {
    auto s = open(L"Chat Pelanggan");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, ChatCustomer);
    // A blank or single-coloured frame would stay under this 5 percent.
    EXPECT_GT(h.nonUniformFraction(), 0.05);
    EXPECT_TRUE(h.saveFrame("chat_customer_page.png"));
}

} // namespace
