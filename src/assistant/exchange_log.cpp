#include "assistant/exchange_log.h"

#include <algorithm>

#include "assistant/assistant_text.h"
#include "foundation/api_client.h"
#include "foundation/storage.h"
#include "platform/files.h"
#include "platform/line_file.h"

namespace {

constexpr const char* kEndpoint = "ai_chat.php";

bool done(const std::shared_ptr<HttpRequest>& r) { return !r || r->done.load(); }

// The service read the batch and refused what it holds; sending it again unchanged will not
// help. (A 401, a 5xx or no answer at all says nothing about the entries.)
bool refusesContent(int32_t status) { return status == 400 || status == 413 || status == 422; }

} // namespace

const char* exchangePageName(int screenId) {
    switch (screenId) {
    case 1: return "dashboard";
    case 2: return "tv";
    case 3: return "riwayat";
    case 4: return "paket";
    case 5: return "fnb";
    case 6: return "laporan";
    case 7: return "profil";
    case 8: return "shift";
    case 9:
    case 10: return "modul";
    case 13: return "denah";
    case 14: return "fokus";
    default: return "lain";
    }
}

bool uploadsAllowed(const std::wstring& token) { return !token.empty() && token != L"demo"; }

JsonValue makeExchangeEntry(const AiChatMessage& reply, const std::string& sessionId, int screenId,
                            const std::string& appVersion, const platform::LocalTime& now) {
    JsonValue e = JsonValue::makeObject();
    e.set("client_id", JsonValue(reply.replyId));
    e.set("sesi", JsonValue(sessionId));
    e.set("pesan", JsonValue(reply.question));
    e.set("balasan", JsonValue(reply.text));
    e.set("intent", JsonValue(reply.intent));
    e.set("dikenali", JsonValue(reply.intent != ai_chat_intent::kUnknown));
    e.set("halaman", JsonValue(exchangePageName(screenId)));
    e.set("app_version", JsonValue(appVersion));
    e.set("platform", JsonValue("windows"));
    e.set("waktu", JsonValue(formatLocalStamp(now)));
    return e;
}

ExchangeLog::ExchangeLog(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::string ExchangeLog::folder() const { return dataFolder_.empty() ? appDataDirUtf8() : dataFolder_; }

std::string ExchangeLog::logPath() const { return platform::joinPath(folder(), "ai_chat_log.jsonl"); }

PendingExchangeFiles ExchangeLog::filesOf(const std::string& accountKey) const {
    return PendingExchangeFiles(folder(), accountKey);
}

bool ExchangeLog::batchInFlight() const {
    for (const AiChatLogRequest& r : requests)
        if (r.isBatch) return true;
    return false;
}

void ExchangeLog::logExchange(const AiChatMessage& reply, const std::string& sessionId, const ExchangeContext& c) {
    const JsonValue entry = makeExchangeEntry(reply, sessionId, c.screenId, c.appVersion, platform::localNow());

    JsonValue local = entry;
    local.set("operator", JsonValue(c.displayName.empty() ? c.userName : c.displayName));
    platform::ensureDir(folder());
    // A line that cannot be written is lost quietly; the upload still goes.
    platform::appendLine(logPath(), local.dump());

    if (!uploadsAllowed(c.sessionToken)) return;
    AiChatLogRequest r;
    r.request = apiPost(kEndpoint, {paramAction("log")}, entry, c.sessionToken);
    r.line = entry.dump();
    r.accountKey = exchangeAccountKey(c.userName);
    requests.push_back(std::move(r));
}

void ExchangeLog::sendRating(const std::string& replyId, int32_t rating, const ExchangeContext& c) {
    if (!uploadsAllowed(c.sessionToken)) return;
    JsonValue body = JsonValue::makeObject();
    body.set("client_id", JsonValue(replyId));
    body.set("nilai", JsonValue(rating));
    ratingQueue_.push_back({std::move(body), c.sessionToken});
    if (feedbackRequests.empty()) startNextRating();
}

void ExchangeLog::startNextRating() {
    if (ratingQueue_.empty()) return;
    QueuedRating next = std::move(ratingQueue_.front());
    ratingQueue_.pop_front();
    feedbackRequests.push_back(apiPost(kEndpoint, {paramAction("feedback")}, next.body, next.sessionToken));
}

void ExchangeLog::finish(AiChatLogRequest& r) {
    const ApiResponse reply = r.request ? parseApiResponse(r.request->result()) : ApiResponse();
    const bool ok = reply.ok;
    PendingExchangeFiles files = filesOf(r.accountKey);
    if (!r.isBatch) {
        if (!ok) files.append(r.line);
        return;
    }
    // Whatever of this fails leaves the sending file in place; the next batch merges it back
    // before it takes anything new.
    if (ok) {
        files.batchDelivered(r.batch);
        refusedInARow = 0;
        // Part of a split batch went through: the rest follows soon.
        if (batchSize < size_t(kBatchLimit)) batchTimer = std::min(batchTimer, kRefusedRetry);
        return;
    }
    if (!refusesContent(reply.httpStatus)) {
        files.batchFailed();
        return;
    }
    batchTimer = std::min(batchTimer, kRefusedRetry);
    if (++refusedInARow < kRefusalsBeforeSplit) {
        files.batchFailed();
        return;
    }
    refusedInARow = 0;
    if (r.batch.size() > 1) {
        batchSize = std::max<size_t>(1, r.batch.size() / 2);
        files.batchFailed();
        return;
    }
    // One entry, refused on its own every time: it is kept aside, and the line moves on.
    logLine("[AI-CHAT] entri ditolak layanan, disisihkan ke " + files.setAsidePath());
    if (files.batchSetAside(r.batch)) batchSize = kBatchLimit;
}

void ExchangeLog::startBatch(const ExchangeContext& c) {
    if (!uploadsAllowed(c.sessionToken) || c.userName.empty()) return;
    if (batchInFlight()) return;
    const std::string key = exchangeAccountKey(c.userName);
    PendingExchangeFiles files = filesOf(key);
    // A sending file with no batch of ours in flight was left by a crash or by a merge that
    // could not finish: its lines go back in front first.
    if (!files.mergeBack()) return;

    AiChatLogRequest r;
    if (!files.takeBatch(batchSize, r.batch)) return;
    JsonValue body = JsonValue::makeObject();
    body.set("items", r.batch.items);
    r.request = apiPost(kEndpoint, {paramAction("log_batch")}, body, c.sessionToken);
    r.isBatch = true;
    r.accountKey = key;
    requests.push_back(std::move(r));
}

void ExchangeLog::pump(float dt, const ExchangeContext& c) {
    for (size_t i = 0; i < requests.size();) {
        if (!done(requests[i].request)) {
            ++i;
            continue;
        }
        finish(requests[i]);
        requests.erase(requests.begin() + long(i));
    }

    std::erase_if(feedbackRequests, done);
    if (feedbackRequests.empty()) startNextRating();

    batchTimer -= dt;
    if (batchTimer > 0) return;
    batchTimer = kBatchInterval;
    startBatch(c);
}
