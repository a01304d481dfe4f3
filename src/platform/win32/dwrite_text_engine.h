// The DirectWrite side of TextEngine, shared with the Direct2D devices that draw its layouts.
#pragma once
#include <windows.h>
#include <dwrite.h>
#include <wrl/client.h>

#include "platform/text_engine.h"

namespace platform::win32 {

class DWriteTextLayout : public TextLayout {
public:
    explicit DWriteTextLayout(Microsoft::WRL::ComPtr<IDWriteTextLayout> layout);
    float width() const override { return width_; }
    float height() const override { return height_; }
    float inkLeft() const override { return inkLeft_; }
    float inkTop() const override { return inkTop_; }
    float inkRight() const override { return inkRight_; }
    float inkBottom() const override { return inkBottom_; }
    IDWriteTextLayout* layout() const { return layout_.Get(); }
    // False when DirectWrite could not measure the text.
    bool valid() const { return valid_; }

private:
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout_;
    bool valid_ = false;
    float width_ = 0, height_ = 0;
    float inkLeft_ = 0, inkTop_ = 0, inkRight_ = 0, inkBottom_ = 0;
};

} // namespace platform::win32
