// The offline action queue file: which files it trusts, the exact text it writes, removal,
// and saves that fail or are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <algorithm>

#include "foundation/json_value.h"
#include "platform/files.h"
#include "support/temp_home.h"
#include "tv/offline_queue.h"

namespace {

// The text before the bar is the API address, the text after it the user name. Changing either one
// gives another key and so another queue file.
constexpr const char* kAccount = "https://rilo.example/mobile/api_native/|kasir_ayu";
// sha256sum of kAccount, worked out outside the program.
constexpr const char* kAccountKey = "0ffc9a5c7eeb9acbebf84be15a3fa1b4a51585484c0033041f500c4d83bcb6fa";

// A file that cannot be opened gives an empty string, the same as a file of zero bytes.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes behind the queue's back, as another program would. The stream closes on return, so the
// bytes are in the file before the next queue call looks at it.
void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Fields not set here keep their defaults. An empty uid or action can be passed on purpose to
// build an entry the queue must refuse.
OfflineAction entry(const std::string& uid, const std::string& action = "stop") {
    OfflineAction a;
    a.uid = uid;
    a.action = action;
    a.tv_id = 4;
    a.payload = JsonValue::makeObject();
    a.payload.set("tv_id", 4);
    a.payload.set("client_uid", uid);
    return a;
}

// Keeps order and duplicates, so a comparison also checks where an entry was added or which copies
// were dropped.
std::vector<std::string> uids(const std::vector<OfflineAction>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.uid);
    return out;
}

// OfflineQueue keeps its account and trust in static state shared by all tests, so it is reset on
// both sides of each one. As a member, home exists before SetUp asks for the path and outlives
// TearDown.
class OfflineQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        OfflineQueue::ResetForTests();
        // The account has to be set before Path is asked for, because the file name is made from
        // the account's key.
        OfflineQueue::SetAccount(kAccount);
        path = toUtf8(OfflineQueue::Path());
    }
    void TearDown() override { OfflineQueue::ResetForTests(); }

    TempHome home;
    // The file of kAccount in the default data folder. It does not follow later SetAccount calls,
    // so tests that switch account or folder ask Path again.
    std::string path;
};

// ---------------------------------------------------------------------------------------
// Trust
// ---------------------------------------------------------------------------------------

const std::string kGood = R"({"payload":null,"uid":"a1","action":"stop"})";

// What is put at the queue's path before the first Load.
enum class AtTheName { Nothing, File, Folder };

// The bytes are used for File only. An untrusted case expects no entries, even when the file
// begins with a good one.
struct TrustCase {
    const char* name;
    AtTheName what;
    std::string bytes;
    bool trusted;
    size_t entries;
};

TEST_F(OfflineQueueTest, TrustDecidesWhetherTheFileMayBeWrittenOver) {
    using enum AtTheName;
    // One bad element condemns the whole file: a good a1 followed by an empty uid loads 0 entries,
    // not 1. A missing file is trusted as an empty queue, while a file of zero bytes is not.
    const TrustCase cases[] = {
        {"no file", Nothing, "", true, 0},
        {"empty array", File, "[]", true, 0},
        {"byte-order mark and blanks", File, "\xEF\xBB\xBF[ ]\r\n", true, 0},
        {"one minimal entry", File, R"([{"uid":"a1","action":"stop"}])", true, 1},
        {"zero bytes", File, "", false, 0},
        {"not JSON", File, "antrean rusak", false, 0},
        {"object, not array", File, R"({"uid":"a1","action":"stop"})", false, 0},
        {"cut off mid-write", File, R"([{"payload":null,"uid":"a1","act)", false, 0},
        {"empty uid after a good one", File, "[" + kGood + R"(,{"uid":"","action":"stop"}])", false, 0},
        {"no action after a good one", File, "[" + kGood + R"(,{"uid":"b2","tv_id":3}])", false, 0},
        {"numeric uid", File, R"([{"uid":7,"action":"stop"}])", false, 0},
        {"element not an object", File, "[" + kGood + ",3]", false, 0},
        {"a folder at the name", Folder, "", false, 0},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own home and a fresh queue state, so neither a file nor a verdict
        // carries over. The path is therefore asked for again instead of using the fixture's.
        TempHome caseHome;
        OfflineQueue::ResetForTests();
        OfflineQueue::SetAccount(kAccount);
        const std::string file = toUtf8(OfflineQueue::Path());
        if (c.what == File) writeRaw(file, c.bytes);
        if (c.what == Folder) {
            ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
        }

        // Load comes first because fileTrusted reports the verdict of the latest load.
        EXPECT_EQ(OfflineQueue::Load().size(), c.entries);
        EXPECT_EQ(OfflineQueue::fileTrusted(), c.trusted);
        EXPECT_EQ(OfflineQueue::Count(), int(c.entries));

        if (c.trusted) {
            ASSERT_TRUE(OfflineQueue::Append(entry("baru")));
            const auto after = OfflineQueue::Load();
            // The new entry joins what was there, at the end: the file with one minimal entry now
            // holds two.
            ASSERT_EQ(after.size(), c.entries + 1);
            EXPECT_EQ(after.back().uid, "baru");
            continue;
        }
        // Every writing road refuses, and the damaged original stays byte for byte.
        EXPECT_FALSE(OfflineQueue::Save({entry("baru")}));
        EXPECT_FALSE(OfflineQueue::Append(entry("baru")));
        // Some of the damaged files do contain an a1, but removing it would mean rewriting the
        // file from an incomplete reading.
        EXPECT_FALSE(OfflineQueue::Remove("a1"));
        EXPECT_FALSE(OfflineQueue::fileTrusted());
        if (c.what == Folder) {
            EXPECT_TRUE(isDirectory(file));
        } else {
            EXPECT_EQ(slurp(file), c.bytes);
        }
        // A refused save leaves no temporary file behind either.
        EXPECT_FALSE(platform::fileExists(file + ".tmp"));
    }
}

