#include "app/sounds.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
int16_t sampleAt(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<int16_t>(le16(b, 44 + 2 * i));
}
std::string text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data()) + at, n);
}

// Sample counts as the tone lengths give them, computed in double.
uint32_t samplesOf(const std::vector<Tone>& tones) {
    uint32_t total = 0;
    for (const Tone& t : tones) total += std::max(1, static_cast<int>(t.seconds * 22050.0));
    return total;
}

// While muted nothing is built or played. The images are built once per process, so the
// check runs in a fresh process of its own, whatever ran before it here.
TEST(Sounds, MutedBuildsAndPlaysNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EXIT(
        {
            for (int kind = -1; kind <= 9; ++kind) playSound(kind, true);
            if (soundImagesBuilt()) std::_Exit(1);
            if (soundsStarted() != 0 || lastSoundKind() != -1) std::_Exit(2);
            // The PIN error beep ignores the mute switch, and still builds no chime.
            playErrorBeep();
            playErrorBeep();
            if (errorBeepCount() != 2) std::_Exit(3);
            if (soundImagesBuilt()) std::_Exit(4);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // In this process too, whatever played before: muted calls change no count.
    const uint64_t started = soundsStarted();
    const int last = lastSoundKind();
    const uint64_t beeps = errorBeepCount();
    for (int kind = -1; kind <= 9; ++kind) playSound(kind, true);
    playErrorBeep();
    EXPECT_EQ(soundsStarted(), started);
    EXPECT_EQ(lastSoundKind(), last);
    EXPECT_EQ(errorBeepCount(), beeps + 1);
}

TEST(Sounds, UnknownKindsPlayTheSuccessChimeAndTheLastSoundWins) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const uint64_t started = soundsStarted();
    playSound(SoundError, false);
    EXPECT_EQ(lastSoundKind(), SoundError);
    EXPECT_TRUE(soundImagesBuilt());
    playSound(9, false);
    EXPECT_EQ(lastSoundKind(), SoundSuccess);
    playSound(-3, false);
    EXPECT_EQ(lastSoundKind(), SoundSuccess);
    playSound(SoundAlert, false);
    EXPECT_EQ(lastSoundKind(), SoundAlert);
    EXPECT_EQ(soundsStarted(), started + 4);
    EXPECT_EQ(&soundTones(9), &soundTones(0));
}

TEST(ToneWav, HeaderAndLengthOfEveryKind) {
    // Sample counts worked out by hand for two kinds: 1984 + 2866 and 1543 * 3 + 4410.
    EXPECT_EQ(samplesOf(soundTones(SoundSuccess)), 4850u);
    EXPECT_EQ(samplesOf(soundTones(SoundCelebration)), 9039u);
    for (int kind = 0; kind < kSoundKindCount; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> w = makeToneWav(soundTones(kind));
        const uint32_t data = 2 * samplesOf(soundTones(kind));
        ASSERT_EQ(w.size(), 44u + data);
        EXPECT_EQ(text(w, 0, 4), "RIFF");
        EXPECT_EQ(le32(w, 4), data + 36);
        EXPECT_EQ(text(w, 8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(w, 16), 16u);
        EXPECT_EQ(le16(w, 20), 1u);
        EXPECT_EQ(le16(w, 22), 1u);
        EXPECT_EQ(le32(w, 24), 22050u);
        EXPECT_EQ(le32(w, 28), 44100u);
        EXPECT_EQ(le16(w, 32), 2u);
        EXPECT_EQ(le16(w, 34), 16u);
        EXPECT_EQ(text(w, 36, 4), "data");
        EXPECT_EQ(le32(w, 40), data);
        int peak = 0;
        for (size_t i = 0; i < data / 2; ++i) peak = std::max(peak, std::abs(int{sampleAt(w, i)}));
        EXPECT_LE(peak, static_cast<int>(0.32 * 32767));
        EXPECT_GT(peak, 5000);
    }
    // The largest, the celebration, is about 18 KB.
    EXPECT_EQ(makeToneWav(soundTones(SoundCelebration)).size(), 44u + 18078u);
}

TEST(ToneWav, SamplesFollowTheEnvelope) {
    std::vector<uint8_t> w = makeToneWav(soundTones(SoundSuccess));
    EXPECT_EQ(sampleAt(w, 0), 0);
    EXPECT_EQ(sampleAt(w, 100), -3761);  // still rising (4.5 ms); truncated toward zero
    EXPECT_EQ(sampleAt(w, 300), 8875);
    EXPECT_EQ(sampleAt(w, 1984), 0);     // the second tone starts its phase again
    EXPECT_EQ(sampleAt(w, 1984 + 1000), -6544);
    EXPECT_EQ(sampleAt(makeToneWav(soundTones(SoundError)), 77), 2797);

    // The rental warning's pause is silence of 0.06 s.
    std::vector<uint8_t> warn = makeToneWav(soundTones(SoundRentalWarning));
    for (size_t i = 1764; i < 1764 + 1323; ++i) ASSERT_EQ(sampleAt(warn, i), 0) << i;
    EXPECT_NE(sampleAt(warn, 1764 + 1323 + 100), 0);
}

TEST(ToneWav, TinyAndEmptyToneLists) {
    std::vector<uint8_t> one = makeToneWav({{1000, 0.00004}});
    EXPECT_EQ(le32(one, 40), 2u);
    EXPECT_EQ(one.size(), 46u);
    std::vector<uint8_t> none = makeToneWav({});
    EXPECT_EQ(none.size(), 44u);
    EXPECT_EQ(le32(none, 4), 36u);
    // The error beep is a sound of its own.
    std::vector<uint8_t> beep = makeToneWav(errorBeepTones());
    EXPECT_NE(beep, makeToneWav(soundTones(SoundError)));
    EXPECT_GT(beep.size(), 44u + 2 * 2205u);
}

} // namespace
