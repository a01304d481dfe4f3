#include "platform/program_file.h"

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

int regularFileMode(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int(st.st_mode & 07777);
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

bool execProgram(const std::string& path, const std::vector<std::string>& args) {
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
