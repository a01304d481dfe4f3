// The main window's shell services on SDL2 (X11). The window itself and its drawing
// devices come from sdl_window.cpp; this file adds placement, full screen, events and the
// message box on the same SDL_Window.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/shell_window.h"

namespace platform {
namespace {

SDL_Window* sdl(Window& w) { return static_cast<SDL_Window*>(w.nativeHandle()); }

} // namespace

// x11_window_id.cpp (kept apart: the X11 headers it needs define names our own headers use).
uint64_t x11WindowId(SDL_Window* window);

namespace {

// A scale from text: a finite number in 0.5..4, else 0.
float parseScale(const char* text) {
    if (!text || !*text) return 0;
    float v = 0;
    auto [ptr, ec] = std::from_chars(text, text + std::strlen(text), v);
    if (ec != std::errc() || *ptr != '\0' || !(v >= 0.5f && v <= 4.0f)) return 0;
    return v;
}

} // namespace

bool startWindowSystem(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Window titles and typed text travel as UTF-8 whatever the user's locale says; only
    // the character type is set, so numbers stay in the "C" form everywhere.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Plain shared-memory presents; the hint must be set before the video system starts.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Keyboard focus must follow the window manager, and a click that activates the window
    // still counts as a click, as on the desktop the program was designed for.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The process's own SIGTERM/SIGHUP handling (input.h) stays in charge.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool desktopWorkArea(int& x, int& y, int& width, int& height) {
    SDL_Rect r{};
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    }
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

float displayScale() {
    if (float v = parseScale(std::getenv("RILO_SCALE")); v > 0) return v;
    // SDL puts the X resource Xft.dpi, when the desktop sets one, into both the horizontal
    // and the vertical figure; figures from the monitor's physical size (often wrong on X11)
    // are rarely whole and equal, so only such a pair is taken.
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0) {
        bool fromXft = hdpi == vdpi && hdpi == static_cast<float>(static_cast<int>(hdpi));
        if (fromXft && hdpi >= 48 && hdpi <= 384) return hdpi / 96.0f;
    }
    return 1.0f;
}

bool showErrorMessage(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

AppWindow::AppWindow(std::unique_ptr<Window> window) : window_(std::move(window)) {}
AppWindow::~AppWindow() = default;

std::unique_ptr<AppWindow> AppWindow::open(const std::string& title, int width, int height, int minWidth,
                                           int minHeight, std::string& error) {
    if (!startWindowSystem(error)) return nullptr;
    auto window = Window::create(title, width, height, error);
    if (!window) return nullptr;
    SDL_Window* w = sdl(*window);
    int ax = 0, ay = 0, aw = 0, ah = 0;
    if (desktopWorkArea(ax, ay, aw, ah) && aw > 0 && ah > 0) {
        // The sizes given are the client area's; the window manager adds its frame (title bar,
        // borders) around it. The frame is known once the manager has taken the window, so
        // it is waited for briefly; then the client shrinks until the whole frame fits the
        // work area, and the frame is centred in it.
        int top = 0, left = 0, bottom = 0, right = 0;
        for (int i = 0; i < 25; ++i) {
            SDL_PumpEvents();
            if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) break;
            top = left = bottom = right = 0;
            SDL_Delay(10);
        }
        const int fitWidth = std::max(1, std::min(width, aw - left - right));
        const int fitHeight = std::max(1, std::min(height, ah - top - bottom));
        minWidth = std::min(minWidth, fitWidth);
        minHeight = std::min(minHeight, fitHeight);
        if (fitWidth != width || fitHeight != height) SDL_SetWindowSize(w, fitWidth, fitHeight);
        const int outerWidth = fitWidth + left + right;
        const int outerHeight = fitHeight + top + bottom;
        SDL_SetWindowPosition(w, ax + left + (aw - outerWidth) / 2, ay + top + (ah - outerHeight) / 2);
    }
    SDL_SetWindowMinimumSize(w, minWidth, minHeight);
    SDL_StartTextInput();
    return std::unique_ptr<AppWindow>(new AppWindow(std::move(window)));
}

void AppWindow::poll(std::vector<InputEvent>& out) { window_->pumpEvents(&out); }

uint64_t AppWindow::dialogOwnerId() { return x11WindowId(sdl(*window_)); }

void AppWindow::pollBeneathDialog(std::vector<InputEvent>& out) { window_->pumpEvents(&out); }

bool AppWindow::waitForEvents(int timeoutMs) {
    // SDL waits on the display connection itself (no polling) and leaves the event queued.
    return window_->waitForEvent(timeoutMs < 0 ? 1 << 30 : timeoutMs);
}

void AppWindow::wait(int timeoutMs, std::vector<InputEvent>& out) {
    window_->waitForEvent(timeoutMs < 0 ? 1 << 30 : timeoutMs);
    window_->pumpEvents(&out);
}

bool AppWindow::placement(WindowPlacement& out) {
    SDL_Window* w = sdl(*window_);
    Uint32 flags = SDL_GetWindowFlags(w);
    if (flags & SDL_WINDOW_FULLSCREEN) return false;
    SDL_GetWindowPosition(w, &out.x, &out.y);
    SDL_GetWindowSize(w, &out.width, &out.height);
    out.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    return out.width > 0 && out.height > 0;
}

bool AppWindow::restorePlacement(const WindowPlacement& p) {
    SDL_Window* w = sdl(*window_);
    if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
    if (p.maximized) {
        SDL_MaximizeWindow(w);
        return true;
    }
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(w);
    SDL_SetWindowSize(w, p.width, p.height);
    SDL_SetWindowPosition(w, p.x, p.y);
    return true;
}

bool AppWindow::enterFullscreen() {
    return SDL_SetWindowFullscreen(sdl(*window_), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool AppWindow::fullscreen() { return (SDL_GetWindowFlags(sdl(*window_)) & SDL_WINDOW_FULLSCREEN) != 0; }

void AppWindow::bringForward() {
    SDL_Window* w = sdl(*window_);
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
}

void AppWindow::pixelSize(int& width, int& height) {
    SDL_GetWindowSizeInPixels(sdl(*window_), &width, &height);
}

bool AppWindow::minimized() { return (SDL_GetWindowFlags(sdl(*window_)) & SDL_WINDOW_MINIMIZED) != 0; }

} // namespace platform
