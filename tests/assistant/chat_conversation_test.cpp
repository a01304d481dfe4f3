// The chat conversation in demo mode (nothing is sent): the welcome, sending with the typing
// delay, the replies to answers and to actions with their chips, the unread count, the
// history limit, rating and the chips' own actions. Time moves only through the frame steps
// the test hands to pump and the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/chat_conversation.h"
#include "assistant/recording_host.h"
#include "foundation/format.h"
#include "foundation/json_value.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"

namespace {

// Runs the chat conversation against a recording host and checks what it stores, says and asks of
// that host. A text goes in through send, which works out the reply and holds it as pending; pump
// counts the delay down and appends the reply to messages, where the tests read it. Actions reach
// the host during send, and a TV command's reply also waits for the outcome the host reports.
// Opening comes first because it creates the session id and the welcome; minimising, closing and
// signing out then decide whether a later reply is counted, only stored or dropped.
const std::wstring kIntro =
    L"! Saya Rilo AI, asisten kasir Anda. Tanya apa saja soal unit, tagihan, atau minta saya menjalankan perintah "
    L"seperti \"tambah 30 menit TV 1\".";

// Each test gets a fresh conversation, host and clock at nine in the morning, with PS 1 in play
// for Budi and PS 2 free. The members are built in the order they are declared, so home must stay
// above conv, whose constructor takes its folder.
class Conversation : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrencyLabelIdr(false);
        clock->setLocal(2025, 3, 7, 9, 0, 0);
        conv.appVersion = "1.0.18";
        host.units = {unit(L"PS 1", L"active", 600, L"Budi"), unit(L"PS 2", L"available")};
    }

    // Sends and lets the reply arrive in frame steps of 1/60 s; the number of frames it took.
    int sendAndDeliver(const std::wstring& text) {
        // A refused send fails the test here but does not stop it. The limit of 1000 frames, about
        // 16.7 s, ends the loop when a reply never comes; an answer needs at most 1.1 s, about 66
        // frames.
        EXPECT_TRUE(conv.send(host, text));
        int frames = 0;
        while (conv.replyPending && frames < 1000) {
            conv.pump(host, 1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    // Needs at least one message, so open comes first. The reference points into the vector and
    // may dangle once another send or pump appends to it.
    const AiChatMessage& last() const { return conv.messages.back(); }

    TempHome home;
    FakeClockGuard clock;
    RecordingHost host;
    ChatConversation conv{home.appData()};
};

TEST_F(Conversation, FirstOpeningAtNineGreetsWithTheShopsCounters) {
    host.counts.newFnbOrders = 2;
    host.counts.tvActive = 3;
    conv.open(host);

    ASSERT_EQ(conv.messages.size(), 1u);
    const AiChatMessage& w = conv.messages[0];
    // The expected text is the greeting, the name, then kIntro, which begins with the exclamation
    // mark that closes the greeting. Counters at 0, such as bookings here, get no line. The 3
    // units come from host.counts, not from host.units, where just one unit is active.
    EXPECT_EQ(toUtf8(w.text), toUtf8(L"Selamat pagi, Kasir Demo" + kIntro +
                                     L"\n\nKondisi saat ini:\n\u2022 2 pesanan F&B menunggu diproses"
                                     L"\n\u2022 3 unit TV sedang bermain"));
    EXPECT_EQ(w.isWelcome, 1);
    EXPECT_EQ(w.role, AiChatAssistant);
    EXPECT_EQ(toUtf8(w.time), "09.00");
    EXPECT_TRUE(w.replyId.empty());
    EXPECT_EQ(w.chips, (std::vector<AiChatChip>{{L"Buka F&B", ChipOpenFnb}, {L"Kontrol TV", ChipOpenTv}}));
    EXPECT_EQ(conv.sessionId.size(), 16u);
    EXPECT_TRUE(conv.panelOpen && !conv.minimised && conv.inputFocused);

    // Reopening keeps the conversation and its id.
    const std::string id = conv.sessionId;
    conv.close();
    conv.open(host);
    EXPECT_EQ(conv.messages.size(), 1u);
    EXPECT_EQ(conv.sessionId, id);
}

TEST_F(Conversation, WelcomeListsEveryCounterAndUsesTheUserNameWithoutADisplayName) {
    host.displayName.clear();
    // The unread line adds the fourth and fifth values, 2 + 3 = 5, and the last value is the low
    // stock. No unit in play gives a sentence of its own instead of no line. Low stock alone
    // brings no F&B chip in the welcome.
    host.counts = {0, 1, 0, 2, 3, 4};
    conv.open(host);
    EXPECT_EQ(toUtf8(conv.messages[0].text),
              toUtf8(L"Selamat pagi, kasir" + kIntro +
                     L"\n\nKondisi saat ini:\n\u2022 1 booking menunggu konfirmasi\n\u2022 4 menu F&B stoknya menipis"
                     L"\n\u2022 5 pesan pelanggan belum dibaca\n\u2022 Semua unit TV siap disewa"));
    EXPECT_EQ(conv.messages[0].chips,
              (std::vector<AiChatChip>{{L"Buka Booking", ChipOpenBooking}, {L"Kontrol TV", ChipOpenTv}}));
}

TEST_F(Conversation, GreetingFollowsTheHourAndTheSmallHoursAreNight) {
    // Each hour is tried at its 59th minute, so 3:59 is still night and 18:59 still afternoon.
    // Night begins at 19 here, while the mascot's assistantGreeting already says it at 18.
    const std::vector<std::pair<int, std::wstring>> hours = {
        {0, L"Selamat malam"},  {2, L"Selamat malam"},  {3, L"Selamat malam"}, {4, L"Selamat pagi"},
        {10, L"Selamat pagi"},  {11, L"Selamat siang"}, {14, L"Selamat siang"}, {15, L"Selamat sore"},
        {18, L"Selamat sore"},  {19, L"Selamat malam"}, {23, L"Selamat malam"},
    };
    for (const auto& [hour, greeting] : hours) {
        SCOPED_TRACE(hour);
        clock->setLocal(2025, 3, 7, hour, 59, 0);
        // appendWelcome adds to the end, so without the clearing messages[0] would stay the
        // greeting of the first hour.
        conv.messages.clear();
        conv.appendWelcome(host);
        EXPECT_EQ(toUtf8(conv.messages[0].text.substr(0, greeting.size())), toUtf8(greeting));
    }
}

TEST_F(Conversation, AnAnswerArrivesAfterItsTypingDelayWithItsChips) {
    host.counts.lowStockItems = 3;
    conv.open(host);
    // The blanks around the text are cut before it is stored, and the reply's question field
    // carries the cut text too.
    ASSERT_TRUE(conv.send(host, L"  stok  "));
    EXPECT_EQ(toUtf8(conv.messages.back().text), "stok");
    EXPECT_EQ(conv.messages.back().role, AiChatOperator);
    // 0.45 + 0.004 per character of the 56-character answer.
    EXPECT_NEAR(conv.replyDelay, 0.674f, 1e-5f);
    // The two steps lie on either side of the delay: 0.67 s is short of 0.674 s, and 0.675 s is
    // past it.
    conv.pump(host, 0.67f);
    EXPECT_TRUE(conv.replyPending);
    conv.pump(host, 0.005f);
    ASSERT_FALSE(conv.replyPending);

    const AiChatMessage& r = last();
    EXPECT_EQ(toUtf8(r.text), "3 menu F&B stoknya menipis. Cek di menu Stok & Supplier.");
    EXPECT_EQ(r.intent, "jawaban");
    EXPECT_EQ(toUtf8(r.question), "stok");
    EXPECT_EQ(r.replyId.size(), 20u);
    EXPECT_EQ(r.replyId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(r.chips, (std::vector<AiChatChip>{{L"Buka F&B", ChipOpenFnb}}));
}

TEST_F(Conversation, ChipsFollowTheAnswerText) {
    conv.open(host);
    sendAndDeliver(L"booking");
    // Chips depend on what the answer says, not just on the topic: the same question brings the
    // booking chip only once a booking is pending.
    EXPECT_TRUE(last().chips.empty()) << "no unit, no tv, no pending booking";
    host.counts.bookingPending = 2;
    sendAndDeliver(L"booking");
    EXPECT_EQ(last().chips, (std::vector<AiChatChip>{{L"Buka Booking", ChipOpenBooking}}));
    sendAndDeliver(L"status unit");
    EXPECT_EQ(last().chips, (std::vector<AiChatChip>{{L"Buka Kontrol TV", ChipOpenTv}}));
    sendAndDeliver(L"bantuan");
    EXPECT_EQ(last().intent, "bantuan");
}

TEST_F(Conversation, LongAnswersWaitAtMostOnePointOneSeconds) {
    conv.open(host);
    // These lengths lie on either side of the cap: 0.45 + 162 * 0.004 = 1.098 s, while 163
    // characters would give 1.102 s and are held to 1.1 s.
    host.security = std::wstring(162, L'x');
    ASSERT_TRUE(conv.send(host, L"keamanan"));
    EXPECT_NEAR(conv.replyDelay, 1.098f, 1e-5f);
    conv.pump(host, 2.0f);
    host.security = std::wstring(163, L'x');
    ASSERT_TRUE(conv.send(host, L"keamanan"));
    EXPECT_FLOAT_EQ(conv.replyDelay, 1.1f);
}

TEST_F(Conversation, AnUnknownTextIsLoggedAsSuchAndItsChipAsksForHelp) {
    conv.open(host);
    sendAndDeliver(L"xyz");
    EXPECT_EQ(last().intent, "tidak_dikenali");
    EXPECT_EQ(toUtf8(last().text),
              toUtf8(L"Maaf, saya belum paham maksudnya. Pertanyaan ini saya catat supaya saya bisa belajar.\n\n"
                     L"Coba misalnya: \"unit mana yang hampir habis?\", \"tagihan berjalan\", atau \"tambah 30 menit TV 1\"."));
    EXPECT_EQ(last().chips, (std::vector<AiChatChip>{{L"Lihat contoh perintah", ChipAskHelp}}));

    // This chip sends "bantuan" as if the operator had typed it, so it passes through the same
    // pending reply and leaves the panel open, unlike the chips that open a page.
    conv.runChip(host, ChipAskHelp);
    EXPECT_EQ(toUtf8(conv.messages[conv.messages.size() - 1].text), "bantuan");
    EXPECT_FALSE(conv.minimised);
    conv.pump(host, 2.0f);
    EXPECT_EQ(last().intent, "bantuan");
}

TEST_F(Conversation, ActionsAreReportedAndMinimiseThePanelWithoutRaisingUnread) {
    struct Step {
        const wchar_t* typed;
        std::wstring reply;
    };
    host.screen = assistant_screen::kTv;
    // The steps share one host, so their order matters. The first "laporan" changes the page and
    // the second finds it already open, hence the two wordings. The second line of these replies
    // is the host's last toast, which is why the tour's reply still carries the report's text.
    const std::vector<Step> steps = {
        {L"buka denah", L"Siap! Halamannya sudah saya buka.\nMembuka Denah Rental."},
        // What the TV page did with the request, naming the unit it acted on.
        {L"matikan tv ps 1", L"Siap! Membuka pembayaran PS 1."},
        {L"laporan", L"Siap! Halamannya sudah saya buka.\nMembuka laporan & insight."},
        {L"laporan", L"Siap, sudah saya jalankan.\nMembuka laporan & insight."},
        {L"mulai tur", L"Ayo mulai tur singkatnya. Ikuti petunjuk di layar, ya.\nMembuka laporan & insight."},
    };
    conv.open(host);
    for (const Step& s : steps) {
        SCOPED_TRACE(toUtf8(s.typed));
        // The step before left the panel minimised. Without reopening, the check that send
        // minimises it would pass on the old state.
        conv.open(host);
        ASSERT_TRUE(conv.send(host, s.typed));
        // An action's reply waits a fixed 0.25 s, whatever its length.
        EXPECT_FLOAT_EQ(conv.replyDelay, 0.25f);
        EXPECT_TRUE(conv.minimised);
        EXPECT_FALSE(conv.inputFocused);
        conv.pump(host, 0.25f);
        ASSERT_FALSE(conv.replyPending);
        EXPECT_EQ(toUtf8(last().text), toUtf8(s.reply));
        EXPECT_EQ(last().intent, "navigasi");
        // The reply arrived while minimised, yet a "navigasi" reply is not counted; only a real
        // answer raises the number.
        EXPECT_EQ(conv.unread, 0);
    }

    // With the toast emptied, the reply ends after its own sentence.
    host.toastText.clear();
    conv.open(host);
    sendAndDeliver(L"ringkasan");
    EXPECT_EQ(toUtf8(last().text), "Siap! Ringkasan hari ini sudah saya buka.");
}

TEST_F(Conversation, ATvCommandIsAnsweredWithWhatTheTvPageDid) {
    // The host now holds back its outcomes until the test writes them, keyed by request number
    // from 1.
    host.answerLater = true;
    conv.open(host);
    ASSERT_TRUE(conv.send(host, L"tambah 30 menit ps 1"));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], (AssistantTvRequest{L"PS 1", L"extend", 30, 0}));
    // Nothing is said while the TV page has not acted; the next text waits as well.
    conv.pump(host, 5.0f);
    EXPECT_TRUE(conv.replyPending);
    EXPECT_FALSE(conv.send(host, L"status unit"));
    host.outcomes[1] = {AssistantTvOutcome::Sent, L"PS 1", 30, L"Menambah 30 menit untuk PS 1."};
    conv.pump(host, 0.016f);
    ASSERT_FALSE(conv.replyPending);
    EXPECT_EQ(toUtf8(last().text), "Siap! Menambah 30 menit untuk PS 1.");
    EXPECT_EQ(last().intent, "navigasi");

    // Refused by the page: its reason, as an answer the operator sees counted while minimised.
    conv.open(host);
    ASSERT_TRUE(conv.send(host, L"matikan ps 1"));
    host.outcomes[2] = {AssistantTvOutcome::Refused, L"PS 1", 0, L"PS 1 sedang tidak disewa."};
    conv.pump(host, 0.3f);
    EXPECT_EQ(toUtf8(last().text), "PS 1 sedang tidak disewa.");
    EXPECT_EQ(last().intent, "jawaban");
    // Sending the command minimised the panel, and a refusal is an "jawaban" reply, so it counts
    // where a success would not.
    EXPECT_EQ(conv.unread, 1);

    // Refused at once (too many waiting): never reported as done.
    host.refuseRequests = true;
    conv.open(host);
    ASSERT_TRUE(conv.send(host, L"tambah 15 menit ps 1"));
    conv.pump(host, 0.3f);
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // words and leaves the rest of the text free.
    EXPECT_EQ(toUtf8(last().text).rfind("Perintah tidak dijalankan.", 0), 0u) << toUtf8(last().text);
}

TEST_F(Conversation, AnExtensionAboveTwelveHoursWaitsForYa) {
    conv.open(host);
    // 13 hours are 780 minutes, above the limit of 720, so the request is held as a proposal and
    // nothing reaches the host yet.
    sendAndDeliver(L"tambah 13 jam ps 1");
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(toUtf8(last().text), toUtf8(L"Tambah 780 menit (13 jam 0 menit) untuk PS 1? Itu lebih dari 12 jam. "
                                          L"Ketik \"ya\" untuk melanjutkan; perintah lain membatalkannya."));
    // Another text drops the proposal; a later "ya" confirms nothing.
    sendAndDeliver(L"status unit");
    conv.open(host);
    sendAndDeliver(L"ya");
    EXPECT_TRUE(host.requests.empty());

    conv.open(host);
    sendAndDeliver(L"tambah 12 jam 30 menit ps 1");
    conv.open(host);
    // The capital shows that case does not matter. The held proposal, 12 * 60 + 30 = 750 minutes,
    // goes out now, and confirming uses it up.
    sendAndDeliver(L"Ya");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], (AssistantTvRequest{L"PS 1", L"extend", 750, 0}));
    EXPECT_EQ(toUtf8(last().text), "Siap! Menambah 750 menit untuk PS 1.");
    // Once.
    conv.open(host);
    sendAndDeliver(L"ya");
    EXPECT_EQ(host.requests.size(), 1u);
}

