// The test hook platform::announceRenderDeviceReset() (window.h) on Windows: a count the
// Direct2D window devices compare with the one they saw at their last present, to fail the
// next present as a lost device would.
#pragma once
#include <cstdint>

namespace platform::win32 {

// How often announceRenderDeviceReset() was called in this process.
uint64_t renderDeviceResetCount();

} // namespace platform::win32
