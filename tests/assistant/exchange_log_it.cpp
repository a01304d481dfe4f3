// The exchange log against the fake cloud service on loopback: the entry as it is written and
// uploaded, failed uploads waiting in the account's pending file, batches of at most 300
// that keep the rest, failed batches merged back in order, a sending file left by a crash,
// two accounts on one PC, ratings, and demo mode sending nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assistant/chat_conversation.h"
#include "assistant/exchange_log.h"
#include "assistant/recording_host.h"
#include "foundation/api_client.h"
#include "platform/files.h"
#include "platform/line_file.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

using nlohmann::json;

// Runs the exchange log by hand against a local service and checks both ends: what the service
// received and what is left in the files. An exchange goes to the local log and out as a single
// upload; if that fails it waits in its account's pending file, from which pump() moves a batch
// into a sending file until the answer removes it or merges it back. The tests pass elapsed
// seconds to pump(), so a wait of 90 s costs no real time, while settle() waits for real answers.
// Tokens come from the service itself, so the fixture must sign in before anything is uploaded.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    platform::LineReader r(path);
    std::string line;
    while (r.next(line)) lines.push_back(line);
    return lines;
}

// Adding 1000 keeps the ids at four digits: 3 gives id-1003. The line is a valid entry as it
// stands, with pesan as a string, which the service accepts.
std::string pendingEntry(int id) {
    return "{\"client_id\":\"id-" + std::to_string(1000 + id) + "\",\"sesi\":\"0123456789abcdef\",\"pesan\":\"stok\"}";
}

// The question travels with the reply, so one message is enough to fill both pesan and balasan of
// the entry.
AiChatMessage reply(const std::string& id, const std::wstring& question, const std::wstring& text, const char* intent) {
    AiChatMessage m;
    m.replyId = id;
    m.question = question;
    m.text = text;
    m.intent = intent;
    return m;
}

