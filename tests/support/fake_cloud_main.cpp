// rilo-fake-cloud --port N [--tls-cert C --tls-key K] [--log]
//                 [--publish-release VERSION --release-file PROGRAM [--release-manifest JSON]]
// The fake cloud service as a program of its own, for runs of the real binary. Prints the
// port it listens on (useful with --port 0) and serves until SIGINT or SIGTERM. --log writes
// every request it receives to standard error.
// While it runs, faults are switched per endpoint through its control requests, e.g.
//   curl -X POST http://127.0.0.1:N/_fake/fault -d '{"endpoint":"sewa","kind":"flap","seed":7,
//        "faults":[{"kind":"drop"},{"kind":"lost"},{"kind":"status","status":503}]}'
//   curl -X POST http://127.0.0.1:N/_fake/clear -d ''
//   curl http://127.0.0.1:N/_fake/table?name=tv_applied      (the rental actions applied)
// (a POST needs a body, even an empty one). FakeCloud in fake_cloud.h lists the kinds.
// --publish-release makes update.php announce VERSION with PROGRAM as its file (served by
// update_file.php, its SHA-256 published); --release-manifest adds the other keys of the
// release description (notes, highlights, released, size_mb, mandatory) from a JSON file.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fake_cloud.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: rilo-fake-cloud --port N [--tls-cert CERT.pem --tls-key KEY.pem] [--log]\n"
                 "       [--publish-release VERSION --release-file PROGRAM [--release-manifest JSON]]\n");
    return 2;
}

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

struct Release {
    std::string version, file, manifest;
};

// The release description and program file for publishFakeRelease; false with a message
// on stderr when a file cannot be read or the manifest is not a JSON object.
bool loadRelease(const Release& release, nlohmann::json& manifest, std::string& program) {
    if (!readWhole(release.file, program)) {
        std::fprintf(stderr, "rilo-fake-cloud: cannot read %s\n", release.file.c_str());
        return false;
    }
    manifest = nlohmann::json::object();
    if (!release.manifest.empty()) {
        std::string text;
        if (!readWhole(release.manifest, text)) {
            std::fprintf(stderr, "rilo-fake-cloud: cannot read %s\n", release.manifest.c_str());
            return false;
        }
        manifest = nlohmann::json::parse(text, nullptr, false);
        if (!manifest.is_object()) {
            std::fprintf(stderr, "rilo-fake-cloud: %s is not a JSON object\n", release.manifest.c_str());
            return false;
        }
    }
    manifest["version"] = release.version;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    FakeCloud::Options options;
    Release release;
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
        } else if (arg == "--publish-release") {
            release.version = value;
        } else if (arg == "--release-file") {
            release.file = value;
        } else if (arg == "--release-manifest") {
            release.manifest = value;
        } else {
            return usage();
        }
    }
    if (!havePort || options.certFile.empty() != options.keyFile.empty()) return usage();
    if (release.version.empty() != release.file.empty() || (release.version.empty() && !release.manifest.empty()))
        return usage();
    nlohmann::json manifest;
    std::string program;
    if (!release.version.empty() && !loadRelease(release, manifest, program)) return 1;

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
    if (!release.version.empty()) publishFakeRelease(cloud, std::move(manifest), program);
    std::printf("%d\n", cloud.port());
    std::fflush(stdout);
    std::fprintf(stderr, "rilo-fake-cloud: RILO_API_BASE=%s\n", cloud.baseUrl().c_str());

    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
