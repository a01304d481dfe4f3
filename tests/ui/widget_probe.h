// A Renderer on a recording device that also keeps the paths and texts drawn, with a
// text engine of fixed metrics (every character 0.5 x size wide, the bullet U+2022 a whole
// size wide, lines 1.4 x size high), so widget and icon tests can check geometry exactly.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json_value.h"
#include "platform/text_engine.h"
#include "support/recording_device.h"
#include "ui/renderer.h"

namespace probe {

class FixedFormat : public platform::TextFormat {
public:
    FixedFormat(float size, platform::TextAlign align, bool wrap) : size(size), align_(align), wrap_(wrap) {}
    platform::TextAlign align() const override { return align_; }
    bool wrap() const override { return wrap_; }
    float size;

private:
    platform::TextAlign align_;
    bool wrap_;
};

class FixedLayout : public platform::TextLayout {
public:
    FixedLayout(std::wstring text, float w, float h) : text(std::move(text)), w_(w), h_(h) {}
    float width() const override { return w_; }
    float height() const override { return h_; }
    float inkLeft() const override { return 0; }
    float inkTop() const override { return 0; }
    float inkRight() const override { return w_; }
    float inkBottom() const override { return h_; }
    std::wstring text;

private:
    float w_, h_;
};

inline float fixedWidth(const std::wstring& text, float size) {
    float w = 0;
    for (wchar_t ch : text) w += ch == L'\u2022' ? size : 0.5f * size;
    return w;
}

class FixedTextEngine : public platform::TextEngine {
public:
    // The font family is chosen once per process, so answer as the system would: a made-up
    // answer would leave later tests in this process with a family that does not exist.
    bool hasFamily(const std::string& family) override {
        static std::shared_ptr<platform::TextEngine> system = platform::createTextEngine();
        return system && system->hasFamily(family);
    }
    std::unique_ptr<platform::TextFormat> createFormat(const std::string&, float size, int, platform::TextAlign align,
                                                       bool wrap, const std::string&) override {
        return std::make_unique<FixedFormat>(size, align, wrap);
    }
    std::unique_ptr<platform::TextLayout> createLayout(const std::string& utf8, const platform::TextFormat& format,
                                                       float maxWidth) override {
        const auto& f = static_cast<const FixedFormat&>(format);
        std::wstring text = toWide(utf8);
        float w = fixedWidth(text, f.size);
        float lines = 1;
        if (f.wrap() && maxWidth > 0 && w > maxWidth) {
            lines = std::ceil(w / maxWidth);
            w = maxWidth;
        }
        return std::make_unique<FixedLayout>(text, w, 1.4f * f.size * lines);
    }
};

inline int usedPoints(const platform::PathCommand& cmd) {
    switch (cmd.kind) {
    case platform::PathCommand::Cubic: return 3;
    case platform::PathCommand::Quad: return 2;
    case platform::PathCommand::Close: return 0;
    default: return 1;
    }
}

// Everything drawn, in order: the recorded call plus the path or the text it drew.
class ProbeDevice : public RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    std::map<size_t, platform::DevPath> paths;   // by index into `calls`
    std::map<size_t, std::wstring> texts;        // by index into `calls`

    void fillPath(const platform::DevPath& path, platform::DevColor c) override {
        RecordingDevice::fillPath(path, c);
        paths[calls.size() - 1] = path;
    }
    void strokePath(const platform::DevPath& path, platform::DevColor c, float width) override {
        RecordingDevice::strokePath(path, c, width);
        paths[calls.size() - 1] = path;
    }
    void drawTextLayout(const platform::TextLayout& layout, platform::DevPoint origin, const platform::DevRect& clip,
                        bool clipToBox, platform::DevColor c) override {
        RecordingDevice::drawTextLayout(layout, origin, clip, clipToBox, c);
        texts[calls.size() - 1] = static_cast<const FixedLayout&>(layout).text;
    }
    void forget() {
        calls.clear();
        paths.clear();
        texts.clear();
    }
};

class ProbeFactory : public RecordingFactory {
public:
    std::unique_ptr<platform::DrawDevice> createDevice(platform::DeviceKind kind, uint32_t w, uint32_t h,
                                                       unsigned long& code) override {
        requests.push_back(kind);
        code = platform::kDeviceOk;
        ++devicesMade;
        auto d = std::make_unique<ProbeDevice>(this, kind, w, h);
        device = d.get();
        return d;
    }
};

// A text drawn: what, where its box was (the clip rectangle) and in which colour.
struct DrawnText {
    std::wstring text;
    platform::DevRect box;
    platform::DevPoint origin;
    platform::DevColor color;
};

