// Published test vectors: FIPS 180-4 (SHA-256), RFC 4231 (HMAC-SHA256), RFC 1321 (MD5),
// FIPS-197 (AES-128), and the test cases of the GCM paper (McGrew/Viega).
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto.h"

namespace {

// Turns each pair of digits into one byte, so "0f" gives 15 and "" gives "". An odd last digit is
// dropped, and stoi throws on a pair that doesn't start with a hex digit.
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

using platform::toHexLower;

TEST(Crypto, Sha256Fips180Vectors) {
    // The lengths reach different padding paths. The 56-byte text needs 56 + 1 + 8 = 65 bytes with
    // its padding, one more than a block, so it spills into a second. A million bytes fill exactly
    // 15,625 blocks, and the padding then takes a block of its own.
    struct Case { std::string in; const char* hex; } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(toHexLower(platform::sha256(c.in)), c.hex) << c.in.size();
}

TEST(Crypto, HmacSha256Rfc4231Vectors) {
    // The keys lie on both sides of the 64-byte block: those of 20 and 4 bytes are filled up with
    // zeros, while those of 131 bytes are first hashed to 32. The last case also has data longer
    // than a block.
    struct Case { std::string key, data; const char* hex; } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) EXPECT_EQ(toHexLower(platform::hmacSha256(c.key, c.data)), c.hex) << c.data;
}

TEST(Crypto, Md5Rfc1321Vectors) {
    // Only the 80 digits run past one 64-byte block; the others fit in one with their padding.
    struct Case { const char* in; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(toHexLower(platform::md5(c.in)), c.hex) << c.in;
}

TEST(Crypto, Aes128EcbFips197VectorsBothWays) {
    struct Case { const char *key, *plain, *cipher; } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const auto& c : cases) {
        std::string out, back;
        ASSERT_TRUE(platform::aes128EcbEncrypt(unhex(c.key), unhex(c.plain), out));
        EXPECT_EQ(toHexLower(out), c.cipher);
        // Decrypts the ciphertext just produced, so the key schedule is tested in both directions
        // and the result must equal the published plaintext.
        ASSERT_TRUE(platform::aes128EcbDecrypt(unhex(c.key), out, back));
        EXPECT_EQ(toHexLower(back), c.plain);
    }
    // Two equal blocks give two equal cipher blocks (no chaining, no padding block).
    std::string two;
    // 32 bytes go in and 32 must come out; a padding scheme such as PKCS#7 would add a third
    // block.
    ASSERT_TRUE(platform::aes128EcbEncrypt(unhex(cases[0].key), unhex(cases[0].plain) + unhex(cases[0].plain), two));
    EXPECT_EQ(toHexLower(two), std::string(cases[0].cipher) + cases[0].cipher);
    // Starts non-empty, so the check shows that a successful call on no input clears the output.
    std::string empty = "x";
    EXPECT_TRUE(platform::aes128EcbEncrypt(unhex(cases[0].key), "", empty));
    EXPECT_EQ(empty, "");
}

// Data must be a multiple of 16 bytes and the key exactly 16. A 32-byte key is refused here,
// although the GCM functions below accept one.
TEST(Crypto, Aes128EcbRejectsBadLengths) {
    std::string out;
    EXPECT_FALSE(platform::aes128EcbEncrypt(std::string(16, 'k'), std::string(15, 'p'), out));
    EXPECT_FALSE(platform::aes128EcbEncrypt(std::string(15, 'k'), std::string(16, 'p'), out));
    EXPECT_FALSE(platform::aes128EcbDecrypt(std::string(16, 'k'), std::string(17, 'c'), out));
    EXPECT_FALSE(platform::aes128EcbEncrypt(std::string(32, 'k'), std::string(16, 'p'), out));
}

// Every field but the name is hex and goes through unhex before use. An empty string stands for a
// part that is absent.
struct GcmCase {
    const char *name, *key, *iv, *aad, *plain, *cipher, *tag;
};

const char* kP64 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
// The same text without its last four bytes: 60 = 3 * 16 + 12, so the last block is partial. GCM
// doesn't pad, and the ciphertext is 60 bytes as well.
const char* kP60 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39";
const char* kAad = "feedfacedeadbeeffeedfacedeadbeefabaddad2";

