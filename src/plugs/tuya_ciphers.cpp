/*
 * Wraps the platform's AES, GCM and HMAC calls with the length checks and padding rules the plug
 * protocol needs, and adds a CRC-32 and the session key derivation. The functions keep no state
 * between calls, so nothing has to be set up first. DeriveSessionKey builds on AesGcm or AesEcb
 * depending on the protocol version.
 */
#include "plugs/tuya_ciphers.h"

#include "platform/crypto.h"

namespace TuyaLocal {

std::string AesEcb(bool encrypt, std::string_view key, std::string_view data, bool pkcs7) {
    std::string in(data);
    if (encrypt && pkcs7) {
        // 20 bytes get 12 bytes of value 12 and become 32; 16 bytes get a full block of 16.
        const size_t k = 16 - in.size() % 16;
        in.append(k, static_cast<char>(k));
    }
    if (in.empty() || in.size() % 16 != 0) return {};
    std::string out;
    const bool ok = encrypt ? platform::aes128EcbEncrypt(key, in, out)
                            : platform::aes128EcbDecrypt(key, in, out);
    if (!ok || out.size() != in.size()) return {};
    if (!encrypt && pkcs7) {
        // Read as unsigned, since a plain char may be negative from 0x80 up. If the last byte is
        // 5, the last five bytes must all be 5; with only four of them the text is returned whole.
        const unsigned k = static_cast<unsigned char>(out.back());
        if (k >= 1 && k <= 16 && k <= out.size()) {
            bool padded = true;
            for (size_t i = out.size() - k; i < out.size(); ++i)
                if (static_cast<unsigned char>(out[i]) != k) padded = false;
            if (padded) out.resize(out.size() - k);
        }
    }
    return out;
}

// Both tag and output are written only on success, so a failed call leaves the caller's strings as
// they were.
bool AesGcm(bool encrypt, std::string_view key, std::string_view nonce, std::string_view input,
            std::string_view additionalData, std::string& tag, std::string& output) {
    std::string result;
    if (encrypt) {
        std::string newTag;
        if (!platform::aesGcmEncrypt(key, nonce, additionalData, input, result, newTag)) return false;
        if (result.size() != input.size() || newTag.size() != 16) return false;
        tag = std::move(newTag);
    } else {
        if (tag.size() != 16) return false;
        if (!platform::aesGcmDecrypt(key, nonce, additionalData, input, tag, result)) return false;
        if (result.size() != input.size()) return false;
    }
    output = std::move(result);
    return true;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    std::string mac = platform::hmacSha256(key, data);
    if (mac.size() != 32) return std::string(32, '\0');
    return mac;
}

uint32_t Crc32(std::string_view data) {
    // Starts with all bits set and is inverted at the end, in reflected bit order; "123456789"
    // gives 0xCBF43926 and empty input gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string DeriveSessionKey(std::string_view localKey, std::string_view localNonce,
                             std::string_view remoteNonce, const std::string& version) {
    std::string mixed(16, '\0');
    for (size_t i = 0; i < 16; ++i) {
        const unsigned char a = i < localNonce.size() ? localNonce[i] : 0;
        const unsigned char b = i < remoteNonce.size() ? remoteNonce[i] : 0;
        // A nonce shorter than 16 bytes counts as zero-filled and bytes past 16 are ignored; for
        // example 0x5A and 0x0F mix to 0x55.
        mixed[i] = static_cast<char>(a ^ b);
    }
    if (version == "3.5") {
        std::string tag, sealed;
        // The first 12 bytes of the local nonce serve as the GCM nonce. The ciphertext, as long as
        // the 16-byte mix, is the key; the tag is dropped.
        if (!AesGcm(true, localKey, localNonce.substr(0, 12), mixed, {}, tag, sealed)) {
            return std::string(16, '\0');
        }
        return sealed;
    }
    // Unpadded, because padding would add a second block and the result would no longer be 16
    // bytes.
    std::string key = AesEcb(true, localKey, mixed, false);
    if (key.size() != 16) return std::string(16, '\0');
    return key;
}

} // namespace TuyaLocal
