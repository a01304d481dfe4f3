// Sounds through the Windows multimedia wave-out API. A PCM WAV image is checked, copied and
// written to the default output device as one block; a new sound resets the device, which
// stops the previous one. Without an output device nothing plays and nothing fails.
#include "platform/audio.h"

#include <windows.h>

#include <mmsystem.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Wav {
    WAVEFORMATEX format{};
    const uint8_t* samples = nullptr;
    size_t size = 0;
};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// RIFF/WAVE with a PCM "fmt " chunk and a "data" chunk; chunks of other kinds are skipped.
bool parseWav(const uint8_t* data, size_t size, Wav& out) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        const size_t length = le32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) return false;
            const uint16_t tag = le16(data + body);
            if (tag != WAVE_FORMAT_PCM) return false;
            out.format.wFormatTag = WAVE_FORMAT_PCM;
            out.format.nChannels = le16(data + body + 2);
            out.format.nSamplesPerSec = le32(data + body + 4);
            out.format.wBitsPerSample = le16(data + body + 14);
            if (out.format.nChannels == 0 || out.format.nChannels > 8 || out.format.nSamplesPerSec == 0 ||
                (out.format.wBitsPerSample != 8 && out.format.wBitsPerSample != 16 &&
                 out.format.wBitsPerSample != 24 && out.format.wBitsPerSample != 32))
                return false;
            out.format.nBlockAlign = static_cast<WORD>(out.format.nChannels * out.format.wBitsPerSample / 8);
            out.format.nAvgBytesPerSec = out.format.nSamplesPerSec * out.format.nBlockAlign;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            // A writer that never came back to fill in the length leaves it too large.
            size_t n = length <= available ? length : available;
            n -= n % out.format.nBlockAlign;
            if (n == 0) return false;
            out.samples = data + body;
            out.size = n;
            return true;
        }
        if (length > available) return false;
        at = body + length + (length & 1);
    }
    return false;
}

struct Player {
    std::mutex mutex;
    HWAVEOUT device = nullptr;
    WAVEFORMATEX format{};
    std::vector<uint8_t> samples;
    WAVEHDR header{};
    bool queued = false;

    bool sameFormat(const WAVEFORMATEX& f) const {
        return device && f.nChannels == format.nChannels && f.nSamplesPerSec == format.nSamplesPerSec &&
               f.wBitsPerSample == format.wBitsPerSample;
    }
    void stop() {
        if (!device) return;
        waveOutReset(device);
        if (queued) waveOutUnprepareHeader(device, &header, sizeof header);
        queued = false;
    }
    void close() {
        stop();
        if (device) waveOutClose(device);
        device = nullptr;
    }
};

Player& player() {
    // Never destroyed: the driver may still read the samples while the process ends.
    static Player* p = new Player;
    return *p;
}

} // namespace

bool playWavFromMemory(const uint8_t* data, size_t size) {
    Wav wav;
    if (data == nullptr || size == 0 || size > 0x7FFFFFFF || !parseWav(data, size, wav)) return false;
    Player& p = player();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.stop();
    if (!p.sameFormat(wav.format)) {
        p.close();
        // The wave mapper converts to whatever the device takes. No device: silence.
        if (waveOutOpen(&p.device, WAVE_MAPPER, &wav.format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            p.device = nullptr;
            return false;
        }
        p.format = wav.format;
    }
    p.samples.assign(wav.samples, wav.samples + wav.size);
    p.header = WAVEHDR{};
    p.header.lpData = reinterpret_cast<LPSTR>(p.samples.data());
    p.header.dwBufferLength = static_cast<DWORD>(p.samples.size());
    if (waveOutPrepareHeader(p.device, &p.header, sizeof p.header) != MMSYSERR_NOERROR) return false;
    p.queued = true;
    if (waveOutWrite(p.device, &p.header, sizeof p.header) != MMSYSERR_NOERROR) {
        p.stop();
        return false;
    }
    return true;
}

void stopSound() {
    Player& p = player();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.stop();
}

// waveOut plays only what was written to it: an open device costs nothing while silent.
void releaseIdleAudio() {}

size_t pendingSoundBytes() {
    Player& p = player();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (!p.device || !p.queued || (p.header.dwFlags & WHDR_DONE) != 0) return 0;
    MMTIME at{};
    at.wType = TIME_BYTES;
    if (waveOutGetPosition(p.device, &at, sizeof at) != MMSYSERR_NOERROR || at.wType != TIME_BYTES)
        return p.samples.size();
    const size_t played = at.u.cb;
    return played < p.samples.size() ? p.samples.size() - played : 0;
}

} // namespace platform
