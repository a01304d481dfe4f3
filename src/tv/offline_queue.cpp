// The offline action queue file.
//
// Index: state · file names · reading · writing · operations
#include "tv/offline_queue.h"

#include <charconv>
#include <utility>

#include "foundation/storage.h"
#include "platform/file_stamp.h"
#include "platform/files.h"

namespace OfflineQueue {
namespace {

// ---------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------

struct QueueState {
    std::string key;
    std::string folder;      // empty = the program's data folder
    bool trusted = true;
    // The file the last Load looked at. Its verdict says nothing about any other file, so
    // a Save after a change of account or folder waits for a Load of the new file first:
    // otherwise one account's good file could let us write over another's damaged one.
    std::string examinedPath;
    // The entries of the last read or write of `cachePath`, valid while the file still has
    // `cacheStamp`: the queue is read again only when something else changed the file.
    bool cached = false;
    std::string cachePath;
    platform::FileStamp cacheStamp;
    std::vector<OfflineAction> cache;
    // A file too large to be a queue, moved out of the way by the last Load; empty: none.
    std::string setAsidePath;
};

QueueState& state() {
    static QueueState s;
    return s;
}

// ---------------------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------------------

constexpr const char* kLegacyName = "offline_queue.json";

std::string folderPath() {
    const QueueState& s = state();
    return s.folder.empty() ? appDataDirUtf8() : s.folder;
}

struct QueueFile {
    std::string path;
    bool folderReady = false;  // the folder exists (made now or before)
};

QueueFile queueFile() {
    const std::string folder = folderPath();
    QueueFile f;
    f.folderReady = platform::ensureDir(folder, 0700);
    f.path = platform::joinPath(folder, "offline_queue_" + state().key + ".json");
    return f;
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

std::string textOf(const JsonValue& v) { return v.isString() ? v.text : std::string(); }

OfflineAction entryFrom(JsonValue& element) {
    OfflineAction a;
    // Moved, not copied: the parsed text is thrown away once the entries are built.
    for (auto& member : element.members) {
        if (member.first == "payload") {
            a.payload = std::move(member.second);
            break;
        }
    }
    a.uid = textOf(element.get("uid"));
    a.action = textOf(element.get("action"));
    a.tv_id = element.get("tv_id").asInt64(0);
    a.paket_id = element.get("paket_id").asInt64(0);
    a.at = element.get("at").asInt64(0);
    a.minutes = static_cast<int32_t>(element.get("minutes").asInt64(0));
    a.sisa = static_cast<int32_t>(element.get("sisa").asInt64(0));
    a.harga = element.get("harga").asInt64(0);
    a.method = textOf(element.get("method"));
    a.customer = textOf(element.get("customer"));
    a.tv_no = textOf(element.get("tv_no"));
    return a;
}

// An entry without an id or an action can be neither replayed nor answered.
bool usable(const OfflineAction& a) { return !a.uid.empty() && !a.action.empty(); }

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// The JSON writer prints large numbers in exponent form; ids, times and amounts must come
// back exactly, so the entry's own numbers are always written as plain integers.
void writeInteger(int64_t v, std::string& out) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void writeTextMember(const char* name, const std::string& value, std::string& out) {
    out += name;
    writeJsonString(value, out);
}

void writeIntegerMember(const char* name, int64_t value, std::string& out) {
    out += name;
    writeInteger(value, out);
}

void writeEntry(const OfflineAction& a, std::string& out) {
    out += "{\"payload\":";
    a.payload.writeTo(out);
    writeTextMember(",\"uid\":", a.uid, out);
    writeTextMember(",\"action\":", a.action, out);
    writeIntegerMember(",\"tv_id\":", a.tv_id, out);
    writeIntegerMember(",\"paket_id\":", a.paket_id, out);
    writeIntegerMember(",\"at\":", a.at, out);
    writeIntegerMember(",\"minutes\":", a.minutes, out);
    writeIntegerMember(",\"sisa\":", a.sisa, out);
    writeIntegerMember(",\"harga\":", a.harga, out);
    writeTextMember(",\"method\":", a.method, out);
    writeTextMember(",\"customer\":", a.customer, out);
    writeTextMember(",\"tv_no\":", a.tv_no, out);
    out += '}';
}

std::string serialize(const std::vector<OfflineAction>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ',';
        writeEntry(entries[i], out);
    }
    out += ']';
    return out;
}

void remember(QueueState& s, const std::string& path, const std::vector<OfflineAction>& entries) {
    const platform::FileStamp stamp = platform::fileStamp(path);
    s.cached = stamp.exists;
    s.cachePath = path;
    s.cacheStamp = stamp;
    s.cache = entries;
}

// Moves an oversized queue file to "<name>.bad" (or "<name>.bad-2" ... when that is taken);
// the name it now has, or empty when it could not be moved.
std::string setAside(const std::string& path) {
    for (int n = 1; n <= 99; ++n) {
        const std::string target = path + (n == 1 ? std::string(".bad") : ".bad-" + std::to_string(n));
        if (platform::fileExists(target)) continue;
        if (platform::moveFileAside(path, target)) return target;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------

void SetAccount(const std::string& accountText, const std::string& dataFolder) {
    QueueState& s = state();
    s.key = sha256Hex(accountText);
    s.folder = dataFolder;
}

const std::string& accountKey() { return state().key; }

bool fileTrusted() { return state().trusted; }

std::string dataFolder() { return folderPath(); }

std::wstring Path() { return toWide(queueFile().path); }

std::vector<OfflineAction> Load() {
    QueueState& s = state();
    s.trusted = true;
    const QueueFile file = queueFile();
    s.examinedPath = file.path;

    const platform::FileStamp before = platform::fileStamp(file.path);
    if (s.cached && s.cachePath == file.path && before == s.cacheStamp) return s.cache;
    s.cached = false;
    if (!before.exists) {
        // Only a file that is simply not there is an empty queue. Anything else at that
        // name (a folder, a pipe) or a data folder we could not make leaves the queue
        // unknown; nothing that is not a plain file is ever opened.
        s.trusted = file.folderReady && !platform::fileExists(file.path);
        return {};
    }
    if (before.size > kQueueFileLimit) {
        // Far beyond any real queue: damaged. Kept under another name for an administrator,
        // and the queue starts afresh, so rentals go on.
        s.setAsidePath = setAside(file.path);
        s.trusted = !s.setAsidePath.empty();
        return {};
    }

    std::string bytes;
    if (!platform::readFile(file.path, bytes, kQueueFileLimit)) {
        // Only a file that is simply not there is an empty queue. Anything else at that
        // name (a folder, a file we may not read) or a data folder we could not make
        // leaves the queue unknown.
        s.trusted = file.folderReady && !platform::fileExists(file.path);
        return {};
    }
    if (bytes.empty()) {
        s.trusted = false;
        return {};
    }
    bool parsed = false;
    JsonValue doc = JsonValue::parse(bytes, &parsed);
    if (!parsed || !doc.isArray()) {
        s.trusted = false;
        return {};
    }
    std::vector<OfflineAction> entries;
    entries.reserve(doc.items.size());
    for (JsonValue& element : doc.items) {
        OfflineAction a = entryFrom(element);
        // One bad entry makes the whole file suspect: replaying the rest around it could
        // send actions out of order.
        if (!usable(a)) {
            s.trusted = false;
            return {};
        }
        entries.push_back(std::move(a));
    }
    // Kept only when nothing wrote the file while it was read.
    if (platform::fileStamp(file.path) == before) remember(s, file.path, entries);
    return entries;
}

bool Save(const std::vector<OfflineAction>& entries) {
    const QueueState& s = state();
    if (s.key.empty() || !s.trusted) return false;
    // Writing an entry the next Load would reject would lock the whole queue.
    for (const OfflineAction& a : entries) {
        if (!usable(a)) return false;
    }
    const QueueFile file = queueFile();
    if (file.path != s.examinedPath) return false;
    QueueState& w = state();
    w.cached = false;
    if (!platform::atomicWriteFile(file.path, serialize(entries))) return false;
    remember(w, file.path, entries);
    return true;
}

bool Append(const OfflineAction& entry) {
    std::vector<OfflineAction> entries = Load();
    entries.push_back(entry);
    return Save(entries);
}

int Count() { return static_cast<int>(Load().size()); }

bool Remove(const std::string& uid) {
    std::vector<OfflineAction> entries = Load();
    std::erase_if(entries, [&](const OfflineAction& a) { return a.uid == uid; });
    return Save(entries);
}

bool LegacyFileExists() { return platform::fileExists(platform::joinPath(folderPath(), kLegacyName)); }

std::string takeSetAsideFile() { return std::exchange(state().setAsidePath, std::string()); }

void ResetForTests() { state() = QueueState{}; }

} // namespace OfflineQueue
