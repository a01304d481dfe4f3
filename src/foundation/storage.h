// Data folder, the diagnostic log rilo.log, the remembered login session.bin,
// SHA-256 digests and the program-file signature check.
#pragma once
#include <string>
#include <vector>

std::wstring appDataDir();
std::wstring sessionFilePath();
// The same folder as a UTF-8 path, for the file functions of the platform layer.
std::string appDataDirUtf8();
// appDataDirUtf8() + "/" + name
std::string dataFilePath(const std::string& name);

// Appends "YYYY-MM-DD hh:mm:ss  " + text + CR LF to rilo.log. Never fails visibly.
// Safe to call from any thread; concurrent lines are neither lost nor interleaved.
void logLine(const std::string& text);
// The cashier's words for each data file a read skipped because something that is not a
// regular file (a FIFO, a folder, a device) stood at its path, each file once per run, oldest
// first; taken by the window's frame, which shows them. Any thread may add to them.
std::vector<std::wstring> takeSkippedFileMessages();
// For the crash handler: open/write/close only, no allocation, no locks, no localtime.
// Its time stamp is the UTC time computed by hand from the raw clock. Writes nothing until
// prepareSignalSafeLog or logLine has found the folder.
void logLineSignalSafe(const char* text);
// Remembers the log's path for logLineSignalSafe; the crash handler's installer calls it
// (logLine refreshes it too), so the handler never has to look the folder up itself.
void prepareSignalSafeLog();

// False when the login could not be remembered; `problem` then names what failed, in words
// for the cashier: the key of the protected store, or session.bin itself.
bool saveSession(const std::wstring& first, const std::wstring& second, std::wstring* problem = nullptr);
bool loadSession(std::wstring& first, std::wstring& second);
void deleteSession();

std::string sha256Hex(const std::string& data);
bool hasValidSignature(const wchar_t* path);
