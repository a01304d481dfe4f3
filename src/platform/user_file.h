// Files the user picked in a dialog: written in place (the user chose that very path, which
// may be a link or sit in a folder we may not create other files in), and read with a size
// limit checked before any byte is read. Paths are UTF-8.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Creates or truncates `path` and writes `bytes`. Every write and the close are checked;
// on failure a regular file left behind is removed (never a device or anything else) and
// false is returned.
bool writeUserFile(const std::string& path, const std::string& bytes);

enum class UserFileRead {
    Ok,
    OpenFailed,  // missing, unreadable, or not a regular file
    Empty,       // size 0
    TooLarge,    // size above the limit; nothing was read
    ReadFailed,  // the read failed or gave no bytes
};

// Opens `path`, takes its size from the open file and, when it is 1..maxBytes, reads it.
// A file that shrank meanwhile gives the bytes that were there.
UserFileRead readUserFile(const std::string& path, int64_t maxBytes, std::string& out);

} // namespace platform
