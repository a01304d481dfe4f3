// Choosing a GDI face from a list of families.
#include "platform/win32/gdi_font_choice.h"

#include <vector>

#include "platform/win32/wide_path.h"

namespace platform::win32 {
namespace {

// Strips blanks and quotes from both ends but keeps inner spaces: ' "Segoe UI"' gives Segoe UI.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\"'");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t\"'");
    return s.substr(first, last - first + 1);
}

int CALLBACK foundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 ends the enumeration.
    return 0;  // one is enough
}

bool installed(HDC dc, const std::wstring& face) {
    // LF_FACESIZE includes the terminator, so the longest name has 31 characters; the zeroed query
    // supplies the terminator that copy() does not write.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    // Matches a face whatever its character sets; the zero left by the initializer would mean ANSI
    // only.
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    EnumFontFamiliesExW(dc, &query, foundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

} // namespace

// Expands the list into candidates in order, then takes the first installed one: "Foo, mono" tries
// Foo, Consolas, Courier New, Lucida Console.
FontChoice chooseFontFace(HDC dc, const std::string& families) {
    FontChoice choice;
    std::vector<std::wstring> candidates;
    size_t start = 0;
    for (;;) {
        const size_t comma = families.find(',', start);
        const std::string name = trimmed(families.substr(start, comma == std::string::npos ? comma : comma - start));
        if (name == "monospace" || name == "mono") {
            // Set even when an earlier named family is the one chosen.
            choice.fixedPitch = true;
            for (const wchar_t* face : {L"Consolas", L"Courier New", L"Lucida Console"}) candidates.push_back(face);
        } else if (name == "sans-serif" || name == "sans") {
            for (const wchar_t* face : {L"Segoe UI", L"Tahoma", L"Arial"}) candidates.push_back(face);
        } else if (name == "serif") {
            candidates.push_back(L"Times New Roman");
        } else if (!name.empty()) {
            candidates.push_back(widePath(name));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (const std::wstring& face : candidates) {
        if (installed(dc, face)) {
            choice.face = face;
            return choice;
        }
    }
    // Nothing is installed: the first candidate is passed on for GDI to substitute, and face stays
    // empty if that name is too long.
    if (!candidates.empty() && candidates.front().size() < LF_FACESIZE) choice.face = candidates.front();
    return choice;
}

} // namespace platform::win32
