#include <gtest/gtest.h>
#ifndef _WIN32
#include <openssl/evp.h>
#endif

#include "platform/crypto.h"
#include "plugs/tuya_ciphers.h"

namespace {

std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string hex(const std::string& bytes) { return platform::toHexLower(bytes); }

TEST(TuyaCiphers, AesEcbMatchesFips197) {
    const std::string key = unhex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = unhex("00112233445566778899aabbccddeeff");
    const std::string cipher = TuyaLocal::AesEcb(true, key, plain, false);
    EXPECT_EQ(hex(cipher), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(TuyaLocal::AesEcb(false, key, cipher, false), plain);
}

TEST(TuyaCiphers, AesEcbPaddingRules) {
    const std::string key = "0123456789abcdef";
    // Aligned input still gets a whole block of padding; empty input gets only padding.
    EXPECT_EQ(TuyaLocal::AesEcb(true, key, std::string(16, 'x'), true).size(), 32u);
    EXPECT_EQ(TuyaLocal::AesEcb(true, key, "", true).size(), 16u);
    EXPECT_EQ(TuyaLocal::AesEcb(true, key, "", false), "");
    EXPECT_EQ(TuyaLocal::AesEcb(true, key, "short", false), "");
    EXPECT_EQ(TuyaLocal::AesEcb(false, key, std::string(17, 'x'), true), "");
    // Round trip strips exactly the padding.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u}) {
        const std::string plain(n, 'p');
        EXPECT_EQ(TuyaLocal::AesEcb(false, key, TuyaLocal::AesEcb(true, key, plain, true), true), plain) << n;
    }
    // A last byte that is no valid padding leaves the whole plaintext.
    for (const std::string& block : {std::string(15, 'a') + '\0', std::string(15, 'a') + '\x11',
                                     std::string(14, 'a') + "\x05\x05"}) {
        const std::string cipher = TuyaLocal::AesEcb(true, key, block, false);
        EXPECT_EQ(TuyaLocal::AesEcb(false, key, cipher, true), block);
    }
    // A wrong key is not an error: the caller gets bytes it cannot use.
    EXPECT_EQ(TuyaLocal::AesEcb(true, "short key", std::string(16, 'x'), false), "");
}

TEST(TuyaCiphers, AesGcmSealsAndRejectsDamage) {
    // GCM test case 4 (AES-128, 60-byte plaintext, 20-byte associated data).
    const std::string key = unhex("feffe9928665731c6d6a8f9467308308");
    const std::string nonce = unhex("cafebabefacedbaddecaf888");
    const std::string aad = unhex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const std::string plain = unhex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    std::string tag, cipher;
    ASSERT_TRUE(TuyaLocal::AesGcm(true, key, nonce, plain, aad, tag, cipher));
    EXPECT_EQ(hex(cipher),
              "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091");
    EXPECT_EQ(hex(tag), "5bc94fbc3221a5db94fae95ae7121a47");

    std::string opened;
    ASSERT_TRUE(TuyaLocal::AesGcm(false, key, nonce, cipher, aad, tag, opened));
    EXPECT_EQ(opened, plain);

    std::string badTag = tag;
    badTag[0] ^= 1;
    EXPECT_FALSE(TuyaLocal::AesGcm(false, key, nonce, cipher, aad, badTag, opened));
    std::string badAad = aad;
    badAad[5] ^= 1;
    EXPECT_FALSE(TuyaLocal::AesGcm(false, key, nonce, cipher, badAad, tag, opened));
}

TEST(TuyaCiphers, HmacSha256MatchesRfc4231) {
    EXPECT_EQ(hex(TuyaLocal::HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(TuyaLocal::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(TuyaCiphers, Crc32CheckValue) {
    EXPECT_EQ(TuyaLocal::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(TuyaLocal::Crc32(""), 0u);
}

// AES-128 of one block straight from OpenSSL, independent of the code under test. Windows
// has no OpenSSL: there the block comes from CNG's plain ECB mode.
std::string opensslBlock(const std::string& key, const std::string& block) {
#ifdef _WIN32
    std::string out;
    EXPECT_TRUE(platform::aes128EcbEncrypt(key, block.substr(0, 16), out));
    return out;
#else
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(32, '\0');
    int n = 0, tail = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                              reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                                      reinterpret_cast<const unsigned char*>(block.data()), 16) == 1 &&
                    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_TRUE(ok);
    out.resize(16);
    return out;
#endif
}

std::string xorOf(const std::string& a, const std::string& b) {
    std::string out(16, '\0');
    for (size_t i = 0; i < 16; ++i) out[i] = static_cast<char>(a[i] ^ b[i]);
    return out;
}

TEST(TuyaCiphers, SessionKeysDependOnVersionAndBothNonces) {
    const std::string key = "0123456789abcdef";
    const std::string a(16, 'a'), b(16, 'b'), c(16, 'c');
    const std::string k34 = TuyaLocal::DeriveSessionKey(key, a, b, "3.4");
    const std::string k35 = TuyaLocal::DeriveSessionKey(key, a, b, "3.5");
    EXPECT_EQ(k34.size(), 16u);
    EXPECT_EQ(k35.size(), 16u);
    EXPECT_NE(k34, k35);
    EXPECT_NE(k34, TuyaLocal::DeriveSessionKey(key, a, c, "3.4"));
    // 3.4: one AES block of the XOR of the nonces under the local key.
    std::string mixed(16, static_cast<char>('a' ^ 'b'));
    EXPECT_EQ(k34, TuyaLocal::AesEcb(true, key, mixed, false));
}

TEST(TuyaCiphers, SessionKeyOfVersion35IsTheGcmSealOfTheMixedNonces) {
    // Nonces with no repeated bytes, so a key made from the wrong nonce or the wrong part of
    // one cannot match by accident.
    const std::string key = unhex("4d7e1c0a9b3f62e5a8d01f7c3b5e9a24");
    const std::string local = unhex("00112233445566778899aabbccddeeff");
    const std::string remote = unhex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    const std::string mixed = xorOf(local, remote);

    // GCM with a 12-byte nonce encrypts the first block with the counter block nonce || 2, so
    // the 16 bytes of ciphertext are that block under the key XOR the plaintext.
    const std::string counter2 = local.substr(0, 12) + std::string("\0\0\0\2", 4);
    const std::string expected = xorOf(opensslBlock(key, counter2), mixed);
    EXPECT_EQ(hex(TuyaLocal::DeriveSessionKey(key, local, remote, "3.5")), hex(expected));

    // The same key from OpenSSL's own GCM (CNG's on Windows).
#ifdef _WIN32
    std::string sealed, tag;
    ASSERT_TRUE(platform::aesGcmEncrypt(key, local.substr(0, 12), {}, mixed, sealed, tag));
#else
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ASSERT_NE(ctx, nullptr);
    std::string sealed(16, '\0');
    int n = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr), 1);
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(local.data())),
              1);
    ASSERT_EQ(EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(sealed.data()), &n,
                                reinterpret_cast<const unsigned char*>(mixed.data()), 16),
              1);
    EVP_CIPHER_CTX_free(ctx);
#endif
    EXPECT_EQ(hex(sealed), hex(expected));

    // The nonce of the seal is the local one: the plug's nonce in its place gives another key.
    EXPECT_NE(TuyaLocal::DeriveSessionKey(key, remote, local, "3.5"), expected);
}

} // namespace
