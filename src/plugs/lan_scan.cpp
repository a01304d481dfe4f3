#include "plugs/lan_scan.h"

#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/net.h"
#include "plugs/tuya_ciphers.h"
#include "plugs/tuya_frame.h"

namespace TuyaLocal {

namespace {

// The discovery key text is a fixed value of the protocol, shared by every plug.
const char* const kUdpKeyText = "yGAdlopoPVldABfn";
const char* const kDiscoveryRequest = "{\"from\":\"app\"}";

std::mutex& configMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// The starting configuration; a sandboxed run of the program (GUI tests) moves the scan
// onto loopback with RILO_TUYA_BROADCAST (dotted IPv4) and RILO_TUYA_UDP_PORTS ("a,b,c").
LanScanConfig configFromEnvironment() {
    LanScanConfig config;
    if (const char* target = std::getenv("RILO_TUYA_BROADCAST")) {
        uint32_t address = 0;
        if (platform::parseIpv4(target, address)) config.broadcastAddress = address;
    }
    if (const char* list = std::getenv("RILO_TUYA_UDP_PORTS")) {
        std::vector<uint16_t> ports;
        std::string_view rest(list);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            uint16_t port = 0;
            const auto r = std::from_chars(item.data(), item.data() + item.size(), port);
            if (r.ec == std::errc() && r.ptr == item.data() + item.size() && port != 0) ports.push_back(port);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        if (!ports.empty()) config.ports = ports;
    }
    return config;
}

LanScanConfig& configStore() {
    static auto* c = new LanScanConfig(configFromEnvironment());
    return *c;
}

void merge(std::vector<LanScanResult>& results, const LanScanResult& hit) {
    for (LanScanResult& r : results) {
        if (r.id != hit.id) continue;
        // The first reply for an id wins. A plug announces on several ports, not always with
        // its version, so the same sender may fill that in; another machine naming the same
        // id changes nothing.
        if (r.version.empty() && r.from == hit.from) r.version = hit.version;
        return;
    }
    results.push_back(hit);
}

bool contains(const platform::Ipv4InterfaceAddress& network, uint32_t address) {
    if (!network.up || network.prefixLength < 0 || network.prefixLength > 32) return false;
    const uint32_t mask = network.prefixLength == 0 ? 0u : 0xFFFFFFFFu << (32 - network.prefixLength);
    return (address & mask) == (network.address & mask);
}

// A device id is a short run of printable characters without blanks.
bool plausibleId(const std::string& id) {
    if (id.empty() || id.size() > kDeviceIdMax) return false;
    for (char c : id)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::string capped(std::string text, size_t max) { return text.size() > max ? std::string() : text; }

bool allWantedHeard(const std::vector<std::string>& wanted, const std::vector<LanScanResult>& results) {
    if (wanted.empty() || results.empty()) return false;
    for (const std::string& id : wanted) {
        bool heard = false;
        for (const LanScanResult& r : results) heard = heard || (r.id == id && !r.ip.empty());
        if (!heard) return false;
    }
    return true;
}

} // namespace

LanScanConfig ScanConfig() {
    std::lock_guard<std::mutex> lock(configMutex());
    return configStore();
}

void SetScanConfig(const LanScanConfig& config) {
    std::lock_guard<std::mutex> lock(configMutex());
    configStore() = config;
}

std::string UdpKey() {
    static std::once_flag once;
    static char key[16];
    std::call_once(once, [] {
        const std::string digest = platform::md5(kUdpKeyText);
        if (digest.size() == 16) digest.copy(key, 16);
    });
    return std::string(key, 16);
}

bool ExtractJsonObject(std::string_view bytes, std::string& text) {
    const size_t open = bytes.find('{');
    const size_t close = bytes.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) return false;
    text.assign(bytes.substr(open, close - open + 1));
    return true;
}

bool DecryptUdpEcb(std::string_view bytes, std::string& text) {
    const size_t whole = bytes.size() / 16 * 16;
    if (whole == 0) return false;
    const std::string plain = AesEcb(false, UdpKey(), bytes.substr(0, whole), true);
    return ExtractJsonObject(plain, text);
}

std::string JsonString(const JsonValue& object, const std::string& key) {
    const JsonValue& v = object.get(key);
    if (v.isString()) return v.text;
    if (v.isNumber()) return std::to_string(v.asInt64(0));
    return {};
}

// A JSON object with a device id read from one candidate text; false when the text is not
// such an object.
static bool hitFromText(const std::string& text, const std::string& senderIp, LanScanResult& out) {
    bool ok = false;
    const JsonValue object = JsonValue::parse(text, &ok);
    if (!ok || !object.isObject()) return false;
    LanScanResult hit;
    hit.id = JsonString(object, "gwId");
    if (hit.id.empty()) hit.id = JsonString(object, "devId");
    if (hit.id.empty()) hit.id = JsonString(object, "id");
    if (!plausibleId(hit.id)) return false;
    // Only a plain dotted address is taken from the text; anything else (a host name, a
    // command, a long text) leaves the sender's address.
    hit.ip = JsonString(object, "ip");
    uint32_t announced = 0;
    if (!platform::parseIpv4(hit.ip, announced)) hit.ip = senderIp;
    hit.version = capped(JsonString(object, "version"), kVersionMax);
    hit.productKey = capped(JsonString(object, "productKey"), kProductKeyMax);
    hit.from = senderIp;
    out = std::move(hit);
    return true;
}

bool ParseUdpPacket(std::string_view datagram, const std::string& senderIp, LanScanResult& out) {
    // Readings of the datagram, most specific first. A ciphertext can contain a "{" and a
    // "}" by chance, so a reading that does not give a device object passes on to the next
    // one instead of ending the search.
    std::string text;
    if (datagram.size() > 22) {
        const uint32_t prefix = GetBe32(datagram, 0);
        if (prefix == 0x00006699u) {
            const uint64_t length = GetBe32(datagram, 14);
            if (length >= 28 && datagram.size() >= length + 18) {
                const std::string_view sealed = datagram.substr(30, static_cast<size_t>(length) - 12);
                std::string tag(sealed.substr(sealed.size() - 16));
                std::string plain;
                if (AesGcm(false, UdpKey(), datagram.substr(18, 12), sealed.substr(0, sealed.size() - 16),
                           datagram.substr(4, 14), tag, plain) &&
                    ExtractJsonObject(plain, text) && hitFromText(text, senderIp, out))
                    return true;
            }
        } else if (prefix == 0x000055AAu && datagram.size() >= 25) {
            const uint64_t end = std::min<uint64_t>(uint64_t{GetBe32(datagram, 12)} + 16, datagram.size());
            if (end >= 25) {
                std::string_view body = datagram.substr(16, static_cast<size_t>(end) - 8 - 16);
                if (body.size() % 16 == 4) body.remove_prefix(4);
                if (ExtractJsonObject(body, text) && hitFromText(text, senderIp, out)) return true;
                if (DecryptUdpEcb(body, text) && hitFromText(text, senderIp, out)) return true;
            }
        }
    }
    if (ExtractJsonObject(datagram, text) && hitFromText(text, senderIp, out)) return true;
    return DecryptUdpEcb(datagram, text) && hitFromText(text, senderIp, out);
}

std::string LocalAddressFor(const std::string& announced, uint32_t sender,
                            const std::vector<platform::Ipv4InterfaceAddress>& networks) {
    uint32_t address = 0;
    const bool dotted = platform::parseIpv4(announced, address);
    // This machine's own loopback network counts whether or not the system lists it.
    platform::Ipv4InterfaceAddress loopback;
    loopback.address = 0x7F000001u;
    loopback.prefixLength = 8;
    loopback.up = true;
    loopback.loopback = true;
    std::vector<platform::Ipv4InterfaceAddress> all = networks;
    all.push_back(loopback);
    for (const platform::Ipv4InterfaceAddress& network : all) {
        if (!contains(network, sender)) continue;
        return dotted && contains(network, address) ? announced : platform::formatIpv4(sender);
    }
    return {};
}

std::vector<LanScanResult> ScanLan(const std::vector<std::string>& wantedIds) {
    return ScanLan(wantedIds, ScanConfig());
}

std::vector<LanScanResult> ScanLan(const std::vector<std::string>& wantedIds, const LanScanConfig& config) {
    std::vector<LanScanResult> results;
    std::vector<platform::UdpSocket> sockets;
    for (uint16_t port : config.ports) {
        platform::UdpSocket s;
        if (!s.create()) continue;
        s.setReuseAddress(true);
        s.setBroadcast(true);
        if (!s.bind(config.bindAddress, port)) continue;   // closed with `s`
        sockets.push_back(std::move(s));
    }
    if (sockets.empty()) return results;

    for (uint16_t port : config.ports) sockets.front().sendTo(config.broadcastAddress, port, kDiscoveryRequest);

    std::vector<platform::UdpSocket*> waitList;
    for (platform::UdpSocket& s : sockets) waitList.push_back(&s);
    const uint64_t deadline = platform::tickMs() + static_cast<uint64_t>(config.durationMs > 0 ? config.durationMs : 0);
    std::vector<platform::Ipv4InterfaceAddress> networks = config.networks;
    if (networks.empty()) platform::listIpv4Interfaces(networks);
    std::vector<bool> ready;
    std::string datagram;
    for (;;) {
        const uint64_t now = platform::tickMs();
        if (now >= deadline) break;
        if (allWantedHeard(wantedIds, results)) break;
        const uint64_t left = deadline - now;
        const int slice = static_cast<int>(left < kScanSliceMs ? left : kScanSliceMs);
        if (platform::waitAnyReadable(waitList, slice, ready) != platform::NetWait::Ready) continue;
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (!ready[i]) continue;
            uint32_t from = 0;
            uint16_t fromPort = 0;
            const platform::NetIo io = sockets[i].receiveFrom(datagram, kUdpDatagramMax, from, fromPort);
            // A datagram longer than the buffer is dropped whole, never read in part.
            if (io.status != platform::NetIo::Ok || io.bytes == 0) continue;
            LanScanResult hit;
            if (!ParseUdpPacket(datagram, platform::formatIpv4(from), hit)) continue;
            hit.ip = LocalAddressFor(hit.ip, from, networks);
            if (!hit.ip.empty()) merge(results, hit);
        }
    }
    return results;
}

} // namespace TuyaLocal
