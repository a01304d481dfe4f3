// Path text shared by every OS: Windows takes '/' as a separator as well as '\\'.
#include "platform/files.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<FileNotice> gFileNotice{nullptr};
} // namespace

void setFileNotice(FileNotice notice) { gFileNotice.store(notice); }

void reportRefusedFile(const std::string& path, const char* what) {
    // Loaded once into a local, so a setFileNotice(nullptr) on another thread between test and
    // call cannot leave a null pointer to call.
    if (FileNotice notice = gFileNotice.load())
        notice("[FILE] " + path + " dilewati: bukan file biasa (" + what + "), tidak dibaca");
}

bool readFile(const std::string& path, std::string& out, int64_t maxBytes) {
    return readFileChecked(path, out, maxBytes) == FileRead::Ok;
}

std::string moveAside(const std::string& path) {
    if (pathKind(path) == PathKind::Missing) return {};
    for (int n = 1; n <= 99; ++n) {
        const std::string aside = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        if (pathKind(aside) != PathKind::Missing) continue;
        // If the name was taken since the check, the rename fails and the search ends with ""
        // instead of trying the next number.
        return renameNoReplace(path, aside) ? aside : std::string();
    }
    // Every name from path.bad to path.bad99 is taken.
    return {};
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // Adding a slash to an empty folder would turn a relative name into a path from the root.
    if (dir.empty()) return name;
    const char last = dir.back();
#ifdef _WIN32
    if (last == '\\') return dir + name;
#endif
    if (last == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace platform
