// Writing and reading the files a user picked, on the real file system.
#include "platform/user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/ipp_peers.h"

namespace {

using platform::UserFileRead;
using testpeers::readWholeFile;
using testpeers::ScratchDir;
using testpeers::writeWholeFile;

TEST(UserFile, WriteReplacesTheWholeFile) {
    ScratchDir dir;
    const std::string file = dir.file("a.txt");
    // Much longer than the new text, so any old bytes left after "new" would show.
    writeWholeFile(file, std::string(1000, 'o'));
    ASSERT_TRUE(platform::writeUserFile(file, "new"));
    EXPECT_EQ(readWholeFile(file), "new");
    ASSERT_TRUE(platform::writeUserFile(file, ""));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(UserFile, WriteFailuresReturnFalse) {
    ScratchDir dir;
    // Missing parent folders are not created.
    EXPECT_FALSE(platform::writeUserFile(dir.file("missing/a.txt"), "x"));
    EXPECT_FALSE(platform::writeUserFile(dir.path(), "x"));
    // This device can be opened, but every write reports a full disk, so the error has to be
    // noticed after opening.
    EXPECT_FALSE(platform::writeUserFile("/dev/full", "x"));
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    // Still a character device: the failed write did not put an ordinary file in its place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A FIFO nobody reads would block the UI thread forever; it fails at once instead.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(platform::writeUserFile(fifo, "x"));
}

TEST(UserFile, ReadChecksSizeBeforeReading) {
    ScratchDir dir;
    const std::string file = dir.file("p.png");
    // Stays the same through each failed read below; only a successful one may change it.
    std::string out = "kept";
    EXPECT_EQ(platform::readUserFile(dir.file("none"), 10, out), UserFileRead::OpenFailed);
    EXPECT_EQ(platform::readUserFile(dir.path(), 10, out), UserFileRead::OpenFailed);
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO without a writer can block, so this must be refused and not waited on.
    EXPECT_EQ(platform::readUserFile(fifo, 10, out), UserFileRead::OpenFailed);
    writeWholeFile(file, "");
    EXPECT_EQ(platform::readUserFile(file, 10, out), UserFileRead::Empty);
    // Eleven bytes against a limit of 10. The exact ten further down are accepted, so the limit is
    // inclusive.
    writeWholeFile(file, "0123456789A");
    EXPECT_EQ(platform::readUserFile(file, 10, out), UserFileRead::TooLarge);
    EXPECT_EQ(out, "kept");
    writeWholeFile(file, "0123456789");
    ASSERT_EQ(platform::readUserFile(file, 10, out), UserFileRead::Ok);
    EXPECT_EQ(out, "0123456789");
    if (::geteuid() != 0) {  // root reads anything
        ::chmod(file.c_str(), 0);
        EXPECT_EQ(platform::readUserFile(file, 10, out), UserFileRead::OpenFailed);
    }
}

} // namespace
