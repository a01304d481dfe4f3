// rilo-fake-cloud --port N [--tls-cert C --tls-key K] [--log]
// The fake cloud service as a program of its own, for runs of the real binary. Prints the
// port it listens on (useful with --port 0) and serves until SIGINT or SIGTERM. --log writes
// every request it receives to standard error.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/fake_cloud.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: rilo-fake-cloud --port N [--tls-cert CERT.pem --tls-key KEY.pem] [--log]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    FakeCloud::Options options;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--log") {
            options.logRequests = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (arg == "--port") {
            auto [ptr, ec] = std::from_chars(value, value + std::strlen(value), options.port);
            if (ec != std::errc() || *ptr != '\0' || options.port < 0 || options.port > 65535) return usage();
            havePort = true;
        } else if (arg == "--tls-cert") {
            options.certFile = value;
        } else if (arg == "--tls-key") {
            options.keyFile = value;
        } else {
            return usage();
        }
    }
    if (!havePort || options.certFile.empty() != options.keyFile.empty()) return usage();

    // Block the stop signals before any thread starts, then wait for one of them here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    FakeCloud cloud(options);
    if (!cloud.ok()) {
        std::fprintf(stderr, "rilo-fake-cloud: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("%d\n", cloud.port());
    std::fflush(stdout);
    std::fprintf(stderr, "rilo-fake-cloud: RILO_API_BASE=%s\n", cloud.baseUrl().c_str());

    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
