/*
 * Lets the window tests run this same program as a second process, pump a window until a condition
 * holds, and find out what the system offers. startSelf builds its command line from selfPath and
 * hands its process handle to the caller; waitExit reads the exit code from it but leaves it open.
 * haveDisplay builds on underWine, and tests ask it before they open a window.
 */
#include "platform/win32/win32_test_support.h"

#include <string>

namespace wintest {

std::wstring selfPath() {
    wchar_t buf[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    return std::wstring(buf, n);
}

HANDLE startSelf(const std::wstring& args, DWORD creationFlags) {
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
    // line, so it needs this modifiable string.
    std::wstring line = L"\"" + selfPath() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr, &si, &pi)) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

DWORD waitExit(HANDLE process) {
    // A null handle, as from a failed startSelf, also gives ~0u.
    if (!process || WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return ~0u;
    DWORD code = ~0u;
    GetExitCodeProcess(process, &code);
    return code;
}

bool pumpUntil(platform::Window& window, std::vector<platform::InputEvent>& events,
               const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + 20000;
    while (GetTickCount64() < end) {
        window.pumpEvents(&events);
        if (done()) return true;
        window.waitForEvent(10);
    }
    // The condition may have come true during the last wait.
    return done();
}

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool haveDisplay() {
    // Under Wine windows need an X display; Windows itself always has one.
    return !underWine() || GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0;
}

std::string readFileUtf8(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

} // namespace wintest
