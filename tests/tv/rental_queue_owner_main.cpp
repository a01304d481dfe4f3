// rilo-rental-queue-owner --api URL --token T --account TEXT --queue-dir DIR --journal FILE
//                         --seed N --count N --units 1,2,...
// The program the queue's crash test kills with SIGKILL and starts again: it owns the offline
// queue and makes the rental actions of chaosPlan through the TV page's own action maker,
// submission, replies and replay, without the application object. Its journal says what the
// cashier saw accepted:
//   started           recovered, about to replay and make actions
//   intent K          action K is about to be handed in
//   accepted K UID    action K is on disk under that queue uid (written or replayed later)
//   done              every action made, the queue empty, nothing in flight
// A kill between the queue's write and the journal's line leaves one entry on disk that the
// journal does not know; the next start finds it and records it for the intent it follows.
// Exit codes: 0 done, 2 bad arguments, 3 the queue holds entries the journal cannot
// explain, 4 signed out, 5 an action was cancelled or refused.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/api_client.h"
#include "tv/offline_queue.h"
#include "tv/rental_chaos_plan.h"
#include "tv/tv_screen.h"

namespace {

class OwnerHost : public TvActionHost {
public:
    OwnerHost(TvScreen& screen, std::wstring token) : token_(std::move(token)), screen_(screen) {}
    std::wstring sessionToken() const override { return token_; }
    void toast(const std::wstring&, bool) override {}
    void logout() override { std::_Exit(4); }
    void cheer(const std::wstring&) override {}
    void infoSound() override {}
    void runCallbacks() override { screen_.tvCallbacks.clear(); }
    void queueActionSteps(const std::wstring&, int64_t, int64_t, int32_t) override {}
    void printReceipt(const ApiResponse&, const JsonValue&) override {}

private:
    std::wstring token_;
    TvScreen& screen_;
};

// Lines that reach the disk before the next action is made.
class Journal {
public:
    explicit Journal(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {}
    bool ok() const { return fd_ >= 0; }
    void line(const std::string& text) {
        const std::string l = text + "\n";
        if (::write(fd_, l.data(), l.size()) != ssize_t(l.size())) std::_Exit(6);
        ::fdatasync(fd_);
    }

private:
    int fd_;
};

struct Past {
    std::map<int, std::string> accepted;
    int lastIntent = -1;
};

// Whole lines only: a kill may cut the last one short.
Past readJournal(const std::string& path) {
    Past past;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text.substr(0, text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
    std::string word;
    while (lines >> word) {
        if (word == "intent") {
            lines >> past.lastIntent;
        } else if (word == "accepted") {
            int k = -1;
            std::string uid;
            lines >> k >> uid;
            past.accepted[k] = uid;
        }
    }
    return past;
}

std::vector<int64_t> numbers(const std::string& list) {
    std::vector<int64_t> out;
    std::stringstream s(list);
    std::string item;
    while (std::getline(s, item, ',')) out.push_back(std::stoll(item));
    return out;
}

SubmitOutcome make(TvScreen& tv, OwnerHost& host, const ChaosAction& a) {
    if (a.action == "start_open") {
        // What the open-billing maker hands in.
        tv.inFlightAction = RentalAction();
        tv.inFlightAction.action = L"start_open";
        tv.inFlightAction.tvId = a.tvId;
        tv.inFlightAction.method = "Cash";
        JsonValue body = JsonValue::makeObject();
        body.set("tv_id", a.tvId);
        return tv.submitAction(host, a.action, std::move(body));
    }
    if (a.action == "extend") {
        // An extension by minutes is priced from the unit's package, which the page knows
        // from its list: every extension of the plan follows a start with package 1.
        TvUnit* u = tv.findUnit(a.tvId);
        if (!u) {
            tv.units.emplace_back();
            u = &tv.units.back();
            u->tvId = a.tvId;
            u->status = L"active";
        }
        u->package = L"Paket 1 Jam";
        u->open = false;
    }
    return tv.kirimAksi(host, toWide(a.action), a.tvId, a.paketId, a.minutes, false, "Cash", false, 0);
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> arg;
    for (int i = 1; i + 1 < argc; i += 2) arg[argv[i]] = argv[i + 1];
    for (const char* need : {"--api", "--token", "--account", "--queue-dir", "--journal", "--seed", "--count", "--units"})
        if (!arg.count(need)) {
            std::fprintf(stderr, "rilo-rental-queue-owner: %s missing\n", need);
            return 2;
        }
    setApiBaseUrlForTests(arg["--api"]);
    OfflineQueue::SetAccount(arg["--account"], arg["--queue-dir"]);
    const std::vector<ChaosAction> plan =
        chaosPlan(std::stoull(arg["--seed"]), std::stoi(arg["--count"]), numbers(arg["--units"]));

    const Past past = readJournal(arg["--journal"]);
    Journal journal(arg["--journal"]);
    if (!journal.ok()) return 2;
    std::set<std::string> known;
    for (const auto& [k, uid] : past.accepted) known.insert(uid);
    int next = past.accepted.empty() ? 0 : past.accepted.rbegin()->first + 1;

    // An entry the journal does not know can only be the action of the last intent.
    std::vector<std::string> unknown;
    for (const OfflineAction& e : OfflineQueue::Load())
        if (!known.count(e.uid)) unknown.push_back(e.uid);
    if (!OfflineQueue::fileTrusted() || unknown.size() > 1 || (unknown.size() == 1 && past.lastIntent != next)) return 3;
    if (unknown.size() == 1) {
        journal.line("accepted " + std::to_string(next) + " " + unknown[0]);
        ++next;
    }

    TvScreen tv;
    OwnerHost host(tv, toWide(arg["--token"]));
    tv.packages = {{1, L"Paket 1 Jam", 10000, 1, 60}};
    journal.line("started");
    tv.flushOfflineQueue(host);
    std::mt19937 pace(std::random_device{}());
    for (;;) {
        // One frame of the page's rental work. The page's clock stands still while a request
        // is out and moves 2.5 s a frame otherwise, so the queue check runs every other idle
        // frame and a 30 s pause after a server failure is twelve.
        const float dt = tv.actionRequest || tv.replayRequest ? 0.0f : 2.5f;
        if (tv.takeActionReply(host)) {
            tv.takeReplayReply(host);
            tv.checkOfflineQueue(host, dt);
        }
        // The cashier acts now and then, not on every frame.
        if (next < int(plan.size()) && !tv.actionRequest && pace() % 3 == 0) {
            journal.line("intent " + std::to_string(next));
            const SubmitOutcome out = make(tv, host, plan[size_t(next)]);
            if (out != SubmitOutcome::Posted && out != SubmitOutcome::Waiting) return 5;
            const std::string uid = out == SubmitOutcome::Posted ? tv.inFlightQueueId : OfflineQueue::Load().back().uid;
            journal.line("accepted " + std::to_string(next) + " " + uid);
            ++next;
        }
        if (next == int(plan.size()) && !tv.actionRequest && !tv.replayRequest && OfflineQueue::Count() == 0) {
            journal.line("done");
            // Workers may still be finishing a list request nobody reads.
            std::_Exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
