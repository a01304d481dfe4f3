// Line files on Windows: a reader on the C runtime's buffered stream over a file opened
// with the wide API, a .tmp + FlushFileBuffers + MoveFileExW (write-through) writer, a move
// that refuses to replace, and an append that repairs a cut-short last line.
#include "platform/line_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32/win_handle.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

std::atomic<void (*)()> g_stepHook{nullptr};

void step() {
    if (auto hook = g_stepHook.load()) hook();
}

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A plain file on a disk: not a folder, a pipe, a console or another device.
bool isDiskFile(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Puts a rename or removal in the folder on the disk before what comes next. The folder
// handle can be refused (a network share, an older file system): the write-through rename
// already asked for the same, so that is no failure.
void syncFolder(const std::string& path) {
    std::wstring folder = win32::widePath(path);
    const size_t cut = folder.find_last_of(L"/\\");
    folder = cut == std::wstring::npos ? std::wstring(L".") : folder.substr(0, cut == 0 ? 1 : cut);
    win32::OwnedHandle h(CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return;
    step();
    FlushFileBuffers(h.get());
}

} // namespace

// ---- LineReader -------------------------------------------------------------------------

LineReader::LineReader(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return;
    win32::OwnedHandle h(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid() || !isDiskFile(h.get())) return;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDONLY | _O_BINARY);
    if (fd < 0) return;
    h.release();  // the descriptor owns it now
    file_ = _fdopen(fd, "rb");
    if (!file_) _close(fd);
}

LineReader::~LineReader() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
}

bool LineReader::next(std::string& line) {
    if (!file_ || failed_) return false;
    // Whole chunks up to the next line feed; a line of any length grows the buffer.
    size_t used = 0;
    for (;;) {
        if (capacity_ - used < 2) {
            const size_t grown = capacity_ ? capacity_ * 2 : 4096;
            char* bigger = static_cast<char*>(std::realloc(buffer_, grown));
            if (!bigger) {
                failed_ = true;
                return false;
            }
            buffer_ = bigger;
            capacity_ = grown;
        }
        const int64_t before = _ftelli64(file_);
        if (!std::fgets(buffer_ + used, int(std::min<size_t>(capacity_ - used, 1 << 30)), file_)) {
            if (std::ferror(file_)) {
                failed_ = true;
                return false;
            }
            break;  // the end: what was gathered is the last line
        }
        // fgets stops after a line feed or a full buffer; the offset tells how much it read,
        // so a NUL byte inside a line is kept.
        const int64_t after = _ftelli64(file_);
        const size_t got = before >= 0 && after >= before ? size_t(after - before) : std::strlen(buffer_ + used);
        used += got;
        if (used > 0 && buffer_[used - 1] == '\n') {
            line.assign(buffer_, used - 1);
            return true;
        }
    }
    if (used == 0) return false;
    line.assign(buffer_, used);
    return true;
}

// ---- AtomicFileWriter -------------------------------------------------------------------

AtomicFileWriter::AtomicFileWriter(std::string path, unsigned) : path_(std::move(path)), tmp_(path_ + ".tmp") {
    const std::wstring wideTmp = win32::widePath(tmp_);
    if (wideTmp.empty()) return;
    // A .tmp left by an earlier crash goes first, and the new one is made fresh: a link
    // planted under that name is removed, never followed.
    DeleteFileW(wideTmp.c_str());
    HANDLE h = CreateFileW(wideTmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) CloseHandle(h);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) _close(fd_);
    if (!committed_) {
        const std::wstring wideTmp = win32::widePath(tmp_);
        if (!wideTmp.empty()) DeleteFileW(wideTmp.c_str());
    }
}

bool AtomicFileWriter::flush() {
    if (!ok()) return false;
    if (!buffer_.empty()) {
        step();
        if (!win32::writeAllTo(osHandle(fd_), buffer_.data(), buffer_.size())) ok_ = false;
    }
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
    bool good = FlushFileBuffers(osHandle(fd_)) != 0;
    if (_close(fd_) != 0) good = false;
    fd_ = -1;
    if (good) step();
    const std::wstring wideTmp = win32::widePath(tmp_), wide = win32::widePath(path_);
    if (!good || wide.empty() ||
        !MoveFileExW(wideTmp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok_ = false;
        return false;
    }
    committed_ = true;
    syncFolder(path_);
    return true;
}

// ---- Moving and appending ---------------------------------------------------------------

bool moveFileNoReplace(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = win32::widePath(from), wideTo = win32::widePath(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    step();
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
    syncFolder(to);
    return true;
}

bool removeFileSynced(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    step();
    if (!DeleteFileW(wide.c_str())) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) return false;
    }
    syncFolder(path);
    return true;
}

void setLineFileStepHookForTests(void (*hook)()) { g_stepHook.store(hook); }

bool appendLine(const std::string& path, const std::string& line, unsigned) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    // Read access for the last byte; FILE_APPEND_DATA without FILE_WRITE_DATA sends every
    // write to the end, whoever else appends meanwhile.
    win32::OwnedHandle h(CreateFileW(wide.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid() || !isDiskFile(h.get())) return false;
    std::string bytes;
    bytes.reserve(line.size() + 2);
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0) {
        OVERLAPPED at{};
        const uint64_t last = uint64_t(size.QuadPart - 1);
        at.Offset = DWORD(last);
        at.OffsetHigh = DWORD(last >> 32);
        char c = '\n';
        DWORD got = 0;
        if (ReadFile(h.get(), &c, 1, &got, &at) && got == 1 && c != '\n') bytes.push_back('\n');
    }
    bytes += line;
    bytes.push_back('\n');
    step();
    bool ok = win32::writeAllTo(h.get(), bytes.data(), bytes.size());
    if (!h.close()) ok = false;
    return ok;
}

} // namespace platform
