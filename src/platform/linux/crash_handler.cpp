// Signal handler for fatal faults. Everything that runs inside it is async-signal-safe:
// the line is formatted by hand into a stack buffer and handed to the writer.
#include "platform/crash_handler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <signal.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Large enough for the writer's own frames and for sanitizer reports in test builds.
constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) unsigned char altStack[kAltStackSize];

std::atomic<CrashLineWriter> crashWriter{nullptr};

bool isKernelFault(const siginfo_t* info) {
    // si_addr is only meaningful when the kernel raised the signal for a fault.
    if (!info || info->si_code <= 0) return false;
    int sig = info->si_signo;
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
}

void onCrash(int sig, siginfo_t* info, void*) {
    int savedErrno = errno;
    const void* address = isKernelFault(info) ? info->si_addr : nullptr;
    char line[96];
    formatCrashLine(line, sizeof line, static_cast<unsigned long>(sig), address);
    if (CrashLineWriter writer = crashWriter.load()) writer(line);
    errno = savedErrno;
    // SA_RESETHAND has restored the default action. A fault repeats when the handler
    // returns; a sent or raised signal does not, so raise it again (it stays blocked until
    // the handler returns, then ends the process the default way).
    ::raise(sig);
}

} // namespace

bool installCrashHandler(CrashLineWriter writer) {
    crashWriter.store(writer);

    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = kAltStackSize;
    ss.ss_flags = 0;
    bool ok = ::sigaltstack(&ss, nullptr) == 0;

    struct sigaction sa{};
    sa.sa_sigaction = onCrash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) ok = ::sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

} // namespace platform
