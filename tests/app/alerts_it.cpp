// The owner-alert poll against the loopback cloud: when it asks, what the mascot is told
// (through the assistant hook) and with which sound, the memory of notes already counted,
// failures, staff accounts, sign-out and demo mode.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/owner_alerts.h"
#include "app/sounds.h"
#include "foundation/settings.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/request_wait.h"

namespace {

using nlohmann::json;

// Builds a note in the form the cloud sends. Notes made without a time all share one, so they
// differ only in their other fields.
json note(const std::string& tipe, const std::string& level, const std::string& judul, const std::string& pesan,
          const std::string& waktu = "2025-03-07 09:15:00") {
    return {{"tipe", tipe}, {"level", level}, {"judul", judul}, {"pesan", pesan}, {"waktu", waktu}};
}

// One danger and two warnings, with the danger first. Tests that need more notes extend a copy.
const json kThree = json::array({
    note("owner_void_berulang", "danger", "Void berulang oleh Sari", "3x void hari ini."),
    note("owner_jeda_berulang", "warning", "PS 3 sering dijeda", "Sesi berjalan ini sudah dijeda 4x."),
    note("owner_diskon_besar", "warning", "Diskon besar diberikan", "PS 2 mendapat diskon Rp 30.000."),
});

// Exact comparison works because both sides come from the same palette functions; a blended colour
// would need a tolerance.
bool sameColour(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Gives each test its own cloud and app, and drives the poll either directly through alerts.step,
// where waits cost no real time, or through whole frames of the app.
class OwnerAlertPoll : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // working cloud.
        ASSERT_TRUE(cloud.ok());
        HeadlessOptions o;
        o.width = 480;
        o.height = 360;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        Settings::load();
        // Set after load() so that a loaded value cannot replace it.
        Settings::tourDone = true;
    }

    void signIn(const std::string& username) {
        // Opens the session directly in the cloud's state, without the sign-in screen. The account
        // is returned by value, so nothing refers to that state afterwards; the user must exist,
        // as the lookup result is dereferenced unchecked.
        const std::string token = cloud.withState([&](FakeCloudState& s) { return s.openSession(username); });
        FakeAccount account = cloud.withState([&](FakeCloudState& s) { return *s.findAccount(username); });
        Operator op;
        op.id = account.id;
        op.username = toWide(account.username);
        op.displayName = toWide(account.displayName);
        op.role = toWide(account.role);
        app().setSession(toWide(token), op);
        // The local token hides the member, hence this->. The member is kept so a test can compare
        // it with the bearer token of a request.
        this->token = token;
    }

    void serve(const json& notes) {
        // Replaces the whole table, so it has to come before the poll that should see the notes.
        cloud.withState([&](FakeCloudState& s) { s.tables["owner_alerts"] = notes; });
    }

    // Counts from the start of the test, so a check for one more request has to take the number
    // beforehand.
    size_t requestsMade() { return cloud.requestsTo("rilo_ai", "anomali").size(); }

    // Lets the request in flight finish, then hands the reply to the poll.
    void takeReply() {
        // A failed ASSERT leaves only this helper and not the calling test, which then continues
        // with its own checks.
        ASSERT_TRUE(app().alerts.poll.request);
        ASSERT_TRUE(waitForRequest(app().alerts.poll.request));
        // A step of 0 s lets the poll take the finished reply without using up any of the next
        // wait.
        app().alerts.step(app(), 0);
        EXPECT_FALSE(app().alerts.poll.request);
    }

    // Runs the timer out, lets the request go and takes its reply.
    void pollOnce() {
        // Stepping by the time that remains ends the wait in exactly this step, whichever interval
        // is running.
        app().alerts.step(app(), app().alerts.poll.timer);
        takeReply();
    }

    // Forgets what the mascot was told, so the next check sees only what comes after.
    void clearBubble() {
        h->assistant().widget.bubbleShown = false;
        h->assistant().widget.bubble = AssistantHint();
    }

    App& app() { return h->app(); }

    // Declared before the app, and therefore destroyed after it: the server outlives every request
    // the app may still have open.
    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::string token;
};

} // namespace

