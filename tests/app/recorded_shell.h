// The demo shell drawn on a recording device with text of fixed metrics (every character
// half its size wide), so a test can read what a frame wrote and drew, and where.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/headless_app.h"
#include "ui/widget_probe.h"

class RecordedShell {
public:
    RecordedShell(int width, int height) {
        auto factory = std::make_unique<probe::ProbeFactory>();
        factory->clientWidth = static_cast<uint32_t>(width);
        factory->clientHeight = static_cast<uint32_t>(height);
        devices_ = factory.get();
        HeadlessOptions o;
        o.width = width;
        o.height = height;
        o.demo = true;
        o.devices = std::move(factory);
        o.textEngine = std::make_shared<probe::FixedTextEngine>();
        h = std::make_unique<HeadlessApp>(std::move(o));
    }

    // Runs `ms` of frames, then records one more.
    probe::ProbeDevice& frame(int ms) {
        h->run(ms, 50);
        device().forget();
        h->frameAfter(16);
        return device();
    }
    std::vector<probe::DrawnText> texts() {
        std::vector<probe::DrawnText> out;
        for (const auto& [index, text] : device().texts) {
            const DrawCall& c = device().calls[index];
            out.push_back({text, c.rect, c.a, c.color});
        }
        return out;
    }
    probe::ProbeDevice& device() { return *static_cast<probe::ProbeDevice*>(devices_->device); }

    std::unique_ptr<HeadlessApp> h;

private:
    probe::ProbeFactory* devices_ = nullptr;
};

inline const probe::DrawnText* textAt(const std::vector<probe::DrawnText>& texts, float x, float y) {
    for (const probe::DrawnText& t : texts)
        if (std::fabs(t.box.x - x) < 0.01f && std::fabs(t.box.y - y) < 0.01f) return &t;
    return nullptr;
}

