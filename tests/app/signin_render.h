// Renderers for the sign-in pages' tests: a real offscreen one whose frame can be written
// to build/artifacts/ as a PNG for people to look at, and a recording one whose draw calls
// a test can count.
#pragma once
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/image_codec.h"
#include "platform/text_engine.h"
#include "support/recording_device.h"
#include "ui/renderer.h"

namespace signin_test {

inline void quiet(Renderer& r) {
    r.logSink = [](const std::string&) {};
}

// A real Cairo/Pango renderer drawing into a W x H image (logical = device pixels).
inline std::unique_ptr<Renderer> offscreenRenderer(uint32_t w, uint32_t h) {
    auto r = std::make_unique<Renderer>();
    quiet(*r);
    r->deviceFactory = platform::createOffscreenDeviceFactory(w, h);
    r->textEngine = platform::createTextEngine();
    r->resize(w, h, 1.0f);
    return r;
}

// A renderer over the recording device; `factory` stays owned by the renderer.
inline std::unique_ptr<Renderer> recordingRenderer(uint32_t w, uint32_t h, RecordingFactory*& factory) {
    auto r = std::make_unique<Renderer>();
    quiet(*r);
    auto f = std::make_unique<RecordingFactory>();
    f->clientWidth = w;
    f->clientHeight = h;
    factory = f.get();
    r->deviceFactory = std::move(f);
    r->textEngine = platform::createTextEngine();
    r->resize(w, h, 1.0f);
    return r;
}

// build/artifacts: from RILO_TEST_BINARY_DIR when set, else beside the test program's folder
// (build/tests/<program>).
inline std::string artifactsDir() {
    const char* bin = std::getenv("RILO_TEST_BINARY_DIR");
    std::string root = bin && *bin ? bin : "";
    if (root.empty()) {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "./x";
        path = path.substr(0, path.rfind('/'));  // build/tests
        root = path.substr(0, path.rfind('/'));  // build
    }
    std::string dir = root + "/artifacts";
    (void)std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// Writes the renderer's current picture to build/artifacts/<name>.png; false when it could not.
inline bool savePng(Renderer& r, const std::string& name) {
    if (!r.target()) return false;
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!r.target()->readPixels(px, w, h)) return false;
    std::vector<uint8_t> png;
    if (!platform::encodePng(px, w, h, png)) return false;
    std::ofstream out(artifactsDir() + "/" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// The pixel at (x, y) as 0xAARRGGBB, or 0 when it cannot be read.
inline uint32_t pixelAt(Renderer& r, uint32_t x, uint32_t y) {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!r.target() || !r.target()->readPixels(px, w, h) || x >= w || y >= h) return 0;
    return px[static_cast<size_t>(y) * w + x];
}

} // namespace signin_test
