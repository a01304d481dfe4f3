// Line-oriented files that must survive a crash at any instant: a reader that takes one line
// at a time (so a file of any size is read, never refused as too large), a writer that builds
// a replacement aside and puts it in place only once every byte is on disk, a move that never
// replaces a file already there, and an append that starts a fresh line when the file's last
// line was cut short. Paths are UTF-8.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class LineReader {
public:
    explicit LineReader(const std::string& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False when the file is missing or cannot be opened.
    bool isOpen() const { return file_ != nullptr; }
    // The next line without its line feed; false at the end or after a read error. A last
    // line without a line feed is still returned.
    bool next(std::string& line);
    // A read error ended the lines (as opposed to the end of the file).
    bool failed() const { return failed_; }

private:
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    bool failed_ = false;
};

// Writes `path` + ".tmp" and, on commit, syncs it, renames it over `path` and syncs the
// folder. Until then `path` is untouched; a writer destroyed without a successful commit
// removes its .tmp, so a failure anywhere leaves the old file exactly as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path, unsigned mode = 0600);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Buffered: the bytes reach the .tmp in large writes, at the latest on commit.
    bool write(std::string_view bytes);
    bool commit();
    // Nothing was lost on the way so far.
    bool ok() const { return fd_ >= 0 && ok_; }

private:
    bool flush();

    std::string path_;
    std::string tmp_;
    std::string buffer_;
    int fd_ = -1;
    bool ok_ = true;
    bool committed_ = false;
};

// Renames `from` to `to` and syncs the folder; false when `from` is missing or `to` already
// exists (it is never replaced).
bool moveFileNoReplace(const std::string& from, const std::string& to);

// Appends `line` and a line feed in one write. When the file does not end with a line feed
// (a line cut short by a crash) a line feed goes first, so the new line never fuses with the
// broken one.
bool appendLine(const std::string& path, const std::string& line, unsigned mode = 0600);

// Removes a file (a missing one is no error) and syncs its folder, so the removal is on disk
// before whatever comes next.
bool removeFileSynced(const std::string& path);

// Test seam: called just before every step above that changes something on disk (each
// write, sync, rename and removal), so a test can stop a process between any two of them.
// nullptr = none.
void setLineFileStepHookForTests(void (*hook)());

} // namespace platform
