// The chat page against the loopback cloud, in both modes: thread names and the first thread
// opened, message senders and times, the exact send and delete bodies, the 4-second reload
// (a customer writing while the page polls, no reload during a send), failures and sign-out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "foundation/utf.h"
#include "platform/input.h"
#include "screens/admin/chat_screen.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_values.h"
#include "support/headless_app.h"

namespace {

using nlohmann::json;

class ChatOnline : public ::testing::Test {
protected:
    // The loopback server has to be listening before the app is built, because its base URL goes
    // into the app's options. The token is opened inside the cloud's own state, so the cloud knows
    // the session the app then presents; a made-up token would have no session behind it.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        const std::string token =
            cloud.withState([&](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); });
        Operator op;
        op.username = toWide(std::string(fake_accounts::kStaffUser));
        op.role = L"pegawai";
        app().setSession(toWide(token), op);
    }

    App& app() { return h->app(); }

    // Entering starts the thread list request, and its reply opens the first thread, which starts
    // a second request for the messages. Settling waits out both, so a test begins with a filled
    // list and a loaded conversation.
    std::unique_ptr<ChatScreen> enter(int mode) {
        auto s = std::make_unique<ChatScreen>(mode);
        s->onEnter(app());
        settle(*s);
        return s;
    }

    // A request handle tests true while its reply is outstanding. A new kind of request on the
    // page has to be added here, or settle would return while it is still running.
    static bool pending(const ChatScreen& s) {
        return s.threadsRequest || s.messagesRequest || s.sendRequest || s.deleteRequest;
    }

    // Frames without moving the page's own clock, until nothing is in flight.
    void settle(ChatScreen& s) {
        // The wall-clock limit turns a reply that never comes into a failed assertion instead of a
        // hanging test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pending(s) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // A step of zero seconds lets the page pick up finished replies without advancing its
            // reload timer. With real steps a slow reply could trigger a reload and upset the
            // request counts that the tests compare.
            s.update(app(), 0.0f);
        }
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on and
        // its later checks may fail as well.
        ASSERT_FALSE(pending(s));
    }

    void type(ChatScreen& s, const std::wstring& text) {
        for (wchar_t c : text) s.onChar(app(), c);
    }

    // The client uid is taken out so that the remaining body can be compared as an exact string.
    // With no POST recorded the result is an empty string, which matches no expected body.
    std::string lastPostBody() {
        const auto posts = cloud.posts();
        return posts.empty() ? std::string() : bodyWithoutClientUid(posts.back().body);
    }

    // Members are destroyed in reverse order, so the app goes down first while the server it talks
    // to still exists. Swapping these two lines would reverse that.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

TEST_F(ChatOnline, CustomerThreadsOpenTheFirstAndAReplyIsSentAndReloaded) {
    auto s = enter(ChatCustomer);
    ASSERT_EQ(cloud.requestsTo("chat", "threads").size(), 1u);
    ASSERT_EQ(s->threads.size(), 2u);
    EXPECT_EQ(s->threads[0].name, L"Rizky Pratama");
    EXPECT_EQ(s->threads[0].lastMessage, L"Oke saya ke sana");
    EXPECT_EQ(s->threads[1].name, L"Dewi Lestari");
    EXPECT_EQ(s->selectedId, 11);
    EXPECT_EQ(s->threads[0].unread, 0) << "opening a thread clears its badge at once";
    EXPECT_EQ(cloud.requestsTo("chat", "messages").back().param("customer_id"), "11");

    ASSERT_EQ(s->messages.size(), 3u);
    EXPECT_FALSE(s->messages[0].own);
    EXPECT_TRUE(s->messages[1].own);
    EXPECT_EQ(s->messages[0].time, L"17 Desember 2026 \u2022 16:02");
    EXPECT_EQ(s->messages[2].text, L"Oke saya ke sana");

    type(*s, L"Ditunggu kak");
    s->onKeyDown(app(), platform::vk::Return, false, false);
    // The line is emptied as soon as the request starts, before any reply, and keeps the focus so
    // that the next message can be typed straight away.
    EXPECT_TRUE(s->input.text.empty());
    EXPECT_TRUE(s->input.focused);
    ASSERT_TRUE(s->sendRequest);
    settle(*s);
    EXPECT_EQ(cloud.posts().back().endpoint + "?" + cloud.posts().back().action, "chat?send");
    EXPECT_EQ(lastPostBody(), R"({"customer_id":11,"message":"Ditunggu kak"})");
    ASSERT_EQ(s->messages.size(), 4u) << "the conversation is reloaded after the send";
    EXPECT_TRUE(s->messages.back().own);
    EXPECT_EQ(s->messages.back().text, L"Ditunggu kak");
    EXPECT_TRUE(app().toasts.text.empty()) << "a sent message shows no toast";

    // Enter on an empty line sends nothing; a line of blanks is sent as typed.
    s->onKeyDown(app(), platform::vk::Return, false, false);
    EXPECT_FALSE(s->sendRequest);
    type(*s, L"  ");
    s->onKeyDown(app(), platform::vk::Return, false, false);
    // The count of two below is the first reply plus the blanks; the Enter on the empty line added
    // none.
    settle(*s);
    EXPECT_EQ(cloud.posts().size(), 2u);
    // The service itself turns blanks away; its word reaches the cashier.
    EXPECT_TRUE(app().toasts.isError);
}

