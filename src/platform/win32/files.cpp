// Files and folders on Windows: UTF-8 paths converted to UTF-16 for the wide API, atomic
// replacement with MoveFileExW (write-through).
#include "platform/files.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/wide_path.h"
#include "platform/win32/win_handle.h"

namespace platform {
namespace {

constexpr const char* kAppFolder = "RiloBilling";

// Null means no hook; atomic because a write on another thread may load it while it is being set.
std::atomic<void (*)(const std::string&)> gAtomicWriteHook{nullptr};

// %NAME%\RiloBilling, else the profile's AppData\<fallback>\RiloBilling.
std::string appFolderIn(const wchar_t* variable, const char* profileRelative) {
    std::string base = win32::environmentUtf8(variable);
    if (base.empty()) {
        const std::string profile = win32::environmentUtf8(L"USERPROFILE");
        // With neither variable set the result is a relative path, resolved against the current
        // directory.
        if (profile.empty()) return kAppFolder;
        base = joinPath(profile, profileRelative);
    }
    return joinPath(base, kAppFolder);
}

bool isFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the folder bit alone would take a missing path
    // for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::string dataDir() { return appFolderIn(L"LOCALAPPDATA", "AppData/Local"); }

std::string configDir() { return appFolderIn(L"APPDATA", "AppData/Roaming"); }

// Creates the missing folders by recursion from the deepest parent down. For C:\a\b it first
// handles C:\a, whose own parent ends at the colon and stops the recursion. The second argument is
// ignored.
bool ensureDir(const std::string& path, unsigned) {
    std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    while (wide.size() > 1 && (wide.back() == L'/' || wide.back() == L'\\')) wide.pop_back();
    if (isFolder(wide)) return true;
    // Parents first; a drive root ("C:") or a share's root exists or never will.
    const size_t cut = wide.find_last_of(L"/\\");
    // The test for cut > 0 keeps a path like \a from recursing into an empty parent, which would
    // fail.
    if (cut != std::wstring::npos && cut > 0 && wide[cut - 1] != L':') {
        if (!ensureDir(win32::utf8Path(wide.substr(0, cut)), 0)) return false;
    }
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    // Another thread or process may create the folder after the check above; that counts as
    // success, but a file of that name does not.
    return GetLastError() == ERROR_ALREADY_EXISTS && isFolder(wide);
}

// True for folders and devices too, not just plain files.
bool fileExists(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns -1 for a folder, a device or a path that cannot be queried, so 0 always means an empty
// file.
int64_t fileSize(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return -1;
    // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301.
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

// A plain file on a disk: not a folder, a pipe, a console or another device.
bool isDiskFile(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

const char* kindName(DWORD attributes) {
    // The folder bit is tested first and decides when both bits are set.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "folder";
    if (attributes & FILE_ATTRIBUTE_DEVICE) return "perangkat";
    return "jenis lain";
}

} // namespace

// Fills out only on Ok; after any other result the caller's string is unchanged. Exactly maxBytes
// is still accepted.
FileRead readFileChecked(const std::string& path, std::string& out, int64_t maxBytes) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return FileRead::Unreadable;
    // Folders and devices are refused before any open: a device name or a pipe could
    // otherwise keep the read waiting.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        // Only these two errors mean that nothing is there. Others, such as access denied, must
        // not be reported as Missing, or a caller could take an existing file for an absent one.
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Unreadable;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        reportRefusedFile(path, kindName(attributes));
        return FileRead::NotRegular;
    }
    win32::OwnedHandle h(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return FileRead::Unreadable;
    // Checked again on the handle, because the path may have come to name something else since its
    // attributes were read.
    if (!isDiskFile(h.get())) {
        reportRefusedFile(path, "bukan file disk");
        return FileRead::NotRegular;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size) || size.QuadPart < 0) return FileRead::Unreadable;
    if (size.QuadPart > maxBytes) return FileRead::TooLarge;
    std::string buf;
    // The size is only a starting point for the buffer; the loop reads to the real end of the
    // file.
    buf.reserve(size_t(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), chunk, sizeof chunk, &got, nullptr)) return FileRead::Unreadable;
        if (got == 0) break;
        // Tested before the append, so buf never exceeds the limit. With maxBytes 70000, a chunk
        // of 65536 passes and a further 4465 bytes, making 70001, are refused.
        if (int64_t(buf.size()) + got > maxBytes) return FileRead::TooLarge;  // grew while being read
        buf.append(chunk, got);
    }
    out = std::move(buf);
    return FileRead::Ok;
}