TEST_F(Conversation, RepliesDeliveredWhileMinimisedCountAsUnread) {
    conv.open(host);
    conv.send(host, L"status unit");
    // The reply is still pending here; being minimised at delivery is what counts, not at sending.
    conv.minimise();
    conv.pump(host, 2.0f);
    EXPECT_EQ(conv.unread, 1);
    conv.open(host);
    EXPECT_EQ(conv.unread, 0);

    // Closed meanwhile: still delivered, but nobody is waiting on the bubble.
    conv.send(host, L"status unit");
    conv.close();
    conv.pump(host, 2.0f);
    EXPECT_EQ(conv.messages.back().intent, "jawaban");
    EXPECT_EQ(conv.unread, 0);
}

TEST_F(Conversation, ASecondSendWhileTheReplyIsOnItsWayIsIgnored) {
    conv.open(host);
    ASSERT_TRUE(conv.send(host, L"status unit"));
    const size_t count = conv.messages.size();
    EXPECT_FALSE(conv.send(host, L"siapa yang main"));
    EXPECT_FALSE(conv.send(host, L"   "));
    EXPECT_EQ(conv.messages.size(), count);
    // The refused texts must not overwrite the question of the reply that is still pending.
    EXPECT_EQ(toUtf8(conv.pendingReply.question), "status unit");
}

