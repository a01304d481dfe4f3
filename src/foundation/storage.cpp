// The data folder, the diagnostic log rilo.log, SHA-256 digests and the signature check.
// The remembered login (session.bin) is in storage_session.cpp.
//
// Index: data folder · log · crash-handler log · digests and signatures
#include "foundation/storage.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "foundation/safe_text.h"
#include "foundation/utf.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/program_file.h"
#include "platform/protected_store.h"

// ---------------------------------------------------------------------------------------
// Data folder
// ---------------------------------------------------------------------------------------

std::string appDataDirUtf8() { return platform::dataDir(); }

std::string dataFilePath(const std::string& name) {
    return platform::joinPath(appDataDirUtf8(), name);
}

// ---------------------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------------------

namespace {

constexpr const char* kLogName = "rilo.log";
constexpr size_t kPathCap = 4096;

// Lines from the UI thread and the network and plug workers go through one lock, so no
// line is lost to a competing open and none is split by another line. The lock is never
// destroyed: workers may still log while the process exits.
std::mutex& logMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Two fixed buffers for the crash handler: the writer fills the one not in use and then
// flips the index, so the handler always reads a whole path without taking a lock.
struct CrashPaths {
    char folder[kPathCap];
    char file[kPathCap];
};
CrashPaths g_crashPaths[2];
std::atomic<int> g_crashIndex{-1};

// Called with the log lock held.
void rememberCrashPaths(const std::string& folder) {
    const std::string file = platform::joinPath(folder, kLogName);
    if (file.size() >= kPathCap) return;
    int cur = g_crashIndex.load(std::memory_order_acquire);
    if (cur >= 0 && file == g_crashPaths[cur].file) return;
    int next = cur == 0 ? 1 : 0;
    std::memcpy(g_crashPaths[next].folder, folder.c_str(), folder.size() + 1);
    std::memcpy(g_crashPaths[next].file, file.c_str(), file.size() + 1);
    g_crashIndex.store(next, std::memory_order_release);
}

} // namespace

// Repairs the protected store makes to its key file are logged here.
[[maybe_unused]] const bool gKeyNoticesToLog = (platform::setProtectedStoreNotice(&logLine), true);
namespace {

// Each file once: the dashboard reads its target on every visit.
std::mutex& skippedMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::set<std::string>& skippedLines() {
    static auto* lines = new std::set<std::string>;
    return *lines;
}
std::vector<std::wstring>& skippedPending() {
    static auto* pending = new std::vector<std::wstring>;
    return *pending;
}

void noteSkippedFile(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(skippedMutex());
        if (!skippedLines().insert(line).second) return;
        // "[FILE] <path> dilewati: ...": the cashier reads the file's name, not the folder.
        std::string text = line.rfind("[FILE] ", 0) == 0 ? line.substr(7) : line;
        const size_t tail = text.find(" dilewati:");
        if (tail != std::string::npos) {
            const size_t slash = text.find_last_of("/\\", tail);
            if (slash != std::string::npos) text.erase(0, slash + 1);
        }
        skippedPending().push_back(L"File " + toWide(text) + L".");
    }
    logLine(line);
}

} // namespace

// So are the data files a read refused because something else stood at their path; the
// cashier hears of each once.
[[maybe_unused]] const bool gFileNoticesToLog = (platform::setFileNotice(&noteSkippedFile), true);

void logLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex());
    const std::string folder = appDataDirUtf8();
    platform::ensureDir(folder, 0700);
    rememberCrashPaths(folder);

    platform::LocalTime t = platform::localNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d  ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::string line;
    line.reserve(std::strlen(stamp) + text.size() + 2);
    line += stamp;
    // Text from outside often ends up here (a plug's name, a server's message): as one
    // line, so a line break in it cannot forge a log line of its own.
    line += safeLogText(text);
    line += "\r\n";
    const std::string file = platform::joinPath(folder, kLogName);
    if (platform::appendToFile(file, line)) return;
    // A folder, FIFO or device under the log's name would swallow every line (or, opened
    // the blocking way, stop the program): it is moved aside once and the log starts anew.
    const platform::PathKind kind = platform::pathKind(file);
    if (kind == platform::PathKind::Missing || kind == platform::PathKind::Regular) return;
    const std::string aside = platform::moveAside(file);
    if (aside.empty()) return;
    platform::appendToFile(file, stamp + safeLogText("[FILE] " + file + " bukan file biasa; dipindahkan ke " + aside) +
                                     "\r\n" + line);
}

