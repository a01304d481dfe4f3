// The running program's own file and what replacing it needs: where it lives, its mode,
// a private folder to stage a new copy in, and starting a program in place of this process.
// Paths are UTF-8 byte strings.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Full path of the running program (the target of /proc/self/exe); empty when unknown.
std::string ownProgramPath();

// Permission bits (0..07777) of a regular file, or -1 when it is missing or not a regular file.
int regularFileMode(const std::string& path);

// Makes `path` (and missing parents) a folder only this user can enter: created with mode
// 0700; an existing one must be a real folder (not a link) owned by this user, and loses any
// group or other access. False when that cannot be ensured.
bool makePrivateDir(const std::string& path);

// Replaces this process with the program at `path`, argv = `args` (args[0] is the name it
// sees; empty args give {path}); the environment is kept. Returns only on failure (false).
bool execProgram(const std::string& path, const std::vector<std::string>& args);

} // namespace platform
