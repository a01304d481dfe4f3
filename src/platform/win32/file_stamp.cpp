/*
 * Takes a file's size, write time and identity from one open handle, so all three describe the
 * same file, and moves a file to a name that must still be free.
 */
#include "platform/file_stamp.h"

#include <windows.h>

#include "platform/win32/wide_path.h"
#include "platform/win32/win_handle.h"

namespace platform {

FileStamp fileStamp(const std::string& path) {
    FileStamp f;
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return f;
    win32::OwnedHandle h(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return f;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return f;
    // Folders and devices leave exists unset, like a path that cannot be opened.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return f;
    f.exists = true;
    f.size = (int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The offset is 1970 in these ticks: 116444736010000000 becomes 1000000000 ns, one second
    // after it.
    const int64_t ticks = (int64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    // 100 ns ticks since 1601.
    f.modifiedNs = (ticks - 116444736000000000LL) * 100;
    // The index is unique only within one volume, and a replacement file normally gets another
    // one.
    f.identity = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return f;
}

bool moveFileAside(const std::string& from, const std::string& to) {
    const std::wstring a = win32::widePath(from), b = win32::widePath(to);
    if (a.empty() || b.empty()) return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace platform
