// Web addresses and the program's own files handed to their default handler through
// ShellExecuteW. Only http(s) addresses without blanks or control characters, and absolute
// paths of existing regular files of a document type, are ever passed: nothing here runs a
// program.
#include "platform/open_url.h"

#include <windows.h>

#include <shellapi.h>

#include <mutex>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

std::mutex gOpenerMutex;
std::string* opener() {
    static auto* program = new std::string();  // "" = the shell's default handler
    return program;
}

// A file the shell would run rather than show. The program only ever opens documents it
// wrote (a PDF, a page to print); opening one of these would start whatever it contains.
bool runsAsProgram(const std::wstring& path) {
    static const wchar_t* const kRunnable[] = {
        L".exe", L".com", L".bat", L".cmd", L".scr", L".pif", L".lnk", L".url", L".msi", L".msp", L".cpl",
        L".ps1", L".psm1", L".vbs", L".vbe", L".js", L".jse", L".wsf", L".wsh", L".hta", L".jar", L".reg",
        L".inf", L".application", L".appref-ms", L".library-ms", L".settingcontent-ms", L".scf", L".msc"};
    // Trailing dots and blanks are dropped by the file system, so "a.exe." is "a.exe".
    std::wstring name = path;
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    const size_t slash = name.find_last_of(L"\\/");
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    std::wstring ext = name.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    for (const wchar_t* runnable : kRunnable)
        if (ext == runnable) return true;
    return false;
}

bool launch(const std::wstring& target) {
    std::string program;
    {
        std::lock_guard<std::mutex> lock(gOpenerMutex);
        program = *opener();
    }
    if (program.empty()) {
        // Above 32 is success; the handler runs on without us.
        const auto rc = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return rc > 32;
    }
    // Tests: the recording program gets the target as its one argument, quoted.
    std::wstring line = L"\"" + win32::widePath(program) + L"\" \"" + target + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

} // namespace

bool openUrl(const std::string& url) {
    // A quote would end the argument early in the command line the handler gets.
    if (!isOpenableWebUrl(url) || url.find('"') != std::string::npos) return false;
    const std::wstring wide = win32::widePath(url);
    return !wide.empty() && launch(wide);
}

bool openFile(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == '"') return false;
    const std::wstring wide = win32::widePath(path);
    // Absolute: a drive letter and a separator, or a UNC/extended path.
    const bool absolute = wide.size() >= 3 && ((((wide[0] | 0x20) >= L'a' && (wide[0] | 0x20) <= L'z') &&
                                                wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/')) ||
                                               (wide[0] == L'\\' && wide[1] == L'\\'));
    if (!absolute || runsAsProgram(wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    return launch(wide);
}

void setOpenerForTests(const std::string& program) {
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    *opener() = program;
}

} // namespace platform
