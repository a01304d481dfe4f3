/*
 * Runs the platform file functions on real files, folders, FIFOs and links in temporary folders,
 * and judges them by return value, content and permission bits. A replacing write goes to the path
 * plus .tmp and is then renamed over the target, with a test hook called between the two steps.
 * That hook and the file notice are shared by the whole process, so a test that sets one in its
 * own process sets it back to null before it ends. Failed reads are expected to leave the caller's
 * string as it was.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// A failed read is recorded as a test failure but does not end the test, so the caller's own
// comparison still runs.
std::string slurp(const std::string& path) {
    std::string s;
    EXPECT_TRUE(platform::readFile(path, s)) << path;
    return s;
}

// Masks off the file type and keeps the permission bits with setuid, setgid and sticky. A path
// that cannot be looked up gives 0, which no expected mode in these tests equals.
unsigned modeOf(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(Files, FoldersFollowXdgThenHome) {
    {
        // Each block has its own scope, so its variables are restored before the next block sets
        // others.
        ScopedEnvVar d("XDG_DATA_HOME", "/x/data"), c("XDG_CONFIG_HOME", "/x/conf");
        EXPECT_EQ(platform::dataDir(), "/x/data/RiloBilling");
        EXPECT_EQ(platform::configDir(), "/x/conf/RiloBilling");
    }
    {
        // Unset, empty or relative XDG values fall back to the home folder.
        ScopedEnvVar d("XDG_DATA_HOME", ""), c("XDG_CONFIG_HOME", "relative/dir"), h("HOME", "/home/kasir");
        EXPECT_EQ(platform::dataDir(), "/home/kasir/.local/share/RiloBilling");
        EXPECT_EQ(platform::configDir(), "/home/kasir/.config/RiloBilling");
    }
    {
        // Without HOME the password database names the home folder.
        ScopedEnvVar d("XDG_DATA_HOME", nullptr), h("HOME", nullptr);
        std::string dir = platform::dataDir();
        // The home folder in the password database differs between machines, so only an absolute
        // path and the fixed ending can be checked.
        EXPECT_EQ(dir.front(), '/');
        EXPECT_TRUE(dir.ends_with("/.local/share/RiloBilling")) << dir;
    }
}

TEST(Files, EnsureDirReadRemove) {
    TempHome home;
    std::string deep = home.root() + "/a/b/c";
    ASSERT_TRUE(platform::ensureDir(deep, 0700));
    EXPECT_EQ(modeOf(deep), 0700u);
    // The mode holds for the parent folders created on the way, not only for the last one.
    EXPECT_EQ(modeOf(home.root() + "/a"), 0700u);
    EXPECT_TRUE(platform::ensureDir(deep));  // already there

    std::string file = platform::joinPath(deep, "f.txt");
    // A slash already at the end of the folder is not doubled.
    EXPECT_EQ(platform::joinPath(deep + "/", "f.txt"), file);
    // The explicit length of 3 keeps the zero byte inside the content; built from the bare
    // literal, the string would end after a. Size and content are both checked against it.
    ASSERT_TRUE(platform::atomicWriteFile(file, std::string("a\0b", 3)));
    EXPECT_FALSE(platform::ensureDir(file));  // a file is not a folder
    EXPECT_FALSE(platform::ensureDir(file + "/sub"));
    EXPECT_TRUE(platform::fileExists(file));
    EXPECT_EQ(platform::fileSize(file), 3);
    // A folder and a missing file both give -1, which keeps them apart from an empty file with
    // size 0.
    EXPECT_EQ(platform::fileSize(deep), -1);
    EXPECT_EQ(platform::fileSize(file + "x"), -1);
    EXPECT_EQ(slurp(file), std::string("a\0b", 3));

    std::string out = "unchanged";
    // The limit is inclusive: the file has 3 bytes, so 2 refuses it and 3, further down, reads it.
    EXPECT_FALSE(platform::readFile(file, out, 2));  // larger than allowed
    EXPECT_FALSE(platform::readFile(deep, out));      // a folder
    EXPECT_FALSE(platform::readFile(file + "x", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(platform::readFile(file, out, 3));

    EXPECT_TRUE(platform::removeFile(file));
    EXPECT_FALSE(platform::fileExists(file));
    EXPECT_TRUE(platform::removeFile(file));  // missing is fine
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTmp) {
    TempHome home;
    ASSERT_TRUE(platform::ensureDir(home.root() + "/d"));
    std::string path = home.root() + "/d/settings.json";
    ASSERT_TRUE(platform::atomicWriteFile(path, "old"));
    EXPECT_EQ(modeOf(path), 0600u);
    // The new file takes the mode of this call, 0644, and not the 0600 of the file it replaces.
    ASSERT_TRUE(platform::atomicWriteFile(path, "newer", false, 0644));
    EXPECT_EQ(slurp(path), "newer");
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_FALSE(platform::fileExists(path + ".tmp"));
    // Empty content is a valid write and leaves a file of size 0, not a missing one.
    ASSERT_TRUE(platform::atomicWriteFile(path, ""));
    EXPECT_EQ(platform::fileSize(path), 0);

    // A target that cannot be replaced (a folder stands there) fails and cleans up.
    std::string blocked = home.root() + "/d/blocked";
    ASSERT_TRUE(platform::ensureDir(blocked + "/inside"));
    EXPECT_FALSE(platform::atomicWriteFile(blocked, "x"));
    EXPECT_FALSE(platform::fileExists(blocked + ".tmp"));
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    // A missing folder fails too.
    EXPECT_FALSE(platform::atomicWriteFile(home.root() + "/nope/file", "x"));
}

// SIGKILL cannot be caught, so no handler or destructor gets to tidy up and the .tmp stays behind
// as after a real kill.
void killSelf(const std::string&) { raise(SIGKILL); }
std::string g_seenTmp;
// Reads the .tmp from inside the hook, since it is gone by the time the write returns. Name and
// content are joined in one string so that a single comparison checks both.
void recordTmp(const std::string& tmp) {
    std::string s;
    platform::readFile(tmp, s);
    g_seenTmp = tmp + "=" + s;
}

TEST(Files, ProcessKilledBeforeRenameLeavesOldContent) {
    TempHome home;
    std::string path = home.root() + "/session.bin";
    ASSERT_TRUE(platform::atomicWriteFile(path, "old content"));

    // The hook is set in the child only. Fork gives the child its own copy of memory, so the
    // parent's later writes run without it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::setAtomicWriteHookForTests(killSelf);
        platform::atomicWriteFile(path, "new content that never lands");
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child whose write got past the hook would exit normally with 0, and the test would stop
    // here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(slurp(path), "old content");
    // The leftover .tmp of the dead writer does not disturb the next write.
    EXPECT_TRUE(platform::fileExists(path + ".tmp"));
    ASSERT_TRUE(platform::atomicWriteFile(path, "next"));
    EXPECT_EQ(slurp(path), "next");
    EXPECT_FALSE(platform::fileExists(path + ".tmp"));

    // The hook runs with the complete .tmp in place, before the rename.
    platform::setAtomicWriteHookForTests(recordTmp);
    ASSERT_TRUE(platform::atomicWriteFile(path, "seen"));
    platform::setAtomicWriteHookForTests(nullptr);
    EXPECT_EQ(g_seenTmp, path + ".tmp=seen");
}

// Four threads make 25 replacements each, and each thread writes one letter of its own. Whichever
// write lands last, the file must hold 20000 copies of a single letter; a mixture or a short file
// would mean that two writers touched the same bytes.
TEST(Files, ConcurrentReplacementsNeverMix) {
    TempHome home;
    std::string path = home.root() + "/f";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run.
        threads.emplace_back([&, t] {
            std::string body(20000, char('a' + t));
            for (int i = 0; i < 25; ++i) EXPECT_TRUE(platform::atomicWriteFile(path, body, false));
        });
    }
    for (auto& th : threads) th.join();
    std::string s = slurp(path);
    ASSERT_EQ(s.size(), 20000u);
    // The size check above has to come first, as s[0] needs a non-empty string.
    EXPECT_EQ(s, std::string(20000, s[0]));
}

TEST(Files, AppendAddsWholeWrites) {
    TempHome home;
    std::string path = home.root() + "/log";
    // The first append creates the file, with mode 0600 as checked below.
    ASSERT_TRUE(platform::appendToFile(path, "one\r\n"));
    ASSERT_TRUE(platform::appendToFile(path, "two\r\n"));
    EXPECT_EQ(slurp(path), "one\r\ntwo\r\n");
    EXPECT_EQ(modeOf(path), 0600u);

    std::string folder = home.root() + "/fresh";
    std::string file = folder + "/crash.log";
    // This variant creates the missing folder itself, with mode 0700, while appendToFile fails
    // when the folder is missing, as the last check shows.
    ASSERT_TRUE(platform::appendToFileSignalSafe(folder.c_str(), file.c_str(), "x\n", 2));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(slurp(file), "x\n");
    // A null folder and an empty file name are answered with false.
    EXPECT_FALSE(platform::appendToFileSignalSafe(nullptr, "", "x", 1));
    EXPECT_FALSE(platform::appendToFile(home.root() + "/missing/log", "x"));
}

} // namespace

namespace {

// What can stand at a data file's path instead of the file, as the reads and appends meet it.
struct Standin {
    const char* what;
    // What readFileChecked must return for this case.
    platform::FileRead read;
    // Creates the case at path; scratch is a folder for whatever a link has to point to.
    void (*make)(const std::string& path, const std::string& scratch);
};

// Links are judged by what they lead to: one to a FIFO or a device is refused like the thing
// itself, and one to nowhere counts as a missing file.
const Standin kStandins[] = {
    {"FIFO without a writer", platform::FileRead::NotRegular,
     [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"folder", platform::FileRead::NotRegular,
     [](const std::string& p, const std::string&) { ASSERT_TRUE(platform::ensureDir(p)); }},
    {"link to a FIFO", platform::FileRead::NotRegular,
     [](const std::string& p, const std::string& scratch) {
         const std::string fifo = scratch + "/pipa";
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         ASSERT_EQ(::symlink(fifo.c_str(), p.c_str()), 0);
     }},
    {"link to a device", platform::FileRead::NotRegular,
     [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
    {"link to nowhere", platform::FileRead::Missing,
     [](const std::string& p, const std::string& scratch) {
         ASSERT_EQ(::symlink((scratch + "/tidak-ada").c_str(), p.c_str()), 0);
     }},
};

// Filled by the notice callback and emptied before each case, so the first entry belongs to the
// case at hand.
std::vector<std::string> gNotices;
void collectNotice(const std::string& line) { gNotices.push_back(line); }

} // namespace

TEST(Files, WhatIsNotARegularFileIsRefusedAtOnceAndNamed) {
    platform::setFileNotice(&collectNotice);
    for (const Standin& s : kStandins) {
        SCOPED_TRACE(s.what);
        // A new folder for each case lets all of them use the same file name.
        ScratchDir dir;
        const std::string path = dir.file("target_harian.txt");
        s.make(path, dir.path());
        gNotices.clear();
        std::string out = "lama";
        // A blocking open of a FIFO would never return here.
        EXPECT_EQ(platform::readFileChecked(path, out, 1 << 20), s.read);
        EXPECT_EQ(out, "lama") << "nothing is handed back";
        EXPECT_FALSE(platform::readFile(path, out));
        // The link to nowhere skips these checks: it is reported as missing, and an append through
        // such a link can create its target.
        if (s.read == platform::FileRead::NotRegular) {
            ASSERT_FALSE(gNotices.empty());
            EXPECT_NE(gNotices.front().find(path), std::string::npos) << "the notice names the file it skipped";
            // Appends refuse it too, without waiting for a reader.
            EXPECT_FALSE(platform::appendToFile(path, "baris\n"));
        }
    }
    platform::setFileNotice(nullptr);
}

TEST(Files, AFifoWithAWriterIsStillRefused) {
    ScratchDir dir;
    const std::string path = dir.file("denah.json");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A writer holds the FIFO open: a read would otherwise wait for its end.
    const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    // Linux opens a FIFO for reading and writing without another process at the far end; a
    // non-blocking open for writing alone would fail while nobody reads.
    ASSERT_GE(writer, 0);
    std::string out;
    EXPECT_EQ(platform::readFileChecked(path, out), platform::FileRead::NotRegular);
    EXPECT_FALSE(platform::appendToFile(path, "x"));
    ::close(writer);
}

TEST(Files, ReadOutcomesOfRegularFiles) {
    ScratchDir dir;
    const std::string path = dir.file("data.json");
    std::string out;
    EXPECT_EQ(platform::readFileChecked(path, out), platform::FileRead::Missing);
    ASSERT_TRUE(platform::atomicWriteFile(path, "0123456789"));
    // The file has 10 bytes: a limit of 9 is too small, while 10 is just enough.
    EXPECT_EQ(platform::readFileChecked(path, out, 9), platform::FileRead::TooLarge);
    EXPECT_EQ(platform::readFileChecked(path, out, 10), platform::FileRead::Ok);
    EXPECT_EQ(out, "0123456789");
    if (::geteuid() != 0) {  // root reads whatever the mode says
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        EXPECT_EQ(platform::readFileChecked(path, out), platform::FileRead::Unreadable);
        ::chmod(path.c_str(), 0600);
    }
}

// The names run .bad, .bad2, .bad3, so there is no .bad1. A file, a FIFO and a folder are moved in
// turn, and the checks at the end find each under its new name with its kind kept. An empty result
// means that nothing was moved.
TEST(Files, MoveAsideTakesTheFirstFreeNameAndKeepsEveryKind) {
    ScratchDir dir;
    const std::string path = dir.file("settings.json");
    EXPECT_EQ(platform::moveAside(path), "") << "nothing to move";
    ASSERT_TRUE(platform::atomicWriteFile(path, "rusak-1"));
    EXPECT_EQ(platform::moveAside(path), path + ".bad");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(platform::moveAside(path), path + ".bad2");
    // Creating the inner folder also creates one at path itself, so a folder with content is what
    // gets moved.
    ASSERT_TRUE(platform::ensureDir(path + "/isi"));
    EXPECT_EQ(platform::moveAside(path), path + ".bad3");
    EXPECT_EQ(platform::pathKind(path), platform::PathKind::Missing);
    EXPECT_EQ(slurp(path + ".bad"), "rusak-1") << "an earlier damaged copy is never replaced";
    EXPECT_EQ(platform::pathKind(path + ".bad2"), platform::PathKind::Other);
    EXPECT_EQ(platform::pathKind(path + ".bad3/isi"), platform::PathKind::Folder);
}
