/*
 * Keeps the expiry media document in memory, mirrors it to a cache file per account and refreshes
 * it from the service. A load puts the cached copy into the document and the draft, then starts a
 * request that is polled for its reply. A stored reply replaces document, cache and draft
 * together, while an upload changes only the draft. Mode and URL are derived from the document at
 * each call, so they follow whatever was stored last.
 */
#include "tv/tv_media.h"

#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"

namespace {

struct MediaDocument {
    JsonValue settings = JsonValue::makeObject();
    std::wstring cachePath;
};

// Process-wide, like the settings; used from the UI thread only.
MediaDocument& document() {
    static auto* d = new MediaDocument;
    return *d;
}

// Anything but a string reads as empty, so a malformed mode ends up as "none".
std::string textAt(const JsonValue& value) {
    return value.isString() ? value.text : std::string();
}

} // namespace

// ---- 1. The document and its cache file -------------------------------------------------

JsonValue& tvMediaSettings() { return document().settings; }

const std::wstring& tvMediaCachePath() { return document().cachePath; }

void resetTvMediaSettings() {
    document().settings = JsonValue::makeObject();
    document().cachePath.clear();
}

std::string tvMediaKeyText(const std::wstring& username) {
    return apiUrl("tv_media.php", {}) + toUtf8(username);
}

std::wstring tvMediaCacheFile(const std::wstring& username) {
    // Hashing turns any user name into plain hex digits, so its characters cannot affect the path.
    const std::string name = "tv_media_" + sha256Hex(tvMediaKeyText(username)) + ".json";
    return toWide(dataFilePath(name));
}

bool openTvMediaCache(const std::wstring& path) {
    MediaDocument& doc = document();
    if (path == doc.cachePath) return false;
    // Recorded before the read, so a missing file still leaves later saves with a destination.
    doc.cachePath = path;
    doc.settings = JsonValue::makeObject();
    std::string text;
    // A file at the limit or above is left unread: the service's answer replaces it anyway.
    if (platform::readFile(toUtf8(path), text, kTvMediaCacheLimit - 1)) doc.settings = JsonValue::parse(text);
    return true;
}

void saveTvMediaSettings() {
    const MediaDocument& doc = document();
    // With no cache opened, as after a sign-out, nothing is written.
    if (doc.cachePath.empty()) return;
    const std::string path = toUtf8(doc.cachePath);
    platform::ensureDir(appDataDirUtf8(), 0700);
    // Only a cache: no forced flush, and a failed write keeps the previous file whole.
    platform::atomicWriteFile(path, doc.settings.dump(), false);
}

// ---- 2. Readers -------------------------------------------------------------------------

std::string expiryMediaMode() {
    const std::string mode = textAt(tvMediaSettings().get("mode"));
    if (mode == "image" || mode == "video") return mode;
    return "none";
}

std::string expiryMediaUrl() {
    const std::string mode = expiryMediaMode();
    std::string url = textAt(tvMediaSettings().get(mode).get("url"));
    const std::string base = apiUrl("", {});
    if (url.rfind("http://", 0) != 0 || base.rfind("https://", 0) != 0) return url;
    std::string upgraded = "https://";
    upgraded.append(url, 7, std::string::npos);
    return upgraded;
}

int expiryMediaModeIndex() {
    const std::string mode = expiryMediaMode();
    return mode == "image" ? 1 : mode == "video" ? 2 : 0;
}

// ---- 3. The TV screen's media state -----------------------------------------------------

void loadTvMedia(TvMediaState& media, const std::wstring& username, const std::wstring& sessionToken) {
    // Leaving early keeps op and the draft matched to the request still running.
    if (media.request) return;
    openTvMediaCache(tvMediaCacheFile(username));
    // Replaces unsaved draft changes with the document.
    media.draft = tvMediaSettings();
    media.mode = expiryMediaModeIndex();
    if (sessionToken == L"demo") {
        media.status = L"Upload tersedia setelah login ke akun rental.";
        return;
    }
    media.op = 1;
    media.loaded = false;
    media.status = L"Memuat pengaturan media...";
    media.request = apiGet("tv_media.php", {}, sessionToken);
}

TvMediaReply takeTvMediaReply(TvMediaState& media) {
    TvMediaReply reply;
    if (!media.request || !media.request->done.load()) return reply;
    const ApiResponse response = parseApiResponse(media.request->result());
    // Released before the outcome is examined, so success and failure alike free the slot for the
    // next request and a reply is taken only once.
    media.request.reset();
    reply.op = media.op;
    if (!response.ok) {
        const bool fromService = !response.networkError && !response.message.empty();
        media.status = fromService ? response.message : L"Gagal menghubungi API media.";
        reply.kind = TvMediaReplyKind::Failed;
        return reply;
    }
    if (media.op == 2) {
        const std::string kind = textAt(response.data.get("kind"));
        // The draft can be null when the cache file did not parse; it must be an object before a
        // member is set.
        if (media.draft.kind != JsonObject) media.draft = JsonValue::makeObject();
        media.draft.set(kind, response.data);
        media.status = L"Upload selesai. Klik Simpan untuk menerapkan.";
        reply.kind = TvMediaReplyKind::Uploaded;
        return reply;
    }
    // Loads and saves both end here. The document is assigned first because the cache write and
    // the mode index read it.
    tvMediaSettings() = response.data;
    saveTvMediaSettings();
    media.draft = response.data;
    media.loaded = true;
    media.mode = expiryMediaModeIndex();
    media.status = L"Pengaturan tersimpan di akun rental.";
    reply.kind = TvMediaReplyKind::Stored;
    return reply;
}
