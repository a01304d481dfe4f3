// Text conversion between wide strings (the interface's text) and UTF-8 (JSON, HTTP, files,
// the log). A wide string holds one code point per wchar_t on Linux and UTF-16 units on
// Windows; both directions replace invalid input with U+FFFD and never fail.
#pragma once
#include <string>

std::string toUtf8(const std::wstring& w);
std::wstring toWide(const std::string& s);
// ASCII letters only; every other character stays as it is.
std::wstring toLowerW(const std::wstring& w);
