/*
 * Picks the folder for the instance lock: XDG_RUNTIME_DIR when it is an absolute path to an
 * existing directory, otherwise the data folder.
 */
#include "platform/files.h"
#include "platform/single_instance.h"

#include <cstdlib>

#include <sys/stat.h>

namespace platform {

std::string instanceLockDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return runtime;
    std::string dir = dataDir();
    ensureDir(dir, 0700);
    return dir;
}

} // namespace platform
