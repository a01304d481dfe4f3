// The timer-recovery snapshot file (what is written, what counts as pending, the damaged
// files that are never written over) and the expiry watch list built from the units.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/storage.h"
#include "platform/files.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "tv/expiry_guard.h"
#include "tv/server_clock.h"
#include "tv/timer_recovery.h"
#include "tv/tv_unit.h"
#include "tv_test_json.h"

namespace {

// Used only as text: its SHA-256 names the snapshot file, so each account at each service address
// gets a file of its own. No test here connects to the address.
constexpr const char* kAccount = "http://127.0.0.1:9/mobile/api_native/|kasir";

// The result of the read is dropped, so callers learn of a failed read only through the text they
// compare.
std::string fileText(const std::string& path) {
    std::string text;
    platform::readFile(path, text);
    return text;
}

// One session with a fixed end (3700 is 3600 seconds after its start at 100) and one with
// target_epoch 0, which has no end. The key order matters: the expected document below spells the
// same keys in the same order, and the id is a hash over that text.
JsonValue twoEntries() {
    return parseJson(R"([{"tv_id":1,"trx_id":5001,"start_epoch":100,"target_epoch":3700,"revision":1,"seconds":2145},
                         {"tv_id":6,"trx_id":5006,"start_epoch":200,"target_epoch":0,"revision":2,"seconds":3725}])");
}

} // namespace

// The steps build on each other through one file: `r` plays the running program and `next` the
// following start, which knows only what its load finds on disk.
TEST(TimerRecovery, SnapshotCleanMarkAndResetWriteTheExactDocuments) {
    ScratchDir dir;
    TimerRecovery r;
    r.load(kAccount, dir.path());
    EXPECT_EQ(r.path, dir.file("timer_recovery_" + sha256Hex(kAccount) + ".json"));
    EXPECT_FALSE(r.isPending()) << "the very first start of an account";
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(platform::fileExists(r.path)) << "loading writes nothing";

    ASSERT_TRUE(r.saveSnapshot(twoEntries(), 1741338303));
    // The document before its id is added. The id is a hash of exactly these bytes, so another key
    // order or a single extra blank would change it.
    const std::string core = R"({"version":1,"clean":false,"saved_at":1741338303,"entries":[)"
                             R"({"tv_id":1,"trx_id":5001,"start_epoch":100,"target_epoch":3700,"revision":1,"seconds":2145},)"
                             R"({"tv_id":6,"trx_id":5006,"start_epoch":200,"target_epoch":0,"revision":2,"seconds":3725}]})";
    const std::string uid = "power-" + sha256Hex(core);
    // The hash cannot cover itself, so the closing brace is cut off and client_uid goes in as the
    // last key.
    EXPECT_EQ(fileText(r.path), core.substr(0, core.size() - 1) + R"(,"client_uid":")" + uid + "\"}");
    EXPECT_EQ(powerClientUid(1741338303, twoEntries()), uid);
    // The document is first written under the .tmp name, and nothing may be left there after a
    // successful write.
    EXPECT_FALSE(platform::fileExists(r.path + ".tmp"));
    struct stat st{};
    ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode. What remains must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same content in the same second gives the same id; a change gives another.
    ASSERT_TRUE(r.saveSnapshot(twoEntries(), 1741338303));
    EXPECT_EQ(r.doc.get("client_uid").text, uid);
    JsonValue changed = twoEntries();
    changed.items[0].set("seconds", 2144);
    EXPECT_NE(powerClientUid(1741338303, changed), uid);
    EXPECT_NE(powerClientUid(1741338304, twoEntries()), uid);

    // The clean mark keeps the document's keys, "clean" in its place.
    ASSERT_TRUE(r.markClean());
    std::string cleanText = core.substr(0, core.size() - 1) + R"(,"client_uid":")" + uid + "\"}";
    // 13 is the length of "clean":false with its quotes. The id is not computed again, so in a
    // clean file it is still the hash of the unclean text.
    cleanText.replace(cleanText.find(R"("clean":false)"), 13, R"("clean":true)");
    EXPECT_EQ(fileText(r.path), cleanText);
    const JsonValue clean = parseJson(fileText(r.path));
    EXPECT_TRUE(clean.get("clean").asBool(false));
    EXPECT_EQ(clean.get("client_uid").text, uid);
    EXPECT_EQ(clean.get("entries").items.size(), 2u);
    // Index 1, right after "version", shows that the value was replaced in place and not removed
    // and appended at the end.
    EXPECT_EQ(clean.members[1].first, "clean");
    // markInUse relies on this: it can write the unclean document back without a new snapshot.
    EXPECT_FALSE(r.doc.get("clean").asBool(true)) << "the document in memory stays unclean";

    // The next start of the account finds nothing pending; the restart that failed puts the
    // unclean snapshot back.
    TimerRecovery next;
    next.load(kAccount, dir.path());
    EXPECT_FALSE(next.isPending());
    ASSERT_TRUE(r.markInUse());
    next.load(kAccount, dir.path());
    EXPECT_TRUE(next.isPending());
    EXPECT_TRUE(next.ok);
    // The id survives the clean mark and its undoing, so a recovery still carries the id of the
    // original snapshot.
    EXPECT_EQ(next.doc.get("client_uid").text, uid);

    // While the recovery is pending: no snapshot and no clean mark, the file stays as it was.
    const std::string before = fileText(r.path);
    // Writing the empty list here would erase the sessions still waiting to be recovered.
    EXPECT_FALSE(next.saveSnapshot(JsonValue::makeArray(), 1741338400));
    EXPECT_FALSE(next.markClean());
    EXPECT_EQ(fileText(r.path), before);

    // Unlike the two calls above, reset is accepted while a recovery is pending, and it is what
    // ends that state. The document it writes has neither saved_at nor client_uid.
    ASSERT_TRUE(next.reset());
    EXPECT_FALSE(next.isPending());
    EXPECT_EQ(fileText(r.path), R"({"version":1,"clean":false,"entries":[]})");
    next.load(kAccount, dir.path());
    EXPECT_FALSE(next.isPending()) << "a crash with no session running leaves nothing to recover";
}

