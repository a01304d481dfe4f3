// The assistant chat in the running application, on the operator's own path: sign in on the
// login page against the loopback fake cloud, open the chat with Ctrl+I, type a question or
// a command and press Enter, then watch the reply arrive in the conversation and the
// exchange arrive at ai_chat.php for that account. Failed uploads wait and go out in the
// next batch from the application's own frames; sign-out forgets the draft and the
// conversation; demo mode sends nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/signin_flow.h"
#include "assistant/assistant_feature.h"
#include "foundation/settings.h"

namespace {

using nlohmann::json;

class AssistantChatIt : public SignInFlow {
protected:
    ScopedAssistantDrawing drawing;  // the chat opens only where it can be drawn

    AssistantChat& chat() { return assistantOf(app()).chat; }
    ChatConversation& conversation() { return chat().conversation; }

    void signInAsCashier() {
        signIn(toWide(fake_accounts::kStaffUser), toWide(fake_accounts::kStaffPassword));
        ASSERT_TRUE(runUntil([&] { return app().signedInOnline() && app().currentScreenId == ScreenDashboard; }))
            << "sign-in never reached the dashboard";
    }

    // Types `text` into the focused chat field and presses Enter, as the operator does.
    void ask(const std::wstring& text) {
        type(text);
        key(platform::vk::Return);
    }

    // Runs frames until the reply to the last sent text was delivered.
    const AiChatMessage& awaitReply() {
        EXPECT_TRUE(runUntil([&] { return !conversation().replyPending; })) << "the reply never came";
        return conversation().messages.back();
    }

