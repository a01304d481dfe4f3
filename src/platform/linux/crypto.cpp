// Hashes, MACs, AES and random bytes on OpenSSL 3 (EVP interfaces only).
#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace platform {
namespace {

// Lets a unique_ptr own the context, so every early return below releases it, and the free call
// also wipes the key schedule held inside.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* bytes(std::string_view s) {
    // OpenSSL accepts a null pointer only together with a zero length; an empty view may
    // carry either, so give it a real address.
    static const unsigned char empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const unsigned char*>(s.data());
}

// EVP and HMAC take some lengths as int. A larger size_t would turn negative or wrap in the cast,
// so callers test here first.
bool fitsInt(size_t n) { return n <= size_t(INT_MAX); }

// Returns raw bytes, not hex: 32 for SHA-256, 16 for MD5. An empty string means failure, because
// even empty data has a full-length digest.
std::string digest(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!md || EVP_Digest(bytes(data), data.size(), out, &len, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(out), len);
}

// Works on whole blocks only: 32 bytes in give 32 out, 20 are refused, and empty input succeeds
// with empty output. `key` and `in` must not view `out`, which is cleared before they are read.
bool aesEcb(std::string_view key, std::string_view in, std::string& out, bool encrypt) {
    out.clear();
    if (key.size() != 16 || in.size() % 16 != 0 || !fitsInt(in.size())) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, bytes(key), nullptr,
                          encrypt ? 1 : 0) != 1)
        return false;
    // Padding is on by default: encrypting would append an extra block, and decrypting would try
    // to strip padding that was never added.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string buf(in.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!in.empty()) {
        if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(buf.data()), &len,
                             bytes(in), int(in.size())) != 1)
            return false;
        total = len;
    }
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(buf.data()) + total,
                           &len) != 1)
        return false;
    // With padding off and whole blocks, the final call adds 0 bytes.
    total += len;
    buf.resize(size_t(total));
    out = std::move(buf);
    return true;
}

// The key length alone picks the cipher. Any other length, such as 24, yields null, which both GCM
// functions refuse.
const EVP_CIPHER* gcmFor(size_t keySize) {
    if (keySize == 16) return EVP_aes_128_gcm();
    if (keySize == 32) return EVP_aes_256_gcm();
    return nullptr;
}

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

} // namespace

std::string sha256(std::string_view data) { return digest(EVP_sha256(), data); }

std::string md5(std::string_view data) { return digest(EVP_md5(), data); }

// Only the key length has to fit an int; the data length is passed as size_t. An empty result
// means failure.
std::string hmacSha256(std::string_view key, std::string_view data) {
    if (!fitsInt(key.size())) return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), bytes(key), int(key.size()), bytes(data), data.size(), out, &len))
        return {};
    return std::string(reinterpret_cast<char*>(out), len);
}

bool aes128EcbEncrypt(std::string_view key, std::string_view plain, std::string& out) {
    return aesEcb(key, plain, out, true);
}

bool aes128EcbDecrypt(std::string_view key, std::string_view cipher, std::string& out) {
    return aesEcb(key, cipher, out, false);
}

// The caller must never repeat a nonce under one key: that exposes relations between plaintexts
// and allows forged tags. Both outputs are filled only after every step succeeded, otherwise both
// stay empty.
bool aesGcmEncrypt(std::string_view key, std::string_view nonce, std::string_view aad,
                   std::string_view plain, std::string& cipherOut, std::string& tagOut) {
    cipherOut.clear();
    tagOut.clear();
    const EVP_CIPHER* cipher = gcmFor(key.size());
    if (!cipher || nonce.size() != kNonceSize || !fitsInt(aad.size()) || !fitsInt(plain.size()))
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    // The order matters: the nonce length can be set only once the cipher is chosen, and the nonce
    // is read using that length.
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        return false;
    int len = 0;
    // A null output marks the input as associated data, authenticated but not encrypted. It must
    // precede the text, and its `len` is not part of `total`.
    if (!aad.empty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return false;
    std::string buf(plain.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(buf.data());
    int total = 0;
    if (!plain.empty()) {
        if (EVP_EncryptUpdate(ctx.get(), o, &len, bytes(plain), int(plain.size())) != 1)
            return false;
        total = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1) return false;
    total += len;
    std::string tag(kTagSize, '\0');
    // The tag exists only after the final call.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag.data()) != 1)
        return false;
    // GCM keeps the length, so 20 bytes of text give 20 of cipher and the spare 16 are dropped.
    buf.resize(size_t(total));
    cipherOut = std::move(buf);
    tagOut = std::move(tag);
    return true;
}

bool aesGcmDecrypt(std::string_view key, std::string_view nonce, std::string_view aad,
                   std::string_view cipherText, std::string_view tag, std::string& plainOut) {
    plainOut.clear();
    const EVP_CIPHER* cipher = gcmFor(key.size());
    // Shortened tags are refused, since they are easier to forge.
    if (!cipher || nonce.size() != kNonceSize || tag.size() != kTagSize ||
        !fitsInt(aad.size()) || !fitsInt(cipherText.size()))
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        return false;
    int len = 0;
    if (!aad.empty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return false;
    std::string buf(cipherText.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(buf.data());
    int total = 0;
    if (!cipherText.empty()) {
        if (EVP_DecryptUpdate(ctx.get(), o, &len, bytes(cipherText), int(cipherText.size())) != 1)
            return false;
        total = len;
    }
    // The control call takes a non-const pointer, hence the copy. The expected tag must be set
    // before the final call compares it.
    std::string tagCopy(tag);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tagCopy.data()) != 1)
        return false;
    // The tag is checked here; nothing decrypted leaves this function unless it verified.
    if (EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1) {
        // Wipes the unverified plaintext before its memory is released; unlike a plain memset,
        // this call is not optimised away.
        OPENSSL_cleanse(buf.data(), buf.size());
        return false;
    }
    total += len;
    buf.resize(size_t(total));
    plainOut = std::move(buf);
    return true;
}

// RAND_bytes takes an int length, so 3221225472 bytes go as 2147483647 and then 1073741825. Zero
// bytes succeed without touching `out`. After false the buffer may be partly filled and must not
// be used.
bool randomBytes(void* out, size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        int chunk = n > size_t(INT_MAX) ? INT_MAX : int(n);
        if (RAND_bytes(p, chunk) != 1) return false;
        p += chunk;
        n -= size_t(chunk);
    }
    return true;
}

} // namespace platform
