// Single instance on Windows: the named mutex Local\RiloBillingWindowsTimerOwner marks the
// running copy for the user's session. A later start brings the running copy's window
// (class RiloBillingWinClass) forward itself, since it holds the foreground right the
// user just gave it, and sets a named event so the running copy raises the window too.
#include "platform/single_instance.h"

#include <windows.h>

#include <cstdint>

#include "platform/files.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/window_internal.h"

namespace platform {
namespace {

constexpr wchar_t kMutexName[] = L"Local\\RiloBillingWindowsTimerOwner";

// The program's own folder gives the exact name; another folder (a test's) gets a name of
// its own, so a test never meets the running program.
std::wstring objectName(const std::string& dir, const wchar_t* suffix) {
    std::wstring name = kMutexName;
    if (!dir.empty() && dir != dataDir()) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : dir) {
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');  // NTFS ignores case
            h = (h ^ c) * 1099511628211ull;
        }
        wchar_t hex[17];
        for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = L"0123456789abcdef"[h & 0xF];
        hex[16] = 0;
        name += L"-";
        name += hex;
    }
    return name + suffix;
}

void raiseRunningWindow() {
    HWND window = FindWindowW(win32::kWindowClassName, nullptr);
    if (!window) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid) AllowSetForegroundWindow(pid);
    // Asynchronous: a running copy that is busy for a moment must not hold this start up.
    ShowWindowAsync(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

} // namespace

struct SingleInstance::State {
    HANDLE mutex = nullptr;
    HANDLE request = nullptr;  // set by later starts; auto-reset

    ~State() {
        if (request) CloseHandle(request);
        if (mutex) CloseHandle(mutex);
    }
};

SingleInstance::SingleInstance() : state_(std::make_unique<State>()) {}
SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::acquire(const std::string& dir) {
    State& s = *state_;
    // Not inheritable: a program this copy starts never keeps the mark alive.
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, objectName(dir, L"").c_str());
    const DWORD error = GetLastError();
    // A copy started with other rights (elevated) owns a mutex this one may not open: that
    // is a running copy as well.
    if ((mutex && error == ERROR_ALREADY_EXISTS) || (!mutex && error == ERROR_ACCESS_DENIED)) {
        if (mutex) CloseHandle(mutex);
        raiseRunningWindow();
        if (HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, objectName(dir, L".forward").c_str())) {
            SetEvent(request);
            CloseHandle(request);
        }
        return Role::Second;
    }
    // No mark could be made at all: carry on as the only copy.
    s.mutex = mutex;
    if (mutex) s.request = CreateEventW(nullptr, FALSE, FALSE, objectName(dir, L".forward").c_str());
    return Role::First;
}

bool SingleInstance::pollBringForward() {
    return state_->request && WaitForSingleObject(state_->request, 0) == WAIT_OBJECT_0;
}

bool SingleInstance::listening() const { return state_->request != nullptr; }

void SingleInstance::release() { state_ = std::make_unique<State>(); }

std::string instanceLockDir() {
    std::string dir = dataDir();
    ensureDir(dir, 0700);
    return dir;
}

} // namespace platform
