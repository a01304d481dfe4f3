// Picture decoding on libpng, libjpeg-turbo and libwebp. Each decoder reads the header
// first and refuses sizes beyond the limits before any pixel memory exists: pictures come
// from addresses the server gives, and a forged header must not make us allocate gigabytes.
//
// Index
//   size guard, format sniffing
//   PNG (simplified libpng API)
//   JPEG (libjpeg-turbo, longjmp error exit)
//   WebP (plain and animated: first frame)
#include "platform/image_codec.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <csetjmp>
#include <cstring>

namespace platform {
namespace {

// A zero side is refused as well. The 64-bit parameters keep the product of two 32-bit sides from
// wrapping, and the side checks come first, so an oversized side never reaches the multiplication.
bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// Straight-alpha BGRA bytes in memory order (little-endian 0xAARRGGBB words) to
// premultiplied words, in place.
void premultiply(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24;
        if (a == 255) continue;
        // Full transparency wipes whatever colour the file kept under it, since a premultiplied
        // channel may not exceed its alpha.
        if (a == 0) {
            p = 0;
            continue;
        }
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Adding 127 rounds to nearest instead of down: channel 3 at alpha 128 gives (384 + 127) /
        // 255 = 2, where plain division would give 1.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
        p = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Picks the channel order asked of each library, so that its bytes can be read directly as
// 0xAARRGGBB words without a swap afterwards.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// ---- PNG ----

DecodeStatus decodePng(const uint8_t* data, size_t size, DecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified API wants a zeroed struct with the version filled in before the first call,
    // and refuses any other.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return DecodeStatus::Corrupt;
    if (!sizeAllowed(image.width, image.height)) {
        // The header read left libpng state behind; leaving before the finish call means releasing
        // it by hand.
        png_image_free(&image);
        return DecodeStatus::TooLarge;
    }
    // The words are 0xAARRGGBB in native order: B,G,R,A bytes on a little-endian machine.
    image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    // The stride counts components, four to a pixel, and a positive one puts the top row first. No
    // background colour is needed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
        png_image_free(&image);
        return DecodeStatus::Corrupt;
    }
    // libpng delivers straight alpha here. The other two formats skip this step: WebP is asked for
    // premultiplied output and JPEG pixels are opaque.
    premultiply(pixels);
    out.width = image.width;
    out.height = image.height;
    out.pixels = std::move(pixels);
    return DecodeStatus::Ok;
}

// ---- JPEG ----

struct JpegError {
    // Must stay the first member: libjpeg only knows a pointer to mgr, and jpegErrorExit casts
    // that pointer back to the whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. The library expects this function
// not to return, so it jumps back to the setjmp in decodeJpegInto.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

// Drops warnings and trace messages, so a picture that libjpeg merely warns about still decodes to
// Ok; only fatal errors take the jump.
void jpegSilent(j_common_ptr, int) {}

// No C++ object with a destructor is made between setjmp and a possible longjmp here: the
// pixel buffer belongs to the caller and is only resized before decompression starts.
DecodeStatus decodeJpegInto(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, uint32_t& w,
                            uint32_t& h) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The error manager has to be in place before jpeg_create_decompress, which can itself report
    // an error.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    volatile DecodeStatus status = DecodeStatus::Corrupt;
    // Every fatal libjpeg error below lands here, so the jump target is set before the first call
    // that can fail. The result is then Corrupt, whichever step failed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // TRUE demands a real image: a stream holding only tables counts as an error and ends as
    // Corrupt.
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeStatus::TooLarge;
    }
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so these files are read as CMYK
    // and converted below. For the rest, the library writes the final words itself with alpha 255.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : (kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    jpeg_start_decompress(&cinfo);
    w = cinfo.output_width;
    h = cinfo.output_height;
    pixels.resize(static_cast<size_t>(w) * h);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row. CMYK and BGRA both take four bytes per pixel, so one buffer serves either.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.output_scanline) * w);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK inverted (the common case for such files).
        bool inverted = cinfo.saw_Adobe_marker;
        for (uint32_t& p : pixels) {
            // The samples lie in memory order whatever the machine, hence bytes and not shifts.
            // All four are copied out before p is overwritten in place.
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
            uint32_t c = b[0], m = b[1], y = b[2], k = b[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            // From here 255 means no ink. Plain CMYK white, 0 in all four, was flipped to 255 and
            // gives 255 * 255 / 255 = 255; with k = 128, a channel at 255 gives 128.
            uint32_t r = c * k / 255, g = m * k / 255, bl = y * k / 255;
            p = 0xFF000000u | (r << 16) | (g << 8) | bl;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return DecodeStatus::Ok;
}

// Owns the pixel buffer outside the setjmp frame, so a decode that breaks off half way still frees
// it and leaves out untouched.
DecodeStatus decodeJpeg(const uint8_t* data, size_t size, DecodedImage& out) {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    DecodeStatus status = decodeJpegInto(data, size, pixels, w, h);
    if (status != DecodeStatus::Ok) return status;
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return DecodeStatus::Ok;
}

// ---- WebP ----

DecodeStatus decodeWebp(const uint8_t* data, size_t size, DecodedImage& out) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return DecodeStatus::Corrupt;
    // For an animation these are the canvas size, which is what the first frame fills.
    if (!sizeAllowed(static_cast<uint64_t>(features.width), static_cast<uint64_t>(features.height)))
        return DecodeStatus::TooLarge;
    uint32_t w = static_cast<uint32_t>(features.width), h = static_cast<uint32_t>(features.height);
    // The lower-case colour letters in libwebp's mode names mean premultiplied alpha.
    WEBP_CSP_MODE mode = kLittleEndian ? MODE_bgrA : MODE_Argb;

    if (features.has_animation) {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return DecodeStatus::Corrupt;
        options.color_mode = mode;
        options.use_threads = 0;
        WebPData webpData{data, size};
        WebPAnimDecoder* dec = WebPAnimDecoderNew(&webpData, &options);
        if (!dec) return DecodeStatus::Corrupt;
        WebPAnimInfo info;
        uint8_t* frame = nullptr;
        int timestamp = 0;
        // The buffer below is sized from w and h, while the frame has the decoder's canvas size;
        // the copy is only in bounds when the two agree.
        bool ok = WebPAnimDecoderGetInfo(dec, &info) && info.canvas_width == w && info.canvas_height == h &&
                  WebPAnimDecoderGetNext(dec, &frame, &timestamp) && frame;
        if (ok) {
            out.pixels.resize(static_cast<size_t>(w) * h);
            // The frame belongs to the decoder and dies with it, so it is copied before the
            // delete.
            std::memcpy(out.pixels.data(), frame, out.pixels.size() * 4);
            out.width = w;
            out.height = h;
        }
        WebPAnimDecoderDelete(dec);
        return ok ? DecodeStatus::Ok : DecodeStatus::Corrupt;
    }

    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return DecodeStatus::Corrupt;
    config.output.colorspace = mode;
    // libwebp writes straight into pixels, within the stride and size given, and WebPFreeDecBuffer
    // leaves memory marked external alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(pixels.data());
    config.output.u.RGBA.stride = static_cast<int>(w * 4);
    config.output.u.RGBA.size = pixels.size() * 4;
    VP8StatusCode rc = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (rc != VP8_STATUS_OK) return DecodeStatus::Corrupt;
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return DecodeStatus::Ok;
}

} // namespace

