// The switch that lets tests put their own clock in place of the system's.
#include "platform/clock.h"

#include <atomic>

namespace platform {
namespace {

// Read from any thread (and from the crash handler), so a plain atomic pointer, no lock.
std::atomic<ClockSource*> g_source{nullptr};

} // namespace

ClockSource& clock() {
    ClockSource* s = g_source.load(std::memory_order_acquire);
    return s ? *s : systemClock();
}

void setClock(ClockSource* source) {
    g_source.store(source, std::memory_order_release);
}

} // namespace platform
