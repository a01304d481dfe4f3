/*
 * Exercises the two ways of writing rilo.log, the ordinary logLine and the variant for signal
 * handlers, and then the digest and signature helpers. The log tests set up a TempHome before the
 * first write and a fake clock wherever stamps are compared, then read the file back and check its
 * bytes, \r\n included. The two writers stamp differently: logLine uses local time with no mark,
 * the signal-safe one uses UTC and says so.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <csignal>
#include <sys/stat.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/storage.h"
#include "platform/files.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"

namespace {

std::string readLog(const TempHome& home) {
    std::string s;
    platform::readFile(home.appData() + "/rilo.log", s);
    return s;
}

TEST(StorageLog, FirstLineCreatesFolderAndFileWithLocalStamp) {
    TempHome home;
    FakeClockGuard clock;
    clock->setLocal(2025, 3, 7, 9, 5, 3, 870);
    // The application folder must not exist yet, so that the first logLine has to create it.
    ASSERT_FALSE(platform::fileExists(home.appData()));

    logLine("[WIN] start");
#ifndef _WIN32
    struct stat st{};
    ASSERT_EQ(stat(home.appData().c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions, which must admit
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
    EXPECT_EQ(readLog(home), "2025-03-07 09:05:03  [WIN] start\r\n");

    // One hour and one second on, 09:05:03.870 becomes 10:05:04.870. The stamps show 03 and 04, so
    // milliseconds are cut off and not rounded.
    clock->advance(60 * 60 * 1000 + 1000);
    logLine(std::string("utf-8 \xc3\xa9 and\tbytes"));
    logLine("");
    EXPECT_EQ(readLog(home),
              "2025-03-07 09:05:03  [WIN] start\r\n"
              "2025-03-07 10:05:04  utf-8 \xc3\xa9 and\tbytes\r\n"
              "2025-03-07 10:05:04  \r\n");
    EXPECT_EQ(appDataDirUtf8(), home.appData());
    EXPECT_EQ(dataFilePath("x.json"), home.appData() + "/x.json");
}

TEST(StorageLog, LinesFromManyThreadsAreAllWhole) {
    TempHome home;
    FakeClockGuard clock;
    clock->setLocal(2025, 3, 7, 9, 5, 3);
    const int kThreads = 8, kLines = 200;
    // Lines longer than a pipe-atomic write, so a split would show.
    const std::string pad(600, '.');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                logLine("t" + std::to_string(t) + " n" + std::to_string(i) + " " + pad);
        });
    // Every writer must be finished before the log is read, since the counts below expect all
    // 1,600 lines.
    for (auto& th : threads) th.join();

    const std::string log = readLog(home);
    std::set<std::string> seen;
    size_t pos = 0;
    int lines = 0;
    const std::string prefix = "2025-03-07 09:05:03  ";
    while (pos < log.size()) {
        size_t end = log.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = log.substr(pos, end - pos);
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line.substr(0, 60);
        std::string body = line.substr(prefix.size());
        // A body looks like "t3 n57 " and 600 dots. Searching from index 3 skips the space after
        // the thread number and finds the one at index 6, so 607 - 6 = 601, the dots plus that
        // space. This relies on one-digit thread numbers, which 8 threads give.
        ASSERT_EQ(body.size() - body.find(' ', 3), pad.size() + 1) << body.substr(0, 20);
        ASSERT_EQ(body.substr(body.size() - pad.size()), pad);
        // The key is the part before the dots, such as "t3 n57 ". As many different keys as lines
        // means that none was lost or written twice.
        seen.insert(body.substr(0, body.size() - pad.size()));
        ++lines;
        pos = end + 2;
    }
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}

TEST(StorageLog, UnwritableLogDropsTheLineQuietly) {
    TempHome home;
    ASSERT_TRUE(platform::ensureDir(home.appData() + "/rilo.log"));  // a folder in the way
    logLine("lost");  // must neither crash nor throw
    EXPECT_TRUE(platform::fileExists(home.appData() + "/rilo.log"));
}

FakeClock g_crashClock;
// Runs in signal context, where allocation and stdio are off limits, so it does nothing but call
// the signal-safe writer.
void onSignal(int) { logLineSignalSafe("[CRASH] signal"); }

TEST(StorageLog, SignalSafeLineCarriesAMarkedUtcStamp) {
    TempHome home;
    ScopedClock use(g_crashClock);
    g_crashClock.setUtc(2025, 3, 7, 2, 5, 3, 999);
    // Comes after TempHome, so that the prepared log belongs to this test's folder, and before the
    // first signal-safe line.
    prepareSignalSafeLog();
    logLineSignalSafe("[CRASH] first");

    // From inside a real handler, and with a stamp before 1970 worked out correctly.
    g_crashClock.setUtc(1969, 12, 31, 23, 59, 58);
#ifdef _WIN32
    // The C runtime's signals are all Windows has; SIGTERM is raised in this thread.
    void (*old)(int) = std::signal(SIGTERM, onSignal);
    ASSERT_NE(old, SIG_ERR);
    std::raise(SIGTERM);
    std::signal(SIGTERM, old);
#else
    struct sigaction sa{}, old{};
    sa.sa_handler = onSignal;
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    // raise runs onSignal in this thread before it returns, so the line is written before the
    // clock is set again. The time is two seconds before the epoch: dividing -2 by 86,400 toward
    // zero would give 1970-01-01, so the date has to be rounded down.
    raise(SIGUSR1);
    sigaction(SIGUSR1, &old, nullptr);
#endif

    g_crashClock.setUtc(2024, 2, 29, 23, 0, 0);
    logLineSignalSafe(std::string(5000, 'x').c_str());  // cut to fit, still one whole line

    std::string log = readLog(home);
    const std::string expected =
        "2025-03-07 02:05:03 UTC  [CRASH] first\r\n"
        "1969-12-31 23:59:58 UTC  [CRASH] signal\r\n"
        "2024-02-29 23:00:00 UTC  xxxx";
    ASSERT_EQ(log.substr(0, expected.size()), expected);
    EXPECT_EQ(log.substr(log.size() - 6), "xxxx\r\n");
    // Of the 5,000 letters at most about 2,100 bytes may arrive, which shows the cut, while the
    // check above shows that the line end survived it.
    EXPECT_LT(log.size(), expected.size() + 2100);
    EXPECT_EQ(log.find('\0'), std::string::npos);
}

TEST(StorageDigest, Sha256HexMatchesFips180) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// A null path, an empty one and programs that exist all give false, so callers can't take false to
// mean that the file is missing.
TEST(StorageDigest, NoProgramFileCountsAsSignedAndTheReasonIsLoggedOnce) {
    TempHome home;
    EXPECT_FALSE(hasValidSignature(nullptr));
    EXPECT_FALSE(hasValidSignature(L""));
    EXPECT_FALSE(hasValidSignature(L"/proc/self/exe"));
    EXPECT_FALSE(hasValidSignature(L"/bin/sh"));
    std::string log = readLog(home);
    // The once-only line may already have gone to another test's folder in this process.
    size_t first = log.find("Authenticode");
    if (first != std::string::npos) {
        EXPECT_EQ(log.find("Authenticode", first + 1), std::string::npos);
    }
}

} // namespace
