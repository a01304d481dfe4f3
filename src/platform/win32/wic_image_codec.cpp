// Picture decoding and PNG encoding on the Windows Imaging Component.
//
// The size a picture declares is read from its own header bytes before the bytes reach
// the system decoder: some decoders read every pixel when they are created, and pictures
// come from addresses the server gives, so a forged header must be refused before then.
//
// Index
//   declared sizes (PNG, JPEG, WebP, GIF, BMP)
//   decodeImageBytes
//   encodePng
#include "platform/image_codec.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>

#include "platform/win32/wic_factory.h"

using Microsoft::WRL::ComPtr;

namespace platform {
namespace {

bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le24(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return le24(p) | uint32_t(p[3]) << 24; }

// ---- Declared sizes ----

enum class Format { Unknown, Png, Jpeg, Webp, Gif, Bmp };

Format sniff(const uint8_t* d, size_t n) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return Format::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) return Format::Webp;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return Format::Gif;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return Format::Bmp;
    return Format::Unknown;
}

// The width and height the header declares; false when the header is cut short or
// broken (the picture is then corrupt).
bool declaredSize(Format f, const uint8_t* d, size_t n, uint64_t& w, uint64_t& h) {
    switch (f) {
    case Format::Png:
        // Signature, then the IHDR chunk: length, type, width, height.
        if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
        w = be32(d + 16);
        h = be32(d + 20);
        return true;
    case Format::Jpeg: {
        // Walk the markers up to the first start of frame.
        size_t i = 2;
        while (i + 4 <= n) {
            // Stray bytes between segments are skipped, as decoders do.
            if (d[i] != 0xFF) {
                ++i;
                continue;
            }
            const uint8_t m = d[i + 1];
            if (m == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
                i += 2;
                continue;
            }
            const size_t len = be16(d + i + 2);
            if (len < 2) return false;
            const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (frame) {
                if (i + 9 > n || len < 7) return false;
                h = be16(d + i + 5);
                w = be16(d + i + 7);
                return true;
            }
            if (m == 0xD9 || m == 0xDA) return false;  // image data before any frame header
            i += 2 + len;
        }
        return false;
    }
    case Format::Webp: {
        // The first chunk after the RIFF header tells the kind of bitstream.
        if (n < 30) return false;
        const uint8_t* c = d + 12;
        const uint8_t* data = c + 8;
        if (std::memcmp(c, "VP8X", 4) == 0) {  // extended: the canvas size
            w = uint64_t(le24(data + 4)) + 1;
            h = uint64_t(le24(data + 7)) + 1;
            return true;
        }
        if (std::memcmp(c, "VP8L", 4) == 0) {  // lossless: signature, 14-bit sizes less one
            if (data[0] != 0x2F) return false;
            const uint32_t bits = le32(data + 1);
            w = (bits & 0x3FFF) + 1;
            h = ((bits >> 14) & 0x3FFF) + 1;
            return true;
        }
        if (std::memcmp(c, "VP8 ", 4) == 0) {  // lossy: frame tag, start code, 14-bit sizes
            if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return false;
            w = le16(data + 6) & 0x3FFF;
            h = le16(data + 8) & 0x3FFF;
            return true;
        }
        return false;
    }
    case Format::Gif:
        if (n < 10) return false;
        w = le16(d + 6);
        h = le16(d + 8);
        return true;
    case Format::Bmp: {
        if (n < 26) return false;
        const uint32_t header = le32(d + 14);
        if (header == 12) {
            w = le16(d + 18);
            h = le16(d + 20);
            return true;
        }
        if (header < 40) return false;
        // A negative height means rows stored top down.
        const int64_t sw = int32_t(le32(d + 18)), sh = int32_t(le32(d + 22));
        w = uint64_t(sw < 0 ? -sw : sw);
        h = uint64_t(sh < 0 ? -sh : sh);
        return true;
    }
    case Format::Unknown:
        break;
    }
    return false;
}

} // namespace

// ---- Decoding ----

DecodeStatus decodeImageBytes(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage{};
    if (!data || size < 12 || size > 0xFFFFFFFFu) return DecodeStatus::Unsupported;
    const Format format = sniff(data, size);
    if (format != Format::Unknown) {
        uint64_t w = 0, h = 0;
        if (!declaredSize(format, data, size, w, h)) return DecodeStatus::Corrupt;
        if (!sizeAllowed(w, h)) return DecodeStatus::TooLarge;
    }
    // From here a failure of a recognised format means broken data; anything else the
    // system cannot read is a format we do not read.
    const DecodeStatus broken = format == Format::Unknown ? DecodeStatus::Unsupported : DecodeStatus::Corrupt;

    ComPtr<IWICImagingFactory> factory = win32::wicFactory();
    if (!factory) return broken;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))))
        return broken;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
        return broken;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&w, &h))) return broken;
    // Formats without a header of our own reading are held to the same limits here,
    // before their pixels are asked for.
    if (!sizeAllowed(w, h)) return DecodeStatus::TooLarge;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return broken;
    // Premultiplied B, G, R, A bytes are 0xAARRGGBB words on this little-endian system.
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(size_t(w) * h);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::TooLarge;
    }
    if (FAILED(converter->CopyPixels(nullptr, w * 4, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()))))
        return broken;
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return DecodeStatus::Ok;
}

// ---- Encoding ----

bool encodePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    out.clear();
    if (width == 0 || height == 0 || argb.size() != size_t(width) * height || width > 0xFFFF || height > 0xFFFF)
        return false;
    bool opaque = true;
    for (uint32_t p : argb)
        if ((p >> 24) != 0xFF) {
            opaque = false;
            break;
        }
    // Opaque pictures go out as three channels: a quarter smaller, and no alpha to read.
    std::vector<uint8_t> bgr;
    const BYTE* source = reinterpret_cast<const BYTE*>(argb.data());
    UINT stride = width * 4;
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat32bppBGRA;
    if (opaque) {
        bgr.resize(argb.size() * 3);
        for (size_t i = 0; i < argb.size(); ++i) {
            bgr[i * 3] = uint8_t(argb[i]);
            bgr[i * 3 + 1] = uint8_t(argb[i] >> 8);
            bgr[i * 3 + 2] = uint8_t(argb[i] >> 16);
        }
        source = bgr.data();
        stride = width * 3;
        pixelFormat = GUID_WICPixelFormat24bppBGR;
    }
    const WICPixelFormatGUID wanted = pixelFormat;

    ComPtr<IWICImagingFactory> factory = win32::wicFactory();
    if (!factory) return false;
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return false;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&pixelFormat)))
        return false;
    // The encoder answers with the layout it takes; ours is the only one we hand over.
    if (!IsEqualGUID(pixelFormat, wanted)) return false;
    if (FAILED(frame->WritePixels(height, stride, UINT(size_t(stride) * height), const_cast<BYTE*>(source))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;

    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (FAILED(GetHGlobalFromStream(stream.Get(), &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return false;
    const size_t bytes = size_t(stat.cbSize.QuadPart);
    const void* p = GlobalLock(memory);
    if (!p || bytes == 0) {
        if (p) GlobalUnlock(memory);
        return false;
    }
    out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + bytes);
    GlobalUnlock(memory);
    return true;
}

} // namespace platform
