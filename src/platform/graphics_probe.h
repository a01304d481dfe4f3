// What the graphics stack offers, for choosing between hardware and software rendering.
#pragma once
#include <string>

namespace platform {

struct AcceleratedRendererInfo {
    bool available = false;    // an accelerated renderer could be made
    std::string rendererName;  // the toolkit's renderer name, e.g. "opengl"
    std::string glRenderer;    // the GL implementation's renderer string, when GL is used
};

// Whether the system can draw on a graphics card, and through what. Linux: without a GPU
// device node nothing is available and no GL driver is loaded (a software GL stack costs
// about 250 ms and 65 MB that stay mapped); otherwise a hidden 1x1 window with an
// accelerated renderer gives its names. Windows: a hardware DXGI adapter and a Direct3D 11
// device made on it. Nothing is available without a display or an accelerated driver.
AcceleratedRendererInfo probeAcceleratedRenderer();

// True when this desktop is shown to someone far away: a Remote Desktop session on Windows;
// an SSH, xrdp or VNC session on Linux.
bool remoteSessionActive();

} // namespace platform
