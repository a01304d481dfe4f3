// Feeds arbitrary bytes, as a plug on the LAN could send them, through the receive path:
// cutting frames off a buffer that grows in chunks, decoding each under every version, and
// turning payloads into text. In "repair" mode each cut frame first gets a valid CRC, HMAC
// or GCM seal, so that the code behind the integrity checks is explored too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugs/tuya_ciphers.h"
#include "plugs/tuya_frame.h"
#include "plugs/tuya_session.h"

namespace {

void putBe32At(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

void repair(const TuyaSession& session, std::string& frame) {
    if (TuyaLocal::GetBe32(frame, 0) == 0x00006699u) {
        const uint64_t length = TuyaLocal::GetBe32(frame, 14);
        if (length < 28 || frame.size() < length + 22) return;
        const size_t plainLen = static_cast<size_t>(length) - 28;
        std::string tag, sealed;
        if (!TuyaLocal::AesGcm(true, session.cipherKey, frame.substr(18, 12), frame.substr(30, plainLen),
                               frame.substr(4, 14), tag, sealed))
            return;
        frame.replace(30, plainLen, sealed);
        frame.replace(30 + plainLen, 16, tag);
        return;
    }
    const bool hmac = session.version == "3.4";
    const uint64_t length = TuyaLocal::GetBe32(frame, 12);
    const uint64_t trailer = hmac ? 36 : 8;
    if (length < trailer || frame.size() < length + 16) return;
    const size_t covered = 16 + static_cast<size_t>(length - trailer);
    if (hmac) frame.replace(covered, 32, TuyaLocal::HmacSha256(session.hmacKey, frame.substr(0, covered)));
    else putBe32At(frame, covered, TuyaLocal::Crc32(std::string_view(frame).substr(0, covered)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the version, the read size and repair mode.
    static const char* const kVersions[] = {"3.3", "3.4", "3.5", "3.1"};
    const uint8_t control = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool repairFrames = (control & 0x80) != 0;
    const size_t chunk = 1 + ((control >> 2) & 0x1F) * 16;

    TuyaSession session;
    session.version = kVersions[control & 3];
    session.localKey = session.cipherKey = session.hmacKey = "0123456789abcdef";

    for (size_t at = 0; at < input.size(); at += chunk) {
        session.rxBuffer.append(input, at, chunk);
        std::string frame;
        while (TuyaLocal::CutFrame(session, frame)) {
            if (frame.size() > TuyaLocal::kMaxFrameBytes) __builtin_trap();
            if (repairFrames) repair(session, frame);
            TuyaLocal::ReplyFrame reply;
            std::string error;
            if (TuyaLocal::DecodeFrame(session, frame, reply, error)) {
                if (reply.payload.size() >= frame.size()) __builtin_trap();
                (void)TuyaLocal::PayloadText(session, reply);
            } else if (error.empty()) {
                __builtin_trap();   // every failure carries its text
            }
        }
        if (session.rxBuffer.size() > TuyaLocal::kMaxFrameBytes + chunk) __builtin_trap();
    }
    return 0;
}
