// Index
//   1. Base address and the clear-text guard
//   2. URLs and headers
//   3. Idempotency keys (ClientUidCache)
//   4. GET and POST
//   5. Reply decoding
#include "foundation/api_client.h"

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <random>

#include "foundation/storage.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/http_transport.h"

namespace {

// ---- 1. Base address --------------------------------------------------------------------

// The shop's real service host is configured through RILO_API_BASE; the built-in address
// lies under the reserved .invalid domain, so an unconfigured build reaches nobody.
constexpr const char* kDefaultApiBase = "https://api.rilobilling.invalid/mobile/api_native";

struct BaseAddress {
    std::mutex mutex;
    std::string value;
};

std::string withoutTrailingSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// Made once, thread-safe, and never destroyed: workers may still read it during exit.
BaseAddress& baseAddress() {
    static BaseAddress* base = [] {
        auto* b = new BaseAddress;
        const char* env = std::getenv("RILO_API_BASE");
        b->value = withoutTrailingSlashes(env && *env ? env : kDefaultApiBase);
        return b;
    }();
    return *base;
}

// Logs the refusal of a request that would travel in clear to another machine.
bool refusedInClear(const std::string& url) {
    if (apiUrlAllowed(url)) return false;
    platform::UrlParts parts;
    platform::splitUrl(url, parts);
    logLine("Permintaan API ditolak: alamat server bukan https (" + parts.scheme + "://" + parts.host + ")");
    return true;
}

std::shared_ptr<HttpRequest> refusedRequest(std::string tag) {
    HttpResult r;
    r.error = "Alamat server tidak aman: koneksi ke server harus memakai https";
    r.tag = std::move(tag);
    return completedHttpRequest(std::move(r));
}

// ---- 3. Idempotency keys ----------------------------------------------------------------

constexpr uint64_t kClientUidIdleMs = 600000;

struct ClientUidCache {
    struct Entry {
        std::string id;
        uint64_t lastUsed = 0;
        int inFlight = 0;          // requests sent with this key whose transfer has not ended
        bool awaitsRetry = false;  // the owner of its latest attempt saw an open outcome
    };
    std::mutex mutex;
    std::map<std::string, Entry> entries;
};

// Never destroyed: plug workers may post while the process exits.
ClientUidCache& clientUidCache() {
    static ClientUidCache* cache = new ClientUidCache;
    return *cache;
}

// One request with the key `id` ended. An entry that holds another id by now belongs to a
// later action and stays untouched.
void settleClientUid(const std::string& fingerprint, const std::string& id, int32_t status, bool abandoned) {
    ClientUidCache& cache = clientUidCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.entries.find(fingerprint);
    if (found == cache.entries.end() || found->second.id != id) return;
    ClientUidCache::Entry& entry = found->second;
    if (entry.inFlight > 0) --entry.inFlight;
    if (!abandoned) entry.awaitsRetry = true;
    // An abandoned request's caller will not repeat it, but another owner of the same key
    // (still waiting, or told to retry) keeps it alive.
    if (isDefinitiveAnswer(status) || (entry.inFlight == 0 && !entry.awaitsRetry)) {
        cache.entries.erase(found);
        return;
    }
    // The ten minutes of a retry count from the end of the attempt.
    entry.lastUsed = platform::tickMs();
}

// A digest, so that the token itself does not sit in the key table or travel in tags.
std::string accountMark(const std::wstring& token) {
    const std::string utf8 = toUtf8(token);
    const std::string digest = platform::sha256(utf8);
    return digest.empty() ? utf8 : platform::toHexLower(digest);
}

void appendHex(std::string& out, uint64_t v) {
    char buf[20];
    auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
    out.append(buf, res.ptr);
}

// ---- 5. Reply decoding ------------------------------------------------------------------

std::string decimal(int32_t v) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::wstring wdecimal(int32_t v) {
    std::string s = decimal(v);
    return std::wstring(s.begin(), s.end());
}

// A message is shown in a toast or a banner, which hold a couple of hundred characters;
// converting megabytes of one would only stall the frame that decodes the reply.
std::wstring messageText(const JsonValue& message) {
    constexpr size_t kMaxBytes = 16384;
    if (!message.isString() || message.text.size() <= kMaxBytes) return message.asWString();
    std::string_view text = message.text.view();
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return toWide(text.substr(0, cut));
}

} // namespace

