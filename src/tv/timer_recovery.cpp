// The timer-recovery snapshot file: reading with its validation, the atomic write, and the
// three documents that are ever written.
#include "tv/timer_recovery.h"

#include <algorithm>

#include "foundation/storage.h"
#include "platform/files.h"

namespace {

JsonValue snapshotCore(int64_t savedAt, const JsonValue& entries) {
    JsonValue doc = JsonValue::makeObject();
    doc.set("version", 1);
    doc.set("clean", false);
    doc.set("saved_at", static_cast<long long>(savedAt));
    doc.set("entries", entries);
    return doc;
}

} // namespace

std::string powerClientUid(int64_t savedAt, const JsonValue& entries) {
    return "power-" + sha256Hex(snapshotCore(savedAt, entries).dump());
}

JsonValue recoveryDocument(const JsonValue& snapshot, const std::vector<int64_t>& changedUnits) {
    if (changedUnits.empty()) return snapshot;
    // The snapshot's entries of those units were taken before their queued actions reached
    // the service (a unit keeps its older entry while an action of it waits); restoring
    // them would undo the actions. Their entries go, and the rest is sent under the key of
    // what is actually sent.
    JsonValue entries = JsonValue::makeArray();
    for (const JsonValue& e : snapshot.get("entries").items) {
        const int64_t tvId = e.get("tv_id").asInt64(0);
        if (std::find(changedUnits.begin(), changedUnits.end(), tvId) == changedUnits.end()) entries.push(e);
    }
    if (entries.items.size() == snapshot.get("entries").items.size()) return snapshot;
    const int64_t savedAt = snapshot.get("saved_at").asInt64(0);
    JsonValue doc = snapshotCore(savedAt, entries);
    doc.set("client_uid", "power-" + sha256Hex(doc.dump()));
    return doc;
}

void TimerRecovery::load(const std::string& keyText, const std::string& folder) {
    const std::string dir = folder.empty() ? appDataDirUtf8() : folder;
    platform::ensureDir(dir, 0700);
    path = platform::joinPath(dir, "timer_recovery_" + sha256Hex(keyText) + ".json");
    doc = JsonValue::makeObject();
    pending = false;
    ok = true;

    if (!platform::fileExists(path)) return;  // the very first start of this account

    // Anything present that cannot be taken as a snapshot holds the page and is kept as is.
    const int64_t size = platform::fileSize(path);
    std::string text;
    bool valid = false;
    if (size >= 1 && size <= kTimerRecoveryLimit && platform::readFile(path, text, kTimerRecoveryLimit) &&
        static_cast<int64_t>(text.size()) == size) {
        bool parsed = false;
        doc = JsonValue::parse(text, &parsed);
        valid = parsed && doc.isObject() && doc.get("entries").isArray() && doc.get("version").asInt64(0) == 1;
    }
    if (!valid) {
        ok = false;
        pending = true;
        return;
    }
    pending = !doc.get("clean").asBool(false) && !doc.get("entries").items.empty();
}

bool TimerRecovery::writeAtomic(const JsonValue& document) {
    if (path.empty() || !ok) return false;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) platform::ensureDir(path.substr(0, slash), 0700);
    return platform::atomicWriteFile(path, document.dump(), true, 0600);
}

bool TimerRecovery::saveSnapshot(const JsonValue& entries, int64_t savedAt) {
    if (pending || !entries.isArray()) return false;
    JsonValue next = snapshotCore(savedAt, entries);
    next.set("client_uid", "power-" + sha256Hex(next.dump()));
    if (!writeAtomic(next)) return false;
    doc = std::move(next);
    return true;
}

bool TimerRecovery::reset() {
    JsonValue empty = JsonValue::makeObject();
    empty.set("version", 1);
    empty.set("clean", false);
    empty.set("entries", JsonValue::makeArray());
    if (!writeAtomic(empty)) return false;
    doc = std::move(empty);
    pending = false;
    return true;
}

bool TimerRecovery::markClean() {
    if (pending || !ok) return false;
    JsonValue copy = doc.isObject() ? doc : JsonValue::makeObject();
    copy.set("version", 1);
    const JsonValue& entries = copy.get("entries");
    copy.set("entries", entries.isArray() ? JsonValue(entries) : JsonValue::makeArray());
    copy.set("clean", true);
    return writeAtomic(copy);
}

bool TimerRecovery::markInUse() {
    // Only a document this run wrote or validated goes back; before the first snapshot there
    // is nothing a crash could lose.
    if (pending || !ok || !doc.isObject() || !doc.contains("version")) return false;
    return writeAtomic(doc);
}
