// The process list from a Tool Help snapshot and this process's working set.
#include "platform/processes.h"

#include <windows.h>
// Tool Help and the memory counters need the definitions of windows.h first.
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <utility>

#include "platform/win32/win_handle.h"
#include "platform/win32/wide_path.h"

namespace platform {

std::vector<std::string> runningProcessNames() {
    win32::OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return {};
    std::vector<std::pair<DWORD, std::string>> found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // The entry holds the program's file name; a full path is cut to its last part all
        // the same, so the names match on every system.
        std::string name = win32::utf8Path(entry.szExeFile);
        const size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        if (!name.empty()) found.emplace_back(entry.th32ProcessID, std::move(name));
        entry.dwSize = sizeof entry;
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& f : found) names.push_back(std::move(f.second));
    return names;
}

long residentKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return long(counters.WorkingSetSize / 1024);
}

} // namespace platform
