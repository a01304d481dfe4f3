// Standard Base64 (RFC 4648: "+" and "/", "=" padding, no line breaks), the form the cloud
// service takes pictures and files in.
#pragma once
#include <string>
#include <string_view>

std::string base64Encode(std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of four, padding only at the end,
// unused bits zero. False (and `out` untouched) for anything else.
bool base64Decode(std::string_view text, std::string& out);
