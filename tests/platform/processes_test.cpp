/*
 * Builds a small imitation of /proc in a scratch folder and checks which names the process listing
 * takes from it and in what order. Each numbered folder offers a command line and a kernel name,
 * and the listing merges the two. A last test reads the real /proc and looks for the test program
 * itself.
 */
#include "platform/processes.h"
#include "platform/linux/proc_processes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_home.h"

namespace {

class ProcessesTest : public ::testing::Test {
protected:

    void process(const std::string& pid, const std::string& cmdline, const std::string& comm) {
        std::string p = dir + "/" + pid;
        ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
        std::ofstream(p + "/cmdline", std::ios::binary) << cmdline;
        std::ofstream(p + "/comm", std::ios::binary) << comm;
    }
    ScratchDir scratch{"rilo-proc"};
    const std::string dir = scratch.path();
};

TEST_F(ProcessesTest, ProgramNameThenKernelNameInProcessOrder) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes that separate arguments; a plain literal would end at the
    // first one.
    process("10", "C:\\Program Files\\ToDesk\\ToDesk.exe\0--tray\0"s, "ToDesk.exe\n");
    process("2", "/usr/bin/rustdesk\0--server\0"s, "rustdesk\n");
    process("300", ""s, "kthreadd\n");                           // kernel thread
    process("41", "/opt/app/sunloginclient-long\0"s, "sunloginclient-\n");  // comm is cut
    process("7", "./relative/name\0"s, "name\n");
    ASSERT_EQ(mkdir((dir + "/self").c_str(), 0700), 0);          // not a process
    ASSERT_EQ(mkdir((dir + "/12abc").c_str(), 0700), 0);

    // Folders sort as numbers: 2, 7, 10, 41, 300, where text order would put 10 first. Process 41
    // gives two names because its kernel name, cut to 15 characters, differs from the program's;
    // equal names appear once.
    std::vector<std::string> expected = {"rustdesk", "name", "ToDesk.exe",
                                         "sunloginclient-long", "sunloginclient-", "kthreadd"};
    EXPECT_EQ(platform::runningProcessNames(dir), expected);
    EXPECT_TRUE(platform::runningProcessNames(dir + "/missing").empty());
}

TEST(Processes, TheRealListHoldsThisTest) {
    char self[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string program(self, static_cast<size_t>(n));
    program = program.substr(program.rfind('/') + 1);
    auto names = platform::runningProcessNames();
    EXPECT_NE(std::find(names.begin(), names.end(), program), names.end()) << program;
}

} // namespace
