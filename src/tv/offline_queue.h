// The offline action queue: the write-ahead log of the TV control page. Every rental action
// that changes a session on the server is written here before it is sent, and stays until
// the server has answered it, so a crash, a power cut or an outage never loses one.
//
// One file per account and API address, `offline_queue_<key>.json` in the data folder, where
// <key> is the lowercase hex SHA-256 of the account text (API base + "/" + "|" + user name,
// UTF-8). The file is a compact JSON array, oldest entry first.
//
// A queue file that exists but cannot be read or does not validate is never written over:
// it loads as an empty queue, `fileTrusted()` turns false and every save refuses until the
// file is repaired or removed, so an administrator still finds the damaged original.
//
// A file larger than kQueueFileLimit is no queue this program wrote (ten thousand entries
// take about 2 MB): it is moved aside to "<name>.bad" untouched, the queue starts empty and
// the caller learns the new name once from takeSetAsideFile(), to say so.
//
// UI thread only. The entries of the last read or write stay in memory with the file's
// stamp (size, modification time, identity); a Load reads the file again only when the
// stamp changed, so counting the queue every frame costs one stat. Every change rewrites
// the whole file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"

// One queued rental action. Texts are UTF-8.
struct OfflineAction {
    JsonValue payload;      // the sewa.php body as posted (or to be posted), with client_uid
    std::string uid;        // entry id; also the body's client_uid on every send
    std::string action;     // "start", "start_open", "extend", "pause", "resume", "stop"
    int64_t tv_id = 0;
    int64_t paket_id = 0;   // 0 when none
    int64_t at = 0;         // epoch seconds on the server's clock when the entry was made
    int32_t minutes = 0;    // of a start or extension
    int32_t sisa = 0;       // pause/resume: seconds left (fixed) or elapsed (open billing)
    int64_t harga = 0;      // extra price of an extension by minutes
    std::string method;     // payment method of a stop
    std::string customer;   // never filled here; carried through unchanged
    std::string tv_no;      // never filled here; carried through unchanged
};

namespace OfflineQueue {

// The largest queue file that is read, in bytes.
inline constexpr int64_t kQueueFileLimit = 8 * 1024 * 1024;

// Sign-in: names the queue file after the account text (API base + "/" + "|" + user name).
// `dataFolder` (UTF-8) puts the file in that folder instead of the program's data folder;
// empty = the program's data folder, looked up at each call.
void SetAccount(const std::string& accountText, const std::string& dataFolder = {});

// Lowercase hex SHA-256 of the account text; empty before the first sign-in of the process.
// Other per-account files of the same account use the same key.
const std::string& accountKey();
// The folder the account's files live in (UTF-8); the program's data folder unless a test
// named another.
std::string dataFolder();
// True when the most recent Load found the file absent or valid.
bool fileTrusted();

// Creates the data folder when missing and returns the queue file's full name.
std::wstring Path();

// The queued actions in file order. Never fails outward: a missing file is an empty,
// trusted queue; anything unreadable or invalid is an empty, untrusted one.
std::vector<OfflineAction> Load();
// Replaces the whole file (through ".tmp", flushed, renamed over it, folder flushed).
// False when refused (no account, untrusted or unvetted file) or when any step failed;
// then the file on disk is the previous one, byte for byte.
bool Save(const std::vector<OfflineAction>& entries);
// Load, add `entry` at the end, Save; the result of the save.
bool Append(const OfflineAction& entry);
// Entries of a Load (so it also refreshes the trust flag); served from memory while the
// file is unchanged.
int Count();
// Load, drop every entry whose uid equals `uid` byte for byte, Save (also when nothing
// matched); the result of the save.
bool Remove(const std::string& uid);

// The queue file of older versions ("offline_queue.json", one for every account) exists in
// the data folder, as a file or anything else. It is never read or written here.
bool LegacyFileExists();

// The name an oversized queue file was moved to by a Load since the last call; empty when
// none. Cleared by the call.
std::string takeSetAsideFile();

// Back to the state of a fresh process: no account, trusted, the program's data folder.
void ResetForTests();

} // namespace OfflineQueue