class ExchangeLogIt : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs without a
        // service to talk to.
        ASSERT_TRUE(cloud.ok());
        setApiBaseUrlForTests(cloud.baseUrl());
        // A fixed local time, which is what makes the waktu member of an entry predictable.
        clock->setLocal(2025, 3, 7, 14, 5, 9);
        staff = signIn(fake_accounts::kStaffUser, L"kasir", L"Sari Kasir");
        owner = signIn(fake_accounts::kAdminUser, L"owner", L"Pak Rilo");
    }

    // Opens a real session for the account in the service's state. The service files entries under
    // the account behind the token, while the client picks its files by userName, so the two
    // arguments have to name the same account.
    ExchangeContext signIn(const char* user, const wchar_t* wideUser, const wchar_t* display) {
        ExchangeContext c;
        c.sessionToken = toWide(cloud.withState([&](FakeCloudState& s) { return s.openSession(user); }));
        c.userName = wideUser;
        c.displayName = display;
        c.screenId = 2;
        c.appVersion = "1.0.18";
        return c;
    }

    // Frames with no time passing until every upload has its answer (a generous limit only
    // keeps a broken run from hanging).
    void settle(ExchangeLog& log, const ExchangeContext& c) {
        // Measured on the steady clock, because the time handed to pump() stays at zero during the
        // wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Ratings that have not started yet count as busy too, since they are sent one after
        // another and the request list alone could be empty between two of them.
        auto busy = [&] { return !log.requests.empty() || !log.feedbackRequests.empty() || log.ratingsWaiting() > 0; };
        while (busy() && std::chrono::steady_clock::now() < until) {
            log.pump(0, c);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(busy()) << "uploads never finished";
    }

    // One batch attempt now, then its answer.
    void batchNow(ExchangeLog& log, const ExchangeContext& c) {
        // A timer at zero makes the batch due in the very next pump, without passing any time.
        log.batchTimer = 0;
        log.pump(0, c);
        // Checked before the answer is handled, as a refusal replaces the 90 s with a shorter
        // wait.
        EXPECT_FLOAT_EQ(log.batchTimer, 90.0f);
        settle(log, c);
    }

    // Returns a copy of the table, so a test may reorder it without touching the service's state.
    json received() {
        return cloud.withState([](FakeCloudState& s) { return s.tables[fake_ai_chat::kEntriesTable]; });
    }
    // Keeps the order in which the service stored the entries, so comparing with a list of ids
    // also proves order and the absence of duplicates.
    std::vector<std::string> receivedIds(const char* account) {
        std::vector<std::string> ids;
        for (const json& r : received())
            if (r["account"] == account) ids.push_back(r["entry"]["client_id"].get<std::string>());
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so the proxy setting is in place
    // before the service starts and until it is gone.
    ScopedNoProxy noProxy;
    TempHome home;
    FakeClockGuard clock;
    FakeCloud cloud;
    ExchangeContext staff, owner;
    // Its initializer reads home, which therefore has to be declared above it.
    ExchangeLog log{home.appData()};
};

TEST_F(ExchangeLogIt, TheEntryIsWrittenAndUploadedMemberForMember) {
    // Screen 13 is what shows up as "denah" in the entry.
    staff.screenId = 13;
    log.logExchange(reply("0123456789abcdef0123", L"status unit", L"2 unit bermain.\nUnit kosong: \"PS 4\".", "jawaban"),
                    "fedcba9876543210", staff);
    settle(log, staff);

    // Left without its closing brace on purpose: the local log goes on with operator and the
    // upload with client_uid, and both are compared with this same beginning. The break and the
    // quotes in the reply check the escaping.
    const std::string entry =
        "{\"client_id\":\"0123456789abcdef0123\",\"sesi\":\"fedcba9876543210\",\"pesan\":\"status unit\","
        "\"balasan\":\"2 unit bermain.\\nUnit kosong: \\\"PS 4\\\".\",\"intent\":\"jawaban\",\"dikenali\":true,"
        "\"halaman\":\"denah\",\"app_version\":\"1.0.18\",\"platform\":\"windows\",\"waktu\":\"2025-03-07 14:05:09\"";
    // The reply's line break stays inside its one line.
    EXPECT_EQ(readLines(log.logPath()), std::vector<std::string>{entry + ",\"operator\":\"Sari Kasir\"}"});

    const auto sent = cloud.requestsTo("ai_chat", "log");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].bearer(), toUtf8(staff.sessionToken));
    // The client adds its idempotency key last; the entry itself is untouched.
    ASSERT_EQ(sent[0].body.rfind(entry + ",\"client_uid\":\"", 0), 0u) << sent[0].body;
    // An upload that succeeds leaves no trace in the pending file, otherwise the next batch would
    // send the entry a second time.
    EXPECT_FALSE(platform::fileExists(log.filesOf(exchangeAccountKey(L"kasir")).pendingPath()));
}

TEST_F(ExchangeLogIt, AFailedUploadWaitsOnceInTheAccountsPendingFile) {
    cloud.inject("ai_chat", "log", FaultPlan::html(502));
    log.logExchange(reply("aaaaaaaaaaaaaaaaaaaa", L"xyz", L"Maaf", "tidak_dikenali"), "0123456789abcdef", staff);
    settle(log, staff);

    const std::vector<std::string> pending = readLines(log.filesOf(exchangeAccountKey(L"kasir")).pendingPath());
    ASSERT_EQ(pending.size(), 1u);
    // The parsed members keep their order, so back() is the last one written.
    const JsonValue line = JsonValue::parse(pending[0]);
    EXPECT_EQ(line.members.back().first, "waktu") << "no operator in the pending line";
    // The fallback is true, so a missing member would fail the check as well.
    EXPECT_FALSE(line.get("dikenali").asBool(true));
    EXPECT_FALSE(line.contains("client_uid"));
    EXPECT_EQ(JsonValue::parse(readLines(log.logPath())[0]).members.back().first, "operator");

    // The next batch delivers it.
    cloud.clearFaults();
    batchNow(log, staff);
    EXPECT_EQ(receivedIds("kasir"), std::vector<std::string>{"aaaaaaaaaaaaaaaaaaaa"});
    // The action shows that the entry arrived through the batch and not through a repeated single
    // upload.
    EXPECT_EQ(received()[0]["action"], "log_batch");
}