// ---- 1. Base address --------------------------------------------------------------------

std::string apiBaseUrl() {
    BaseAddress& base = baseAddress();
    std::lock_guard<std::mutex> lock(base.mutex);
    return base.value;
}

bool apiServiceConfigured() {
    platform::UrlParts parts;
    if (!platform::splitUrl(apiBaseUrl(), parts)) return true;  // the transfer reports it itself
    std::string host = parts.host;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.') host.pop_back();
    const std::string reserved = ".invalid";
    return !(host == "invalid" ||
             (host.size() > reserved.size() && host.compare(host.size() - reserved.size(), reserved.size(), reserved) == 0));
}

void setApiBaseUrlForTests(const std::string& value) {
    BaseAddress& base = baseAddress();
    std::lock_guard<std::mutex> lock(base.mutex);
    base.value = withoutTrailingSlashes(value);
}

bool apiUrlAllowed(const std::string& url) {
    platform::UrlParts parts;
    // A URL that does not parse is left to the transfer, which refuses it itself.
    if (!platform::splitUrl(url, parts)) return true;
    if (parts.scheme == "https") return true;
    return parts.scheme == "http" && platform::isLoopbackHost(parts.host);
}

// ---- 2. URLs and headers ----------------------------------------------------------------

std::string urlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string apiUrl(const char* endpoint, const ParamList& params) {
    std::string name = endpoint ? endpoint : "";
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0) name.resize(name.size() - 4);
    std::string url = apiBaseUrl() + "/" + name;
    for (size_t i = 0; i < params.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += urlEncode(params[i].first);
        url += '=';
        url += urlEncode(params[i].second);
    }
    return url;
}

ParamList apiHeaders(const std::wstring& token, bool jsonBody) {
    ParamList headers;
    if (jsonBody) headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("Accept", "application/json");
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + toUtf8(token));
    return headers;
}

// ---- 3. Idempotency keys ----------------------------------------------------------------

std::string makeUniqueId() {
    uint32_t seed = 0;
    if (!platform::randomBytes(&seed, sizeof seed)) seed = std::random_device{}();
    std::mt19937_64 twister(seed);
    std::string id;
    appendHex(id, platform::tickMs());
    id += '-';
    appendHex(id, twister());
    return id;
}

namespace {

// The key of `fingerprint`; with `send` the key travels in one more request from now on,
// counted in the same step so that no other request's end can drop it in between.
std::string clientUidOf(const std::string& fingerprint, bool send) {
    ClientUidCache& cache = clientUidCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const uint64_t now = platform::tickMs();
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        const ClientUidCache::Entry& e = it->second;
        const bool idle = e.inFlight == 0 && now > e.lastUsed && now - e.lastUsed > kClientUidIdleMs;
        it = idle ? cache.entries.erase(it) : std::next(it);
    }
    ClientUidCache::Entry& entry = cache.entries[fingerprint];
    if (entry.id.empty()) entry.id = "w-" + makeUniqueId();
    entry.lastUsed = now;
    if (send) {
        ++entry.inFlight;
        entry.awaitsRetry = false;
    }
    return entry.id;
}

// What apiPost and prepareApiPost send; see the header.
ApiPostParts preparePost(const char* endpoint, const ParamList& params, const JsonValue& body,
                         const std::wstring& token, bool send) {
    ApiPostParts parts;
    parts.url = apiUrl(endpoint, params);
    if (body.isObject() && !body.contains("client_uid")) {
        const std::string plain = body.dump();
        parts.tag = parts.url + "\n" + plain;
        if (!token.empty()) parts.tag += "\n" + accountMark(token);
        parts.key = clientUidOf(parts.tag, send);
        JsonValue keyed = body;
        keyed.set("client_uid", JsonValue(parts.key));
        parts.body = keyed.dump();
    } else {
        parts.body = body.dump();
    }
    return parts;
}

} // namespace

