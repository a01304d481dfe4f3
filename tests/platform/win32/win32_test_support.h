// Helpers of the Windows window/desktop tests: starting this test program again as another
// process, and pumping a window until something shows up (with a generous limit, never a
// fixed short deadline).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace wintest {

inline constexpr int kExitSecond = 10;
inline constexpr int kExitFirst = 11;
inline constexpr int kExitNoConsoleEvents = 12;

// This test program's path.
std::wstring selfPath();

// Starts this program with `args` (already quoted where needed). Returns the process handle
// (the caller closes it) or nullptr.
HANDLE startSelf(const std::wstring& args, DWORD creationFlags = 0);

// Waits up to 60 s for the process and returns its exit code (~0u on timeout).
DWORD waitExit(HANDLE process);

// Pumps `window` (collecting its events) until `done` says so or 20 s passed.
bool pumpUntil(platform::Window& window, std::vector<platform::InputEvent>& events,
               const std::function<bool()>& done);

// True when a display is there to open windows on (Wine without X has none).
bool haveDisplay();

// True when the tests run under Wine rather than Windows.
bool underWine();

std::string readFileUtf8(const std::wstring& path);

} // namespace wintest