TEST_F(ExchangeLogIt, AnEntryTheServiceKeepsRefusingIsSetAsideAndTheRestArrives) {
    PendingExchangeFiles files = log.filesOf(exchangeAccountKey(L"kasir"));
    std::vector<std::string> good;
    // Valid JSON whose pesan is a number and not a string, so it passes through the client's files
    // and is refused by the service.
    const std::string bad = "{\"client_id\":\"id-bad\",\"sesi\":\"0123456789abcdef\",\"pesan\":5}";
    for (int i = 0; i < 40; ++i) {
        // Appended just before good entry 23: 23 good ones stand ahead of it and 17 behind, 41
        // lines in all. Entries on both sides have to get through.
        if (i == 23) ASSERT_TRUE(files.append(bad));
        ASSERT_TRUE(files.append(pendingEntry(i)));
        good.push_back("id-" + std::to_string(1000 + i));
    }
    // The service refuses every batch that holds the bad entry, whole (400). Each refusal is
    // offered again after 15 s rather than 90; the batch halves after two refusals in a row.
    int attempts = 0;
    // The pending file disappears once nothing waits any more. The limit of 40 attempts ends the
    // loop if the bad entry never leaves.
    while (platform::fileExists(files.pendingPath()) && attempts < 40) {
        // Passing exactly the time left makes the next batch due, whether the last answer set the
        // short wait or the long one.
        log.pump(log.batchTimer, staff);
        settle(log, staff);
        ++attempts;
        if (attempts > 1) EXPECT_LE(log.batchTimer, ExchangeLog::kBatchInterval);
    }
    EXPECT_LT(attempts, 40) << "the bad entry kept blocking the rest";
    EXPECT_EQ(receivedIds("kasir"), good) << "every good entry once, in order";
    EXPECT_EQ(readLines(files.setAsidePath()), std::vector<std::string>{bad});
    EXPECT_FALSE(files.hasSending());
    EXPECT_EQ(log.batchSize, size_t(ExchangeLog::kBatchLimit)) << "full batches again afterwards";

    // A refusal that says nothing about the entries (the service is down) sets nothing aside.
    ASSERT_TRUE(files.append(pendingEntry(99)));
    cloud.inject("ai_chat", "log_batch", FaultPlan::html(503));
    // Six failures in a row, well beyond the two refusals that would halve a batch, so the size
    // checked below shows that these failures are not counted as refusals.
    for (int i = 0; i < 6; ++i) batchNow(log, staff);
    // The one line is still the bad entry from above.
    EXPECT_EQ(readLines(files.setAsidePath()).size(), 1u);
    EXPECT_EQ(readLines(files.pendingPath()).size(), 1u);
    EXPECT_EQ(log.batchSize, size_t(ExchangeLog::kBatchLimit));
}

TEST_F(ExchangeLogIt, BatchesCarryThreeHundredAndTheRestFollowsLater) {
    PendingExchangeFiles files = log.filesOf(exchangeAccountKey(L"kasir"));
    std::vector<std::string> all;
    for (int i = 0; i < 450; ++i) {
        ASSERT_TRUE(files.append(pendingEntry(i)));
        all.push_back("id-" + std::to_string(1000 + i));
    }
    // Nothing before the first 20 seconds.
    log.pump(19.9f, staff);
    EXPECT_TRUE(log.requests.empty());

    // 19.9 + 0.2 s passes the first 20 s, so this pump starts the first batch.
    log.pump(0.2f, staff);
    settle(log, staff);
    EXPECT_EQ(receivedIds("kasir"), std::vector<std::string>(all.begin(), all.begin() + 300));
    // 450 - 300 = 150 remain for the second batch.
    EXPECT_EQ(readLines(files.pendingPath()).size(), 150u);
    EXPECT_FALSE(files.hasSending());

    // The timer was set to 90 when the first batch started and settle() passes no time, so 89 s
    // leave one second to go.
    log.pump(89.0f, staff);
    EXPECT_TRUE(log.requests.empty()) << "the next batch waits 90 seconds";
    log.pump(1.0f, staff);
    settle(log, staff);
    EXPECT_EQ(receivedIds("kasir"), all) << "every entry once, in order";
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));
    const auto batches = cloud.requestsTo("ai_chat", "log_batch");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].json()["items"].size(), 150u);
}

