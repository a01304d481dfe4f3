// The program's window on Win32: the class "RiloBillingWinClass", its window procedure and
// the message pump behind Window::pumpEvents.
//
// The pump runs on a fiber of its own. Windows runs some loops inside a message (the user
// dragging or sizing the window, the system menu) and ends the session right after
// WM_ENDSESSION returns; an ordinary pump would keep the program's loop away until then, so
// frames would freeze during a live resize and the orderly close at log-off would come too
// late. Instead the window procedure hands control back to the program's loop (the "app"
// fiber) in those places with what it has gathered, and the next pumpEvents continues the
// system's loop where it stood.
//
// Index
//   process-wide state: cursor, device resets
//   the pump fiber
//   Win32Window and its window procedure
//   Window::create, cursor, device reset
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/win32/d2d_device.h"
#include "platform/win32/device_reset.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/window_internal.h"
#include "platform/window.h"

namespace platform {
namespace win32 {
namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameTimerMs = 16;

std::atomic<bool> gWindowSystem{false};
std::atomic<uint64_t> gDeviceResets{0};
bool gHandCursor = false;
void (*gCursorHook)(bool) = nullptr;

HCURSOR systemCursor(LPSTR id) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)); }
HCURSOR currentCursor() { return systemCursor(gHandCursor ? IDC_HAND : IDC_ARROW); }

// user32 and dwmapi functions newer than Windows 7, looked up at run time.
template <typename F>
F systemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

UINT dpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static auto getDpiForWindow = systemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    UINT dpi = getDpiForWindow && hwnd ? getDpiForWindow(hwnd) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY)) : 96;
        if (screen) ReleaseDC(nullptr, screen);
    }
    return dpi ? dpi : 96;
}

// The outer size of a window whose client area is `width` x `height`.
RECT outerRect(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static auto adjustForDpi = systemFunction<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (!(adjustForDpi && adjustForDpi(&r, style, FALSE, exStyle, dpi))) AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

// Dark caption where the desktop window manager offers it (Windows 10 1809 and later;
// attribute 19 on the builds before 20H1); the colours from Windows 11 on. Failures leave
// the system's caption, which is fine.
void darkTitleBar(HWND hwnd) {
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static auto setAttribute = systemFunction<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (!setAttribute) return;
    const BOOL on = TRUE;
    if (FAILED(setAttribute(hwnd, 20, &on, sizeof on))) setAttribute(hwnd, 19, &on, sizeof on);
    const COLORREF border = RGB(20, 23, 34), caption = RGB(11, 13, 20), text = RGB(237, 239, 247);
    setAttribute(hwnd, 34, &border, sizeof border);
    setAttribute(hwnd, 35, &caption, sizeof caption);
    setAttribute(hwnd, 36, &text, sizeof text);
}

// ---- The pump fiber (one per UI thread) ----

struct Pump {
    void* app = nullptr;    // the fiber the program's loop runs on
    void* fiber = nullptr;  // where messages are dispatched
    bool onPump = false;    // the pump fiber is the one running
    int insideMessage = 0;  // >0 while the pump fiber waits inside a window procedure
    bool failed = false;    // fibers unavailable: pump on the caller's stack
    bool quit = false;      // WM_QUIT came
};
thread_local Pump tPump;

void dispatchWaiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Nobody here posts it; whoever did wants the program to end, so the windows
            // hear it as a close request.
            tPump.quit = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void CALLBACK pumpMain(void*) {
    for (;;) {
        tPump.onPump = true;
        dispatchWaiting();
        tPump.onPump = false;
        SwitchToFiber(tPump.app);
    }
}

bool ensurePump() {
    Pump& p = tPump;
    if (p.fiber) return true;
    if (p.failed) return false;
    // A thread someone else made a fiber keeps the plain pump: its fiber is not ours to use.
    p.app = IsThreadAFiber() ? nullptr : ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH);
    if (p.app) p.fiber = CreateFiberEx(64 * 1024, 1024 * 1024, FIBER_FLAG_FLOAT_SWITCH, pumpMain, nullptr);
    if (!p.fiber) p.failed = true;
    return p.fiber != nullptr;
}

