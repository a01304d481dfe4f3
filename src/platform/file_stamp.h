// What tells a program whether a file it read before has changed since, without reading it,
// and the move of a damaged file out of the way. Paths are UTF-8 byte strings.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// A file as the file system describes it. Two stamps of the same path that compare equal
// mean the file was not replaced or written in between (as far as the file system's time
// resolution tells; the size and the file's identity catch a rewrite within one tick).
struct FileStamp {
    bool exists = false;       // a regular file is there
    int64_t size = 0;
    int64_t modifiedNs = 0;    // last write, nanoseconds since 1970
    uint64_t identity = 0;     // inode (Linux) or file index (Windows); 0 when unknown
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const std::string& path);

// Renames `from` to `to` when nothing is at `to` yet; false otherwise (nothing changed).
bool moveFileAside(const std::string& from, const std::string& to);

} // namespace platform
