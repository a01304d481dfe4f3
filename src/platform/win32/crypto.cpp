// Hashes, MACs, AES and random bytes on Windows CNG (BCrypt).
#include "platform/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Computes hashes, HMACs, AES in ECB and GCM mode and random bytes through Windows CNG. The public
// functions are thin: they pick the algorithm or direction and pass on to one shared routine for
// hashing, one for ECB and one for GCM. Those routines check sizes, open a provider, make the hash
// or key object, and release all handles before returning, so no handle outlives a call. A failed
// hash is an empty string; the other functions return false.
bool ok(NTSTATUS status) { return status >= 0; }

// The const is cast away because CNG declares its input buffers as mutable. Pass the result as
// input, not as a place to write.
PUCHAR bytes(std::string_view s) {
    // CNG takes a null pointer only together with a zero length; give an empty view an address.
    static UCHAR empty = 0;
    return s.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(s.data()));
}

// CNG lengths are 32-bit. Without this test the cast to ULONG would cut a larger size and process
// just part of the data.
bool fitsUlong(size_t n) { return n <= size_t(ULONG_MAX); }

// Owns a provider handle. A failed open leaves it null, so test get() before use.
class Algorithm {
public:
    Algorithm(LPCWSTR id, ULONG flags = 0) {
        if (!ok(BCryptOpenAlgorithmProvider(&handle_, id, nullptr, flags))) handle_ = nullptr;
    }
    ~Algorithm() {
        if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
    }
    // A copy would close the same handle twice.
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Owns a key handle. Declare it after its Algorithm, so that it is destroyed before the provider
// closes.
class Key {
public:
    ~Key() {
        if (handle_) BCryptDestroyKey(handle_);
    }
    // For the one call that creates the key; filling it again would lose the first handle.
    BCRYPT_KEY_HANDLE* out() { return &handle_; }
    BCRYPT_KEY_HANDLE get() const { return handle_; }

private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

std::string hash(LPCWSTR id, std::string_view key, std::string_view data, bool hmac) {
    if (!fitsUlong(data.size()) || !fitsUlong(key.size())) return {};
    // The provider itself must be opened for HMAC, or the secret passed to BCryptCreateHash is not
    // accepted.
    Algorithm alg(id, hmac ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0);
    if (!alg.get()) return {};
    // The digest size comes from the provider, so the same code serves MD5 (16 bytes) and SHA-256
    // (32 bytes).
    DWORD length = 0, got = 0;
    if (!ok(BCryptGetProperty(alg.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length, &got, 0)))
        return {};
    // A bare handle: keep early returns out of the stretch between its creation and
    // BCryptDestroyHash.
    BCRYPT_HASH_HANDLE h = nullptr;
    if (!ok(BCryptCreateHash(alg.get(), &h, nullptr, 0, hmac ? bytes(key) : nullptr, hmac ? ULONG(key.size()) : 0, 0)))
        return {};
    std::string out(length, '\0');
    const bool good = ok(BCryptHashData(h, bytes(data), ULONG(data.size()), 0)) &&
                      ok(BCryptFinishHash(h, reinterpret_cast<PUCHAR>(out.data()), length, 0));
    BCryptDestroyHash(h);
    // A digest that was not finished is dropped, so the caller sees a full one or an empty string.
    return good ? out : std::string();
}

bool aesEcb(std::string_view key, std::string_view in, std::string& out, bool encrypt) {
    // Cleared before the input is read: out must not be the string behind key or in.
    out.clear();
    // There is no padding: 32 bytes give 32 bytes, and 20 bytes are refused.
    if (key.size() != 16 || in.size() % 16 != 0 || !fitsUlong(in.size())) return false;
    if (in.empty()) return true;
    Algorithm alg(BCRYPT_AES_ALGORITHM);
    if (!alg.get()) return false;
    const wchar_t* mode = BCRYPT_CHAIN_MODE_ECB;
    // The chaining mode is set before the key is made, because the key takes it over from the
    // provider. The sizeof counts bytes, including the terminating null.
    if (!ok(BCryptSetProperty(alg.get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(mode)),
                              ULONG(sizeof(BCRYPT_CHAIN_MODE_ECB)), 0)))
        return false;
    Key k;
    if (!ok(BCryptGenerateSymmetricKey(alg.get(), k.out(), nullptr, 0, bytes(key), ULONG(key.size()), 0))) return false;
    std::string buf(in.size(), '\0');
    ULONG written = 0;
    const NTSTATUS status =
        encrypt ? BCryptEncrypt(k.get(), bytes(in), ULONG(in.size()), nullptr, nullptr, 0,
                                reinterpret_cast<PUCHAR>(buf.data()), ULONG(buf.size()), &written, 0)
                : BCryptDecrypt(k.get(), bytes(in), ULONG(in.size()), nullptr, nullptr, 0,
                                reinterpret_cast<PUCHAR>(buf.data()), ULONG(buf.size()), &written, 0);
    // Results go to out after success alone; a failure leaves it empty.
    if (!ok(status) || written != in.size()) return false;
    out = std::move(buf);
    return true;
}

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

bool aesGcm(bool encrypt, std::string_view key, std::string_view nonce, std::string_view aad, std::string_view in,
            std::string_view tagIn, std::string& out, std::string* tagOut) {
    out.clear();
    // AES-128 or AES-256 with a 12-byte nonce; other sizes are refused before CNG is called.
    if ((key.size() != 16 && key.size() != 32) || nonce.size() != kNonceSize || !fitsUlong(in.size()) ||
        !fitsUlong(aad.size()))
        return false;
    if (!encrypt && tagIn.size() != kTagSize) return false;
    Algorithm alg(BCRYPT_AES_ALGORITHM);
    if (!alg.get()) return false;
    const wchar_t* mode = BCRYPT_CHAIN_MODE_GCM;
    if (!ok(BCryptSetProperty(alg.get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(mode)),
                              ULONG(sizeof(BCRYPT_CHAIN_MODE_GCM)), 0)))
        return false;
    Key k;
    if (!ok(BCryptGenerateSymmetricKey(alg.get(), k.out(), nullptr, 0, bytes(key), ULONG(key.size()), 0))) return false;
    // Serves both directions: CNG writes the tag here when encrypting and compares against it when
    // decrypting.
    UCHAR tag[kTagSize] = {};
    if (!encrypt) memcpy(tag, tagIn.data(), kTagSize);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    // The structure holds pointers, not copies, so nonce, aad and tag must live until the cipher
    // call returns.
    info.pbNonce = bytes(nonce);
    info.cbNonce = ULONG(nonce.size());
    info.pbAuthData = aad.empty() ? nullptr : bytes(aad);
    info.cbAuthData = ULONG(aad.size());
    info.pbTag = tag;
    info.cbTag = kTagSize;
    std::string buf(in.size(), '\0');
    UCHAR none = 0;
    PUCHAR target = buf.empty() ? &none : reinterpret_cast<PUCHAR>(buf.data());
    ULONG written = 0;
    // An empty message is passed as null with length zero. The tag still covers the additional
    // data.
    const NTSTATUS status =
        encrypt ? BCryptEncrypt(k.get(), in.empty() ? nullptr : bytes(in), ULONG(in.size()), &info, nullptr, 0,
                                in.empty() ? nullptr : target, ULONG(buf.size()), &written, 0)
                : BCryptDecrypt(k.get(), in.empty() ? nullptr : bytes(in), ULONG(in.size()), &info, nullptr, 0,
                                in.empty() ? nullptr : target, ULONG(buf.size()), &written, 0);
    // A tag that does not match is a failing status, so unverified plain text does not reach out.
    if (!ok(status) || written != in.size()) return false;
    out = std::move(buf);
    if (tagOut) tagOut->assign(reinterpret_cast<const char*>(tag), kTagSize);
    return true;
}

} // namespace

