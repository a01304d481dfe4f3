// Rental actions against the loopback fake cloud, without the application object: the entry
// is on disk before the post arrives, each kind of answer to a post and to a replay, the
// order of the replay with one request at a time, a crash between the write and the send
// or after an answer that never arrived, and bulk runs on and off line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "foundation/api_client.h"
#include "support/fake_cloud.h"
#include "support/temp_home.h"
#include "tv/offline_queue.h"
#include "tv/recording_action_host.h"
#include "tv/server_clock.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

// Polls `done` every 2 ms on the test's own thread, so the condition may do work as well as look;
// runUntil relies on that to run frames inside it. The last call after the deadline catches a
// condition that came true during the final sleep, so `done` can run once more than the time
// allows.
bool waitFor(const std::function<bool()>& done, int realMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Each test gets its own home folder, fake cloud, signed-in token and page. Tests call the page's
// steps directly or through frame(), then compare four views of the same action: the queue on
// disk, the posts the service received, the rows it applied, and what the host recorded.
class RentalSync : public ::testing::Test {
protected:
    // The order matters: the address must point at the fake cloud before freshScreen reads from
    // it, the queue needs its account before an entry is written, and the token must exist before
    // a request carries it. The shop is copied while still untouched, so restoreShop can bring it
    // back.
    void SetUp() override {
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        setApiBaseUrlForTests(cloud.baseUrl());
        OfflineQueue::ResetForTests();
        OfflineQueue::SetAccount(cloud.baseUrl() + "/|" + fake_accounts::kStaffUser, home.appData());
        token = toWide(cloud.withState([](FakeCloudState& s) { return s.openSession(fake_accounts::kStaffUser); }));
        shop = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kUnitsTable]; });
        freshScreen();
    }
    void TearDown() override { OfflineQueue::ResetForTests(); }
    // The seeded shop again, with nothing applied yet.
    void restoreShop() {
        // Both tables go back together: units as seeded with an old applied list would make counts
        // and keys from an earlier case show up in the next one.
        cloud.withState([&](FakeCloudState& s) {
            s.tables[fake_tv::kUnitsTable] = shop;
            s.tables[fake_tv::kAppliedTable] = json::array();
        });
    }

    // A page as after a start of the program: the shop read afresh, nothing in flight.
    void freshScreen() {
        // The host was built on the old page, so it goes before that page is replaced.
        host.reset();
        tv = std::make_unique<TvScreen>();
        host = std::make_unique<RecordingActionHost>(*tv, token);
        // This direct read counts as one "tv" request. After SetUp lists() is therefore 1, and
        // tests that wait for `lists() == 2` are waiting for the first reload the page asks for
        // itself.
        tv->readUnitList(dataOf("tv.php"));
        // A row that fromJson turns down is left out of the catalog instead of failing the test
        // here.
        for (const JsonValue& row : dataOf("paket.php").items)
            if (auto p = TvPackage::fromJson(row)) tv->packages.push_back(*p);
        for (const JsonValue& row : dataOf("kategori.php").items)
            if (auto c = TvCategory::fromJson(row)) tv->categories.push_back(*c);
    }
    // Blocks until the answer is in, so the page starts with its data and no request of its own.
    // EXPECT is used because gtest's ASSERT cannot return from a function with a value; after a
    // timeout the failure is recorded and parsing still goes ahead.
    JsonValue dataOf(const char* endpoint) {
        auto r = apiGet(endpoint, {}, token);
        EXPECT_TRUE(waitFor([&] { return r->done.load(); }));
        return parseApiResponse(r->result()).data;
    }

    // One frame of the page's rental work, in the application's order; the list the page
    // asks for is read, the catalogs it asks for are dropped.
    void frame(float dt = 0.016f) {
        tv->takeUnitList(*host);
        // A finished catalog request is cleared so it does not go on looking as if it were in
        // flight; freshScreen has already filled the catalogs.
        for (auto* r : {&tv->packagesRequest, &tv->categoriesRequest, &tv->voucherRequest})
            if (*r && (*r)->done.load()) r->reset();
        // False ends the frame here: no replay answer is taken, no queue check runs and no list
        // reload is stepped until the next frame. An action that fell back to the queue and a
        // sign-out both take this way out.
        if (!tv->takeActionReply(*host)) return;
        tv->takeReplayReply(*host);
        tv->checkOfflineQueue(*host, dt);
        tv->stepListReload(*host, dt);
    }
    // Runs a frame before each look at the condition, so at least one frame passes. `dt` is page
    // time and has no tie to the real 2 ms between polls: with 1.0f a wait of 30 page seconds is
    // over in about 30 frames.
    bool runUntil(const std::function<bool()>& done, float dt = 0.016f) {
        return waitFor([&] {
            frame(dt);
            return done();
        });
    }
    // Waits until the request has its answer, without handling it.
    static bool answered(const std::shared_ptr<HttpRequest>& r) {
        // A null request gives false at once. Leaving the answer untaken lets a test read the
        // in-flight fields, or break the disk, between its arrival and its handling.
        return r && waitFor([&] { return r->done.load(); });
    }

    // An unknown name records a failure and yields 0, because ASSERT cannot be used in a function
    // that returns a value.
    int64_t idOf(const wchar_t* name) {
        for (const TvUnit& u : tv->units)
            if (u.name == name) return u.tvId;
        ADD_FAILURE() << "no unit " << toUtf8(name);
        return 0;
    }
    // The result of findUnit is dereferenced unchecked, so the name has to be one from the seeded
    // shop. Tests call this anew after each step, since a reload may bring a new list.
    const TvUnit& unit(const wchar_t* name) { return *tv->findUnit(idOf(name)); }
    // A post is listed as soon as the service has received it, even while its answer is held back.
    // That is how tests see what is on the wire.
    std::vector<FakeCloudRequest> rentals() { return cloud.requestsTo("sewa", ""); }
    json applied() {
        return cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    }
    // Keys in the order the service did the work. A row without a key gives an empty string and is
    // not skipped, so positions still match the rows of applied().
    std::vector<std::string> appliedUids() {
        std::vector<std::string> out;
        for (const json& a : applied()) out.push_back(a.value("client_uid", std::string()));
        return out;
    }
    size_t lists() { return cloud.requestsTo("tv", "").size(); }
    // Save takes the whole list, so `putQueue({})` empties the queue.
    static bool putQueue(const std::vector<OfflineAction>& entries) {
        OfflineQueue::Load();
        return OfflineQueue::Save(entries);
    }
    static std::vector<std::string> queuedUids() {
        std::vector<std::string> out;
        for (const OfflineAction& a : OfflineQueue::Load()) out.push_back(a.uid);
        return out;
    }
    // A queue entry as submission writes it.
    OfflineAction entry(const std::string& uid, const std::string& action, int64_t tvId, int32_t sisa,
                        int32_t minutes = 0) {
        OfflineAction a;
        a.uid = uid;
        a.action = action;
        a.tv_id = tvId;
        a.sisa = sisa;
        a.minutes = minutes;
        a.at = serverEpochSeconds();
        a.payload = JsonValue::makeObject();
        a.payload.set("tv_id", tvId);
        // The body depends on the action: an extend of 30 minutes carries tambah_menit 30 and
        // tambah_harga 0 but no offline_sisa, while a pause with 1000 seconds left carries
        // offline_sisa 1000 and neither of the other two.
        if (minutes > 0) {
            a.payload.set("tambah_menit", minutes);
            a.payload.set("tambah_harga", 0);
        }
        a.payload.set("client_uid", uid);
        a.payload.set("offline_at", a.at);
        if (action == "pause" || action == "resume") a.payload.set("offline_sisa", sisa);
        return a;
    }
    // Reads the file afresh on each call. If there is no log yet the result is an empty string, so
    // a search in it fails in the ordinary way.
    std::string logText() {
        std::ifstream in(home.appData() + "/rilo.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Members are destroyed in reverse order: the host before the page it was built on, then the
    // fake cloud, and last the folder that holds the queue and the log.
    TempHome home;
    FakeCloud cloud;
    json shop;
    std::wstring token;
    std::unique_ptr<TvScreen> tv;
    std::unique_ptr<RecordingActionHost> host;
};

} // namespace

