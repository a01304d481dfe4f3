// Sounds through SDL's audio queue. One output device is opened on the first sound and kept
// until the program is quiet after the last sound ended (SDL's audio thread plays silence,
// waking every buffer, as long as a device is open); a new sound clears the queue, which
// stops the previous one.
#include "platform/audio.h"

#include <cstdint>
#include <mutex>

#include <SDL.h>

namespace platform {
namespace {

struct AudioState {
    std::mutex mutex;
    bool subsystemUp = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec deviceSpec{};
    uint64_t playingUntil = 0;  // SDL ticks (ms) by which the last sound has surely ended
};

AudioState& audio() {
    // Never destroyed: SDL's audio thread may still read the device at exit.
    static AudioState* state = new AudioState;
    return *state;
}

bool sameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

// Opens (or reopens for another format) the output device. A failure leaves the audio
// subsystem shut, so a device that turns up later is found on a later sound.
bool ensureDevice(AudioState& s, const SDL_AudioSpec& format) {
    if (s.device != 0 && !sameFormat(s.deviceSpec, format)) {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    if (s.device != 0) return true;
    if (!s.subsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        s.subsystemUp = true;
    }
    SDL_AudioSpec want = format;
    want.samples = 512;  // about 23 ms at 22050 Hz: short sounds start promptly
    want.callback = nullptr;
    want.userdata = nullptr;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants behind the queue.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.subsystemUp = false;
        return false;
    }
    s.deviceSpec = want;
    return true;
}

} // namespace

bool playWavFromMemory(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return false;
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &format, &samples, &length) == nullptr) return false;

    AudioState& s = audio();
    std::lock_guard<std::mutex> lock(s.mutex);
    bool ok = ensureDevice(s, format);
    if (ok) {
        SDL_ClearQueuedAudio(s.device);
        ok = SDL_QueueAudio(s.device, samples, length) == 0;
        SDL_PauseAudioDevice(s.device, 0);
        // Its length, plus the device's buffers and some slack.
        const uint64_t bytesPerSecond = static_cast<uint64_t>(format.freq) * format.channels *
                                        (SDL_AUDIO_BITSIZE(format.format) / 8);
        const uint64_t ms = bytesPerSecond > 0 ? uint64_t(length) * 1000 / bytesPerSecond : 0;
        s.playingUntil = SDL_GetTicks64() + ms + 500;
    }
    SDL_FreeWAV(samples);
    return ok;
}

void stopSound() {
    AudioState& s = audio();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.device != 0) SDL_ClearQueuedAudio(s.device);
}

void releaseIdleAudio() {
    AudioState& s = audio();
    std::unique_lock<std::mutex> lock(s.mutex, std::try_to_lock);
    if (!lock.owns_lock() || s.device == 0 || SDL_GetTicks64() < s.playingUntil) return;
    if (SDL_GetQueuedAudioSize(s.device) != 0) return;
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
}

size_t pendingSoundBytes() {
    AudioState& s = audio();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.device != 0 ? SDL_GetQueuedAudioSize(s.device) : 0;
}

} // namespace platform
