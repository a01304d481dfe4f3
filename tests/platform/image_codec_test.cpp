// Picture decoding: PNG, JPEG and WebP to premultiplied pixels, broken input, and the
// size limit that refuses forged headers before any pixel memory exists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image_codec.h"

#ifdef _WIN32
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>
#endif

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define RILO_WATCH_ALLOCATIONS 1
#endif

using platform::DecodedImage;
using platform::DecodeStatus;

namespace {

std::vector<uint8_t> fixture(const char* name) {
    std::string path = std::string(RILO_TEST_SOURCE_DIR) + "/tests/ui/data/" + name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void put32be(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A real PNG whose header claims another size (with a valid checksum).
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png;
    EXPECT_TRUE(platform::encodePng({0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, 2, 2, png));
    put32be(&png[16], w);
    put32be(&png[20], h);
    put32be(&png[29], crc32(&png[12], 17));
    return png;
}

int ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Windows reads WebP only where a WebP codec is installed in the imaging component.
bool systemReadsWebp() {
#ifdef _WIN32
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    Microsoft::WRL::ComPtr<IEnumUnknown> codecs;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &codecs)))
        return false;
    Microsoft::WRL::ComPtr<IUnknown> item;
    ULONG got = 0;
    while (codecs->Next(1, &item, &got) == S_OK && got == 1) {
        Microsoft::WRL::ComPtr<IWICBitmapCodecInfo> info;
        wchar_t ext[256] = {};
        UINT n = 0;
        if (SUCCEEDED(item.As(&info)) && SUCCEEDED(info->GetFileExtensions(256, ext, &n)) &&
            std::wstring(ext).find(L".webp") != std::wstring::npos)
            return true;
        item.Reset();
    }
    return false;
#else
    return true;
#endif
}

#ifdef RILO_WATCH_ALLOCATIONS
std::atomic<size_t> gLargest{0};
void onMalloc(const volatile void*, size_t size) {
    size_t seen = gLargest.load();
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
}
void onFree(const volatile void*) {}
#endif

} // namespace

TEST(ImageCodec, PngRoundTripIsPremultiplied) {
    // Opaque red, half-transparent white, transparent, opaque blue.
    std::vector<uint32_t> px = {0xFFFF0000u, 0x80FFFFFFu, 0x00123456u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::encodePng(px, 3, 2, bytes));
    DecodedImage img;
    ASSERT_EQ(platform::decodeImageBytes(bytes.data(), bytes.size(), img), DecodeStatus::Ok);
    EXPECT_EQ(img.width, 3u);
    EXPECT_EQ(img.height, 2u);
    ASSERT_EQ(img.pixels.size(), 6u);
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(ch(img.pixels[1], 24), 0x80);
    EXPECT_NEAR(ch(img.pixels[1], 16), 0x80, 1);  // 255 premultiplied by 128/255
    EXPECT_EQ(img.pixels[2], 0u);
    EXPECT_EQ(img.pixels[3], 0xFF0000FFu);
}