TEST_F(OfflineQueueTest, TrustFollowsEveryLoad) {
    // Held by something we cannot read: untrusted for as long as that lasts.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // Count is enough to examine the file and set the verdict; no separate Load is needed before
    // fileTrusted.
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_FALSE(OfflineQueue::fileTrusted());
    // Even an empty list is refused, as writing it would still replace what is at the name.
    EXPECT_FALSE(OfflineQueue::Save({}));

    // Readable again: the next Load gives the entries and the right to write back.
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    writeRaw(path, "[" + kGood + "]");
    // The verdict turns round without a reset or a new SetAccount, just because the file is
    // examined again.
    EXPECT_EQ(OfflineQueue::Count(), 1);
    EXPECT_TRUE(OfflineQueue::fileTrusted());
    EXPECT_TRUE(OfflineQueue::Append(entry("b2")));
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"a1", "b2"}));
}

TEST_F(OfflineQueueTest, SaveWritesOnlyOverTheFileTheLastLoadExamined) {
    // Before any sign-in there is no account to write for.
    OfflineQueue::ResetForTests();
    EXPECT_EQ(OfflineQueue::Load().size(), 0u);
    EXPECT_FALSE(OfflineQueue::Save({entry("x")}));
    EXPECT_FALSE(OfflineQueue::Append(entry("x")));

    // Account A is fine; account B's file is damaged and nobody has read it yet.
    const std::string accountB = "https://rilo.example/mobile/api_native/|kasir_budi";
    OfflineQueue::SetAccount(accountB);
    // Path answers for the current account, so B's path must be taken while B is set.
    const std::string fileB = toUtf8(OfflineQueue::Path());
    writeRaw(fileB, "[{\"uid\":\"b1\"");
    OfflineQueue::SetAccount(kAccount);
    ASSERT_TRUE(OfflineQueue::Append(entry("a1")));
    // Makes sure the queue holds a good verdict for A at the moment of the switch, which is what
    // the next Save must not inherit.
    ASSERT_TRUE(OfflineQueue::fileTrusted());

    OfflineQueue::SetAccount(accountB);
    // A's good verdict does not count for B. Nothing has loaded B's file yet, so Save refuses;
    // after the Load below it refuses because the JSON is cut off.
    EXPECT_FALSE(OfflineQueue::Save({entry("x")}));
    EXPECT_EQ(slurp(fileB), "[{\"uid\":\"b1\"");
    // Called for its verdict; the entries are of no interest here.
    OfflineQueue::Load();
    EXPECT_FALSE(OfflineQueue::Save({entry("x")}));
    EXPECT_EQ(slurp(fileB), "[{\"uid\":\"b1\"");

    // Account A's entries are still there, seen by A alone.
    OfflineQueue::SetAccount(kAccount);
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"a1"}));
}

// ---------------------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------------------

