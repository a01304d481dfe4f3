// Cipher primitives of the Tuya local protocol: AES-128 in ECB (with the protocol's
// lenient PKCS#7 handling) and GCM, HMAC-SHA256, CRC-32 and the per-connection session key.
// Byte strings are std::string. Failures show as an empty result, false or zero bytes,
// never as an exception: a plug conversation turns them into its own Indonesian texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace TuyaLocal {

// AES-128-ECB. Encrypting with pkcs7 always pads (a whole block of 16s for aligned input).
// Decrypting with pkcs7 strips the padding only when it is well formed; otherwise the
// plaintext is returned whole, because plugs are not consistent about padding.
// Empty result: empty or unaligned input, or a cipher failure.
std::string AesEcb(bool encrypt, std::string_view key, std::string_view data, bool pkcs7);

// AES-GCM with a 16-byte tag. Encrypting fills `tag`; decrypting verifies the tag held in
// `tag`. `output` gets the input's length. False on any failure (tag mismatch included).
bool AesGcm(bool encrypt, std::string_view key, std::string_view nonce, std::string_view input,
            std::string_view additionalData, std::string& tag, std::string& output);

// 32 bytes; 32 zero bytes when the MAC cannot be computed (they then fail every comparison).
std::string HmacSha256(std::string_view key, std::string_view data);

// IEEE 802.3 / zlib CRC-32, bit by bit.
uint32_t Crc32(std::string_view data);

// 16-byte session key of a 3.4 / 3.5 connection from both sides' 16-byte nonces.
std::string DeriveSessionKey(std::string_view localKey, std::string_view localNonce,
                             std::string_view remoteNonce, const std::string& version);

} // namespace TuyaLocal
