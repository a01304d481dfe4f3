// A drawing device that draws nothing and writes down every call, for tests of the
// Renderer's own rules (skips, radius limit, shadow layers, failure accounting, caches).
// Its factory decides which devices can be made and how each present ends.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/image_codec.h"

struct DrawCall {
    std::string op;  // the DrawDevice method's name
    platform::DevRect rect;
    platform::DevPoint a, b;
    float radius = 0;
    float width = 0;
    float opacity = 0;
    platform::DevColor color;
    std::vector<platform::GradientStop> stops;
    uint32_t bitmapTag = 0;  // first pixel of the bitmap drawn
    bool clipped = false;
};

class RecordingFactory;

class RecordingBitmap : public platform::DeviceBitmap {
public:
    RecordingBitmap(uint32_t w, uint32_t h, uint32_t tag) : w_(w), h_(h), tag_(tag) {}
    uint32_t width() const override { return w_; }
    uint32_t height() const override { return h_; }
    uint32_t tag() const { return tag_; }

private:
    uint32_t w_, h_, tag_;
};

class RecordingDevice : public platform::DrawDevice {
public:
    RecordingDevice(RecordingFactory* factory, platform::DeviceKind kind, uint32_t w, uint32_t h);
    ~RecordingDevice() override;

    std::vector<DrawCall> calls;
    float scale = 1, dx = 0, dy = 0;
    int layersCreated = 0;

    platform::DeviceKind kind() const override { return kind_; }
    uint32_t pixelWidth() const override { return w_; }
    uint32_t pixelHeight() const override { return h_; }
    void beginDraw() override;
    unsigned long endDraw() override;
    unsigned long resize(uint32_t w, uint32_t h) override;
    void setTransform(float s, float x, float y) override;
    void clear(platform::DevColor c) override;
    void fillRect(platform::DevRect r, platform::DevColor c) override;
    void fillRoundRect(platform::DevRect r, float radius, platform::DevColor c) override;
    void strokeRoundRect(platform::DevRect r, float radius, platform::DevColor c, float width) override;
    void fillRoundRectLinear(platform::DevRect r, float radius, platform::DevPoint from, platform::DevPoint to,
                             const platform::GradientStop* stops, size_t count) override;
    // Recorded as one "fillRoundRect" per layer, in order.
    void fillRoundRectLayers(const platform::RoundRectLayer* layers, size_t count) override;
    void fillEllipse(platform::DevPoint centre, float rx, float ry, platform::DevColor c) override;
    void strokeEllipse(platform::DevPoint centre, float rx, float ry, platform::DevColor c, float width) override;
    void line(platform::DevPoint from, platform::DevPoint to, platform::DevColor c, float width) override;
    void fillDiscRadial(platform::DevPoint centre, float radius, const platform::GradientStop* stops,
                        size_t count) override;
    void fillRectRadial(platform::DevRect r, platform::DevPoint centre, float radius,
                        const platform::GradientStop* stops, size_t count) override;
    void fillPath(const platform::DevPath& path, platform::DevColor c) override;
    void strokePath(const platform::DevPath& path, platform::DevColor c, float width) override;
    std::unique_ptr<platform::DeviceLayer> createLayer(unsigned long& code) override;
    void pushLayer(platform::DeviceLayer& layer, float opacity) override;
    void popLayer() override;
    void pushClip(platform::DevRect r) override;
    void popClip() override;
    void drawTextLayout(const platform::TextLayout& layout, platform::DevPoint origin, const platform::DevRect& clip,
                        bool clipToBox, platform::DevColor c) override;
    std::unique_ptr<platform::DeviceBitmap> createBitmap(const platform::DecodedImage& image) override;
    void drawBitmap(const platform::DeviceBitmap& bitmap, platform::DevRect dst, platform::DevRect src,
                    float opacity) override;
    void fillRoundRectBitmap(platform::DevRect r, float radius, const platform::DeviceBitmap& bitmap, float scale,
                             platform::DevPoint offset) override;
    bool readPixels(std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }

    // Calls named `op`.
    std::vector<DrawCall> named(const std::string& op) const;
    // Pushed clips and layers not yet popped ('C' or 'L', innermost last).
    std::string openStack;

private:
    DrawCall& add(const std::string& op);
    RecordingFactory* factory_;
    platform::DeviceKind kind_;
    uint32_t w_, h_;
    bool unbalanced_ = false;
};

class RecordingFactory : public platform::DrawDeviceFactory {
public:
    // Failure codes for the next device requests of each kind (kDeviceOk = succeed).
    unsigned long hardwareResult = platform::kDeviceOk;
    unsigned long softwareResult = platform::kDeviceOk;
    // Results of the coming presents, taken from the front; empty = success.
    std::deque<unsigned long> presentResults;
    unsigned long resizeResult = platform::kDeviceOk;
    unsigned long layerResult = platform::kDeviceOk;
    uint32_t clientWidth = 800, clientHeight = 600;
    std::vector<platform::DeviceKind> requests;
    int devicesMade = 0;
    RecordingDevice* device = nullptr;  // the live device, if any

    std::unique_ptr<platform::DrawDevice> createDevice(platform::DeviceKind kind, uint32_t w, uint32_t h,
                                                       unsigned long& code) override;
    void clientPixelSize(uint32_t& w, uint32_t& h) override {
        w = clientWidth;
        h = clientHeight;
    }
};