// The key length picks the cipher: 32 hex digits make 16 bytes and AES-128, 64 make 32 bytes and
// AES-256. The nonces are all 12 bytes. Cases with no plaintext yield a tag alone.
const GcmCase kGcm[] = {
    {"tc1", "00000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"tc2", "00000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "0388dace60b6a392f328c2b971b2fe78",
     "ab6e47d42cec13bdf53a67b21257bddf"},
    {"tc3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "", kP64,
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
     "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {"tc4", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", kAad, kP60,
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
     "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091",
     "5bc94fbc3221a5db94fae95ae7121a47"},
    {"tc13", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"tc14", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"tc16", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888", kAad, kP60,
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(Crypto, AesGcmPublishedVectors) {
    for (const auto& c : kGcm) {
        SCOPED_TRACE(c.name);
        std::string cipher, tag, plain;
        ASSERT_TRUE(platform::aesGcmEncrypt(unhex(c.key), unhex(c.iv), unhex(c.aad), unhex(c.plain), cipher, tag));
        EXPECT_EQ(toHexLower(cipher), c.cipher);
        EXPECT_EQ(toHexLower(tag), c.tag);
        // Takes the cipher and tag made above rather than those of the table, so the two functions
        // are also checked against each other.
        ASSERT_TRUE(platform::aesGcmDecrypt(unhex(c.key), unhex(c.iv), unhex(c.aad), cipher, tag, plain));
        EXPECT_EQ(toHexLower(plain), c.plain);
    }
}

TEST(Crypto, AesGcmRejectsAnyChangeAndLeavesNoPlaintext) {
    // The tests below count on the sizes of this row: 20 bytes of associated data, 60 of
    // ciphertext and a 16-byte tag. Another row would need other indexes.
    const GcmCase& c = kGcm[3];  // with associated data
    const std::string key = unhex(c.key), iv = unhex(c.iv), aad = unhex(c.aad);
    const std::string cipher = unhex(c.cipher), tag = unhex(c.tag);
    // Takes its string by value, so the good originals stay as they are for the other rows.
    auto flip = [](std::string s, size_t i) { s[i] = char(s[i] ^ 0x01); return s; };
    // Each row departs from the valid set in one field only, so a failure points to that field.
    // Flipping byte 15 of the tag and byte 19 of the associated data touches the last byte of
    // each, which shows that both count to their end. A 12-byte tag is refused even though its
    // bytes are right.
    struct Tamper { const char* what; std::string key, iv, aad, cipher, tag; } tampers[] = {
        {"tag", key, iv, aad, cipher, flip(tag, 15)},
        {"cipher", key, iv, aad, flip(cipher, 0), tag},
        {"aad", key, iv, flip(aad, 19), cipher, tag},
        {"missing aad", key, iv, "", cipher, tag},
        {"nonce", key, flip(iv, 0), aad, cipher, tag},
        {"key", flip(key, 0), iv, aad, cipher, tag},
        {"short tag", key, iv, aad, cipher, tag.substr(0, 12)},
        {"truncated", key, iv, aad, cipher.substr(0, 59), tag},
    };
    for (const auto& t : tampers) {
        // Left non-empty so that a failed decryption has to clear it; a caller who ignores the
        // result then finds no unverified text.
        std::string plain = "left over";
        EXPECT_FALSE(platform::aesGcmDecrypt(t.key, t.iv, t.aad, t.cipher, t.tag, plain)) << t.what;
        EXPECT_TRUE(plain.empty()) << t.what;
    }
    std::string out, outTag;
    EXPECT_FALSE(platform::aesGcmEncrypt(std::string(24, 'k'), iv, "", "x", out, outTag));  // 192-bit: not offered
    // GCM itself defines nonces of other lengths, but this wrapper refuses one of 16 bytes.
    EXPECT_FALSE(platform::aesGcmEncrypt(key, std::string(16, 'n'), "", "x", out, outTag));
}

TEST(Crypto, RandomBytesAndConstantTimeEqual) {
    std::string a(32, '\0'), b(32, '\0');
    ASSERT_TRUE(platform::randomBytes(a.data(), a.size()));
    ASSERT_TRUE(platform::randomBytes(b.data(), b.size()));
    // Two honest draws of 32 bytes agree with a chance of 1 in 2^256, so this doesn't fail by
    // accident. The next check would catch a call that reports success without filling the buffer.
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::string(32, '\0'));
    // Asking for no bytes succeeds, even with a null pointer.
    EXPECT_TRUE(platform::randomBytes(nullptr, 0));

    EXPECT_TRUE(platform::constantTimeEqual("", ""));
    EXPECT_TRUE(platform::constantTimeEqual(a, std::string(a)));
    EXPECT_FALSE(platform::constantTimeEqual(a, b));
    // A differing length gives false even though one string begins with the other.
    EXPECT_FALSE(platform::constantTimeEqual("abc", "abcd"));
    EXPECT_FALSE(platform::constantTimeEqual("abc", "abd"));
    // The length is passed because the literal starts with a zero byte, which would otherwise end
    // it at once. Each byte gives two digits, with the leading zero kept.
    EXPECT_EQ(toHexLower(std::string("\x00\x0f\xf0\xff", 4)), "000ff0ff");
}

} // namespace
