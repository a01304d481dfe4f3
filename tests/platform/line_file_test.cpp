// Line files: lines of any length, a replacement that never shows until committed, a move that
// never replaces, and an append that repairs a line cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/line_file.h"
#include "support/temp_home.h"

namespace {

// Drains the file through LineReader. A false from next() alone does not say whether the file
// ended or a read broke off, so failed() is checked afterwards.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> out;
    platform::LineReader r(path);
    std::string line;
    while (r.next(line)) out.push_back(line);
    EXPECT_FALSE(r.failed());
    return out;
}

// The result of readFile is not looked at here; a failed read shows up in the caller's comparison,
// which always expects some bytes.
std::string contents(const std::string& path) {
    std::string bytes;
    platform::readFile(path, bytes);
    return bytes;
}

class LineFile : public ::testing::Test {
protected:
    std::string path(const char* name) const { return home.root() + "/" + name; }
    // GoogleTest builds a new fixture object for every test, so each test gets its own home and
    // can reuse short names such as "f".
    TempHome home;
};

TEST_F(LineFile, ReadsLongLinesAndALastLineWithoutLineFeed) {
    // 3 * 1024 * 1024 is 3,145,728 characters in a single line.
    const std::string longLine(3 * 1024 * 1024, 'a');
    ASSERT_TRUE(platform::atomicWriteFile(path("f"), longLine + "\n\nakhir"));
    // Two line feeds make three lines: the empty one in the middle is kept, and "akhir" is
    // returned although no line feed ends it.
    EXPECT_EQ(linesOf(path("f")), (std::vector<std::string>{longLine, "", "akhir"}));

    EXPECT_FALSE(platform::LineReader(path("tidak-ada")).isOpen());
    // On Linux a plain open for reading can succeed on a folder, so the reader has to turn it down
    // itself.
    ASSERT_TRUE(std::filesystem::create_directory(path("folder")));
    EXPECT_FALSE(platform::LineReader(path("folder")).isOpen());
}

TEST_F(LineFile, AReplacementShowsOnlyOnceCommitted) {
    ASSERT_TRUE(platform::atomicWriteFile(path("f"), "lama\n"));
    {
        // The inner block ends the writer's life before the checks below, so they see what its
        // destructor leaves behind.
        platform::AtomicFileWriter w(path("f"));
        ASSERT_TRUE(w.write("baru\n"));
        EXPECT_EQ(contents(path("f")), "lama\n");
    }  // dropped without commit
    EXPECT_EQ(contents(path("f")), "lama\n");
    EXPECT_FALSE(platform::fileExists(path("f.tmp")));

    platform::AtomicFileWriter w(path("f"));
    ASSERT_TRUE(w.write(std::string(100000, 'x')));
    ASSERT_TRUE(w.write("\n"));
    ASSERT_TRUE(w.commit());
    // 100000 bytes from the first write plus one line feed from the second.
    EXPECT_EQ(contents(path("f")).size(), 100001u);
    EXPECT_FALSE(platform::fileExists(path("f.tmp")));

    // A folder it cannot write into: the writer fails and the target is not created.
    platform::AtomicFileWriter nowhere(path("tidak-ada/f"));
    EXPECT_FALSE(nowhere.write("x"));
    EXPECT_FALSE(nowhere.commit());
}

TEST_F(LineFile, AMoveNeverReplacesAFile) {
    ASSERT_TRUE(platform::atomicWriteFile(path("a"), "a\n"));
    ASSERT_TRUE(platform::atomicWriteFile(path("b"), "b\n"));
    // Both names exist, so the move is refused and each file keeps its own content.
    EXPECT_FALSE(platform::moveFileNoReplace(path("a"), path("b")));
    EXPECT_EQ(contents(path("b")), "b\n");
    EXPECT_EQ(contents(path("a")), "a\n");
    EXPECT_FALSE(platform::moveFileNoReplace(path("tidak-ada"), path("c")));
    // Frees the name "b", which is what lets the same move succeed below.
    ASSERT_TRUE(platform::removeFileSynced(path("b")));
    EXPECT_TRUE(platform::removeFileSynced(path("b"))) << "already gone is no error";
    EXPECT_TRUE(platform::moveFileNoReplace(path("a"), path("b")));
    EXPECT_EQ(contents(path("b")), "a\n");
    EXPECT_FALSE(platform::fileExists(path("a")));
}

TEST_F(LineFile, AnAppendNeverFusesWithALineCutShort) {
    ASSERT_TRUE(platform::appendLine(path("f"), "satu"));
    ASSERT_TRUE(platform::appendToFile(path("f"), "dua-terpot"));
    // The file ends in "dua-terpot" with no line feed at this point. appendLine has to end that
    // line first, or the result would hold "dua-terpottiga".
    ASSERT_TRUE(platform::appendLine(path("f"), "tiga"));
    EXPECT_EQ(contents(path("f")), "satu\ndua-terpot\ntiga\n");
}

} // namespace