std::string clientUidFor(const std::string& fingerprint) {
    return clientUidOf(fingerprint, false);
}

bool isDefinitiveAnswer(int32_t httpStatus) {
    return httpStatus != 0 && httpStatus != 408 && httpStatus != 429 && httpStatus < 500;
}

// ---- 4. GET and POST --------------------------------------------------------------------

std::shared_ptr<HttpRequest> apiGet(const char* endpoint, const ParamList& params, const std::wstring& token) {
    std::string url = apiUrl(endpoint, params);
    if (refusedInClear(url)) return refusedRequest({});
    return startHttpRequest("GET", std::move(url), apiHeaders(token, false), {}, {}, apiRequestOptions());
}

ApiPostParts prepareApiPost(const char* endpoint, const ParamList& params, const JsonValue& body,
                            const std::wstring& token) {
    return preparePost(endpoint, params, body, token, false);
}

std::shared_ptr<HttpRequest> apiPost(const char* endpoint, const ParamList& params, const JsonValue& body,
                                     const std::wstring& token) {
    ApiPostParts parts = preparePost(endpoint, params, body, token, true);
    HttpFinished settle;
    if (!parts.key.empty()) {
        settle = [fingerprint = parts.tag, key = parts.key](const HttpResult& result, bool abandoned) {
            settleClientUid(fingerprint, key, result.status, abandoned);
        };
    }
    if (refusedInClear(parts.url)) {
        // Never sent: the key stays as after a failed delivery.
        if (settle) settle(HttpResult{}, false);
        return refusedRequest(std::move(parts.tag));
    }
    return startHttpRequest("POST", std::move(parts.url), apiHeaders(token, true), std::move(parts.body),
                            std::move(parts.tag), apiRequestOptions(), std::move(settle));
}

// ---- 5. Reply decoding ------------------------------------------------------------------

ApiResponse parseApiResponse(const HttpResult& result) {
    ApiResponse r;
    r.httpStatus = result.status;

    if (result.status == 0) {
        logLine("HTTP gagal: " + result.error);
        r.networkError = true;
        r.message = result.error.empty() ? L"Tidak bisa menghubungi server" : toWide(result.error);
        return r;
    }

    bool parsed = false;
    JsonValue json = takeParsedJson(result, &parsed);
    const bool isObject = parsed && json.isObject();

    if ((result.status == 502 || result.status == 504) && !(isObject && json.contains("success"))) {
        logLine("Gateway error HTTP " + decimal(result.status));
        r.code = L"GATEWAY_TIMEOUT";
        r.message = L"Server hosting terlambat merespons (" + wdecimal(result.status) +
                    L"). Tunggu sebentar lalu coba lagi.";
        return r;
    }

    if (isObject) {
        r.ok = result.status >= 200 && result.status <= 299 && json.get("success").asBool(false);
        r.message = messageText(json.get("message"));
        r.code = json.get("code").asWString();
        // Taken, not copied: `data` is most of a large reply.
        if (const size_t at = json.members.indexOf("data"); at != JsonMembers::npos)
            r.data = std::move(json.members[at].second);
        if (!r.ok && r.message.empty())
            r.message = result.status == 401 ? L"Sesi berakhir, silakan masuk lagi." : L"Permintaan gagal.";
        return r;
    }

    logLine("Respons bukan JSON (status " + decimal(result.status) + ")");
    if (result.status == 401)
        r.message = L"Sesi berakhir, silakan masuk lagi.";
    else if (result.status < 500)
        r.message = L"Respons server tidak valid (" + wdecimal(result.status) + L").";
    else
        r.message = L"Server sedang bermasalah (" + wdecimal(result.status) + L").";
    return r;
}
