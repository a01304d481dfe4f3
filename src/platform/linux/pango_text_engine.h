// The Pango side of TextEngine, shared with the Cairo devices that draw its layouts.
#pragma once
#include <pango/pangocairo.h>

#include "platform/text_engine.h"

namespace platform {

class PangoTextLayout : public TextLayout {
public:
    explicit PangoTextLayout(PangoLayout* layout);  // takes the reference
    ~PangoTextLayout() override;
    float width() const override { return width_; }
    float height() const override { return height_; }
    float inkLeft() const override { return inkLeft_; }
    float inkTop() const override { return inkTop_; }
    float inkRight() const override { return inkRight_; }
    float inkBottom() const override { return inkBottom_; }
    PangoLayout* layout() const { return layout_; }

private:
    PangoLayout* layout_;
    float width_ = 0, height_ = 0;
    float inkLeft_ = 0, inkTop_ = 0, inkRight_ = 0, inkBottom_ = 0;
};

} // namespace platform
