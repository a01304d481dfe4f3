// TimerRecovery: the per-account snapshot of every running rental session, written once per
// second so that a crash or a power cut never loses a timer. At an orderly end (window
// closed, end of the desktop session, sign-out) the file is marked clean; a start that finds
// it unclean with sessions in it has a recovery pending, which the TV page sends to the
// service (unit_control.php, action recover_power) before it accepts any rental control.
//
// File: <data folder>/timer_recovery_<key>.json, key = lowercase hex SHA-256 of the account
// text (API base + "/" + "|" + user name, UTF-8), the same key the offline queue uses. One
// compact JSON object:
//   snapshot  {"version":1,"clean":false,"saved_at":S,"entries":[...],"client_uid":"power-<hex>"}
//   reset     {"version":1,"clean":false,"entries":[]}
//   clean     the document in memory with "version" 1, "entries" kept (or []) and "clean" true
// "client_uid" is the SHA-256 of the snapshot's compact text without it, so the same snapshot
// always carries the same idempotency key, however often it is sent.
//
// A file that exists but cannot be opened, is empty, larger than kTimerRecoveryLimit, not
// JSON, or of another version is never written over: it stays for an administrator, and the
// recovery stays pending (and the page held) for the whole run.
//
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json_value.h"

// The largest snapshot file that is read, in bytes.
inline constexpr int64_t kTimerRecoveryLimit = 2097152;

// "power-" + SHA-256 of the compact text of {"version":1,"clean":false,"saved_at":…,"entries":…}.
std::string powerClientUid(int64_t savedAt, const JsonValue& entries);

// The recover_power body for `snapshot` (the document as read) without the entries of
// `changedUnits`: units whose queued actions the service took after the snapshot was made.
// The snapshot itself when none of its entries goes.
JsonValue recoveryDocument(const JsonValue& snapshot, const std::vector<int64_t>& changedUnits);

class TimerRecovery {
public:
    // Names the file after the account text, reads and validates it. `folder` (UTF-8) puts
    // the file there instead of the program's data folder.
    void load(const std::string& keyText, const std::string& folder = {});
    bool isPending() const { return pending; }
    // Replaces the file through "<path>.tmp" (flushed, renamed, folder flushed). False when
    // nothing was written: no file named yet, an unreadable file, or a failed step.
    bool writeAtomic(const JsonValue& document);
    // A snapshot of `entries` (an array of session objects) taken at `savedAt` (PC clock,
    // seconds since 1970). Refused while a recovery is pending.
    bool saveSnapshot(const JsonValue& entries, int64_t savedAt);
    // The empty document after a successful recovery; ends the pending state when written.
    bool reset();
    // Rewrites the document with "clean": true. Refused while a recovery is pending (it must
    // survive to the next start) and for an unreadable file.
    bool markClean();
    // The clean mark did not hold after all (a restart that failed): the last snapshot is
    // written back as it was, so a crash from now on still offers the recovery.
    bool markInUse();

    std::string path;                           // empty until load
    JsonValue doc = JsonValue::makeObject();    // the document last read or written
    bool pending = false;                       // a recovery waits, or the file is unreadable
    bool ok = true;                             // the file may be written
};
