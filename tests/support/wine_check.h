// Whether the Windows build runs under Wine, which lacks a few behaviours of real Windows;
// a test that depends on one says so in its skip. Always false on other systems.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

inline bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