TEST_F(ChatOnline, TvThreadsAreNamedByTvAndSender) {
    auto s = enter(ChatTvScreen);
    ASSERT_EQ(cloud.requestsTo("scan_tv", "threads").size(), 1u);
    ASSERT_EQ(s->threads.size(), 2u);
    EXPECT_EQ(s->threads[0].name, L"TV 01 (PS5) \u2022 Bima");
    EXPECT_EQ(s->threads[1].name, L"TV 04 (PS4)");
    EXPECT_EQ(s->selectedId, 5);
    EXPECT_EQ(cloud.requestsTo("scan_tv", "messages").back().param("thread_id"), "5");

    type(*s, L"Siap");
    s->kirimPesan(app());
    settle(*s);
    EXPECT_EQ(lastPostBody(), R"({"thread_id":5,"message":"Siap"})");

    // Thread 6 is opened directly by its id, and its single message must replace the conversation
    // of thread 5.
    s->muatPesan(app(), 6, true);
    settle(*s);
    ASSERT_EQ(s->messages.size(), 1u);
    EXPECT_EQ(s->messages[0].text, L"Stik kurang responsif");
}

TEST_F(ChatOnline, EveryFourSecondsTheListAndTheOpenThreadReload) {
    auto s = enter(ChatCustomer);
    const size_t threadLoads = cloud.requestsTo("chat", "threads").size();
    const size_t messageLoads = cloud.requestsTo("chat", "messages").size();

    // One message goes to thread 12, which is closed, and one to thread 11, which is open. After
    // the reload the first shows up as an unread count of 1 and a new last message, the second as
    // a new bubble.
    cloud.withState([](FakeCloudState& st) {
        fake_chat::customerWrites(st, false, 12, "Jadi booking ya kak");
        fake_chat::customerWrites(st, false, 11, "Saya sudah sampai");
    });
    // Entering moved the page's clock by zero, so three steps of one second reach 3 s and the next
    // one reaches exactly 4 s.
    for (int i = 0; i < 3; ++i) s->update(app(), 1.0f);
    EXPECT_FALSE(pending(*s)) << "nothing reloads before 4 s";
    s->update(app(), 1.0f);
    EXPECT_TRUE(s->threadsRequest);
    EXPECT_TRUE(s->messagesRequest);
    settle(*s);
    EXPECT_EQ(cloud.requestsTo("chat", "threads").size(), threadLoads + 1);
    EXPECT_EQ(cloud.requestsTo("chat", "messages").size(), messageLoads + 1);
    EXPECT_EQ(s->threads[1].unread, 1);
    EXPECT_EQ(s->threads[1].lastMessage, L"Jadi booking ya kak");
    EXPECT_EQ(s->messages.back().text, L"Saya sudah sampai");

    // While a send is in flight the timer reloads the list only, and the message line's
    // quick reply replaces the typed text without a second send.
    cloud.inject("chat", "send", FaultPlan().untilReleased().once());
    type(*s, L"Halo");
    s->kirimPesan(app());
    ASSERT_TRUE(s->sendRequest);
    // Counted while the send is held, so the difference measured later covers the timer's tick
    // during the send as well as the reload after it.
    const size_t messagesBefore = cloud.requestsTo("chat", "messages").size();
    for (int i = 0; i < 4; ++i) s->update(app(), 1.0f);
    EXPECT_TRUE(s->threadsRequest);
    EXPECT_FALSE(s->messagesRequest);
    type(*s, L"Lagi");
    s->kirimPesan(app());
    EXPECT_EQ(s->input.text, L"Lagi") << "a second send waits for the first";
    // The held reply goes out now. Taking it finishes the send and starts the one message reload
    // that is counted below.
    cloud.release();
    settle(*s);
    EXPECT_EQ(cloud.requestsTo("chat", "send").size(), 1u);
    EXPECT_EQ(cloud.requestsTo("chat", "messages").size(), messagesBefore + 1) << "only the reload after the send";
    // "Lagi" was left in the line by the refused second send, so Enter alone is enough to send it
    // once nothing is in flight.
    s->onKeyDown(app(), platform::vk::Return, false, false);
    settle(*s);
    EXPECT_EQ(lastPostBody(), R"({"customer_id":11,"message":"Lagi"})");
}