void prepareSignalSafeLog() {
    std::lock_guard<std::mutex> lock(logMutex());
    // The handler can only make the last folder level, so the rest is made now.
    const std::string folder = appDataDirUtf8();
    platform::ensureDir(folder, 0700);
    rememberCrashPaths(folder);
}

// ---------------------------------------------------------------------------------------
// Crash-handler log: only fixed buffers, raw writes and arithmetic from here on.
// ---------------------------------------------------------------------------------------

namespace {

struct Cursor {
    char* p;
    char* end;
    void put(char c) {
        if (p < end) *p++ = c;
    }
    void put(const char* s) {
        while (s && *s) put(*s++);
    }
    void num(int64_t v, int width) {
        char digits[24];
        int n = 0;
        bool neg = v < 0;
        uint64_t u = neg ? 0 - uint64_t(v) : uint64_t(v);
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u && n < 20);
        if (neg) put('-');
        for (int i = n; i < width; ++i) put('0');
        while (n) put(digits[--n]);
    }
};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

} // namespace

void logLineSignalSafe(const char* text) {
    const char* folder = nullptr;
    const char* file = nullptr;
    int idx = g_crashIndex.load(std::memory_order_acquire);
    // The paths come from the one data-folder function, worked out before the handler was
    // installed; without them there is nowhere safe to write.
    if (idx < 0) return;
    folder = g_crashPaths[idx].folder;
    file = g_crashPaths[idx].file;

    // localtime is not safe here (it may lock and read zone files), so the stamp is UTC,
    // worked out by hand and marked as such.
    int64_t ms = platform::unixMs();
    int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t sod = secs - days * 86400;
    int64_t year = 1970;
    int month = 1, day = 1;
    civilFromDays(days, year, month, day);

    char line[2048];
    Cursor c{line, line + sizeof line - 2};  // room for CR LF
    c.num(year, 4);
    c.put('-');
    c.num(month, 2);
    c.put('-');
    c.num(day, 2);
    c.put(' ');
    c.num(sod / 3600, 2);
    c.put(':');
    c.num(sod / 60 % 60, 2);
    c.put(':');
    c.num(sod % 60, 2);
    c.put(" UTC  ");
    c.put(text);
    *c.p++ = '\r';
    *c.p++ = '\n';
    platform::appendToFileSignalSafe(folder, file, line, size_t(c.p - line));
}

// ---------------------------------------------------------------------------------------
// Digests and signatures
// ---------------------------------------------------------------------------------------

std::string sha256Hex(const std::string& data) {
    std::string digest = platform::sha256(data);
    if (digest.size() != 32) return {};
    return platform::toHexLower(digest);
}

bool hasValidSignature(const wchar_t* path) {
    if (!path || !*path) return false;
    const bool valid = platform::programSignatureValid(toUtf8(path));
    if (!valid) {
        // Said once: on a system whose programs carry no signature (Linux) this is every
        // check, and the SHA-256 of the release description (over https) decides alone.
        static std::once_flag said;
        std::call_once(said, [] { logLine("[UPDATE] tanda tangan digital tidak sah atau tidak ada; hanya SHA-256 yang diperiksa"); });
    }
    return valid;
}

std::vector<std::wstring> takeSkippedFileMessages() {
    std::lock_guard<std::mutex> lock(skippedMutex());
    std::vector<std::wstring> out;
    out.swap(skippedPending());
    return out;
}