// A readable file is pending when "clean" is not true and at least one entry is listed. The last
// case shows that version "1" as text is accepted: a refused version would come out pending with
// ok false.
TEST(TimerRecovery, WhatALoadFindsPending) {
    struct Case {
        const char* what;
        const char* text;
        bool pending;
    };
    const Case cases[] = {
        {"crash with sessions", R"({"version":1,"clean":false,"entries":[{"tv_id":1}]})", true},
        {"clean missing reads as unclean", R"({"version":1,"entries":[{"tv_id":1}]})", true},
        {"crash without sessions", R"({"version":1,"clean":false,"entries":[]})", false},
        {"clean end", R"({"version":1,"clean":true,"entries":[{"tv_id":1}]})", false},
        {"version as text", R"({"version":"1","clean":true,"entries":[]})", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        TimerRecovery r;
        // This first load finds no file and only sets r.path, which the case's text is then
        // written to. The second load is the one under test.
        r.load(kAccount, dir.path());
        ASSERT_TRUE(platform::atomicWriteFile(r.path, c.text));
        r.load(kAccount, dir.path());
        EXPECT_EQ(r.isPending(), c.pending) << c.what;
        EXPECT_TRUE(r.ok) << c.what;
    }
}

// Damage shows as pending together with ok false, while a real recovery is pending with ok true.
TEST(TimerRecovery, ADamagedFileIsNeverWrittenAndHoldsThePage) {
    struct Case {
        const char* what;
        std::string text;
    };
    std::string tooLarge = R"({"version":1,"clean":true,"entries":[]})";
    // Padding with blanks keeps the JSON valid, so the size alone decides: one byte over is
    // refused, exactly at the limit is read.
    tooLarge.resize(size_t(kTimerRecoveryLimit) + 1, ' ');
    std::string atLimit = R"({"version":1,"clean":true,"entries":[]})";
    atLimit.resize(size_t(kTimerRecoveryLimit), ' ');
    // No text here has "clean" false, so the content alone would give no reason to recover.
    // Pending can only come from the damage.
    const Case cases[] = {
        {"empty", ""},
        {"one byte over the limit", tooLarge},
        {"unknown version", R"({"version":2,"clean":true,"entries":[]})"},
        {"not JSON", R"({"version":1,"clean":tr)"},
        {"entries not an array", R"({"version":1,"clean":true,"entries":{}})"},
        {"not an object", R"([1,2])"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        TimerRecovery r;
        r.load(kAccount, dir.path());
        ASSERT_TRUE(platform::atomicWriteFile(r.path, c.text));
        r.load(kAccount, dir.path());
        EXPECT_TRUE(r.isPending()) << c.what;
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.saveSnapshot(twoEntries(), 1741338303)) << c.what;
        EXPECT_FALSE(r.markClean()) << c.what;
        // On a readable pending file reset succeeds; here even that is refused, so the state
        // lasts.
        EXPECT_FALSE(r.reset()) << c.what;
        EXPECT_FALSE(r.markInUse()) << c.what;
        EXPECT_EQ(fileText(r.path), c.text) << c.what << ": the original stays for an administrator";
    }

    // Exactly at the limit (trailing blanks are valid JSON) is still read.
    ScratchDir dir;
    TimerRecovery r;
    r.load(kAccount, dir.path());
    ASSERT_TRUE(platform::atomicWriteFile(r.path, atLimit));
    r.load(kAccount, dir.path());
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.isPending());

    // Something that is not a file at all under the name.
    ScratchDir other;
    TimerRecovery d;
    d.load(kAccount, other.path());
    // A folder under the name counts as damage, whereas a missing file is an ordinary first start.
    ASSERT_TRUE(platform::ensureDir(d.path));
    d.load(kAccount, other.path());
    EXPECT_TRUE(d.isPending());
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.markClean());
}

