// Window messages -> InputEvent. The key numbers are Windows' own virtual keys, which is
// what the key handling above this layer is written against; positions stay device pixels
// (the shell divides by the display scale).
#include <windows.h>

#include "platform/win32/window_internal.h"

namespace platform::win32 {
namespace {

InputEvent make(InputKind kind, int x = 0, int y = 0) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// The signed 16-bit coordinates of a mouse message (negative on a monitor left of or above
// the primary one, and while the mouse is captured outside the window).
int pointX(LPARAM lParam) { return static_cast<int>(static_cast<short>(LOWORD(lParam))); }
int pointY(LPARAM lParam) { return static_cast<int>(static_cast<short>(HIWORD(lParam))); }

bool isHigh(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

Modifiers currentModifiers() {
    Modifiers m;
    m.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    m.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    m.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    return m;
}

void MessageTranslator::character(wchar_t unit, std::vector<InputEvent>& out) {
    char32_t cp;
    if (isHigh(unit)) {
        // A new first half replaces one whose partner never came.
        highSurrogate_ = unit;
        return;
    }
    if (isLow(unit)) {
        if (highSurrogate_ == 0) return;  // a second half alone stands for nothing
        cp = 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
    } else {
        cp = static_cast<char32_t>(unit);
    }
    highSurrogate_ = 0;
    if (cp < 32 || cp == 0x7F) return;  // control characters travel as keys
    InputEvent e = make(InputKind::Text);
    e.codePoint = cp;
    out.push_back(e);
}

void MessageTranslator::translate(UINT message, WPARAM wParam, LPARAM lParam, const Modifiers& keys,
                                  std::vector<InputEvent>& out) {
    switch (message) {
    case WM_CLOSE:
        out.push_back(make(InputKind::Quit));
        break;
    case WM_ENDSESSION:
        // Only a session that really ends closes the program; a cancelled one changes nothing.
        if (wParam) {
            InputEvent e = make(InputKind::Quit);
            e.sessionEnds = true;
            out.push_back(e);
        }
        break;
    case WM_SIZE: {
        const int w = LOWORD(lParam), h = HIWORD(lParam);
        if (wParam == SIZE_MINIMIZED) {
            if (!minimized_) out.push_back(make(InputKind::Minimized));
            minimized_ = true;
            break;
        }
        if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) break;  // another window's
        if (minimized_ || wParam == SIZE_MAXIMIZED) out.push_back(make(InputKind::Restored));
        minimized_ = false;
        out.push_back(make(InputKind::Resized, w, h));
        break;
    }
    case WM_ACTIVATE:
        out.push_back(make(LOWORD(wParam) == WA_INACTIVE ? InputKind::FocusLost : InputKind::FocusGained));
        break;
    case WM_PAINT:
        out.push_back(make(InputKind::Expose));
        break;
    case WM_MOUSEMOVE:
        out.push_back(make(InputKind::MouseMove, pointX(lParam), pointY(lParam)));
        break;
    case WM_MOUSELEAVE:
        out.push_back(make(InputKind::MouseLeave));
        break;
    case WM_LBUTTONDOWN:
        out.push_back(make(InputKind::ButtonDown, pointX(lParam), pointY(lParam)));
        break;
    case WM_LBUTTONUP:
        out.push_back(make(InputKind::ButtonUp, pointX(lParam), pointY(lParam)));
        break;
    case WM_MOUSEWHEEL: {
        // 120 per notch; finer wheels and touchpads send parts of one.
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (delta != 0) {
            InputEvent e = make(InputKind::Wheel);
            e.wheelNotches = static_cast<float>(delta) / WHEEL_DELTA;
            out.push_back(e);
        }
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = static_cast<int>(wParam);
        if (key <= 0 || key > 0xFE) break;
        InputEvent e = make(InputKind::KeyDown);
        e.virtualKey = key;
        e.ctrl = keys.ctrl;
        e.shift = keys.shift;
        // A system key message says itself whether Alt is down (bit 29); F10 comes as one
        // without Alt.
        e.alt = message == WM_SYSKEYDOWN ? (lParam & (LPARAM(1) << 29)) != 0 : keys.alt;
        out.push_back(e);
        break;
    }
    case WM_CHAR:
        character(static_cast<wchar_t>(wParam), out);
        break;
    default:
        break;
    }
}

} // namespace platform::win32
