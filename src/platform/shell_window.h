// The program's main window as the shell drives it: opening it centred in the desktop's
// work area, draining and waiting for its events, kiosk full screen with the exact earlier
// placement restored, bringing it forward for a second start, and the last-resort message
// box. Drawing goes through the Window's device factory (platform/window.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace platform {

// Where a normal (not full-screen) window stands: client area position and size in
// screen pixels, and whether it is maximised (then the rectangle is the size it returns to).
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The window services the application object itself calls. Headless runs have none.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    virtual bool placement(WindowPlacement& out) = 0;
    // Back from full screen to exactly this placement, maximised or not.
    virtual bool restorePlacement(const WindowPlacement& p) = 0;
    // Fills the monitor the window is on, without decorations (the desktop's full-screen
    // mode, not a video mode change).
    virtual bool enterFullscreen() = 0;
    virtual bool fullscreen() = 0;
    // Shown restored, raised and given the focus.
    virtual void bringForward() = 0;
    // Sleeps up to `timeoutMs`, ending early as soon as an event (input above all) waits for
    // the window; the event stays queued for the next poll. True when one waits. Without a
    // queue to watch it just sleeps.
    virtual bool waitForEvents(int timeoutMs) {
        if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
};

class AppWindow : public ShellWindow {
public:
    // Opens the window `title` at `width` x `height` (already fitted to the work area by the
    // caller), centred in the work area, with a minimum size. nullptr and `error` on failure.
    static std::unique_ptr<AppWindow> open(const std::string& title, int width, int height, int minWidth,
                                           int minHeight, std::string& error);
    ~AppWindow() override;

    Window& window() { return *window_; }

    // Appends every event waiting now; never blocks.
    void poll(std::vector<InputEvent>& out);
    // Waits up to `timeoutMs` (negative: without limit) for one event and appends what it
    // stands for (often nothing); then drains the rest.
    void wait(int timeoutMs, std::vector<InputEvent>& out);
    // While a system file dialog is open: appends the events that reached the window
    // meanwhile without taking the dialog's own messages. On Linux the dialog is another
    // process and this drains the window like poll; on Windows the dialog's own loop
    // dispatches and the events wait for the next poll.
    void pollBeneathDialog(std::vector<InputEvent>& out);

    bool placement(WindowPlacement& out) override;
    bool restorePlacement(const WindowPlacement& p) override;
    bool enterFullscreen() override;
    bool fullscreen() override;
    void bringForward() override;
    bool waitForEvents(int timeoutMs) override;

    // The native id system dialogs are attached to (the X11 window id, the HWND); 0 when
    // unknown.
    uint64_t dialogOwnerId();
    // Current client size in device pixels.
    void pixelSize(int& width, int& height);
    bool minimized();

private:
    explicit AppWindow(std::unique_ptr<Window> window);
    std::unique_ptr<Window> window_;
};

// Starts the window system (idempotent). False with `error` when there is no display.
bool startWindowSystem(std::string& error);
// The desktop's usable area of the primary monitor (without panels); false when unknown.
bool desktopWorkArea(int& x, int& y, int& width, int& height);
// Logical-to-device scale: RILO_SCALE (0.5..4) when set, else the X resource Xft.dpi / 96,
// else 1.
float displayScale();
// A modal message box with one button; works without a window and without a renderer.
// False when not even that could be shown (no display).
bool showErrorMessage(const std::string& title, const std::string& text);

} // namespace platform
