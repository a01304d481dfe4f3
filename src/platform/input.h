// Window and input events as the application sees them, free of any toolkit's types.
// Positions and sizes are device pixels; the shell turns them into logical pixels.
#pragma once
#include <cstdint>

namespace platform {

enum class InputKind {
    Quit,         // the window was closed (or the session ends)
    Resized,      // x, y = new client width and height
    Minimized,
    Restored,     // shown again, restored or maximised
    FocusGained,
    FocusLost,
    MouseMove,    // x, y
    MouseLeave,   // the pointer left the window
    ButtonDown,   // left button only; x, y
    ButtonUp,     // left button only; x, y
    Wheel,        // wheelNotches: + = turned away from the user (content scrolls up)
    KeyDown,      // virtualKey + modifiers; auto-repeat included
    Text,         // one code point >= 32
    Expose,       // the window needs painting
};

struct InputEvent {
    InputKind kind = InputKind::Expose;
    int x = 0;
    int y = 0;
    float wheelNotches = 0;
    int virtualKey = 0;     // Windows virtual-key number, see vk:: below
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    char32_t codePoint = 0;
    // Quit only: the desktop session ends (log-off, shutdown), so the program closes without
    // asking anything; a plain Quit is the person closing the window.
    bool sessionEnds = false;

    // Alt combinations and F10 are system keys: the window's key handling leaves them alone.
    bool isSystemKey() const;
};

// Windows virtual-key numbers the program uses. Letters are 'A'..'Z', digits '0'..'9'.
namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                     Menu = 0x12, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22,
                     End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27,
                     Down = 0x28, Insert = 0x2D, Delete = 0x2E, Numpad0 = 0x60, F1 = 0x70,
                     F10 = 0x79, F12 = 0x7B;
} // namespace vk

// SIGTERM and SIGHUP (shutdown, end of the desktop session) become a request to close,
// which the frame loop picks up with takeQuitRequest(). Call once, early.
bool installQuitSignals();
// True once for each request received since the last call.
bool takeQuitRequest();

} // namespace platform
