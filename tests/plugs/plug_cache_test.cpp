// The plug list's parsing and its protected file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "foundation/storage.h"
#include "platform/files.h"
#include "plugs/plug_cache.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

using namespace TuyaLocal;

namespace {

// Malformed test input is reported with its text here, so it is not mistaken for a parsing result
// further on.
JsonValue parse(const std::string& text) {
    bool ok = false;
    JsonValue v = JsonValue::parse(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

// Apart from id, key and address the values are fixed or derived from the id, which lets a test
// spell out the exact JSON.
PlugInfo plug(int64_t id, const std::string& key, const std::string& ip = "192.0.2.10") {
    PlugInfo p;
    p.id = id;
    p.tv_id = 3;
    p.nama = "Colokan " + std::to_string(id);
    p.device_id = "dev" + std::to_string(id);
    p.ip_address = ip;
    p.local_key = key;
    p.version = "3.4";
    p.last_state = 1;
    return p;
}

std::string cachePath() { return PlugCachePath(); }

// Ten entries go in and three come out. Ids are coerced ("12" to 12, 13.9 to 13, true to 1), and
// an entry is skipped if it is no object or its id does not come to a positive number.
TEST(PlugCache, ParsePlugsReadsLeniently) {
    const JsonValue list = parse(R"([
        {"id":"12","tv_id":4,"nama":"TV 1","device_id":512,"ip_address":"192.0.2.5","local_key":"k","version":3.4,"last_state":true},
        {"id":0}, {"id":-3}, {"nama":"no id"}, {"id":"x"}, 7, "text", null,
        {"id":13.9,"last_state":null},
        {"id":true,"tv_id":"8","last_state":0}
    ])");
    const std::vector<PlugInfo> plugs = ParsePlugs(list);
    ASSERT_EQ(plugs.size(), 3u);
    EXPECT_EQ(plugs[0].id, 12);
    EXPECT_EQ(plugs[0].tv_id, 4);
    EXPECT_EQ(plugs[0].nama, "TV 1");
    EXPECT_EQ(plugs[0].device_id, "512");
    // A JSON number turned into text loses its fraction, so 3.4 reads as "3"; a version keeps its
    // full form only when sent as a string.
    EXPECT_EQ(plugs[0].version, "3");
    EXPECT_EQ(plugs[0].last_state, 1);
    EXPECT_EQ(plugs[1].id, 13);
    // A null state becomes -1, which keeps "unknown" apart from 0 for off.
    EXPECT_EQ(plugs[1].last_state, -1);
    EXPECT_EQ(plugs[1].ip_address, "");
    EXPECT_EQ(plugs[2].id, 1);
    EXPECT_EQ(plugs[2].tv_id, 8);
    EXPECT_EQ(plugs[2].last_state, 0);
    // A single object is not treated as a list of one.
    EXPECT_TRUE(ParsePlugs(parse("{\"id\":1}")).empty());
}

// Compared as text because the order of the members is part of what is checked; a parsed
// comparison would not notice a change.
TEST(PlugCache, PlugsToJsonKeepsTheFileOrder) {
    EXPECT_EQ(PlugsToJson({plug(5, "0123456789abcdef")}).dump(),
              "[{\"id\":5,\"tv_id\":3,\"nama\":\"Colokan 5\",\"device_id\":\"dev5\",\"ip_address\":\"192.0.2.10\","
              "\"local_key\":\"0123456789abcdef\",\"version\":\"3.4\",\"last_state\":1}]");
}

TEST(PlugCache, FileLivesInADataFolderWhoseNameIsNotUtf8) {
    TempHome home;
    // These two bytes cannot occur in UTF-8, so the test fails if the path is converted on its way
    // to the file system instead of being passed on byte for byte.
    const std::string folder = home.root() + "/data-\xff\xfe";
    ScopedEnvVar data("XDG_DATA_HOME", folder.c_str());
    EXPECT_EQ(cachePath(), folder + "/RiloBilling/tuya_lan.bin");
    SavePlugCache({plug(4, "0123456789abcdef")});
    std::string raw;
    ASSERT_TRUE(platform::readFile(folder + "/RiloBilling/tuya_lan.bin", raw));
    const std::vector<PlugInfo> back = LoadPlugCache();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].local_key, "0123456789abcdef");
}