TEST_F(ChatOnline, DeleteIsArmedThenClosesTheThreadAndReopensTheFirst) {
    auto s = enter(ChatCustomer);
    s->tekanHapus(app());
    EXPECT_FALSE(s->deleteRequest) << "the first press only arms";
    EXPECT_TRUE(s->deleteArmed());
    // One step of 4.1 s passes both the arming time and the 4-second reload interval.
    s->update(app(), 4.1f);  // the arming runs out (the reload it starts is settled below)
    EXPECT_FALSE(s->deleteArmed());
    settle(*s);
    // The earlier arming has expired, so two presses are needed again: the first arms, the second
    // sends the delete.
    s->tekanHapus(app());
    s->tekanHapus(app());
    ASSERT_TRUE(s->deleteRequest);

    // The reply closes the conversation; the list reload is held so the closed state shows.
    cloud.inject("chat", "threads", FaultPlan().untilReleased().once());
    // Waits for the delete alone. The general settle can't be used here, because the thread list
    // request started by the delete's reply is held until release and would stay pending up to the
    // time limit.
    while (s->deleteRequest) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s->update(app(), 0.0f);
    }
    EXPECT_EQ(cloud.posts().back().endpoint + "?" + cloud.posts().back().action, "chat?delete_thread");
    EXPECT_EQ(lastPostBody(), R"({"customer_id":11})");
    EXPECT_EQ(app().toasts.text, L"Percakapan dihapus.");
    EXPECT_FALSE(app().toasts.isError);
    // Zero means that no thread is open; the name lookup then gives an empty string.
    EXPECT_EQ(s->selectedId, 0);
    EXPECT_TRUE(s->messages.empty());
    EXPECT_EQ(s->openThreadName(), L"");
    cloud.release();
    settle(*s);
    ASSERT_EQ(s->threads.size(), 1u);
    EXPECT_EQ(s->selectedId, 12) << "the reloaded list opens its first thread";
    cloud.withState([](FakeCloudState& st) { EXPECT_EQ(arrayTable(st, fake_chat::kCustomerThreads).size(), 1u); });
}

TEST_F(ChatOnline, FailuresToastOrSignOutAndAListThatIsNoArrayEmptiesIt) {
    auto s = enter(ChatCustomer);

    // Each toast is a fixed lead-in for the action followed by the reason. The reason is the
    // service's own message when it sent one, a general text when the 422 body has none, and a
    // text with the status code when an HTML page came back.
    struct Case {
        const char* action;
        FaultPlan plan;
        std::wstring toast;
    } cases[] = {
        {"send", FaultPlan::refuse("Chat pelanggan sedang ditutup"), L"Gagal mengirim. Chat pelanggan sedang ditutup"},
        {"send", FaultPlan::raw(422, R"({"success":false})"), L"Gagal mengirim. Permintaan gagal."},
        {"delete_thread", FaultPlan::refuse("Tidak boleh"), L"Gagal menghapus. Tidak boleh"},
        {"delete_thread", FaultPlan::html(502), L"Gagal menghapus. Server hosting terlambat merespons (502). Tunggu sebentar lalu coba lagi."},
    };
    for (const Case& c : cases) {
        // Drops the plan of the previous case, so that only the current one can answer the
        // request.
        cloud.clearFaults();
        cloud.inject("chat", c.action, c.plan);
        // An empty toast beforehand proves that the text checked below was raised by this case and
        // not left over from the one before.
        app().toasts.text.clear();
        if (std::string(c.action) == "send") {
            type(*s, L"x");
            s->kirimPesan(app());
        } else {
            // Called directly, the delete goes out at once; the two-press arming sits in
            // tekanHapus.
            s->hapusPercakapan(app());
        }
        settle(*s);
        EXPECT_EQ(app().toasts.text, c.toast) << c.action;
        EXPECT_TRUE(app().toasts.isError) << c.action;
        // A refused delete must leave the conversation open, just as a refused send does.
        EXPECT_EQ(s->selectedId, 11) << c.action;
    }
    cloud.clearFaults();

    // Messages failing keeps the conversation shown; a list that is no array empties the
    // list but keeps the open id and its messages.
    const size_t shown = s->messages.size();
    cloud.inject("chat", "messages", FaultPlan::html(502));
    s->muatPesan(app(), 11, false);
    settle(*s);
    EXPECT_EQ(s->messages.size(), shown);
    cloud.clearFaults();
    cloud.inject("chat", "threads", FaultPlan::raw(200, R"({"success":true,"message":"OK","data":{"x":1}})"));
    s->muatPercakapan(app());
    settle(*s);
    EXPECT_TRUE(s->threads.empty());
    EXPECT_EQ(s->selectedId, 11);
    // The name is looked up in the thread list, so it is empty now although id 11 is still
    // selected.
    EXPECT_EQ(s->openThreadName(), L"");
    EXPECT_EQ(s->messages.size(), shown);

    cloud.inject("chat", "threads", FaultPlan::unauthorized());
    s->muatPercakapan(app());
    settle(*s);
    EXPECT_TRUE(app().session.token.empty()) << "a 401 on the thread list signs the operator out";
}

} // namespace
