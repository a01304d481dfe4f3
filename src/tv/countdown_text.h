// The clock face of a rental timer: "MM:SS" below an hour, "H:MM:SS" from an hour on.
#pragma once
#include <string>

// A negative value counts as 0. 59 gives "00:59", 3600 gives "1:00:00".
std::wstring formatCountdown(int seconds);
