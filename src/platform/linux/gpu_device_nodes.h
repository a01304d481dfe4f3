// The device nodes a GPU driver makes, looked for before any GL driver is loaded.
#pragma once
#include <string>

namespace platform {

// True when the machine has a GPU device node (/dev/dri/renderD*, /dev/dri/card*,
// /dev/nvidiactl); without one every GL driver is a software rasteriser.
bool gpuDevicePresent(const std::string& devDir = "/dev");

} // namespace platform
