// The crash handler writing through the program's own signal-safe log writer.
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/storage.h"
#include "platform/crash_handler.h"
#include "platform/files.h"
#include "support/temp_home.h"

namespace {

// The pointer itself is volatile, so the optimiser can neither prove it null (and replace the
// read by a trap or drop the path) nor drop the read: the child faults in every build.
int* volatile gNowhere = nullptr;

__attribute__((no_sanitize("address", "undefined"), noinline)) void readNull() {
    volatile int* p = gNowhere;
    (void)*p;
}

TEST(CrashLog, TheCrashLineFollowsTheStartLineInTheLog) {
    TempHome home;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        prepareSignalSafeLog();
        logLine("=== aplikasi start ===");
        if (!platform::installCrashHandler(logLineSignalSafe)) _exit(3);
        readNull();
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::string log;
    ASSERT_TRUE(platform::readFile(home.appData() + "/rilo.log", log));
    size_t start = log.find("=== aplikasi start ===\r\n");
    size_t crash = log.find("CRASH kode=0x0000000B alamat=(nil)\r\n");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(crash, std::string::npos) << log;
    EXPECT_LT(start, crash);
    EXPECT_EQ(crash + std::string("CRASH kode=0x0000000B alamat=(nil)\r\n").size(), log.size());
}

} // namespace