TEST_F(OwnerAlertPoll, FirstRequestAfterTwentySecondsOfSignedInTimeThenEveryHundredEightyAfterAReply) {
    // Time before the sign-in does not count.
    app().alerts.step(app(), 500);
    EXPECT_FLOAT_EQ(app().alerts.poll.timer, kOwnerAlertFirstPoll);

    signIn(fake_accounts::kAdminUser);
    // Idle 100 ms frames (the animation step is clamped to 50 ms): the wait is real time.
    for (int i = 0; i < 198; ++i) h->frameSpaced(100);
    // 198 frames of 100 ms make 19.8 s, just short of the twenty; the next three bring it to 20.1
    // s.
    EXPECT_FALSE(app().alerts.poll.request);
    EXPECT_EQ(requestsMade(), 0u);
    for (int i = 0; i < 3; ++i) h->frameSpaced(100);
    ASSERT_TRUE(cloud.waitForRequests(1, 20000));
    // The wait above names no endpoint, so frames go on until the alert request itself has
    // arrived, for 20 s at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (requestsMade() == 0 && std::chrono::steady_clock::now() < deadline) h->frameAfter(50);
    auto sent = cloud.requestsTo("rilo_ai", "anomali");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].bearer(), token);

    // The timer waits while the request is in flight: time spent waiting for a slow reply
    // is not taken from the next wait.
    cloud.inject("rilo_ai", "anomali", FaultPlan::late(400).once());
    while (app().alerts.poll.request) h->frameAfter(50);
    EXPECT_FLOAT_EQ(app().alerts.poll.timer, kOwnerAlertPollInterval);
    // All but half a second of the interval must not start a request; the last half second must.
    app().alerts.step(app(), kOwnerAlertPollInterval - 0.5f);
    EXPECT_FALSE(app().alerts.poll.request);
    app().alerts.step(app(), 0.5f);
    ASSERT_TRUE(app().alerts.poll.request);
    // Up to 2000 s are stepped while the reply is late. A timer that kept running would have come
    // due many times, which the request count below would show.
    for (int i = 0; i < 20 && app().alerts.poll.request && !app().alerts.poll.request->done.load(); ++i)
        app().alerts.step(app(), 100);
    // The loop's last step may already have taken the reply, and takeReply fails without a request
    // in flight.
    if (app().alerts.poll.request) takeReply();
    EXPECT_EQ(requestsMade(), 2u) << "one request at a time";
    EXPECT_FLOAT_EQ(app().alerts.poll.timer, kOwnerAlertPollInterval);
    EXPECT_EQ(requestsMade(), 2u);
}

TEST_F(OwnerAlertPoll, CountingMessageFirstThenOneMessagePerReplyAboutItsFirstNewNote) {
    signIn(fake_accounts::kAdminUser);
    serve(kThree);
    // Only differences from this starting count are checked, so sounds played earlier do not
    // matter.
    const uint64_t sounds = soundsStarted();
    pollOnce();
    // The reference stays valid across clearBubble, which assigns to the widget's fields and does
    // not replace the widget.
    const Assistant& mascot = h->assistant().widget;
    ASSERT_TRUE(mascot.bubbleShown);
    EXPECT_EQ(mascot.bubble.text, L"Pantauan keamanan: ada 3 catatan dalam 7 hari terakhir. Klik untuk melihat.");
    EXPECT_EQ(mascot.bubble.actionKind, 11);
    EXPECT_EQ(mascot.bubble.icon, 18);
    EXPECT_TRUE(mascot.bubble.urgent);
    // Amber although the list holds a danger note: the counting message does not take its colour
    // from the notes.
    EXPECT_TRUE(sameColour(mascot.bubble.colour, Palette::amber()));
    EXPECT_EQ(soundsStarted(), sounds) << "the counting message comes without a sound";
    EXPECT_EQ(app().alerts.notes.size(), 3u);
    EXPECT_TRUE(app().alerts.loaded);

    clearBubble();
    pollOnce();
    EXPECT_FALSE(mascot.bubbleShown) << "the same notes again: nothing to say";
    EXPECT_EQ(soundsStarted(), sounds);

    json five = kThree;
    five.push_back(note("owner_tv_nyala", "danger", "PS 4 menyala tanpa transaksi", "Colokan ON 25 menit."));
    five.push_back(note("owner_void_berulang", "warning", "Void berulang oleh Dimas", "2x void hari ini."));
    serve(five);
    pollOnce();
    ASSERT_TRUE(mascot.bubbleShown);
    // Of the two new notes the one that comes first in the reply is announced, its title and
    // message joined by a full stop; its level makes the bubble red.
    EXPECT_EQ(mascot.bubble.text, L"Peringatan keamanan: PS 4 menyala tanpa transaksi. Colokan ON 25 menit.");
    EXPECT_TRUE(sameColour(mascot.bubble.colour, Palette::red()));
    // One sound for the reply, although it brought two new notes.
    EXPECT_EQ(soundsStarted(), sounds + 1);
    EXPECT_EQ(lastSoundKind(), SoundAlert);
    EXPECT_EQ(app().alerts.notes.size(), 5u);

    clearBubble();
    pollOnce();
    EXPECT_FALSE(mascot.bubbleShown) << "the second new note was remembered as seen, never announced";

    // Muted: the message still comes, the sound does not.
    app().muted = true;
    five.push_back(note("owner_diskon_besar", "info", "Diskon 70%", "PS 1."));
    serve(five);
    pollOnce();
    EXPECT_EQ(mascot.bubble.text, L"Peringatan keamanan: Diskon 70%. PS 1.");
    EXPECT_TRUE(sameColour(mascot.bubble.colour, Palette::amber())) << "anything but \"danger\" reads as a warning";
    EXPECT_EQ(soundsStarted(), sounds + 1);
}

