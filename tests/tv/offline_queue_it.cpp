// The offline action queue under a real kill: a writer killed with SIGKILL at random moments
// never leaves a torn file, and a save reaches the disk in the order that makes that so.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "support/scoped_env_var.h"
#include "support/temp_home.h"
#include "tv/offline_queue.h"

namespace {

constexpr const char* kAccount = "https://rilo.example/mobile/api_native/|kasir_ayu";

// ---------------------------------------------------------------------------------------
// A writer whose every step the test can predict
// ---------------------------------------------------------------------------------------

// Entry number i always has the same content, so any state of the file can be checked
// member by member.
OfflineAction numbered(int64_t i) {
    static const char* const kActions[] = {"start", "extend", "pause", "resume", "stop", "start_open"};
    OfflineAction a;
    a.uid = "e" + std::to_string(i);
    a.action = kActions[i % 6];
    a.tv_id = i % 10 + 1;
    a.paket_id = i % 3;
    a.at = 1767225600 + i;
    a.minutes = int32_t(i % 120);
    a.sisa = int32_t(i * 7);
    a.harga = i * 2500;
    a.method = i % 6 == 4 ? "Tunai" : "";
    a.customer = "Pelanggan ke-" + std::to_string(i) + " \u2013 \"Umum\"";
    a.payload = JsonValue::makeObject();
    a.payload.set("tv_id", a.tv_id);
    a.payload.set("client_uid", a.uid);
    a.payload.set("offline_at", a.at);
    return a;
}

// The queue as the writer keeps it: entries first..last, at most kKeep of them. Each step
// appends the next entry or, when full, removes the oldest; one durable save per step.
constexpr int64_t kKeep = 24;

struct Window {
    int64_t first = 1;
    int64_t last = 0;  // last < first: empty
    bool operator==(const Window&) const = default;
};

Window after(Window w, int64_t steps) {
    for (int64_t i = 0; i < steps; ++i) {
        if (w.last - w.first + 1 < kKeep) ++w.last;
        else ++w.first;
    }
    return w;
}

bool holds(const std::vector<OfflineAction>& entries, Window w) {
    if (int64_t(entries.size()) != w.last - w.first + 1) return false;
    for (size_t k = 0; k < entries.size(); ++k) {
        const OfflineAction want = numbered(w.first + int64_t(k));
        const OfflineAction& got = entries[k];
        if (got.uid != want.uid || got.action != want.action || got.tv_id != want.tv_id ||
            got.paket_id != want.paket_id || got.at != want.at || got.minutes != want.minutes ||
            got.sisa != want.sisa || got.harga != want.harga || got.method != want.method ||
            got.customer != want.customer || got.tv_no != want.tv_no ||
            got.payload.dump() != want.payload.dump())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Writers that die at a random moment
// ---------------------------------------------------------------------------------------

// The kill comes from a timer the writer arms itself, so it falls at the chosen moment of
// the writer's own run, however late the test process gets the processor back.
void armKill(long delayNs) {
    timer_t timer;
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGKILL;
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) _exit(13);
    itimerspec when{};
    when.it_value.tv_sec = delayNs / 1000000000;
    when.it_value.tv_nsec = std::max(1L, delayNs % 1000000000);
    if (::timer_settime(timer, 0, &when, nullptr) != 0) _exit(14);
}

long g_delayNs = 0;
bool g_armAtNextRename = false;

// Called by the file layer with the new text complete, just before it is renamed in place.
void armAtRename(const std::string&) {
    if (!g_armAtNextRename) return;
    g_armAtNextRename = false;
    armKill(g_delayNs);
}

// How a writer's death is timed: anywhere in the steps after its first save, or just after
// a save reached the rename (the rename, the folder flush, the note that it is done).
enum class Aim { Anywhere, AroundRename };

// Runs in the child until the timer kills it; one byte on `acks` after every save that
// returned. Every step is a whole Append or Remove.
[[noreturn]] void writeUntilKilled(const std::string& folder, Window w, int acks, Aim aim, long delayNs) {
    OfflineQueue::SetAccount(kAccount, folder);
    g_delayNs = delayNs;
    platform::setAtomicWriteHookForTests(armAtRename);
    for (bool first = true;; first = false) {
        const bool saved = w.last - w.first + 1 < kKeep ? OfflineQueue::Append(numbered(w.last + 1))
                                                        : OfflineQueue::Remove(numbered(w.first).uid);
        if (!saved) _exit(11);
        w = after(w, 1);
        if (::write(acks, "+", 1) != 1) _exit(12);
        if (first && aim == Aim::Anywhere) armKill(delayNs);
        if (first && aim == Aim::AroundRename) g_armAtNextRename = true;
    }
}

// One queue file and the writer now working on it.
struct Lane {
    std::string folder;
    std::string path;
    Window w;
    pid_t pid = -1;
    int acks = -1;
};

// A process that dies leaves the page cache behind, so what protects the queue from a kill
// is the order of writing and renaming, not the flushes (their order is checked below). In
// memory the run takes seconds, where every flush on a disk would take milliseconds.
bool memoryFolderUsable() { return ::access("/dev/shm", W_OK | X_OK) == 0; }

TEST(OfflineQueueCrash, KilledWritersLeaveTheOldOrTheNewQueue) {
    std::optional<ScopedEnvVar> inMemory;
    if (memoryFolderUsable()) inMemory.emplace("TMPDIR", "/dev/shm");
    TempHome home;
    OfflineQueue::ResetForTests();
    std::mt19937 rng(std::random_device{}());
    const unsigned seed = rng();
    rng.seed(seed);
    RecordProperty("seed", std::to_string(seed));
    std::uniform_int_distribution<long> anywhereNs(1, 3000000), aroundRenameNs(1, 50000);

    // Several files at once keep the run short; each writer is killed 50 times or more.
    constexpr int kLanes = 4, kKills = 200;
    std::vector<Lane> lanes(kLanes);
    int launched = 0;
    auto launch = [&](Lane& lane) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const Aim aim = launched % 3 == 2 ? Aim::AroundRename : Aim::Anywhere;
        const long delay = aim == Aim::Anywhere ? anywhereNs(rng) : aroundRenameNs(rng);
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::close(fds[0]);
            writeUntilKilled(lane.folder, lane.w, fds[1], aim, delay);
        }
        ::close(fds[1]);
        lane.pid = pid;
        lane.acks = fds[0];
        ++launched;
        return true;
    };
    for (int i = 0; i < kLanes; ++i) {
        lanes[i].folder = home.root() + "/data" + std::to_string(i);
        OfflineQueue::SetAccount(kAccount, lanes[i].folder);
        lanes[i].path = toUtf8(OfflineQueue::Path());
        ASSERT_TRUE(launch(lanes[i]));
    }

