// Notification sounds: short synthesised chimes built in memory as WAV images and played
// asynchronously. The top bar's mute switch silences them; the cashier lock's error beep
// sounds regardless.
#pragma once
#include <cstdint>
#include <vector>

enum SoundKind : int {
    SoundSuccess = 0,        // information toast
    SoundError = 1,          // error toast
    SoundAlert = 2,          // owner security alert, low stock, pending work
    SoundCelebration = 3,    // confetti
    SoundBooking = 4,        // new booking
    SoundOrder = 5,          // new QR or F&B order
    SoundChat = 6,           // new chat message, pending-work reminder
    SoundRentalWarning = 7,  // rental time warning
};
inline constexpr int kSoundKindCount = 8;

struct Tone {
    double frequency;  // Hz; 0 = silence
    double seconds;
};

// The tones of a kind, in playing order; any kind outside 0..7 gives kind 0's.
const std::vector<Tone>& soundTones(int kind);
// The tones of the error beep.
const std::vector<Tone>& errorBeepTones();

// A 16-bit mono 22050 Hz PCM WAV image (44-byte header, then the samples) of the tones.
// Each tone rises over 12 ms and fades linearly to zero at its end, at about a third of
// full scale.
std::vector<uint8_t> makeToneWav(const std::vector<Tone>& tones);

// Nothing when muted. Otherwise builds the images of all kinds on the first call and starts
// the kind's image; a sound still playing stops.
void playSound(int kind, bool muted);

// The short error beep of a wrong cashier PIN; plays even when sounds are muted.
void playErrorBeep();

// Process-wide counts, for diagnostics and tests.
uint64_t errorBeepCount();
uint64_t soundsStarted();       // playSound calls that were not muted
int lastSoundKind();            // kind of the last one of those (after the 0 fallback), -1 none
bool soundImagesBuilt();        // the eight kinds' images exist
