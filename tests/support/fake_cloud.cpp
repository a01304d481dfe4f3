#include "support/fake_cloud.h"
#include "support/server_wait.h"

#include <cstdio>

#include <httplib.h>

#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal reads b without checking its
    // end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the casts for
               // bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    // Other families, such as Unix sockets, get -1, which matches no real port.
    return -1;
}

// The server library gives a handler no socket, so a connection that must end without an
// answer is found among the process's descriptors by its two port numbers and shut down;
// the library's own write of the reply then fails and it closes the socket itself.
void dropConnection(int localPort, int remotePort) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and ".." (no digits) and the descriptor that this directory scan itself holds
        // open.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
        // With the server on 8080 and a client on 50000, the accepted socket has local 8080 and
        // peer 50000. A client in the same process holds the reverse pair, so its own end is not
        // matched.
        if (portOf(local) != localPort) continue;
        // The listening socket shares the local port but has no peer, so it is passed over here
        // and the server goes on accepting.
        if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        // shutdown ends the connection but keeps the descriptor number taken. Closing it here
        // would let the number be reused while the library still means to close it.
        if (portOf(peer) == remotePort) ::shutdown(int(fd), SHUT_RDWR);
    }
    ::closedir(dir);
}

std::string gatewayPage(int status) {
    const std::string s = std::to_string(status);
    return "<!DOCTYPE html>\n<html><head><title>" + s + " Bad Gateway</title></head><body><h1>" + s +
           "</h1><p>The upstream server did not answer in time.</p></body></html>\n";
}

// Header names the server library adds to a request itself.
bool isLibraryHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// splitmix64: the die of a flapping fault.
uint64_t nextRoll(uint64_t& state) {
    // The state is advanced in place, so one seed gives the same sequence of rolls in each run.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A fault as the control endpoint describes it; false for an unknown kind.
bool faultPlanFromJson(const nlohmann::json& j, FaultPlan& out) {
    if (!j.is_object()) return false;
    const std::string kind = j.value("kind", std::string());
    const int status = j.value("status", 0);
    const std::string message = j.value("message", std::string());
    if (kind == "none") out = FaultPlan();
    else if (kind == "drop") out = FaultPlan::closeWithoutAnswer();
    else if (kind == "lost") out = FaultPlan::lostReply();
    else if (kind == "unauthorized") out = FaultPlan::unauthorized();
    else if (kind == "html") out = FaultPlan::html(status > 0 ? status : 502);
    else if (kind == "status") out = FaultPlan::refuseWith(status > 0 ? status : 503, message, j.value("code", std::string()));
    else if (kind == "raw") out = FaultPlan::raw(status > 0 ? status : 200, j.value("body", std::string()));
    else if (kind == "slow") out = FaultPlan::late(j.value("delay_ms", 1000));
    else if (kind == "flap") {
        std::vector<FaultPlan> faces;
        for (const nlohmann::json& face : j.value("faults", nlohmann::json::array())) {
            FaultPlan f;
            // A flap inside a flap is refused, so one roll is enough to settle what a request
            // gets. One bad face rejects the whole plan, and `out` is still untouched at this
            // point.
            if (!faultPlanFromJson(face, f) || f.kind == FakeFault::Flap) return false;
            faces.push_back(std::move(f));
        }
        out = FaultPlan::flapping(std::move(faces), j.value("seed", uint64_t(1)));
    } else return false;
    // "slow" has already taken its delay, with 1000 ms as the default; the other kinds wait only
    // when a delay is given.
    if (kind != "slow" && j.contains("delay_ms")) out.delayMs = j.value("delay_ms", 0);
    // For a flap, this count on the outer plan is the one that handle() runs down, not the counts
    // of its faces.
    out.times = j.value("times", -1);
    return true;
}

} // namespace

// ---- Requests and replies ---------------------------------------------------------------

std::string FakeCloudRequest::header(const std::string& name) const {
    // When a name was sent more than once, the first one stored wins.
    for (const auto& [k, v] : headers)
        if (equalsIgnoreCase(k, name)) return v;
    return {};
}

