// Input classification shared by every OS.
#include "platform/input.h"

namespace platform {

// Alt combinations and F10 belong to the system menu (Windows sends them as system keys).
bool InputEvent::isSystemKey() const { return alt || virtualKey == vk::F10; }

} // namespace platform