TEST(PlugCache, FileIsProtectedAndBoundToTheRememberedUser) {
    TempHome home;
    // The session must be saved first: the file is bound to the user remembered at the time of
    // SavePlugCache.
    ASSERT_TRUE(saveSession(L"token-a", L"kasir_a"));
    const std::vector<PlugInfo> plugs = {plug(1, "0123456789abcdef"), plug(2, "fedcba9876543210")};
    SavePlugCache(plugs);

    std::string raw;
    ASSERT_TRUE(platform::readFile(cachePath(), raw));
    EXPECT_EQ(raw.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(raw.find("plugs"), std::string::npos);
    EXPECT_EQ(raw.find("kasir_a"), std::string::npos);

    std::vector<PlugInfo> loaded = LoadPlugCache();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].local_key, "fedcba9876543210");
    EXPECT_EQ(loaded[0].ip_address, "192.0.2.10");

    // Only the remembered user changes from here on, the file does not; the load must therefore
    // compare names and return nothing on a mismatch.
    ASSERT_TRUE(saveSession(L"token-b", L"kasir_b"));
    EXPECT_TRUE(LoadPlugCache().empty());
    ASSERT_TRUE(saveSession(L"token-a", L"Kasir_A"));   // names compare case-sensitively
    EXPECT_TRUE(LoadPlugCache().empty());
    // Having no remembered user is a mismatch as well, not a way around the check.
    deleteSession();
    EXPECT_TRUE(LoadPlugCache().empty());

    // Written without a remembered login, read without one.
    SavePlugCache(plugs);
    EXPECT_EQ(LoadPlugCache().size(), 2u);
}

TEST(PlugCache, UnreadableFilesReadAsEmpty) {
    TempHome home;
    SavePlugCache({plug(1, "0123456789abcdef")});
    std::string blob;
    ASSERT_TRUE(platform::readFile(cachePath(), blob));

    std::string damaged = blob;
    // Flips a single bit in the middle. The whole file must then be rejected, not read in part.
    damaged[damaged.size() / 2] ^= 0x20;
    // The size limit is checked from both sides: 4194304 bytes is already too large, while 4194303
    // passes the size check and must fail on its content. The plain JSON names an empty user,
    // matching the missing login, and still must not be accepted unprotected.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"oversized", std::string(4194304, 'x')},
        {"largest allowed size, not a blob", std::string(4194303, 'x')},
        {"damaged", damaged},
        {"plain json", "{\"user\":\"\",\"plugs\":[{\"id\":1}]}"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::atomicWriteFile(cachePath(), c.bytes, false));
        EXPECT_TRUE(LoadPlugCache().empty()) << c.name;
    }
    // The original bytes load again, so the empty results above came from the contents and not
    // from the environment.
    ASSERT_TRUE(platform::atomicWriteFile(cachePath(), blob, false));
    EXPECT_EQ(LoadPlugCache().size(), 1u);
    ASSERT_TRUE(platform::removeFile(cachePath()));
    EXPECT_TRUE(LoadPlugCache().empty());
}

// SIGKILL cannot be caught, so no destructor or cleanup code runs, as in a real crash.
void killSelf(const std::string&) { raise(SIGKILL); }

TEST(PlugCache, ACrashDuringTheWriteKeepsTheOldFile) {
    TempHome home;
    SavePlugCache({plug(1, "0123456789abcdef"), plug(2, "fedcba9876543210")});
    // fork copies unflushed stdio buffers; emptying them first keeps the child from printing the
    // parent's pending output again.
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set in the child only, whose memory is separate, so the parent's own writes are
        // unaffected.
        platform::setAtomicWriteHookForTests(killSelf);
        SavePlugCache({plug(9, "")});
        // Reached only if the hook never fired, in which case the WIFSIGNALED check fails. _exit
        // also skips destructors, so the child does not tear down the home the parent still uses.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<PlugInfo> loaded = LoadPlugCache();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].local_key, "0123456789abcdef");
}

// Jobs save and load at the same time; the file must always hold one whole list.
TEST(PlugCache, ConcurrentSavesAndLoadsNeverTearTheFile) {
    TempHome home;
    SavePlugCache({plug(1, "0123456789abcdef")});
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &torn] {
            std::vector<PlugInfo> list;
            // The four threads write lists of 1, 41, 81 and 121 plugs with different filler
            // addresses, so a mix of two writes would differ in length as well as content.
            for (int i = 0; i <= t * 40; ++i) list.push_back(plug(i + 1, "0123456789abcdef", std::string(50, 'a' + t)));
            for (int round = 0; round < 15; ++round) {
                SavePlugCache(list);
                const std::vector<PlugInfo> seen = LoadPlugCache();
                // A damaged file reads as empty, and each thread has saved a non-empty list before
                // loading, so an empty result counts as torn.
                if (seen.empty()) ++torn;
                for (const PlugInfo& p : seen)
                    if (p.local_key != "0123456789abcdef") ++torn;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(LoadPlugCache().empty());
}

} // namespace
