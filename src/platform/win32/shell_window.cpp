// The main window's shell services on Win32: starting the window system (DPI awareness,
// COM, common controls), the work area and scale, the message box, and the AppWindow on
// top of the Window of window.cpp: placement, borderless full screen for kiosk mode,
// bringing it forward.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <charconv>
#include <cstring>

#include "platform/shell_window.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/window_internal.h"

namespace platform {
namespace {

HWND handleOf(Window& w) { return static_cast<HWND>(w.nativeHandle()); }

template <typename F>
F user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

// A scale from text: a finite number in 0.5..4, else 0.
float parseScale(const std::string& text) {
    if (text.empty()) return 0;
    float v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || !(v >= 0.5f && v <= 4.0f)) return 0;
    return v;
}

// The frame around a client area of this window: outer minus client, per edge.
RECT frameOf(HWND hwnd) {
    RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    POINT topLeft{client.left, client.top};
    ClientToScreen(hwnd, &topLeft);
    RECT frame;
    frame.left = topLeft.x - outer.left;
    frame.top = topLeft.y - outer.top;
    frame.right = outer.right - (topLeft.x + client.right);
    frame.bottom = outer.bottom - (topLeft.y + client.bottom);
    return frame;
}

// Placement rectangles are in the work area's coordinates of their monitor; these turn
// them into screen coordinates and back.
POINT workOffset(const RECT& area) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR monitor = MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &mi)) return POINT{0, 0};
    return POINT{mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
}

// Kept per process: the program has one main window.
struct Kiosk {
    bool on = false;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
};
Kiosk gKiosk;

} // namespace

bool startWindowSystem(std::string& error) {
    static bool started = false;
    if (started) return true;
    // Per-monitor (v2) awareness where the system has it; the manifest says the same for
    // the program, this covers a process started without it (the tests).
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    if (auto setContext = user32Function<SetContextFn>("SetProcessDpiAwarenessContext"))
        setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    // The file dialogs need COM in a single-threaded apartment on this thread; a thread
    // that already joined another apartment keeps it (the dialogs then say they cannot open).
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
        error = "tidak ada layar";
        return false;
    }
    win32::markWindowSystemStarted();
    started = true;
    return true;
}

