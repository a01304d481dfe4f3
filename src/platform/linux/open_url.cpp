// The desktop opener is started with an argument vector (never through a shell) and reaped
// by a detached thread, so no zombie is left and the UI never waits on it.
#include "platform/open_url.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {
namespace {

std::mutex openerMutex;
std::string* openerProgram() {
    static auto* program = new std::string("xdg-open");
    return program;
}

bool spawnOpener(const std::string& argument) {
    std::string program;
    {
        std::lock_guard<std::mutex> lock(openerMutex);
        program = *openerProgram();
    }
    std::vector<char*> argv = {program.data(), const_cast<char*>(argument.c_str()), nullptr};

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    // The opener starts with clean signal handling, whatever this process set up.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGTERM, SIGHUP, SIGINT, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool openUrl(const std::string& url) {
    return isOpenableWebUrl(url) && spawnOpener(url);
}

bool openFile(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return false;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return spawnOpener(path);
}

void setOpenerForTests(const std::string& program) {
    std::lock_guard<std::mutex> lock(openerMutex);
    *openerProgram() = program.empty() ? "xdg-open" : program;
}

} // namespace platform
