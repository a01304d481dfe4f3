// The entry of the Windows window/desktop test program. Started again by its own tests it
// plays a second process: a later start of the program, a process that crashes, or the
// program the opener hands a target to. Otherwise it runs the tests.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/crash_handler.h"
#include "platform/input.h"
#include "platform/single_instance.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/win32_test_support.h"

namespace {

HANDLE gCrashFile = INVALID_HANDLE_VALUE;
volatile bool gKeepRecursing = true;

__attribute__((noinline)) int recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (!gKeepRecursing) return pad[0];
    return recurse(depth + 1) + pad[0];
}

void writeCrashLine(const char* line) {
    DWORD written = 0;
    WriteFile(gCrashFile, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

[[noreturn]] void crash(const std::string& kind) {
    if (kind == "access") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "stack") {
        std::exit(recurse(0));
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "throw") {
        throw std::runtime_error("nobody catches this");
    }
    std::exit(90);
}

int childMode(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"--instance-child" && argc == 3) {
        platform::SingleInstance instance;
        return instance.acquire(platform::win32::utf8Path(argv[2])) == platform::SingleInstance::Role::Second
                   ? wintest::kExitSecond
                   : wintest::kExitFirst;
    }
    if (mode == L"--crash-child" && argc == 4) {
        gCrashFile = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (gCrashFile == INVALID_HANDLE_VALUE || !platform::installCrashHandler(writeCrashLine)) return 91;
        crash(platform::win32::utf8Path(argv[3]));
    }
    // A program in a console of its own that receives Ctrl+Break: 0 when it became exactly
    // one close request.
    if (mode == L"--quit-child") {
        if (!platform::installQuitSignals()) return 93;
        if (platform::takeQuitRequest()) return 94;
        if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) return wintest::kExitNoConsoleEvents;
        for (int i = 0; i < 2000; ++i) {
            if (platform::takeQuitRequest()) return platform::takeQuitRequest() ? 95 : 0;
            Sleep(10);
        }
        return 96;
    }
    // The stand-in opener: writes the one argument it got (UTF-8) to the file the test named.
    const std::string record = platform::win32::environmentUtf8(L"RILO_OPEN_RECORD");
    if (!record.empty() && argc == 2) {
        HANDLE out = CreateFileW(platform::win32::widePath(record).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) return 92;
        const std::string text = platform::win32::utf8Path(argv[1]);
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(out);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargv) {
        const int code = childMode(wargc, wargv);
        LocalFree(wargv);
        if (code != -1) return code;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
