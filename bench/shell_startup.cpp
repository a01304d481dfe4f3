// Start-up of the real program: milliseconds from exec to the first presented frame, and
// the resident memory after 100 frames. Each iteration starts rilo-billing in demo mode with
// fresh folders; the program writes both figures itself (RILO_STARTUP_REPORT) and ends after
// 100 frames. Needs an X display: DISPLAY, or an Xvfb this program starts.
//
//   bench_shell_startup [--benchmark_repetitions=N]   (RILO_BIN overrides the program path)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Measures a program launch from outside the process: each iteration spawns the program in
// throwaway folders, waits for it to exit, then reads the figures it left in a text report. The
// parent takes the start time and the child reports its first-frame tick, so both must come from
// the same system-wide clock. The display is settled before the first spawn, because children
// inherit the environment as it stands at that moment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Milliseconds since boot, suspend included. The value means the same in every process, which lets
// the child's tick be subtracted from the parent's.
uint64_t bootMs() {
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

// Without the override, the path follows from this binary's own place: /b/bench/x leads to
// /b/src/rilo-billing.
std::string programPath() {
    if (const char* p = std::getenv("RILO_BIN")) return p;
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "rilo-billing").string();
}

// Returns the child's pid, or -1 when it could not be started. args[0] must be a path, since
// posix_spawn does not search PATH.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const auto& e : extraEnv) envStore.push_back(e);
    // Pointers are taken only once envStore is complete; a later push_back could move the strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptor arrives in the child as number 3, matching the "-displayfd 3" given to Xvfb.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 3);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An Xvfb of our own when no display is given; ended at exit.
struct Display {
    pid_t xvfb = -1;
    Display() {
        if (std::getenv("DISPLAY")) return;
        char name[] = "/tmp/rilo-bench-display-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return;
        xvfb = spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {}, fd);
        std::string number;
        // Xvfb writes its display number once it is ready. Polling gives up after 100 waits of 0.1
        // s, about 10 s, and DISPLAY then stays unset.
        for (int i = 0; i < 100 && number.empty(); ++i) {
            usleep(100000);
            std::ifstream in(name);
            std::getline(in, number);
        }
        close(fd);
        unlink(name);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~Display() {
        // The guard matters: kill with pid -1 would signal every process this user may signal.
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
};

std::map<std::string, long> readReport(const std::string& path) {
    std::map<std::string, long> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '='; lines without one are skipped.
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = std::atol(line.c_str() + eq + 1);
    }
    return out;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    // Static, so repetitions share one display and it lasts until exit.
    static Display display;
    const std::string program = programPath();
    double firstFrameTotal = 0, rssTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        char dir[] = "/tmp/rilo-bench-XXXXXX";
        if (!mkdtemp(dir)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string home = dir;
        fs::create_directories(home + "/data");
        fs::create_directories(home + "/config");
        fs::create_directories(home + "/run");
        fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
        const std::string report = home + "/report.txt";
        // Taken after the folders exist, so their creation is not counted.
        const uint64_t start = bootMs();
        pid_t pid = spawn({program},
                          {"XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                           "XDG_RUNTIME_DIR=" + home + "/run", "RILO_DEMO=1", "SDL_AUDIODRIVER=dummy",
                           "RILO_API_BASE=http://127.0.0.1:9/mobile/api_native", "RILO_STARTUP_REPORT=" + report,
                           "RILO_EXIT_AFTER_FRAMES=100"});
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not run to its 100th frame");
            fs::remove_all(home);
            return;
        }
        auto figures = readReport(report);
        fs::remove_all(home);
        // A start at 5,000,000 and a first frame at 5,000,420 give 420 ms, passed on as 0.42 s.
        const double firstFrameMs = static_cast<double>(figures["first_frame_tick_ms"] - static_cast<long>(start));
        state.SetIterationTime(firstFrameMs / 1000.0);
        firstFrameTotal += firstFrameMs;
        rssTotal += figures["rss_kb_after_100_frames"] / 1024.0;
        ++runs;
    }
    if (runs > 0) {
        state.counters["first_frame_ms"] = firstFrameTotal / runs;
        state.counters["rss_mb_after_100_frames"] = rssTotal / runs;
    }
}
// The fixed count means three fresh launches per repetition, instead of as many as the library
// would choose.
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
