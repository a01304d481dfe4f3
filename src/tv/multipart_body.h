// One file as a multipart/form-data request body, built in memory. The boundary is derived
// from the file's own bytes, so the same file always makes the same request and a boundary
// can only collide with the content by a SHA-256 prefix match.
#pragma once
#include <string>

// "RiloMedia" followed by the first 24 lowercase hexadecimal digits of the SHA-256 of
// `bytes`: 33 characters.
std::string multipartBoundary(const std::string& bytes);

// The last component of `path` (after the last "/" or "\") in UTF-8, with every CR, LF,
// double quote and backslash replaced by "_": the name sits inside a quoted header value,
// where any of them could end the value or the header line.
std::string multipartFileName(const std::wstring& path);

// "--B" CRLF, the form-data disposition of `field` with `fileName`, the octet-stream
// content type, an empty line, the bytes, CRLF "--B--" CRLF. `fileName` is put in as it is:
// pass it through multipartFileName first.
std::string multipartFileBody(const std::string& boundary, const std::string& field, const std::string& fileName,
                              const std::string& bytes);

// The value of the request's Content-Type header for `boundary`.
std::string multipartContentType(const std::string& boundary);
