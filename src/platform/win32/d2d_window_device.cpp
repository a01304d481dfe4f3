// Direct2D devices that draw into the program's window (HWND render targets).
#include <algorithm>

#include "platform/win32/d2d_canvas.h"
#include "platform/win32/d2d_device.h"
#include "platform/win32/device_reset.h"

using Microsoft::WRL::ComPtr;

namespace platform::win32 {
namespace {

class WindowDevice : public D2DCanvas {
public:
    WindowDevice(const D2DResources& resources, DeviceKind kind) : D2DCanvas(resources), kind_(kind) {}

    unsigned long create(ID2D1Factory* factory, HWND window, uint32_t w, uint32_t h) {
        // Hardware: the default type, which Direct2D puts on the graphics card when it can;
        // software: drawn by the processor. The window has no alpha, presents wait for
        // the display's vertical blank.
        const auto type = kind_ == DeviceKind::Software ? D2D1_RENDER_TARGET_TYPE_SOFTWARE
                                                        : D2D1_RENDER_TARGET_TYPE_DEFAULT;
        const auto props = D2D1::RenderTargetProperties(
            type, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96, 96,
            D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
        ComPtr<ID2D1HwndRenderTarget> target;
        const HRESULT hr = factory->CreateHwndRenderTarget(
            props, D2D1::HwndRenderTargetProperties(window, D2D1::SizeU(w, h), D2D1_PRESENT_OPTIONS_NONE), &target);
        if (FAILED(hr)) return static_cast<unsigned long>(hr);
        hwndTarget_ = target;
        resetsAtCreation_ = renderDeviceResetCount();
        unsigned long code = kDeviceOk;
        if (!attach(target, w, h, code)) {
            hwndTarget_.Reset();
            return code;
        }
        return kDeviceOk;
    }

    DeviceKind kind() const override { return kind_; }

    // A hardware device that saw an announced reset of the graphics device is gone for
    // good, as after a real one: every present reports the loss until it is replaced.
    unsigned long endDraw() override {
        const unsigned long code = D2DCanvas::endDraw();
        if (kind_ == DeviceKind::Hardware && renderDeviceResetCount() != resetsAtCreation_) return kDeviceLost;
        return code;
    }

    unsigned long resize(uint32_t w, uint32_t h) override {
        if (!hwndTarget_) return kDeviceFailed;
        w = w ? w : 1;
        h = h ? h : 1;
        if (w == pixelWidth() && h == pixelHeight()) return kDeviceOk;
        const HRESULT hr = hwndTarget_->Resize(D2D1::SizeU(w, h));
        if (FAILED(hr)) return static_cast<unsigned long>(hr);
        // Same target, new size: re-attaching keeps the brush and resets the clip box.
        unsigned long code = kDeviceOk;
        if (!attach(hwndTarget_, w, h, code)) {
            hwndTarget_.Reset();
            return code;
        }
        return kDeviceOk;
    }

private:
    DeviceKind kind_;
    ComPtr<ID2D1HwndRenderTarget> hwndTarget_;
    uint64_t resetsAtCreation_ = 0;
};

class WindowDeviceFactory : public DrawDeviceFactory {
public:
    explicit WindowDeviceFactory(HWND window) : window_(window) {}

    std::unique_ptr<DrawDevice> createDevice(DeviceKind kind, uint32_t w, uint32_t h, unsigned long& code) override {
        if (!resources_.factory && !resources_.create(code)) return nullptr;
        if (!IsWindow(window_)) {
            code = kDeviceFailed;
            return nullptr;
        }
        auto device = std::make_unique<WindowDevice>(resources_, kind == DeviceKind::Software ? DeviceKind::Software
                                                                                              : DeviceKind::Hardware);
        code = device->create(resources_.factory.Get(), window_, w ? w : 1, h ? h : 1);
        if (code != kDeviceOk) return nullptr;
        return device;
    }

    void clientPixelSize(uint32_t& w, uint32_t& h) override {
        RECT r{};
        if (!GetClientRect(window_, &r)) r = {};
        w = uint32_t(std::max<LONG>(r.right - r.left, 0));
        h = uint32_t(std::max<LONG>(r.bottom - r.top, 0));
    }

private:
    HWND window_;
    D2DResources resources_;
};

} // namespace

// No reset is ever announced where the window code (which counts them) is not linked in.
__attribute__((weak)) uint64_t renderDeviceResetCount() { return 0; }

std::unique_ptr<DrawDeviceFactory> createWindowDeviceFactory(HWND window) {
    return std::make_unique<WindowDeviceFactory>(window);
}

} // namespace platform::win32