TEST_F(OfflineQueueTest, FileIsNamedAfterTheAccountKey) {
    EXPECT_EQ(OfflineQueue::accountKey(), kAccountKey);
    EXPECT_EQ(path, home.appData() + "/offline_queue_" + kAccountKey + ".json");
    EXPECT_TRUE(isDirectory(home.appData()));
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The name is 14 characters of prefix, the key, then 5 of ".json", so taking 19 from the
    // length leaves the 64 digits of a SHA-256 in hex.
    const std::string digits = name.substr(14, name.size() - 14 - 5);
    // The three dots stand in for the key. With the dot of ".json" they make the four in the
    // expected text.
    EXPECT_EQ(name.substr(0, 14) + "..." + name.substr(name.size() - 5), "offline_queue_....json");
    EXPECT_EQ(digits.size(), 64u);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        << name;

    // A non-ASCII user name is hashed as UTF-8.
    OfflineQueue::SetAccount(toUtf8(L"https://rilo.example/mobile/api_native/|Dewi Ayu \u00D1"));
    EXPECT_EQ(OfflineQueue::accountKey(), "48c798d3eb7273aaaaa6979e149ad03e7c361435f5e0cd075dc92703eeb17b20");

    // The same user on another API address has a queue of its own.
    OfflineQueue::SetAccount(kAccount);
    // Gives the first queue an entry, so the zero counts below show that neither the other address
    // nor the other folder sees it.
    ASSERT_TRUE(OfflineQueue::Append(entry("here")));
    OfflineQueue::SetAccount("https://cabang2.rilo.example/mobile/api_native/|kasir_ayu");
    EXPECT_NE(toUtf8(OfflineQueue::Path()), path);
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_TRUE(OfflineQueue::fileTrusted());

    // A data folder given by the caller holds the file instead, made when missing.
    const std::string folder = home.root() + "/lain/RiloBilling";
    // The account is unchanged, so the file name stays the same and only the folder differs. Two
    // levels are missing here, and both have to be made.
    OfflineQueue::SetAccount(kAccount, folder);
    EXPECT_EQ(toUtf8(OfflineQueue::Path()), folder + "/offline_queue_" + kAccountKey + ".json");
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_EQ(OfflineQueue::Count(), 0);
}

TEST_F(OfflineQueueTest, LegacyFileIsOnlyLookedAt) {
    EXPECT_FALSE(OfflineQueue::LegacyFileExists());
    const std::string legacy = home.appData() + "/offline_queue.json";
    const std::string old = R"([{"uid":"lama","action":"stop","tv_id":2}])";
    writeRaw(legacy, old);
    EXPECT_TRUE(OfflineQueue::LegacyFileExists());
    // The old file's entry is not taken over into the account's queue.
    EXPECT_EQ(OfflineQueue::Count(), 0);
    ASSERT_TRUE(OfflineQueue::Append(entry("baru")));
    // The uid exists only in the old file. Remove succeeds because matching nothing is no failure,
    // and the old file keeps its bytes.
    ASSERT_TRUE(OfflineQueue::Remove("lama"));
    EXPECT_EQ(slurp(legacy), old);

    ASSERT_EQ(::unlink(legacy.c_str()), 0);
    ASSERT_EQ(::mkdir(legacy.c_str(), 0700), 0);
    // Anything at the name counts as existing, a folder included.
    EXPECT_TRUE(OfflineQueue::LegacyFileExists());
}

// ---------------------------------------------------------------------------------------
// Text of the file
// ---------------------------------------------------------------------------------------

