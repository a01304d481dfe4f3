// The program's one top-level window and the system cursor. Deliberately small: it opens
// the window, reports its size, hands out the factory of its drawing devices and drains
// the system's events. Event mapping for the shell builds on top of it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/input.h"

namespace platform {

class Window {
public:
    virtual ~Window() = default;

    // Opens a resizable window of that client size (logical = pixel size on X11). The
    // window system is started on first use. nullptr with `error` set on failure.
    static std::unique_ptr<Window> create(const std::string& title, int width, int height, std::string& error);

    virtual void pixelSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void setSize(int width, int height) = 0;
    // Devices that draw into this window; the factory must not outlive the window.
    virtual std::unique_ptr<DrawDeviceFactory> deviceFactory() = 0;
    // Processes the pending system events, appending them in the program's terms to `out`
    // when given. Returns false once the user asked to close the window.
    virtual bool pumpEvents(std::vector<InputEvent>* out = nullptr) = 0;
    // Sleeps until an event is pending or `timeoutMs` passed; true when one is pending.
    virtual bool waitForEvent(int timeoutMs) = 0;
    // The underlying window system object, for the shell's event loop.
    virtual void* nativeHandle() const = 0;
};

// Shows the system hand cursor (true) or the arrow (false). Nothing happens before the
// window system is up.
void setSystemCursor(bool hand);
// Tests observe cursor changes here; nullptr restores the system cursor.
void setSystemCursorHook(void (*hook)(bool hand));
// Tests: announces a reset of the graphics device, as a driver update or a GPU hang
// would; hardware devices then fail their next present.
void announceRenderDeviceReset();

} // namespace platform
