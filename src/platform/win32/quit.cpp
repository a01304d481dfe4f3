// Console control events -> a close request the frame loop reads, the Windows counterpart
// of SIGTERM/SIGHUP. The handler runs on a thread the system starts for it.
//
// Ctrl+C and Ctrl+Break return at once: the program closes in order from its loop. For the
// console closing, log-off and shutdown the system ends the process as soon as the handler
// returns, so the handler waits (within the system's own grace period) for the loop to
// finish; the process exiting ends the wait.
#include <windows.h>

#include <atomic>

#include "platform/input.h"

namespace platform {
namespace {

std::atomic<int> gQuitRequests{0};
constexpr DWORD kGraceMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        gQuitRequests.fetch_add(1);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        gQuitRequests.fetch_add(1);
        Sleep(kGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool installQuitSignals() { return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != FALSE; }

bool takeQuitRequest() { return gQuitRequests.exchange(0) != 0; }

} // namespace platform
