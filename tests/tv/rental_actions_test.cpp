// Rental actions of the TV page without a service and without the application object: the
// local view of an action (with a fake clock), the bodies the action maker writes to the
// queue, the decision to wait behind older entries, a queue that cannot be written, and the
// guards of the replay. Posts go to a closed loopback port and are never answered here.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "foundation/api_client.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "tv/account_memory.h"
#include "tv/offline_queue.h"
#include "tv/recording_action_host.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

constexpr int64_t kNow = 1767225600;  // 2026-01-01 00:00:00 UTC on the service's clock

// Builds a unit in category 1 that was synchronised just now. Fields not set here keep their
// defaults, so a test adds only the times and prices it depends on.
TvUnit unitOf(int64_t id, const wchar_t* status, const wchar_t* package, bool open) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.status = status;
    u.package = package;
    u.open = open;
    u.categoryId = 1;
    u.syncTick = tickSeconds();
    return u;
}

// Binary mode keeps line endings untouched, so two reads can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string fileText(const std::wstring& path) {
    std::ifstream in(toUtf8(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RentalActions : public ::testing::Test {
protected:
    // Some tests call this again for each row, so it assigns the whole unit, package and category
    // lists instead of adding to them. It does not touch the host's records or the requests in
    // flight; a test that loops has to clear those itself.
    void SetUp() override {
        clock->setUnixMs(kNow * 1000);
        // With no offset, the service's time equals the fake clock, and the expected times can be
        // written relative to kNow.
        setServerClockOffset(0);
        setApiBaseUrlForTests("http://127.0.0.1:1/mobile/api_native");
        OfflineQueue::ResetForTests();
        OfflineQueue::SetAccount("http://127.0.0.1:1/mobile/api_native/|kasir", home.appData());
        // The prices and minutes behind most of the expected numbers: package 1 costs 10000 for 60
        // minutes, package 2 costs 20000 for 120, and the category charges 500 per minute of open
        // billing.
        tv.packages = {{1, L"Paket 1 Jam", 10000, 1, 60}, {2, L"Paket 2 Jam", 20000, 1, 120}};
        tv.categories = {{1, L"PlayStation", 500}};
        // One unit for each state an action can meet: 1 runs on a fixed package, 2 is free, 3 runs
        // on open billing and 4 is paused on a fixed package.
        tv.units = {unitOf(1, L"active", L"Paket 2 Jam", false), unitOf(2, L"available", L"", false),
                    unitOf(3, L"active", L"Open Billing", true), unitOf(4, L"paused", L"Paket 1 Jam", false)};
        tv.units[0].secondsLeft = 1200;
        tv.units[0].total = 20000;
        // Unit 3 has been playing for 600 s at kNow, which is the value a pause of it must send.
        tv.units[2].openStart = kNow - 600;
        tv.units[2].tariffPerMin = 500;
        tv.units[3].secondsLeft = 900;
    }
    void TearDown() override { OfflineQueue::ResetForTests(); }

    // The id must be in the list, because the pointer is used without a check. The reference
    // points into tv.units, so fetch it again after SetUp has assigned that list anew.
    TvUnit& unit(int64_t id) { return *tv.findUnit(id); }
    // The queue file holds exactly these entries (a save follows a look at the file).
    static bool putQueue(const std::vector<OfflineAction>& entries) {
        OfflineQueue::Load();
        return OfflineQueue::Save(entries);
    }

    TempHome home;
    FakeClockGuard clock;
    TvScreen tv;
    // The host keeps a reference to the screen, so it has to be declared after tv.
    RecordingActionHost host{tv};
};

} // namespace

// Each row starts from a fresh SetUp, applies one action and checks the unit. Where offlineAt is
// set, the time between it and kNow counts as already played; rows that pass 0 lose no time.
TEST_F(RentalActions, TheLocalViewCountsFromWhenTheActionHappened) {
    struct Case {
        const char* what;
        const wchar_t* action;
        int64_t tvId, paketId;
        int32_t minutes, sisa;
        int64_t offlineAt;
        std::function<void(const TvUnit&)> check;
    };
    const Case cases[] = {
        {"a 60-minute start queued ten minutes ago", L"start", 2, 1, 0, 0, kNow - 600,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"active");
             EXPECT_EQ(u.package, L"Paket 1 Jam");
             EXPECT_EQ(u.total, 10000);
             // 60 minutes are 3600 s, and 600 of them passed while the start was waiting, which
             // leaves 3000.
             EXPECT_EQ(u.secondsLeft, 3000);
             EXPECT_EQ(u.customer, L"Umum");
             EXPECT_FALSE(u.open);
         }},
        {"a start with a package the list does not have", L"start", 2, 9, 45, 0, 0,
         [](const TvUnit& u) {
             EXPECT_EQ(u.package, L"Paket");
             // Package 9 is unknown, so the minutes passed with the action are used: 45 * 60 =
             // 2700. The name becomes a general one and the price stays 0.
             EXPECT_EQ(u.secondsLeft, 2700);
             EXPECT_EQ(u.total, 0);
         }},
        {"a fixed resume of 600 s, 120 s later", L"resume", 4, 0, 0, 600, kNow - 120,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"active");
             // 600 s were left at the resume and 120 s have passed since, so 480 remain. The next
             // row has only 100 s to lose 120 from and must stop at 0 instead of going negative.
             EXPECT_EQ(u.secondsLeft, 480);
         }},
        {"a fixed resume of 100 s, 120 s later", L"resume", 4, 0, 0, 100, kNow - 120,
         [](const TvUnit& u) { EXPECT_EQ(u.secondsLeft, 0); }},
        {"an open-billing resume keeps the time already played", L"resume", 3, 0, 0, 900, kNow - 50,
         [](const TvUnit& u) {
             // The start is moved back by the 900 s already played, counted from the resume 50 s
             // ago. The elapsed time at kNow is therefore 900 + 50 = 950, and the value kept for
             // the pause is cleared.
             EXPECT_EQ(u.openStart, kNow - 50 - 900);
             EXPECT_EQ(u.secondsAtPause, 0);
             EXPECT_EQ(u.openElapsed(), 950);
         }},
        {"a fixed pause", L"pause", 1, 0, 0, 777, 0,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"paused");
             // The 777 comes from the action, not from the 1200 the unit was showing.
             EXPECT_EQ(u.secondsLeft, 777);
         }},
        {"an open-billing pause", L"pause", 3, 0, 0, 300, 0,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"paused");
             EXPECT_EQ(u.secondsAtPause, 300);
         }},
        {"30 minutes more of a 20,000 rupiah, 120-minute package", L"extend", 1, 0, 30, 0, 0,
         [](const TvUnit& u) {
             // The added time is priced by the unit's own package: 20000 / 120 * 30 = 5000 on top
             // of the 20000 already owed.
             EXPECT_EQ(u.total, 25000);
             EXPECT_EQ(u.secondsLeft, 1200 + 1800);
             EXPECT_EQ(u.status, L"active");
         }},
        {"an extension by package adds the package's time and price", L"extend", 4, 1, 0, 0, 0,
         [](const TvUnit& u) {
             EXPECT_EQ(u.secondsLeft, 900 + 3600);
             EXPECT_EQ(u.total, 10000);
             // Adding time does not resume a paused unit.
             EXPECT_EQ(u.status, L"paused");
         }},
        {"minutes of open billing cost nothing more", L"extend", 3, 0, 30, 0, 0,
         [](const TvUnit& u) { EXPECT_EQ(u.total, 0); }},
        {"a stop empties the unit", L"stop", 1, 0, 0, 0, 0,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"available");
             EXPECT_TRUE(u.package.empty());
             EXPECT_TRUE(u.customer.empty());
             EXPECT_EQ(u.total, 0);
             EXPECT_EQ(u.secondsLeft, 0);
         }},
        {"open billing starts at its moment with the category's price", L"start_open", 2, 0, 0, 0, kNow - 30,
         [](const TvUnit& u) {
             EXPECT_EQ(u.status, L"active");
             EXPECT_EQ(u.package, L"Open Billing");
             EXPECT_TRUE(u.open);
             EXPECT_EQ(u.openStart, kNow - 30);
             // The unit has no tariff of its own here; the 500 comes from its category, number 1.
             EXPECT_EQ(u.tariffPerMin, 500);
             EXPECT_EQ(u.customer, L"Umum");
         }},
    };
    for (const Case& c : cases) {
        // Undoes the row before, since several rows act on the same unit. Unit 2, for instance,
        // has to be free again for each start.
        SetUp();
        tv.applyActionLocally(c.action, c.tvId, c.paketId, c.minutes, c.sisa, c.offlineAt);
        SCOPED_TRACE(c.what);
        c.check(unit(c.tvId));
        EXPECT_EQ(unit(c.tvId).syncTick, tickSeconds());
    }

    // A unit the list does not have: nothing changes, nothing breaks.
    const std::vector<TvUnit> before = tv.units;
    tv.applyActionLocally(L"stop", 99, 0, 0, 0, 0);
    ASSERT_EQ(tv.units.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(tv.units[i].status, before[i].status);
}