TEST_F(RentalSync, TheEntryIsOnDiskWithItsKeyBeforeTheServiceSeesThePost) {
    cloud.inject("sewa", "", FaultPlan().untilReleased());
    const int64_t ps4 = idOf(L"PS 4");
    // The 1 after the unit is the package: the session later shows "Paket 1 Jam", and another test
    // passes 2 and gets "Paket 2 Jam".
    ASSERT_EQ(tv->kirimAksi(*host, L"start", ps4, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(waitFor([&] { return rentals().size() == 1; }));

    // The service holds the post unanswered: the disk already has the action, under the key
    // the post carries.
    const FakeCloudRequest sent = rentals()[0];
    const std::vector<OfflineAction> q = OfflineQueue::Load();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(sent.action, "start");
    EXPECT_EQ(sent.json().value("client_uid", std::string()), q[0].uid);
    // Compared as text, not field by field: a replay sends the stored body, so the service must
    // get the same bytes whether an action arrives directly or from the queue.
    EXPECT_EQ(sent.body, q[0].payload.dump());
    EXPECT_EQ(sent.bearer(), toUtf8(token));
    EXPECT_EQ(unit(L"PS 4").status, L"available") << "a posted action shows when it is answered";

    cloud.release();
    ASSERT_TRUE(runUntil([&] { return !tv->actionRequest; }));
    EXPECT_TRUE(OfflineQueue::Load().empty());
    EXPECT_EQ(tv->offlineCount, 0);
    EXPECT_EQ(host->stepsRun, 1) << "its TV steps run once, after the yes";
    EXPECT_EQ(host->lastToast().text, L"Sewa dimulai.");
    EXPECT_FALSE(host->lastToast().error);
    EXPECT_EQ(host->receipts, std::vector<std::string>{q[0].payload.dump()});
    EXPECT_EQ(appliedUids(), std::vector<std::string>{q[0].uid});
    ASSERT_TRUE(runUntil([&] { return lists() == 2 && !tv->unitsLoading; })) << "the service's view follows";
    EXPECT_EQ(unit(L"PS 4").status, L"active");
    EXPECT_EQ(unit(L"PS 4").package, L"Paket 1 Jam");
    // Checked again after the reload: the fresh list turns the unit active, and that change must
    // not run the TV steps a second time.
    EXPECT_EQ(host->stepsRun, 1);
}

TEST_F(RentalSync, EachAnswerToAPostKeepsOrSettlesTheAction) {
    // What decides is whether the service gave a verdict. Silence, a 5xx, 408, 429 or a body
    // without the expected envelope leaves the outcome open, so the action is kept. A readable
    // refusal, even under status 200, is final and removes it. A 401 drops the action and signs
    // out.
    enum Result { Kept, Removed, SignedOut };
    struct Case {
        const char* what;
        FaultPlan fault;
        Result result;
        const wchar_t* toast;
    };
    const wchar_t* offline = L"Mode offline: aksi disimpan & akan disinkronkan saat online.";
    const Case cases[] = {
        {"no answer", FaultPlan::closeWithoutAnswer(), Kept, offline},
        {"500", FaultPlan::refuseWith(500, "Kesalahan server"), Kept, offline},
        {"hosting gateway", FaultPlan::html(502), Kept, offline},
        {"408", FaultPlan::refuseWith(408, "Waktu habis"), Kept, offline},
        {"429", FaultPlan::refuseWith(429, "Terlalu banyak permintaan"), Kept, offline},
        {"200 that is not JSON", FaultPlan::raw(200, "<html><body>OK</body></html>"), Kept, offline},
        {"200 JSON without success", FaultPlan::raw(200, R"({"status":"ok"})"), Kept, offline},
        {"409", FaultPlan::refuseWith(409, "Unit sedang dipakai."), Removed, L"Unit sedang dipakai."},
        {"422", FaultPlan::refuseWith(422, "Paket tidak ditemukan."), Removed, L"Paket tidak ditemukan."},
        {"200 with success false", FaultPlan::refuse("Voucher sudah habis."), Removed, L"Voucher sudah habis."},
        {"401", FaultPlan::unauthorized(), SignedOut, L"Sesi berakhir. Aksi tidak dijalankan; silakan login ulang."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A Kept case leaves its entry on disk. Without this the next case's pause would wait
        // behind it and return Waiting, not Posted.
        ASSERT_TRUE(putQueue({}));
        freshScreen();
        const size_t listsBefore = lists();
        const size_t sentBefore = rentals().size();
        // Copied because the table is const and `once()` limits the plan to the first post.
        FaultPlan fault = c.fault;
        cloud.inject("sewa", "", fault.once());

        const int64_t ps1 = idOf(L"PS 1");
        ASSERT_EQ(tv->kirimAksi(*host, L"pause", ps1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
        ASSERT_TRUE(answered(tv->actionRequest));
        // Read before the answer is handled, since handling clears it, as the checks below
        // confirm.
        const std::string uid = tv->inFlightQueueId;
        // Called directly and not through frame(), so its return value can be seen and no queue
        // check sends the kept entry again before the checks are done.
        const bool frameGoesOn = tv->takeActionReply(*host);
        EXPECT_EQ(frameGoesOn, c.result == Removed) << "the offline path and a sign-out end the frame";
        ASSERT_GT(rentals().size(), sentBefore);
        EXPECT_EQ(rentals().back().json().value("client_uid", std::string()), uid);
        EXPECT_TRUE(tv->inFlightAction.empty());
        EXPECT_TRUE(tv->inFlightQueueId.empty());
        EXPECT_EQ(host->lastToast().text, c.toast);
        EXPECT_TRUE(host->lastToast().error);
        EXPECT_TRUE(tv->tvCallbacks.empty());
        if (c.result == Kept) {
            EXPECT_EQ(queuedUids(), std::vector<std::string>{uid}) << "stays for the replay, same key";
            EXPECT_EQ(unit(L"PS 1").status, L"paused") << "the counter goes on as if it were done";
            EXPECT_EQ(host->stepsRun, 1);
            EXPECT_EQ(lists(), listsBefore) << "the local view stays";
        } else {
            EXPECT_TRUE(OfflineQueue::Load().empty());
            EXPECT_EQ(host->stepsRun, 0) << "the steps of a refused action never run";
            EXPECT_EQ(unit(L"PS 1").status, L"active");
            EXPECT_EQ(host->logouts, c.result == SignedOut ? 1 : 0);
            if (c.result == Removed) {
                // The reload is a new request that needs time to reach the service, so this one is
                // waited for while the other checks look once.
                EXPECT_TRUE(waitFor([&] { return lists() == listsBefore + 1; })) << "the service's view replaces it";
            }
        }
        // This is also why the shop needs no restoring between cases: PS 1 is still active on the
        // service each time freshScreen reads it.
        EXPECT_TRUE(applied().empty()) << "no fault did the work";
        cloud.clearFaults();
    }
}

TEST_F(RentalSync, EachAnswerToAReplayRemovesSkipsOrKeepsTheEntry) {
    // Unlike a direct post, an open outcome here also sets how long the queue rests, in page
    // seconds: 30 after an answer that settles nothing, 5 when no answer came at all. Synced and
    // Skipped both remove the entry, and differ in the toast, the log line and the receipt.
    enum Result { Synced, Skipped, Waits30, Waits5, SignedOut };
    struct Case {
        const char* what;
        FaultPlan fault;
        Result result;
        int status;
        const char* message;   // the service's, as the log keeps it
        const wchar_t* toast;  // nullptr: none
    };
    const Case cases[] = {
        {"ok", FaultPlan(), Synced, 200, "", L"1 aksi offline berhasil disinkronkan."},
        {"422", FaultPlan::refuseWith(422, "Unit tidak sedang berjalan."), Skipped, 422, "Unit tidak sedang berjalan.",
         L"1 aksi offline ditolak server dan dilewati: Unit tidak sedang berjalan. (detail di rilo.log)"},
        {"200 with success false", FaultPlan::refuse("Transaksi sudah ditutup."), Skipped, 200,
         "Transaksi sudah ditutup.",
         L"1 aksi offline ditolak server dan dilewati: Transaksi sudah ditutup. (detail di rilo.log)"},
        {"503", FaultPlan::refuseWith(503, "Server sedang pemeliharaan"), Waits30, 503, "",
         L"Antrean tetap disimpan: Server sedang pemeliharaan"},
        {"200 that is not the envelope", FaultPlan::raw(200, "<html>OK</html>"), Waits30, 200, "",
         L"Antrean tetap disimpan: Respons server tidak valid (200)."},
        {"no answer", FaultPlan::closeWithoutAnswer(), Waits5, 0, "", nullptr},
        {"401", FaultPlan::unauthorized(), SignedOut, 401, "",
         L"Sesi berakhir. Antrean offline disimpan; silakan login ulang."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ok case, and the retry after each wait, really pause PS 1 and PS 5 on the service,
        // so the next case needs the seeded shop.
        restoreShop();
        freshScreen();
        // The declarations run left to right, so both keys get the same number before it grows:
        // antre-a-0 and antre-b-0, then antre-a-1 and antre-b-1. New keys per case keep the
        // service from taking a pause for one it already did, and tie a log line to its case.
        const std::string a = "antre-a-" + std::to_string(n), b = "antre-b-" + std::to_string(n++);
        const OfflineAction first = entry(a, "pause", idOf(L"PS 1"), 1000);
        ASSERT_TRUE(putQueue({first, entry(b, "pause", idOf(L"PS 5"), 200)}));
        FaultPlan fault = c.fault;
        // With once() only the first entry meets the fault; the second, and a retry of the first,
        // get a normal answer.
        cloud.inject("sewa", "", fault.once());
        const size_t sentBefore = rentals().size();

        tv->flushOfflineQueue(*host);
        ASSERT_TRUE(answered(tv->replayRequest));
        EXPECT_EQ(tv->replayQueueId, a);
        tv->takeReplayReply(*host);
        // Indexed from the count before the flush and not taken with back(), because handling the
        // answer may already have sent the second entry.
        EXPECT_EQ(rentals()[sentBefore].body, first.payload.dump()) << "the stored body, key and all";

        if (c.toast) {
            EXPECT_EQ(host->lastToast().text, c.toast);
        } else {
            EXPECT_TRUE(host->toasts.empty());
        }
        switch (c.result) {
        case Synced:
        case Skipped:
            EXPECT_EQ(queuedUids(), std::vector<std::string>{b});
            EXPECT_EQ(tv->offlineCount, 1);
            ASSERT_TRUE(tv->replayRequest) << "the next entry goes out in the same frame";
            EXPECT_EQ(tv->replayQueueId, b);
            EXPECT_EQ(host->lastToast().error, c.result == Skipped);
            if (c.result == Skipped) {
                // The log has to hold the key, the full body and the service's reason, because a
                // skipped entry is gone from the queue and this line is what remains of it.
                const std::string line = "Aksi offline ditolak server (HTTP " + std::to_string(c.status) + ") uid=" + a +
                                         " body=" + first.payload.dump() + " pesan=" + c.message;
                EXPECT_NE(logText().find(line), std::string::npos) << line;
            } else {
                EXPECT_EQ(host->receipts.size(), 1u);
            }
            ASSERT_TRUE(answered(tv->replayRequest));
            tv->takeReplayReply(*host);
            EXPECT_TRUE(OfflineQueue::Load().empty());
            EXPECT_EQ(tv->offlineCount, 0);
            break;
        case Waits30:
        case Waits5: {
            EXPECT_EQ(queuedUids(), (std::vector<std::string>{a, b})) << "the entry stays first";
            EXPECT_FALSE(tv->replayRequest);
            EXPECT_FALSE(tv->queueWriteFailed);
            // The two checks below straddle the limit. For 30 they add 29 and then 1.5, so 30.5
            // seconds have passed; for 5 they add 4 and 1.5, making 5.5.
            const float wait = c.result == Waits30 ? 30 : 5;
            if (c.result == Waits30) {
                EXPECT_EQ(tv->replayTimer, 30);
            }
            tv->checkOfflineQueue(*host, wait - 1);
            EXPECT_FALSE(tv->replayRequest) << "not before its time";
            tv->checkOfflineQueue(*host, 1.5f);
            ASSERT_TRUE(tv->replayRequest) << "tried again";
            EXPECT_EQ(tv->replayQueueId, a);
            ASSERT_TRUE(answered(tv->replayRequest));
            tv->takeReplayReply(*host);
            EXPECT_EQ(rentals().back().body, first.payload.dump());
            EXPECT_EQ(queuedUids(), std::vector<std::string>{b});
            ASSERT_TRUE(answered(tv->replayRequest));
            tv->takeReplayReply(*host);
            break;
        }
        case SignedOut:
            EXPECT_EQ(host->logouts, 1);
            // The same flag is false while an entry merely waits. Set here, it holds the replay
            // back: neither a direct flush nor a check with 10 seconds of page time sends
            // anything.
            EXPECT_TRUE(tv->queueWriteFailed);
            EXPECT_EQ(queuedUids(), (std::vector<std::string>{a, b})) << "kept for the next sign-in";
            tv->flushOfflineQueue(*host);
            tv->checkOfflineQueue(*host, 10);
            EXPECT_FALSE(tv->replayRequest) << "no replay until the page is refreshed";
            // A request left for the page in the same frame finds nobody signed in.
            EXPECT_EQ(tv->kirimAksi(*host, L"pause", idOf(L"PS 2"), 0, 0, false, "Cash", false, 0),
                      SubmitOutcome::Ignored);
            EXPECT_EQ(queuedUids(), (std::vector<std::string>{a, b})) << "nothing added to the old account's queue";
            EXPECT_FALSE(tv->actionRequest);
            ASSERT_TRUE(putQueue({}));
            break;
        }
        cloud.clearFaults();
        host->forget();
    }
}

TEST_F(RentalSync, ARemovalThatFailsStaysOnScreenIsRetriedAndNeverStopsTheSync) {
    const OfflineAction first = entry("antre-1", "pause", idOf(L"PS 1"), 600);
    ASSERT_TRUE(putQueue({first, entry("antre-2", "pause", idOf(L"PS 5"), 100)}));
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(answered(tv->replayRequest));
    // The queue can be read but no longer replaced.
    const std::string blocker = toUtf8(OfflineQueue::Path()) + ".tmp";
    // A directory now sits on the name of the temporary file, so a new queue cannot be written
    // there, while the queue file itself stays as it was and can still be read.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
    tv->takeReplayReply(*host);
    ASSERT_EQ(host->toasts.size(), 1u) << "no success shown over it";
    EXPECT_EQ(host->lastToast().text, L"Gagal memperbarui antrean di disk. Dicoba lagi otomatis; sinkronisasi tetap berjalan.");
    EXPECT_TRUE(host->lastToast().error);
    EXPECT_FALSE(tv->queueWriteFailed);
    // Keys that are answered but still in the file are remembered here. They are what keeps the
    // page from sending those entries again until the removal succeeds.
    EXPECT_EQ(tv->removalsOwed, std::vector<std::string>{"antre-1"});
    ASSERT_TRUE(tv->replayRequest) << "the next entry goes on";
    EXPECT_EQ(tv->replayQueueId, "antre-2");
    ASSERT_TRUE(answered(tv->replayRequest));
    tv->takeReplayReply(*host);
    // The counter and the file differ on purpose: the screen counts what the service still has to
    // hear, which is 0, while two answered entries wait to be struck from the disk.
    EXPECT_EQ(tv->offlineCount, 0);
    EXPECT_EQ(queuedUids(), (std::vector<std::string>{"antre-1", "antre-2"})) << "still in the file";
    tv->checkOfflineQueue(*host, 10);
    EXPECT_FALSE(tv->replayRequest) << "an answered entry is never sent again";

    // A direct post answered while the file is stuck: its error is the toast of the frame.
    host->forget();
    // An action has to be on disk before it is sent, so when the write fails the whole action is
    // called off and no post leaves.
    ASSERT_EQ(tv->kirimAksi(*host, L"pause", idOf(L"PS 2"), 0, 0, false, "Cash", false, 0), SubmitOutcome::Cancelled)
        << "nothing new can be written meanwhile";
    ASSERT_EQ(::rmdir(blocker.c_str()), 0);
    tv->checkOfflineQueue(*host, 10);
    EXPECT_TRUE(tv->removalsOwed.empty());
    EXPECT_TRUE(queuedUids().empty()) << "struck once the disk lets us";
    host->forget();
    ASSERT_EQ(tv->kirimAksi(*host, L"pause", idOf(L"PS 2"), 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    ASSERT_TRUE(answered(tv->actionRequest));
    // Blocked after the post was answered but before the page handles it: the entry could still be
    // written, and it is the removal that fails.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
    tv->takeActionReply(*host);
    ASSERT_FALSE(host->toasts.empty());
    EXPECT_EQ(host->lastToast().text, L"Aksi sudah diterima server, tetapi antrean di disk belum bisa diperbarui. "
                                      L"Dicoba lagi otomatis; periksa ruang/izin penyimpanan.");
    EXPECT_TRUE(host->lastToast().error);
    ASSERT_EQ(::rmdir(blocker.c_str()), 0);
    tv->checkOfflineQueue(*host, 10);
    EXPECT_TRUE(queuedUids().empty());

    const json done = applied();
    // The three are antre-1, antre-2 and the second pause of PS 2; the cancelled first one reached
    // neither the queue nor the service.
    ASSERT_EQ(done.size(), 3u) << "each applied once";
    EXPECT_EQ(appliedUids()[0], "antre-1");
    EXPECT_EQ(appliedUids()[1], "antre-2");
    EXPECT_EQ(rentals().size(), 3u) << "nothing sent twice";
}

TEST_F(RentalSync, NewActionsWaitBehindTheQueueAndGoOutOldestFirstOneAtATime) {
    // Without once() the plan holds every post in turn, so each release() in the loop below
    // answers one entry and the next is held again.
    cloud.inject("sewa", "", FaultPlan().untilReleased());
    const int64_t ps1 = idOf(L"PS 1"), ps4 = idOf(L"PS 4");
    ASSERT_TRUE(putQueue({entry("lama-1", "extend", ps1, 0, 30)}));
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(waitFor([&] { return rentals().size() == 1; }));

    // A replay is on the wire: the cashier's next actions are shown at once and wait.
    ASSERT_EQ(tv->kirimAksi(*host, L"pause", ps1, 0, 0, false, "Cash", false, 0), SubmitOutcome::Waiting);
    ASSERT_EQ(tv->kirimAksi(*host, L"start", ps4, 2, 0, true, "QRIS", false, 0), SubmitOutcome::Waiting);
    EXPECT_EQ(unit(L"PS 1").status, L"paused");
    EXPECT_EQ(unit(L"PS 4").status, L"active");
    // Two hours are 7200 seconds; the 2 allows for time passing between the action and this check.
    EXPECT_NEAR(unit(L"PS 4").remainingSeconds(), 7200, 2);
    EXPECT_EQ(host->lastToast().text, L"Aksi disimpan dan menunggu sinkronisasi berurutan.");
    EXPECT_EQ(host->stepsRun, 2);
    const std::vector<std::string> order = queuedUids();
    ASSERT_EQ(order.size(), 3u);

    for (size_t i = 0; i < order.size(); ++i) {
        // Queue checks come and go while an entry is unanswered: nothing else leaves.
        for (int k = 0; k < 4; ++k) frame(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(rentals().size(), i + 1) << "never two in flight";
        EXPECT_EQ(rentals()[i].json().value("client_uid", std::string()), order[i]);
        EXPECT_FALSE(tv->actionRequest);
        cloud.release();
        if (i + 1 < order.size()) {
            // With three entries this waits for a second post at i = 0 and a third at i = 1; after
            // the last there is nothing left to wait for.
            ASSERT_TRUE(runUntil([&] { return rentals().size() == i + 2; })) << "the next one at once";
        }
    }
    // A list count of 2 means one read in SetUp and a single reload for the whole queue, not one
    // after each entry.
    ASSERT_TRUE(runUntil([&] { return OfflineQueue::Count() == 0 && !tv->replayRequest && !tv->unitsLoading && lists() == 2; }));
    EXPECT_EQ(appliedUids(), order);
    EXPECT_EQ(host->lastToast().text, L"1 aksi offline berhasil disinkronkan.");
    // The service's view, once it has everything, is the one the counter showed.
    EXPECT_EQ(unit(L"PS 1").status, L"paused");
    EXPECT_EQ(unit(L"PS 4").status, L"active");
    EXPECT_EQ(unit(L"PS 4").package, L"Paket 2 Jam");
    EXPECT_EQ(host->stepsRun, 2) << "no step runs twice";
}

TEST_F(RentalSync, ACrashBetweenTheWriteAndTheSendReplaysTheActionOnce) {
    // Run 1: the action is on disk, and the program dies before its post reaches the service.
    setApiBaseUrlForTests("http://127.0.0.1:1/mobile/api_native");
    const int64_t ps4 = idOf(L"PS 4");
    ASSERT_EQ(tv->kirimAksi(*host, L"start", ps4, 1, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    // `at(0)` throws if nothing was written, which fails the test here instead of reading past an
    // empty list.
    const OfflineAction written = OfflineQueue::Load().at(0);
    // The page goes before it handles any answer, so the file is all that run 2 can learn from.
    tv.reset();
    // The address changed for the posts alone; the queue's account was set in SetUp with the
    // cloud's address, so run 2 opens the same queue.
    setApiBaseUrlForTests(cloud.baseUrl());
    EXPECT_TRUE(rentals().empty());

    // Run 2 replays it: once, with the key it was written with.
    freshScreen();
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(runUntil([&] { return OfflineQueue::Count() == 0 && !tv->replayRequest; }));
    ASSERT_EQ(rentals().size(), 1u);
    EXPECT_EQ(rentals()[0].body, written.payload.dump());
    EXPECT_EQ(appliedUids(), std::vector<std::string>{written.uid});
    tv->flushOfflineQueue(*host);
    EXPECT_FALSE(tv->replayRequest);

    // Run 2 posts the next action; the service does it but the answer is lost, and the
    // program dies before it could tell.
    cloud.inject("sewa", "", FaultPlan::lostReply().once());
    ASSERT_EQ(tv->kirimAksi(*host, L"pause", ps4, 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
    const std::string uid = tv->inFlightQueueId;
    // Waits for the service's own record and not for the request, so the crash surely falls after
    // the work was done.
    ASSERT_TRUE(waitFor([&] { return applied().size() == 2; }));
    tv.reset();

    // Run 3 sends it again; the service recognises the key and does not do it twice.
    freshScreen();
    tv->flushOfflineQueue(*host);
    ASSERT_TRUE(runUntil([&] { return OfflineQueue::Count() == 0 && !tv->replayRequest; }));
    // Three posts but two applied rows: the start, the pause whose answer was lost, and that pause
    // again with the same body.
    EXPECT_EQ(rentals().size(), 3u);
    EXPECT_EQ(rentals()[2].body, rentals()[1].body);
    EXPECT_EQ(appliedUids(), (std::vector<std::string>{written.uid, uid}));
    EXPECT_EQ(host->lastToast().text, L"1 aksi offline berhasil disinkronkan.");
}

TEST_F(RentalSync, ABulkPauseGoesStepByStepAndEndsInTheQueueWhenOffline) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        freshScreen();
        // Without once() every post fails until clearFaults, replays of the queue included.
        if (!online) cloud.inject("sewa", "", FaultPlan::closeWithoutAnswer());
        const size_t sentBefore = rentals().size();
        const size_t appliedBefore = applied().size();
        // The two runs need different units: the online run leaves its three paused on the
        // service, and the shop is not restored between them.
        const std::vector<int64_t> ids = online ? std::vector<int64_t>{idOf(L"PS 1"), idOf(L"PS 5"), idOf(L"PS 6")}
                                                : std::vector<int64_t>{idOf(L"PS 2"), idOf(L"VIP 3"), idOf(L"Racing Rig 1")};
        // What the toolbar does: the steps, the run flag, the first step sent.
        for (size_t i = 1; i < ids.size(); ++i) tv->bulkActions.push_back({L"pause", ids[i]});
        // bulkActions holds the steps after the first, which the test sends itself just below; the
        // page takes the others from the list as the frames run.
        tv->bulkRunning = true;
        ASSERT_EQ(tv->kirimAksi(*host, L"pause", ids[0], 0, 0, false, "Cash", false, 0), SubmitOutcome::Posted);
        ASSERT_TRUE(runUntil([&] { return !tv->bulkRunning && !tv->actionRequest; }));
        EXPECT_TRUE(tv->bulkActions.empty());
        // Online, the end of the run reloads the list: the service's view shows the pauses.
        ASSERT_TRUE(runUntil([&] { return !tv->unitsLoading; }));
        for (const int64_t id : ids) EXPECT_EQ(tv->findUnit(id)->status, L"paused") << id;

        std::vector<int64_t> sent;
        for (size_t i = sentBefore; i < rentals().size(); ++i) sent.push_back(rentals()[i].json().value("tv_id", int64_t(0)));
        if (online) {
            EXPECT_EQ(sent, ids) << "one after another";
            EXPECT_EQ(host->lastToast().text, L"Aksi massal selesai dijalankan.");
            EXPECT_EQ(applied().size(), appliedBefore + 3);
            continue;
        }
        // Offline: the first step failed on the wire, the other two waited behind it.
        EXPECT_EQ(sent.front(), ids[0]);
        EXPECT_EQ(host->lastToast().text, L"Aksi massal disimpan di antrean offline.");
        const std::vector<OfflineAction> q = OfflineQueue::Load();
        ASSERT_EQ(q.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(q[i].tv_id, ids[i]);
        EXPECT_EQ(host->stepsRun, 3);

        cloud.clearFaults();
        // Counted after the failed posts, which applied nothing, so the three rows that follow
        // must come from the replay, in the order of the queue.
        const size_t before = applied().size();
        // One page second per frame: a 5-second wait takes about 5 frames, where 0.016 would need
        // over 300.
        ASSERT_TRUE(runUntil([&] { return OfflineQueue::Count() == 0 && !tv->replayRequest; }, 1.0f));
        const json done = applied();
        ASSERT_EQ(done.size(), before + 3);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(done[before + i].value("tv_id", int64_t(0)), ids[i]);
    }
}

TEST_F(RentalSync, AQueueFileFarTooLargeIsSetAsideWithAToastTheCashierCanReadWhole) {
    // A damaged file of 9 MB where the queue should be: the page moves it aside on its next
    // check and says so once, in a line short enough for the window (a toast wider than the
    // window loses its end, and with it what to do); the log keeps the full path.
    const std::string path = toUtf8(OfflineQueue::Path());
    {
        // One bracket plus the limit plus 1024 bytes puts the file 1025 bytes over the limit. The
        // inner block closes the stream, so everything is on disk before the page looks.
        std::ofstream out(path, std::ios::binary);
        out << '[' << std::string(size_t(OfflineQueue::kQueueFileLimit) + 1024, 'x');
    }
    // Six page seconds in one frame make the queue check due at once.
    frame(6.0f);
    const std::string aside = path + ".bad";
    ASSERT_TRUE(std::ifstream(aside).good()) << "kept aside";
    ASSERT_EQ(host->toasts.size(), 1u);
    const std::wstring toast = host->lastToast().text;
    EXPECT_TRUE(host->lastToast().error);
    EXPECT_NE(toast.find(L"terlalu besar"), std::wstring::npos) << toUtf8(toast);
    EXPECT_NE(toast.find(L"Antrean baru dimulai"), std::wstring::npos) << toUtf8(toast);
    // The folder is left out of the toast because a long path could use up the line; the name of
    // the moved file is looked for in the log instead.
    EXPECT_EQ(toast.find(toWide(home.appData())), std::wstring::npos) << "no folder path: " << toUtf8(toast);
    EXPECT_LE(toast.size(), 160u) << toUtf8(toast);
    EXPECT_NE(logText().find(aside), std::string::npos) << "the log names the file";
    // The next check finds the large file already moved away, so the count of toasts must stay at
    // 1.
    frame(6.0f);
    EXPECT_EQ(host->toasts.size(), 1u) << "said once";
}