TEST_F(OwnerAlertPoll, AnEmptyFirstReplySaysNothingALaterWarningIsAnnounced) {
    signIn(fake_accounts::kAdminUser);
    const uint64_t sounds = soundsStarted();
    pollOnce();
    EXPECT_FALSE(h->assistant().widget.bubbleShown);
    EXPECT_TRUE(app().alerts.loaded);
    EXPECT_EQ(app().securitySummaryText(), kSummaryAllClear);

    // The empty reply already counted as the first one, so this note is announced as a warning
    // with a sound and not as a silent total.
    serve(json::array({note("owner_jeda_berulang", "warning", "PS 3 sering dijeda", "Dijeda 4x.")}));
    pollOnce();
    EXPECT_EQ(h->assistant().widget.bubble.text, L"Peringatan keamanan: PS 3 sering dijeda. Dijeda 4x.");
    EXPECT_TRUE(sameColour(h->assistant().widget.bubble.colour, Palette::amber()));
    EXPECT_EQ(soundsStarted(), sounds + 1);
}

TEST_F(OwnerAlertPoll, ANoteSentAgainWithinTheSameHourCountsAsSeen) {
    signIn(fake_accounts::kAdminUser);
    serve(json::array({note("owner_tv_nyala", "danger", "PS 4 menyala", "ON.", "2025-03-07 09:15:00")}));
    pollOnce();
    clearBubble();
    serve(json::array({note("owner_tv_nyala", "danger", "PS 4 menyala", "ON.", "2025-03-07 09:47:12")}));
    pollOnce();
    EXPECT_FALSE(h->assistant().widget.bubbleShown) << "the time differs only after its 13th character";
    // The first 13 characters of the time end with the hour: 09:15 and 09:47 share them, while
    // 10:02 does not and makes the same note new again.
    serve(json::array({note("owner_tv_nyala", "danger", "PS 4 menyala", "ON.", "2025-03-07 10:02:00")}));
    pollOnce();
    EXPECT_TRUE(h->assistant().widget.bubbleShown);
}

