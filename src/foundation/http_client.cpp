/*
 * Carries HTTP exchanges and background jobs off the calling thread and hands each outcome back
 * through a shared record. A start function creates the record, packs its arguments into a closure
 * and gives that to a worker, whose blocking transfer turns the options into transport settings
 * and the transport's outcome into a status, a body or an Indonesian error text. Completion stores
 * the outcome under the record's mutex before raising `done`, so an owner that sees the flag can
 * read a finished result. When no worker starts, the record is completed on the calling thread, so
 * polling still ends. The thread starter, lowest-speed limits and completion count are
 * process-wide atomics shared by all requests.
 */
#include "foundation/http_client.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "platform/http_transport.h"

namespace {

constexpr int64_t kOneMiB = 1048576;
constexpr int64_t kMaxReplyBytes = 33554432;
constexpr int64_t kLowestSpeedBytes = 1024;
constexpr int64_t kLowestSpeedWindowMs = 30000;

// Atomic because workers read these on their own threads while a setter may be changing them.
std::atomic<int64_t> gLowestSpeedBytes{kLowestSpeedBytes};
std::atomic<int64_t> gLowestSpeedWindowMs{kLowestSpeedWindowMs};

// `work` may already be moved from when this returns false, so a caller must keep its own copies
// of whatever its failure path needs.
bool startDetached(std::function<void()>&& work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Null stands for startDetached.
std::atomic<ThreadStarter> gThreadStarter{nullptr};
std::atomic<uint64_t> gCompletions{0};

bool startWorker(std::function<void()>&& work) {
    // Loaded once, so the null test and the call use the same pointer even if the starter is
    // replaced in between.
    ThreadStarter starter = gThreadStarter.load();
    return starter ? starter(std::move(work)) : startDetached(std::move(work));
}

// Feeds the reply's progress into the record the owner polls.
class RecordProgress final : public platform::HttpProgressSink {
public:
    explicit RecordProgress(HttpRequest& request) : request_(request) {}
    void replyStarted(int64_t contentLength) override {
        // The count restarts with the reply, so bytes counted earlier are not shown against the
        // new total. An absent or negative length becomes 0: -1 is stored as 0, 5000 as 5000.
        request_.bytesReceived.store(0);
        request_.bytesTotal.store(contentLength > 0 ? contentLength : 0);
    }
    // `received` is stored, not added: it is the running total, not the size of the latest piece.
    void bodyGrew(int64_t received) override { request_.bytesReceived.store(received); }

private:
    // Not owned. The record must outlive the sink, which holds because the worker's closure keeps
    // a shared pointer during the transfer.
    HttpRequest& request_;
};

// What happened to a connection that stood, in words; the transport's number says nothing
// to a cashier.
std::string connectionLostText(platform::HttpConnectionLoss loss) {
    // There is no default label: a value without a case reaches the general text after the switch,
    // just as Other does.
    switch (loss) {
    case platform::HttpConnectionLoss::TimedOut:
        return "Server tidak menjawab dalam batas waktu, permintaan dihentikan. Coba lagi.";
    case platform::HttpConnectionLoss::NoReply:
        return "Server menutup koneksi tanpa menjawab. Coba lagi.";
    case platform::HttpConnectionLoss::CutShort:
        return "Balasan server terputus di tengah jalan. Coba lagi.";
    case platform::HttpConnectionLoss::TooManyRedirects:
        return "Server mengalihkan permintaan terlalu sering, permintaan dihentikan.";
    case platform::HttpConnectionLoss::Other:
        break;
    }
    return "Koneksi ke server terputus. Coba lagi.";
}

// Status stays 0, so ok() is false for these results.
HttpResult failedResult(std::string error, std::string tag = {}) {
    HttpResult r;
    r.error = std::move(error);
    r.tag = std::move(tag);
    return r;
}

} // namespace

std::pair<std::string, std::string> paramId(std::string value) {
    return {"id", std::move(value)};
}

std::pair<std::string, std::string> paramAction(const char* action) {
    // A null pointer becomes an empty value, since building a std::string from null is undefined.
    return {"action", action ? action : ""};
}

// Later calls still get status, body, error and tag, but a null `parsed`; takeParsedJson then
// parses the body again.
HttpResult HttpRequest::result() {
    std::lock_guard<std::mutex> lock(mutex);
    HttpResult copy;
    copy.status = outcome.status;
    copy.body = outcome.body;
    copy.error = outcome.error;
    copy.tag = outcome.tag;
    // The parsed value goes to the first taker, so its decoder can move the value out
    // instead of copying it on the UI thread.
    copy.parsed = std::move(outcome.parsed);
    return copy;
}

// Reads 0 until the outcome is stored, the same value a failed transfer gives, so only `done`
// tells the two apart.
int32_t HttpRequest::status() {
    std::lock_guard<std::mutex> lock(mutex);
    return outcome.status;
}

void HttpRequest::complete(HttpResult result) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.status = result.status;
        outcome.body = std::move(result.body);
        outcome.error = std::move(result.error);
        outcome.tag = std::move(result.tag);
        outcome.parsed = std::move(result.parsed);
    }
    // Must follow the writes above: raised earlier, it would let the owner take an empty outcome
    // and drop the record.
    done.store(true);
    // Relaxed is enough because the counter publishes no other data; the outcome is reached
    // through `done` and the mutex.
    gCompletions.fetch_add(1, std::memory_order_relaxed);
}

