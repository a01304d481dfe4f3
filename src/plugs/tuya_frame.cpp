/*
 * Builds, cuts and decodes the binary frames exchanged with a plug over a TCP byte stream.
 * BuildFrame turns a payload into one encrypted frame whose layout depends on the protocol
 * version. On the way back, CutFrame takes a whole frame off the receive buffer, DecodeFrame
 * checks it and removes its envelope, and PayloadText turns the result into text, decrypting first
 * where DecodeFrame left ciphertext. Nothing is kept between calls: sequence number, keys and
 * buffer come from the caller.
 */
#include "plugs/tuya_frame.h"

#include "platform/crypto.h"
#include "plugs/tuya_ciphers.h"
#include "plugs/tuya_session.h"

namespace TuyaLocal {

namespace {

// The length field counts differently in the two formats. In a 55AA frame it covers body, checksum
// and suffix, so the whole frame is length + 16. In a 6699 frame it covers nonce, ciphertext and
// tag but not the suffix, so the whole frame is length + 18 + 4.
constexpr uint32_t kPrefix55AA = 0x000055AAu;
constexpr uint32_t kPrefix6699 = 0x00006699u;
constexpr uint32_t kSuffix55AA = 0x0000AA55u;
constexpr uint32_t kSuffix6699 = 0x00009966u;
constexpr size_t kHeader55AA = 16;   // prefix, seq, cmd, len
constexpr size_t kHeader6699 = 18;   // prefix, reserved, seq, cmd, len
constexpr size_t kGcmNonce = 12;
constexpr size_t kGcmTag = 16;

const char* const kTooShort35 = "Jawaban perangkat v3.5 terlalu pendek.";
const char* const kTooShort = "Jawaban perangkat terlalu pendek.";
const char* const kWrongKey = "Kunci (Local Key) salah atau versi protokol tidak cocok.";
const char* const kBadCrc = "CRC jawaban tidak cocok (versi protokol mungkin salah).";

std::string refusalText(uint32_t code) {
    return "Perangkat menolak perintah (kode " + std::to_string(code) + ").";
}

bool startsWithPrefix(std::string_view bytes, size_t at) {
    if (bytes.size() < at + 4) return false;
    const uint32_t v = GetBe32(bytes, at);
    return v == kPrefix55AA || v == kPrefix6699;
}

// Opens a 6699 frame with AES-GCM. The tag also covers the 14 header bytes after the prefix, which
// must be the same span BuildFrame authenticates. `out` is written only on success.
bool decode6699(std::string_view frame, const std::string& cipherKey, ReplyFrame& out, std::string& error) {
    if (frame.size() < kHeader6699) { error = kTooShort35; return false; }
    const uint32_t command = GetBe32(frame, 10);
    const uint64_t length = GetBe32(frame, 14);
    if (length < kGcmNonce + kGcmTag || frame.size() < length + 22) {
        error = kTooShort35;
        return false;
    }
    const std::string_view aad = frame.substr(4, 14);
    const std::string_view nonce = frame.substr(18, kGcmNonce);
    // Starts after header and nonce (18 + 12) and ends with the tag. A length of 30 leaves 18
    // bytes here: 2 of ciphertext and 16 of tag.
    const std::string_view sealed = frame.substr(30, static_cast<size_t>(length) - kGcmNonce);
    std::string tag(sealed.substr(sealed.size() - kGcmTag));
    std::string plain;
    if (!AesGcm(false, cipherKey, nonce, sealed.substr(0, sealed.size() - kGcmTag), aad, tag, plain)) {
        error = kWrongKey;
        return false;
    }
    // NegotiateSessionKey reads its 48 bytes by position, so a negotiation reply loses four bytes
    // as a return code only when its size is exactly 4 + 48. Other replies lose them whenever they
    // have that many.
    const bool hasCode = command == kCmdNegotiateReply ? plain.size() == 52 : plain.size() >= 4;
    uint32_t code = 0;
    if (hasCode) {
        code = GetBe32(plain, 0);
        plain.erase(0, 4);
    }
    // A nonzero code is a refusal only when nothing follows it; otherwise the code is dropped and
    // the payload decides.
    if (code != 0 && plain.empty()) { error = refusalText(code); return false; }
    out.command = command;
    out.payload = std::move(plain);
    return true;
}

bool decode55AA(std::string_view frame, const TuyaSession& session, ReplyFrame& out, std::string& error) {
    if (frame.size() < kHeader55AA) { error = kTooShort; return false; }
    const bool hmac = session.version == "3.4";
    const uint64_t trailer = hmac ? 36 : 8;
    const uint32_t command = GetBe32(frame, 8);
    const uint64_t length = GetBe32(frame, 12);
    if (length < trailer || frame.size() < length + kHeader55AA) { error = kTooShort; return false; }
    const size_t n = static_cast<size_t>(length - trailer);
    const std::string_view covered = frame.substr(0, kHeader55AA + n);
    if (hmac) {
        const std::string expected = HmacSha256(session.hmacKey, covered);
        if (!platform::constantTimeEqual(expected, frame.substr(kHeader55AA + n, 32))) {
            error = kWrongKey;
            return false;
        }
    } else if (Crc32(covered) != GetBe32(frame, kHeader55AA + n)) {
        error = kBadCrc;
        return false;
    }
    std::string_view body = frame.substr(kHeader55AA, n);
    uint32_t code = 0;
    // The size shows whether a return code leads, since ciphertext comes in 16-byte blocks. Code
    // plus blocks leaves remainder 4; code, clear version header and blocks leave 3, as in 4 + 15
    // + 32 = 51. A body of 15 + 32 = 47 leaves 15 and so has no code.
    const bool hasCode = n % 16 == 4 || (!hmac && n % 16 == 3 && n >= 19);
    if (hasCode) {
        code = GetBe32(body, 0);
        body.remove_prefix(4);
    }
    // A clear version header can only be followed by whole cipher blocks; a ciphertext that
    // merely starts with "3." keeps its bytes.
    if (body.size() >= kVersionHeaderBytes && body[0] == '3' && body[1] == '.' &&
        (body.size() - kVersionHeaderBytes) % 16 == 0) {
        body.remove_prefix(kVersionHeaderBytes);
    }
    if (code != 0 && body.empty()) { error = refusalText(code); return false; }
    out.command = command;
    out.payload.assign(body);
    return true;
}

} // namespace

void PutBe32(std::string& bytes, uint32_t value) {
    bytes.push_back(static_cast<char>((value >> 24) & 0xFF));
    bytes.push_back(static_cast<char>((value >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(value & 0xFF));
}

// Gives 0 when fewer than four bytes remain. That matches neither prefix, so DecodeFrame passes a
// tiny frame to decode55AA, whose size check rejects it.
uint32_t GetBe32(std::string_view bytes, size_t offset) {
    if (bytes.size() < offset + 4) return 0;
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::string VersionHeader(const std::string& version) {
    std::string header(kVersionHeaderBytes, '\0');
    for (size_t i = 0; i < 3 && i < version.size(); ++i) header[i] = version[i];
    return header;
}

bool NeedsSessionKey(const std::string& version) { return version == "3.4" || version == "3.5"; }

bool CommandCarriesHeader(uint32_t command) {
    switch (command) {
    case 3: case 4: case 5: case 9: case 10: case 16: case 18: case 64: return false;
    default: return true;
    }
}

std::string BuildFrame(uint32_t seq, uint32_t command, const std::string& version,
                       std::string_view cipherKey, std::string_view hmacKey, std::string_view payload) {
    const bool header = CommandCarriesHeader(command);
    std::string plain;
    // 3.4 and 3.5 encrypt the header together with the payload; 3.3 puts it in clear before the
    // ciphertext, further down.
    if (NeedsSessionKey(version) && header) plain = VersionHeader(version);
    plain.append(payload);

    std::string frame;
    if (version == "3.5") {
        char nonce[kGcmNonce] = {};
        platform::randomBytes(nonce, sizeof nonce);
        PutBe32(frame, kPrefix6699);
        frame.append(2, '\0');
        PutBe32(frame, seq);
        PutBe32(frame, command);
        // Written before encryption because it is part of the authenticated data; GCM keeps the
        // plaintext's size, so the value is already known. A 2-byte payload without header gives 2
        // + 12 + 16 = 30 and a frame of 52 bytes.
        PutBe32(frame, static_cast<uint32_t>(plain.size() + kGcmNonce + kGcmTag));
        const std::string aad = frame.substr(4, 14);
        std::string tag, sealed;
        frame.append(nonce, sizeof nonce);
        if (AesGcm(true, cipherKey, std::string_view(nonce, sizeof nonce), plain, aad, tag, sealed)) {
            frame += sealed;
            frame += tag;
        }
        PutBe32(frame, kSuffix6699);
        return frame;
    }

    std::string body = AesEcb(true, cipherKey, plain, true);
    if (version == "3.3" && header) body.insert(0, VersionHeader(version));
    const bool hmac = version == "3.4";
    PutBe32(frame, kPrefix55AA);
    PutBe32(frame, seq);
    PutBe32(frame, command);
    PutBe32(frame, static_cast<uint32_t>(body.size() + (hmac ? 36 : 8)));
    frame += body;
    // The checksum covers everything written so far, length field included, so it must come after
    // the body and before the suffix.
    if (hmac) frame += HmacSha256(hmacKey, frame);
    else PutBe32(frame, Crc32(frame));
    PutBe32(frame, kSuffix55AA);
    return frame;
}

bool CutFrame(std::string& rxBuffer, std::string& frame) {
    for (;;) {
        if (rxBuffer.size() < kHeader55AA) return false;
        const uint32_t prefix = GetBe32(rxBuffer, 0);
        if (prefix == kPrefix6699 || prefix == kPrefix55AA) {
            uint64_t size = 0;
            if (prefix == kPrefix6699) {
                if (rxBuffer.size() < kHeader6699) return false;
                size = static_cast<uint64_t>(GetBe32(rxBuffer, 14)) + 22;
            } else {
                size = static_cast<uint64_t>(GetBe32(rxBuffer, 12)) + 16;
            }
            // Checked before waiting for the bytes; otherwise a corrupt length would keep the
            // buffer growing without a frame coming out. The whole buffer goes, since the next
            // frame's start is unknown.
            if (size > kMaxFrameBytes) {
                rxBuffer.clear();
                return false;
            }
            if (rxBuffer.size() < size) return false;
            frame.assign(rxBuffer, 0, static_cast<size_t>(size));
            rxBuffer.erase(0, static_cast<size_t>(size));
            return true;
        }
        size_t at = 1;
        while (at + 4 <= rxBuffer.size() && !startsWithPrefix(rxBuffer, at)) ++at;
        if (at + 4 <= rxBuffer.size()) {
            rxBuffer.erase(0, at);
            continue;
        }
        // Keep a prefix that may be split across two reads.
        rxBuffer.erase(0, rxBuffer.size() - 3);
        return false;
    }
}

bool CutFrame(TuyaSession& session, std::string& frame) { return CutFrame(session.rxBuffer, frame); }

bool DecodeFrame(const TuyaSession& session, std::string_view frame, ReplyFrame& out, std::string& error) {
    if (GetBe32(frame, 0) == kPrefix6699) return decode6699(frame, session.cipherKey, out, error);
    return decode55AA(frame, session, out, error);
}

std::string PayloadText(const TuyaSession& session, const ReplyFrame& reply) {
    std::string bytes;
    if (session.version == "3.5") {
        bytes = reply.payload;
    } else {
        // Only whole blocks can be decrypted: 37 bytes are cut to 32, and fewer than 16 give an
        // empty text.
        const size_t whole = reply.payload.size() / 16 * 16;
        if (whole > 0) bytes = AesEcb(false, session.cipherKey, std::string_view(reply.payload).substr(0, whole), true);
    }
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\0') text.push_back(c);
    // Starting at the brace also drops a version header that was encrypted with the JSON. Text
    // without a brace, such as a refusal message, is reduced to printable ASCII, which Exchange
    // can compare.
    const size_t brace = text.find('{');
    if (brace != std::string::npos) {
        text.erase(0, brace);
        while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x20) text.pop_back();
        return text;
    }
    std::string printable;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u <= 0x7E) printable.push_back(c);
    }
    return printable;
}

} // namespace TuyaLocal
