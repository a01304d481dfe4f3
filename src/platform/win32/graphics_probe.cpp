// The graphics card as DXGI sees it: the first hardware adapter (not Microsoft's software
// one) on which a Direct3D 11 device can be made; and whether this is a Remote Desktop
// session.
#include "platform/graphics_probe.h"

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

using Microsoft::WRL::ComPtr;

// The Basic Render Driver: Microsoft's software rasterizer under an adapter's name.
bool isSoftwareAdapter(const DXGI_ADAPTER_DESC1& d) {
    return (d.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 || (d.VendorId == 0x1414 && d.DeviceId == 0x8c);
}

} // namespace

AcceleratedRendererInfo probeAcceleratedRenderer() {
    AcceleratedRendererInfo info;
    ComPtr<IDXGIFactory1> factory;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.GetAddressOf()))))
        return info;
    ComPtr<IDXGIAdapter1> adapter;
    for (UINT i = 0; factory->EnumAdapters1(i, adapter.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC1 desc{};
        if (FAILED(adapter->GetDesc1(&desc)) || isSoftwareAdapter(desc)) continue;
        // The drawing layer asks for BGRA surfaces; an adapter without them is no use to it.
        ComPtr<ID3D11Device> device;
        const HRESULT made = D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr,
                                               D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                               device.GetAddressOf(), nullptr, nullptr);
        if (FAILED(made)) continue;
        info.available = true;
        info.rendererName = "direct3d11";
        info.glRenderer = win32::utf8Path(desc.Description);
        break;
    }
    return info;
}

bool remoteSessionActive() { return GetSystemMetrics(SM_REMOTESESSION) != 0; }

} // namespace platform