TEST_F(OfflineQueueTest, WritesExactMembersInOrderAndReadsThemBack) {
    // The fields are filled in a different order from the file's: the writer fixes the order of an
    // entry's members, while those inside payload keep the order in which they were set.
    OfflineAction a;
    a.payload = JsonValue::makeObject();
    a.payload.set("tv_id", 12);
    a.payload.set("paket_id", 0);
    a.payload.set("catatan", "Pelanggan \"VIP\"\tlantai 2");
    a.payload.set("client_uid", "18c2-9f");
    a.payload.set("offline_at", 1767225600);
    a.uid = "18c2-9f";
    a.action = "extend";
    a.tv_id = 12;
    a.paket_id = 0;
    a.at = 1767225600;
    a.minutes = 30;
    a.sisa = -7;
    a.harga = 1000000000000001;  // the JSON writer would put this in exponent form
    a.method = "Tunai \\ QRIS";
    a.customer = "Ibu Sri \u2013 kursi \u00E9 \U0001F3AE";
    a.tv_no = "PS 4\n";
    OfflineAction b = entry("u-2", "start_open");
    // A default JsonValue is written as null, and the member is still present.
    b.payload = JsonValue();
    // The lowest int64 has to be spelled as a subtraction, because 9223372036854775808 without its
    // sign does not fit the type. The lowest int32 in sisa is built the same way.
    b.tv_id = -9223372036854775807 - 1;
    // This is 2 to the 53rd, the point after which a double no longer holds every whole number.
    b.paket_id = 9007199254740992;
    b.minutes = 2147483647;
    b.sisa = -2147483647 - 1;
    b.method = "Cash";

    // Save is allowed only after a load has examined the path; here it finds no file, which is
    // trusted.
    ASSERT_EQ(OfflineQueue::Load().size(), 0u);
    ASSERT_TRUE(OfflineQueue::Save({a, b}));
    // Compared byte for byte: no blanks between members, unset fields written as 0 or "", and
    // non-ASCII text left as UTF-8 while quotes, backslashes, tabs and newlines are escaped.
    EXPECT_EQ(slurp(path),
              "[{\"payload\":{\"tv_id\":12,\"paket_id\":0,\"catatan\":\"Pelanggan \\\"VIP\\\"\\tlantai 2\","
              "\"client_uid\":\"18c2-9f\",\"offline_at\":1767225600},"
              "\"uid\":\"18c2-9f\",\"action\":\"extend\",\"tv_id\":12,\"paket_id\":0,\"at\":1767225600,"
              "\"minutes\":30,\"sisa\":-7,\"harga\":1000000000000001,\"method\":\"Tunai \\\\ QRIS\","
              "\"customer\":\"Ibu Sri \u2013 kursi \u00E9 \U0001F3AE\",\"tv_no\":\"PS 4\\n\"},"
              "{\"payload\":null,\"uid\":\"u-2\",\"action\":\"start_open\",\"tv_id\":-9223372036854775808,"
              "\"paket_id\":9007199254740992,\"at\":0,\"minutes\":2147483647,\"sisa\":-2147483648,"
              "\"harga\":0,\"method\":\"Cash\",\"customer\":\"\",\"tv_no\":\"\"}]");

    const auto back = OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::fileTrusted());
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const OfflineAction& want = i == 0 ? a : b;
        const OfflineAction& got = back[i];
        SCOPED_TRACE(want.uid);
        // Payloads are compared through their JSON text, which covers the order of members as well
        // as their values.
        EXPECT_EQ(got.payload.dump(), want.payload.dump());
        EXPECT_EQ(got.uid, want.uid);
        EXPECT_EQ(got.action, want.action);
        EXPECT_EQ(got.tv_id, want.tv_id);
        EXPECT_EQ(got.paket_id, want.paket_id);
        EXPECT_EQ(got.at, want.at);
        EXPECT_EQ(got.minutes, want.minutes);
        EXPECT_EQ(got.sisa, want.sisa);
        EXPECT_EQ(got.harga, want.harga);
        EXPECT_EQ(got.method, want.method);
        EXPECT_EQ(got.customer, want.customer);
        EXPECT_EQ(got.tv_no, want.tv_no);
    }
}

TEST_F(OfflineQueueTest, ReadsOtherWritersLenientlyAndWritesBackOnlyKnownMembers) {
    // Written by another program: blanks, members in another order, numbers in other forms,
    // members we do not know, and the two texts this program never fills.
    writeRaw(path, R"([
      {"extra": {"x": 1}, "action": "pause", "uid": "w-1", "payload": "teks",
       "tv_id": "42", "paket_id": 7.9, "at": -5, "minutes": 4294967326, "sisa": -1,
       "harga": true, "method": 5, "customer": "Bu Rina", "tv_no": "TV-07", "uid2": "z"},
      {"uid": "w-2", "action": "resume"}
    ])");
    const auto entries = OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::fileTrusted());
    ASSERT_EQ(entries.size(), 2u);
    const OfflineAction& e = entries[0];
    EXPECT_EQ(e.payload.text, "teks");
    // Numbers are converted rather than refused: the text "42" gives 42, 7.9 loses its fraction,
    // and true gives 1. A number where text is expected gives an empty string.
    EXPECT_EQ(e.tv_id, 42);
    EXPECT_EQ(e.paket_id, 7);
    EXPECT_EQ(e.at, -5);
    // 4294967326 is 4294967296 (2 to the 32nd) plus 30, so the low 32 bits are 30.
    EXPECT_EQ(e.minutes, 30);  // cut to 32 bits
    EXPECT_EQ(e.sisa, -1);
    EXPECT_EQ(e.harga, 1);
    EXPECT_EQ(e.method, "");
    // A missing payload reads as null and does not make the entry invalid; only uid and action are
    // required.
    EXPECT_TRUE(entries[1].payload.isNull());

    // Removing the second entry forces the first to be written out again, now in this program's
    // form: fixed member order, plain numbers, and no "extra" or "uid2".
    ASSERT_TRUE(OfflineQueue::Remove("w-2"));
    EXPECT_EQ(slurp(path),
              "[{\"payload\":\"teks\",\"uid\":\"w-1\",\"action\":\"pause\",\"tv_id\":42,\"paket_id\":7,"
              "\"at\":-5,\"minutes\":30,\"sisa\":-1,\"harga\":1,\"method\":\"\",\"customer\":\"Bu Rina\","
              "\"tv_no\":\"TV-07\"}]");
}

