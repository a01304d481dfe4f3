// Backups on this PC: which downloads are worth keeping, the name offered for them and the
// write that never leaves a half file where an older backup was.
#include "platform/files.h"
#include "screens/admin/profile_screen.h"
#include "foundation/utf.h"

namespace {

constexpr size_t kMaxFileName = 259;

bool forbiddenInName(wchar_t c) {
    return c < 32 || c == 127 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' ||
           c == L'*';
}

} // namespace

std::wstring backupFileName(const std::wstring& serviceName) {
    // Only the last path segment, whichever separator the service used.
    const size_t slash = serviceName.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? serviceName : serviceName.substr(slash + 1);
    std::wstring clean;
    for (wchar_t c : name)
        if (!forbiddenInName(c)) clean += c;
    // No hidden names and nothing that reads as "." or "..".
    size_t start = 0;
    while (start < clean.size() && (clean[start] == L'.' || clean[start] == L' ')) ++start;
    clean.erase(0, start);
    while (!clean.empty() && clean.back() == L' ') clean.pop_back();
    if (clean.empty()) return L"backup.json";
    if (clean.size() > kMaxFileName) clean.resize(kMaxFileName);
    return clean;
}

bool isBackupDownload(const HttpResult& result) {
    if (!result.ok()) return false;
    bool ok = false;
    const JsonValue document = JsonValue::parse(result.body, &ok);
    return ok && document.get("tables").isObject();
}

bool writeBackupFile(const std::string& path, const std::string& bytes) {
    return !path.empty() && platform::atomicWriteFile(path, bytes);
}
