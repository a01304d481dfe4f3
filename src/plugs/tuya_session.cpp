/*
 * Runs one request against a plug over TCP, trying protocol versions in turn until one succeeds or
 * the connection itself fails. RunWithVersionFallback calls Attempt for each candidate version; an
 * attempt connects, negotiates a session key where the version needs one, and hands its payload to
 * Exchange, which sends it and reads frames until one settles the outcome. These steps share one
 * TuyaSession and depend on their order, because the keys, sequence number and receive buffer left
 * by one step are used by the next. Failures travel up as text in the result.
 */
#include "plugs/tuya_session.h"

#include <atomic>
#include <charconv>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/crypto.h"
#include "plugs/tuya_ciphers.h"

namespace TuyaLocal {

namespace {

// RILO_TUYA_TCP_PORT moves the plugs' port for a sandboxed run whose plugs are loopback peers.
uint16_t portFromEnvironment() {
    const char* text = std::getenv("RILO_TUYA_TCP_PORT");
    uint16_t port = 0;
    if (!text) return kTuyaTcpPort;
    const std::string_view v(text);
    const auto r = std::from_chars(v.data(), v.data() + v.size(), port);
    // The whole text must be a number from 1 to 65535. "70000" overflows uint16_t and "6668x"
    // leaves a character unread; both fall back to the default, as "0" does.
    return r.ec == std::errc() && r.ptr == v.data() + v.size() && port != 0 ? port : kTuyaTcpPort;
}

// The environment is read once, at program start; after that only SetLanPort changes the value.
// Connect does not look here but uses the port in its target.
std::atomic<uint16_t> g_lanPort{portFromEnvironment()};

const char* const kReceiveTimeout = "Colokan tidak menjawab (timeout).";

// Whole milliseconds left until `deadline` on the monotonic tick, never below 0.
int remainingMs(uint64_t deadline) {
    const uint64_t now = platform::tickMs();
    if (now >= deadline) return 0;
    const uint64_t left = deadline - now;
    return left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

std::string endpointText(const LanTarget& target) { return target.ip + ":" + std::to_string(target.port); }

} // namespace

uint16_t LanPort() { return g_lanPort.load(); }
void SetLanPort(uint16_t port) { g_lanPort.store(port); }

// ---- connection and frames ------------------------------------------------------------

bool Connect(platform::TcpSocket& socket, const LanTarget& target, std::string& error) {
    uint32_t address = 0;
    if (!platform::parseIpv4(target.ip, address)) {
        error = "IP colokan tidak valid (" + target.ip + ").";
        return false;
    }
    if (!socket.create()) {
        error = "Gagal membuat socket.";
        return false;
    }
    int startError = 0;
    switch (socket.startConnect(address, target.port, startError)) {
    case platform::TcpSocket::ConnectStart::Connected:
        return true;
    case platform::TcpSocket::ConnectStart::Failed:
        error = "Tidak bisa terhubung ke " + endpointText(target) + ".";
        return false;
    case platform::TcpSocket::ConnectStart::Pending:
        break;
    }
    switch (socket.waitConnected(kConnectWaitMs)) {
    case platform::TcpSocket::ConnectWait::Timeout:
        error = "Colokan " + target.ip +
                " tidak menjawab (timeout). Pastikan PC di WiFi toko yang sama, colokan menyala, dan IP-nya benar.";
        return false;
    case platform::TcpSocket::ConnectWait::Exception:
    case platform::TcpSocket::ConnectWait::Failed:
        error = "Koneksi ke " + endpointText(target) + " ditolak.";
        return false;
    case platform::TcpSocket::ConnectWait::Writable:
        break;
    }
    // A writable socket only tells that the connect attempt has ended, not that it succeeded; the
    // pending error decides.
    const int pending = socket.pendingError();
    if (pending != 0) {
        error = "Koneksi ke " + endpointText(target) + " gagal (kode " + std::to_string(pending) + ").";
        return false;
    }
    return true;
}

// Sends one whole frame or fails. After a failure part of the frame may already be on the wire, so
// the connection cannot carry another request; the callers give up the attempt.
bool SendFrame(TuyaSession& session, uint32_t command, const std::string& payload, std::string& error) {
    ++session.seq;
    const std::string frame = BuildFrame(static_cast<uint32_t>(session.seq), command, session.version,
                                         session.cipherKey, session.hmacKey, payload);
    const uint64_t deadline = platform::tickMs() + kSendWaitMs;
    size_t sent = 0;
    while (sent < frame.size()) {
        const platform::NetIo io = session.socket.send(frame.data() + sent, frame.size() - sent);
        if (io.status == platform::NetIo::Ok) {
            sent += io.bytes;
            continue;
        }
        if (io.status == platform::NetIo::WouldBlock) {
            const int left = remainingMs(deadline);
            if (left <= 0) {
                error = "Kirim ke colokan timeout.";
                return false;
            }
            // The outcome of the wait is not needed: the loop simply tries to send again, and the
            // one deadline for the whole frame ends it.
            session.socket.waitWritable(left);
            continue;
        }
        error = "Koneksi ke colokan terputus saat mengirim.";
        return false;
    }
    return true;
}

// Takes the next frame from the bytes already buffered or else from the socket. One read may bring
// part of a frame or several; the surplus stays in rxBuffer for the next call. False can mean a
// timeout, a closed connection or a frame that failed its check, and such a frame is already gone
// from the buffer.
bool ReceiveFrame(TuyaSession& session, int timeoutMs, ReplyFrame& out, std::string& error) {
    const uint64_t deadline = platform::tickMs() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    std::string frame;
    // Comes before the deadline is looked at, so a buffered frame is returned even with a timeout
    // of 0.
    if (CutFrame(session, frame)) return DecodeFrame(session, frame, out, error);
    char buffer[4096];
    for (;;) {
        const int left = remainingMs(deadline);
        if (left <= 0 || session.socket.waitReadable(left) != platform::NetWait::Ready) {
            error = kReceiveTimeout;
            return false;
        }
        const platform::NetIo io = session.socket.receive(buffer, sizeof buffer);
        if (io.status == platform::NetIo::Closed || io.status == platform::NetIo::Failed) {
            error = "Colokan menutup koneksi tanpa menjawab. Biasanya Local Key atau versi protokol tidak cocok.";
            return false;
        }
        if (io.status == platform::NetIo::Ok) session.rxBuffer.append(buffer, io.bytes);
        if (CutFrame(session, frame)) return DecodeFrame(session, frame, out, error);
    }
}

// ---- negotiation and exchange ---------------------------------------------------------

bool NegotiateSessionKey(TuyaSession& session, std::string& error) {
    std::string localNonce(16, '\0');
    platform::randomBytes(localNonce.data(), localNonce.size());
    if (!SendFrame(session, kCmdNegotiateStart, localNonce, error)) return false;

    ReplyFrame reply;
    if (!ReceiveFrame(session, kNegotiateWaitMs, reply, error)) return false;
    if (reply.command != kCmdNegotiateReply) {
        error = "Colokan menolak negosiasi (cmd " + std::to_string(reply.command) + "). Cek Local Key.";
        return false;
    }
    std::string content;
    if (session.version == "3.5") {
        content = reply.payload;
    } else {
        const size_t whole = reply.payload.size() / 16 * 16;
        // Not done through PayloadText, which strips zero bytes and would damage the binary nonce
        // and HMAC.
        if (whole > 0) content = AesEcb(false, session.localKey, std::string_view(reply.payload).substr(0, whole), true);
    }
    // 16 bytes of the plug's nonce, then a 32-byte HMAC-SHA256.
    if (content.size() < 48) {
        error = "Balasan negosiasi terlalu pendek.";
        return false;
    }
    const std::string remoteNonce = content.substr(0, 16);
    if (!platform::constantTimeEqual(content.substr(16, 32), HmacSha256(session.localKey, localNonce))) {
        error = "Verifikasi negosiasi gagal - Local Key kemungkinan salah.";
        return false;
    }
    if (!SendFrame(session, kCmdNegotiateFinish, HmacSha256(session.localKey, remoteNonce), error)) return false;

    const std::string key = DeriveSessionKey(session.localKey, localNonce, remoteNonce, session.version);
    session.cipherKey = key;
    session.hmacKey = key;

    // Some plugs send one more frame after the finish; it is of no use and must not be
    // mistaken for the answer to the request.
    ReplyFrame ignored;
    std::string ignoredError;
    // Either outcome is fine, so the result is ignored. A silent plug costs the full
    // kSettleWaitMs.
    ReceiveFrame(session, kSettleWaitMs, ignored, ignoredError);
    session.rxBuffer.clear();
    return true;
}

namespace {

bool answersRequest(const AnswerRule& rule, uint32_t command) {
    for (uint32_t c : rule.commands)
        if (c == command) return true;
    return false;
}

// The object that holds the data points: the reply itself, or its "data" (3.4/3.5 form).
const JsonValue* dpsHolder(const JsonValue& value) {
    // The outer object wins if both hold "dps". The pointer refers into `value` and must not
    // outlive it.
    if (value.contains("dps")) return &value;
    const JsonValue& data = value.get("data");
    if (data.isObject() && data.contains("dps")) return &data;
    return nullptr;
}

} // namespace

// A set is settled by the first frame. A status skips frames of other commands, empty
// acknowledgements, objects without data points and pushes about other points. Skipping does not
// extend the deadline, since each receive gets only the time left.
ExchangeResult Exchange(TuyaSession& session, uint32_t command, const std::string& payload, const AnswerRule& rule,
                        int timeoutMs) {
    ExchangeResult result;
    if (!SendFrame(session, command, payload, result.error)) return result;
    const uint64_t deadline = platform::tickMs() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    // Until a frame that can answer has arrived, a failed receive is the outcome itself; after
    // one, the wait merely ran out on answers without data points.
    bool answerSeen = false;
    while (remainingMs(deadline) > 0) {
        ReplyFrame frame;
        std::string receiveError;
        if (!ReceiveFrame(session, remainingMs(deadline), frame, receiveError)) {
            if (!answerSeen) {
                result.error = receiveError;
                return result;
            }
            break;
        }
        if (rule.expectDps && !answersRequest(rule, frame.command)) continue;
        answerSeen = true;
        const std::string text = PayloadText(session, frame);
        // An empty text is a bare acknowledgement: enough for a set, while a status goes on
        // waiting for the values.
        if (text.empty()) {
            if (!rule.expectDps) {
                result.ok = true;
                result.reply = JsonValue::makeObject();
                return result;
            }
            continue;
        }
        bool parsed = false;
        JsonValue value = JsonValue::parse(text, &parsed);
        if (!parsed || !value.isObject()) {
            // Text that is not a JSON object counts as a refusal for sets and queries alike. An
            // exact match with the known text lets Attempt ask again with the null query.
            result.plainQueryRefused = text == kPlainQueryRefusal;
            result.error = "Colokan menolak perintah: " + text.substr(0, 80);
            return result;
        }
        if (!rule.expectDps) {
            result.ok = true;
            result.reply = std::move(value);
            return result;
        }
        const JsonValue* holder = dpsHolder(value);
        if (!holder) continue;
        const JsonValue& dps = holder->get("dps");
        if (dps.isObject() && dps.contains(rule.dpId)) {
            result.ok = true;
            // Copied, because holder points into `value`, which ends with this pass of the loop.
            result.reply = *holder;
            return result;
        }
        if (frame.command == kCmdStatusPush) continue;   // a report about other data points
        // Reading a missing switch as "off" would make a toggle switch the wrong way.
        result.error = "Status colokan tidak memuat saklar (DP " + rule.dpId + ").";
        return result;
    }
    if (rule.expectDps) {
        result.error = "Status colokan tidak terbaca.";
        return result;
    }
    result.ok = true;
    result.reply = JsonValue::makeObject();
    return result;
}

// ---- attempts and runs ----------------------------------------------------------------

std::string StatusPayload(const std::string& version, const std::string& deviceId, int64_t unixSeconds) {
    // The newer versions send no device id, which is why VersionsToTry drops only 3.3 when the id
    // is missing.
    if (NeedsSessionKey(version)) return "{}";
    JsonValue o = JsonValue::makeObject();
    o.set("gwId", deviceId);
    o.set("devId", deviceId);
    o.set("uid", deviceId);
    o.set("t", std::to_string(unixSeconds));
    return o.dump();
}

std::string SetPayload(const std::string& version, const std::string& deviceId, const std::string& dpId,
                       bool on, int64_t unixSeconds) {
    JsonValue dps = JsonValue::makeObject();
    dps.set(dpId, JsonValue(on));
    JsonValue o = JsonValue::makeObject();
    // The newer form nests the data points in "data" and sends the time as a number; the older one
    // keeps them at the top level, adds the device id and sends the time as text. Switching point
    // "1" on gives "dps" the value {"1":true} in both.
    if (NeedsSessionKey(version)) {
        JsonValue data = JsonValue::makeObject();
        data.set("dps", std::move(dps));
        o.set("protocol", JsonValue(5));
        o.set("t", JsonValue(static_cast<double>(unixSeconds)));
        o.set("data", std::move(data));
    } else {
        o.set("devId", deviceId);
        o.set("uid", deviceId);
        o.set("t", std::to_string(unixSeconds));
        o.set("dps", std::move(dps));
    }
    return o.dump();
}

std::string NullDpsQueryPayload(const std::string& deviceId, const std::string& dpId, int64_t unixSeconds) {
    JsonValue dps = JsonValue::makeObject();
    // A default JsonValue is null, so the frame has the shape of a 3.3 set but names no new value.
    dps.set(dpId, JsonValue());
    JsonValue o = JsonValue::makeObject();
    o.set("devId", deviceId);
    o.set("uid", deviceId);
    o.set("t", std::to_string(unixSeconds));
    o.set("dps", std::move(dps));
    return o.dump();
}

// One try under one version, on a connection of its own. The address and key length are checked
// before any network use.
OpResult Attempt(const LanTarget& target, const std::string& version, bool query, bool on,
                 const std::string& dpId, int timeoutMs) {
    OpResult result;
    result.versionUsed = version;
    if (target.ip.empty()) {
        result.error = "IP colokan belum diisi.";
        return result;
    }
    if (target.localKey.size() != 16) {
        result.error = "Local Key colokan harus tepat 16 karakter.";
        return result;
    }
    TuyaSession session;
    if (!Connect(session.socket, target, result.error)) {
        // Another version cannot help when TCP itself fails, so the run stops instead of waiting
        // for the same timeout again.
        result.stopTrying = true;
        return result;   // the session's socket closes with it
    }
    // Negotiation runs under the local key, so the cipher and HMAC keys start as copies of it;
    // with 3.3 they stay that way for the whole attempt.
    session.localKey = target.localKey;
    session.cipherKey = target.localKey;
    session.hmacKey = target.localKey;
    session.version = version;

    if (NeedsSessionKey(version) && !NegotiateSessionKey(session, result.error)) return result;

    const bool modern = NeedsSessionKey(version);
    const int64_t now = platform::unixMs() / 1000;
    ExchangeResult exchanged;
    if (query) {
        const uint32_t command = modern ? kCmdQueryNew : kCmdQuery;
        AnswerRule rule{true, {command}, dpId};
        exchanged = Exchange(session, command, StatusPayload(version, target.deviceId, now), rule, timeoutMs);
        // The second query reuses the connection and its sequence counter and gets the full
        // timeoutMs again, so a refused query can take up to about twice as long.
        if (exchanged.plainQueryRefused && version == "3.3") {
            // Such plugs answer the null query with an empty acknowledgement and then report
            // the listed data point, as a push or in a reply to the control frame.
            rule.commands = {kCmdControlNew, kCmdStatusPush};
            exchanged = Exchange(session, kCmdControlNew, NullDpsQueryPayload(target.deviceId, dpId, now), rule,
                                 timeoutMs);
        }
    } else {
        exchanged = Exchange(session, modern ? kCmdControlNew : kCmdControl,
                             SetPayload(version, target.deviceId, dpId, on, now), AnswerRule{}, timeoutMs);
    }
    if (!exchanged.ok) {
        result.error = exchanged.error;
        return result;
    }
    result.ok = true;
    // A set may be confirmed by an empty acknowledgement; dps then stays null and says nothing
    // about the switch.
    if (exchanged.reply.contains("dps")) result.dps = exchanged.reply.get("dps");
    return result;
}

// Puts the stored version first, then newest to oldest, without repeats. A stored "3.4" gives 3.4,
// 3.5, 3.3, or just 3.4, 3.5 without a device id. An unknown stored version is skipped; 3.5 and
// 3.4 are in the list in every case, so it is never empty.
std::vector<std::string> VersionsToTry(const LanTarget& target) {
    std::vector<std::string> list;
    for (const std::string& v : {target.version, std::string("3.5"), std::string("3.4"), std::string("3.3")}) {
        if (v != "3.3" && v != "3.4" && v != "3.5") continue;
        if (v == "3.3" && target.deviceId.empty()) continue;
        bool seen = false;
        for (const std::string& have : list) seen = seen || have == v;
        if (!seen) list.push_back(v);
    }
    return list;
}

// A set may reach the plug more than once when an earlier try timed out. It carries the wanted
// on/off value rather than a toggle, so repeating it leads to the same state.
OpResult RunWithVersionFallback(const LanTarget& target, bool query, bool on, const std::string& dpId) {
    const int timeoutMs = query ? kStatusTimeoutMs : kSetTimeoutMs;
    OpResult firstFailure;
    bool failed = false;
    for (const std::string& version : VersionsToTry(target)) {
        OpResult r = Attempt(target, version, query, on, dpId, timeoutMs);
        if (r.ok) return r;
        // The first failure belongs to the stored version when that one is usable, so its text is
        // kept over those of the fallback versions.
        if (!failed) {
            firstFailure = r;
            failed = true;
        }
        if (r.stopTrying) return r;
    }
    return firstFailure;
}

// Reads data point "1"; the false has no effect on a query.
OpResult QueryStatus(const LanTarget& target) { return RunWithVersionFallback(target, true, false, "1"); }

} // namespace TuyaLocal
