// Secrets at rest: AES-256-GCM under a per-user random key that lives in the user's
// config folder (0700) in a 0600 file. Anyone who can read that file as this user can
// open the blobs; that is the same promise the per-user data-protection service makes.
//
// Blob layout: "RPS" + version byte 1, 12-byte nonce, 16-byte tag, ciphertext.
// The 4-byte header and the caller's description are the associated data.
#include "platform/protected_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/crypto.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr char kHeader[4] = {'R', 'P', 'S', 1};
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr const char* kKeyFileName = "protect.key";

std::atomic<ProtectedStoreNotice> gNotice{nullptr};

void notice(const std::string& line) {
    if (ProtectedStoreNotice n = gNotice.load()) n(line);
}

// The key is the whole protection: nobody but its owner may read it. A mode that lets group
// or others in is closed again; when that cannot be done the key is still used (replacing it
// would lose every blob it sealed) and the line says so.
void closeKeyMode(int fd, const struct stat& st, const std::string& path) {
    if ((st.st_mode & 077) == 0) return;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    if (::fchmod(fd, 0600) == 0)
        notice("Kunci penyimpanan " + path + " bisa dibaca pengguna lain (mode " + mode + "); diperbaiki ke 0600");
    else
        notice("Kunci penyimpanan " + path + " bisa dibaca pengguna lain (mode " + mode +
               ") dan tidak bisa diperbaiki: " + std::strerror(errno));
}

class KeyBytes {
public:
    ~KeyBytes() { wipe(); }
    void wipe() {
        if (!bytes.empty()) {
            volatile char* p = bytes.data();
            for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
        }
    }
    std::string bytes;
};

// Reads an existing key file; false when missing (errno ENOENT) or not a sound key.
bool readKeyFile(const std::string& path, std::string& key) {
    // O_NONBLOCK: a FIFO in the key's place must not stop the program waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st{};
    char buf[kKeySize + 1];
    ssize_t r = -1;
    const bool stated = ::fstat(fd, &st) == 0;
    if (stated && !S_ISREG(st.st_mode)) {
        if (ProtectedStoreNotice notice = gNotice.load())
            notice("[KEY] " + path + " bukan file biasa; kunci penyimpanan tidak dibaca dan tidak diganti");
    }
    if (stated && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        closeKeyMode(fd, st, path);
        do {
            r = ::read(fd, buf, sizeof buf);
        } while (r < 0 && errno == EINTR);
    }
    ::close(fd);
    errno = 0;
    if (r != ssize_t(kKeySize)) return false;
    key.assign(buf, kKeySize);
    std::memset(buf, 0, sizeof buf);
    return true;
}

// Publishes a fresh key without ever showing a half-written file: the key goes into a
// private temporary file (O_EXCL), is flushed, then hard-linked to the final name. link()
// fails with EEXIST when another process won the race, and we then use its key.
bool createKeyFile(const std::string& folder, const std::string& path) {
    unsigned char key[kKeySize];
    unsigned char suffix[8];
    if (!randomBytes(key, sizeof key) || !randomBytes(suffix, sizeof suffix)) return false;
    std::string tmp = path + ".new-" +
                      toHexLower(std::string_view(reinterpret_cast<char*>(suffix), sizeof suffix));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, key, sizeof key) == ssize_t(sizeof key) && ::fsync(fd) == 0;
    std::memset(key, 0, sizeof key);
    if (::close(fd) != 0) ok = false;
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    ::unlink(tmp.c_str());
    if (ok) {
        int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return ok;
}

// The user's key, made on first use. `create` = false only reads (opening a blob never
// needs a new key: a missing key means the blob cannot be ours).
bool userKey(bool create, std::string& key) {
    const std::string folder = configDir();
    const std::string path = joinPath(folder, kKeyFileName);
    if (readKeyFile(path, key)) return true;
    if (!create) return false;
    // Another process may have published its key between our read and this look; a
    // published key is always whole, so read once more. What still fails to read is
    // damaged, and a damaged key file is never replaced.
    if (fileExists(path)) return readKeyFile(path, key);
    if (!ensureDir(folder, 0700)) return false;
    if (!createKeyFile(folder, path)) return false;
    return readKeyFile(path, key);
}

std::string associatedData(const std::string& description) {
    return std::string(kHeader, sizeof kHeader) + description;
}

} // namespace

void setProtectedStoreNotice(ProtectedStoreNotice n) { gNotice.store(n); }

bool protectData(const std::string& plain, const std::string& description, std::string& blob) {
    KeyBytes key;
    if (!userKey(true, key.bytes)) return false;
    char nonce[kNonceSize];
    if (!randomBytes(nonce, sizeof nonce)) return false;
    std::string cipher;
    std::string tag;
    if (!aesGcmEncrypt(key.bytes, std::string_view(nonce, sizeof nonce),
                       associatedData(description), plain, cipher, tag))
        return false;
    std::string out;
    out.reserve(sizeof kHeader + kNonceSize + kTagSize + cipher.size());
    out.append(kHeader, sizeof kHeader);
    out.append(nonce, sizeof nonce);
    out.append(tag);
    out.append(cipher);
    blob = std::move(out);
    return true;
}

bool unprotectData(const std::string& blob, const std::string& description, std::string& plain) {
    const size_t head = sizeof kHeader + kNonceSize + kTagSize;
    if (blob.size() < head || std::memcmp(blob.data(), kHeader, sizeof kHeader) != 0)
        return false;
    KeyBytes key;
    if (!userKey(false, key.bytes)) return false;
    std::string_view all(blob);
    std::string out;
    if (!aesGcmDecrypt(key.bytes, all.substr(sizeof kHeader, kNonceSize),
                       associatedData(description), all.substr(head),
                       all.substr(sizeof kHeader + kNonceSize, kTagSize), out))
        return false;
    plain = std::move(out);
    return true;
}

} // namespace platform
