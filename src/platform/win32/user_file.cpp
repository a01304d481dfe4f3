// Files the user picked, on the wide API: written in place with every step checked, read
// under a size limit taken from the open file.
#include "platform/user_file.h"

#include <windows.h>

#include "platform/win32/win_handle.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

bool isDiskFile(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool writeUserFile(const std::string& path, const std::string& bytes) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    // A pipe nobody serves fails the open at once rather than waiting for a reader.
    win32::OwnedHandle h(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return false;
    // Only a file on a disk may be removed after a failure, never a device such as NUL.
    const bool regular = isDiskFile(h.get());
    bool ok = win32::writeAllTo(h.get(), bytes.data(), bytes.size());
    if (!h.close()) ok = false;
    if (!ok && regular) DeleteFileW(wide.c_str());
    return ok;
}

UserFileRead readUserFile(const std::string& path, int64_t maxBytes, std::string& out) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return UserFileRead::OpenFailed;
    win32::OwnedHandle h(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid() || !isDiskFile(h.get())) return UserFileRead::OpenFailed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) return UserFileRead::OpenFailed;
    if (size.QuadPart <= 0) return UserFileRead::Empty;
    if (size.QuadPart > maxBytes) return UserFileRead::TooLarge;
    std::string bytes(size_t(size.QuadPart), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t left = bytes.size() - got;
        DWORD n = 0;
        if (!ReadFile(h.get(), bytes.data() + got, left > 0x40000000 ? 0x40000000 : DWORD(left), &n, nullptr))
            return UserFileRead::ReadFailed;
        if (n == 0) break;  // the file shrank since it was measured
        got += n;
    }
    if (got == 0) return UserFileRead::ReadFailed;
    bytes.resize(got);
    out = std::move(bytes);
    return UserFileRead::Ok;
}

} // namespace platform
