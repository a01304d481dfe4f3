// A small program the Windows program-file tests start:
//   probe write <file> [args...]     writes the arguments it was given (argv[0] first), one
//                                    per line, UTF-8, then ends
//   probe restart <program> [args]   restartProgram(program, args); 99 when that returned
//   probe sleep                      waits a minute (a program whose file is running)
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/program_file.h"
#include "platform/win32/wide_path.h"

using platform::win32::utf8Path;
using platform::win32::widePath;

int main() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return 2;
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(utf8Path(wide[i]));
    LocalFree(wide);
    if (args.size() >= 3 && args[1] == "write") {
        std::string text;
        for (const std::string& a : args) text += a + "\n";
        // Written aside and renamed, so a reader never sees half of it.
        const std::wstring target = widePath(args[2]), tmp = target + L".part";
        HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 3;
        DWORD written = 0;
        const bool ok = WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
        CloseHandle(h);
        return ok && MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
    }
    if (args.size() >= 3 && args[1] == "restart") {
        platform::restartProgram(args[2], std::vector<std::string>(args.begin() + 3, args.end()));
        return 99;
    }
    if (args.size() >= 2 && args[1] == "sleep") {
        Sleep(60000);
        return 0;
    }
    return 1;
}
