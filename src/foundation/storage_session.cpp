// The remembered login, session.bin: two JSON strings on two lines, sealed by the
// per-user protected store and replaced atomically so a crash never leaves half a file.
#include <string>

#include "foundation/json_value.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/protected_store.h"

namespace {

constexpr const char* kSessionName = "session.bin";
// Handed to both protectData and unprotectData, so saving and loading use the same text.
constexpr const char* kSessionDescription = "Rilo Billing session";
// Limit on the sealed file as loadSession reads it, not on the plain text.
constexpr int64_t kMaxSessionBytes = 65536;

} // namespace

std::wstring appDataDir() { return toWide(appDataDirUtf8()); }

std::wstring sessionFilePath() { return toWide(dataFilePath(kSessionName)); }

// A failure at either step returns false with a log line, and `problem` is written only then. When
// sealing fails the write is not reached, so an existing session.bin keeps its old content.
bool saveSession(const std::wstring& first, const std::wstring& second, std::wstring* problem) {
    platform::ensureDir(appDataDirUtf8(), 0700);
    // JSON escapes a line feed inside a string, so the only raw one in the plain text is the
    // separator added here. loadSession relies on that when it splits at the first line feed.
    std::string plain = JsonValue(first).dump();
    plain += '\n';
    plain += JsonValue(second).dump();
    std::string blob;
    if (!platform::protectData(plain, kSessionDescription, blob)) {
        logLine("Login tidak bisa diingat: kunci penyimpanan (protect.key) rusak atau tidak bisa dibuat");
        if (problem) *problem = L"file kunci penyimpanan (protect.key) rusak atau tidak bisa dibuat";
        return false;
    }
    if (platform::atomicWriteFile(dataFilePath(kSessionName), blob)) return true;
    logLine("Login tidak bisa diingat: " + dataFilePath(kSessionName) + " tidak bisa ditulis");
    if (problem) *problem = L"file session.bin di folder data tidak bisa ditulis (disk penuh, atau ada folder dengan nama itu)";
    return false;
}

// Both outputs stay untouched until the file has been read, unsealed and parsed in full. An empty
// first string is then still copied out, but the result is false.
bool loadSession(std::wstring& first, std::wstring& second) {
    const std::string path = dataFilePath(kSessionName);
    const int64_t size = platform::fileSize(path);
    if (size <= 0 || size > kMaxSessionBytes) return false;
    std::string blob;
    // The limit is passed again because the file can change between the size check and this read.
    if (!platform::readFile(path, blob, kMaxSessionBytes) || blob.empty()) return false;
    std::string plain;
    if (!platform::unprotectData(blob, kSessionDescription, plain)) return false;
    const size_t lf = plain.find('\n');
    if (lf == std::string::npos) return false;
    bool ok1 = false;
    bool ok2 = false;
    JsonValue v1 = JsonValue::parse(plain.substr(0, lf), &ok1);
    JsonValue v2 = JsonValue::parse(plain.substr(lf + 1), &ok2);
    if (!ok1 || !ok2) return false;
    first = v1.asWString();
    second = v2.asWString();
    return !first.empty();
}

void deleteSession() { platform::removeFile(dataFilePath(kSessionName)); }
