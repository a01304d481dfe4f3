// Stand-ins for pieces that other parts of the Windows layer and the shared platform code
// provide, each built only while its real file is not in the tree (see windows_tests.cmake).
#include <cstdio>

#include "platform/crash_handler.h"
#include "platform/input.h"
#include "platform/win32/d2d_device.h"

namespace platform {

#ifdef RILO_STUB_WINDOW_DEVICES
namespace win32 {
std::unique_ptr<DrawDeviceFactory> createWindowDeviceFactory(HWND) { return nullptr; }
} // namespace win32
#endif

#ifdef RILO_STUB_SYSTEM_KEY
bool InputEvent::isSystemKey() const { return alt || virtualKey == vk::F10; }
#endif

#ifdef RILO_STUB_CRASH_LINE
size_t formatCrashLine(char* buf, size_t cap, unsigned long code, const void* address) {
    int n = std::snprintf(buf, cap, "CRASH kode=0x%08lX alamat=%p", code, address);
    return n < 0 ? 0 : static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap - 1;
}
#endif

} // namespace platform