TEST_F(Conversation, TextsAreCutToFiveHundredCharacters) {
    conv.open(host);
    ASSERT_TRUE(conv.send(host, std::wstring(600, L'a')));
    EXPECT_EQ(conv.messages.back().text.size(), 500u);
    EXPECT_EQ(conv.pendingReply.question.size(), 500u);
}

TEST_F(Conversation, TheDeliveryThatPassesTwoHundredKeepsTheWelcomeAndDropsForty) {
    conv.open(host);
    // The welcome and "pesan 0" to "pesan 197" make 199. Delivery brings 201, and the 40 oldest
    // after the welcome go, "pesan 0" to "pesan 39", which leaves 161.
    for (int i = 0; conv.messages.size() < 199; ++i) {
        AiChatMessage m;
        m.role = AiChatOperator;
        m.text = L"pesan " + std::to_wstring(i);
        conv.messages.push_back(std::move(m));
    }
    sendAndDeliver(L"status unit");  // question 200, reply 201
    ASSERT_EQ(conv.messages.size(), 161u);
    EXPECT_EQ(conv.messages[0].isWelcome, 1);
    EXPECT_EQ(toUtf8(conv.messages[1].text), "pesan 40");
    EXPECT_EQ(toUtf8(conv.messages.back().question), "status unit");
}

