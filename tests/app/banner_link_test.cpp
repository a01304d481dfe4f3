// The announcement banner's link opens only web addresses, through the desktop opener
// started without a shell.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/open_url.h"
#include "support/headless_app.h"

namespace {

// Gives an empty list when the file cannot be opened, so the polling below may call it before the
// opener has written anything.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(BannerLink, OnlyWebAddressesReachTheOpener) {
    HeadlessApp h({.demo = true});
    const std::string dir = h.home().root() + "/opener";
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/record.txt";
    const std::string opener = dir + "/opener";
    // Records its arguments one per line; a shell would have run the "; touch" part.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
    // A newly written file has no execute bit, and without it the script could not be started.
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    platform::setOpenerForTests(opener);

    const std::string marker = dir + "/ran";
    // "httpx" begins with "http", so a check of those four letters alone would let it through.
    const std::wstring refused[] = {L"ftp://example.invalid/promo", L"/etc/passwd", L"file:///etc/passwd",
                                    L"javascript:alert(1)", L"httpx://example.invalid", L""};
    for (const std::wstring& link : refused) {
        h->session.bannerLink = link;
        h->openBannerLink();
    }
    // Upper-case letters must neither get the link refused nor be changed on the way, and "&" must
    // stay inside the one argument.
    h->session.bannerLink = L"HTTPS://EXAMPLE.invalid/Promo?a=1&b=2";
    h->openBannerLink();
    h->session.bannerLink = L"http://example.invalid/x;touch " + toWide(marker);
    h->openBannerLink();

    std::vector<std::string> lines;
    // The opener writes in its own time, so this polls for up to 500 × 20 ms = 10 s.
    for (int i = 0; i < 500 && lines.size() < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = readLines(record);
    }
    // Leaves time for a wrongly opened link to add its line before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lines = readLines(record);
    // Reset before the ASSERT, which returns from the test when it fails.
    platform::setOpenerForTests("");
    ASSERT_EQ(lines.size(), 1u) << "only the https link is opened (an address with a space is refused)";
    EXPECT_EQ(lines[0], "HTTPS://EXAMPLE.invalid/Promo?a=1&b=2");
    EXPECT_FALSE(std::filesystem::exists(marker));
}