TEST(ImageCodec, JpegAndWebpFixtures) {
    struct Case {
        const char* file;
        uint32_t w, h;
        int x, y;
        uint32_t expect;
        int tolerance;
    } cases[] = {
        {"photo.jpg", 16, 8, 2, 3, 0xFFE6141E, 12},   // left half (230, 20, 30)
        {"photo.jpg", 16, 8, 13, 5, 0xFF1428DC, 12},  // right half (20, 40, 220)
        {"cmyk.jpg", 16, 8, 2, 2, 0xFFFF0000, 12},    // Adobe CMYK, red
        {"cmyk.jpg", 16, 8, 13, 2, 0xFF0000FF, 12},   // and blue
        {"still.webp", 5, 3, 0, 0, 0xFF0AC81E, 0},    // lossless (10, 200, 30)
        {"still.webp", 5, 3, 4, 2, 0x80643200, 1},    // (200, 100, 0) at alpha 128, premultiplied
        {"anim.webp", 6, 4, 3, 2, 0xFF00C000, 0},     // first frame of two: green
    };
    const bool webp = systemReadsWebp();
    bool skippedWebp = false;
    for (const Case& c : cases) {
        if (!webp && std::string(c.file).find(".webp") != std::string::npos) {
            skippedWebp = true;
            continue;
        }
        std::vector<uint8_t> bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        DecodedImage img;
        ASSERT_EQ(platform::decodeImageBytes(bytes.data(), bytes.size(), img), DecodeStatus::Ok) << c.file;
        EXPECT_EQ(img.width, c.w) << c.file;
        EXPECT_EQ(img.height, c.h) << c.file;
        uint32_t p = img.pixels[static_cast<size_t>(c.y) * img.width + c.x];
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(ch(p, shift), ch(c.expect, shift), c.tolerance) << c.file << " byte " << shift / 8;
    }
    if (skippedWebp) GTEST_SKIP() << "WebP rows not run: this system's imaging component has no WebP codec";
}

TEST(ImageCodec, BrokenInputFails) {
    DecodedImage img;
    std::vector<uint8_t> garbage(200, 0x5A);
    EXPECT_EQ(platform::decodeImageBytes(garbage.data(), garbage.size(), img), DecodeStatus::Unsupported);
    EXPECT_EQ(platform::decodeImageBytes(nullptr, 0, img), DecodeStatus::Unsupported);
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::encodePng(std::vector<uint32_t>(64 * 64, 0xFF336699u), 64, 64, png));
    png.resize(png.size() / 2);
    EXPECT_EQ(platform::decodeImageBytes(png.data(), png.size(), img), DecodeStatus::Corrupt);
    EXPECT_TRUE(img.pixels.empty());
    std::vector<uint8_t> webp = fixture("still.webp");
    webp.resize(30);
    EXPECT_EQ(platform::decodeImageBytes(webp.data(), webp.size(), img), DecodeStatus::Corrupt);
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1};
    EXPECT_EQ(platform::decodeImageBytes(jpeg.data(), jpeg.size(), img), DecodeStatus::Corrupt);
}

TEST(ImageCodec, OversizedHeadersAreRefusedBeforeAllocating) {
#ifdef RILO_WATCH_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    gLargest = 0;
#endif
    DecodedImage img;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"png 8193 wide", pngClaiming(8193, 1)});
    cases.push_back({"png 7000 x 7000 (49 M pixels)", pngClaiming(7000, 7000)});
    std::vector<uint8_t> jpeg = fixture("photo.jpg");
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: height, width
            jpeg[i + 5] = 9000 >> 8;
            jpeg[i + 6] = 9000 & 0xFF;
            jpeg[i + 7] = 9000 >> 8;
            jpeg[i + 8] = 9000 & 0xFF;
            break;
        }
    }
    cases.push_back({"jpeg 9000 x 9000", jpeg});
    std::vector<uint8_t> webp = fixture("still.webp");
    // Lossless header after the 0x2F signature: 14 bits width-1, 14 bits height-1.
    uint32_t bits = (6999u) | (6999u << 14) | (1u << 28);
    for (int k = 0; k < 4; ++k) webp[21 + k] = static_cast<uint8_t>(bits >> (8 * k));
    ASSERT_EQ(webp[20], 0x2F);
    cases.push_back({"webp 7000 x 7000", webp});
    for (const Case& c : cases) {
        EXPECT_EQ(platform::decodeImageBytes(c.bytes.data(), c.bytes.size(), img), DecodeStatus::TooLarge) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
#ifdef RILO_WATCH_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
    EXPECT_LT(gLargest.load(), size_t{4} << 20) << "largest allocation while refusing the headers";
#endif
    EXPECT_EQ(platform::kMaxImageSide, 8192u);
    EXPECT_EQ(platform::kMaxImagePixels, 40'000'000u);
}
