// Asynchronous HTTP client: every request or background job runs on its own detached worker
// thread and fills one shared record, which the owner polls once per frame.
//
// Owner protocol: keep the shared pointer; when `done` is true take `result()` once and drop
// the pointer. Dropping it earlier is fine: the worker holds its own reference and finishes
// into a record nobody reads. There is no cancellation and no retry at this level.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Ordered (name, value) pairs of UTF-8 byte strings: request headers here, query parameters
// in the API client.
using ParamList = std::vector<std::pair<std::string, std::string>>;

std::pair<std::string, std::string> paramId(std::string value);
std::pair<std::string, std::string> paramAction(const char* action);

struct HttpResult {
    int32_t status = 0;  // HTTP status; 0 when the transfer failed or the reply was refused
    std::string body;    // as received; empty on failure
    std::string error;   // Indonesian text of a failure; empty otherwise
    std::string tag;     // the caller's label, carried through unchanged

    bool ok() const { return status >= 200 && status <= 299; }
};

struct HttpRequest {
    std::mutex mutex;
    HttpResult outcome;  // written once, by the worker, under `mutex`
    std::atomic<bool> done{false};
    std::atomic<int64_t> bytesReceived{0};
    std::atomic<int64_t> bytesTotal{0};  // positive Content-Length of the reply, else 0

    // A copy of the outcome; meant for once `done` is true.
    HttpResult result();
    // Worker only: stores the outcome, then marks the record done.
    void complete(HttpResult result);
};

// Runs on the worker once the transfer is over, just before the record is marked done.
// `abandoned` is true when the owner had already dropped its pointer, so nobody will ever
// read the result.
using HttpFinished = std::function<void(const HttpResult& result, bool abandoned)>;

std::shared_ptr<HttpRequest> startHttpRequest(std::string method, std::string url, ParamList headers,
                                              std::string body, bool direct, std::string tag,
                                              HttpFinished finished = {});

std::shared_ptr<HttpRequest> runHttpJob(std::function<HttpResult()> job);

// The blocking transfer a worker runs: fills status, body and error of `result` and the
// progress counters of `progress`.
void httpTransfer(const std::string& method, const std::string& url, const ParamList& headers,
                  const std::string& body, HttpResult& result, bool direct, HttpRequest& progress);

// A record that is done from the start, for a request refused before it could be sent.
std::shared_ptr<HttpRequest> completedHttpRequest(HttpResult result);

// Idle limit of the send phase for a request body of `bodySize` bytes.
int64_t httpSendTimeoutMs(size_t bodySize);

// Starts `work` on a detached thread; false when no thread could be started. Tests replace
// it to exercise that failure; nullptr puts the real one back.
using ThreadStarter = bool (*)(std::function<void()>&& work);
void setHttpThreadStarter(ThreadStarter starter);