TEST_F(Conversation, RatingTogglesAndThanksOnlyForTheFirstDownvote) {
    conv.open(host);
    sendAndDeliver(L"status unit");
    const size_t reply = conv.messages.size() - 1;

    conv.rate(host, reply, -1);
    EXPECT_EQ(conv.messages[reply].rating, -1);
    EXPECT_EQ(toUtf8(host.toastText), "Terima kasih! Jawaban ini ditandai untuk diperbaiki.");
    host.toastText.clear();
    // The same rating again takes it back to 0, and taking it back shows no toast.
    conv.rate(host, reply, -1);
    EXPECT_EQ(conv.messages[reply].rating, 0);
    EXPECT_TRUE(host.toastText.empty());
    conv.rate(host, reply, 1);
    EXPECT_EQ(conv.messages[reply].rating, 1);

    // Neither the welcome nor the operator's own text can be rated.
    conv.rate(host, 0, 1);
    conv.rate(host, reply - 1, 1);
    // An index past the end must be ignored rather than read.
    conv.rate(host, 999, 1);
    EXPECT_EQ(conv.messages[0].rating, 0);
    EXPECT_EQ(conv.messages[reply - 1].rating, 0);
    EXPECT_TRUE(conv.log.feedbackRequests.empty()) << "demo mode sends no rating";
}

