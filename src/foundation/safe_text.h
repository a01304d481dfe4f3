// Text that came from outside (the cloud service, a plug on the LAN, a file) made fit to
// show in one line of the interface or to write into the log.
//
// A service can send anything in a `message` or a name: megabytes of text, line breaks,
// terminal escapes, bytes that are not UTF-8. Shown whole, such a text stalls every frame
// that lays it out; written whole into the log, a line break in it forges a log line of its
// own. Every place that shows or logs outside text passes it through here first.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Roughly what a banner or a toast can hold.
constexpr size_t kShownTextMaxChars = 200;
constexpr size_t kLogTextMaxChars = 2000;

// The text as one line of at most `maxChars` characters: line breaks and tabs become a
// single space, other control characters and the invisible direction overrides are
// removed, anything that is not valid Unicode becomes U+FFFD, and a longer text is cut and
// ends with "…". Costs O(maxChars) however long the input is.
std::wstring safeShownText(const std::wstring& text, size_t maxChars = kShownTextMaxChars);
// For a text drawn over several lines (release notes): the same, except that line breaks stay,
// each as one "\n".
std::wstring safeShownParagraphs(const std::wstring& text, size_t maxChars);
// The same from UTF-8 (invalid sequences become U+FFFD).
std::wstring safeShownText(std::string_view utf8, size_t maxChars = kShownTextMaxChars);

// The same rules for a log line, in and out as UTF-8, except that tabs stay.
std::string safeLogText(std::string_view utf8, size_t maxChars = kLogTextMaxChars);