// A Renderer with a live recording target, mid-frame, with the clock at `time` seconds.
class Probe {
public:
    explicit Probe(float time = 0) {
        r.logSink = [](const std::string&) {};
        auto f = std::make_unique<ProbeFactory>();
        factory = f.get();
        r.deviceFactory = std::move(f);
        r.textEngine = std::make_shared<FixedTextEngine>();
        r.resize(1600, 1000, 1);
        r.begin(Color(0, 0, 0, 1));
        dev().forget();
        r.timeSecondsValue = time;
    }
    ~Probe() { r.end(); }

    ProbeDevice& dev() { return *static_cast<ProbeDevice*>(factory->device); }
    void forget() { dev().forget(); }
    const std::vector<DrawCall>& calls() { return dev().calls; }
    std::vector<DrawCall> named(const std::string& op) { return dev().named(op); }

    std::vector<DrawnText> texts() {
        std::vector<DrawnText> out;
        for (const auto& [index, text] : dev().texts) {
            const DrawCall& c = dev().calls[index];
            out.push_back({text, c.rect, c.a, c.color});
        }
        return out;
    }
    std::vector<platform::DevPath> paths() {
        std::vector<platform::DevPath> out;
        for (const auto& entry : dev().paths) out.push_back(entry.second);
        return out;
    }

    // Every point the recorded geometry reaches (outline widths left out): rectangle
    // corners, circle extremes, line ends and every path point, control points included.
    std::vector<platform::DevPoint> extent() {
        std::vector<platform::DevPoint> pts;
        const auto& cs = dev().calls;
        for (size_t i = 0; i < cs.size(); ++i) {
            const DrawCall& c = cs[i];
            if (c.op == "fillRect" || c.op == "fillRoundRect" || c.op == "strokeRoundRect" ||
                c.op == "fillRoundRectLinear") {
                pts.push_back({c.rect.x, c.rect.y});
                pts.push_back({c.rect.x + c.rect.w, c.rect.y + c.rect.h});
            } else if (c.op == "fillEllipse" || c.op == "strokeEllipse") {
                pts.push_back({c.a.x - c.radius, c.a.y - c.radius});
                pts.push_back({c.a.x + c.radius, c.a.y + c.radius});
            } else if (c.op == "line") {
                pts.push_back(c.a);
                pts.push_back(c.b);
            } else if (c.op == "fillPath" || c.op == "strokePath") {
                for (const auto& cmd : dev().paths[i].commands)
                    for (int k = 0; k < usedPoints(cmd); ++k) pts.push_back(cmd.p[k]);
            }
        }
        return pts;
    }

    Renderer r;
    ProbeFactory* factory = nullptr;
};

// A comparable list of every recorded shape (op, geometry, colour alpha, width), with the
// coordinates shifted by (-dx, -dy), to tell whether two drawings are the same.
inline std::vector<std::string> signature(Probe& p, float dx = 0, float dy = 0) {
    auto n = [](float v) { return std::to_string(std::llround(v * 1000)); };
    auto pt = [&](platform::DevPoint q) { return n(q.x - dx) + "," + n(q.y - dy); };
    std::vector<std::string> out;
    const auto& cs = p.dev().calls;
    for (size_t i = 0; i < cs.size(); ++i) {
        const DrawCall& c = cs[i];
        std::string s = c.op + " w=" + n(c.width) + " alpha=" + n(c.color.a) + " rad=" + n(c.radius);
        if (c.op == "fillRect" || c.op == "fillRoundRect" || c.op == "strokeRoundRect" ||
            c.op == "fillRoundRectLinear" || c.op == "pushClip" || c.op == "drawTextLayout")
            s += " rect=" + pt({c.rect.x, c.rect.y}) + "," + n(c.rect.w) + "," + n(c.rect.h);
        if (c.op == "fillEllipse" || c.op == "strokeEllipse" || c.op == "line" || c.op == "fillDiscRadial" ||
            c.op == "drawTextLayout")
            s += " a=" + pt(c.a);
        if (c.op == "line") s += " b=" + pt(c.b);
        auto it = p.dev().paths.find(i);
        if (it != p.dev().paths.end())
            for (const auto& cmd : it->second.commands) {
                s += " " + std::to_string(int(cmd.kind));
                for (int k = 0; k < usedPoints(cmd); ++k) s += ":" + pt(cmd.p[k]);
            }
        out.push_back(s);
    }
    return out;
}

} // namespace probe