// ---------------------------------------------------------------------------------------
// Remove
// ---------------------------------------------------------------------------------------

TEST_F(OfflineQueueTest, RemoveDropsEveryExactMatchAndAlwaysRewrites) {
    ASSERT_EQ(OfflineQueue::Count(), 0);
    // Two entries share the uid "a" and both must go. "ab", "A" and "a " are near misses that show
    // the match is on the whole text, with case and blanks counting.
    ASSERT_TRUE(OfflineQueue::Save({entry("a"), entry("b"), entry("a"), entry("ab"), entry("A"), entry("a ")}));

    EXPECT_TRUE(OfflineQueue::Remove("a"));
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"b", "ab", "A", "a "}));

    // Nothing matches: the same entries are written again and the call still succeeds.
    writeRaw(path, R"([ {"uid":"b","action":"stop","lama":1}, {"uid":"ab","action":"stop"} ])");
    EXPECT_TRUE(OfflineQueue::Remove("tidak-ada"));
    // An empty uid is no wildcard. It matches nothing, since no stored entry may have one.
    EXPECT_TRUE(OfflineQueue::Remove(""));
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"b", "ab"}));
    // The unknown member and the blanks came with the hand-written file, so their absence shows
    // that the file was rewritten although nothing matched.
    EXPECT_EQ(slurp(path).find("lama"), std::string::npos);
    EXPECT_EQ(slurp(path).find(' '), std::string::npos);

    EXPECT_TRUE(OfflineQueue::Remove("b"));
    EXPECT_TRUE(OfflineQueue::Remove("ab"));
    // The text "[]" loads as a trusted empty queue, which a file of zero bytes would not.
    EXPECT_EQ(slurp(path), "[]");  // an empty queue keeps its file
    EXPECT_TRUE(OfflineQueue::fileTrusted());
}

// ---------------------------------------------------------------------------------------
// Failed saves
// ---------------------------------------------------------------------------------------

TEST_F(OfflineQueueTest, FailedSavesAreReportedAndLeaveThePreviousFile) {
    ASSERT_TRUE(OfflineQueue::Append(entry("a")));
    const std::string before = slurp(path);

    // The temporary file cannot be made.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);
    // A folder sits at the temporary name, so the new text has nowhere to go and the save stops
    // before the real file is touched.
    EXPECT_FALSE(OfflineQueue::Append(entry("b")));
    EXPECT_FALSE(OfflineQueue::Remove("a"));
    EXPECT_EQ(slurp(path), before);
    EXPECT_TRUE(OfflineQueue::fileTrusted());  // the queue itself is fine
    ASSERT_EQ(::rmdir((path + ".tmp").c_str()), 0);
    // With the obstacle gone the same call works at once; a failed write does not lock the queue.
    EXPECT_TRUE(OfflineQueue::Append(entry("b")));

    // An entry the next Load would reject is never written: it would lock the queue.
    EXPECT_FALSE(OfflineQueue::Append(entry("", "stop")));
    EXPECT_FALSE(OfflineQueue::Append(entry("c", "")));
    // The refused entries are not kept in memory either, so a later save cannot bring them back.
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(OfflineQueue::fileTrusted());

    // The data folder cannot be made: the queue is unknown, not empty.
    const std::string blocker = home.root() + "/berkas";
    // A plain file stands where a parent folder is needed, so the data folder below it cannot be
    // created.
    writeRaw(blocker, "x");
    OfflineQueue::SetAccount(kAccount, blocker + "/RiloBilling");
    // A count of 0 alone does not mean an empty queue; fileTrusted tells the two apart, and Append
    // refuses here.
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_FALSE(OfflineQueue::fileTrusted());
    EXPECT_FALSE(OfflineQueue::Append(entry("d")));
}

} // namespace