// From inside a window procedure: lets the program's loop run now; returns when it pumps
// again. Nothing happens when the procedure was not called by the pump.
void yieldToApp() {
    if (!tPump.onPump) return;
    tPump.onPump = false;
    ++tPump.insideMessage;
    SwitchToFiber(tPump.app);
    --tPump.insideMessage;
    tPump.onPump = true;
}

} // namespace

bool windowSystemStarted() { return gWindowSystem.load(); }
uint64_t renderDeviceResetCount() { return gDeviceResets.load(); }
void markWindowSystemStarted() { gWindowSystem.store(true); }

// ---- The window ----

class Win32Window final : public Window {
public:
    static std::unique_ptr<Win32Window> open(const std::wstring& title, int width, int height, std::string& error);
    ~Win32Window() override {
        if (hwnd_) {
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
    }

    void pixelSize(uint32_t& w, uint32_t& h) const override {
        RECT r{};
        GetClientRect(hwnd_, &r);
        w = static_cast<uint32_t>(r.right > r.left ? r.right - r.left : 0);
        h = static_cast<uint32_t>(r.bottom > r.top ? r.bottom - r.top : 0);
    }

    void setSize(int w, int h) override {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
        const RECT r = outerRect(w, h, style, exStyle, dpiOf(hwnd_));
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    std::unique_ptr<DrawDeviceFactory> deviceFactory() override { return createWindowDeviceFactory(hwnd_); }

    bool pumpEvents(std::vector<InputEvent>* out) override {
        if (tPump.onPump || !ensurePump()) dispatchWaiting();
        else SwitchToFiber(tPump.fiber);
        if (tPump.quit && !closed_) {
            closed_ = true;
            InputEvent quit;
            quit.kind = InputKind::Quit;
            quit.sessionEnds = true;
            pending_.push_back(quit);
        }
        if (out) out->insert(out->end(), pending_.begin(), pending_.end());
        pending_.clear();
        return !closed_;
    }

    bool waitForEvent(int timeoutMs) override {
        // The system's own loop (sizing, the system menu) paces itself; it must not be kept
        // waiting here.
        if (!pending_.empty() || tPump.insideMessage > 0) return true;
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        return MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
    }

    void* nativeHandle() const override { return hwnd_; }

    void setMinimumTrackSize(int w, int h) {
        minTrackWidth_ = w;
        minTrackHeight_ = h;
    }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    MessageTranslator translator_;
    std::vector<InputEvent> pending_;
    bool closed_ = false;
    bool trackingLeave_ = false;
    int modalLoops_ = 0;  // the system's size/move or menu loop runs inside a message
    int minTrackWidth_ = 0, minTrackHeight_ = 0;
};

LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = hwnd_;
    translator_.translate(message, wParam, lParam, currentModifiers(), pending_);
    switch (message) {
    case WM_CREATE:
        darkTitleBar(hwnd);
        return 0;
    case WM_DESTROY:
        // Only a window someone else destroys gets here (ours lets go of the procedure
        // first); for the program that is the end as well.
        KillTimer(hwnd, kFrameTimer);
        if (!closed_) {
            InputEvent quit;
            quit.kind = InputKind::Quit;
            pending_.push_back(quit);
        }
        closed_ = true;
        return 0;
    case WM_CLOSE:
        // The program closes in order and then destroys the window itself.
        closed_ = true;
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) {
            // The session may end as soon as this returns: the program's loop gets the Quit
            // now and closes in order (it never comes back here when it ends the process).
            closed_ = true;
            yieldToApp();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every frame paints the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(currentCursor());
            return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (minTrackWidth_ > 0) info->ptMinTrackSize.x = minTrackWidth_;
        if (minTrackHeight_ > 0) info->ptMinTrackSize.y = minTrackHeight_;
        return 0;
    }
    case WM_DPICHANGED: {
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        // The frame timer runs only inside the system's loops: outside them it would wake
        // the program's idle wait 60 times a second for nothing.
        if (modalLoops_++ == 0) SetTimer(hwnd, kFrameTimer, kFrameTimerMs, nullptr);
        return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        if (modalLoops_ > 0 && --modalLoops_ == 0) KillTimer(hwnd, kFrameTimer);
        return 0;
    case WM_SIZE:
        // During a live resize the frame follows the new size at once.
        if (modalLoops_ > 0) yieldToApp();
        return 0;
    case WM_TIMER:
        // The 16 ms timer: inside the system's loops the program's frames go on from here.
        if (wParam == kFrameTimer && modalLoops_ > 0) yieldToApp();
        return 0;
    case WM_MOUSEMOVE:
        if (!trackingLeave_) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
            trackingLeave_ = TrackMouseEvent(&track) != FALSE;
        }
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_ACTIVATE:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_CHAR:
        return 0;
    default:
        break;
    }
    // System keys (Alt combinations, F10) and everything else keep the system's handling.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::unique_ptr<Win32Window> Win32Window::open(const std::wstring& title, int width, int height, std::string& error) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    static const ATOM klass = [instance] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &Win32Window::windowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hIconSm = wc.hIcon;
        wc.hCursor = systemCursor(IDC_ARROW);
        wc.hbrBackground = CreateSolidBrush(RGB(7, 8, 13));
        wc.lpszClassName = kWindowClassName;
        return RegisterClassExW(&wc);
    }();
    if (!klass) {
        error = "RegisterClassExW gagal (" + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    markWindowSystemStarted();

    // Centred in the primary monitor's work area (the screen when that is unknown). The
    // sizes given are the client area's; the frame (caption, borders) comes on top, so the
    // client shrinks until the whole window fits the work area.
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left)
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT outer = outerRect(width, height, style, 0, dpiOf(nullptr));
    {
        const int extraW = (outer.right - outer.left) - (work.right - work.left);
        const int extraH = (outer.bottom - outer.top) - (work.bottom - work.top);
        if (extraW > 0) width = width - extraW > 1 ? width - extraW : 1;
        if (extraH > 0) height = height - extraH > 1 ? height - extraH : 1;
        if (extraW > 0 || extraH > 0) outer = outerRect(width, height, style, 0, dpiOf(nullptr));
    }
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    const int x = work.left + ((work.right - work.left) - ow) / 2;
    const int y = work.top + ((work.bottom - work.top) - oh) / 2;

    std::unique_ptr<Win32Window> window(new Win32Window());
    HWND hwnd = CreateWindowExW(0, kWindowClassName, title.c_str(), style, x, y, ow, oh, nullptr, nullptr,
                                instance, window.get());
    if (!hwnd) {
        error = "CreateWindowExW gagal (" + std::to_string(GetLastError()) + ")";
        window->hwnd_ = nullptr;
        return nullptr;
    }
    // A per-monitor aware process learns the window's own scale only now.
    if (dpiOf(hwnd) != dpiOf(nullptr)) window->setSize(width, height);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return window;
}

Win32Window* windowFromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void setMinimumTrackSize(HWND hwnd, int width, int height) {
    if (Win32Window* w = windowFromHandle(hwnd)) w->setMinimumTrackSize(width, height);
}

} // namespace win32

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, std::string& error) {
    const std::wstring wideTitle = win32::widePath(title);
    return win32::Win32Window::open(wideTitle, width, height, error);
}

void setSystemCursorHook(void (*hook)(bool)) { win32::gCursorHook = hook; }

void setSystemCursor(bool hand) {
    if (win32::gCursorHook) {
        win32::gCursorHook(hand);
        return;
    }
    if (!win32::windowSystemStarted()) return;
    win32::gHandCursor = hand;
    // Over the window the new shape shows at once; elsewhere WM_SETCURSOR picks it up.
    POINT at{};
    if (GetCursorPos(&at)) {
        HWND under = WindowFromPoint(at);
        if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) SetCursor(win32::currentCursor());
    }
}

void announceRenderDeviceReset() { win32::gDeviceResets.fetch_add(1); }

} // namespace platform
