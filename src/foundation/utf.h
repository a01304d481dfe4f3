// Text conversion between wide strings (the interface's text) and UTF-8 (JSON, HTTP, files,
// the log). A wide string holds one code point per wchar_t on Linux and UTF-16 units on
// Windows; both directions replace invalid input with U+FFFD and never fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string toUtf8(const std::wstring& w);
std::wstring toWide(std::string_view s);
inline std::wstring toWide(const std::string& s) { return toWide(std::string_view(s)); }
inline std::wstring toWide(const char* s) { return toWide(s ? std::string_view(s) : std::string_view()); }
// ASCII letters only; every other character stays as it is.
std::wstring toLowerW(const std::wstring& w);
// The character that starts at s[i] (i < s.size()), moving i past it. An ill-formed sequence
// gives U+FFFD and is skipped as one maximal part, so one bad byte costs one U+FFFD and the
// text after it survives.
uint32_t decodeUtf8(std::string_view s, size_t& i);