    // Every exchange the fake cloud kept, in arrival order.
    json entries() {
        return cloud.withState([](FakeCloudState& s) { return s.tables[fake_ai_chat::kEntriesTable]; });
    }
    bool entryArrived(const std::string& question) {
        for (const json& e : entries())
            if (e["entry"].value("pesan", "") == question) return true;
        return false;
    }
    json entryFor(const std::string& question) {
        for (const json& e : entries())
            if (e["entry"].value("pesan", "") == question) return e;
        return json();
    }
};

TEST_F(AssistantChatIt, TypedQuestionAndCommandAreAnsweredAndLoggedForTheAccount) {
    signInAsCashier();

    key('I', false, true);
    ASSERT_TRUE(conversation().panelOpen);
    ASSERT_FALSE(conversation().minimised);
    ASSERT_EQ(conversation().messages.size(), 1u);
    EXPECT_EQ(conversation().messages[0].isWelcome, 1);
    EXPECT_NE(conversation().messages[0].text.find(L"Saya Rilo AI"), std::wstring::npos);
    EXPECT_EQ(conversation().sessionId.size(), 16u);

    // A question: answered from the TV page's units (there are none yet).
    ask(L"  Status Unit ");
    EXPECT_TRUE(chat().input.text.empty()) << "a taken text empties the field";
    ASSERT_EQ(conversation().messages.size(), 2u);
    EXPECT_EQ(conversation().messages[1].role, AiChatOperator);
    EXPECT_EQ(conversation().messages[1].text, L"Status Unit");
    EXPECT_NE(app().tv.screen, nullptr) << "asking about units makes the TV page";

    const AiChatMessage answer = awaitReply();
    EXPECT_EQ(answer.role, AiChatAssistant);
    EXPECT_EQ(answer.text, L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya.");
    EXPECT_EQ(answer.question, L"Status Unit");
    EXPECT_EQ(answer.intent, "jawaban");
    EXPECT_EQ(answer.chips, (std::vector<AiChatChip>{{L"Buka Kontrol TV", ChipOpenTv}}));

    ASSERT_TRUE(runUntil([&] { return entryArrived("Status Unit"); })) << "the exchange never reached ai_chat.php";
    json e = entryFor("Status Unit");
    EXPECT_EQ(e["account"], fake_accounts::kStaffUser);
    EXPECT_EQ(e["action"], "log");
    EXPECT_EQ(e["entry"]["client_id"], answer.replyId);
    EXPECT_EQ(e["entry"]["sesi"], conversation().sessionId);
    EXPECT_EQ(e["entry"]["balasan"], toUtf8(answer.text));
    EXPECT_EQ(e["entry"]["intent"], "jawaban");
    EXPECT_EQ(e["entry"]["halaman"], "dashboard");
    EXPECT_EQ(e["entry"]["app_version"], toUtf8(kRunningVersion));

    // A command while no unit is listed (this shell has no TV page of its own): nothing is
    // left for the TV page, and the answer says why.
    ask(L"tambah 30 menit TV 1");
    EXPECT_TRUE(app().tv.waiting.empty());
    const AiChatMessage done = awaitReply();
    EXPECT_EQ(done.intent, "jawaban");
    EXPECT_EQ(done.text, L"Data unit masih dimuat. Coba lagi beberapa detik lagi, ya.");
    ASSERT_TRUE(runUntil([&] { return entryArrived("tambah 30 menit TV 1"); }));
    EXPECT_EQ(entryFor("tambah 30 menit TV 1")["entry"]["halaman"], "dashboard");

    // A rating goes to the same service for the same account.
    chat().rate(app(), conversation().messages.size() - 1, 1);
    ASSERT_TRUE(runUntil([&] {
        return !cloud.withState([](FakeCloudState& s) { return s.tables[fake_ai_chat::kFeedbackTable]; }).empty();
    }));
    json fb = cloud.withState([](FakeCloudState& s) { return s.tables[fake_ai_chat::kFeedbackTable]; });
    EXPECT_EQ(fb[0]["account"], fake_accounts::kStaffUser);
    EXPECT_EQ(fb[0]["client_id"], done.replyId);
    EXPECT_EQ(fb[0]["nilai"], 1);
}

TEST_F(AssistantChatIt, AFailedUploadGoesOutInTheNextBatchFromTheApplicationsFrames) {
    signInAsCashier();
    cloud.inject("ai_chat", "log", FaultPlan::html(502).once());

    key('I', false, true);
    ask(L"stok");
    awaitReply();
    ASSERT_TRUE(runUntil([&] { return conversation().log.requests.empty(); })) << "the upload never finished";
    EXPECT_FALSE(entryArrived("stok")) << "the service answered with an error page";

    // The batch's clock brought forward instead of 20 s of frames.
    conversation().log.batchTimer = 0;
    ASSERT_TRUE(runUntil([&] { return entryArrived("stok"); })) << "the waiting exchange was never sent";
    EXPECT_EQ(entryFor("stok")["action"], "log_batch");
    EXPECT_EQ(entryFor("stok")["account"], fake_accounts::kStaffUser);
}

TEST_F(AssistantChatIt, SignOutForgetsTheDraftAndTheConversation) {
    signInAsCashier();
    key('I', false, true);
    ask(L"bantuan");
    awaitReply();
    type(L"draf yang belum dikirim");
    ASSERT_EQ(chat().input.text, L"draf yang belum dikirim");

    app().logout();
    EXPECT_FALSE(conversation().panelOpen);
    EXPECT_TRUE(conversation().messages.empty());
    EXPECT_TRUE(conversation().sessionId.empty());
    EXPECT_TRUE(chat().input.text.empty());
    EXPECT_TRUE(conversation().assistantReply.empty());

    // The next operator starts from a fresh welcome.
    revisitLogin();
    signInAsCashier();
    key('I', false, true);
    ASSERT_EQ(conversation().messages.size(), 1u);
    EXPECT_EQ(conversation().messages[0].isWelcome, 1);
}

TEST(AssistantChatDemo, DemoModeAnswersButSendsNothing) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    HeadlessOptions o;
    o.demo = true;
    o.apiBase = cloud.baseUrl();
    HeadlessApp h(std::move(o));
    ScopedAssistantDrawing drawing;  // the chat opens only where it can be drawn
    // The tour (which can show here) would start by itself and take every event.
    Settings::load();
    Settings::tourDone = true;
    Settings::save();
    h.run(500);
    ASSERT_TRUE(h->signedIn());

    h->onKeyDown('I', true, false);
    for (wchar_t c : std::wstring(L"laporan stok")) h->onChar(c);
    h->onKeyDown(platform::vk::Return, false, false);
    ChatConversation& c = h.assistant().chat.conversation;
    for (int i = 0; i < 2000 && c.replyPending; ++i) h.frameAfter(16);
    ASSERT_FALSE(c.replyPending);
    ASSERT_FALSE(c.messages.empty()) << "the chat never opened";
    EXPECT_EQ(c.messages.back().role, AiChatAssistant);
    c.log.batchTimer = 0;
    h.run(200);
    EXPECT_TRUE(c.log.requests.empty());
    EXPECT_TRUE(cloud.requestsTo("ai_chat", "log").empty());
    EXPECT_TRUE(cloud.requestsTo("ai_chat", "log_batch").empty());
}

} // namespace
