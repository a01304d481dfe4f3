/*
 * Forms a single-file upload: the caller derives one boundary from the file's bytes and gives that
 * same string to the body and the Content-Type value; if they differ, the receiver cannot find the
 * part.
 */
#include "tv/multipart_body.h"

#include "foundation/storage.h"
#include "foundation/utf.h"

std::string multipartBoundary(const std::string& bytes) {
    return "RiloMedia" + sha256Hex(bytes).substr(0, 24);
}

std::string multipartFileName(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"/\\");
    std::string name = toUtf8(cut == std::wstring::npos ? path : path.substr(cut + 1));
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so replacing byte by byte never
    // breaks one.
    for (char& c : name)
        if (c == '\r' || c == '\n' || c == '"' || c == '\\') c = '_';
    return name;
}

std::string multipartFileBody(const std::string& boundary, const std::string& field, const std::string& fileName,
                              const std::string& bytes) {
    std::string body;
    // 160 exceeds the fixed text added below, so a large body is not reallocated while it grows.
    body.reserve(bytes.size() + 2 * boundary.size() + field.size() + fileName.size() + 160);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

std::string multipartContentType(const std::string& boundary) { return "multipart/form-data; boundary=" + boundary; }