TEST_F(ExchangeLogIt, AFailedBatchComesBackBeforeWhatFailedMeanwhile) {
    PendingExchangeFiles files = log.filesOf(exchangeAccountKey(L"kasir"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(files.append(pendingEntry(i)));
    // The batch gets no answer at all and the single upload gets a refusal; both ways of failing
    // must end in the pending file.
    cloud.inject("ai_chat", "log_batch", FaultPlan::closeWithoutAnswer());
    cloud.inject("ai_chat", "log", FaultPlan::refuse("Gagal menyimpan"));

    log.batchTimer = 0;
    log.pump(0, staff);
    // The batch is now on its way and its lines have left the pending file, which is the moment
    // the next exchange has to fall into.
    ASSERT_TRUE(files.hasSending());
    log.logExchange(reply("bbbbbbbbbbbbbbbbbbbb", L"stok", L"Stok F&B aman.", "jawaban"), "0123456789abcdef", staff);
    settle(log, staff);

    std::vector<std::string> pending = readLines(files.pendingPath());
    ASSERT_EQ(pending.size(), 6u);
    // The older lines return in front of the newer one, unchanged byte for byte; appending them at
    // the end would reverse the order of the conversation.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pending[size_t(i)], pendingEntry(i));
    EXPECT_EQ(exchangeEntryId(pending[5]), "bbbbbbbbbbbbbbbbbbbb");
    EXPECT_FALSE(files.hasSending());
    EXPECT_TRUE(received().empty());

    cloud.clearFaults();
    batchNow(log, staff);
    EXPECT_EQ(receivedIds("kasir").size(), 6u);
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));
}

TEST_F(ExchangeLogIt, ASendingFileLeftByACrashIsMergedBackAtTheFirstBatch) {
    PendingExchangeFiles files = log.filesOf(exchangeAccountKey(L"kasir"));
    std::string sending;
    // Written by hand, as a program that ended between sending a batch and handling its answer
    // would have left it.
    for (int i = 0; i < 3; ++i) sending += pendingEntry(i) + "\n";
    ASSERT_TRUE(platform::ensureDir(home.appData()));
    ASSERT_TRUE(platform::atomicWriteFile(files.sendingPath(), sending));
    ASSERT_TRUE(files.append(pendingEntry(3)));

    // A second log on the same folder knows nothing but the files, just like a restarted program.
    // The fixture's own log is not pumped here.
    ExchangeLog restarted(home.appData());
    batchNow(restarted, staff);
    EXPECT_EQ(receivedIds("kasir"), (std::vector<std::string>{"id-1000", "id-1001", "id-1002", "id-1003"}));
    EXPECT_FALSE(files.hasSending());
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));
}

