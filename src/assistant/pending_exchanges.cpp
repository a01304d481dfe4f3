/*
 * Moves an account's unsent entries between line files as uploads start and end. append adds to
 * the pending file, takeBatch renames that file to the sending file and parses its first entries,
 * and the upload's outcome then leads to batchDone or straight to mergeBack. While a sending file
 * exists takeBatch refuses, so one left behind must be merged back before another batch can start.
 * Progress lives in the files themselves, so a new object for the same account can carry on after
 * a restart.
 */
#include "assistant/pending_exchanges.h"

#include <unordered_set>

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/line_file.h"

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

} // namespace

// Hashing also turns any user name into plain hex digits, which can stand in a file name.
std::string exchangeAccountKey(const std::wstring& userName) {
    return sha256Hex(apiUrl("", {}) + "|" + toUtf8(userName));
}

bool isExchangeEntry(const std::string& line) {
    bool ok = false;
    JsonValue v = JsonValue::parse(line, &ok);
    return ok && v.isObject();
}

// Empty also when client_id is not a string. mergeBack treats an empty id as not comparable, so
// such a line is never dropped as a duplicate.
std::string exchangeEntryId(const std::string& line) {
    bool ok = false;
    JsonValue v = JsonValue::parse(line, &ok);
    if (!ok || !v.isObject()) return {};
    const JsonValue& id = v.get("client_id");
    return id.isString() ? id.text : std::string();
}

PendingExchangeFiles::PendingExchangeFiles(const std::string& folder, const std::string& accountKey)
    : folder_(folder),
      pending_(platform::joinPath(folder, "ai_chat_pending_" + accountKey + ".jsonl")),
      sending_(platform::joinPath(folder, "ai_chat_pending_" + accountKey + ".sending")),
      setAside_(platform::joinPath(folder, "ai_chat_pending_" + accountKey + ".bad")) {}

bool PendingExchangeFiles::append(const std::string& line) {
    platform::ensureDir(folder_);
    return platform::appendLine(pending_, line);
}

bool PendingExchangeFiles::hasSending() const { return platform::fileExists(sending_); }

bool PendingExchangeFiles::setAsideLines(const std::string& lines) {
    // Nothing to keep counts as success, so callers may go on to shrink or remove the sending
    // file.
    if (lines.empty()) return true;
    // One append: the lines already end in line feeds, appendLine adds the last one.
    return platform::appendLine(setAside_, lines.substr(0, lines.size() - 1));
}

// With A, B in the sending file and B, C in the pending file, the result is A, B, C. Every return
// before the commit leaves both files in place for another try.
bool PendingExchangeFiles::mergeBack() {
    if (!hasSending()) return true;
    platform::LineReader sending(sending_);
    if (!sending.isOpen()) {
        logLine("[AI-CHAT] file kirim tidak terbaca: " + sending_);
        return false;
    }
    platform::AtomicFileWriter out(pending_);
    std::unordered_set<std::string> ids;
    std::string line;
    while (sending.next(line)) {
        if (blank(line)) continue;
        out.write(line);
        out.write("\n");
        std::string id = exchangeEntryId(line);
        if (!id.empty()) ids.insert(std::move(id));
    }
    // next also ends the loop on a read error. Without this check a partly read file would be
    // committed and the sending file then removed, losing the remainder.
    if (sending.failed()) return false;

    // Lines already written back by a merge that a crash cut short before the sending file
    // went are in both files; the sending file's copy stands.
    if (platform::fileExists(pending_)) {
        platform::LineReader pending(pending_);
        if (!pending.isOpen()) {
            logLine("[AI-CHAT] file antrean tidak terbaca: " + pending_);
            return false;
        }
        while (pending.next(line)) {
            if (blank(line)) continue;
            const std::string id = exchangeEntryId(line);
            if (!id.empty() && ids.count(id)) continue;
            out.write(line);
            out.write("\n");
        }
        if (pending.failed()) return false;
    }
    if (!out.commit()) {
        logLine("[AI-CHAT] file antrean gagal ditulis ulang: " + pending_);
        return false;
    }
    return platform::removeFileSynced(sending_);
}

bool PendingExchangeFiles::takeBatch(size_t maxItems, PendingBatch& batch) {
    batch = PendingBatch();
    if (hasSending()) return false;
    if (!platform::moveFileNoReplace(pending_, sending_)) return false;

    platform::LineReader sending(sending_);
    if (!sending.isOpen()) return false;
    std::string notEntries;
    std::string line;
    int64_t index = -1;
    // The size is tested first, so no line is read once the batch is full. index counts blank and
    // unparsable lines too, because batchDone counts the same way to find where the batch ended.
    while (batch.size() < maxItems && sending.next(line)) {
        ++index;
        if (blank(line)) continue;
        bool ok = false;
        JsonValue v = JsonValue::parse(line, &ok);
        if (ok && v.isObject()) {
            batch.items.push(std::move(v));
            batch.lastCarriedLine = index;
        } else {
            // Used only when the batch stays empty; otherwise batchDone collects these lines again
            // from the file.
            notEntries += line + "\n";
        }
    }
    if (batch.size() > 0) return true;
    // Nothing to send: the file goes, but only once its other lines are kept elsewhere.
    if (!sending.failed() && setAsideLines(notEntries)) platform::removeFileSynced(sending_);
    return false;
}

bool PendingExchangeFiles::batchDone(const PendingBatch& batch, bool setAsideCarried) {
    platform::LineReader sending(sending_);
    if (!sending.isOpen()) return false;
    platform::AtomicFileWriter rest(sending_);
    std::string notEntries;
    std::string line;
    int64_t index = -1;
    size_t kept = 0;
    while (sending.next(line)) {
        ++index;
        if (blank(line)) continue;
        if (index <= batch.lastCarriedLine) {
            if (setAsideCarried || !isExchangeEntry(line)) notEntries += line + "\n";
            continue;
        }
        rest.write(line);
        rest.write("\n");
        ++kept;
    }
    // The set-aside lines must be stored before the sending file is removed or replaced, as it
    // holds their only other copy.
    if (sending.failed() || !setAsideLines(notEntries)) return false;
    if (kept == 0) return platform::removeFileSynced(sending_);
    // The sending file shrinks to the lines not carried before they are merged back, so a
    // crash in between never offers the delivered ones again.
    if (!rest.commit()) return false;
    return mergeBack();
}
