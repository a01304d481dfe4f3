#include "platform/keyboard_state.h"

#include <SDL.h>

namespace platform {

namespace {
std::function<bool()>& probe() {
    static std::function<bool()> p;
    return p;
}
} // namespace

bool capsLockOn() {
    if (probe()) return probe()();
    // SDL follows the lock state from the window's key events and focus changes.
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

void setCapsLockProbeForTests(std::function<bool()> p) { probe() = std::move(p); }

} // namespace platform