TEST_F(ExchangeLogIt, EachAccountUploadsOnlyItsOwnExchanges) {
    cloud.inject("ai_chat", "log", FaultPlan::html(502));
    log.logExchange(reply("cccccccccccccccccccc", L"status", L"A", "jawaban"), "0123456789abcdef", staff);
    log.logExchange(reply("dddddddddddddddddddd", L"status", L"B", "jawaban"), "0123456789abcdef", owner);
    // Pumping with the staff context settles both uploads; each failure still lands in the file of
    // the account that had the exchange.
    settle(log, staff);
    cloud.clearFaults();

    // The owner signs in on the same PC: only the owner's exchange goes under the owner.
    batchNow(log, owner);
    EXPECT_EQ(receivedIds("owner"), std::vector<std::string>{"dddddddddddddddddddd"});
    EXPECT_TRUE(receivedIds("kasir").empty());
    EXPECT_EQ(readLines(log.filesOf(exchangeAccountKey(L"kasir")).pendingPath()).size(), 1u);

    batchNow(log, staff);
    EXPECT_EQ(receivedIds("kasir"), std::vector<std::string>{"cccccccccccccccccccc"});
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(ExchangeLogIt, TheConversationLogsEveryReplyAndSendsEachRatingChange) {
    RecordingHost host;
    host.token = staff.sessionToken;
    host.userName = L"kasir";
    host.displayName = L"Sari Kasir";
    ChatConversation conv(home.appData());
    conv.appVersion = "1.0.18";
    conv.open(host);
    // One text that is not understood and one that opens a page, which gives two entries with
    // different intents.
    for (const wchar_t* text : {L"xyz", L"buka denah"}) {
        ASSERT_TRUE(conv.send(host, text));
        conv.pump(host, 2.0f);
    }
    settle(conv.log, conv.exchangeContext(host));
    // The last four messages are question, reply, question, reply, so size - 3 is the reply to
    // "xyz". With the welcome in front there are five messages and the index is 2.
    const size_t unknown = conv.messages.size() - 3;
    conv.rate(host, unknown, -1);
    // The same rating a second time takes it back, which is sent as 0; the three calls therefore
    // reach the service as -1, 0 and 1.
    conv.rate(host, unknown, -1);
    conv.rate(host, unknown, 1);
    EXPECT_EQ(conv.log.feedbackRequests.size(), 1u) << "one rating on its way at a time";
    settle(conv.log, conv.exchangeContext(host));

    json entries = received();
    ASSERT_EQ(entries.size(), 2u);
    // Each reply goes out in its own upload, so the two may reach the service in either order.
    if (entries[0]["entry"]["intent"] == "navigasi") std::swap(entries[0], entries[1]);
    EXPECT_EQ(entries[0]["entry"]["intent"], "tidak_dikenali");
    EXPECT_EQ(entries[0]["entry"]["dikenali"], false);
    EXPECT_EQ(entries[0]["entry"]["halaman"], "dashboard");
    EXPECT_EQ(entries[0]["entry"]["sesi"], conv.sessionId);
    EXPECT_EQ(entries[1]["entry"]["intent"], "navigasi");
    EXPECT_EQ(entries[1]["entry"]["halaman"], "denah") << "the page shown at delivery";
    EXPECT_EQ(readLines(conv.log.logPath()).size(), 2u) << "the welcome is not logged";

    const json ratings = cloud.withState([](FakeCloudState& s) { return s.tables[fake_ai_chat::kFeedbackTable]; });
    ASSERT_EQ(ratings.size(), 3u);
    // All three changes name the same reply, and because only one is sent at a time they arrive in
    // the order they were made.
    for (const json& r : ratings) EXPECT_EQ(r["client_id"], conv.messages[unknown].replyId);
    EXPECT_EQ(ratings[0]["nilai"], -1);
    EXPECT_EQ(ratings[1]["nilai"], 0);
    EXPECT_EQ(ratings[2]["nilai"], 1);
}

TEST_F(ExchangeLogIt, DemoModeWritesLocallyAndSendsNothing) {
    ExchangeContext demo = staff;
    demo.sessionToken = L"demo";
    demo.userName = L"demo";
    demo.displayName = L"Kasir Demo";
    // Gives the batch something to send; with an empty pending file the checks below would pass
    // even if demo mode were not held back.
    ASSERT_TRUE(log.filesOf(exchangeAccountKey(L"demo")).append(pendingEntry(0)));

    log.logExchange(reply("eeeeeeeeeeeeeeeeeeee", L"stok", L"Stok F&B aman.", "jawaban"), "0123456789abcdef", demo);
    log.sendRating("eeeeeeeeeeeeeeeeeeee", -1, demo);
    log.batchTimer = 0;
    log.pump(0, demo);
    // Checked straight after the pump, without settle(), because no request may even be started.
    EXPECT_TRUE(log.requests.empty());
    EXPECT_TRUE(log.feedbackRequests.empty());
    EXPECT_EQ(log.ratingsWaiting(), 0u);
    EXPECT_TRUE(cloud.requests().empty());
    // The local log is still written, with the operator's name in it.
    const std::vector<std::string> local = readLines(log.logPath());
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(JsonValue::parse(local[0]).get("operator").text, "Kasir Demo");
}

} // namespace
