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

// Whole characters in a wide string. Where wchar_t is 16 bits a character above U+FFFF is a
// surrogate pair, and a cut, a caret or a deletion must never fall between its two halves.
// Lengths the interface counts "in characters" still count wchar_t elements; these helpers
// only move a position off the middle of a pair.
inline bool isHighSurrogate(wchar_t c) { return static_cast<uint32_t>(c) >= 0xD800 && static_cast<uint32_t>(c) <= 0xDBFF; }
inline bool isLowSurrogate(wchar_t c) { return static_cast<uint32_t>(c) >= 0xDC00 && static_cast<uint32_t>(c) <= 0xDFFF; }
// Appends one code point: two units where wchar_t is 16 bits and cp is above U+FFFF.
void appendCodePoint(std::wstring& out, char32_t cp);
// n clamped to the text and moved back when it would split a pair.
size_t wholeCharCut(std::wstring_view s, size_t n);
// The start of the character after / before position i (clamped to 0..size).
size_t nextCharStart(std::wstring_view s, size_t i);
size_t prevCharStart(std::wstring_view s, size_t i);
// At most n elements from the start, never ending inside a pair.
std::wstring firstUnits(const std::wstring& s, size_t n);
// The first whole character (an avatar's initial); empty for an empty text.
std::wstring firstChar(const std::wstring& s);
