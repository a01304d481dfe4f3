// The Windows Imaging Component factory shared by the picture codec and the offscreen
// Direct2D device, and the COM set-up it needs on the calling thread.
#pragma once
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

namespace platform::win32 {

// Makes sure COM is set up on this thread (single-threaded apartment, as a window thread
// wants it; a thread already in another apartment keeps it). Kept until the thread ends.
bool ensureComOnThisThread();

// A new reference to the imaging factory, or null when COM or the component is missing.
Microsoft::WRL::ComPtr<IWICImagingFactory> wicFactory();

} // namespace platform::win32