// Every row must be posted, and the same body must already be in the queue file under the same
// key. The bodies are compared as text, so the order of their members counts too.
TEST_F(RentalActions, TheActionMakerWritesTheBodyItPostsToTheQueueFirst) {
    struct Case {
        const char* what;
        const wchar_t* action;
        int64_t tvId, paketId;
        int32_t minutes;
        bool prepaid;
        const char* method;
        bool balance;
        int64_t member;
        const char* body;  // before the members submission adds
        int32_t entryMinutes, entrySisa;
        int64_t entryHarga;
    };
    const Case cases[] = {
        {"start with a package", L"start", 2, 1, 0, false, "", false, 0,
         R"({"tv_id":2,"paket_id":1,"bayar_di_depan":false,"payment_method":"Cash")", 60, 0, 0},
        {"start paid up front from a member's balance", L"start", 2, 2, 0, true, "QRIS", true, 8,
         R"({"tv_id":2,"paket_id":2,"bayar_di_depan":true,"payment_method":"QRIS","pakai_saldo_waktu":true,"pelanggan_id":8)",
         120, 0, 0},
        {"balance without a member sends no member", L"start", 2, 1, 0, false, "Cash", true, 0,
         R"({"tv_id":2,"paket_id":1,"bayar_di_depan":false,"payment_method":"Cash")", 60, 0, 0},
        {"start with a package the list does not have", L"start", 2, 7, 0, false, "", false, 0,
         R"({"tv_id":2,"paket_id":7,"bayar_di_depan":false,"payment_method":"Cash")", 0, 0, 0},
        {"30 minutes more, prorated", L"extend", 1, 0, 30, false, "Cash", false, 0,
         R"({"tv_id":1,"tambah_menit":30,"tambah_harga":5000)", 30, 0, 5000},
        {"package and minutes: the minutes win", L"extend", 1, 1, 15, false, "Cash", false, 0,
         R"({"tv_id":1,"tambah_menit":15,"tambah_harga":2500)", 15, 0, 2500},
        {"pause of a fixed session", L"pause", 1, 0, 0, false, "Cash", false, 0, R"({"tv_id":1)", 0, 1200, 0},
        {"resume of a paused fixed session", L"resume", 4, 0, 0, false, "Cash", false, 0, R"({"tv_id":4)", 0, 900, 0},
        {"pause of open billing sends the time played", L"pause", 3, 0, 0, false, "Cash", false, 0, R"({"tv_id":3)", 0,
         600, 0},
        {"a unit the list does not have is still sent", L"stop", 42, 0, 0, false, "Cash", false, 0, R"({"tv_id":42)",
         0, 0, 0},
    };
    // A unit not seen before reads as 0. The test keeps its own last stamp per unit and derives
    // the next with the same function, so rows that share a unit expect different times although
    // the clock stands still.
    std::map<int64_t, int64_t> lastStamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An entry left by the row before would make this action wait instead of being posted, and
        // a request left in flight would have it ignored.
        ASSERT_TRUE(putQueue({}));
        tv.actionRequest.reset();
        tv.inFlightAction = RentalAction();
        host.forget();
        // A unit's actions within one second still get stamps one after the other.
        const int64_t stamp = AccountMemory::stampAfter(lastStamp[c.tvId], kNow);
        lastStamp[c.tvId] = stamp;
        const SubmitOutcome out = tv.kirimAksi(host, c.action, c.tvId, c.paketId, c.minutes, c.prepaid, c.method,
                                               c.balance, c.member);
        EXPECT_EQ(out, SubmitOutcome::Posted);
        ASSERT_TRUE(tv.actionRequest);
        const std::vector<OfflineAction> q = OfflineQueue::Load();
        // Fatal, because the entry is taken from the front of the list right after it.
        ASSERT_EQ(q.size(), 1u);
        const OfflineAction& e = q[0];
        // The table holds each body without its closing brace. The key is created by the action
        // itself, so it is read back from the entry before the rest of the text is put together.
        std::string want = std::string(c.body) + R"(,"client_uid":")" + e.uid + R"(","offline_at":)" +
                           std::to_string(stamp);
        // Only pause and resume carry the seconds. A fixed unit sends what is left (1200 for unit
        // 1, 900 for unit 4), while open billing sends what was played: kNow - openStart = 600.
        if (e.action == "pause" || e.action == "resume") want += R"(,"offline_sisa":)" + std::to_string(c.entrySisa);
        want += "}";
        EXPECT_EQ(e.payload.dump(), want);
        EXPECT_EQ(tv.inFlightBody.dump(), want) << "what is posted is what is queued";
        EXPECT_EQ(tv.inFlightQueueId, e.uid);
        EXPECT_EQ(e.action, toUtf8(c.action));
        EXPECT_EQ(e.at, stamp);
        // A start stores its package's minutes, or 0 if the package is unknown. An extension
        // stores the minutes it was given.
        EXPECT_EQ(e.minutes, c.entryMinutes);
        EXPECT_EQ(e.sisa, c.entrySisa);
        // The price follows the running package, 20000 for 120 minutes: 30 minutes cost 5000 and
        // 15 cost 2500.
        EXPECT_EQ(e.harga, c.entryHarga);
        EXPECT_EQ(tv.inFlightAction.action, c.action);
        EXPECT_EQ(host.stepsQueued, c.tvId == 42 ? 0 : 1) << "steps only for a unit of the list";
        EXPECT_TRUE(host.toasts.empty());
    }

    // Busy: a mutation in flight changes nothing, but the click is answered.
    tv.inFlightAction = RentalAction();
    host.forget();
    ASSERT_TRUE(putQueue({}));
    // The request of the last row was left in place and is what makes the page busy. The action
    // and the queue were emptied just before, so anything written by this click would show.
    EXPECT_EQ(tv.kirimAksi(host, L"pause", 1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Ignored);
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_TRUE(tv.inFlightAction.empty());
    EXPECT_EQ(host.lastToast().text, kMutationBusyText);
    EXPECT_EQ(host.stepsQueued, 0);

    // Open billing is never extended; the steps of an earlier action stay as they were.
    tv.actionRequest.reset();
    // Stands for a step an earlier action left behind. The count of 1 checked below shows that a
    // refusal neither runs nor drops it.
    tv.tvCallbacks.push_back([](App&) {});
    EXPECT_EQ(tv.kirimAksi(host, L"extend", 3, 1, 0, false, "Cash", false, 0), SubmitOutcome::Refused);
    EXPECT_EQ(host.lastToast().text, L"Open Billing menghitung waktu otomatis; tidak perlu menambah paket.");
    EXPECT_TRUE(host.lastToast().error);
    EXPECT_EQ(tv.tvCallbacks.size(), 1u);
    EXPECT_EQ(OfflineQueue::Count(), 0);
}

