// The offline queue's promise under a real crash: 200 rental actions on 10 units, made by a
// program that owns the queue and is killed with SIGKILL at random moments and started again,
// while the loopback fake cloud flaps between answers, dropped connections, lost answers,
// server and gateway failures, replies that are not its envelope and slow replies. In the end
// the service has applied every action the cashier saw accepted exactly once, each unit's in
// the order they were made, and nothing else.
//
// Seeded (RILO_CHAOS_SEED replaces the seed to replay a run); the kill moments follow the same
// die, the interleaving with the worker threads does not.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "support/fake_cloud.h"
#include "support/temp_home.h"
#include "tv/offline_queue.h"
#include "tv/rental_chaos_plan.h"

extern char** environ;

namespace {

using nlohmann::json;

constexpr int kActions = 200;

struct Journal {
    std::map<int, std::string> accepted;  // action number -> queue uid
    int acceptedLines = 0;
    bool done = false;
};

Journal readJournal(const std::string& path) {
    Journal j;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "accepted") {
            int k = -1;
            std::string uid;
            words >> k >> uid;
            j.accepted[k] = uid;
            ++j.acceptedLines;
        } else if (word == "done") {
            j.done = true;
        }
    }
    return j;
}

pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The exit status once the program ended by itself within `ms` (or until `stop` holds), -1
// when it still runs.
int exitedWithin(pid_t pid, int ms, const std::function<bool()>& stop = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() >= end || (stop && stop())) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

size_t sizeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

// A folder in memory when the machine has one (else in the test's home), removed at the end.
struct Scratch {
    explicit Scratch(const TempHome& home) {
        std::string dir = "/dev/shm/rilo-chaos-XXXXXX";
        own = ::mkdtemp(dir.data()) != nullptr;
        path = own ? dir : home.root();
    }
    ~Scratch() {
        std::error_code ec;
        if (own) std::filesystem::remove_all(path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string path;
    bool own = false;
};

} // namespace

TEST(RentalChaos, KilledAtRandomWhileTheServiceFlapsEveryAcceptedActionIsAppliedOnceInOrder) {
    uint64_t seed = 20260214;
    if (const char* s = std::getenv("RILO_CHAOS_SEED")) seed = std::strtoull(s, nullptr, 10);
    SCOPED_TRACE("RILO_CHAOS_SEED=" + std::to_string(seed));

    TempHome home;
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    const std::vector<int64_t> units = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string token = cloud.withState([&](FakeCloudState& s) {
        // Ten free units to rent out.
        for (json& u : s.tables[fake_tv::kUnitsTable])
            if (u.value("id", int64_t(0)) <= 10) u["session"] = nullptr;
        return s.openSession(fake_accounts::kStaffUser);
    });
    FaultPlan slowLost = FaultPlan::lostReply();
    slowLost.delayMs = 15;
    cloud.inject("sewa", "",
                 FaultPlan::flapping({FaultPlan::closeWithoutAnswer(), FaultPlan::lostReply(), slowLost,
                                      FaultPlan::refuseWith(503, "Server sedang sibuk"), FaultPlan::html(502),
                                      FaultPlan::raw(200, "<html><body>OK</body></html>"), FaultPlan::late(10)},
                                     seed));

    // A crash of the process, not of the machine: the page cache outlives it, so the files go
    // to memory where the queue's flushes cost nothing.
    const Scratch work(home);
    const std::string journal = work.path + "/journal.txt";
    const std::string queueDir = work.path + "/antrean";
    const std::string account = cloud.baseUrl() + "/|" + fake_accounts::kStaffUser;
    const std::vector<std::string> args = {RILO_RENTAL_QUEUE_OWNER, "--api", cloud.baseUrl(), "--token", token,
                                           "--account", account, "--queue-dir", queueDir, "--journal", journal,
                                           "--seed", std::to_string(seed), "--count", std::to_string(kActions),
                                           "--units", "1,2,3,4,5,6,7,8,9,10"};

    std::mt19937_64 dice(seed);
    int kills = 0;
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t before = sizeOf(journal);
        const pid_t pid = start(args);
        ASSERT_GT(pid, 0);
        if (kills < 12) {
            // Once it has started, a random moment of its work.
            status = exitedWithin(pid, 60000, [&] { return sizeOf(journal) > before; });
            if (status < 0) status = exitedWithin(pid, int(dice() % 300));
        } else {
            status = exitedWithin(pid, 120000);
        }
        if (status >= 0) break;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ++kills;
    }
    ASSERT_EQ(status, 0) << "the queue owner's own exit code (3: the queue held an unexplained entry)";
    EXPECT_GE(kills, 10);

    const Journal seen = readJournal(journal);
    ASSERT_TRUE(seen.done);
    ASSERT_EQ(int(seen.accepted.size()), kActions) << "every action was accepted once";
    EXPECT_EQ(seen.acceptedLines, kActions);

    const std::vector<ChaosAction> plan = chaosPlan(seed, kActions, units);
    std::map<std::string, int> numberOf;
    for (const auto& [k, uid] : seen.accepted) numberOf[uid] = k;
    ASSERT_EQ(numberOf.size(), size_t(kActions)) << "one key per action";

    const json applied = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    ASSERT_EQ(applied.size(), size_t(kActions)) << "each accepted action applied exactly once, nothing else";
    std::set<int> seenNumbers;
    std::map<int64_t, int> lastOfUnit;
    for (const json& a : applied) {
        const std::string uid = a.value("client_uid", std::string());
        auto it = numberOf.find(uid);
        ASSERT_NE(it, numberOf.end()) << "applied but never accepted: " << uid;
        const int k = it->second;
        EXPECT_TRUE(seenNumbers.insert(k).second) << "applied twice: " << k;
        EXPECT_EQ(a.value("action", std::string()), plan[size_t(k)].action) << k;
        const int64_t tv = a.value("tv_id", int64_t(0));
        EXPECT_EQ(tv, plan[size_t(k)].tvId) << k;
        auto last = lastOfUnit.find(tv);
        if (last != lastOfUnit.end()) {
            EXPECT_LT(last->second, k) << "unit " << tv << " out of order";
        }
        lastOfUnit[tv] = k;
    }

    // The shop ends where the cashier left each unit, and the queue is empty.
    std::map<int64_t, std::string> expected;
    for (const ChaosAction& a : plan) expected[a.tvId] = a.statusAfter;
    cloud.withState([&](FakeCloudState& s) {
        for (const json& u : s.tables[fake_tv::kUnitsTable]) {
            const int64_t id = u.value("id", int64_t(0));
            if (!expected.count(id)) continue;
            const std::string status =
                u["session"].is_object() ? u["session"].value("status", std::string()) : std::string("available");
            EXPECT_EQ(status, expected[id]) << "unit " << id;
        }
    });
    OfflineQueue::ResetForTests();
    OfflineQueue::SetAccount(account, queueDir);
    EXPECT_EQ(OfflineQueue::Count(), 0);
    EXPECT_TRUE(OfflineQueue::fileTrusted());
    OfflineQueue::ResetForTests();
}
