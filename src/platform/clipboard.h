// The desktop clipboard as UTF-8 text. Needs the window's video system to be running.
#pragma once
#include <string>

namespace platform {

// False when the clipboard cannot be read; an empty clipboard gives true and "".
bool getClipboardText(std::string& utf8);
// False when the clipboard cannot be written.
bool setClipboardText(const std::string& utf8);

} // namespace platform
