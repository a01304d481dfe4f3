// SDL's events in the application's terms. Only the window code includes this.
#pragma once
#include <vector>

#include <SDL.h>

#include "platform/input.h"

namespace platform {

// Appends the events one SDL event stands for (often none); returns how many.
int translateSdlEvent(const SDL_Event& event, std::vector<InputEvent>& out);

// The Windows virtual-key number of a key, 0 when the program has no use for it. The key
// symbol decides; a letter or digit key whose symbol is not Latin (another keyboard layout)
// falls back to its position. A keypad key is a digit (VK_NUMPADn) only while Num Lock or
// Shift, not both, is on; otherwise it is the navigation key printed on it.
int virtualKeyFromSdl(const SDL_Keysym& key);

} // namespace platform
