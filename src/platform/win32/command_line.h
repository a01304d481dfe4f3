// A command line the C runtime (and CommandLineToArgvW) splits back into exactly the
// arguments it was built from: no shell ever reads it.
#pragma once
#include <string>
#include <vector>

namespace platform::win32 {

// One argument as it goes on the line: bare when it has no space, tab, line feed, vertical
// tab or quote and is not empty; otherwise quoted, with every quote escaped and the
// backslashes before a quote (or before the closing quote) doubled.
std::wstring quoteArgument(const std::wstring& arg);

// The arguments quoted and joined by single spaces.
std::wstring buildCommandLine(const std::vector<std::wstring>& args);

} // namespace platform::win32