// The document in memory may change only after the file has been written, or the two would
// disagree after a failure.
TEST(TimerRecovery, AFailedWriteKeepsTheOldFileAndTheState) {
    ScratchDir dir;
    TimerRecovery r;
    r.load(kAccount, dir.path());
    ASSERT_TRUE(r.saveSnapshot(twoEntries(), 1741338303));
    const std::string before = fileText(r.path);
    // A folder where the temporary file must go: the write cannot even begin.
    ASSERT_TRUE(platform::ensureDir(r.path + ".tmp"));
    // The list and the time both differ from the saved ones, so a document taken over too early
    // would show 1741338304 below.
    EXPECT_FALSE(r.saveSnapshot(JsonValue::makeArray(), 1741338304));
    EXPECT_FALSE(r.reset());
    EXPECT_EQ(r.doc.get("saved_at").asInt64(0), 1741338303) << "the document in memory is the file's";
    EXPECT_EQ(fileText(r.path), before);
}

// ---- The expiry watch list ------------------------------------------------------------------

namespace {

// syncTick is read from the clock at the call, so tests set up their FakeClockGuard before
// building units. The total of 10000 is what a prepaid amount is measured against.
TvUnit unit(int64_t id, const wchar_t* status, int32_t secondsLeft, bool open = false) {
    TvUnit u;
    u.tvId = id;
    u.name = L"PS " + std::to_wstring(id);
    u.status = status;
    u.secondsLeft = secondsLeft;
    u.open = open;
    u.syncTick = tickSeconds();
    u.total = 10000;
    return u;
}

} // namespace

TEST(ExpiryWatch, ActiveFixedSessionsOnlyWithTheirEndOnThePcClock) {
    FakeClockGuard clock;
    TvUnit paid = unit(2, L"active", 600);
    paid.payStatus = L"paid";
    paid.payMethod = L"QRIS";
    paid.hasPlug = true;
    paid.ip = L"127.0.0.1:7902";
    paid.pairingCode = L"abc";
    TvUnit prepaidNoMethod = unit(5, L"active", 10);
    // 10000 in advance equals the total set by unit(), so the session counts as fully paid without
    // a pay status. With no method given, the entry falls back to "Cash".
    prepaidNoMethod.hasPrepaid = true;
    prepaidNoMethod.prepaid = 10000;
    const std::vector<TvUnit> units = {unit(1, L"active", 120), paid, unit(3, L"paused", 0), unit(4, L"active", 0, true),
                                       unit(6, L"available", 0), prepaidNoMethod};
    const int64_t now = localEpochSeconds();
    // The flag comes back as autoOff in the entries, and the empty last argument means there is no
    // earlier list whose marks could carry over. Entries keep the order of the units: 1, 2, 5.
    const auto list = buildExpiryWatch(units, true, now, {});
    ASSERT_EQ(list.size(), 3u) << "paused, open-billing and free units are never watched";
    EXPECT_EQ(list[0].tvId, 1);
    EXPECT_EQ(list[0].targetEpoch, now + 120);
    EXPECT_FALSE(list[0].fullyPaid);
    EXPECT_EQ(list[0].paymentMethod, "Cash");
    EXPECT_TRUE(list[0].autoOff);
    EXPECT_EQ(list[1].tvId, 2);
    EXPECT_TRUE(list[1].fullyPaid);
    EXPECT_TRUE(list[1].hasPlug);
    EXPECT_EQ(list[1].paymentMethod, "QRIS");
    EXPECT_EQ(list[1].ip, L"127.0.0.1:7902");
    EXPECT_EQ(list[1].pairingCode, L"abc");
    EXPECT_EQ(list[2].tvId, 5);
    EXPECT_TRUE(list[2].fullyPaid) << "paid in advance";
    EXPECT_EQ(list[2].paymentMethod, "Cash");
}

// The new end is compared with the handled one. At 30 seconds later the mark stays, so a small
// shift does not handle the same end twice; at 31 it is dropped.
TEST(ExpiryWatch, AHandledEndIsArmedAgainOnlyByAnExtensionOfMoreThan30Seconds) {
    FakeClockGuard clock;
    const int64_t now = localEpochSeconds();
    struct Case {
        const char* what;
        int32_t secondsLeftNow;  // the end the new list gives, from now
        bool expired;
    };
    const Case cases[] = {
        {"unchanged", 0, true},
        {"moved 30 s later", 30, true},
        {"moved 31 s later", 31, false},
        {"extended by 30 minutes", 1800, false},
    };
    for (const Case& c : cases) {
        // The entry from the earlier list: its end was exactly now and has been dealt with, so
        // secondsLeftNow is also the distance between the old and the new end.
        ExpiryWatchEntry handled;
        handled.tvId = 1;
        handled.targetEpoch = now;
        handled.expired = true;
        const auto list = buildExpiryWatch({unit(1, L"active", c.secondsLeftNow)}, false, now, {handled});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].expired, c.expired) << c.what;
    }
    // Same end time but another tvId: marks are matched by unit, so unit 1 starts unhandled
    // although its time is up.
    ExpiryWatchEntry other;
    other.tvId = 9;
    other.expired = true;
    other.targetEpoch = now;
    EXPECT_FALSE(buildExpiryWatch({unit(1, L"active", 0)}, false, now, {other})[0].expired) << "another unit's mark";
}
