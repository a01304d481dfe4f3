// ExchangeLog: every reply the chat delivers is one exchange (the operator's text, the
// reply, its intent, the page shown). Each goes as one line to ai_chat_log.jsonl and, for a
// real signed-in account, to the cloud service (ai_chat.php, action "log"). An upload that
// fails waits in the account's pending file, and every 90 s (the first time 20 s after
// start) the waiting entries go out together, at most 300 at a time (action "log_batch").
// A batch the service refuses for its content (400, 413, 422: a bad entry, too much at once)
// is offered again soon; after kRefusalsBeforeSplit refusals in a row it is halved, so a bad
// entry ends up alone, and an entry refused alone that often is set aside in the .bad file.
// Everything else keeps going.
// Ratings go to the same endpoint (action "feedback"). Nothing that comes back is shown.
//
// The crash-safe file protocol of the pending entries is PendingExchangeFiles'. Here: what
// goes in an entry, when uploads start, and what their outcome does to the files.
//
// UI thread only: logExchange at each delivery, pump once per frame.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assistant/ai_chat_message.h"
#include "assistant/pending_exchanges.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "platform/clock.h"

// What the log needs to know about the shell at the moment it acts.
struct ExchangeContext {
    std::wstring sessionToken;  // "demo" in demo mode: then nothing is sent
    std::wstring userName;
    std::wstring displayName;
    int screenId = 0;           // the page shown
    std::string appVersion;     // the running program's version
};

// One upload in flight.
struct AiChatLogRequest {
    std::shared_ptr<HttpRequest> request;
    std::string line;  // a single upload: its entry as one line; empty for a batch
    bool isBatch = false;
    std::string accountKey;  // whose pending files the outcome goes to
    PendingBatch batch;      // what a batch carried
};

class ExchangeLog {
public:
    static constexpr int kBatchLimit = 300;
    static constexpr float kBatchInterval = 90.0f;
    static constexpr float kFirstBatchDelay = 20.0f;
    static constexpr int kRefusalsBeforeSplit = 2;
    // The next batch after a refusal, or after a part of a split batch went through.
    static constexpr float kRefusedRetry = 15.0f;

    // `dataFolder` empty: the program's data folder, looked up at each use.
    explicit ExchangeLog(std::string dataFolder = {});

    // At the delivery of `reply`: the local line, then the upload.
    void logExchange(const AiChatMessage& reply, const std::string& sessionId, const ExchangeContext& context);
    // A rating change of the reply `replyId` (1, -1 or 0). Ratings go out one at a time, in
    // the order they were given, so the service never ends on an older value than the last.
    void sendRating(const std::string& replyId, int32_t rating, const ExchangeContext& context);
    // Every frame: finished uploads, finished ratings, then the batch timer.
    void pump(float dt, const ExchangeContext& context);

    bool batchInFlight() const;
    // Rating changes not yet sent because an earlier one is still on its way.
    size_t ratingsWaiting() const { return ratingQueue_.size(); }
    std::string folder() const;
    std::string logPath() const;
    PendingExchangeFiles filesOf(const std::string& accountKey) const;

    std::vector<AiChatLogRequest> requests;  // in start order
    std::vector<std::shared_ptr<HttpRequest>> feedbackRequests;
    float batchTimer = kFirstBatchDelay;
    // How many entries the next batch may carry (below kBatchLimit while a refused batch is
    // being split) and how often in a row the service refused a batch of that size.
    size_t batchSize = kBatchLimit;
    int refusedInARow = 0;

private:
    struct QueuedRating {
        JsonValue body;
        std::wstring sessionToken;
    };

    void finish(AiChatLogRequest& request);
    void startBatch(const ExchangeContext& context);
    void startNextRating();

    std::string dataFolder_;
    std::deque<QueuedRating> ratingQueue_;
};

// The entry as uploaded: client_id, sesi, pesan, balasan, intent, dikenali, halaman,
// app_version, platform, waktu, in that order.
JsonValue makeExchangeEntry(const AiChatMessage& reply, const std::string& sessionId, int screenId,
                            const std::string& appVersion, const platform::LocalTime& now);
// "dashboard", "tv", ... for the page codes; "lain" for any other.
const char* exchangePageName(int screenId);
// A token that may upload: signed in and not demo.
bool uploadsAllowed(const std::wstring& sessionToken);
