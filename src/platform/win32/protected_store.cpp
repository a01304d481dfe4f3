// Per-user protection of small secrets on Windows: DPAPI (CryptProtectData) under the
// signed-in user's key, with the description bound as the extra entropy, so a blob opens
// only for the same user and the same purpose. There is no plaintext fallback.
#include "platform/protected_store.h"

#include <windows.h>
#include <dpapi.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<ProtectedStoreNotice> gNotice{nullptr};

DATA_BLOB blobOf(const std::string& s) {
    static char empty = 0;
    DATA_BLOB b;
    b.cbData = DWORD(s.size());
    b.pbData = reinterpret_cast<BYTE*>(s.empty() ? &empty : const_cast<char*>(s.data()));
    return b;
}

bool fitsDword(size_t n) { return n <= size_t(MAXDWORD); }

} // namespace

// DPAPI keeps the key itself, so there is no key file to repair; the hook stays for the
// log's sake.
void setProtectedStoreNotice(ProtectedStoreNotice n) { gNotice.store(n); }

bool protectData(const std::string& plain, const std::string& description, std::string& blob) {
    blob.clear();
    if (!fitsDword(plain.size()) || !fitsDword(description.size())) return false;
    DATA_BLOB in = blobOf(plain), entropy = blobOf(description), out{};
    if (!CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    blob.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool unprotectData(const std::string& blob, const std::string& description, std::string& plain) {
    plain.clear();
    if (blob.empty() || !fitsDword(blob.size()) || !fitsDword(description.size())) return false;
    DATA_BLOB in = blobOf(blob), entropy = blobOf(description), out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

} // namespace platform