TEST_F(OwnerAlertPoll, FailedPollsKeepTheListAndWaitTheFullInterval) {
    signIn(fake_accounts::kAdminUser);
    serve(kThree);
    pollOnce();
    clearBubble();
    // From here a good reply would empty the list, so finding three notes after a fault proves
    // that the failed reply was not applied.
    serve(json::array());
    // Four ways to fail: a refusal by the service, an HTML error page, a rejected session and a
    // dropped connection. Polling goes on after the rejected session too, since the fourth case
    // still gets its request.
    const FaultPlan faults[] = {FaultPlan::refuse("Sesi bermasalah"), FaultPlan::html(502),
                                FaultPlan::unauthorized(), FaultPlan::closeWithoutAnswer()};
    for (const FaultPlan& fault : faults) {
        cloud.inject("rilo_ai", "anomali", fault);
        const size_t before = requestsMade();
        pollOnce();
        EXPECT_EQ(requestsMade(), before + 1);
        EXPECT_EQ(app().alerts.notes.size(), 3u) << "the previous list stays";
        EXPECT_FALSE(h->assistant().widget.bubbleShown);
        EXPECT_FLOAT_EQ(app().alerts.poll.timer, kOwnerAlertPollInterval);
        // Removes the fault so that the next round, and the final good poll, meet only what they
        // set up themselves.
        cloud.clearFaults();
    }
    pollOnce();
    EXPECT_TRUE(app().alerts.notes.empty()) << "an empty good reply replaces the list";
}

TEST_F(OwnerAlertPoll, StaffAccountsAreNeitherAskedNorTold) {
    signIn(fake_accounts::kStaffUser);
    serve(kThree);
    // 600 s in direct steps, far beyond the first wait; the frames that follow check the same
    // through the app's own loop.
    for (int i = 0; i < 10; ++i) app().alerts.step(app(), 60);
    h->run(600, 50);
    EXPECT_FALSE(app().alerts.poll.request);
    EXPECT_EQ(requestsMade(), 0u);
    EXPECT_FALSE(h->assistant().widget.bubbleShown);
    EXPECT_EQ(app().securitySummaryText(), L"Pantauan keamanan hanya bisa dilihat akun admin/owner.");
}

TEST_F(OwnerAlertPoll, SignOutForgetsEverythingAndTheNextSignInCountsAgain) {
    signIn(fake_accounts::kAdminUser);
    serve(kThree);
    pollOnce();
    app().logout();
    EXPECT_TRUE(app().alerts.notes.empty());
    // Keys left behind would make the three notes look familiar after the next sign-in.
    EXPECT_TRUE(app().alerts.seenKeys.empty());
    EXPECT_FALSE(app().alerts.loaded);
    EXPECT_FLOAT_EQ(app().alerts.poll.timer, kOwnerAlertFirstPoll);

    // The old bubble has the same text as the one expected below, so without this the last check
    // would pass even if nothing new were said.
    clearBubble();
    signIn(fake_accounts::kAdminUser);
    EXPECT_EQ(app().securitySummaryText(), kSummaryStillChecking);
    pollOnce();
    EXPECT_EQ(h->assistant().widget.bubble.text,
              L"Pantauan keamanan: ada 3 catatan dalam 7 hari terakhir. Klik untuk melihat.");
}

// Stands outside the fixture because demo mode is chosen in the options before the app is made,
// and no account is signed in by hand.
TEST(OwnerAlertsDemo, DemoShowsTheSampleNotesWithoutAsking) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    HeadlessOptions o;
    o.width = 480;
    o.height = 360;
    o.demo = true;
    o.apiBase = cloud.baseUrl();
    HeadlessApp h(std::move(o));
    h.run(200, 50);
    EXPECT_TRUE(h->alerts.loaded);
    ASSERT_EQ(h->alerts.notes.size(), 4u);
    EXPECT_FALSE(h.assistant().widget.bubbleShown);
    EXPECT_TRUE(cloud.requestsTo("rilo_ai", "").empty());
    const std::wstring summary = h->securitySummaryText();
    EXPECT_EQ(summary.find(L"Catatan keamanan (4):"), 0u);
    size_t danger = 0, warning = 0;
    // Each search resumes one character after the last match, so every marked line counts once.
    // Two triangles and two bullets together account for the four notes in the heading.
    for (size_t at = summary.find(L"\n\u25B2 "); at != std::wstring::npos; at = summary.find(L"\n\u25B2 ", at + 1))
        ++danger;
    for (size_t at = summary.find(L"\n\u2022 "); at != std::wstring::npos; at = summary.find(L"\n\u2022 ", at + 1))
        ++warning;
    EXPECT_EQ(danger, 2u);
    EXPECT_EQ(warning, 2u);
}
