// The X11 id of an SDL window, for the dialogs that attach to it. A file of its own: the X11
// headers SDL_syswm.h pulls in define names (Expose, KeyPress) the program's headers use.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace platform {

uint64_t x11WindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<uint64_t>(info.info.x11.window);
}

} // namespace platform