    int kills = 0, killedMidSave = 0, killedAfterRename = 0;
    std::string failure;
    for (int running = kLanes; running > 0;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            failure = "waitpid failed";
            break;
        }
        auto lane = std::find_if(lanes.begin(), lanes.end(), [&](const Lane& l) { return l.pid == pid; });
        if (lane == lanes.end()) continue;
        --running;
        lane->pid = -1;
        int64_t acked = 0;
        char buf[4096];
        for (ssize_t n; (n = ::read(lane->acks, buf, sizeof buf)) > 0;) acked += n;
        ::close(lane->acks);
        if (!failure.empty()) continue;  // only collect the others

        std::ostringstream where;
        where << "kill " << kills + 1 << " on " << lane->folder << " (seed " << seed << "): ";
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            where << "the writer stopped by itself, status " << status;
            failure = where.str();
            continue;
        }
        ++kills;
        // Every save that returned is there; the one in progress is there whole or not at all.
        if (platform::fileExists(lane->path + ".tmp")) ++killedMidSave;
        OfflineQueue::SetAccount(kAccount, lane->folder);
        const std::vector<OfflineAction> entries = OfflineQueue::Load();
        const Window done = after(lane->w, acked), next = after(lane->w, acked + 1);
        if (!OfflineQueue::fileTrusted()) {
            where << "the file no longer loads";
            failure = where.str();
        } else if (holds(entries, next)) {
            ++killedAfterRename;
            lane->w = next;
        } else if (holds(entries, done)) {
            lane->w = done;
        } else {
            where << entries.size() << " entries, expected e" << done.first << "..e" << done.last << " or e"
                  << next.first << "..e" << next.last;
            failure = where.str();
        }
        if (failure.empty() && launched < kKills) {
            if (launch(*lane)) ++running;
            else failure = "fork failed";
        }
    }
    ASSERT_EQ(failure, "");
    EXPECT_EQ(kills, kKills);
    RecordProperty("killedMidSave", killedMidSave);
    RecordProperty("killedAfterRename", killedAfterRename);
    std::cout << kills << " kills: " << killedMidSave << " with a save half done, " << killedAfterRename
              << " after a rename the writer had not yet noted\n";
    // The timed deaths did reach the inside of a save.
    EXPECT_GT(killedAfterRename, 0);
    for (const Lane& lane : lanes) EXPECT_GT(lane.w.first, 1) << lane.folder;  // the queues kept moving
    OfflineQueue::ResetForTests();
}

