// Short sounds played from memory. Playing has no failure the caller must handle: without a
// usable sound device the program stays silent.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Starts a WAV image (PCM) playing asynchronously; the bytes are copied, so the caller may
// free them at once. A sound that is still playing stops first. False when nothing plays
// (no device, or an image that is not a WAV).
bool playWavFromMemory(const uint8_t* data, size_t size);

// Stops whatever plays now.
void stopSound();

// Bytes still waiting to be played (0 when silent or without a device).
size_t pendingSoundBytes();

// Lets go of the output device once the last sound has ended, so no audio thread keeps
// waking to play silence while the program is quiet; the next sound opens it again. Cheap
// enough to call every frame.
void releaseIdleAudio();

} // namespace platform
