// Direct2D devices for the program's window; the Windows window code asks for them here.
#pragma once
#include <windows.h>

#include <memory>

#include "platform/draw_device.h"

namespace platform::win32 {

// Devices that draw into `window`'s client area: DeviceKind::Hardware is a Direct2D window
// render target on the graphics card, DeviceKind::Software the same drawn by the CPU.
// The client size is read from the window each time it is asked for.
std::unique_ptr<DrawDeviceFactory> createWindowDeviceFactory(HWND window);

} // namespace platform::win32