TEST_F(Conversation, ChipsOpenTheirPageAndMinimise) {
    conv.open(host);
    conv.runChip(host, ChipOpenFnb);
    EXPECT_TRUE(conv.minimised);
    conv.open(host);
    conv.runChip(host, ChipOpenBooking);
    conv.runChip(host, ChipOpenTv);
    // A code without an action reaches the host with no call, so the list below holds three
    // entries for four chips.
    conv.runChip(host, 7);
    std::vector<std::string> calls;
    for (const auto& c : host.calls) calls.push_back(toUtf8(c));
    EXPECT_EQ(calls, (std::vector<std::string>{"navigate 5", "module Booking", "navigate 2"}));
}

TEST_F(Conversation, NewConversationAndSignOut) {
    conv.open(host);
    sendAndDeliver(L"status unit");
    // Left undelivered on purpose, so that startNew has a pending reply to drop.
    conv.send(host, L"siapa yang main");
    const std::string first = conv.sessionId;

    conv.startNew(host);
    EXPECT_FALSE(conv.replyPending);
    ASSERT_EQ(conv.messages.size(), 1u);
    EXPECT_EQ(conv.messages[0].isWelcome, 1);
    EXPECT_NE(conv.sessionId, first);

    // Accepted only because startNew cleared the pending reply; it gives signOut one to drop as
    // well.
    conv.send(host, L"status unit");
    conv.signOut();
    EXPECT_FALSE(conv.panelOpen || conv.minimised || conv.inputFocused || conv.replyPending);
    EXPECT_TRUE(conv.messages.empty());
    EXPECT_TRUE(conv.sessionId.empty());
    conv.pump(host, 2.0f);
    EXPECT_TRUE(conv.messages.empty()) << "the dropped reply never arrives";
}

} // namespace
