// The last words of a crashing process on Windows: an unhandled-exception filter writes the
// crash line (exception code and address) through the writer and lets the process end
// without the system's error dialog. abort() (a C++ exception nobody caught included) does
// not reach the filter, so a SIGABRT handler writes the line for it, with the code Windows
// gives a program that ends itself that way (STATUS_FATAL_APP_EXIT).
#include "platform/crash_handler.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace platform {
namespace {

constexpr unsigned long kAbortCode = 0x40000015UL;  // STATUS_FATAL_APP_EXIT
// Room kept on each guarded thread's stack so a stack overflow is still reported.
constexpr ULONG kStackReserve = 64 * 1024;

std::atomic<CrashLineWriter> gWriter{nullptr};

void writeLine(unsigned long code, const void* address) {
    char line[256];
    formatCrashLine(line, sizeof line, code, address);
    if (CrashLineWriter writer = gWriter.load()) writer(line);
}

LONG WINAPI crashFilter(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    writeLine(record ? static_cast<unsigned long>(record->ExceptionCode) : 0UL,
              record ? record->ExceptionAddress : nullptr);
    return EXCEPTION_EXECUTE_HANDLER;
}

void onAbort(int) {
    writeLine(kAbortCode, nullptr);
    // abort() goes on to end the process with exit code 3 once this returns.
}

} // namespace

bool installCrashHandler(CrashLineWriter writer) {
    gWriter.store(writer);
    ULONG reserve = kStackReserve;
    SetThreadStackGuarantee(&reserve);
    SetUnhandledExceptionFilter(crashFilter);
    // No error box for the fault itself either.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return std::signal(SIGABRT, onAbort) != SIG_ERR;
}

} // namespace platform
