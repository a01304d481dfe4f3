// PendingExchangeFiles: the exchanges of one account that still have to reach the cloud
// service, kept in JSON Lines files in the data folder so that no crash, outage or failed
// write loses one:
//
//   ai_chat_pending_<key>.jsonl    entries waiting, oldest first (appended on a failed upload)
//   ai_chat_pending_<key>.sending  the pending file as it was moved aside for the batch in
//                                  flight; it goes only once every line in it was delivered,
//                                  set aside, or written back in front of the pending file
//   ai_chat_pending_<key>.bad      lines that are not entries, and entries the service refused
//                                  again and again on their own; kept for whoever looks, never sent
//
// <key> is the account key of the offline queue (SHA-256 of API address + "/" + "|" + user
// name), so one shop's exchanges are never uploaded under another shop's session.
//
// Every replacement goes through a synced .tmp and a rename, the sending file is removed only
// after what must outlive it is on disk, and a file that cannot be read is never written
// over. A crash between any two steps leaves at worst a sending file next to a pending file
// that already holds its lines; merging it back recognises those lines by their client_id
// and keeps one copy.
//
// UI thread only; one object per account, holding nothing but the paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/json_value.h"

// The entries of one batch, and how far into the sending file they reach.
struct PendingBatch {
    JsonValue items = JsonValue::makeArray();
    // Index of the sending file's line that held the last item; every line up to it was
    // either carried or is not an entry.
    int64_t lastCarriedLine = -1;

    size_t size() const { return items.items.size(); }
};

class PendingExchangeFiles {
public:
    PendingExchangeFiles(const std::string& folder, const std::string& accountKey);

    const std::string& pendingPath() const { return pending_; }
    const std::string& sendingPath() const { return sending_; }
    const std::string& setAsidePath() const { return setAside_; }

    // Adds one entry line at the end of the pending file (creating the folder when missing).
    bool append(const std::string& line);
    bool hasSending() const;

    // Puts the sending file back in front of the pending lines, so the older entries stay
    // first, and removes it. True when no sending file is left afterwards.
    bool mergeBack();

    // Moves the pending file aside as the sending file and takes its first `maxItems`
    // entries. False (nothing in flight) when there is no pending file or a sending file is
    // still there; also when the moved file holds no entry, after its other lines were set
    // aside and it was removed, or when it cannot be read (it then stays for a later merge).
    bool takeBatch(size_t maxItems, PendingBatch& batch);

    // The service took the batch: the lines it carried leave the sending file, the lines
    // after them go back in front of the pending file. True when all of that was done.
    bool batchDelivered(const PendingBatch& batch) { return batchDone(batch, false); }
    // The batch failed: the whole sending file goes back in front of the pending file.
    bool batchFailed() { return mergeBack(); }
    // The service keeps refusing what the batch carried (one entry, isolated by smaller and
    // smaller batches): those lines go to the set-aside file, the rest back in front.
    bool batchSetAside(const PendingBatch& batch) { return batchDone(batch, true); }

private:
    bool batchDone(const PendingBatch& batch, bool setAsideCarried);
    bool setAsideLines(const std::string& lines);

    std::string folder_;
    std::string pending_;
    std::string sending_;
    std::string setAside_;
};

// The account key of a signed-in user name (UTF-8 of API address + "/" + "|" + name).
std::string exchangeAccountKey(const std::wstring& userName);
// The line's client_id when it is an entry (a JSON object) that has one; empty otherwise.
std::string exchangeEntryId(const std::string& line);
bool isExchangeEntry(const std::string& line);