// Chooses the decoder by the leading bytes alone. Unsupported means no known signature; Corrupt or
// TooLarge come from the decoder that was chosen.
DecodeStatus decodeImageBytes(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage{};
    // Twelve bytes cover the longest signature, "RIFF", a four-byte length and "WEBP", so no
    // comparison below reads past the end.
    if (!data || size < 12) return DecodeStatus::Unsupported;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    DecodeStatus status = DecodeStatus::Unsupported;
    if (std::memcmp(data, kPng, 8) == 0)
        status = decodePng(data, size, out);
    else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        status = decodeJpeg(data, size, out);
    else if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        status = decodeWebp(data, size, out);
    // A failed decode always hands back an empty image, whatever the decoder had filled in.
    if (status != DecodeStatus::Ok) out = DecodedImage{};
    return status;
}

// Takes the words as straight alpha, as the PNG format does; nothing here undoes
// premultiplication. On failure out is left empty.
bool encodePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    out.clear();
    if (width == 0 || height == 0 || argb.size() != static_cast<size_t>(width) * height) return false;
    bool opaque = true;
    for (uint32_t p : argb)
        if ((p >> 24) != 0xFF) {
            opaque = false;
            break;
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    std::vector<uint8_t> rgb;
    const void* source = argb.data();
    png_int_32 stride = static_cast<png_int_32>(width * 4);
    if (opaque) {
        // Three channels make the file a quarter smaller and say the picture has no alpha.
        image.format = PNG_FORMAT_RGB;
        rgb.resize(argb.size() * 3);
        for (size_t i = 0; i < argb.size(); ++i) {
            // The casts keep the low byte: 0xFF336699 gives 0x33, 0x66, 0x99. Shifting values
            // makes the order the same on any machine.
            rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
            rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
            rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
        }
        source = rgb.data();
        stride = static_cast<png_int_32>(width * 3);
    }
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed; the second one writes the file.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, stride, nullptr) || size == 0) return false;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, stride, nullptr)) {
        out.clear();
        return false;
    }
    // The second call sets size to the bytes really written, and the buffer is cut to that.
    out.resize(size);
    return true;
}

} // namespace platform
