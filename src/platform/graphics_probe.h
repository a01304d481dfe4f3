// What the graphics stack offers, for choosing between hardware and software rendering.
#pragma once
#include <string>

namespace platform {

struct AcceleratedRendererInfo {
    bool available = false;    // an accelerated renderer could be made
    std::string rendererName;  // the toolkit's renderer name, e.g. "opengl"
    std::string glRenderer;    // the GL implementation's renderer string, when GL is used
};

// True when the machine has a GPU device node (/dev/dri/renderD*, /dev/dri/card*,
// /dev/nvidiactl); without one every GL driver is a software rasteriser.
bool gpuDevicePresent(const std::string& devDir = "/dev");

// Without a GPU device node: nothing available, and no GL driver is loaded (a software GL
// stack costs about 250 ms and 65 MB that stay mapped). Otherwise makes a hidden 1x1 window
// with an accelerated renderer, reads its names and closes both. Nothing is available when
// there is no display or no accelerated driver.
AcceleratedRendererInfo probeAcceleratedRenderer();

} // namespace platform
