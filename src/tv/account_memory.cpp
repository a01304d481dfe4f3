// The per-account files of the TV page beside the offline queue.
#include "tv/account_memory.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tv/offline_queue.h"

namespace AccountMemory {
namespace {

constexpr int64_t kSmallFileLimit = 1024 * 1024;
// Also limits the size of the file, which is rewritten in full at each addition.
constexpr size_t kHandledKept = 200;  // the newest handled ends; older ones no longer matter

struct Handled {
    int64_t tvId = 0;
    int64_t trxId = 0;
    int64_t target = 0;
};

// A cache for one account at a time. The two flags tell "not read yet" apart from "read and
// empty", so each file is read on first need.
struct MemoryState {
    std::string key;  // the folder and account whose files the fields below hold
    bool stampsRead = false;
    std::map<int64_t, int64_t> stamps;
    bool handledRead = false;
    std::vector<Handled> handled;
};

MemoryState& state() {
    static MemoryState s;
    return s;
}

std::string pathOf(const char* prefix) {
    return platform::joinPath(OfflineQueue::dataFolder(), std::string(prefix) + OfflineQueue::accountKey() + ".json");
}

// The state of the account signed in now (a new account starts unread).
MemoryState& current() {
    MemoryState& s = state();
    const std::string key = OfflineQueue::dataFolder() + "|" + OfflineQueue::accountKey();
    // A change of folder or account drops everything cached, so one account's stamps are never
    // written into another's file. Callers fetch the state through here on each call rather than
    // keeping it.
    if (s.key != key) {
        s = MemoryState{};
        s.key = key;
    }
    return s;
}

bool readJson(const char* prefix, int64_t limit, JsonValue& out) {
    // Without an account key there is no file to name, so nothing is read, and writeJson likewise
    // writes nothing.
    if (OfflineQueue::accountKey().empty()) return false;
    const std::string path = pathOf(prefix);
    if (platform::fileSize(path) < 0) return false;  // missing, or not a plain file
    std::string bytes;
    if (!platform::readFile(path, bytes, limit)) return false;
    bool ok = false;
    out = JsonValue::parse(bytes, &ok);
    return ok;
}

bool writeJson(const char* prefix, const JsonValue& doc) {
    if (OfflineQueue::accountKey().empty()) return false;
    // Mode 0700 gives only the owner access to the folder.
    if (!platform::ensureDir(OfflineQueue::dataFolder(), 0700)) return false;
    return platform::atomicWriteFile(pathOf(prefix), doc.dump());
}

void readStamps(MemoryState& s) {
    if (s.stampsRead) return;
    // Set before the read, so a missing or broken file is tried once and then counts as empty.
    s.stampsRead = true;
    JsonValue doc;
    if (!readJson("tv_stamps_", kSmallFileLimit, doc) || !doc.isObject()) return;
    for (const auto& [id, at] : doc.members) {
        const int64_t tvId = std::strtoll(id.c_str(), nullptr, 10);
        // strtoll gives 0 for a key that is not a number, so this test drops such keys along with
        // ids below 1.
        if (tvId >= 1) s.stamps[tvId] = at.asInt64(0);
    }
}

void readHandled(MemoryState& s) {
    if (s.handledRead) return;
    s.handledRead = true;
    JsonValue doc;
    if (!readJson("tv_expired_", kSmallFileLimit, doc) || !doc.isArray()) return;
    for (const JsonValue& e : doc.items)
        s.handled.push_back({e.get("tv_id").asInt64(0), e.get("trx_id").asInt64(0), e.get("target").asInt64(0)});
}

} // namespace

bool saveList(const char* name, const JsonValue& rows, int64_t offset) {
    // Anything but an array is refused before writing, so the last good list stays on disk.
    if (!rows.isArray()) return false;
    JsonValue doc = JsonValue::makeObject();
    doc.set("offset", offset);
    doc.set("rows", rows);
    return writeJson(("tv_" + std::string(name) + "_").c_str(), doc);
}

std::optional<JsonValue> loadList(const char* name, int64_t* offset) {
    JsonValue doc;
    // Lists get the larger 4 MB limit, and a document without a rows array counts as no list. The
    // offset is written only on success.
    if (!readJson(("tv_" + std::string(name) + "_").c_str(), kUnitListLimit, doc) || !doc.isObject() ||
        !doc.get("rows").isArray())
        return std::nullopt;
    if (offset) *offset = doc.get("offset").asInt64(0);
    return doc.get("rows");
}

int64_t lastStamp(int64_t tvId) {
    MemoryState& s = current();
    readStamps(s);
    auto it = s.stamps.find(tvId);
    return it == s.stamps.end() ? 0 : it->second;
}

int64_t nextStamp(int64_t tvId, int64_t now) {
    // lastStamp also loads the saved stamps, which must happen before the whole file is rewritten
    // below, or the other units' stamps would be lost. With a previous stamp of 100 and now = 90,
    // the result is 101.
    const int64_t at = stampAfter(lastStamp(tvId), now);
    MemoryState& s = current();
    s.stamps[tvId] = at;
    JsonValue doc = JsonValue::makeObject();
    for (const auto& [id, stamp] : s.stamps) doc.set(std::to_string(id), stamp);
    // A failed write only weakens the guard across a restart; the stamp in memory holds.
    writeJson("tv_stamps_", doc);
    return at;
}

bool endHandled(int64_t tvId, int64_t trxId, int64_t target) {
    MemoryState& s = current();
    readHandled(s);
    return std::any_of(s.handled.begin(), s.handled.end(), [&](const Handled& h) {
        // Tests the distance in both directions: a handled target of 1000 matches 970 to 1030,
        // both included. Unit and session must be equal.
        return h.tvId == tvId && h.trxId == trxId && h.target + 30 >= target && target + 30 >= h.target;
    });
}

void markEndHandled(int64_t tvId, int64_t trxId, int64_t target) {
    // Skips an end that is already known, so repeated calls neither fill the list nor rewrite the
    // file. The check also loads the saved entries before the push.
    if (endHandled(tvId, trxId, target)) return;
    MemoryState& s = current();
    s.handled.push_back({tvId, trxId, target});
    // New entries go to the back, so the front one is the oldest: the 201st entry pushes out the
    // first.
    if (s.handled.size() > kHandledKept) s.handled.erase(s.handled.begin());
    JsonValue doc = JsonValue::makeArray();
    for (const Handled& h : s.handled) {
        JsonValue e = JsonValue::makeObject();
        e.set("tv_id", h.tvId);
        e.set("trx_id", h.trxId);
        e.set("target", h.target);
        doc.push(std::move(e));
    }
    writeJson("tv_expired_", doc);
}

void ResetForTests() { state() = MemoryState{}; }

} // namespace AccountMemory
