// Line files on POSIX: getline for lines of any length, a .tmp + fsync + rename writer, a
// rename that refuses to replace, and an append that repairs a cut-short last line.
#include "platform/line_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<void (*)()> g_stepHook{nullptr};

void step() {
    if (auto hook = g_stepHook.load()) hook();
}

bool writeAllBytes(int fd, const char* p, size_t n) {
    while (n > 0) {
        step();
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncFolder(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    step();
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// ---- LineReader -------------------------------------------------------------------------

LineReader::LineReader(const std::string& path) {
    // O_NONBLOCK: a FIFO under our name is refused below instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    // A folder or a device under our name is not a file of lines.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    file_ = ::fdopen(fd, "rb");
    if (!file_) ::close(fd);
}

LineReader::~LineReader() {
    if (file_) ::fclose(file_);
    std::free(buffer_);
}

bool LineReader::next(std::string& line) {
    if (!file_ || failed_) return false;
    errno = 0;
    ssize_t n = ::getline(&buffer_, &capacity_, file_);
    if (n < 0) {
        if (::ferror(file_)) failed_ = true;
        return false;
    }
    if (n > 0 && buffer_[n - 1] == '\n') --n;
    line.assign(buffer_, size_t(n));
    return true;
}

// ---- AtomicFileWriter -------------------------------------------------------------------

AtomicFileWriter::AtomicFileWriter(std::string path, unsigned mode) : path_(std::move(path)), tmp_(path_ + ".tmp") {
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
    // A .tmp left by an earlier crash keeps its old mode through O_TRUNC.
    if (fd_ >= 0 && ::fchmod(fd_, mode_t(mode)) != 0) ok_ = false;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tmp_.c_str());
}

bool AtomicFileWriter::flush() {
    if (!ok()) return false;
    if (!buffer_.empty() && !writeAllBytes(fd_, buffer_.data(), buffer_.size())) ok_ = false;
    buffer_.clear();
    return ok_;
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!ok()) return false;
    buffer_.append(bytes);
    return buffer_.size() < 65536 || flush();
}

bool AtomicFileWriter::commit() {
    if (committed_ || !flush()) return false;
    step();
    bool good = ::fsync(fd_) == 0;
    if (::close(fd_) != 0) good = false;
    fd_ = -1;
    if (good) step();
    if (!good || ::rename(tmp_.c_str(), path_.c_str()) != 0) {
        ok_ = false;
        return false;
    }
    committed_ = true;
    syncFolder(path_);
    return true;
}

// ---- Moving and appending ---------------------------------------------------------------

bool moveFileNoReplace(const std::string& from, const std::string& to) {
    step();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without the flag: a hard link refuses an existing target just the same.
        if (errno != EINVAL && errno != ENOSYS) return false;
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        if (::unlink(from.c_str()) != 0) {
            ::unlink(to.c_str());
            return false;
        }
    }
    syncFolder(to);
    return true;
}

bool removeFileSynced(const std::string& path) {
    step();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    syncFolder(path);
    return true;
}

void setLineFileStepHookForTests(void (*hook)()) { g_stepHook.store(hook); }

bool appendLine(const std::string& path, const std::string& line, unsigned mode) {
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode_t(mode));
    if (fd < 0) return false;
    struct stat kind {};
    if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        bytes.push_back('\n');
    bytes += line;
    bytes.push_back('\n');
    bool ok = writeAllBytes(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0) ok = false;
    return ok;
}

} // namespace platform
