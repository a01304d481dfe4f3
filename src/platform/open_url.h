// Hands a web address or one of our own files to the desktop's default application.
#pragma once
#include <string>

namespace platform {

// Only "http://" and "https://" addresses (any letter case) without spaces or control
// characters. True when the opener was started; what it does next is not awaited.
bool openUrl(const std::string& url);

// An absolute path of an existing regular file (the program's own output: a PDF, a page to
// print). True when the opener was started.
bool openFile(const std::string& path);

// An absolute http(s) address with something after the scheme and no space or control
// character: the only kind of address the openers hand to the desktop.
bool isOpenableWebUrl(const std::string& url);

// Tests put a recording program in place of the desktop opener ("" restores the system's:
// xdg-open on Linux, the shell's default handler on Windows).
void setOpenerForTests(const std::string& program);

} // namespace platform