bool desktopWorkArea(int& x, int& y, int& width, int& height) {
    RECT r{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || r.right <= r.left || r.bottom <= r.top) {
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (r.right <= 0 || r.bottom <= 0) return false;
    }
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

float displayScale() {
    if (float v = parseScale(win32::environmentUtf8(L"RILO_SCALE")); v > 0) return v;
    using GetDpiForSystemFn = UINT(WINAPI*)();
    UINT dpi = 0;
    if (auto forSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem")) dpi = forSystem();
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi >= 48 && dpi <= 384 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

bool showErrorMessage(const std::string& title, const std::string& text) {
    const std::wstring t = win32::widePath(title), m = win32::widePath(text);
    return MessageBoxW(nullptr, m.c_str(), t.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND) != 0;
}

AppWindow::AppWindow(std::unique_ptr<Window> window) : window_(std::move(window)) {}
AppWindow::~AppWindow() { gKiosk = Kiosk{}; }

std::unique_ptr<AppWindow> AppWindow::open(const std::string& title, int width, int height, int minWidth,
                                           int minHeight, std::string& error) {
    if (!startWindowSystem(error)) return nullptr;
    auto window = Window::create(title, width, height, error);
    if (!window) return nullptr;
    win32::setMinimumTrackSize(handleOf(*window), minWidth, minHeight);
    return std::unique_ptr<AppWindow>(new AppWindow(std::move(window)));
}

void AppWindow::poll(std::vector<InputEvent>& out) { window_->pumpEvents(&out); }

uint64_t AppWindow::dialogOwnerId() { return reinterpret_cast<uintptr_t>(handleOf(*window_)); }

// The dialog's modal loop dispatches this thread's messages (the window's own included) and
// needs the keyboard messages for itself, so nothing is pumped here.
void AppWindow::pollBeneathDialog(std::vector<InputEvent>&) {}

bool AppWindow::waitForEvents(int timeoutMs) {
    // Waits on the thread's message queue; the messages stay for the next poll.
    return window_->waitForEvent(timeoutMs);
}

void AppWindow::wait(int timeoutMs, std::vector<InputEvent>& out) {
    window_->waitForEvent(timeoutMs);
    window_->pumpEvents(&out);
}

bool AppWindow::placement(WindowPlacement& out) {
    HWND hwnd = handleOf(*window_);
    if (gKiosk.on) return false;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp)) return false;
    out.maximized = IsZoomed(hwnd) != FALSE ||
                    (IsIconic(hwnd) && (wp.flags & WPF_RESTORETOMAXIMIZED) != 0);
    if (!out.maximized && !IsIconic(hwnd)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        POINT topLeft{0, 0};
        ClientToScreen(hwnd, &topLeft);
        out.x = topLeft.x;
        out.y = topLeft.y;
        out.width = client.right;
        out.height = client.bottom;
    } else {
        // The size it returns to, without its frame.
        const POINT offset = workOffset(wp.rcNormalPosition);
        const RECT frame = frameOf(hwnd);
        out.x = wp.rcNormalPosition.left + offset.x + frame.left;
        out.y = wp.rcNormalPosition.top + offset.y + frame.top;
        out.width = (wp.rcNormalPosition.right - wp.rcNormalPosition.left) - frame.left - frame.right;
        out.height = (wp.rcNormalPosition.bottom - wp.rcNormalPosition.top) - frame.top - frame.bottom;
    }
    return out.width > 0 && out.height > 0;
}

bool AppWindow::restorePlacement(const WindowPlacement& p) {
    HWND hwnd = handleOf(*window_);
    if (p.width <= 0 || p.height <= 0) return false;
    if (gKiosk.on) {
        // Back to the frame; the maximised state, when it was, comes from the placement below.
        SetWindowLongPtrW(hwnd, GWL_STYLE, gKiosk.style & ~static_cast<LONG_PTR>(WS_MAXIMIZE | WS_MINIMIZE));
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, gKiosk.exStyle);
        gKiosk.on = false;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The client rectangle asked for, with the frame of the restored style around it.
    RECT outer{p.x, p.y, p.x + p.width, p.y + p.height};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd, &wp);
    const POINT offset = workOffset(outer);
    wp.rcNormalPosition = RECT{outer.left - offset.x, outer.top - offset.y, outer.right - offset.x,
                               outer.bottom - offset.y};
    wp.showCmd = p.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.flags = 0;
    return SetWindowPlacement(hwnd, &wp) != FALSE;
}

bool AppWindow::enterFullscreen() {
    HWND hwnd = handleOf(*window_);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return false;
    if (!gKiosk.on) {
        gKiosk.style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        gKiosk.exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    }
    // The maximised (or minimised) state goes with the frame: the borderless window is a
    // plain one the size of the monitor. Dropping the state bit instead of restoring first
    // spares a visible round trip through the normal size.
    const LONG_PTR dropped = WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_MINIMIZE;
    SetWindowLongPtrW(hwnd, GWL_STYLE, (gKiosk.style & ~dropped) | WS_POPUP | WS_VISIBLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                      gKiosk.exStyle & ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE |
                                                             WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    gKiosk.on = true;
    const RECT& m = mi.rcMonitor;
    return SetWindowPos(hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                        SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_SHOWWINDOW) != FALSE;
}

bool AppWindow::fullscreen() { return gKiosk.on; }

void AppWindow::bringForward() {
    HWND hwnd = handleOf(*window_);
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    else ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
}

void AppWindow::pixelSize(int& width, int& height) {
    RECT r{};
    GetClientRect(handleOf(*window_), &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

bool AppWindow::minimized() { return IsIconic(handleOf(*window_)) != FALSE; }

} // namespace platform
