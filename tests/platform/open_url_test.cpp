/*
 * Runs the URL and file opening calls against a small shell script that records its arguments, so
 * no browser starts. Each test installs the script first, calls openUrl or openFile, and then
 * polls the record file, because the script runs in a process of its own and may finish after the
 * call has returned.
 */
#include "platform/open_url.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_home.h"

namespace {

// A stand-in opener that appends "<argument count>|<argument>" to a file.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = dir + "/record.txt";
        std::string opener = dir + "/opener";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
        // The script is started as a program, so it needs the execute bit.
        ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
        platform::setOpenerForTests(opener);
    }
    // The opener setting is not part of the fixture and would outlast it, still naming a script in
    // this test's scratch folder.
    void TearDown() override {
        platform::setOpenerForTests("");
    }

    // The recorded lines once `count` of them are there (20 s at most).
    std::vector<std::string> waitForLines(size_t count) {
        std::vector<std::string> lines;
        for (int i = 0; i < 2000; ++i) {
            lines.clear();
            std::ifstream in(record);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }
    // Must stay above dir: members are initialised in declaration order, and dir takes its path
    // from scratch.
    ScratchDir scratch{"rilo-open"};
    const std::string dir = scratch.path();
    std::string record;
};

TEST_F(OpenUrlTest, OnlyWebAddressesAndOurFilesReachTheOpener) {
    const char* refused[] = {
        "",
        "https://",
        "ftp://example.com/file",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "--help",
        "https://example.com/a b",
        "https://example.com/\nsecond",
        "https://example.com/\x7F",
        " https://example.com/",
    };
    for (const char* url : refused) EXPECT_FALSE(platform::openUrl(url)) << url;
    EXPECT_FALSE(platform::openFile("relative.pdf"));
    EXPECT_FALSE(platform::openFile(dir + "/missing.pdf"));
    EXPECT_FALSE(platform::openFile(dir));  // a folder

    // The scheme is matched without regard to case. The third address is full of shell syntax and
    // must arrive unchanged as one argument.
    const std::string accepted[] = {
        "https://wa.me/?text=Ringkasan%20hari%20ini",
        "HTTP://127.0.0.1:8080/x",
        "https://example.com/?a=1&b=$(touch${IFS}" + dir + "/pwned);c='d'|e`id`>f",
    };
    // A space is refused in a web address but is valid in a file name, so the path must reach the
    // opener whole.
    std::string page = dir + "/cetak QR.html";
    std::ofstream(page) << "<html></html>";
    for (const std::string& url : accepted) EXPECT_TRUE(platform::openUrl(url)) << url;
    EXPECT_TRUE(platform::openFile(page));

    auto lines = waitForLines(4);
    // Exactly four lines: three addresses and one page, with none from the refused calls above.
    ASSERT_EQ(lines.size(), 4u);
    // The openers run side by side and may write in any order, so both lists are sorted before
    // they are compared.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {"1|" + accepted[0], "1|" + accepted[1], "1|" + accepted[2],
                                         "1|" + page};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    struct stat st{};
    // Had a shell expanded the address, ${IFS} would have become a blank and touch would have
    // created this file.
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0) << "the address went through a shell";
}

TEST_F(OpenUrlTest, MissingOpenerIsFalse) {
    platform::setOpenerForTests(dir + "/no-such-opener");
    // The address itself is acceptable, so the false comes from the opener that could not be
    // started.
    EXPECT_FALSE(platform::openUrl("https://example.com/"));
}

} // namespace