// The result is 32 raw bytes, not hexadecimal text.
std::string sha256(std::string_view data) { return hash(BCRYPT_SHA256_ALGORITHM, {}, data, false); }

std::string md5(std::string_view data) { return hash(BCRYPT_MD5_ALGORITHM, {}, data, false); }

std::string hmacSha256(std::string_view key, std::string_view data) {
    return hash(BCRYPT_SHA256_ALGORITHM, key, data, true);
}

bool aes128EcbEncrypt(std::string_view key, std::string_view plain, std::string& out) {
    return aesEcb(key, plain, out, true);
}

bool aes128EcbDecrypt(std::string_view key, std::string_view cipher, std::string& out) {
    return aesEcb(key, cipher, out, false);
}

bool aesGcmEncrypt(std::string_view key, std::string_view nonce, std::string_view aad, std::string_view plain,
                   std::string& cipherOut, std::string& tagOut) {
    // Cleared first, so a failed call leaves no earlier tag behind. The caller must not repeat a
    // nonce under the same key.
    tagOut.clear();
    return aesGcm(true, key, nonce, aad, plain, {}, cipherOut, &tagOut);
}

bool aesGcmDecrypt(std::string_view key, std::string_view nonce, std::string_view aad, std::string_view cipher,
                   std::string_view tag, std::string& plainOut) {
    if (!aesGcm(false, key, nonce, aad, cipher, tag, plainOut, nullptr)) {
        plainOut.clear();
        return false;
    }
    return true;
}

bool randomBytes(void* out, size_t n) {
    // Zero bytes succeed even with a null pointer.
    if (n == 0) return true;
    if (!out || !fitsUlong(n)) return false;
    // With this flag CNG takes a null provider and uses the system generator.
    return ok(BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), ULONG(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

} // namespace platform
