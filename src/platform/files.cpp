// Path text shared by every OS: Windows takes '/' as a separator as well as '\\'.
#include "platform/files.h"

namespace platform {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char last = dir.back();
#ifdef _WIN32
    if (last == '\\') return dir + name;
#endif
    if (last == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace platform
