#include "platform/program_file.h"

#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

std::string ownProgramPath() {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (size_t(n) < buf.size()) {
            buf.resize(size_t(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    // Once the file was replaced or removed the kernel reports "<path> (deleted)"; that path
    // names nothing we may write to.
    static const std::string deleted = " (deleted)";
    if (buf.size() > deleted.size() &&
        buf.compare(buf.size() - deleted.size(), deleted.size(), deleted) == 0)
        return {};
    return buf;
}

namespace {

// Permission bits of a regular file, or -1 when it is missing or not a regular file.
int regularFileMode(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int(st.st_mode & 07777);
}

} // namespace

bool isNativeProgram(const std::string& b) {
    // An ELF 64-bit little-endian executable or shared object for x86-64.
    if (b.size() < 64) return false;
    auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    if (u(0) != 0x7F || u(1) != 'E' || u(2) != 'L' || u(3) != 'F') return false;
    if (u(4) != 2 || u(5) != 1) return false;               // ELFCLASS64, little endian
    unsigned type = u(16) | (u(17) << 8);
    unsigned machine = u(18) | (u(19) << 8);
    return (type == 2 || type == 3) && machine == 62;      // ET_EXEC/ET_DYN, EM_X86_64
}

const char* nativeProgramKind() { return "Linux 64-bit (x86-64)"; }

const char* systemName() { return "Linux"; }

const char* updatePlatform() { return "linux-x86_64"; }

// An ELF file carries no publisher signature the system could check.
bool programSignatureValid(const std::string&) { return false; }

bool replaceProgramFile(const std::string& path, const std::string& bytes) {
    // Written beside the program, synced, then renamed over it; the running program keeps
    // its open copy of the old file.
    const int mode = regularFileMode(path);
    if (mode < 0) return false;
    return atomicWriteFile(path, bytes, true, unsigned(mode & 0777));
}

static bool makeDirs(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return false;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    // Parents are ordinary user folders (the data folder's parent); only the last one is private.
    if (!makeDirs(path.substr(0, slash), 0755)) return false;
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

bool makePrivateDir(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (!makeDirs(p, 0700)) return false;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0) return false;
    return true;
}

bool restartProgram(const std::string& path, const std::vector<std::string>& args) {
    if (path.empty()) return false;
    std::vector<std::string> owned = args.empty() ? std::vector<std::string>{path} : args;
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return false;
}

} // namespace platform