std::string FakeCloudRequest::param(const std::string& name) const {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

std::string FakeCloudRequest::bearer() const {
    const std::string value = header("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix is matched exactly, capitals included. Any other scheme gives "", which
    // accountForToken() treats as not signed in.
    return value.compare(0, prefix.size(), prefix) == 0 ? value.substr(prefix.size()) : std::string();
}

nlohmann::json FakeCloudRequest::json() const {
    // With exceptions turned off, a bad body gives a discarded value, for which is_object() is
    // false, so callers can test the type without catching anything.
    return nlohmann::json::parse(body, nullptr, false);
}

FakeReply envelope(bool success, const std::string& message, const nlohmann::json& data, const std::string& code,
                   int status) {
    nlohmann::json j = {{"success", success}, {"message", message}};
    if (!code.empty()) j["code"] = code;
    // A null `data` means no key at all, so a reply with an explicit "data": null cannot be made
    // through this function.
    if (!data.is_null()) j["data"] = data;
    FakeReply r;
    r.status = status;
    r.body = j.dump();
    return r;
}

FakeReply okReply(const nlohmann::json& data, const std::string& message) {
    return envelope(true, message, data);
}

FakeReply errorReply(int status, const std::string& message, const std::string& code) {
    return envelope(false, message, nullptr, code, status);
}

FakeReply unauthorizedReply() {
    return errorReply(401, "Sesi tidak valid, silakan masuk lagi", "UNAUTHORIZED");
}

std::string bodyWithoutClientUid(const std::string& body) {
    const std::string marker = ",\"client_uid\":\"";
    const size_t at = body.rfind(marker);
    // The marker starts with a comma, so a body whose only key is client_uid is reported as having
    // none.
    if (at == std::string::npos || body.back() != '}') return "no client_uid in " + body;
    // The 2 stands for the closing quote and brace. In {"a":1,"client_uid":"x7"} the size is 25,
    // the marker starts at 6 and is 15 long, so 25 - 6 - 15 - 2 = 2 characters are taken: x7. The
    // result is {"a":1}.
    const std::string uid = body.substr(at + marker.size(), body.size() - at - marker.size() - 2);
    if (uid.empty() || uid.find('"') != std::string::npos) return "odd client_uid in " + body;
    return body.substr(0, at) + "}";
}

// ---- State ------------------------------------------------------------------------------

nlohmann::json FakeAccount::userJson() const {
    // The password, email and WhatsApp number are left out of what the client gets.
    return {{"id", id},
            {"username", username},
            {"nama_operator", displayName},
            {"role", role},
            {"nama_rental", rentalName},
            {"foto_profil_url", photoUrl},
            {"operator_permissions", permissions}};
}

FakeAccount* FakeCloudState::findAccount(const std::string& username) {
    for (FakeAccount& a : accounts)
        if (a.username == username) return &a;
    return nullptr;
}

FakeAccount* FakeCloudState::accountForToken(const std::string& token) {
    if (token.empty()) return nullptr;
    auto it = sessions.find(token);
    // A token whose account has since been removed or renamed also gives nullptr, because the
    // session holds only the username.
    return it == sessions.end() ? nullptr : findAccount(it->second);
}

std::string FakeCloudState::openSession(const std::string& username) {
    // The running number keeps tokens distinct when one user signs in twice, as in tok-1-owner and
    // tok-2-owner. Earlier sessions of that user stay open.
    std::string token = "tok-" + std::to_string(nextToken++) + "-" + username;
    sessions[token] = username;
    return token;
}

// ---- FakeCloud --------------------------------------------------------------------------

FakeCloud::FakeCloud() : FakeCloud(Options{}) {}

FakeCloud::FakeCloud(Options options) : options_(std::move(options)) {
    // A write to a connection the client already closed must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    // Packs are installed before the port is bound, so state_.baseUrl is still empty here;
    // handlers that need it must read it when a request comes.
    installAllFakeCloudEndpoints(*this);

    // With only one of the two files set, the server speaks plain HTTP.
    tls_ = !options_.certFile.empty() && !options_.keyFile.empty();
    if (tls_) {
        auto ssl = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
        // Leaving early keeps port_ at 0, so ok() is false. No server or thread exists then, and
        // the destructor checks for both.
        if (!ssl->is_valid()) return;
        server_ = std::move(ssl);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // Short idle keep-alive so that stopping never waits long for a quiet connection.
    server_->set_keep_alive_timeout(1);
    // Each connection carries one request, so dropping a connection cannot take another request
    // down with it.
    server_->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);

    int port = options_.port > 0 ? (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1)
                                 : server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) return;
    port_ = port;
    // Written before the thread starts, so no handler can see it half set and no lock is needed.
    state_.baseUrl = baseUrl();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so a cloud torn down at once would
    // leave its thread listening forever: wait for the loop first.
    waitUntilListening(*server_);
}

FakeCloud::~FakeCloud() {
    {
        // Requests that are held or delayed must be woken before the join, since the listening
        // thread does not finish while one of its workers is still blocked in handle().
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cv_.notify_all();
    }
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeCloud::baseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + options_.prefix;
}

void FakeCloud::on(const std::string& endpoint, const std::string& action, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later registration for the same pair replaces the earlier one, so a test can override a
    // pack's handler.
    handlers_[{endpoint, action}] = std::move(handler);
}

void FakeCloud::inject(const std::string& endpoint, const std::string& action, FaultPlan plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each pair holds one plan; a new one replaces the old along with its remaining count and die.
    faults_[{endpoint, action}] = std::move(plan);
}

void FakeCloud::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A request that is already waiting has its own copy of the plan and is not let go by this; it
    // still needs release().
    faults_.clear();
}

