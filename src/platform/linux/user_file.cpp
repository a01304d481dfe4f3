// Files the user picked: written in place with every step checked, read under a size limit.
#include "platform/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/fd_io.h"

namespace platform {

bool writeUserFile(const std::string& path, const std::string& bytes) {
    // O_NONBLOCK only for the open itself: a FIFO without a reader must not hang the UI.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    // Only a regular file may be removed after a failure: the chosen path could just as
    // well be a device such as /dev/full, which must never be unlinked.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0) ok = false;
    if (!ok && regular) ::unlink(path.c_str());
    return ok;
}

UserFileRead readUserFile(const std::string& path, int64_t maxBytes, std::string& out) {
    // O_NONBLOCK keeps a FIFO from hanging the open; anything but a regular file is refused.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return UserFileRead::OpenFailed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return UserFileRead::OpenFailed;
    }
    int64_t size = int64_t(st.st_size);
    if (size <= 0) {
        ::close(fd);
        return UserFileRead::Empty;
    }
    if (size > maxBytes) {
        ::close(fd);
        return UserFileRead::TooLarge;
    }
    std::string bytes(size_t(size), '\0');
    size_t got = 0;
    bool failed = false;
    while (got < bytes.size()) {
        ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (r == 0) break;  // the file shrank since it was measured
        got += size_t(r);
    }
    ::close(fd);
    if (failed || got == 0) return UserFileRead::ReadFailed;
    bytes.resize(got);
    out = std::move(bytes);
    return UserFileRead::Ok;
}

} // namespace platform
