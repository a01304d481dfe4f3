// The process list read from a proc folder of one's choosing (tests give a made-up one).
#pragma once
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> runningProcessNames(const std::string& procDir);

} // namespace platform