std::vector<FakeCloudRequest> FakeCloud::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can read it while further requests arrive.
    return requests_;
}

std::vector<FakeCloudRequest> FakeCloud::requestsTo(const std::string& endpoint, const std::string& action) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<FakeCloudRequest> out;
    for (const FakeCloudRequest& r : requests_)
        if (r.endpoint == endpoint && (action.empty() || r.action == action)) out.push_back(r);
    return out;
}

std::vector<FakeCloudRequest> FakeCloud::posts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<FakeCloudRequest> out;
    for (const FakeCloudRequest& r : requests_)
        if (r.method == "POST") out.push_back(r);
    return out;
}

void FakeCloud::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool FakeCloud::waitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts what is in the log now, so clearRequests() starts the count again. The result is
    // false when the time runs out first.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void FakeCloud::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Releases are counted, not just signalled: one made before the held request arrives is kept
    // for it, and two let two requests go.
    ++releases_;
    // Tests in waitForRequests() share this condition variable, so waking a single waiter could
    // wake the wrong one.
    cv_.notify_all();
}

bool FakeCloud::waitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return stopping_ || releases_ > 0; });
    // Shutdown wins over a pending release; false tells handle() to drop the connection without an
    // answer.
    if (stopping_) return false;
    --releases_;
    return true;
}

