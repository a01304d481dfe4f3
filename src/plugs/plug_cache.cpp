/*
 * Answers a plug-list request from memory while the list is fresh, otherwise from the service, and
 * from the protected file when the service gives no usable list. GetPlugs runs that path:
 * ParsePlugReply turns a reply into plugs, LoadPlugCache supplies the keys the reply lacks,
 * SavePlugCache writes the merged list back, and the memory list is replaced last. The account
 * generation ties the steps together: it is read before the request and compared again before each
 * store, so a sign-in or sign-out in between makes the result unfit for keeping, though the caller
 * still receives it.
 */
#include "plugs/plug_cache.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/protected_store.h"

namespace TuyaLocal {

namespace {

const char* const kProtectDescription = "Rilo Billing Tuya LAN";
const char* const kStoredNote = " (server tidak terjangkau, memakai data colokan tersimpan)";

// Serialises every read and replace of tuya_lan.bin in this process, so two jobs cannot
// interleave on the only copy of keys the service may no longer send.
std::mutex& fileMutex() {
    // Never destroyed, so a job still running at process exit can still lock it.
    static auto* m = new std::mutex;
    return *m;
}

// Counts account changes. GetPlugs compares the value from its start with the current one; a
// difference means its list belongs to an earlier sign-in.
std::atomic<uint64_t> g_accountGeneration{0};

// AES-128 takes a 16-byte key, so a shorter, longer or empty text from the service counts as no
// key at all.
bool usableKey(const std::string& key) { return key.size() == 16; }

} // namespace

PlugCache& plugCache() {
    static auto* cache = new PlugCache;
    return *cache;
}

// ---- the file -------------------------------------------------------------------------

std::string PlugCachePath() { return dataFilePath("tuya_lan.bin"); }

std::wstring CacheUser() {
    std::wstring first, second;
    loadSession(first, second);
    return second;
}

// Accepts a number where text is expected, so a device_id sent as 12345 becomes "12345". Null,
// missing and other kinds become empty text, which later code reads as "not known".
std::string JsonText(const JsonValue& value) {
    if (value.isString()) return value.text;
    if (value.isNumber()) return std::to_string(value.asInt64(0));
    return {};
}

// Reads both the service's reply and the stored file, so its key names must stay in step with
// PlugsToJson. An entry that is no object or has no positive id is skipped without failing the
// rest; a missing last_state becomes -1, unknown, rather than 0, off.
std::vector<PlugInfo> ParsePlugs(const JsonValue& array) {
    std::vector<PlugInfo> plugs;
    if (!array.isArray()) return plugs;
    for (const JsonValue& item : array.items) {
        if (!item.isObject()) continue;
        PlugInfo p;
        p.id = item.get("id").asInt64(0);
        if (p.id <= 0) continue;
        p.tv_id = item.get("tv_id").asInt64(0);
        p.nama = JsonText(item.get("nama"));
        p.device_id = JsonText(item.get("device_id"));
        p.ip_address = JsonText(item.get("ip_address"));
        p.local_key = JsonText(item.get("local_key"));
        p.version = JsonText(item.get("version"));
        p.last_state = static_cast<int32_t>(item.get("last_state").asInt64(-1));
        plugs.push_back(std::move(p));
    }
    return plugs;
}

JsonValue PlugsToJson(const std::vector<PlugInfo>& plugs) {
    JsonValue array = JsonValue::makeArray();
    for (const PlugInfo& p : plugs) {
        JsonValue o = JsonValue::makeObject();
        o.set("id", JsonValue(static_cast<double>(p.id)));
        o.set("tv_id", JsonValue(static_cast<double>(p.tv_id)));
        o.set("nama", p.nama);
        o.set("device_id", p.device_id);
        o.set("ip_address", p.ip_address);
        o.set("local_key", p.local_key);
        o.set("version", p.version);
        o.set("last_state", JsonValue(static_cast<double>(p.last_state)));
        array.push(std::move(o));
    }
    return array;
}

void SavePlugCache(const std::vector<PlugInfo>& plugs) {
    JsonValue root = JsonValue::makeObject();
    root.set("user", CacheUser());
    root.set("plugs", PlugsToJson(plugs));
    std::string blob;
    if (!platform::protectData(root.dump(), kProtectDescription, blob)) return;
    // Locked only after the list has been serialised and protected, so the lock covers just the
    // folder check and the replacement.
    std::lock_guard<std::mutex> lock(fileMutex());
    const std::string folder = appDataDirUtf8();
    platform::ensureDir(folder);
    platform::atomicWriteFile(PlugCachePath(), blob);
}

std::vector<PlugInfo> LoadPlugCache() {
    std::string blob;
    {
        // The scope ends the lock before decryption and parsing, which work on the private copy in
        // blob.
        std::lock_guard<std::mutex> lock(fileMutex());
        if (!platform::readFile(PlugCachePath(), blob, kPlugCacheMaxBytes)) return {};
    }
    if (blob.empty()) return {};
    std::string plain;
    if (!platform::unprotectData(blob, kProtectDescription, plain)) return {};
    bool ok = false;
    const JsonValue root = JsonValue::parse(plain, &ok);
    if (!ok || !root.isObject()) return {};
    // The user name is stored inside the protected data, so a list left by another login of the
    // same system user is refused here and its keys are not merged into this account's plugs.
    if (root.get("user").asWString() != CacheUser()) return {};
    return ParsePlugs(root.get("plugs"));
}

// ---- fetching -------------------------------------------------------------------------

HttpResult WaitForRequest(const std::shared_ptr<HttpRequest>& request, int timeoutMs) {
    const uint64_t start = platform::tickMs();
    for (;;) {
        if (request && request->done.load()) return request->result();
        // Elapsed time is checked after the done flag, so a request that has finished is returned
        // even when the time is up. A null request can never finish and runs into the timeout; a
        // negative timeoutMs counts as 0.
        if (platform::tickMs() - start > static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0)) {
            HttpResult timedOut;
            timedOut.error = "timeout";
            return timedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Needs a 2xx status, a JSON object, success true and an array under data. On false, out is
// untouched; an empty array is a valid reply and gives true with no plugs.
bool ParsePlugReply(const HttpResult& result, std::vector<PlugInfo>& out) {
    if (result.status < 200 || result.status > 299) return false;
    bool ok = false;
    const JsonValue root = JsonValue::parse(result.body, &ok);
    if (!ok || !root.isObject()) return false;
    if (!root.get("success").asBool(false)) return false;
    const JsonValue& data = root.get("data");
    if (!data.isArray()) return false;
    out = ParsePlugs(data);
    return true;
}

std::vector<PlugInfo> GetPlugs(const std::wstring& token, bool force, std::string& note) {
    PlugCache& cache = plugCache();
    // Must be read before the request starts; read afterwards, it would already include an account
    // change that happened during the wait.
    const uint64_t generation = g_accountGeneration.load();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (!force && cache.valid && cache.token == token && platform::tickMs() - cache.fetchedAt < kPlugCacheTtlMs)
            return cache.plugs;
    }

    std::vector<PlugInfo> fetchedList;
    const HttpResult first = WaitForRequest(apiGet("tuya.php", {{"action", "lan_list"}}, token), kPlugListWaitMs);
    bool fetched = ParsePlugReply(first, fetchedList);
    // An older service without lan_list answers with a client error; a server error or no
    // answer at all would fail the same way again.
    if (!fetched && first.status >= 1 && first.status <= 499) {
        // A 2xx reply that ParsePlugReply rejected, such as one with success false, also gets this
        // second try. A timeout has status 0 and does not, so a silent service costs one wait of
        // 12 s instead of two.
        fetched = ParsePlugReply(WaitForRequest(apiGet("tuya.php", {}, token), kPlugListWaitMs), fetchedList);
    }

    // Has to be read before SavePlugCache below replaces the file, since the keys missing from the
    // reply may exist nowhere else.
    const std::vector<PlugInfo> stored = LoadPlugCache();
    std::vector<PlugInfo> result;
    if (fetched) {
        for (PlugInfo& plug : fetchedList) {
            if (usableKey(plug.local_key)) continue;
            for (const PlugInfo& old : stored) {
                // Both ids must match. If plug 7 now names a different device_id, the old device's
                // key would not work for it, so nothing is carried over. Address and version are
                // filled only where the reply left them empty, so newer values from the service
                // win.
                if (old.id != plug.id || old.device_id != plug.device_id || !usableKey(old.local_key)) continue;
                plug.local_key = old.local_key;
                if (plug.ip_address.empty()) plug.ip_address = old.ip_address;
                if (plug.version.empty()) plug.version = old.version;
            }
        }
        result = std::move(fetchedList);
        // A list fetched for an account that has since signed out must not become the
        // stored copy of the next one.
        if (g_accountGeneration.load() == generation) SavePlugCache(result);
    } else {
        result = stored;
        note = result.empty() ? "" : kStoredNote;
    }

    std::lock_guard<std::mutex> lock(cache.mutex);
    // The stored list is kept in memory as well, so after a failed fetch unforced calls with the
    // same token use it for 120 s without asking the service. A failed fetch with nothing stored
    // is not kept, and the next call tries again; a fetched empty list is kept like any other.
    if ((fetched || !result.empty()) && g_accountGeneration.load() == generation) {
        cache.plugs = result;
        cache.valid = true;
        cache.fetchedAt = platform::tickMs();
        cache.token = token;
    }
    return result;
}

// ---- account changes ------------------------------------------------------------------

void InvalidatePlugCache() {
    PlugCache& cache = plugCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Only the flag is dropped; the file stays, so its keys can still be merged into the next
    // fetched list.
    cache.valid = false;
}

void OnAccountChanged() {
    PlugCache& cache = plugCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Raised under the mutex that GetPlugs holds for its last comparison and store. That store
    // therefore either comes first and is cleared below, or sees the new number and is skipped.
    ++g_accountGeneration;
    cache.valid = false;
    cache.plugs.clear();
    cache.token.clear();
}

} // namespace TuyaLocal
