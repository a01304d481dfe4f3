// Files and folders on POSIX: XDG folders, whole-file reads, appends, atomic replacement.
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/linux/fd_io.h"

namespace platform {
namespace {

constexpr const char* kAppFolder = "RiloBilling";

std::string homeDir() {
    const char* home = getenv("HOME");
    if (home && *home) return home;
    // Services and some launchers start us without HOME; the password database still knows.
    long cap = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(cap > 0 ? cap : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

// The XDG rules: the variable when set to an absolute path, else home + fallback.
std::string xdgDir(const char* variable, const char* homeRelative) {
    const char* v = getenv(variable);
    if (v && v[0] == '/') return joinPath(v, kAppFolder);
    std::string home = homeDir();
    // Without any home the name stays relative, resolved against the working folder.
    if (home.empty()) return kAppFolder;
    return joinPath(joinPath(home, homeRelative), kAppFolder);
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::atomic<void (*)(const std::string&)> g_atomicWriteHook{nullptr};

// Two threads replacing the same file would otherwise share one .tmp and mix their bytes.
std::mutex& atomicWriteMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

} // namespace

std::string dataDir() { return xdgDir("XDG_DATA_HOME", ".local/share"); }

std::string configDir() { return xdgDir("XDG_CONFIG_HOME", ".config"); }


bool ensureDir(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create each missing level from the top down.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) return false;
    }
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

int64_t fileSize(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

namespace {

const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "folder";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISSOCK(mode)) return "soket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "perangkat";
    return "jenis lain";
}

} // namespace

FileRead readFileChecked(const std::string& path, std::string& out, int64_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
        // The open itself refuses some things that are not files (a socket): say what stands
        // there when it can be told.
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            reportRefusedFile(path, kindName(st.st_mode));
            return FileRead::NotRegular;
        }
        return FileRead::Unreadable;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileRead::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        reportRefusedFile(path, kindName(st.st_mode));
        return FileRead::NotRegular;
    }
    if (int64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    std::string buf;
    buf.reserve(size_t(st.st_size));
    char chunk[65536];
    FileRead result = FileRead::Ok;
    for (;;) {
        ssize_t r = ::read(fd, chunk, sizeof chunk);
        if (r < 0) {
            if (errno == EINTR) continue;
            result = FileRead::Unreadable;
            break;
        }
        if (r == 0) break;
        // The file may grow while we read it; the limit holds for what we return.
        if (int64_t(buf.size()) + r > maxBytes) {
            result = FileRead::TooLarge;
            break;
        }
        buf.append(chunk, size_t(r));
    }
    ::close(fd);
    if (result != FileRead::Ok) return result;
    out = std::move(buf);
    return FileRead::Ok;
}

PathKind pathKind(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISLNK(st.st_mode)) return PathKind::Link;
    return PathKind::Other;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    // A hard link refuses an existing target; a folder cannot be linked, so it is renamed
    // after the check instead.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        ::unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) return false;
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool atomicWriteFile(const std::string& path, const std::string& bytes, bool durable,
                     unsigned mode) {
    std::lock_guard<std::mutex> lock(atomicWriteMutex());
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    mode_t(mode));
    if (fd < 0) return false;
    // A .tmp left by an earlier crash keeps its old mode through O_TRUNC; set ours.
    bool ok = ::fchmod(fd, mode_t(mode)) == 0 && writeAll(fd, bytes.data(), bytes.size());
    if (ok && durable) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        if (auto hook = g_atomicWriteHook.load()) hook(tmp);
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder's entry is on disk.
    if (durable) fsyncFolder(parentOf(path));
    return true;
}

void setAtomicWriteHookForTests(void (*hook)(const std::string& tmpPath)) {
    g_atomicWriteHook.store(hook);
}

bool appendToFile(const std::string& path, const std::string& bytes, unsigned mode) {
    // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting; one with a
    // reader is refused below, as is every other kind of file but a regular one.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode_t(mode));
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool appendToFileSignalSafe(const char* folder, const char* path, const char* bytes, size_t len) {
    if (!path || !*path) return false;
    if (folder && *folder) ::mkdir(folder, 0700);
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool ok = writeAll(fd, bytes, len);
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t w = ::write(fd, p, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        p += w;
        size -= size_t(w);
    }
    return true;
}

} // namespace platform
