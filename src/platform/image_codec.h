// Decoding of picture bytes (PNG, JPEG, WebP) into premultiplied pixels. Pictures come
// from addresses the server gives, so the declared size is checked before any pixel
// memory is allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr uint32_t kMaxImageSide = 8192;
inline constexpr uint64_t kMaxImagePixels = 40'000'000;

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // Premultiplied 0xAARRGGBB words, row by row, `width` words a row.
    std::vector<uint32_t> pixels;
};

enum class DecodeStatus {
    Ok,
    Unsupported,  // not a format we read
    Corrupt,      // the format was recognised but the data is broken or truncated
    TooLarge,     // the header declares more than kMaxImageSide a side or kMaxImagePixels
};

// Decodes the first frame. On failure `out` is left empty.
DecodeStatus decodeImageBytes(const uint8_t* data, size_t size, DecodedImage& out);

// Encodes straight-alpha 0xAARRGGBB pixels as an RGBA PNG (opaque pictures as RGB).
bool encodePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, std::vector<uint8_t>& out);

} // namespace platform