uint64_t httpCompletions() { return gCompletions.load(std::memory_order_relaxed); }

JsonValue takeParsedJson(const HttpResult& result, bool* ok) {
    const std::shared_ptr<HttpParsedBody>& pre = result.parsed;
    // The result is const but the body it points to is not, so moving the value out can be noted
    // in `taken`. A second call on the same result then parses the text again instead of returning
    // the emptied value.
    if (pre && !pre->taken) {
        if (ok) *ok = pre->valid;
        if (pre.use_count() > 1) return pre->value;  // another copy of the result may still read it
        pre->taken = true;
        return std::move(pre->value);
    }
    return JsonValue::parse(result.body, ok);
}

// No deadline is set, so a long reply is not cut off merely for its total duration.
HttpRequestOptions apiRequestOptions() {
    HttpRequestOptions o;
    o.sameOriginRedirects = true;
    o.lowestSpeed = true;
    o.parseJson = true;
    return o;
}

HttpRequestOptions lanRequestOptions(int64_t deadlineMs, int64_t maxBodyBytes) {
    HttpRequestOptions o;
    o.direct = true;
    o.sameOriginRedirects = true;
    o.lowestSpeed = true;
    o.deadlineMs = deadlineMs;
    o.maxBodyBytes = maxBodyBytes;
    return o;
}

void setHttpLowestSpeedForTests(int64_t bytes, int64_t windowMs) {
    // One non-positive argument restores both limits: (512, 0) gives 1024 bytes in 30000 ms again.
    const bool reset = bytes <= 0 || windowMs <= 0;
    gLowestSpeedBytes.store(reset ? kLowestSpeedBytes : bytes);
    gLowestSpeedWindowMs.store(reset ? kLowestSpeedWindowMs : windowMs);
}

int64_t httpSendTimeoutMs(size_t bodySize) {
    // The long limit starts above 1 MiB: 1048576 bytes still get 15 s, 1048577 get 180 s.
    return int64_t(bodySize) > kOneMiB ? 180000 : 15000;
}

void httpTransfer(const std::string& method, const std::string& url, const ParamList& headers,
                  const std::string& body, HttpResult& result, bool direct, HttpRequest& progress) {
    HttpRequestOptions options;
    options.direct = direct;
    httpTransfer(method, url, headers, body, result, options, progress);
}

