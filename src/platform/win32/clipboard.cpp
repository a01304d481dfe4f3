// The desktop clipboard on Windows as UTF-8 (CF_UNICODETEXT underneath).
#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// Another program may hold the clipboard for a moment; try a few times.
bool openClipboard() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

} // namespace

bool getClipboardText(std::string& utf8) {
    utf8.clear();
    if (!openClipboard()) return false;
    bool ok = true;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t bytes = GlobalSize(data);
            size_t n = 0;
            while (n * sizeof(wchar_t) < bytes && text[n]) ++n;
            utf8 = win32::utf8Path(std::wstring(text, n));
            GlobalUnlock(data);
        } else {
            ok = false;
        }
    }
    CloseClipboard();
    return ok;
}

bool setClipboardText(const std::string& utf8) {
    const std::wstring wide = win32::widePath(utf8);
    if (wide.empty() && !utf8.empty()) return false;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!data) return false;
    auto* target = static_cast<wchar_t*>(GlobalLock(data));
    if (!target) {
        GlobalFree(data);
        return false;
    }
    std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    if (!openClipboard()) {
        GlobalFree(data);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    CloseClipboard();
    if (!ok) GlobalFree(data);  // the clipboard owns it only when the call succeeded
    return ok;
}

} // namespace platform
