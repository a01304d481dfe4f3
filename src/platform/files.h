// Files and folders. Paths are UTF-8 byte strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The program's data folder, not created here. Windows: %LOCALAPPDATA%\RiloBilling. Linux:
// $XDG_DATA_HOME/RiloBilling, else ~/.local/share/RiloBilling (home from getpwuid when
// HOME is unset).
std::string dataDir();
// Windows: %APPDATA%\RiloBilling. Linux: $XDG_CONFIG_HOME/RiloBilling, else
// ~/.config/RiloBilling. Not created here.
std::string configDir();

// Creates the folder (and missing parents) with the given mode; true when it exists afterwards.
bool ensureDir(const std::string& path, unsigned mode = 0700);

bool fileExists(const std::string& path);
// Size in bytes, or -1 when missing or not a regular file.
int64_t fileSize(const std::string& path);
// Reads the whole file; false when missing, unreadable, larger than maxBytes, or not a
// regular file (see readFileChecked).
bool readFile(const std::string& path, std::string& out, int64_t maxBytes = INT64_MAX);

// What a read found at the path.
enum class FileRead {
    Ok,
    Missing,     // nothing at the path
    NotRegular,  // a folder, FIFO, socket, device...: refused at once, never waited on
    TooLarge,    // bigger than the caller's limit
    Unreadable,  // no permission, a read error, a link loop...
};
// The same read with its outcome. The open never blocks: a FIFO without a writer, a device
// or anything else that is not a regular file is refused without reading a byte, and the
// file notice (setFileNotice) gets one line naming the path.
FileRead readFileChecked(const std::string& path, std::string& out, int64_t maxBytes = INT64_MAX);

// What is at a path, without following a last symbolic link.
enum class PathKind { Missing, Regular, Folder, Link, Other };
PathKind pathKind(const std::string& path);

// Renames whatever is at `path` (file, folder, link, FIFO) to the first free name of
// "path.bad", "path.bad2", "path.bad3", ... so nothing written later can replace it. The new
// path, or "" when nothing could be moved.
std::string moveAside(const std::string& path);
// Renames `from` to `to` unless something is already at `to`.
bool renameNoReplace(const std::string& from, const std::string& to);

// Receives one line, in Indonesian, for each data file a read or an append refused because
// it was not a regular file. The log sits above this layer, so it installs itself here.
using FileNotice = void (*)(const std::string& line);
void setFileNotice(FileNotice notice);
// The notice's line for `path` (shared by both systems).
void reportRefusedFile(const std::string& path, const char* what);
// Removes a file; a missing file is no error (true).
bool removeFile(const std::string& path);

// Replaces `path` atomically: writes "path.tmp", (fsync), renames it over the target and
// fsyncs the folder. On any failure the old target is left as it was, the .tmp is removed
// and false is returned. `durable` = false skips the fsyncs (for caches).
bool atomicWriteFile(const std::string& path, const std::string& bytes, bool durable = true,
                     unsigned mode = 0600);

// Test seam: called between writing the .tmp file and the rename (nullptr = none).
void setAtomicWriteHookForTests(void (*hook)(const std::string& tmpPath));

std::string joinPath(const std::string& dir, const std::string& name);

// Appends `bytes` to the file (created with `mode` when missing) in one append-mode write,
// so lines from several writers never interleave. Opened and closed on every call. The open
// never blocks; anything but a regular file is refused (false) without a notice, since the
// log itself is written this way.
bool appendToFile(const std::string& path, const std::string& bytes, unsigned mode = 0600);

// The same for a crash handler: open, write, close only; no allocation, no locks.
// `folder` (may be null) is created with mode 0700 first when missing.
bool appendToFileSignalSafe(const char* folder, const char* path, const char* bytes, size_t len);

} // namespace platform
