// Open and save dialogs through `zenity --file-selection`, a separate process started with
// an argument vector (no shell ever parses a title or a file name). While it is open the
// caller's frames keep running: the child is polled with waitpid(WNOHANG) and the frame
// callback runs about every 16 ms.
//
// Index:
//   - arguments: filters (both letter cases: Linux globs are case-sensitive), titles
//   - running zenity: spawn, poll, collect its answer
//   - the provider: default extension, the overwrite question it brings
#include "platform/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kFrameMs = 16;

std::string asciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string asciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// "*.csv" -> "*.csv *.CSV"; "*.*" -> "*" (a Linux file need not have a dot at all).
std::string zenityPatterns(const std::vector<std::string>& patterns) {
    std::vector<std::string> out;
    auto add = [&out](const std::string& p) {
        for (const std::string& q : out)
            if (q == p) return;
        out.push_back(p);
    };
    for (const std::string& p : patterns) {
        if (p == "*.*" || p == "*") {
            add("*");
            continue;
        }
        add(asciiLower(p));
        add(asciiUpper(p));
    }
    std::string joined;
    for (const std::string& p : out) {
        if (!joined.empty()) joined += ' ';
        joined += p;
    }
    return joined;
}

std::string decimal(uint64_t v) {
    std::string s;
    do {
        s.insert(s.begin(), char('0' + v % 10));
        v /= 10;
    } while (v);
    return s;
}

void addOwnerArgs(std::vector<std::string>& args, WindowId owner) {
    args.push_back("--modal");
    if (owner) args.push_back("--attach=" + decimal(owner));
}

std::vector<std::string> selectionArgs(const FileDialogRequest& r) {
    std::vector<std::string> args = {"zenity", "--file-selection"};
    addOwnerArgs(args, r.owner);
    if (!r.title.empty()) args.push_back("--title=" + r.title);
    if (r.kind == FileDialogRequest::Kind::Save) {
        args.push_back("--save");
        if (r.confirmOverwrite) args.push_back("--confirm-overwrite");
        if (!r.defaultName.empty()) args.push_back("--filename=" + r.defaultName);
    }
    for (const FileFilter& f : r.filters) args.push_back("--file-filter=" + f.label + " | " + zenityPatterns(f.patterns));
    return args;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Reads what is there without blocking; sets `eof` when the child closed its end.
void drain(int fd, std::string& out, bool& eof) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        if (n == 0) eof = true;
        else if (errno == EINTR) continue;
        return;
    }
}

enum class RunResult { Exited, NotFound, Failed };

// Runs zenity with `args`, keeping frames going until it exits. `exitCode` is its exit
// status, or -1 when it died from a signal.
RunResult runZenity(const std::vector<std::string>& args, const std::function<void()>& keepFramesGoing,
                    std::string& output, int& exitCode, std::string& why) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return RunResult::Failed;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Its GTK chatter would only clutter our own output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int err = posix_spawnp(&pid, "zenity", &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        why = std::string("zenity: ") + std::strerror(err);
        return err == ENOENT ? RunResult::NotFound : RunResult::Failed;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    bool eof = false;
    int status = 0;
    bool reaped = false;
    for (;;) {
        drain(fds[0], output, eof);
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            reaped = true;
            break;
        }
        if (r < 0 && errno != EINTR) break;  // someone else reaped it (SIGCHLD ignored)
        uint64_t start = tickMs();
        if (keepFramesGoing) keepFramesGoing();
        uint64_t spent = tickMs() - start;
        if (spent < uint64_t(kFrameMs)) {
            int rest = kFrameMs - int(spent);
            if (!eof) {
                pollfd p{fds[0], POLLIN, 0};
                ::poll(&p, 1, rest);
            } else {
                sleepMs(rest);
            }
        }
    }
    drain(fds[0], output, eof);
    ::close(fds[0]);
    if (!reaped) {
        why = "zenity: status tidak diketahui";
        return RunResult::Failed;
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return RunResult::Exited;
}

bool hasExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return base.find('.') != std::string::npos;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

class ZenityDialogs final : public FileDialogProvider {
public:
    FileDialogOutcome show(const FileDialogRequest& request, const std::function<void()>& keepFramesGoing,
                           std::string& path) override {
        std::string output, why;
        int code = 0;
        RunResult run = runZenity(selectionArgs(request), keepFramesGoing, output, code, why);
        if (run != RunResult::Exited) {
            path = why;
            return FileDialogOutcome::Unavailable;
        }
        // 1 is Cancel, the window closed, or no display to show it on.
        if (code == 1) return FileDialogOutcome::Cancelled;
        if (code != 0) {
            path = code < 0 ? "zenity berhenti tidak wajar" : "zenity berhenti dengan kode " + decimal(uint64_t(code));
            return FileDialogOutcome::Unavailable;
        }
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        if (output.empty()) return FileDialogOutcome::Cancelled;

        if (request.kind == FileDialogRequest::Kind::Save && !request.defaultExtension.empty() &&
            !hasExtension(output)) {
            output += "." + request.defaultExtension;
            // The dialog asked about the name as typed; the file that will be written is
            // this one, so ask again when it is already there.
            if (request.confirmOverwrite && exists(output) && !confirmReplace(request, output, keepFramesGoing))
                return FileDialogOutcome::Cancelled;
        }
        path = output;
        return FileDialogOutcome::Chosen;
    }

private:
    static bool confirmReplace(const FileDialogRequest& request, const std::string& file,
                               const std::function<void()>& keepFramesGoing) {
        size_t slash = file.rfind('/');
        std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
        std::vector<std::string> args = {"zenity", "--question"};
        addOwnerArgs(args, request.owner);
        args.push_back("--no-markup");
        if (!request.title.empty()) args.push_back("--title=" + request.title);
        args.push_back("--text=" + base + " sudah ada.\nApakah Anda ingin menggantinya?");
        std::string output, why;
        int code = 1;
        return runZenity(args, keepFramesGoing, output, code, why) == RunResult::Exited && code == 0;
    }
};

} // namespace

FileDialogProvider& systemFileDialogs() {
    static ZenityDialogs* system = new ZenityDialogs();
    return *system;
}

} // namespace platform
