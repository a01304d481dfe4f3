// The shop's expiry media: the picture or video a TV shows when a rental runs out, chosen per
// shop account on the cloud service (tv_media.php). The client keeps the service's document
// as one process-wide JSON value and caches it per account in tv_media_<key>.json, so the
// expiry behaviour is known at once after a restart, before the service answers and without
// a network. Every RA Rerada timer message and every expiry reads the two values derived
// from it, the mode and the URL.
//
// Index
//   1. The document and its cache file
//   2. Readers
//   3. The TV screen's media state, the load and its reply
//
// Everything here runs on the UI thread; only the GET runs on a worker.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/http_client.h"
#include "foundation/json_value.h"

// ---- 1. The document and its cache file -------------------------------------------------

// The document as the service sent it ("mode", "image", "video"); an empty object at start
// and after a sign-out.
JsonValue& tvMediaSettings();
// The current account's cache file; empty until the first load and after a sign-out.
const std::wstring& tvMediaCachePath();
// Sign-out: the next operator or account never sees this one's media.
void resetTvMediaSettings();

// The API URL of tv_media.php immediately followed by the operator's user name (UTF-8): two
// operators, or one operator on two services, never share a cache file.
std::string tvMediaKeyText(const std::wstring& username);
// <data folder>/tv_media_<sha256 hex of the key text>.json
std::wstring tvMediaCacheFile(const std::wstring& username);

// A cache file of this many bytes or more is not read (the document stays empty).
constexpr int64_t kTvMediaCacheLimit = 65536;

// Makes `path` the current cache. When it differs from the current one the document is
// replaced by the file's content (empty object when missing or too large, null when it does
// not parse) and true is returned; the same path keeps the document in memory.
bool openTvMediaCache(const std::wstring& path);
// Replaces the current cache file with the document, atomically; silent on failure (the
// document in memory stays current, the old file stays whole).
void saveTvMediaSettings();

// ---- 2. Readers -------------------------------------------------------------------------

// "image" or "video" exactly as the document's "mode" says, "none" for anything else.
std::string expiryMediaMode();
// The active medium's "url"; a plain http link is upgraded to https when the service itself
// is reached over https, so a link stored as http stays loadable by the TV.
std::string expiryMediaUrl();
// 1 image, 2 video, 0 none: the dialog's choice as the document stands.
int expiryMediaModeIndex();

// ---- 3. The TV screen's media state -----------------------------------------------------

struct TvMediaState {
    std::shared_ptr<HttpRequest> request;  // the one tv_media.php request in flight
    int op = 0;                            // 1 load, 2 upload, 3 save
    bool loaded = false;                   // the service's document arrived since the load began
    int mode = 0;                          // the dialog's choice: 0 none, 1 image, 2 video
    JsonValue draft;                       // the dialog's working copy of the document
    std::wstring status;                   // the dialog's media status line
};

// Reads the account's cache (once per account) and asks the service for the current
// document; nothing while a media request is in flight. A demo session ("demo" token) asks
// nothing and says that uploads need a shop account.
void loadTvMedia(TvMediaState& media, const std::wstring& username, const std::wstring& sessionToken);

enum class TvMediaReplyKind {
    None,      // nothing finished this frame
    Failed,    // status holds the text for an error toast
    Uploaded,  // an uploaded medium is in the draft, waiting for a save
    Stored,    // a load or save replaced the document and rewrote the cache; the caller
               // pushes SETTINGS to the paired TVs (and, after a save, closes the dialog)
};
struct TvMediaReply {
    TvMediaReplyKind kind = TvMediaReplyKind::None;
    int op = 0;  // the finished request's op
};

// Takes a finished media request, once, and applies it to the document, the cache and the
// state.
TvMediaReply takeTvMediaReply(TvMediaState& media);
