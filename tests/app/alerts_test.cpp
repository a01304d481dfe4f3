// Owner alerts without the network: reading notes, the seen-key memory and its limit, the
// summary texts, the target celebration and when the mascot may show.
#include <gtest/gtest.h>

#include "app/owner_alerts.h"
#include "support/headless_app.h"

namespace {

// A demo session (an administrator) in a small window.
HeadlessOptions smallDemo() {
    HeadlessOptions o;
    o.width = 480;
    o.height = 360;
    // Demo mode starts the app already signed in and on the dashboard, which the mascot cases
    // below take as their starting point.
    o.demo = true;
    return o;
}

// The type is fixed and the message is built from the title, so two of these alerts differ in key
// only by title and time. The arguments start with the title, while the struct is filled in the
// order type, level, title, message, time.
OwnerAlert alert(const std::wstring& judul, const std::wstring& level = L"warning", const std::wstring& waktu = L"") {
    return {L"owner_void_berulang", level, judul, L"detail " + judul, waktu};
}

} // namespace

TEST(OwnerAlertNotes, ReadEveryFieldTolerantly) {
    const JsonValue data = JsonValue::parse(R"({"items":[
        {"tipe":"owner_tv_nyala","level":"danger","judul":"PS 4","pesan":"ON","waktu":"2025-03-07 09:15:00"},
        {"tipe":7,"level":true,"judul":null,"pesan":{"x":1}},
        "not an object"]})");
    // An item that is not an object still yields a note with empty fields, so three items give
    // three notes.
    const std::vector<OwnerAlert> notes = parseOwnerAlerts(data);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].waktu, L"2025-03-07 09:15:00");
    // Scalars are turned into text, so 7 reads as "7" and true as "1", while null and a nested
    // object both read as empty.
    EXPECT_EQ(notes[1].tipe, L"7");
    EXPECT_EQ(notes[1].level, L"1");
    EXPECT_EQ(notes[1].judul, L"");
    EXPECT_EQ(notes[1].pesan, L"");
    EXPECT_EQ(notes[2].tipe, L"");
    EXPECT_EQ(ownerAlertNoteMessage(notes[2]), L"Peringatan keamanan: . ") << "an empty note is still announced";

    // An "items" value that is not an array, a reply without "items" and a null value all end in
    // an empty list rather than an error.
    EXPECT_TRUE(parseOwnerAlerts(JsonValue::parse(R"({"items":{"a":1}})")).empty());
    EXPECT_TRUE(parseOwnerAlerts(JsonValue::parse(R"({"list":[{}]})")).empty());
    EXPECT_TRUE(parseOwnerAlerts(JsonValue()).empty());
}

TEST(OwnerAlertNotes, KeyKeepsTheTimeToTheHour) {
    // The key joins type, title and the first 13 characters of the time, so "2025-03-07 09:15:00"
    // becomes "2025-03-07 09" and a repeat within that hour gives the same key. A shorter time
    // such as "kemarin" stays whole, and an empty one leaves the trailing bar.
    EXPECT_EQ(ownerAlertKey(alert(L"A", L"danger", L"2025-03-07 09:15:00")), L"owner_void_berulang|A|2025-03-07 09");
    EXPECT_EQ(ownerAlertKey(alert(L"A", L"danger", L"kemarin")), L"owner_void_berulang|A|kemarin");
    EXPECT_EQ(ownerAlertKey(alert(L"A")), L"owner_void_berulang|A|");
}