// An action waits if the queue holds an older entry or a replay is running, even when that older
// work is for another unit: the stored entry belongs to unit 4 and the pause to unit 1.
TEST_F(RentalActions, ANewActionWaitsBehindOlderEntriesAndIsShownAtOnce) {
    struct Older {
        const char* what;
        bool entryOnDisk;
        bool replayInFlight;
    };
    const Older olders[] = {
        {"an older entry on disk", true, false},
        {"a replay in flight whose entry another writer already removed", false, true},
    };
    for (const Older& o : olders) {
        SCOPED_TRACE(o.what);
        // Makes unit 1 active again; the row before left it paused.
        SetUp();
        host.forget();
        tv.replayRequest.reset();
        std::vector<OfflineAction> older;
        if (o.entryOnDisk) {
            OfflineAction a;
            a.uid = "lebih-dulu";
            a.action = "extend";
            a.tv_id = 4;
            a.payload = JsonValue::makeObject();
            older.push_back(a);
        }
        // Also saves the empty list of the second row, which clears the two entries the first row
        // left on disk. Without that, the second row would wait for the wrong reason.
        ASSERT_TRUE(putQueue(older));
        // The request is never started. Its presence alone has to count as a replay in flight.
        if (o.replayInFlight) tv.replayRequest = std::make_shared<HttpRequest>();

        EXPECT_EQ(tv.kirimAksi(host, L"pause", 1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Waiting);
        EXPECT_FALSE(tv.actionRequest) << "nothing is posted past an older action";
        EXPECT_EQ(unit(1).status, L"paused") << "shown at once";
        // The pause keeps the unit's own 1200 s, and that value is shown without waiting for a
        // reply.
        EXPECT_EQ(unit(1).secondsLeft, 1200);
        EXPECT_EQ(host.stepsRun, 1) << "its TV steps run now";
        EXPECT_TRUE(tv.tvCallbacks.empty());
        EXPECT_TRUE(tv.inFlightAction.empty());
        ASSERT_EQ(host.toasts.size(), 1u);
        EXPECT_EQ(host.lastToast().text, L"Aksi disimpan dan menunggu sinkronisasi berurutan.");
        EXPECT_FALSE(host.lastToast().error);
        const std::vector<OfflineAction> q = OfflineQueue::Load();
        // The new entry goes behind the older ones, giving two entries in the first row and one in
        // the second.
        ASSERT_EQ(q.size(), older.size() + 1);
        EXPECT_EQ(q.back().action, "pause");
        EXPECT_EQ(q.back().payload.get("client_uid").text, q.back().uid);
        EXPECT_EQ(tv.offlineCount, int(q.size()));
    }
}

TEST_F(RentalActions, AQueueThatCannotBeWrittenCancelsTheWholeAction) {
    // A damaged queue file: kept byte for byte, and nothing goes out past it.
    const std::wstring path = OfflineQueue::Path();
    {
        // The block closes the stream, so the bytes are on disk before the queue reads them. The
        // text breaks off inside the second entry, which leaves the list without its end.
        std::ofstream out(toUtf8(path), std::ios::binary);
        out << "[{\"uid\":\"a\",\"action\":\"start\"},{\"uid\":";
    }
    const std::string damaged = fileText(path);
    // A copy, not a reference, so it still holds the old values if the action changes the unit.
    const TvUnit before = unit(1);

    EXPECT_EQ(tv.kirimAksi(host, L"pause", 1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Cancelled);
    EXPECT_FALSE(tv.actionRequest) << "no request";
    // The steps are queued before the write is tried. That is why a failed write has to empty
    // tvCallbacks again, as the checks below require.
    EXPECT_EQ(host.stepsQueued, 1);
    EXPECT_EQ(host.stepsRun, 0) << "its TV and plug steps are dropped, never run";
    EXPECT_TRUE(tv.tvCallbacks.empty());
    EXPECT_TRUE(tv.inFlightAction.empty());
    EXPECT_TRUE(tv.inFlightQueueId.empty());
    EXPECT_EQ(unit(1).status, before.status);
    EXPECT_EQ(unit(1).secondsLeft, before.secondsLeft);
    ASSERT_EQ(host.toasts.size(), 1u);
    EXPECT_EQ(host.lastToast().text,
              L"Gagal menyimpan antrean. Aksi dibatalkan; periksa ruang disk atau file antrean.");
    EXPECT_TRUE(host.lastToast().error);
    // Compares the whole file with what was read before, so rewriting the damaged queue, even as
    // an empty list, fails.
    EXPECT_EQ(fileText(path), damaged);

    // The replay does not touch it either.
    tv.flushOfflineQueue(host);
    EXPECT_FALSE(tv.replayRequest);
    EXPECT_EQ(tv.offlineCount, 0);
}

TEST_F(RentalActions, TheReplayStartsOnlyWhenNothingElseIsInFlight) {
    OfflineAction a;
    a.uid = "antre-1";
    a.action = "resume";
    a.tv_id = 4;
    a.sisa = 900;
    a.at = kNow - 60;
    // A plain string where an object belongs; the replay further down then has to build its body
    // from the other fields of the entry.
    a.payload = JsonValue("bukan objek");
    ASSERT_TRUE(putQueue({a}));

    // Each guard is set alone and cleared again, so every row tests one obstacle. The entry on
    // disk stays ready to be sent the whole time.
    struct Guard {
        const char* what;
        std::function<void()> set, clear;
    };
    const Guard guards[] = {
        {"a queue update failed", [&] { tv.queueWriteFailed = true; }, [&] { tv.queueWriteFailed = false; }},
        {"a rental request in flight", [&] { tv.actionRequest = std::make_shared<HttpRequest>(); },
         [&] { tv.actionRequest.reset(); }},
        {"demo mode", [&] { host.token = L"demo"; }, [&] { host.token = L"tok-uji"; }},
    };
    for (const Guard& g : guards) {
        g.set();
        tv.flushOfflineQueue(host);
        EXPECT_FALSE(tv.replayRequest) << g.what;
        g.clear();
    }

    // A payload that is not an object: the body is rebuilt from the entry's own fields.
    tv.flushOfflineQueue(host);
    // The same queue starts a replay once the guards are cleared, so it was they that held it
    // back.
    ASSERT_TRUE(tv.replayRequest);
    EXPECT_EQ(tv.replayQueueId, "antre-1");
    EXPECT_EQ(tv.replayPayload.dump(),
              R"({"tv_id":4,"offline_at":)" + std::to_string(kNow - 60) + R"(,"client_uid":"antre-1","offline_sisa":900})");
    // One replay at a time.
    const auto first = tv.replayRequest;
    tv.flushOfflineQueue(host);
    // Comparing the pointers shows that the second call left the running request in place and did
    // not start another for the same entry.
    EXPECT_EQ(tv.replayRequest, first);

    // A stored body without its key gets the entry's: a key of the API client's own would
    // differ on every replay.
    tv.replayRequest.reset();
    a.payload = JsonValue::makeObject();
    a.payload.set("tv_id", 4);
    ASSERT_TRUE(putQueue({a}));
    tv.flushOfflineQueue(host);
    ASSERT_TRUE(tv.replayRequest);
    // Only the key is added. A stored body that is an object is otherwise sent as it is, without
    // filling in offline_at or offline_sisa from the entry.
    EXPECT_EQ(tv.replayPayload.dump(), R"({"tv_id":4,"client_uid":"antre-1"})");

    // An empty queue resets the count.
    tv.replayRequest.reset();
    ASSERT_TRUE(putQueue({}));
    // A stale count with nothing behind it on disk; the flush has to correct it even though it
    // sends nothing.
    tv.offlineCount = 3;
    tv.flushOfflineQueue(host);
    EXPECT_FALSE(tv.replayRequest);
    EXPECT_EQ(tv.offlineCount, 0);
}

TEST_F(RentalActions, AStartMadeHereCarriesItsPaymentAndAStopLeavesNothingOfTheSession) {
    // The free unit still shows what the last customer left behind: paid, prepaid, F&B.
    TvUnit& u = unit(2);
    // Ends any session and then plants leftovers that a new one must not inherit. It runs before
    // each start because the start before it cleaned them away.
    const auto dirty = [&] {
        u.endSession();
        u.payStatus = L"paid";
        u.payMethod = L"QRIS";
        u.hasPrepaid = true;
        u.prepaid = 10000;
        u.fnbSummary = L"Es Teh x2";
        u.fnbTotal = 20000;
        u.trxId = 77;
    };
    struct Case {
        const char* what;
        const char* body;
        const wchar_t* status;  // payment_status shown
        int64_t due;            // what "Selesai" asks for
        bool lunas;
    };
    const Case cases[] = {
        {"pay later", R"({"bayar_di_depan":false,"payment_method":"Cash"})", L"unpaid", 10000, false},
        {"no payment members at all", R"({})", L"unpaid", 10000, false},
        {"paid in front", R"({"bayar_di_depan":true,"payment_method":"QRIS"})", L"paid", 0, true},
        {"from a member's time balance", R"({"bayar_di_depan":false,"pakai_saldo_waktu":true,"pelanggan_id":8})",
         L"paid", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dirty();
        const JsonValue body = JsonValue::parse(c.body);
        // The body is passed along because the payment is known only from there; the other
        // arguments carry just the unit, the package and the time.
        tv.applyActionLocally(L"start", 2, 1, 0, 0, kNow, &body);
        EXPECT_EQ(u.status, L"active");
        EXPECT_EQ(u.payStatus, c.status);
        // Package 1 costs 10000. All of it is due when nothing was paid, despite the planted
        // prepaid 10000, and nothing is due when the body says it was paid in front or taken from
        // the time balance.
        EXPECT_EQ(u.amountDue(), c.due);
        EXPECT_EQ(u.payStatus == L"paid", c.lunas);
        EXPECT_TRUE(u.fnbSummary.empty());
        EXPECT_EQ(u.fnbTotal, 0);
        EXPECT_EQ(u.trxId, 0);
    }
    // Open billing pays at the end, whatever the unit showed before.
    dirty();
    // No body is passed, so neither the paid status nor the prepaid amount planted before may
    // survive from the unit itself.
    tv.applyActionLocally(L"start_open", 2, 0, 0, 0, kNow);
    EXPECT_NE(u.payStatus, L"paid");
    EXPECT_FALSE(u.hasPrepaid);
    EXPECT_EQ(u.fnbTotal, 0);

    // A stop, local or confirmed, clears every field of the ended session.
    TvUnit& running = unit(1);
    running.payStatus = L"paid";
    running.payTiming = L"bayar_di_depan";
    running.payMethod = L"Cash";
    running.hasPrepaid = true;
    running.prepaid = 20000;
    running.fnbSummary = L"Kopi x1";
    running.fnbTotal = 8000;
    running.trxId = 5001;
    // Matches the 1200 s unit 1 has left. It must go back to 0 with the stop, like the payment and
    // F&B fields.
    running.targetEpoch = kNow + 1200;
    tv.applyActionLocally(L"stop", 1, 0, 0, 0, kNow);
    EXPECT_EQ(running.status, L"available");
    EXPECT_TRUE(running.payStatus.empty() && running.payTiming.empty() && running.payMethod.empty());
    EXPECT_FALSE(running.hasPrepaid);
    EXPECT_EQ(running.prepaid, 0);
    EXPECT_TRUE(running.fnbSummary.empty());
    EXPECT_EQ(running.fnbTotal, 0);
    EXPECT_EQ(running.trxId, 0);
    EXPECT_EQ(running.targetEpoch, 0);
    // The next pay-later session on it owes its whole price.
    const JsonValue later = JsonValue::parse(R"({"bayar_di_depan":false})");
    tv.applyActionLocally(L"start", 1, 1, 0, 0, kNow, &later);
    // The price of package 1 alone. Neither the 20000 total of the ended session nor its prepaid
    // 20000 may affect the sum.
    EXPECT_EQ(running.amountDue(), 10000);
    EXPECT_NE(running.payStatus, L"paid");

    // A start that waits behind older entries takes its payment from the body it queued.
    ASSERT_TRUE(putQueue({}));
    OfflineAction older;
    older.uid = "lama";
    older.action = "pause";
    older.tv_id = 4;
    older.payload = JsonValue::makeObject();
    // One older entry, for another unit, is enough to make the next start wait.
    ASSERT_TRUE(putQueue({older}));
    dirty();
    ASSERT_EQ(tv.kirimAksi(host, L"start", 2, 1, 0, true, "QRIS", false, 0), SubmitOutcome::Waiting);
    EXPECT_EQ(u.payStatus, L"paid");
    EXPECT_EQ(u.amountDue(), 0);
    // The unit was already marked as paid before this start, so the cleared F&B total is the sign
    // that a new session replaced the leftovers.
    EXPECT_EQ(u.fnbTotal, 0);
}

// The price of added minutes comes from the running package's price and length. If that package
// cannot be found there is nothing to work it out from, and the action must stop before it queues,
// posts or prepares a step.
TEST_F(RentalActions, AnExtensionWhosePriceIsUnknownIsRefusedNotSentForNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the package list has not loaded", [&] { tv.packages.clear(); }},
        {"the unit's package is not in the list", [&] { unit(1).package = L"Paket Lama"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(putQueue({}));
        host.forget();
        c.arrange();
        EXPECT_EQ(tv.kirimAksi(host, L"extend", 1, 0, 30, false, "Cash", false, 0), SubmitOutcome::Refused);
        EXPECT_TRUE(host.lastToast().error);
        // Matches only a part of the message, enough to tell this refusal from the others.
        EXPECT_NE(host.lastToast().text.find(L"Harga paket"), std::wstring::npos);
        EXPECT_EQ(OfflineQueue::Count(), 0) << "nothing queued";
        EXPECT_FALSE(tv.actionRequest);
        EXPECT_EQ(host.stepsQueued, 0);
        // Both the list and the unit's package are put back, so that the next row misses just one
        // of them and the final extension finds its price again.
        tv.packages = {{1, L"Paket 1 Jam", 10000, 1, 60}, {2, L"Paket 2 Jam", 20000, 1, 120}};
        unit(1).package = L"Paket 2 Jam";
    }
    // Known again: sent with its price.
    ASSERT_EQ(tv.kirimAksi(host, L"extend", 1, 0, 30, false, "Cash", false, 0), SubmitOutcome::Posted);
    // 20000 / 120 * 30 = 5000, read from the body that was posted.
    EXPECT_EQ(tv.inFlightBody.get("tambah_harga").asInt64(-1), 5000);
}