PathKind pathKind(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return PathKind::Missing;
    const DWORD a = GetFileAttributesW(wide.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    // Must come before the folder test: a junction or a folder symlink carries both bits and would
    // otherwise be reported as Folder.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    if (a & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::Regular;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = win32::widePath(from), wideTo = win32::widePath(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// A file that is already gone counts as removed, so a repeated call succeeds.
bool removeFile(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    if (DeleteFileW(wide.c_str())) return true;
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// Passing null switches the hook off again.
void setAtomicWriteHookForTests(void (*hook)(const std::string& tmpPath)) { gAtomicWriteHook.store(hook); }

// Writes the bytes to path.tmp, closes it and renames it over the target, so a failure before the
// rename leaves the old file as it was. The temporary file sits in the same folder because a
// rename cannot cross volumes.
bool atomicWriteFile(const std::string& path, const std::string& bytes, bool durable, unsigned) {
    const std::string tmp = path + ".tmp";
    const std::wstring wideTmp = win32::widePath(tmp), wide = win32::widePath(path);
    if (wide.empty()) return false;
    {
        // CREATE_ALWAYS empties a .tmp left by an interrupted run. Share mode 0 makes a second
        // writer of the same path fail here while this handle is open.
        win32::OwnedHandle h(CreateFileW(wideTmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid()) return false;
        // The flush has to precede the rename; otherwise the new name could reach the disk before
        // the contents do.
        const bool written = win32::writeAllTo(h.get(), bytes.data(), bytes.size()) && (!durable || FlushFileBuffers(h.get()));
        // close() stands first so that it runs even after a failed write: the file cannot be
        // deleted while this unshared handle is open.
        if (!h.close() || !written) {
            DeleteFileW(wideTmp.c_str());
            return false;
        }
    }
    // Runs with the temporary file complete and closed but the target still untouched.
    if (auto hook = gAtomicWriteHook.load()) hook(tmp);
    // Write-through: the rename is on the disk when the call returns, like an fsync of the folder.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    if (!MoveFileExW(wideTmp.c_str(), wide.c_str(), flags)) {
        DeleteFileW(wideTmp.c_str());
        return false;
    }
    return true;
}

bool appendToFile(const std::string& path, const std::string& bytes, unsigned) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    // FILE_APPEND_DATA alone: every write lands at the end, whoever else appends meanwhile.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A missing file passes this test, since OPEN_ALWAYS creates it below.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    win32::OwnedHandle h(CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return false;
    if (!isDiskFile(h.get())) return false;
    const bool written = win32::writeAllTo(h.get(), bytes.data(), bytes.size());
    // The handle is closed even when the write failed, and an error from either one is reported.
    return h.close() && written;
}

// Creates only the last level of folder and ignores the outcome, since a folder that is really
// missing makes the open below fail. A null folder skips that step.
bool appendToFileSignalSafe(const char* folder, const char* path, const char* bytes, size_t len) {
    // No allocation: the paths are converted into fixed buffers.
    wchar_t widePathBuf[MAX_PATH * 2];
    if (folder) {
        wchar_t wideFolder[MAX_PATH * 2];
        if (MultiByteToWideChar(CP_UTF8, 0, folder, -1, wideFolder, MAX_PATH * 2) > 0)
            CreateDirectoryW(wideFolder, nullptr);
    }
    // Length -1 converts the terminator as well. A path that needs more than MAX_PATH * 2 wide
    // characters with it fails here instead of being cut.
    if (!path || MultiByteToWideChar(CP_UTF8, 0, path, -1, widePathBuf, MAX_PATH * 2) <= 0) return false;
    HANDLE h = CreateFileW(widePathBuf, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool written = win32::writeAllTo(h, bytes, len);
    // CloseHandle comes first so that a failed write does not leak the handle.
    return CloseHandle(h) && written;
}

} // namespace platform
