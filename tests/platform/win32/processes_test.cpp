// The process list, this process's memory and the graphics probe on Windows.
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/graphics_probe.h"
#include "platform/program_file.h"
#include "platform/win32/wide_path.h"
#include "support/wine_check.h"

namespace {

TEST(Win32Processes, TheListHoldsThisTestProgramByItsFileName) {
    // The path goes through the wide form so that the file name is split off as Unicode, then
    // returns to UTF-8 to be compared with the list.
    const std::string self =
        platform::win32::utf8Path(std::filesystem::path(platform::win32::widePath(platform::ownProgramPath()))
                                      .filename()
                                      .wstring());
    const auto names = platform::runningProcessNames();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), self), names.end()) << self;
    for (const std::string& n : names) EXPECT_EQ(n.find_first_of("/\\"), std::string::npos) << n;
}

TEST(Win32Processes, ResidentMemoryGrowsWithTouchedPages) {
    const long before = platform::residentKilobytes();
    ASSERT_GT(before, 0);
    // 64 MiB is 65536 KiB, but only half of that growth is asked for below, which leaves room for
    // other pages of the process to leave memory between the two readings.
    std::vector<char> block(64 * 1024 * 1024, 1);  // written, so every page is in RAM
    const long after = platform::residentKilobytes();
    EXPECT_GE(after, before + 32 * 1024) << "64 MiB written: " << before << " -> " << after;
    // Reading the block after the second measurement keeps it in use until then.
    EXPECT_EQ(block[block.size() / 2], 1);
}

TEST(Win32GraphicsProbe, ReportsADirect3D11AdapterOrNothing) {
    const platform::AcceleratedRendererInfo info = platform::probeAcceleratedRenderer();
    std::cout << "accelerated: " << info.available << " renderer: '" << info.rendererName << "' adapter: '"
              << info.glRenderer << "'" << (runningUnderWine() ? " (under Wine)" : "") << "\n";
    // The names follow the flag: both are filled when an adapter is reported and both are empty
    // otherwise.
    if (info.available) {
        EXPECT_EQ(info.rendererName, "direct3d11");
        EXPECT_FALSE(info.glRenderer.empty()) << "the adapter's description";
        // Windows' software adapter also answers to Direct3D 11, but it must not count as
        // acceleration.
        EXPECT_EQ(info.glRenderer.find("Microsoft Basic Render"), std::string::npos);
    } else {
        EXPECT_TRUE(info.rendererName.empty());
        EXPECT_TRUE(info.glRenderer.empty());
    }
    // Wine's desktop is never a Remote Desktop session.
    if (runningUnderWine()) {
        EXPECT_FALSE(platform::remoteSessionActive());
    }
}

} // namespace
