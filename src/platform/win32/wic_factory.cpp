// COM set-up per thread and the imaging factory.
#include "platform/win32/wic_factory.h"

namespace platform::win32 {
namespace {

// Undoes this thread's own successful CoInitializeEx when the thread ends.
struct ComApartment {
    HRESULT hr = E_FAIL;
    ComApartment() { hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }
    ~ComApartment() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

} // namespace

bool ensureComOnThisThread() {
    thread_local ComApartment apartment;
    // RPC_E_CHANGED_MODE: the thread already joined the multi-threaded apartment, where
    // the imaging objects work just as well.
    return SUCCEEDED(apartment.hr) || apartment.hr == RPC_E_CHANGED_MODE;
}

Microsoft::WRL::ComPtr<IWICImagingFactory> wicFactory() {
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    if (!ensureComOnThisThread()) return factory;
    // The second version of the factory where the system has it, else the first.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return factory;
    factory.Reset();
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        factory.Reset();
    return factory;
}

} // namespace platform::win32
