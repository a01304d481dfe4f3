// Hashes, MACs, ciphers and random bytes on OpenSSL libcrypto.
// Byte strings are std::string (any bytes). Functions that can fail return false / empty.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string sha256(std::string_view data);                       // 32 raw bytes, "" on failure
std::string hmacSha256(std::string_view key, std::string_view data); // 32 raw bytes
std::string md5(std::string_view data);                          // 16 raw bytes

// AES-128 in ECB mode without any padding: the input length must be a multiple of 16
// and the key exactly 16 bytes, else false. Padding rules belong to the callers.
bool aes128EcbEncrypt(std::string_view key, std::string_view plain, std::string& out);
bool aes128EcbDecrypt(std::string_view key, std::string_view cipher, std::string& out);

// AES-128-GCM (and AES-256-GCM with a 32-byte key): 12-byte nonce, 16-byte tag.
bool aesGcmEncrypt(std::string_view key, std::string_view nonce, std::string_view aad,
                   std::string_view plain, std::string& cipherOut, std::string& tagOut);
// False when the tag does not verify; then `plainOut` is left empty.
bool aesGcmDecrypt(std::string_view key, std::string_view nonce, std::string_view aad,
                   std::string_view cipher, std::string_view tag, std::string& plainOut);

// Cryptographically strong random bytes; false when the source fails.
bool randomBytes(void* out, size_t n);

// Equal length and equal bytes, in time independent of where they differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

std::string toHexLower(std::string_view bytes);

} // namespace platform
