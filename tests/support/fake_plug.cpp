// Device side of the Tuya local protocol for loopback tests.
//
// Index: wire helpers · lifecycle · connection loop · frame handling
//
// The wire code here is deliberately separate from src/plugs (own CRC table, own frame
// parsing, nlohmann::json for payloads): a mistake in the client must not be mirrored by
// the peer it is tested against.
#include "support/fake_plug.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/crypto.h"

namespace {

// ---- wire helpers ----------------------------------------------------------------------

std::atomic<uint64_t> g_eventOrder{0};
// Shared by every plug in the process; the maximum only grows until resetConcurrentRequests.
std::atomic<int> g_activeRequests{0};
std::atomic<int> g_maxActiveRequests{0};

// Marks a request as being handled for its whole hold, across every fake plug, and ends
// before the reply goes out: requests of runs that wait for each other never overlap.
struct ActiveRequest {
    ActiveRequest() {
        const int now = ++g_activeRequests;
        // A failed exchange reloads `seen`, so the loop ends once another thread has stored a
        // maximum at least as high as `now`.
        int seen = g_maxActiveRequests.load();
        while (now > seen && !g_maxActiveRequests.compare_exchange_weak(seen, now)) {
        }
    }
    ~ActiveRequest() { --g_activeRequests; }
};

// Big-endian, as every integer in the frames: 0x000055AA goes out as 00 00 55 AA.
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // The caller makes sure four bytes exist at `at`. The unsigned cast keeps a byte of 0x80 or
    // more from spreading its sign into the higher bits.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

uint32_t crcTable(uint32_t index) {
    uint32_t c = index;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

uint32_t crc32(const std::string& data) {
    // Built once, on the first call; initialisation of a local static is thread-safe, which
    // matters because each connection has its own thread.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) t[i] = crcTable(i);
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string randomBytes(size_t n) {
    std::string s(n, '\0');
    platform::randomBytes(s.data(), n);
    return s;
}

std::string ecbEncryptPadded(const std::string& key, std::string plain) {
    // Padding is never empty: 13 bytes get three bytes of value 3, while 16 bytes get a whole
    // extra block of value 16, so the reader can always find the pad length in the last byte.
    const size_t pad = 16 - plain.size() % 16;
    plain.append(pad, static_cast<char>(pad));
    std::string out;
    platform::aes128EcbEncrypt(key, plain, out);
    return out;
}

// Strict padding check: a plug that cannot read a request drops the connection.
bool ecbDecryptPadded(const std::string& key, const std::string& cipher, std::string& plain) {
    if (cipher.empty() || cipher.size() % 16 != 0) return false;
    if (!platform::aes128EcbDecrypt(key, cipher, plain) || plain.empty()) return false;
    const unsigned pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > 16) return false;
    for (size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (static_cast<unsigned char>(plain[i]) != pad) return false;
    plain.resize(plain.size() - pad);
    return true;
}

// Three version characters filled up with zero bytes to 15, the length that the request checks in
// handleFrame compare and strip.
std::string header(const std::string& version) {
    std::string h = version.substr(0, 3);
    h.resize(15, '\0');
    return h;
}

std::string frame55(uint32_t seq, uint32_t cmd, const std::string& body, bool hmac, const std::string& key) {
    std::string f;
    put32(f, 0x000055AA);
    put32(f, seq);
    put32(f, cmd);
    // The length counts all that follows it: the body plus a 32-byte HMAC or 4-byte CRC, plus the
    // 4-byte suffix. A 4-byte body with CRC gives length 12 and a frame of 28 bytes.
    put32(f, static_cast<uint32_t>(body.size() + (hmac ? 36 : 8)));
    f += body;
    // The checksum covers the prefix, the header and the body, so it has to be computed before the
    // suffix is added.
    if (hmac) f += platform::hmacSha256(key, f);
    else put32(f, crc32(f));
    put32(f, 0x0000AA55);
    return f;
}

std::string frame66(uint32_t seq, uint32_t cmd, const std::string& plain, const std::string& key) {
    std::string f;
    put32(f, 0x00006699);
    f.append(2, '\0');
    put32(f, seq);
    put32(f, cmd);
    // Counts the 12-byte nonce, the ciphertext and the 16-byte tag but, unlike the 55AA form, not
    // the suffix. The whole frame is therefore this length plus 22: 18 bytes of header and 4 of
    // suffix.
    put32(f, static_cast<uint32_t>(plain.size() + 28));
    const std::string nonce = randomBytes(12);
    std::string sealed, tag;
    // The 14 header bytes after the prefix are authenticated too, so a changed sequence, command
    // or length makes decryption fail.
    platform::aesGcmEncrypt(key, nonce, f.substr(4, 14), plain, sealed, tag);
    f += nonce + sealed + tag;
    put32(f, 0x00009966);
    return f;
}

std::string code(uint32_t c) {
    std::string s;
    put32(s, c);
    return s;
}

} // namespace

// State of one connection, used by its worker thread alone once accepted. `version` stays empty
// until a frame has been accepted and then binds the connection to that version; `sessionKey`
// counts only when `negotiated` is set.
struct FakePlug::Link {
    platform::TcpSocket socket;
    std::string rx;
    std::string version;
    bool negotiated = false;
    std::string sessionKey;
    std::string clientNonce;
    std::string deviceNonce;
};

// ---- lifecycle -------------------------------------------------------------------------

FakePlug::FakePlug(FakePlugOptions options) : options_(std::move(options)) {
    // A separate device key makes a plug that disagrees with the local key in the options; without
    // one both are the same.
    deviceKey_ = options_.deviceKey.empty() ? options_.localKey : options_.deviceKey;
    // A fresh plug has one data point, switched off, so its status is never an empty list.
    power_["1"] = false;
}

// The threads use `this`, so they must be joined before the members are destroyed.
FakePlug::~FakePlug() { stop(); }

int FakePlug::maxConcurrentRequests() { return g_maxActiveRequests.load(); }
// Restarts from the requests still being held, not from zero, so one that spans the reset is still
// counted.
void FakePlug::resetConcurrentRequests() { g_maxActiveRequests = g_activeRequests.load(); }

bool FakePlug::start() {
    if (acceptThread_.joinable()) return false;
    stopping_ = false;
    if (!listener_.listen(options_.bindAddress, options_.port)) return false;
    // Read back from the listener rather than copied from the options, so the port reported is the
    // one really bound.
    port_ = listener_.port();
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void FakePlug::stop() {
    stopping_ = true;
    // The accept thread is joined first because it alone adds workers; after that the list can no
    // longer grow.
    if (acceptThread_.joinable()) acceptThread_.join();
    if (responderThread_.joinable()) responderThread_.join();
    listener_.close();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is moved out so that the joins run without the lock: each worker takes mutex_
        // in closeLog before it ends, and joining under the lock would deadlock.
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
}

bool FakePlug::power(const std::string& dp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = power_.find(dp);
    // A data point the plug does not have reads as off.
    return it != power_.end() && it->second;
}

void FakePlug::setPower(const std::string& dp, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    power_[dp] = on;
}

std::vector<FakePlugConnection> FakePlug::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool FakePlug::waitClosedConnections(size_t count, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t closed = 0;
        // closedOrder is 0 while a connection is open, since the event counter hands out numbers
        // from 1.
        for (const FakePlugConnection& c : connections()) closed += c.closedOrder != 0;
        if (closed >= count) return true;
        // Checked after counting, so the log is looked at once even with a timeout of 0.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- connection loop -------------------------------------------------------------------

void FakePlug::acceptLoop() {
    while (!stopping_) {
        // The short wait bounds how long stop() has to wait for this thread to notice the flag.
        if (listener_.waitAcceptable(50) != platform::NetWait::Ready) continue;
        auto link = std::make_shared<Link>();
        if (!listener_.accept(link->socket)) continue;
        // Held until the worker is stored, so the log entry and its thread appear together; a fast
        // worker that wants to log waits here.
        std::lock_guard<std::mutex> lock(mutex_);
        FakePlugConnection entry;
        entry.openedOrder = ++g_eventOrder;
        entry.openedMs = platform::tickMs();
        log_.push_back(entry);
        // Workers get an index, not a reference, because log_ may move its entries when it grows.
        const size_t index = log_.size() - 1;
        workers_.emplace_back([this, link, index] { serve(link, index); });
    }
}

void FakePlug::closeLog(size_t logIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Opens and closes of all plugs draw on one counter, so they can be compared across plugs:
    // closed at 2 and the next opened at 3 means the two connections did not overlap.
    log_[logIndex].closedOrder = ++g_eventOrder;
    log_[logIndex].closedMs = platform::tickMs();
}

void FakePlug::serve(std::shared_ptr<Link> link, size_t logIndex) {
    char buffer[4096];
    bool open = true;
    while (open && !stopping_) {
        const platform::NetWait w = link->socket.waitReadable(50);
        if (w == platform::NetWait::Timeout) continue;
        if (w == platform::NetWait::Failed) break;
        const platform::NetIo io = link->socket.receive(buffer, sizeof buffer);
        if (io.status == platform::NetIo::WouldBlock) continue;
        if (io.status != platform::NetIo::Ok) break;
        // TCP keeps no frame borders: a frame may come in pieces or several at once, so bytes
        // gather here until a whole frame can be cut.
        link->rx.append(buffer, io.bytes);
        // Cut whole frames; unknown bytes are skipped one at a time.
        while (open && link->rx.size() >= 16) {
            const uint32_t prefix = get32(link->rx, 0);
            if (prefix != 0x000055AA && prefix != 0x00006699) {
                link->rx.erase(0, 1);
                continue;
            }
            // This form has its length field at bytes 14 to 17, so 16 bytes are not yet enough to
            // read it.
            if (prefix == 0x00006699 && link->rx.size() < 18) break;
            // Full frame size, the counterpart of frame66 and frame55: length 12 in a 55AA frame
            // means 28 bytes. The sum is 64-bit so that a length near the 32-bit limit cannot wrap
            // to a small size.
            const uint64_t size = prefix == 0x00006699 ? uint64_t{get32(link->rx, 14)} + 22
                                                       : uint64_t{get32(link->rx, 12)} + 16;
            // Ends the connection instead of buffering towards an absurd length.
            if (size > 65536) { open = false; break; }
            if (link->rx.size() < size) break;
            const std::string frame = link->rx.substr(0, static_cast<size_t>(size));
            link->rx.erase(0, static_cast<size_t>(size));
            if (!handleFrame(*link, frame, logIndex)) open = false;
        }
    }
    // The socket closes before the log says so; a test released by waitClosedConnections finds the
    // connection really closed.
    link->socket.close();
    closeLog(logIndex);
}

// ---- frame handling --------------------------------------------------------------------

std::string FakePlug::statusJson(const std::string& version) const {
    nlohmann::ordered_json dps = nlohmann::ordered_json::object();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [dp, on] : power_) dps[dp] = on;
    }
    const int64_t t = platform::unixMs() / 1000;
    nlohmann::ordered_json j;
    // The option has no effect for 3.3, which keeps the flat form with the device id.
    if (version != "3.3" && options_.dpsUnderData) {
        j["protocol"] = 4;
        j["t"] = t;
        j["data"]["dps"] = dps;
    } else {
        j["devId"] = options_.deviceId;
        j["dps"] = dps;
        j["t"] = t;
    }
    return j.dump();
}

// A pushed report as plugs send it: 3.3 names the device, 3.4 and 3.5 use the protocol-4 form.
std::string FakePlug::reportJson(const std::string& version, const std::string& dpsJson) const {
    nlohmann::ordered_json j;
    const int64_t t = platform::unixMs() / 1000;
    const auto dps = nlohmann::ordered_json::parse(dpsJson);
    if (version == "3.3") {
        j["devId"] = options_.deviceId;
        j["dps"] = dps;
        j["t"] = t;
    } else {
        j["protocol"] = 4;
        j["t"] = t;
        j["data"]["dps"] = dps;
    }
    return j.dump();
}

std::string FakePlug::statusText(const std::string& version) const {
    // The override replaces answers to status queries only. Reports pushed after a set still come
    // from statusJson and show the real state.
    return options_.statusOverride.empty() ? statusJson(version) : options_.statusOverride;
}

void FakePlug::applyDps(const std::string& json) {
    // Parsing without exceptions yields a discarded value for bad text, which is not an object and
    // so changes nothing.
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return;
    const nlohmann::json* dps = nullptr;
    // Takes both request forms, and a top-level "dps" wins over the one under "data". Only
    // booleans are stored: {"1":true,"9":0} switches 1 and ignores 9, while a boolean for an
    // unknown data point adds it.
    if (j.contains("dps")) dps = &j["dps"];
    else if (j.contains("data") && j["data"].is_object() && j["data"].contains("dps")) dps = &j["data"]["dps"];
    if (!dps || !dps->is_object()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = dps->begin(); it != dps->end(); ++it)
        if (it->is_boolean()) power_[it.key()] = it->get<bool>();
}

// Handles one whole frame; false tells serve() to drop the connection. The frame is logged, opened
// with the key of the moment, tied to a version, and only then treated as negotiation or request.
bool FakePlug::handleFrame(Link& link, const std::string& frame, size_t logIndex) {
    const bool is35 = get32(frame, 0) == 0x00006699;
    const uint32_t seq = get32(frame, is35 ? 6 : 4);
    const uint32_t cmd = get32(frame, is35 ? 10 : 8);
    const uint64_t length = get32(frame, is35 ? 14 : 12);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged before any check, so frames that are ignored or cannot be opened show up as well.
        log_[logIndex].commands.push_back(cmd);
    }
    // A silent plug keeps the connection open without answering, which leaves the client to its
    // own timeout.
    if (options_.silent) return true;
    auto speaks = [&](const std::string& v) {
        for (const std::string& s : options_.versions)
            if (s == v) return true;
        return false;
    };
    auto send = [&](const std::string& bytes) {
        size_t sent = 0;
        // A send may take only part of the bytes; the loop continues from there and waits when the
        // socket is full.
        while (sent < bytes.size()) {
            const platform::NetIo io = link.socket.send(bytes.data() + sent, bytes.size() - sent);
            if (io.status == platform::NetIo::Ok) sent += io.bytes;
            else if (io.status == platform::NetIo::WouldBlock) link.socket.waitWritable(100);
            else return false;
        }
        return true;
    };
    auto hold = [&] {
        ActiveRequest active;
        // Sleeps in steps of 10 ms so that stop() can cut a long hold short; a holdMs of 25
        // therefore takes three steps.
        for (int waited = 0; waited < options_.holdMs && !stopping_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Negotiation frames are under the device key; everything after a finished negotiation is
    // under the session key.
    const std::string key = link.negotiated ? link.sessionKey : deviceKey_;

    // Work out the protocol of the frame and open its content.
    std::string plain;   // 3.5: GCM plaintext; 3.4: ECB plaintext; 3.3: body as sent
    std::string version;
    if (is35) {
        // The lower bound must come first, as the subtraction of 28 below would wrap for a shorter
        // length.
        if (length < 28 || frame.size() < length + 22) return false;
        // The ciphertext follows 18 header and 12 nonce bytes. With length 44 it is 16 bytes at
        // 30, the tag is at 46 and the suffix at 62, in a frame of 66.
        const std::string sealed = frame.substr(30, static_cast<size_t>(length) - 28);
        const std::string tag = frame.substr(30 + sealed.size(), 16);
        if (!platform::aesGcmDecrypt(key, frame.substr(18, 12), frame.substr(4, 14), sealed, tag, plain)) {
            if (cmd == 3 && !link.negotiated && speaks("3.5")) {
                // Holding another key: answer under it, the client cannot open the reply.
                return send(frame66(seq, 4, code(0) + randomBytes(48), deviceKey_));
            }
            return false;
        }
        version = "3.5";
    } else {
        // Versions 3.3 and 3.4 share the prefix, so the trailer tells them apart. For length 12
        // the CRC covers the first 20 bytes and sits at 20.
        const bool crcOk = length >= 8 && frame.size() >= length + 16 &&
                           crc32(frame.substr(0, 16 + length - 8)) == get32(frame, 16 + length - 8);
        const bool hmacOk = length >= 36 && frame.size() >= length + 16 &&
                            platform::constantTimeEqual(platform::hmacSha256(key, frame.substr(0, 16 + length - 36)),
                                                        frame.substr(16 + length - 36, 32));
        // A new connection takes whichever check passes, CRC first. Once the version is fixed only
        // its own check counts, so a CRC frame on a 3.4 connection leaves the version empty and is
        // dropped.
        if (link.version == "3.3" || (link.version.empty() && crcOk)) version = crcOk ? "3.3" : "";
        else if (link.version == "3.4" || link.version.empty()) version = hmacOk ? "3.4" : "";
        if (version.empty()) {
            if (cmd == 3 && link.version.empty() && !link.negotiated && speaks("3.4")) {
                // The 48 random bytes match a genuine answer in size, 16 of nonce and 32 of proof,
                // but are encrypted under the plug's own key.
                return send(frame55(seq, 4, code(0) + ecbEncryptPadded(deviceKey_, randomBytes(48)), true, deviceKey_));
            }
            return false;
        }
        // Strips the trailer: HMAC and suffix for 3.4, CRC and suffix for 3.3. The 3.3 body stays
        // encrypted here, because its commands differ in whether a clear header comes first.
        plain = frame.substr(16, static_cast<size_t>(length) - (version == "3.4" ? 36 : 8));
        if (version == "3.4" && !ecbDecryptPadded(key, std::string(plain), plain)) return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before the checks below, so a version the plug refuses is still visible in the
        // log.
        log_[logIndex].version = version;
    }
    if (!speaks(version)) return false;
    if (!link.version.empty() && link.version != version) return false;
    link.version = version;

    // Metering values only: a report that does not answer a status request.
    const std::string meteringDps = "{\"19\":215,\"20\":2301}";

    // Version 3.3: no negotiation; commands 10 (status), 7 (set) and 13 (control, which the
    // plugs that refuse the plain query also take as their status query).
    if (version == "3.3") {
        // A report carries the return code, then the clear "3.3" header, then the ciphertext.
        auto report33 = [&](const std::string& json) {
            // Sequence 0, since a report answers no request.
            return frame55(0, 8, code(0) + header("3.3") + ecbEncryptPadded(deviceKey_, json), false, {});
        };
        const std::string metering = options_.reportBeforeStatus ? report33(reportJson("3.3", meteringDps)) : "";
        std::string body = plain;
        if (cmd == 7 || cmd == 13) {
            // Set and control carry the clear header before the ciphertext; the plain query, 10,
            // is ciphertext from its first byte.
            if (body.size() < 15 || body.compare(0, 15, header("3.3")) != 0) return false;
            body.erase(0, 15);
        }
        std::string json;
        if ((cmd != 7 && cmd != 10 && cmd != 13) || !ecbDecryptPadded(deviceKey_, body, json)) return false;
        const auto request = nlohmann::json::parse(json, nullptr, false);
        if (!request.is_object()) return false;
        hold();
        // Refused before applyDps, so a refused request leaves the power state as it was.
        if (options_.refuseCode) return send(frame55(seq, cmd, code(options_.refuseCode), false, {}));
        if (cmd == 10) {
            if (options_.refusesPlainQuery)
                return send(frame55(seq, 10, code(1) + ecbEncryptPadded(deviceKey_, "json obj data unvalid"), false, {}));
            std::string reply = code(0);
            if (options_.clearHeaderInReply) reply += header("3.3");
            reply += ecbEncryptPadded(deviceKey_, statusText("3.3"));
            return send(metering + frame55(seq, 10, reply, false, {}));
        }
        // Applied before any answer is built, so the reports below already show the new values.
        applyDps(json);
        std::string out = frame55(seq, cmd, code(0), false, {});
        if (cmd == 13) {
            // Report the listed data points the plug has, with their present values.
            nlohmann::ordered_json listed = nlohmann::ordered_json::object();
            // Null values make this a query, as applyDps skips them: {"1":null,"2":null} on a
            // fresh plug changes nothing and reports only {"1":false}.
            if (request.contains("dps") && request["dps"].is_object()) {
                std::lock_guard<std::mutex> lock(mutex_);
                for (auto it = request["dps"].begin(); it != request["dps"].end(); ++it)
                    if (auto have = power_.find(it.key()); have != power_.end()) listed[it.key()] = have->second;
            }
            // Acknowledgement, optional metering and report leave as one run of bytes, so the
            // client may receive several frames in a single read.
            return send(out + metering + report33(reportJson("3.3", listed.dump())));
        }
        if (options_.pushAfterSet) out += report33(statusJson("3.3"));
        return send(out);
    }

    // Versions 3.4 and 3.5: negotiate first, then requests under the session key.
    const bool gcm = version == "3.5";
    // `content` must begin with the 4-byte return code. Version 3.5 encrypts it with the rest; 3.4
    // keeps it clear, and a bare code gets no padding block, so its body stays 4 bytes.
    auto frameFor = [&](uint32_t replyCmd, const std::string& content, const std::string& replyKey) {
        if (gcm) return frame66(seq, replyCmd, content, replyKey);
        // 3.4 content: return code in clear, the rest encrypted.
        const std::string rest = content.substr(4);
        std::string body = content.substr(0, 4);
        if (!rest.empty()) body += ecbEncryptPadded(replyKey, rest);
        return frame55(seq, replyCmd, body, true, replyKey);
    };
    auto reply = [&](uint32_t replyCmd, const std::string& content, const std::string& replyKey) {
        return send(frameFor(replyCmd, content, replyKey));
    };
    if (!link.negotiated) {
        if (cmd == 3) {
            if (plain.size() != 16) return false;
            link.clientNonce = plain;
            link.deviceNonce = randomBytes(16);
            // Signing the client's nonce shows that the plug holds the same key. With badProof the
            // wrong nonce is signed, so the reply opens normally but its proof does not match.
            const std::string proof =
                platform::hmacSha256(deviceKey_, options_.badProof ? link.deviceNonce : link.clientNonce);
            return reply(4, code(0) + link.deviceNonce + proof, deviceKey_);
        }
        if (cmd == 5) {
            // An empty device nonce means command 5 came before command 3; the client must then
            // prove its key by signing the nonce it was given.
            if (link.deviceNonce.empty() || plain.size() < 32 ||
                !platform::constantTimeEqual(plain.substr(0, 32), platform::hmacSha256(deviceKey_, link.deviceNonce)))
                return false;
            std::string mixed(16, '\0');
            // Both sides contribute to the session key: the nonces are combined byte by byte, for
            // example 0x0F and 0xF0 to 0xFF, then encrypted under the device key.
            for (size_t i = 0; i < 16; ++i) mixed[i] = static_cast<char>(link.clientNonce[i] ^ link.deviceNonce[i]);
            if (gcm) {
                std::string tag;
                // The start of the client nonce serves as the GCM nonce so that both sides derive
                // the same key; only the ciphertext is used and the tag is dropped.
                platform::aesGcmEncrypt(deviceKey_, link.clientNonce.substr(0, 12), {}, mixed, link.sessionKey, tag);
            } else {
                // One bare block without padding, because the key must stay 16 bytes long.
                platform::aes128EcbEncrypt(deviceKey_, mixed, link.sessionKey);
            }
            // Command 5 gets no reply. From the next frame on the session key applies, and another
            // command 3 would end the connection.
            link.negotiated = true;
            return true;
        }
        return false;
    }
    if (cmd != 13 && cmd != 16) return false;
    std::string json = plain;
    if (cmd == 13) {
        // Here the version header is inside the encrypted content, unlike 3.3, where it is in
        // clear. The status query, 16, has none.
        if (json.size() < 15 || json.compare(0, 15, header(version)) != 0) return false;
        json.erase(0, 15);
    }
    if (!nlohmann::json::parse(json, nullptr, false).is_object()) return false;
    hold();
    if (options_.refuseCode) return reply(cmd, code(options_.refuseCode), link.sessionKey);
    if (cmd == 16) {
        std::string out;
        if (options_.reportBeforeStatus)
            out = frameFor(8, code(0) + header(version) + reportJson(version, meteringDps), link.sessionKey);
        // Both frames go out in one send, so an unrelated report may reach the client ahead of the
        // answer it waits for.
        return send(out + frameFor(16, code(0) + statusText(version), link.sessionKey));
    }
    // Applied before the acknowledgement, so a test whose client has seen the reply can rely on
    // power().
    applyDps(json);
    if (!reply(13, code(0), link.sessionKey)) return false;
    if (options_.pushAfterSet) reply(8, code(0) + header(version) + statusJson(version), link.sessionKey);
    return true;
}

// ---- discovery -------------------------------------------------------------------------

std::string FakePlug::announcementDatagram(PlugAnnounceFormat format, const PlugAnnouncement& content) const {
    nlohmann::ordered_json j;
    if (!content.ip.empty()) j["ip"] = content.ip;
    // A member named "id" gets a number instead of the device id, so such an announcement does not
    // name the plug.
    j[content.idMember] = content.idMember == "id" ? nlohmann::ordered_json(512) : nlohmann::ordered_json(options_.deviceId);
    j["active"] = 2;
    j["encrypt"] = true;
    j["productKey"] = content.productKey;
    j["version"] = content.version;
    if (!content.padding.empty()) j["pad"] = content.padding;
    const std::string json = j.dump();
    // The discovery key: MD5 of the protocol's fixed key text.
    const std::string udpKey = platform::md5("yGAdlopoPVldABfn");
    // Affects the two 55AA forms only; the 6699 form always carries a return code and raw JSON
    // never does.
    const std::string rc = content.returnCode ? code(0) : "";
    switch (format) {
    case PlugAnnounceFormat::RawJson: return json;
    case PlugAnnounceFormat::Clear55AA: return frame55(0, 19, rc + json, false, {});
    case PlugAnnounceFormat::Ecb55AA: return frame55(0, 19, rc + ecbEncryptPadded(udpKey, json), false, {});
    case PlugAnnounceFormat::Gcm6699: return frame66(0, 19, code(0) + json, udpKey);
    }
    return json;
}

bool FakePlug::announce(PlugAnnounceFormat format, const PlugAnnouncement& content, uint32_t target,
                        uint16_t port) const {
    platform::UdpSocket s;
    // Broadcast must be enabled before a datagram can go to a broadcast target.
    if (!s.create() || !s.setBroadcast(true) || !s.bind(platform::kIpv4Loopback, 0)) return false;
    return s.sendTo(target, port, announcementDatagram(format, content));
}

bool FakePlug::startDiscoveryResponder(uint16_t port, uint32_t replyTarget, PlugAnnounceFormat format,
                                       std::vector<PlugAnnouncement> contents) {
    if (responderThread_.joinable()) return false;
    auto socket = std::make_shared<platform::UdpSocket>();
    // Address reuse has to be set before bind to have an effect on it.
    if (!socket->create() || !socket->setReuseAddress(true) || !socket->bind(platform::kIpv4Any, port)) return false;
    stopping_ = false;
    // The thread shares ownership of the socket and has its own copy of the contents; it still
    // uses `this`, which is why stop() joins it.
    responderThread_ = std::thread([this, socket, port, replyTarget, format, contents] {
        std::string datagram;
        while (!stopping_) {
            if (socket->waitReadable(50) != platform::NetWait::Ready) continue;
            uint32_t from = 0;
            uint16_t fromPort = 0;
            if (socket->receiveFrom(datagram, 2048, from, fromPort).status != platform::NetIo::Ok) continue;
            // Answers go to this same port and may come back here. They carry no such member, so
            // the check keeps the responder from answering itself and from counting them as
            // requests.
            if (datagram.find("\"from\":\"app\"") == std::string::npos) continue;
            ++discoveryRequests_;
            for (const PlugAnnouncement& content : contents) announce(format, content, replyTarget, port);
        }
    });
    return true;
}
