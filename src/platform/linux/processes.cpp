/*
 * Lists running programs by the names found in a proc folder, and reports this process's own
 * resident memory. The walk gathers the numeric folder names, sorts them, then reads two small
 * files for each, so one process can add two names. A process that ends in between reads as empty
 * text and adds nothing.
 */
#include "platform/processes.h"
#include "platform/linux/proc_processes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <unistd.h>

namespace platform {
namespace {

// Small files of /proc read whole; at most `limit` bytes.
std::string readSmall(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::string programName(const std::string& cmdline) {
    // Arguments are separated by NUL, so this is the first one. Either slash ends a folder part:
    // "C:\app\x.exe" gives "x.exe".
    std::string first = cmdline.substr(0, cmdline.find('\0'));
    size_t slash = first.find_last_of("/\\");
    if (slash != std::string::npos) first.erase(0, slash + 1);
    return first;
}

} // namespace

std::vector<std::string> runningProcessNames(const std::string& procDir) {
    std::vector<long> pids;
    if (DIR* dir = ::opendir(procDir.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] < '1' || name[0] > '9') continue;
            char* end = nullptr;
            long pid = std::strtol(name, &end, 10);
            // Rejects names that only begin with digits, such as "12ab".
            if (end != nullptr && *end == '\0') pids.push_back(pid);
        }
        ::closedir(dir);
    }
    std::sort(pids.begin(), pids.end());

    std::vector<std::string> names;
    for (long pid : pids) {
        const std::string base = procDir + "/" + std::to_string(pid);
        std::string program = programName(readSmall(base + "/cmdline", 4096));
        std::string comm = readSmall(base + "/comm", 64);
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (!program.empty()) names.push_back(program);
        // The kernel cuts comm to 15 characters, so a longer program name is listed in both forms.
        if (!comm.empty() && comm != program) names.push_back(comm);
    }
    return names;
}

std::vector<std::string> runningProcessNames() { return runningProcessNames("/proc"); }

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return -1;
    // statm counts pages: 500 pages of 4096 bytes give 2000.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace platform
