// Last words of a crashing process: one "CRASH kode=0x%08lX alamat=%p" line written through
// a signal-safe writer, then the signal's default action (core dump / termination).
#pragma once
#include <cstddef>

namespace platform {

// Must be async-signal-safe: no allocation, no locks, no stdio.
using CrashLineWriter = void (*)(const char* line);

// Handles SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack of the calling
// thread (so a stack overflow is still reported). The line carries the signal number and,
// for a fault the kernel raised, the faulting address (null for a signal sent by a process).
// False when a handler could not be installed. Calling it again replaces the writer.
bool installCrashHandler(CrashLineWriter writer);

// The crash line in the C library's "%08lX" / "%p" spelling, built without the C library's
// formatter. Writes at most `cap` bytes including the terminating zero; returns the length.
size_t formatCrashLine(char* buf, size_t cap, unsigned long code, const void* address);

} // namespace platform
