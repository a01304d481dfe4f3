/*
 * Turns short lists of tones into WAV images in memory and hands them to the platform's audio
 * player. A sound request passes the mute check, is mapped to a valid kind, picks its image from a
 * set built once, and updates the counters before playback starts. The error beep follows its own
 * path, with its own image and counter and no mute check. Images are synthesised lazily and then
 * reused, so only the first request pays for the sine calculations.
 */
#include "app/sounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/audio.h"

namespace {

constexpr int kSampleRate = 22050;

// Indexed by SoundKind, so the rows must stay in the enum's order. A frequency of 0 makes a gap:
// the last row plays 0.08 s, rests 0.06 s, then goes on.
const std::vector<Tone> kTones[kSoundKindCount] = {
    {{1046.5, 0.09}, {1318.5, 0.13}},
    {{659.25, 0.11}, {523.25, 0.15}},
    {{783.99, 0.10}, {987.77, 0.10}, {1174.66, 0.18}},
    {{1046.5, 0.07}, {1318.5, 0.07}, {1568, 0.07}, {2093, 0.20}},
    {{880, 0.09}, {1108.7, 0.09}, {1318.5, 0.16}},
    {{1318.5, 0.06}, {1567.9, 0.06}, {1318.5, 0.12}},
    {{1567.9, 0.05}, {2093, 0.09}},
    {{987.77, 0.08}, {0, 0.06}, {987.77, 0.08}, {783.99, 0.16}},
};

// A low falling pair, so a refused PIN is told apart from the error toast's chime.
const std::vector<Tone> kErrorBeepTones = {{440.0, 0.10}, {330.0, 0.16}};

std::atomic<uint64_t> beepCount{0};
std::atomic<uint64_t> startedCount{0};
std::atomic<int> lastKind{-1};
std::atomic<bool> imagesBuilt{false};

// Built on the first unmuted sound and kept for the life of the process: playback copies
// from them while the UI goes on.
const std::vector<uint8_t>* kindImages() {
    static const std::vector<uint8_t>* built = [] {
        auto* images = new std::vector<uint8_t>[kSoundKindCount];
        for (int k = 0; k < kSoundKindCount; ++k) images[k] = makeToneWav(kTones[k]);
        imagesBuilt.store(true);
        return images;
    }();
    return built;
}

// Kept apart from kindImages(), so a beep neither builds the eight kinds nor sets imagesBuilt.
const std::vector<uint8_t>& errorBeepImage() {
    static const auto* built = new std::vector<uint8_t>(makeToneWav(kErrorBeepTones));
    return *built;
}

// Low byte first, as WAV requires; the caller must have sized the buffer already.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

void putText(std::vector<uint8_t>& out, size_t at, const char* text) {
    for (size_t i = 0; text[i] != '\0'; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

} // namespace

const std::vector<Tone>& soundTones(int kind) {
    return kTones[(kind >= 0 && kind < kSoundKindCount) ? kind : 0];
}

const std::vector<Tone>& errorBeepTones() { return kErrorBeepTones; }

std::vector<uint8_t> makeToneWav(const std::vector<Tone>& tones) {
    std::vector<int16_t> samples;
    for (const Tone& tone : tones) {
        // The fraction is dropped: 0.09 s gives 1984 samples from 1984.5. At least one sample
        // keeps n from being zero.
        int n = std::max(1, static_cast<int>(tone.seconds * kSampleRate));
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            double fade = std::max(0.0, 1.0 - static_cast<double>(i) / n);
            // Time restarts at 0 for each tone, so every tone begins at zero amplitude and joins
            // the faded end of the previous one without a jump.
            double rise = std::min(1.0, t / 0.012);
            double wave = std::sin(2.0 * std::numbers::pi * tone.frequency * t);
            // The peak is about 10485, well inside the 16-bit range.
            samples.push_back(static_cast<int16_t>(fade * rise * wave * 0.32 * 32767.0));
        }
    }
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + dataSize);
    putText(out, 0, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + dataSize - 8.
    put32(out, 4, dataSize + 36);
    putText(out, 8, "WAVEfmt ");
    put32(out, 16, 16);
    put16(out, 20, 1);                 // PCM
    put16(out, 22, 1);                 // mono
    put32(out, 24, kSampleRate);
    put32(out, 28, kSampleRate * 2);   // bytes per second
    put16(out, 32, 2);                 // block alignment
    put16(out, 34, 16);                // bits per sample
    putText(out, 36, "data");
    put32(out, 40, dataSize);
    for (size_t i = 0; i < samples.size(); ++i)
        put16(out, 44 + 2 * i, static_cast<uint16_t>(samples[i]));
    return out;
}

void playSound(int kind, bool muted) {
    if (muted) return;
    // Replaced before the counters are updated, so lastKind holds the kind really played.
    if (kind < 0 || kind >= kSoundKindCount) kind = SoundSuccess;
    const std::vector<uint8_t>& wav = kindImages()[kind];
    startedCount.fetch_add(1);
    lastKind.store(kind);
    platform::playWavFromMemory(wav.data(), wav.size());
}

void playErrorBeep() {
    const std::vector<uint8_t>& wav = errorBeepImage();
    beepCount.fetch_add(1);
    platform::playWavFromMemory(wav.data(), wav.size());
}

uint64_t errorBeepCount() { return beepCount.load(); }
uint64_t soundsStarted() { return startedCount.load(); }
int lastSoundKind() { return lastKind.load(); }
bool soundImagesBuilt() { return imagesBuilt.load(); }