bool FakeCloud::waitUnlessStopping(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for gives the predicate's value, true only when stopping, so the negation means the
    // full delay has passed. Wake-ups for other requests do not cut it short.
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void FakeCloud::handle(const httplib::Request& req, httplib::Response& res) {
    // Control requests leave before anything is recorded or any fault is looked up, so they still
    // work while every endpoint is failing.
    if (req.path.compare(0, 7, "/_fake/") == 0) {
        handleControl(req, res);
        return;
    }
    FakeCloudRequest r;
    r.method = req.method;
    r.target = req.target;
    r.path = req.path;
    r.body = req.body;
    for (const auto& [k, v] : req.headers)
        if (!isLibraryHeader(k)) r.headers.emplace_back(k, v);
    for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
    for (const auto& [k, f] : req.files) r.files.push_back({f.name, f.filename, f.content_type, f.content});
    r.action = r.param("action");
    const std::string root = options_.prefix + "/";
    // The root ends in a slash, so a path that merely begins with the same letters as the prefix
    // does not count. Outside the root the endpoint stays empty and answer() gives a 404.
    const bool underRoot = r.path.compare(0, root.size(), root) == 0;
    if (underRoot) {
        r.endpoint = r.path.substr(root.size());
        // "auth.php" becomes "auth", while a name that is nothing but ".php" is kept whole.
        if (r.endpoint.size() > 4 && r.endpoint.compare(r.endpoint.size() - 4, 4, ".php") == 0)
            r.endpoint.resize(r.endpoint.size() - 4);
    }

    FaultPlan plan;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (options_.logRequests) std::fprintf(stderr, "rilo-fake-cloud: %s %s\n", r.method.c_str(), r.target.c_str());
        // Recorded before any fault acts, so a test can see requests that are then dropped, and
        // can wait for a held one to arrive before it goes on.
        requests_.push_back(r);
        cv_.notify_all();
        auto it = faults_.find({r.endpoint, r.action});
        // A plan for this very action comes first; one injected with action "" covers the
        // endpoint's other actions.
        if (it == faults_.end()) it = faults_.find({r.endpoint, ""});
        if (it != faults_.end()) {
            // The plan is copied because the waits below happen after the lock is given up.
            // Waiting under it would stop other requests and release() itself.
            plan = it->second;
            if (plan.kind == FakeFault::Flap) {
                // One roll of the plan's own die per request: heads answers as normal.
                const uint64_t roll = nextRoll(it->second.dice);
                const std::vector<FaultPlan> faces = std::move(plan.flapWith);
                // The lowest bit decides whether the request fails and the remaining bits choose
                // how. With two faces, a roll of 7 is odd and answers as normal; a roll of 6 gives
                // 3 % 2 = 1, the second face. The chosen face replaces the whole plan, so its own
                // delay applies.
                plan = (roll & 1) || faces.empty() ? FaultPlan() : faces[(roll >> 1) % faces.size()];
            }
            // The count lives in the stored plan, not in the copy. once() removes the plan at its
            // first request, and -1 never runs down. Requests that a flap answers as normal count
            // too.
            if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
        }
    }

    // Holding comes before the delay, so a plan with both starts its delay only once it has been
    // released.
    if (plan.held && !waitForRelease()) {
        dropConnection(req.local_port, req.remote_port);
        return;
    }
    if (plan.delayMs > 0 && !waitUnlessStopping(plan.delayMs)) {
        dropConnection(req.local_port, req.remote_port);
        return;
    }

    FakeReply reply;
    switch (plan.kind) {
    case FakeFault::CloseWithoutAnswer:
        dropConnection(req.local_port, req.remote_port);
        return;
    case FakeFault::Unauthorized:
        reply = unauthorizedReply();
        break;
    case FakeFault::Html:
        reply.status = plan.status > 0 ? plan.status : 502;
        reply.contentType = "text/html";
        reply.body = gatewayPage(reply.status);
        break;
    case FakeFault::Refuse:
        reply = envelope(false, plan.message, nullptr, plan.code, plan.status > 0 ? plan.status : 200);
        break;
    case FakeFault::Raw:
        reply.status = plan.status > 0 ? plan.status : 200;
        reply.contentType = "text/plain";
        reply.body = plan.body;
        break;
    case FakeFault::LostReply:
        // The reply is thrown away, but its effects and any remembered client_uid stay, so a retry
        // with the same key gets the first answer instead of doing the work twice.
        answer(r, underRoot);
        dropConnection(req.local_port, req.remote_port);
        return;
    case FakeFault::None:
    case FakeFault::Flap:
        reply = answer(r, underRoot);
        break;
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    res.set_content(reply.body, reply.contentType.c_str());
}

FakeReply FakeCloud::answer(const FakeCloudRequest& r, bool underRoot) {
    // Held for the whole handler, and the mutex is not recursive: a handler that calls back into
    // on(), inject(), release() or withState() would deadlock. It must work through the state it
    // is given.
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated idempotency key gets the answer of its earlier success, like the service,
    // and the work is not done again.
    std::string clientUid;
    if (r.method == "POST") {
        // A multipart POST has an empty body here, which does not parse, so it has no key and its
        // work is done each time.
        nlohmann::json body = r.json();
        if (body.is_object() && body.contains("client_uid") && body["client_uid"].is_string())
            clientUid = r.endpoint + "\n" + body["client_uid"].get<std::string>();
    }
    // The key joins endpoint and client_uid, so the same uid sent to two endpoints does not mix
    // their answers. The map's end stands for both "no key" and "not seen yet".
    auto replayed = clientUid.empty() ? repliesByClientUid_.end() : repliesByClientUid_.find(clientUid);
    if (replayed != repliesByClientUid_.end()) return replayed->second;
    auto h = handlers_.find({r.endpoint, r.action});
    if (h == handlers_.end()) h = handlers_.find({r.endpoint, ""});
    if (!underRoot || h == handlers_.end()) return errorReply(404, "Endpoint tidak dikenal", "NOT_FOUND");
    FakeReply reply = h->second(state_, r);
    // Only a 2xx envelope with success true is remembered. After a refusal the client can send the
    // same key again and have the work tried afresh.
    if (!clientUid.empty() && reply.status >= 200 && reply.status <= 299) {
        nlohmann::json sent = nlohmann::json::parse(reply.body, nullptr, false);
        const bool success = sent.is_object() && sent.contains("success") && sent["success"].is_boolean() &&
                             sent["success"].get<bool>();
        if (success) repliesByClientUid_[clientUid] = reply;
    }
    return reply;
}

void FakeCloud::handleControl(const httplib::Request& req, httplib::Response& res) {
    auto reply = [&](int status, const nlohmann::json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };
    if (req.method == "GET" && req.path == "/_fake/table") {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = state_.tables.find(req.get_param_value("name"));
        // An unknown table is answered with 200 and null, so a caller can poll for one that no
        // handler has written yet.
        reply(200, it == state_.tables.end() ? nlohmann::json(nullptr) : it->second);
        return;
    }
    if (req.method == "POST" && req.path == "/_fake/table") {
        const nlohmann::json value = nlohmann::json::parse(req.body, nullptr, false);
        // Checked before the lock is taken, and a bad body leaves the table as it was. A missing
        // name reads as "" and is refused as well.
        if (value.is_discarded() || req.get_param_value("name").empty()) {
            reply(400, {{"ok", false}, {"message", "tabel tidak valid"}});
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        state_.tables[req.get_param_value("name")] = value;
        reply(200, {{"ok", true}});
        return;
    }
    if (req.method == "POST" && req.path == "/_fake/clear") {
        // clearFaults() takes the lock itself, so it must not be held here; the same goes for
        // inject() below.
        clearFaults();
        reply(200, {{"ok", true}});
        return;
    }
    if (req.method == "POST" && req.path == "/_fake/fault") {
        const nlohmann::json wanted = nlohmann::json::parse(req.body, nullptr, false);
        FaultPlan plan;
        if (!wanted.is_object() || !wanted.contains("endpoint") || !wanted["endpoint"].is_string() ||
            !faultPlanFromJson(wanted, plan)) {
            reply(400, {{"ok", false}, {"message", "fault tidak dikenal"}});
            return;
        }
        // Without an "action" the plan is stored under "", which handle() falls back to for any
        // action of the endpoint.
        inject(wanted["endpoint"].get<std::string>(), wanted.value("action", std::string()), std::move(plan));
        reply(200, {{"ok", true}});
        return;
    }
    reply(404, {{"ok", false}, {"message", "kontrol tidak dikenal"}});
}
