// Frames of the Tuya local protocol.
//
//   55AA frame (3.3, 3.4): 00 00 55 AA | seq | cmd | len | body | CRC-32 or HMAC | 00 00 AA 55
//   6699 frame (3.5):      00 00 66 99 | 00 00 | seq | cmd | len | nonce | ciphertext | tag | 00 00 99 66
//
// Building never fails; cutting takes whole frames off a receive buffer and skips garbage;
// decoding verifies a frame and strips the return code and a clear version header.
// Every length read from the network is widened to 64 bits before it is added to, so a
// length near 2^32 cannot wrap into a small frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct TuyaSession;

namespace TuyaLocal {

// Sizes and commands of the protocol.
constexpr size_t kMaxFrameBytes = 65536;
constexpr size_t kVersionHeaderBytes = 15;
constexpr uint32_t kCmdNegotiateStart = 3;
constexpr uint32_t kCmdNegotiateReply = 4;
constexpr uint32_t kCmdNegotiateFinish = 5;
constexpr uint32_t kCmdControl = 7;
constexpr uint32_t kCmdStatusPush = 8;
constexpr uint32_t kCmdQuery = 10;
constexpr uint32_t kCmdControlNew = 13;
constexpr uint32_t kCmdQueryNew = 16;

// One decoded reply. For a 55AA frame the payload is still ECB ciphertext; for a 6699
// frame it is already the plaintext. Return code and clear version header are removed.
struct ReplyFrame {
    uint32_t command = 0;
    std::string payload;
};

void PutBe32(std::string& bytes, uint32_t value);
uint32_t GetBe32(std::string_view bytes, size_t offset);

// The version's first three characters followed by zeros, 15 bytes.
std::string VersionHeader(const std::string& version);
bool NeedsSessionKey(const std::string& version);
// Whether a frame of this command sent by us carries the version header.
bool CommandCarriesHeader(uint32_t command);

std::string BuildFrame(uint32_t seq, uint32_t command, const std::string& version,
                       std::string_view cipherKey, std::string_view hmacKey, std::string_view payload);

// Takes one complete frame off the front of `rxBuffer`; false when none is complete yet.
bool CutFrame(std::string& rxBuffer, std::string& frame);
bool CutFrame(TuyaSession& session, std::string& frame);

// Verifies and opens one cut frame under the session's version and keys.
bool DecodeFrame(const TuyaSession& session, std::string_view frame, ReplyFrame& out, std::string& error);

// The reply's payload as JSON text (from the first "{"), or else its printable bytes.
std::string PayloadText(const TuyaSession& session, const ReplyFrame& reply);

} // namespace TuyaLocal
