// User files and line files on the Windows file API: what differs from a POSIX system
// (devices by name, read-only files, files held open by another handle).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/line_file.h"
#include "platform/user_file.h"
#include "platform/win32/wide_path.h"
#include "support/temp_home.h"

namespace {

using platform::UserFileRead;
using platform::win32::widePath;

std::string contents(const std::string& path) {
    std::string bytes;
    platform::readFile(path, bytes);
    return bytes;
}

TEST(Win32UserFile, WritesInPlaceAndNeverRemovesWhatItCouldNotOpen) {
    ScratchDir dir("rilo-user");
    const std::string file = dir.file("laporan.csv");
    ASSERT_TRUE(platform::writeUserFile(file, std::string(1000, 'o')));
    ASSERT_TRUE(platform::writeUserFile(file, "baru"));
    EXPECT_EQ(contents(file), "baru");
    ASSERT_TRUE(platform::writeUserFile(file, ""));
    EXPECT_EQ(platform::fileSize(file), 0);

    EXPECT_FALSE(platform::writeUserFile(dir.file("tidak-ada/a.csv"), "x"));
    EXPECT_FALSE(platform::writeUserFile(dir.path(), "x"));

    // Another program holds the file without sharing it: the write fails, and the file it
    // could not open is neither removed nor changed.
    const std::string held = dir.file("dipegang.csv");
    ASSERT_TRUE(platform::writeUserFile(held, "lama"));
    HANDLE other = CreateFileW(widePath(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::writeUserFile(held, "baru"));
    CloseHandle(other);
    EXPECT_EQ(contents(held), "lama");
}

TEST(Win32UserFile, ReadsOnlyDiskFilesWithinTheLimit) {
    ScratchDir dir("rilo-user-read");
    const std::string file = dir.file("foto.png");
    std::string out = "tetap";
    struct Case {
        const char* what;
        std::string path;
        UserFileRead result;
    };
    platform::atomicWriteFile(dir.file("kosong.png"), "");
    platform::atomicWriteFile(dir.file("besar.png"), "0123456789A");
    const Case refused[] = {
        {"missing", dir.file("tidak-ada.png"), UserFileRead::OpenFailed},
        {"a folder", dir.path(), UserFileRead::OpenFailed},
        {"the NUL device", "NUL", UserFileRead::OpenFailed},
        {"empty", dir.file("kosong.png"), UserFileRead::Empty},
        {"one byte over", dir.file("besar.png"), UserFileRead::TooLarge},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(platform::readUserFile(c.path, 10, out), c.result) << c.what;
        EXPECT_EQ(out, "tetap") << c.what;
    }
    platform::atomicWriteFile(file, "0123456789");
    ASSERT_EQ(platform::readUserFile(file, 10, out), UserFileRead::Ok);
    EXPECT_EQ(out, "0123456789");

    // Another program holding the file without sharing it: refused, not hung.
    HANDLE held = CreateFileW(widePath(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::readUserFile(file, 10, out), UserFileRead::OpenFailed);
    CloseHandle(held);
}

TEST(Win32LineFile, AReplacementWhileAReaderIsOpenLosesNothing) {
    ScratchDir dir("rilo-lines");
    const std::string file = dir.file("antrian.jsonl");
    ASSERT_TRUE(platform::atomicWriteFile(file, "satu\ndua\n"));
    std::string line;
    {
        platform::LineReader reader(file);
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(line, "satu");
        // Windows may refuse to rename over a file that is open (Wine and older systems
        // do); either the new file is whole in place or the old one is untouched.
        bool replaced = false;
        {
            platform::AtomicFileWriter writer(file);
            ASSERT_TRUE(writer.write("baru\n"));
            replaced = writer.commit();
        }
        EXPECT_EQ(contents(file), replaced ? "baru\n" : "satu\ndua\n");
        EXPECT_FALSE(platform::fileExists(file + ".tmp"));
        ASSERT_TRUE(reader.next(line)) << "the reader goes on with the file it opened";
        EXPECT_EQ(line, "dua");
        EXPECT_FALSE(reader.next(line));
        EXPECT_FALSE(reader.failed());
    }
    platform::AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.write("ketiga\n"));
    ASSERT_TRUE(writer.commit()) << "once the reader is closed";
    EXPECT_EQ(contents(file), "ketiga\n");

    EXPECT_FALSE(platform::appendLine(dir.path(), "x")) << "a folder takes no lines";
    EXPECT_FALSE(platform::LineReader("NUL").isOpen()) << "a device is not a file of lines";
}

TEST(Win32LineFile, EveryDiskChangeOfACommitPassesTheStepHook) {
    ScratchDir dir("rilo-steps");
    static int steps = 0;
    steps = 0;
    platform::setLineFileStepHookForTests([] { ++steps; });
    platform::AtomicFileWriter writer(dir.file("f"));
    ASSERT_TRUE(writer.write("a\n"));
    ASSERT_TRUE(writer.commit());
    const int commitSteps = steps;
    ASSERT_TRUE(platform::removeFileSynced(dir.file("f")));
    platform::setLineFileStepHookForTests(nullptr);
    EXPECT_GE(commitSteps, 3) << "write, flush and rename";
    EXPECT_GT(steps, commitSteps) << "the removal";
}

} // namespace
