// The keyboard's lock keys, read from the window system.
#pragma once
#include <functional>

namespace platform {

// True while Caps Lock is toggled on (as the window system last reported it; false without
// a window).
bool capsLockOn();

// Tests put their own answer in place of the window system's; an empty function restores it.
void setCapsLockProbeForTests(std::function<bool()> probe);

} // namespace platform
