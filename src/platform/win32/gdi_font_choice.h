// The GDI face for a style's font families: a comma-separated list, best first, where the
// generic names (monospace, sans-serif, serif) stand for the usual Windows faces.
#pragma once
#include <windows.h>

#include <string>

namespace platform::win32 {

struct FontChoice {
    std::wstring face;        // the first family of the list that is installed
    bool fixedPitch = false;  // the list asks for a monospace face
};

// When none of the families is installed, `face` is the first one named and the pitch
// flag lets GDI pick a face of the right kind.
FontChoice chooseFontFace(HDC dc, const std::string& families);

} // namespace platform::win32
