// What the window, the shell services, the single-instance check and the message translation
// share inside the Windows layer. Nothing outside src/platform/win32 includes this.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace platform::win32 {

// The class a later start looks for to bring the running copy forward.
inline constexpr wchar_t kWindowClassName[] = L"RiloBillingWinClass";

// The window system was started in this process (cursor changes mean something).
bool windowSystemStarted();
void markWindowSystemStarted();

// The smallest outer size the user can drag the window to (0: the system's).
void setMinimumTrackSize(HWND window, int width, int height);

// Keys held now, as the thread's keyboard state says.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};
Modifiers currentModifiers();

// One window's messages in the program's terms. It keeps what spans messages: the first
// half of a character above U+FFFF, and whether the window is minimised.
class MessageTranslator {
public:
    // Appends the events `message` stands for (often none). Side effects on the window
    // (mouse capture, leave tracking, focus) are the caller's; see WindowProc.
    void translate(UINT message, WPARAM wParam, LPARAM lParam, const Modifiers& keys,
                   std::vector<InputEvent>& out);
    bool minimized() const { return minimized_; }

private:
    void character(wchar_t unit, std::vector<InputEvent>& out);

    wchar_t highSurrogate_ = 0;  // waiting for its low half
    bool minimized_ = false;
};

} // namespace platform::win32
