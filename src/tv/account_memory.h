// What the TV page remembers per account across restarts, next to the offline queue and
// under the same key (OfflineQueue::accountKey, in OfflineQueue::dataFolder):
//
//   tv_units_<key>.json    the last unit list the service sent ({"offset": the service's
//                          clock offset then, "rows": its "data" array}), so a start during
//                          an outage has units to act on. Written atomically.
//   tv_paket_<key>.json    the last package list (its "data" array), and
//   tv_kategori_<key>.json the last category list: the prices and tariffs of what is done
//                          while the service cannot be asked.
//   tv_stamps_<key>.json   {"<tv_id>": seconds, ...}: the stamp ("offline_at") of each unit's
//                          newest action. A unit's stamps only ever grow, also when the
//                          estimate of the service's clock moves back or the program
//                          restarts, so the service never sees its actions out of order.
//   tv_expired_<key>.json  [{"tv_id":…,"trx_id":…,"target":…}, …]: session ends the expiry
//                          guard has handled, so a restart or a new sign-in does not beep,
//                          switch off and close the same session again.
//
// A file that is missing, unreadable, too large or not what it should be counts as empty;
// nothing here is needed for money to be right, only for the page to keep its footing.
// UI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/json_value.h"

namespace AccountMemory {

// The largest list file that is read, in bytes.
inline constexpr int64_t kUnitListLimit = 4 * 1024 * 1024;

// The lists kept: "units", "paket", "kategori". `offset` goes with the units only.
bool saveList(const char* name, const JsonValue& rows, int64_t offset = 0);
// The rows of the last list saved under `name` for this account (and the clock offset it
// was saved with); nothing when there is none.
std::optional<JsonValue> loadList(const char* name, int64_t* offset = nullptr);

// The stamp a new action of `tvId` gets at service second `now`: `now`, or one second past
// the unit's previous stamp when that is not earlier than `now`. Remembered (on disk too)
// before it is returned.
int64_t nextStamp(int64_t tvId, int64_t now);
// The unit's newest stamp so far, 0 when none.
int64_t lastStamp(int64_t tvId);
// The pure rule of nextStamp.
inline int64_t stampAfter(int64_t previous, int64_t now) { return previous >= now ? previous + 1 : now; }

// The end of session `trxId` on `tvId` planned for PC second `target` was handled (within
// 30 s of that target: a small drift of the countdown is the same end).
bool endHandled(int64_t tvId, int64_t trxId, int64_t target);
void markEndHandled(int64_t tvId, int64_t trxId, int64_t target);

// Forgets what was read (the next call reads the files of the current account again).
void ResetForTests();

} // namespace AccountMemory
