// The programs running on this machine, by name, and this process's own memory.
#pragma once
#include <string>
#include <vector>

namespace platform {

// For every process that can be seen: the file name of its program as started (the last
// part of the first command-line word, '/' or '\' separated), then its short kernel name
// when that differs. Lowest process id first. Empty when the list cannot be read.
std::vector<std::string> runningProcessNames();

// The memory this process holds in RAM (its resident set), in KiB; -1 when unknown.
long residentKilobytes();

} // namespace platform
