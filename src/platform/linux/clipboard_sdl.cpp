#include "platform/clipboard.h"

#include <SDL.h>

namespace platform {

bool getClipboardText(std::string& utf8) {
    utf8.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

bool setClipboardText(const std::string& utf8) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // The clipboard holds C strings: an embedded zero would cut the text short silently.
    if (utf8.find('\0') != std::string::npos) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

} // namespace platform
