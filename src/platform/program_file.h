// The running program's own file and what replacing it needs: where it lives, a private
// folder to stage a new copy in, what this system runs, the publisher's signature, putting
// the new file in place and starting it in place of this process. Paths are UTF-8.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Full path of the running program; empty when unknown.
std::string ownProgramPath();

// Makes `path` (and missing parents) a folder only this user can enter: an existing one
// must be a real folder (not a link) of this user and loses any access of others. False
// when that cannot be ensured.
bool makePrivateDir(const std::string& path);

// True when `bytes` is a program file this build's system runs: an x86-64 ELF program on
// Linux, a 64-bit (x64) PE program on Windows.
bool isNativeProgram(const std::string& bytes);
// The kind isNativeProgram accepts, for the user's message ("Linux 64-bit (x86-64)").
const char* nativeProgramKind();
// The name of the system this build runs on, as the shop sees it: "Linux" or "Windows".
const char* systemName();
// What the release check sends as "platform", so the service offers a program file this
// build can run: "linux-x86_64" or "windows-x86_64".
const char* updatePlatform();

// True when the file carries a publisher's signature the system trusts and that covers it
// whole. Linux programs carry none: always false there.
bool programSignatureValid(const std::string& path);

// Puts `bytes` where the program `path` is, so that the path names the whole old or the
// whole new program at every moment, even while the old one runs; the file keeps the old
// one's access rights. False (the old program still in place) when it cannot be done.
bool replaceProgramFile(const std::string& path, const std::string& bytes);

// Starts the program at `path` in place of this process, argv = `args` (args[0] is the
// name it sees; empty args give {path}); the environment is kept. Returns only on failure
// (false): on success this process is gone.
bool restartProgram(const std::string& path, const std::vector<std::string>& args);

} // namespace platform
