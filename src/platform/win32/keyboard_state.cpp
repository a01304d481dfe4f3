// Caps Lock from the thread's keyboard state, which the window's key messages keep current.
#include "platform/keyboard_state.h"

#include <windows.h>

namespace platform {
namespace {
std::function<bool()>& probe() {
    static std::function<bool()> p;
    return p;
}
} // namespace

bool capsLockOn() {
    if (probe()) return probe()();
    return (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

void setCapsLockProbeForTests(std::function<bool()> p) { probe() = std::move(p); }

} // namespace platform