TEST_F(OfflineQueueTest, AFileFarTooLargeForAQueueIsMovedAsideAndTheQueueStartsAfresh) {
    // Valid JSON start, then padding: only its size gives it away.
    std::string huge = "[" + kGood + "," + std::string(size_t(OfflineQueue::kQueueFileLimit), ' ') + kGood + "]";
    // The padding alone is as long as the limit, so the two entries and three punctuation marks
    // put the file 89 bytes over it.
    writeRaw(path, huge);
    // Takes the first name for a set-aside file, so the queue has to find another one.
    writeRaw(path + ".bad", "an older damaged file");
    EXPECT_TRUE(OfflineQueue::Load().empty());
    EXPECT_TRUE(OfflineQueue::fileTrusted()) << "rentals go on";
    // Hands over the name of the file that was moved and forgets it, so the second call returns an
    // empty string.
    const std::string aside = OfflineQueue::takeSetAsideFile();
    EXPECT_EQ(aside, path + ".bad-2") << "nothing is written over";
    EXPECT_EQ(OfflineQueue::takeSetAsideFile(), "") << "said once";
    EXPECT_EQ(platform::fileSize(aside), int64_t(huge.size())) << "kept byte for byte";
    EXPECT_EQ(slurp(path + ".bad"), "an older damaged file");
    // The file was moved, not copied, which leaves the name free for the Append that follows to
    // create a new one.
    EXPECT_FALSE(platform::fileExists(path));
    ASSERT_TRUE(OfflineQueue::Append(entry("baru")));
    EXPECT_EQ(uids(OfflineQueue::Load()), std::vector<std::string>{"baru"});

    // Just under the limit is still read.
    std::string big = "[" + kGood + std::string(size_t(OfflineQueue::kQueueFileLimit) - kGood.size() - 2, ' ') + "]";
    // The sum is 1 + 43 + (limit - 45) + 1, exactly the limit, so a file of that very size is
    // still accepted.
    ASSERT_EQ(int64_t(big.size()), OfflineQueue::kQueueFileLimit);
    writeRaw(path, big);
    EXPECT_EQ(OfflineQueue::Count(), 1);
    EXPECT_TRUE(OfflineQueue::fileTrusted());
}

TEST_F(OfflineQueueTest, TheQueueIsReadAgainOnlyWhenTheFileChanged) {
    // Examines the path, where there is no file yet, so that the Save below is permitted.
    OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::Save({entry("a1"), entry("b2")}));
    const std::string written = slurp(path);
    struct stat before{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The same bytes changed in place with the old modification time put back: a file the
    // queue did not read again keeps answering from memory.
    std::string swapped = written;
    // Two characters replace two, so the size of the file stays the same.
    swapped.replace(swapped.find("a1"), 2, "x9");
    {
        // Opening for both reading and writing without truncation keeps the same file and
        // overwrites it in place. The inner block closes the stream before the times are put back;
        // a later flush would set a new modification time.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << swapped;
    }
    // Taken from stat to the nanosecond, since a time rounded to whole seconds would look like a
    // change.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(uids(OfflineQueue::Load()), (std::vector<std::string>{"a1", "b2"})) << "not read again";
    EXPECT_EQ(OfflineQueue::Count(), 2);

    // Any real change (a new time, size or file) is read.
    writeRaw(path, R"([{"uid":"c3","action":"stop"}])");
    // This text has a different length from the one before, so the change shows in the size as
    // well as the time.
    EXPECT_EQ(uids(OfflineQueue::Load()), std::vector<std::string>{"c3"});
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // Entries held in memory do not outlive their file: once it is gone the queue is empty, and
    // trusted as for any missing file.
    EXPECT_TRUE(OfflineQueue::Load().empty());
    EXPECT_TRUE(OfflineQueue::fileTrusted());

    // A pipe at the name is never opened (opening it would wait for a writer for ever).
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Load has to recognise the pipe by its file type and return at once. As with a folder at the
    // name, the queue is then untrusted and Append refuses.
    EXPECT_TRUE(OfflineQueue::Load().empty());
    EXPECT_FALSE(OfflineQueue::fileTrusted());
    EXPECT_FALSE(OfflineQueue::Append(entry("baru")));
    ASSERT_EQ(::unlink(path.c_str()), 0);
}