// ---------------------------------------------------------------------------------------
// The system calls of one save
// ---------------------------------------------------------------------------------------

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool tracedBy(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    }
    return false;
}

// The quoted arguments of one strace line (paths: no escapes to undo in the test's folders).
std::vector<std::string> quotedArgs(const std::string& line) {
    std::vector<std::string> out;
    for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) break;
        out.push_back(line.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return out;
}

// One line of strace output (with -y) as "<call> <what>", where what names the queue file,
// its .tmp or the folder; empty for calls on anything else.
std::string describe(const std::string& line, const std::string& folder, const std::string& queue,
                     std::string* writtenBytes) {
    auto name = [&](const std::string& p) -> std::string {
        if (p == queue) return "queue";
        if (p == queue + ".tmp") return "tmp";
        if (p == folder) return "folder";
        return "";
    };
    const std::string call = line.substr(0, line.find('('));
    if (call == "open" || call == "openat") {
        const auto args = quotedArgs(line);
        if (args.empty() || name(args[0]).empty()) return "";
        const std::string flags = line.substr(line.find(args[0]) + args[0].size());
        const bool writing = flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos;
        return std::string(writing ? "open-for-writing " : "open-for-reading ") + name(args[0]);
    }
    if (call == "write" || call == "fsync" || call == "fdatasync") {
        const size_t lt = line.find('<'), gt = line.find('>', lt);
        if (lt == std::string::npos || gt == std::string::npos) return "";
        const std::string what = name(line.substr(lt + 1, gt - lt - 1));
        if (what.empty()) return "";
        if (call == "write") *writtenBytes = line.substr(line.rfind(" = ") + 3);
        return call + " " + what;
    }
    if (call.rfind("rename", 0) == 0) {
        const auto args = quotedArgs(line);
        if (args.size() < 2 || (name(args[0]).empty() && name(args[1]).empty())) return "";
        return "rename " + name(args[0]) + " " + name(args[1]);
    }
    return "";
}

TEST(OfflineQueueDurability, SaveFlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
    TempHome home;
    const std::string folder = home.root() + "/data";
    OfflineQueue::ResetForTests();
    OfflineQueue::SetAccount(kAccount, folder);
    const std::string queue = toUtf8(OfflineQueue::Path());
    ASSERT_TRUE(OfflineQueue::Append(numbered(1)));
    const std::string log = home.root() + "/strace.log";

    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(go[1]);
        char byte;
        if (::read(go[0], &byte, 1) != 1) _exit(20);
        _exit(OfflineQueue::Append(numbered(2)) ? 0 : 21);
    }
    ::close(go[0]);
    const std::string writerPid = std::to_string(writer);
    const pid_t tracer = ::fork();
    ASSERT_GE(tracer, 0);
    if (tracer == 0) {
        ::execlp("strace", "strace", "-qq", "-y", "-o", log.c_str(), "-e",
                 "trace=open,openat,write,fsync,fdatasync,rename,renameat,renameat2", "-p", writerPid.c_str(),
                 static_cast<char*>(nullptr));
        _exit(127);  // scripts/deps installs strace
    }
    // Let the writer go only once the tracer holds it; no deadline but the tracer's own end.
    int tracerStatus = 0;
    while (!tracedBy(writer)) {
        if (::waitpid(tracer, &tracerStatus, WNOHANG) != 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
            FAIL() << "strace ended before it attached (exit " << WEXITSTATUS(tracerStatus) << ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(::write(go[1], "+", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::waitpid(tracer, &tracerStatus, 0), tracer);

    std::vector<std::string> calls;
    std::string writtenBytes;
    std::istringstream lines(slurp(log));
    for (std::string line; std::getline(lines, line);) {
        const std::string d = describe(line, folder, queue, &writtenBytes);
        if (!d.empty()) calls.push_back(d);
    }
    const std::vector<std::string> expected = {
        // The Load the append starts with is answered from memory: the file is unchanged
        // since this process wrote it, so it is not opened again.
        "open-for-writing tmp", "write tmp", "fsync tmp", "rename tmp queue",
        "open-for-reading folder", "fsync folder",
    };
    EXPECT_EQ(calls, expected) << slurp(log);
    // The whole text went in one write, and it is what the file now holds.
    EXPECT_EQ(writtenBytes, std::to_string(platform::fileSize(queue)));
    EXPECT_EQ(OfflineQueue::Load().size(), 2u);
    OfflineQueue::ResetForTests();
}

} // namespace
