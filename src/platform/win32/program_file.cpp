// The running program's file on Windows.
//
// Index:
//   - own path (GetModuleFileNameW, any length)
//   - the private staging folder: a real folder (no junction or other reparse point) with
//     a protected access list that names only this user
//   - what runs here: a PE32+ executable image for AMD64; its Authenticode signature
//   - replacement: a running .exe cannot be overwritten but can be renamed, so the new
//     bytes go beside it, the running file steps aside and the new one moves in; a failing
//     step puts the old file back
//   - restart: CreateProcessW with a quoted command line (no shell), then this process ends
#include "platform/program_file.h"

#include <windows.h>
// The security and trust headers need windows.h first.
#include <aclapi.h>
#include <sddl.h>
#include <softpub.h>
#include <wintrust.h>

#include <atomic>
#include <cstdint>

#include "platform/win32/command_line.h"
#include "platform/win32/program_file_steps.h"
#include "platform/win32/win_handle.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

std::atomic<int> g_failStep{0};

bool stepRefused(int step) {
    if (g_failStep.load() != step) return false;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

uint32_t le16(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// The user this process runs as, in SDDL form ("S-1-5-21-..."); empty when unknown.
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    win32::OwnedHandle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::string buffer(size, '\0');
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

// Full access for this user alone, inherited by what is made inside; nothing inherited
// from the parent (the profile's list may let administrators or backup operators in).
bool restrictToUser(const std::wstring& folder) {
    const std::wstring sid = currentUserSid();
    if (sid.empty()) return false;
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    bool ok = GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present;
    // Changing the list needs the right to do so: only the owner (or one it allowed) has it.
    if (ok)
        ok = SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(sd);
    return ok;
}

bool isRealFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool makeFolders(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    DWORD e = GetLastError();
    if (e == ERROR_ALREADY_EXISTS) return true;
    if (e != ERROR_PATH_NOT_FOUND) return false;
    const size_t cut = path.find_last_of(L"/\\");
    if (cut == std::wstring::npos || cut == 0 || path[cut - 1] == L':') return false;
    if (!makeFolders(path.substr(0, cut))) return false;
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Writes `bytes` to a fresh file and puts them on the disk; the file is removed on failure.
bool writeFlushed(const std::wstring& path, const std::string& bytes) {
    DeleteFileW(path.c_str());
    win32::OwnedHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!h.valid()) return false;
    bool ok = !stepRefused(1) && win32::writeAllTo(h.get(), bytes.data(), bytes.size()) &&
              FlushFileBuffers(h.get());
    if (!h.close()) ok = false;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

// The old file's access list on the new one, so the replacement is reachable by whoever
// could run the old program. A file system without lists (FAT) has nothing to carry over.
bool copyAccessList(const std::wstring& from, const std::wstring& to) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &sd) != ERROR_SUCCESS)
        return true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                       ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const bool ok = SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr,
                                          dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(sd);
    return ok;
}

// A name beside `path` for the running program to step aside to: "name.old", or when an
// earlier one is still in use (its program still runs), "name.old.1" and so on.
std::wstring asideName(const std::wstring& path) {
    for (int i = 0; i < 10; ++i) {
        std::wstring name = path + L".old";
        if (i > 0) name += L"." + std::to_wstring(i);
        if (DeleteFileW(name.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return name;
    }
    return {};
}

} // namespace

namespace win32 {

void failProgramReplaceStepForTests(int step) { g_failStep.store(step); }

std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out.push_back(L'"');
    return out;
}

std::wstring buildCommandLine(const std::vector<std::wstring>& args) {
    std::wstring line;
    for (const std::wstring& a : args) {
        if (!line.empty()) line.push_back(L' ');
        line += quoteArgument(a);
    }
    return line;
}

} // namespace win32

std::string ownProgramPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return win32::utf8Path(buffer);
        }
        if (buffer.size() >= 32768) return {};  // longer than any path Windows allows
        buffer.resize(buffer.size() * 2);
    }
}

bool makePrivateDir(const std::string& path) {
    std::wstring wide = win32::widePath(path);
    while (wide.size() > 1 && (wide.back() == L'/' || wide.back() == L'\\')) wide.pop_back();
    if (wide.empty() || !makeFolders(wide)) return false;
    // A junction or link would send the staged program somewhere else.
    if (!isRealFolder(wide)) return false;
    return restrictToUser(wide);
}

bool isNativeProgram(const std::string& b) {
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return false;
    const uint32_t pe = le32(b, 0x3C);
    // Signature (4), file header (20), then at least the optional header's magic.
    if (pe < 64 || uint64_t(pe) + 24 + 2 > b.size()) return false;
    if (b.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
    const uint32_t machine = le16(b, pe + 4);
    const uint32_t optionalSize = le16(b, pe + 20);
    const uint32_t characteristics = le16(b, pe + 22);
    const uint32_t magic = le16(b, pe + 24);
    constexpr uint32_t kAmd64 = 0x8664, kPe32Plus = 0x20B, kExecutable = 0x0002, kDll = 0x2000;
    return machine == kAmd64 && optionalSize >= 2 && magic == kPe32Plus && (characteristics & kExecutable) &&
           !(characteristics & kDll);
}

const char* nativeProgramKind() { return "Windows 64-bit (x64)"; }

const char* systemName() { return "Windows"; }

const char* updatePlatform() { return "windows-x86_64"; }

bool programSignatureValid(const std::string& path) {
    const std::wstring wide = win32::widePath(path);
    if (wide.empty()) return false;
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return verdict == 0;
}

bool replaceProgramFile(const std::string& path, const std::string& bytes) {
    const std::wstring target = win32::widePath(path);
    if (target.empty()) return false;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    const std::wstring fresh = target + L".new";
    const std::wstring aside = asideName(target);
    if (aside.empty()) return false;
    if (!writeFlushed(fresh, bytes)) return false;
    if (!copyAccessList(target, fresh)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    // The running program steps aside; the path is briefly free, then names the new file.
    if (stepRefused(2) || !MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    if (stepRefused(3) || !MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD why = GetLastError();
        MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        DeleteFileW(fresh.c_str());
        SetLastError(why);
        return false;
    }
    // Gone now unless the old program still runs; the next update removes it then.
    DeleteFileW(aside.c_str());
    return true;
}

bool restartProgram(const std::string& path, const std::vector<std::string>& args) {
    const std::wstring program = win32::widePath(path);
    if (program.empty()) return false;
    std::vector<std::wstring> wideArgs;
    if (args.empty()) wideArgs.push_back(program);
    for (const std::string& a : args) wideArgs.push_back(win32::widePath(a));
    std::wstring line = win32::buildCommandLine(wideArgs);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The program is named on its own, so nothing on the line is looked up or run by a shell.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    ExitProcess(0);
}

} // namespace platform
