/*
 * Checks how protocol frames are built, cut out of a byte stream, decoded and turned into text,
 * without a socket. BuildFrame output is compared with fixed bytes or opened again with AesGcm,
 * while reply55 and reply66 assemble the replies a plug would send, so decoding is not tested
 * against BuildFrame itself. Received data goes through CutFrame, then DecodeFrame, then
 * PayloadText. The layouts differ in who decrypts: a 55AA payload leaves DecodeFrame still
 * encrypted and PayloadText decrypts it, whereas a 6699 payload is already plain after
 * DecodeFrame.
 */
#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "plugs/tuya_ciphers.h"
#include "plugs/tuya_frame.h"
#include "plugs/tuya_session.h"

using namespace TuyaLocal;

namespace {

const std::string kKey = "0123456789abcdef";
// Same length as kKey, so the wrong-key cases fail at the HMAC or GCM check and not over the key
// size. In the building tests it is the HMAC key, which shows up any mix-up with the cipher key.
const std::string kKey2 = "fedcba9876543210";

std::string hex(const std::string& bytes) { return platform::toHexLower(bytes); }

std::string be32(uint32_t v) {
    std::string s;
    PutBe32(s, v);
    return s;
}

// Both derived keys default to the local key, so a reply made with kKey decodes without a
// negotiation. The cases that need a key mismatch put kKey2 into the reply, not into the session.
TuyaSession session(const std::string& version, const std::string& cipherKey = kKey,
                    const std::string& hmacKey = kKey) {
    TuyaSession s;
    s.version = version;
    s.localKey = kKey;
    s.cipherKey = cipherKey;
    s.hmacKey = hmacKey;
    return s;
}

// A plug's 55AA reply: header, body, CRC-32 (hmacKey empty) or HMAC, suffix.
std::string reply55(uint32_t cmd, const std::string& body, const std::string& hmacKey = "") {
    // The length field counts what follows the 16-byte header: body plus 8 (CRC-32 and suffix) or
    // body plus 36 (32-byte HMAC and suffix). A 4-byte return code alone therefore gives 12 or 40.
    std::string f = be32(0x55AA) + be32(9) + be32(cmd) + be32(static_cast<uint32_t>(body.size() + (hmacKey.empty() ? 8 : 36)));
    f += body;
    // The checksum runs over header and body, so it must be computed after the body is appended
    // and before the suffix is.
    f += hmacKey.empty() ? be32(Crc32(f)) : HmacSha256(hmacKey, f);
    return f + be32(0xAA55);
}

// A plug's 6699 reply sealed under key.
std::string reply66(uint32_t cmd, const std::string& plain, const std::string& key) {
    // The length field counts the 12-byte nonce, the ciphertext and the 16-byte tag, hence plus
    // 28, but not the 4-byte suffix. That differs from 55AA, where the suffix is included.
    std::string f = be32(0x6699).substr(0, 4) + std::string(2, '\0') + be32(9) + be32(cmd) +
                    be32(static_cast<uint32_t>(plain.size() + 28));
    const std::string nonce(12, 'n');
    std::string tag, sealed;
    // The associated data is the 18-byte header without its 4-byte prefix: two zero bytes,
    // sequence, command and length. The header must be complete before sealing, because a later
    // change to one of these fields would make the tag fail.
    EXPECT_TRUE(AesGcm(true, key, nonce, plain, f.substr(4, 14), tag, sealed));
    return f + nonce + sealed + tag + be32(0x9966);
}

// ---- building ---------------------------------------------------------------------------

TEST(TuyaFrame, VersionHeaderAndHeaderRule) {
    EXPECT_EQ(VersionHeader("3.3"), std::string("3.3") + std::string(12, '\0'));
    EXPECT_EQ(VersionHeader("3"), std::string("3") + std::string(14, '\0'));
    // The session commands 3, 4 and 5 and the queries 10 and 16 go without the version header; the
    // set commands 7 and 13 and the report 8 carry it.
    for (uint32_t cmd : {3u, 4u, 5u, 9u, 10u, 16u, 18u, 64u}) EXPECT_FALSE(CommandCarriesHeader(cmd)) << cmd;
    for (uint32_t cmd : {7u, 8u, 13u}) EXPECT_TRUE(CommandCarriesHeader(cmd)) << cmd;
    EXPECT_TRUE(NeedsSessionKey("3.4"));
    EXPECT_TRUE(NeedsSessionKey("3.5"));
    EXPECT_FALSE(NeedsSessionKey("3.3"));
    // The version has to match exactly: a prefix comparison would wrongly take "3.45" for 3.4.
    EXPECT_FALSE(NeedsSessionKey("3.45"));
}

TEST(TuyaFrame, FiftyFiveAaFramesByteForByte) {
    // Expected bytes from an independent implementation of the layout.
    struct Case {
        uint32_t seq, cmd;
        const char* version;
        const char* expected;
    } cases[] = {
        // 3.3 set: clear "3.3" header between the length and the ciphertext, CRC-32.
        {1, 7, "3.3",
         "000055aa000000010000000700000027332e33000000000000000000000000e01bb6c8e8a431461f164868744b2fef1c7489bb0000aa55"},
        // 3.3 status query: no header.
        {1, 10, "3.3", "000055aa000000010000000a00000018e01bb6c8e8a431461f164868744b2fef66a3f5130000aa55"},
        // 3.4 set: header inside the ciphertext, HMAC-SHA256 under the HMAC key.
        {3, 13, "3.4",
         "000055aa000000030000000d000000444490b05d74be9368c24a038cbaeded8e22a6bc7833c9f7877a96acce4d7b847d381900d0314bace"
         "38dba2586634cdae9de1cd5391912a220a36fd63baf6ce2a60000aa55"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(BuildFrame(c.seq, c.cmd, c.version, kKey, kKey2, "{\"a\":1}")), c.expected) << c.cmd;
    }
    EXPECT_EQ(hex(BuildFrame(3, 16, "3.4", kKey, kKey2, "{}")),
              "000055aa000000030000001000000034cb70ddc25a2a2045b4c13084418a9abb566fb9a56a071a56d930c537560929f6486426bb1"
              "90c9b3147e584ca86c77fd00000aa55");
}

TEST(TuyaFrame, SixtyNineNineFramesSealHeaderAndPayload) {
    struct Case {
        uint32_t cmd;
        bool header;
    } cases[] = {{13, true}, {16, false}, {3, false}, {5, false}};
    const std::string payload = "{\"dps\":{\"1\":true}}";
    for (const Case& c : cases) {
        const std::string f = BuildFrame(7, c.cmd, "3.5", kKey, kKey2, payload);
        const std::string plainExpected = (c.header ? VersionHeader("3.5") : "") + payload;
        // The fixed part of a frame is 50 bytes: header 18, nonce 12, tag 16 and suffix 4.
        ASSERT_EQ(f.size(), plainExpected.size() + 50) << c.cmd;
        EXPECT_EQ(hex(f.substr(0, 6)), "000066990000");
        EXPECT_EQ(GetBe32(f, 6), 7u);
        EXPECT_EQ(GetBe32(f, 10), c.cmd);
        EXPECT_EQ(GetBe32(f, 14), plainExpected.size() + 28);
        EXPECT_EQ(hex(f.substr(f.size() - 4)), "00009966");
        // The last 20 bytes are tag and suffix. Opening under kKey also proves that the HMAC key
        // passed to BuildFrame plays no part in a 3.5 frame.
        std::string tag = f.substr(f.size() - 20, 16), plain;
        ASSERT_TRUE(AesGcm(false, kKey, f.substr(18, 12), f.substr(30, plainExpected.size()), f.substr(4, 14), tag, plain));
        EXPECT_EQ(plain, plainExpected) << c.cmd;
    }
    // Fresh nonce per frame.
    EXPECT_NE(BuildFrame(1, 16, "3.5", kKey, kKey, "{}").substr(18, 12), BuildFrame(1, 16, "3.5", kKey, kKey, "{}").substr(18, 12));
}

// ---- cutting ----------------------------------------------------------------------------

TEST(TuyaFrame, CutFrameSkipsGarbageAndWaitsForWholeFrames) {
    const std::string frame = BuildFrame(1, 10, "3.3", kKey, kKey, "{}");
    std::string out;

    // The explicit length builds the garbage from exactly three bytes. They are discarded with the
    // frame, while the bytes behind it stay in the buffer for the next call.
    std::string buffer = std::string("\x01\x02\x03", 3) + frame + "tail";
    ASSERT_TRUE(CutFrame(buffer, out));
    EXPECT_EQ(out, frame);
    EXPECT_EQ(buffer, "tail");

    buffer = std::string(20, 'z');
    EXPECT_FALSE(CutFrame(buffer, out));
    // Without a prefix in sight the last three bytes are kept, since they could be the start of a
    // 4-byte prefix whose last byte has yet to arrive.
    EXPECT_EQ(buffer, "zzz");

    // A prefix split across two reads survives the first.
    buffer = std::string(20, 'z') + frame.substr(0, 3);
    EXPECT_FALSE(CutFrame(buffer, out));
    buffer += frame.substr(3);
    ASSERT_TRUE(CutFrame(buffer, out));
    EXPECT_EQ(out, frame);
    EXPECT_TRUE(buffer.empty());

    // Incomplete frames wait untouched; two frames come out one by one.
    buffer = frame.substr(0, frame.size() - 1);
    EXPECT_FALSE(CutFrame(buffer, out));
    EXPECT_EQ(buffer.size(), frame.size() - 1);
    const std::string frame35 = BuildFrame(2, 16, "3.5", kKey, kKey, "{}");
    // One byte short of the 18-byte 6699 header, so the length field is incomplete and must not be
    // read yet.
    buffer = frame35.substr(0, 17);
    EXPECT_FALSE(CutFrame(buffer, out));
    EXPECT_EQ(buffer.size(), 17u);
    buffer = frame + frame35;
    ASSERT_TRUE(CutFrame(buffer, out));
    EXPECT_EQ(out, frame);
    ASSERT_TRUE(CutFrame(buffer, out));
    EXPECT_EQ(out, frame35);
    EXPECT_FALSE(CutFrame(buffer, out));
}

// The limit applies to the whole frame. A 6699 length of 65515 plus 22 (header and suffix) is
// 65537, one too many, while 65514 gives exactly 65536. For 55AA, 0xFFFFFFF0 plus the 16-byte
// header would wrap to 0 in 32 bits.
TEST(TuyaFrame, CutFrameDropsOversizedLengths) {
    struct Case {
        const char* name;
        std::string head;
    } cases[] = {
        {"55AA 70000", be32(0x55AA) + be32(1) + be32(8) + be32(70000)},
        {"55AA near 2^32", be32(0x55AA) + be32(1) + be32(8) + be32(0xFFFFFFF0u)},
        // 0xFFFFFFF0 + 22 wraps to 6 in 32 bits: it must not become a 6-byte frame.
        {"6699 near 2^32", be32(0x6699) + std::string(2, '\0') + be32(1) + be32(8) + be32(0xFFFFFFF0u)},
        {"6699 65515", be32(0x6699) + std::string(2, '\0') + be32(1) + be32(8) + be32(65515)},
    };
    for (const Case& c : cases) {
        std::string buffer = c.head + std::string(64, 'x');
        std::string out;
        EXPECT_FALSE(CutFrame(buffer, out)) << c.name;
        // The whole buffer goes, not just the bad header: resuming the prefix search in the 64
        // filler bytes would have left three of them.
        EXPECT_TRUE(buffer.empty()) << c.name;
    }
    // The largest allowed 6699 frame (65,536 bytes) is waited for, not dropped.
    std::string buffer = be32(0x6699) + std::string(2, '\0') + be32(1) + be32(8) + be32(65514);
    std::string out;
    EXPECT_FALSE(CutFrame(buffer, out));
    EXPECT_EQ(buffer.size(), 18u);
}

// ---- decoding ---------------------------------------------------------------------------

TEST(TuyaFrame, DecodeReadsReturnCodesAndHeaders) {
    // The body length modulo 16 tells the 3.3 layouts apart. With this 32-byte ciphertext, code
    // plus blocks is 36 (remainder 4), clear header plus blocks 47 (remainder 15), and all three
    // parts 51 (remainder 3).
    const std::string ct = AesEcb(true, kKey, "{\"dps\":{\"1\":true}}", true);   // 32 bytes
    const std::string h33 = VersionHeader("3.3");
    struct Case {
        const char* name;
        std::string version;
        std::string frame;
        std::string payload;
    } cases[] = {
        {"3.3 code + ciphertext", "3.3", reply55(10, be32(0) + ct), ct},
        {"3.3 ciphertext only", "3.3", reply55(10, ct), ct},
        {"3.3 code + clear header + blocks", "3.3", reply55(8, be32(0) + h33 + ct), ct},
        {"3.3 clear header + blocks", "3.3", reply55(8, h33 + ct), ct},
        // 3.4 never has a clear header: 19 + 16k is read without a return code.
        {"3.4 19+16k", "3.4", reply55(8, be32(0) + h33 + ct, kKey), be32(0) + h33 + ct},
        {"3.4 code + ciphertext", "3.4", reply55(16, be32(0) + ct, kKey), ct},
        {"3.3 non-zero code with data", "3.3", reply55(10, be32(1) + ct), ct},
        {"3.3 code 0, nothing", "3.3", reply55(7, be32(0)), ""},
        // A ciphertext that happens to begin with "3." is not a clear header.
        {"3.3 ciphertext starting 3.", "3.3", reply55(10, be32(0) + "3." + std::string(14, 'q')),
         "3." + std::string(14, 'q')},
        {"3.4 ciphertext starting 3.", "3.4", reply55(10, "3." + std::string(30, 'q'), kKey), "3." + std::string(30, 'q')},
    };
    for (const Case& c : cases) {
        ReplyFrame out;
        std::string error;
        ASSERT_TRUE(DecodeFrame(session(c.version), c.frame, out, error)) << c.name << ": " << error;
        EXPECT_EQ(out.payload, c.payload) << c.name;
        EXPECT_EQ(out.command, GetBe32(c.frame, 8)) << c.name;
    }
}

// Here the payload is compared as plaintext, because opening the seal is part of decoding. A lone
// zero code and an empty plaintext both succeed with an empty payload.
TEST(TuyaFrame, DecodeSixtyNineNineReturnCodes) {
    struct Case {
        uint32_t cmd;
        std::string plain;
        std::string payload;
    } cases[] = {
        {4, be32(0) + std::string(48, 'n'), std::string(48, 'n')},   // 52 bytes: code removed
        {4, std::string(48, 'n'), std::string(48, 'n')},             // 48 bytes: whole
        {16, be32(0) + "{\"dps\":{}}", "{\"dps\":{}}"},
        {13, be32(0), ""},
        {13, "", ""},
    };
    for (const Case& c : cases) {
        ReplyFrame out;
        std::string error;
        ASSERT_TRUE(DecodeFrame(session("3.5"), reply66(c.cmd, c.plain, kKey), out, error)) << error;
        EXPECT_EQ(out.command, c.cmd);
        EXPECT_EQ(out.payload, c.payload);
    }
}

TEST(TuyaFrame, DecodeFailureTexts) {
    std::string badCrc = reply55(10, be32(0) + std::string(16, 'c'));
    // Offset 20 is the first byte after the 16-byte header and the return code, so the code still
    // reads 0 and just the checksum is wrong.
    badCrc[20] ^= 1;
    std::string shortLength = reply55(10, "");
    shortLength[15] = 7;   // length 7 < 8
    // A non-zero return code is a refusal here when no data follows it, and it is printed
    // unsigned, so 0xFFFFFFFF reads 4294967295. The "below HMAC" frame has length 20 + 8 = 28,
    // under the 36 that HMAC and suffix need. The truncated 6699 frame keeps 40 of its 56 bytes.
    struct Case {
        const char* name;
        std::string version;
        std::string frame;
        std::string error;
    } cases[] = {
        {"refusal 3.3", "3.3", reply55(10, be32(1)), "Perangkat menolak perintah (kode 1)."},
        {"refusal big code", "3.4", reply55(10, be32(0xFFFFFFFFu), kKey), "Perangkat menolak perintah (kode 4294967295)."},
        {"refusal 3.5", "3.5", reply66(16, be32(2), kKey), "Perangkat menolak perintah (kode 2)."},
        {"bad crc", "3.3", badCrc, "CRC jawaban tidak cocok (versi protokol mungkin salah)."},
        {"wrong hmac key", "3.4", reply55(10, be32(0) + std::string(16, 'c'), kKey2),
         "Kunci (Local Key) salah atau versi protokol tidak cocok."},
        {"wrong gcm key", "3.5", reply66(16, be32(0) + "{}", kKey2), "Kunci (Local Key) salah atau versi protokol tidak cocok."},
        {"short 55AA length", "3.3", shortLength, "Jawaban perangkat terlalu pendek."},
        {"3.4 length below HMAC", "3.4", reply55(10, be32(0) + std::string(16, 'c')), "Jawaban perangkat terlalu pendek."},
        {"short 6699 length", "3.5", be32(0x6699) + std::string(2, '\0') + be32(1) + be32(16) + be32(27) + std::string(27, 'x'),
         "Jawaban perangkat v3.5 terlalu pendek."},
        {"truncated 6699", "3.5", reply66(16, be32(0) + "{}", kKey).substr(0, 40), "Jawaban perangkat v3.5 terlalu pendek."},
    };
    for (const Case& c : cases) {
        ReplyFrame out;
        std::string error;
        EXPECT_FALSE(DecodeFrame(session(c.version), c.frame, out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// ---- payload text -----------------------------------------------------------------------

TEST(TuyaFrame, PayloadTextFindsTheJsonObject) {
    // The two bytes of the accented letter must survive inside the object, although the fallback
    // for text that is not JSON drops bytes such as 0xFF. Encrypted, this 27-byte object fills 32
    // bytes, so "abc" makes the payload 35 and the three spare bytes are ignored.
    const std::string json = "{\"dps\":{\"1\":true},\"n\":\"\xC3\xA9\"}";
    struct Case {
        const char* name;
        std::string version;
        std::string payload;
        std::string text;
    } cases[] = {
        {"header, zeros, json, control bytes", "3.3",
         AesEcb(true, kKey, VersionHeader("3.3") + json + "\r\n\x01", true), json},
        {"plain json 3.5", "3.5", VersionHeader("3.5") + json, json},
        {"tail shorter than a block dropped", "3.4", AesEcb(true, kKey, json, true) + "abc", json},
        {"not json: printable bytes only", "3.5", std::string("ok\x01\xff!", 5), "ok!"},
        {"undecryptable", "3.3", "abc", ""},
    };
    for (const Case& c : cases) {
        ReplyFrame reply;
        reply.payload = c.payload;
        // The session's cipher key is kKey, which the 3.3 and 3.4 cases were encrypted with. The
        // 3.5 payloads are read as they stand, and the 3-byte 3.3 payload holds no whole block, so
        // the text is empty.
        EXPECT_EQ(PayloadText(session(c.version), reply), c.text) << c.name;
    }
}

} // namespace