TEST(OwnerAlertNotes, MemoryCountsRepeatsOnceAndForgetsTheOldestHundredPastThreeHundred) {
    std::vector<std::wstring> seen;
    // The result has one flag per note, in order, true for a new one. Keys are stored while the
    // batch is walked, so the second A is already known within the same call.
    const std::vector<bool> first = rememberOwnerAlerts(seen, {alert(L"A"), alert(L"B"), alert(L"A")});
    EXPECT_EQ(first, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(seen.size(), 2u);

    seen.clear();
    std::vector<OwnerAlert> many;
    for (int i = 0; i < 301; ++i) many.push_back(alert(L"n" + std::to_wstring(i)));
    std::vector<OwnerAlert> upTo300(many.begin(), many.begin() + 300);
    rememberOwnerAlerts(seen, upTo300);
    EXPECT_EQ(seen.size(), 300u) << "three hundred are kept";
    // The 301st key goes past the limit and the oldest hundred are dropped: 301 - 100 = 201,
    // leaving n100 at the front.
    rememberOwnerAlerts(seen, {many[300]});
    ASSERT_EQ(seen.size(), 201u);
    EXPECT_EQ(seen.front(), ownerAlertKey(many[100]));
    EXPECT_EQ(rememberOwnerAlerts(seen, {many[99], many[100]}), (std::vector<bool>{true, false}))
        << "a forgotten note is new again";

    // However many new notes one reply brings, the memory stays within its limit.
    seen.clear();
    // Dropping a single hundred would leave 650 of these 750 keys, so the trimming has to go on
    // until the limit holds, and the newest key must survive it.
    std::vector<OwnerAlert> flood;
    for (int i = 0; i < 750; ++i) flood.push_back(alert(L"f" + std::to_wstring(i)));
    rememberOwnerAlerts(seen, flood);
    EXPECT_LE(seen.size(), kSeenAlertKeysMax);
    EXPECT_EQ(seen.back(), ownerAlertKey(flood.back()));
}

TEST(OwnerAlertSummary, TextsByRoleStateAndCount) {
    // The role is tested before the notes, so another role gets the refusal text even when there
    // are alerts.
    EXPECT_EQ(ownerSecuritySummary(L"pegawai", true, {alert(L"A")}), kSummaryNotAdmin);
    EXPECT_EQ(ownerSecuritySummary(L"Admin", true, {alert(L"A")}), kSummaryNotAdmin) << "exactly \"admin\"";
    // With no notes, the second argument decides the text: false means the check has not finished,
    // true means it found nothing.
    EXPECT_EQ(ownerSecuritySummary(L"admin", false, {}), kSummaryStillChecking);
    EXPECT_EQ(ownerSecuritySummary(L"admin", true, {}), kSummaryAllClear);
    // A danger note gets the triangle and a warning the round bullet. The number in the heading
    // counts the notes.
    EXPECT_EQ(ownerSecuritySummary(L"admin", true, {alert(L"A", L"danger"), alert(L"B")}),
              L"Catatan keamanan (2):\n\u25B2 A: detail A\n\u2022 B: detail B\n"
              L"Peringatan penting juga dikirim ke email rental (owner).");

    std::vector<OwnerAlert> nine;
    for (int i = 1; i <= 9; ++i) nine.push_back(alert(L"N" + std::to_wstring(i)));
    // Seven notes are listed and the rest are only counted: 9 - 7 = 2 in the closing bullet.
    const std::wstring text = ownerSecuritySummary(L"admin", true, nine);
    EXPECT_NE(text.find(L"\n\u2022 N7: detail N7\n\u2022 ... dan 2 lainnya (lihat Log Aktivitas).\n"), std::wstring::npos)
        << toUtf8(text);
    EXPECT_EQ(text.find(L"N8"), std::wstring::npos);
}

TEST(OwnerAlertSummary, DemoNotesInTheirOrder) {
    const std::vector<OwnerAlert> demo = demoOwnerAlerts();
    ASSERT_EQ(demo.size(), 4u);
    const wchar_t* kinds[] = {L"owner_void_berulang", L"owner_tv_nyala", L"owner_jeda_berulang", L"owner_diskon_besar"};
    const wchar_t* levels[] = {L"danger", L"danger", L"warning", L"warning"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(demo[i].tipe, kinds[i]);
        EXPECT_EQ(demo[i].level, levels[i]);
        EXPECT_TRUE(demo[i].waktu.empty());
    }
    EXPECT_EQ(demo[0].judul.rfind(L"Void berulang oleh ", 0), 0u);
    // The prefix "Void berulang oleh " is 19 characters long, so what remains is the operator's
    // name, which the discount note must repeat.
    const std::wstring name = demo[0].judul.substr(19);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(demo[3].pesan, L"PS 2 mendapat diskon Rp 30.000 (50% dari Rp 60.000). (" + name + L")");
}

TEST(OwnerAlertsApp, CelebratesTheDailyTargetOncePerDay) {
    {
        HeadlessApp h(smallDemo());
        h.clock().setLocal(2025, 3, 7, 20, 0, 0);
        h->celebrateDailyTarget();
        EXPECT_EQ(h->toasts.text, kTargetReachedToast);
        EXPECT_FLOAT_EQ(h.assistant().widget.reaction, 1.0f);
        const size_t particles = h.assistant().confetti.particles.size();
        EXPECT_GT(particles, 0u);

        // The traces of the first celebration are wiped by hand, so that a second one would be
        // visible.
        h->toasts.text.clear();
        h.assistant().widget.reaction = 0;
        h->celebrateDailyTarget();
        EXPECT_TRUE(h->toasts.text.empty()) << "the same day: nothing";
        EXPECT_EQ(h.assistant().confetti.particles.size(), particles);
        EXPECT_EQ(h.assistant().widget.reaction, 0.0f);

        // Only about four hours have passed since the first celebration, so it is the calendar
        // date that counts, not a span of 24 hours.
        h.clock().setLocal(2025, 3, 8, 0, 0, 5);
        h->celebrateDailyTarget();
        EXPECT_EQ(h->toasts.text, kTargetReachedToast) << "a new day celebrates again";
    }
    HeadlessApp restarted(smallDemo());
    // The first app has already celebrated 8 March, so a toast here shows that the new object
    // starts without that date.
    restarted.clock().setLocal(2025, 3, 8, 0, 0, 9);
    restarted->celebrateDailyTarget();
    EXPECT_EQ(restarted->toasts.text, kTargetReachedToast) << "the date is not kept across a restart";
}

TEST(OwnerAlertsApp, TheMascotShowsOnlyWhenNothingElseClaimsTheWindow) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they reach all
        // state through the App they are given.
        void (*change)(App&);
        bool shows;
    };
    const Case cases[] = {
        {"nothing open", [](App&) {}, true},
        {"unseen banner on the dashboard", [](App& a) { a.session.bannerSeenMarker.clear(); }, false},
        {"unseen banner on another page",
         [](App& a) {
             a.session.bannerSeenMarker.clear();
             a.currentScreenId = ScreenTv;
         },
         true},
        {"daily summary", [](App& a) { assistantOf(a).summary.isOpen = true; }, false},
        {"tour", [](App& a) { assistantOf(a).tour.step = 0; }, false},
        {"signed out", [](App& a) { a.session.token.clear(); }, false},
        {"no user name", [](App& a) { a.session.operatorInfo.username.clear(); }, false},
        {"login page", [](App& a) { a.currentScreenId = ScreenLogin; }, false},
        {"registration page", [](App& a) { a.currentScreenId = ScreenRegister; }, false},
        {"chat open", [](App& a) { assistantOf(a).chat.conversation.panelOpen = true; }, false},
        {"chat minimised",
         [](App& a) {
             // The panel still counts as open when minimised, so the minimised flag has to
             // override it for the mascot to show.
             assistantOf(a).chat.conversation.panelOpen = true;
             assistantOf(a).chat.conversation.minimised = true;
         },
         true},
        {"palette", [](App& a) { a.palette.isOpen = true; }, false},
        {"lock", [](App& a) { a.lock.active = true; }, false},
        {"update checking", [](App& a) { a.updater.state = 1; }, true},
        {"update available", [](App& a) { a.updater.state = 2; }, false},
        {"update failed", [](App& a) { a.updater.state = 5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh app, so one case's change cannot leak into the next.
        HeadlessApp h(smallDemo());
        // The demo session has an active banner. Marking it as seen keeps it from hiding the
        // mascot in every dashboard case, and the banner cases undo this by clearing the marker.
        h->session.bannerSeenMarker = h->session.bannerMarker;
        c.change(h.app());
        EXPECT_EQ(h->canShowAssistant(), c.shows);
    }
}
