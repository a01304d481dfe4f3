// Small text helpers of the assistant's chat: trimming typed text, the clock shown on a
// bubble, the local time stamp of a log entry and the random identifiers of replies and
// conversations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"

// Unicode white space (the ASCII controls \t..\r, blanks, no-break and ideographic spaces,
// line and paragraph separators) removed from both ends. Fixed, so a typed command reads the
// same whatever the process locale is.
std::wstring trimWString(const std::wstring& text);
bool isWideSpace(wchar_t c);

// "HH.MM" of the local clock, or of a given time.
std::wstring formatClockDot();
std::wstring formatClockDot(const platform::LocalTime& t);
// "YYYY-MM-DD HH:MM:SS"
std::string formatLocalStamp(const platform::LocalTime& t);

// `bytes` bytes from the system's strong random source as lowercase hexadecimal, high digit
// first. Should the source fail, the fallback sequence still gives 2 × `bytes` digits.
std::string randomHex(size_t bytes);
// The fallback: b = `seed`, then b × 45 + 1 (mod 256) for each next byte.
std::string fallbackRandomHex(size_t bytes, uint8_t seed);
