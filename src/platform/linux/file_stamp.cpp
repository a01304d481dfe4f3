#include "platform/file_stamp.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileStamp fileStamp(const std::string& path) {
    FileStamp f;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
    f.exists = true;
    f.size = int64_t(st.st_size);
    f.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    f.identity = uint64_t(st.st_ino);
    return f;
}

bool moveFileAside(const std::string& from, const std::string& to) {
    // A hard link never replaces an existing name; the old name goes once the new one holds.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // A file system without hard links: a plain rename, once nothing is at the new name.
        if (errno == EEXIST || ::access(to.c_str(), F_OK) == 0) return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

} // namespace platform
