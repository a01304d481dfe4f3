// rilo-fake-tv --port N [--udp-port M] --tv CODE [--tv CODE ...] [--not-ready CODE[=REASON]]
//              [--drop CODE] [--log]
// Loopback TVs running the RA Rerada app, as a program of their own, for runs of the real
// binary: HTTP /cmd on 127.0.0.1:N and, with --udp-port, the discovery answerer on port M.
// Each --tv adds one TV app showing CODE; --not-ready makes one answer 503 (with REASON as
// the body), --drop makes one close the connection without a reply. Prints the HTTP port
// (useful with --port 0) and serves until SIGINT or SIGTERM. --log writes the action and
// parameters of every command to standard error (never its pairing code).
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_tv.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: rilo-fake-tv --port N [--udp-port M] --tv CODE [--tv CODE ...]\n"
                 "       [--not-ready CODE[=REASON]] [--drop CODE] [--log]\n");
    return 2;
}

bool readPort(const char* text, int& port) {
    auto [ptr, ec] = std::from_chars(text, text + std::strlen(text), port);
    return ec == std::errc() && *ptr == '\0' && port >= 0 && port <= 65535;
}

struct TvArg {
    std::string code;
    FakeTvAnswer answer = FakeTvAnswer::Ok;
    std::string reason;
};

} // namespace

int main(int argc, char** argv) {
    int port = -1, udpPort = -1;
    bool log = false;
    std::vector<TvArg> tvs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log") {
            log = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--port") {
            if (!readPort(value.c_str(), port)) return usage();
        } else if (arg == "--udp-port") {
            if (!readPort(value.c_str(), udpPort) || udpPort == 0) return usage();
        } else if (arg == "--tv") {
            tvs.push_back({value, FakeTvAnswer::Ok, {}});
        } else if (arg == "--not-ready") {
            const size_t eq = value.find('=');
            tvs.push_back({value.substr(0, eq), FakeTvAnswer::NotReady,
                           eq == std::string::npos ? std::string() : value.substr(eq + 1)});
        } else if (arg == "--drop") {
            tvs.push_back({value, FakeTvAnswer::Drop, {}});
        } else {
            return usage();
        }
    }
    if (port < 0 || tvs.empty()) return usage();

    // Block the stop signals before any thread starts, then wait for one of them here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    FakeTv tv(port);
    if (!tv.ok()) {
        std::fprintf(stderr, "rilo-fake-tv: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    for (const TvArg& t : tvs) tv.addTv(t.code, t.answer, t.reason);
    if (udpPort > 0 && !tv.startDiscovery(static_cast<uint16_t>(udpPort))) {
        std::fprintf(stderr, "rilo-fake-tv: cannot listen on UDP port %d\n", udpPort);
        return 1;
    }
    std::printf("%d\n", tv.port());
    std::fflush(stdout);

    // The log follows the commands from a thread of its own; the main thread waits for a
    // stop signal.
    std::atomic<bool> done{false};
    std::thread logger;
    if (log) {
        logger = std::thread([&] {
            size_t shown = 0;
            while (!done.load()) {
                tv.waitForCommands(shown + 1, 200);
                const std::vector<FakeTvCommand> all = tv.commands();
                for (; shown < all.size(); ++shown) {
                    std::string line = "rilo-fake-tv: " + std::to_string(all[shown].status) + " " + all[shown].action;
                    for (const auto& [k, v] : all[shown].params) line += " " + k + "=" + v;
                    std::fprintf(stderr, "%s\n", line.c_str());
                }
            }
        });
    }
    int sig = 0;
    sigwait(&stop, &sig);
    done.store(true);
    if (logger.joinable()) logger.join();
    return 0;
}
