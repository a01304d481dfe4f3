/*
 * Checks that one folder admits one first copy, and that a later start asks that copy to come
 * forward. The first copy holds a lock and listens on a socket beside it; a second acquire finds
 * the lock taken and sends the request, which the first copy picks up by polling. Children made
 * with fork stand in for other copies, both live and crashed. The last test covers how the folder
 * for the lock is chosen.
 */
#include "platform/single_instance.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include "support/temp_home.h"
#include "support/scoped_env_var.h"
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using platform::SingleInstance;
using Role = SingleInstance::Role;

class SingleInstanceTest : public ::testing::Test {
protected:
    ScratchDir scratch{"rilo-instance"};
    const std::string dir = scratch.path();
};

// Polls the first copy's socket for up to 20 s (the machine may be loaded).
bool waitForBringForward(SingleInstance& first) {
    for (int i = 0; i < 2000; ++i) {
        if (first.pollBringForward()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(SingleInstanceTest, SecondProcessAsksTheFirstToComeForward) {
    // The child reports its role through this pipe. The parent must not try the lock before that
    // byte arrives, or it could become the first copy itself.
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        SingleInstance first;
        char role = first.acquire(dir) == Role::First && first.listening() ? 'F' : 'S';
        (void)!write(toParent[1], &role, 1);
        close(toParent[1]);
        // Exit code 0 means the child was first and received the request; 3 stands for any
        // failure.
        _exit(role == 'F' && waitForBringForward(first) ? 0 : 3);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking.
    close(toParent[1]);
    char role = 0;
    ASSERT_EQ(read(toParent[0], &role, 1), 1);
    close(toParent[0]);
    ASSERT_EQ(role, 'F');

    SingleInstance second;
    EXPECT_EQ(second.acquire(dir), Role::Second);
    EXPECT_FALSE(second.listening());

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first copy never heard the request";
}

TEST_F(SingleInstanceTest, DeadFirstCopyLeavesNoLockAndItsSocketIsReplaced) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* first = new SingleInstance;  // never destroyed: the process "crashes"
        // _exit runs no destructors. The kernel closes the descriptors and so drops the lock, but
        // the socket's file stays behind, which the stat below confirms.
        _exit(first->acquire(dir) == Role::First && first->listening() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat st{};
    ASSERT_EQ(stat((dir + "/" + platform::kInstanceSocketName).c_str(), &st), 0);

    SingleInstance first;
    ASSERT_EQ(first.acquire(dir), Role::First);
    ASSERT_TRUE(first.listening());
    // The new socket starts with no request waiting, so the later true can only come from the
    // second copy.
    EXPECT_FALSE(first.pollBringForward());

    // The lock belongs to an open file, so a second copy inside this process is refused too.
    SingleInstance second;
    EXPECT_EQ(second.acquire(dir), Role::Second);
    EXPECT_TRUE(waitForBringForward(first));
    EXPECT_FALSE(first.pollBringForward()) << "one request, one answer";
}

TEST_F(SingleInstanceTest, FolderTooLongForASocketPathStillWorks) {
    std::string deep = dir;
    // Each round adds 22 characters, so the folder ends up at 150 to 171. A Linux socket address
    // holds 108 bytes, so the full path can't be used as it is.
    while (deep.size() < 150) {
        deep += "/folder-of-a-long-name";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    SingleInstance first;
    ASSERT_EQ(first.acquire(deep), Role::First);
    ASSERT_TRUE(first.listening());
    SingleInstance second;
    EXPECT_EQ(second.acquire(deep), Role::Second);
    EXPECT_TRUE(waitForBringForward(first));
}

TEST_F(SingleInstanceTest, NoLockAtAllGoesOnAsFirstCopy) {
    SingleInstance only;
    // The lock can't be created in a missing folder. The program starts all the same, but without
    // a socket, so no later start can reach it.
    EXPECT_EQ(only.acquire(dir + "/missing/folder"), Role::First);
    EXPECT_FALSE(only.listening());
    EXPECT_FALSE(only.pollBringForward());
}

// Sends `text` over a fresh connection to the first copy's socket and hangs up.
void sayToSocket(const std::string& dir, const std::string& text) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/" + platform::kInstanceSocketName;
    // Strictly less, to leave room for the terminator copied along with the path.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!text.empty()) {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error here; otherwise
        // SIGPIPE would end the test program.
        ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    close(fd);
}

TEST_F(SingleInstanceTest, OnlyTheRequestRaisesTheWindow) {
    SingleInstance first;
    ASSERT_EQ(first.acquire(dir), Role::First);
    // Three connections that must be ignored: other text, a hang-up without a word, and only the
    // beginning of the request.
    sayToSocket(dir, "hello there, friend");
    sayToSocket(dir, "");
    sayToSocket(dir, "bring");
    // Fifty polls over about 100 ms give each of the three connections time to be taken up and
    // judged.
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(first.pollBringForward());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sayToSocket(dir, "bring forward\n");
    EXPECT_TRUE(waitForBringForward(first));
}

TEST_F(SingleInstanceTest, ProgramsWeStartDoNotInheritTheLock) {
    pid_t sleeper = 0;
    {
        // The block ends this copy's life while the sleeper runs on. Had the sleeper inherited the
        // lock's descriptor, the lock would outlast its owner and the next acquire would be
        // second.
        SingleInstance first;
        ASSERT_EQ(first.acquire(dir), Role::First);
        char prog[] = "sleep";
        char arg[] = "60";
        char* argv[] = {prog, arg, nullptr};
        ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
        // posix_spawnp returns while the child's exec may still be closing its copies of
        // the close-on-exec descriptors; it has finished once the child bears its new name.
        std::string comm;
        for (int i = 0; i < 2000 && comm != "sleep\n"; ++i) {
            std::ifstream in("/proc/" + std::to_string(sleeper) + "/comm");
            comm.assign(std::istreambuf_iterator<char>(in), {});
            if (comm != "sleep\n") std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(comm, "sleep\n");
    }
    SingleInstance next;
    EXPECT_EQ(next.acquire(dir), Role::First) << "a child still holds the lock";
    // The sleeper would otherwise run for a minute; waitpid then clears it from the process table.
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
}

TEST(InstanceLockDir, RuntimeFolderElseTheDataFolder) {
    TempHome home;
    const std::string runtime = home.root() + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    {
        ScopedEnvVar set("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(platform::instanceLockDir(), runtime);
    }
    // An empty value, a relative path and a folder that does not exist each fall back to the data
    // folder.
    for (const char* unusable : {"", "relative/run", "/no/such/runtime/folder"}) {
        ScopedEnvVar set("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(platform::instanceLockDir(), home.appData()) << unusable;
    }
    ScopedEnvVar unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(platform::instanceLockDir(), home.appData());
    struct stat st{};
    ASSERT_EQ(stat(home.appData().c_str(), &st), 0) << "the data folder is made for the lock";
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
