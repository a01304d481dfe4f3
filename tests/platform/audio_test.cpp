#include "platform/audio.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A silent 16-bit mono 22050 Hz WAV image of `samples` samples.
std::vector<uint8_t> silentWav(uint32_t samples) {
    const uint32_t data = samples * 2;
    std::vector<uint8_t> w(44 + data, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(w.data(), "RIFF", 4);
    put(4, data + 36, 4);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, 22050, 4);
    put(28, 44100, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(w.data() + 36, "data", 4);
    put(40, data, 4);
    return w;
}

// The device is kept for the life of the process, so the no-device case comes first (ctest
// also runs every test in a process of its own).
TEST(Audio, NoDeviceIsSilenceAndADeviceFoundLaterPlays) {
    std::vector<uint8_t> wav = silentWav(2205);
    setenv("SDL_AUDIODRIVER", "rilo-no-such-driver", 1);
    EXPECT_FALSE(platform::playWavFromMemory(wav.data(), wav.size()));
    EXPECT_EQ(platform::pendingSoundBytes(), 0u);
    platform::stopSound();  // harmless without a device

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(platform::playWavFromMemory(wav.data(), wav.size()));
}

TEST(Audio, ANewSoundStopsThePreviousOne) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<uint8_t> longWav = silentWav(22050 * 5);  // 5 s
    std::vector<uint8_t> shortWav = silentWav(441);       // 20 ms
    ASSERT_TRUE(platform::playWavFromMemory(longWav.data(), longWav.size()));
    size_t pending = platform::pendingSoundBytes();
    EXPECT_GT(pending, 22050u * 2u);  // seconds of it still wait
    EXPECT_LE(pending, longWav.size() - 44);

    longWav.assign(longWav.size(), 0xAB);  // the caller's bytes were copied
    ASSERT_TRUE(platform::playWavFromMemory(shortWav.data(), shortWav.size()));
    EXPECT_LE(platform::pendingSoundBytes(), shortWav.size() - 44);

    ASSERT_TRUE(platform::playWavFromMemory(silentWav(22050).data(), 44 + 44100));
    platform::stopSound();
    EXPECT_EQ(platform::pendingSoundBytes(), 0u);
}

TEST(Audio, BytesThatAreNotAWavPlayNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<uint8_t> wav = silentWav(100);
    const std::string junk = "this is not a sound at all, just words";
    EXPECT_FALSE(platform::playWavFromMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
    EXPECT_FALSE(platform::playWavFromMemory(wav.data(), 20));  // cut inside the header
    EXPECT_FALSE(platform::playWavFromMemory(nullptr, 0));
}

} // namespace