void httpTransfer(const std::string& method, const std::string& url, const ParamList& headers,
                  const std::string& body, HttpResult& result, const HttpRequestOptions& options,
                  HttpRequest& progress) {
    platform::HttpTransferRequest request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    request.body = body;
    request.direct = options.direct;
    request.connectTimeoutMs = 20000;
    request.sendIdleMs = httpSendTimeoutMs(body.size());
    request.receiveIdleMs = 20000;
    // The caller can only lower the cap: 65536 is used as given, while 0, a negative value or
    // 50000000 gives 33554432.
    request.maxBodyBytes = options.maxBodyBytes > 0 && options.maxBodyBytes < kMaxReplyBytes ? options.maxBodyBytes
                                                                                              : kMaxReplyBytes;
    if (options.lowestSpeed) {
        request.lowSpeedBytes = gLowestSpeedBytes.load();
        request.lowSpeedWindowMs = gLowestSpeedWindowMs.load();
    }
    if (options.sameOriginRedirects) request.redirects = platform::RedirectPolicy::SameOrigin;
    request.deadlineMs = options.deadlineMs > 0 ? options.deadlineMs : 0;

    RecordProgress sink(progress);
    platform::HttpTransferResult r = platform::httpTransferBlocking(request, &sink);
    result.status = r.status;
    result.body = std::move(r.body);
    switch (r.error) {
    case platform::HttpTransferError::None:
        result.error.clear();
        break;
    case platform::HttpTransferError::InvalidUrl:
        result.error = "URL tidak valid";
        break;
    case platform::HttpTransferError::SessionFailed:
        result.error = "Gagal membuka sesi HTTP";
        break;
    case platform::HttpTransferError::RequestFailed:
        result.error = "Gagal membuat request";
        break;
    case platform::HttpTransferError::ConnectFailed:
        result.error = "Gagal terhubung ke server";
        break;
    case platform::HttpTransferError::CertificateInvalid:
        result.error = "Sertifikat server tidak valid: periksa tanggal dan jam komputer, atau jaringan ini "
                       "meminta login (Wi-Fi publik) sebelum bisa dipakai";
        break;
    case platform::HttpTransferError::ConnectionFailed:
        result.error = connectionLostText(r.loss);
        break;
    case platform::HttpTransferError::TooSlow:
        result.error = "Koneksi ke server terlalu lambat, permintaan dihentikan. Coba lagi.";
        break;
    case platform::HttpTransferError::RedirectRefused:
        result.error = "Server mengalihkan permintaan ke alamat lain; demi keamanan permintaan dihentikan";
        break;
    case platform::HttpTransferError::TooLarge:
        result.error = "Respons server terlalu besar";
        break;
    }
    // A transfer can fail after a status and part of the body arrived. Clearing both keeps a
    // cut-off 200 from passing ok() and its fragment from being parsed.
    if (r.error != platform::HttpTransferError::None) {
        result.status = 0;
        result.body.clear();
    }
    // Error replies such as 404 are parsed too; only a failed transfer, with status 0, is skipped.
    if (options.parseJson && result.status != 0) {
        auto parsed = std::make_shared<HttpParsedBody>();
        parsed->value = JsonValue::parse(result.body, &parsed->valid);
        result.parsed = std::move(parsed);
    }
}

std::shared_ptr<HttpRequest> startHttpRequest(std::string method, std::string url, ParamList headers,
                                              std::string body, bool direct, std::string tag,
                                              HttpFinished finished) {
    HttpRequestOptions options;
    options.direct = direct;
    return startHttpRequest(std::move(method), std::move(url), std::move(headers), std::move(body), std::move(tag),
                            options, std::move(finished));
}

std::shared_ptr<HttpRequest> startHttpRequest(std::string method, std::string url, ParamList headers,
                                              std::string body, std::string tag, const HttpRequestOptions& options,
                                              HttpFinished finished) {
    auto request = std::make_shared<HttpRequest>();
    // The worker owns copies of everything it needs; the caller may drop its arguments.
    auto work = [request, method = std::move(method), url = std::move(url), headers = std::move(headers),
                 body = std::move(body), options, tag, finished]() mutable {
        HttpResult result;
        result.tag = std::move(tag);
        httpTransfer(method, url, headers, body, result, options, *request);
        // The worker's own reference is the last one when the owner has let go.
        if (finished) finished(result, request.use_count() == 1);
        request->complete(std::move(result));
    };
    if (!startWorker(std::move(work))) {
        // Without a worker nothing would ever finish the record; finish it now.
        HttpResult failed = failedResult("Gagal membuka sesi HTTP", std::move(tag));
        // Not abandoned: the record is about to be returned to the caller.
        if (finished) finished(failed, false);
        request->complete(std::move(failed));
    }
    return request;
}

std::shared_ptr<HttpRequest> runHttpJob(std::function<HttpResult()> job) {
    auto request = std::make_shared<HttpRequest>();
    auto work = [request, job = std::move(job)]() {
        HttpResult result;
        // An exception leaving a detached thread's function would end the process, so a throwing
        // job becomes a failed result and the record still completes.
        try {
            result = job();
        } catch (const std::exception& e) {
            result = failedResult(e.what());
        } catch (...) {
            result = failedResult("Kesalahan tak terduga");
        }
        request->complete(std::move(result));
    };
    if (!startWorker(std::move(work))) request->complete(failedResult("Kesalahan tak terduga"));
    return request;
}

std::shared_ptr<HttpRequest> completedHttpRequest(HttpResult result) {
    auto request = std::make_shared<HttpRequest>();
    // This also raises httpCompletions(), as a finished transfer does.
    request->complete(std::move(result));
    return request;
}

// Applies to later starts of both requests and jobs; workers already running are unaffected.
void setHttpThreadStarter(ThreadStarter starter) {
    gThreadStarter.store(starter);
}
