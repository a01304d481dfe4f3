// The shop's plug list: fetched from the cloud service (tuya.php lan_list, or the older
// list call), kept in memory for 120 s, and kept on disk in tuya_lan.bin, protected for
// this user and bound to the remembered login's user name, so that plugs keep local keys
// and addresses the service no longer sends and can be switched while it is unreachable.
//
// Index: PlugInfo · the memory cache · the file · fetching (GetPlugs) · account changes
//
// Locks: PlugCache::mutex guards the memory list and is held only for short reads and
// writes; the file has a lock of its own. Neither is held across a request or the other.
// The plug layer's LAN lock (plug_jobs.h) is always taken before PlugCache::mutex.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/json_value.h"

namespace TuyaLocal {

struct PlugInfo {
    int64_t id = 0;          // plug id in the shop's account (ids below 1 are dropped)
    int64_t tv_id = 0;       // unit the plug powers; 0 = none
    std::string nama;
    std::string device_id;
    std::string ip_address;
    std::string local_key;   // usable only with exactly 16 bytes
    std::string version;     // protocol version last answered with; a hint
    int32_t last_state = -1; // 1 on, 0 off, -1 unknown
};

// ---- the memory cache -----------------------------------------------------------------

constexpr uint64_t kPlugCacheTtlMs = 120000;
constexpr int kPlugListWaitMs = 12000;

struct PlugCache {
    std::vector<PlugInfo> plugs;
    bool valid = false;
    uint64_t fetchedAt = 0;    // monotonic tick of the last store
    std::wstring token;        // session the list was fetched for
    std::mutex mutex;
};

// The one process-wide cache; never destroyed (jobs may still run at exit).
PlugCache& plugCache();

// ---- the file -------------------------------------------------------------------------

constexpr int64_t kPlugCacheMaxBytes = 4194303;

// UTF-8, like every other file of the data folder.
std::string PlugCachePath();
// The user name of the remembered login, read at every call; empty when there is none.
std::wstring CacheUser();
std::string JsonText(const JsonValue& value);
std::vector<PlugInfo> ParsePlugs(const JsonValue& array);
JsonValue PlugsToJson(const std::vector<PlugInfo>& plugs);
// Protects and atomically replaces the file; a failure keeps the old file and is silent.
void SavePlugCache(const std::vector<PlugInfo>& plugs);
// Empty on any failure, and when the file was written for another user name.
std::vector<PlugInfo> LoadPlugCache();

// ---- fetching -------------------------------------------------------------------------

// Blocks the calling worker until the request is done or timeoutMs have passed
// ({status 0, error "timeout"}); polls every 20 ms.
HttpResult WaitForRequest(const std::shared_ptr<HttpRequest>& request, int timeoutMs);
bool ParsePlugReply(const HttpResult& result, std::vector<PlugInfo>& out);
// The plug list from memory, the service or the file. `note` is set to the stored-list
// text when the service could not be reached and the file had plugs.
std::vector<PlugInfo> GetPlugs(const std::wstring& token, bool force, std::string& note);

// ---- account changes ------------------------------------------------------------------

// The next GetPlugs fetches (called after plugs were changed elsewhere).
void InvalidatePlugCache();
// Called by the shell at every sign-in and sign-out: forgets the memory list, and a fetch
// that was under way for the previous account no longer stores its result.
void OnAccountChanged();

} // namespace TuyaLocal
