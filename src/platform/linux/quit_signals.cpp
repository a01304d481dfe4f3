// SIGTERM / SIGHUP → a flag the frame loop reads. The handler only stores to a lock-free
// atomic, which is async-signal-safe.
#include <atomic>
#include <csignal>

#include <signal.h>

#include "platform/input.h"

namespace platform {
namespace {

std::atomic<int> quitSignals{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onQuitSignal(int) { quitSignals.fetch_add(1); }

} // namespace

bool installQuitSignals() {
    struct sigaction sa{};
    sa.sa_handler = onQuitSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    bool ok = ::sigaction(SIGTERM, &sa, nullptr) == 0;
    ok = ::sigaction(SIGHUP, &sa, nullptr) == 0 && ok;
    return ok;
}

bool takeQuitRequest() { return quitSignals.exchange(0) != 0; }

} // namespace platform
