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

#include "foundation/json_value.h"

// Ordered (name, value) pairs of UTF-8 byte strings: request headers here, query parameters
// in the API client.
using ParamList = std::vector<std::pair<std::string, std::string>>;

std::pair<std::string, std::string> paramId(std::string value);
std::pair<std::string, std::string> paramAction(const char* action);

// A reply body parsed as JSON on the request's worker thread, so a large reply never costs
// the UI thread its parse (see HttpRequestOptions::parseJson and takeParsedJson).
struct HttpParsedBody {
    bool valid = false;  // the body was one JSON value
    bool taken = false;  // the value has been moved out by takeParsedJson
    JsonValue value;
};

struct HttpResult {
    int32_t status = 0;  // HTTP status; 0 when the transfer failed or the reply was refused
    std::string body;    // as received; empty on failure
    std::string error;   // Indonesian text of a failure; empty otherwise
    std::string tag;     // the caller's label, carried through unchanged
    // The parsed body of a request that asked for it; null otherwise. Shared by copies of
    // the result; HttpRequest::result() hands it over to the first result it returns.
    std::shared_ptr<HttpParsedBody> parsed{};

    bool ok() const { return status >= 200 && status <= 299; }
};

// The body as JSON (*ok false when it is not one value): the value parsed on the worker when
// there is one, moved out when no other copy of the result shares it; else parsed here.
JsonValue takeParsedJson(const HttpResult& result, bool* ok);

// How a request is carried beyond its method, URL, headers and body.
struct HttpRequestOptions {
    bool direct = false;               // never through a proxy (peers on the LAN)
    bool sameOriginRedirects = false;  // a redirect to another scheme, host or port fails
    bool lowestSpeed = false;          // under 1 KiB in 30 s fails ("Koneksi ... terlalu lambat")
    bool parseJson = false;            // the body is parsed on the worker into `parsed`
    int64_t maxBodyBytes = 0;          // a smaller cap on the reply body; 0: the general 32 MiB
    int64_t deadlineMs = 0;            // the whole exchange ends within this ("tidak menjawab"); 0: none
};

// What a request to a device on the shop's LAN uses: no proxy, redirects only within the
// device itself, the lowest-speed rule, an end to the whole exchange after `deadlineMs` and
// a reply no longer than `maxBodyBytes`. A device that trickles, floods or never stops
// answering costs one worker for a few seconds, never more.
HttpRequestOptions lanRequestOptions(int64_t deadlineMs, int64_t maxBodyBytes);

// What every call of the cloud API uses: all of the above but `direct`. A reply that drips a
// byte at a time ends with a message instead of keeping sign-in busy for ever, and neither
// the bearer token nor a password ever follows a redirect to another server.
HttpRequestOptions apiRequestOptions();

struct HttpRequest {
    std::mutex mutex;
    HttpResult outcome;  // written once, by the worker, under `mutex`
    std::atomic<bool> done{false};
    std::atomic<int64_t> bytesReceived{0};
    std::atomic<int64_t> bytesTotal{0};  // positive Content-Length of the reply, else 0

    // A copy of the outcome; meant for once `done` is true.
    HttpResult result();
    // Only the status of the outcome, without copying the body.
    int32_t status();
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
std::shared_ptr<HttpRequest> startHttpRequest(std::string method, std::string url, ParamList headers,
                                              std::string body, std::string tag, const HttpRequestOptions& options,
                                              HttpFinished finished = {});

std::shared_ptr<HttpRequest> runHttpJob(std::function<HttpResult()> job);

// The blocking transfer a worker runs: fills status, body and error of `result` and the
// progress counters of `progress`.
void httpTransfer(const std::string& method, const std::string& url, const ParamList& headers,
                  const std::string& body, HttpResult& result, bool direct, HttpRequest& progress);
void httpTransfer(const std::string& method, const std::string& url, const ParamList& headers,
                  const std::string& body, HttpResult& result, const HttpRequestOptions& options,
                  HttpRequest& progress);

// How many requests have finished in this process so far (every record marked done). The
// window's idle loop compares it between frames: a reply may have changed the picture.
uint64_t httpCompletions();

// A record that is done from the start, for a request refused before it could be sent.
std::shared_ptr<HttpRequest> completedHttpRequest(HttpResult result);

// Idle limit of the send phase for a request body of `bodySize` bytes.
int64_t httpSendTimeoutMs(size_t bodySize);

// Starts `work` on a detached thread; false when no thread could be started. Tests replace
// it to exercise that failure; nullptr puts the real one back.
using ThreadStarter = bool (*)(std::function<void()>&& work);
void setHttpThreadStarter(ThreadStarter starter);

// The lowest-speed rule: fewer than `bytes` in `windowMs` fails. Tests shorten the window so
// a dripping peer is cut off quickly; (0, 0) puts the real rule back.
void setHttpLowestSpeedForTests(int64_t bytes, int64_t windowMs);
