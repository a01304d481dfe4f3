// The window on SDL2 and its two drawing devices.
//
//   software: Cairo draws straight into the window's shared-memory surface, which
//             SDL_UpdateWindowSurface puts on screen (X11 MIT-SHM). The hint
//             SDL_HINT_FRAMEBUFFER_ACCELERATION = "0" is set before the window exists, or
//             SDL would quietly route that surface through an OpenGL texture.
//   hardware: Cairo draws into an image that an accelerated SDL renderer uploads as a
//             streaming texture and presents.
//
// A failed surface update, texture update, copy or present, a render-device reset (seen
// through an event watch) or an unbalanced clip/layer stack makes endDraw report failure,
// so the Renderer's failure accounting (and the switch to software) work here as well.
//
// Index
//   SDL start, cursor
//   SurfaceDevice (software), TextureDevice (hardware)
//   device factory, SdlWindow
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/linux/cairo_canvas.h"
#include "platform/linux/input_sdl.h"
#include "platform/window.h"

namespace platform {
namespace {

bool ensureVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void (*gCursorHook)(bool) = nullptr;

// ---- Software: the window's own surface ----

class SurfaceDevice : public CairoCanvas {
public:
    explicit SurfaceDevice(SDL_Window* window) : window_(window) {}
    ~SurfaceDevice() override {
        detach();
        if (wrapped_) cairo_surface_destroy(wrapped_);
        if (scratch_) cairo_surface_destroy(scratch_);
    }

    bool open() { return rewrap(); }
    DeviceKind kind() const override { return DeviceKind::Software; }

    void beginDraw() override {
        frameFailed_ = false;
        // SDL replaces the surface after a size change; the memory Cairo draws into must be
        // the surface's current pixels.
        SDL_Surface* now = SDL_GetWindowSurface(window_);
        if ((now != sdlSurface_ || !now || now->pixels != pixels_ || now->w != static_cast<int>(pixelWidth()) ||
             now->h != static_cast<int>(pixelHeight())) &&
            !rewrap())
            frameFailed_ = true;
        startFrame();
    }

    unsigned long endDraw() override {
        bool balanced = finishFrame();
        if (frameFailed_ || !surface()) return kDeviceFailed;
        if (converting_) {
            // The window's pixel format is not Cairo's: convert into it on the way out.
            if (SDL_MUSTLOCK(sdlSurface_) && SDL_LockSurface(sdlSurface_) != 0) return kDeviceFailed;
            int rc = SDL_ConvertPixels(sdlSurface_->w, sdlSurface_->h, SDL_PIXELFORMAT_RGB888,
                                       cairo_image_surface_get_data(scratch_), cairo_image_surface_get_stride(scratch_),
                                       sdlSurface_->format->format, sdlSurface_->pixels, sdlSurface_->pitch);
            if (SDL_MUSTLOCK(sdlSurface_)) SDL_UnlockSurface(sdlSurface_);
            if (rc != 0) return kDeviceFailed;
        }
        if (SDL_UpdateWindowSurface(window_) != 0) return kDeviceFailed;
        return balanced ? kDeviceOk : kDeviceUnbalanced;
    }

    unsigned long resize(uint32_t, uint32_t) override {
        // The surface follows the window; SDL hands out a new one after a size change.
        return rewrap() ? kDeviceOk : kDeviceFailed;
    }

private:
    bool rewrap() {
        detach();
        if (wrapped_) cairo_surface_destroy(wrapped_);
        if (scratch_) cairo_surface_destroy(scratch_);
        wrapped_ = scratch_ = nullptr;
        sdlSurface_ = SDL_GetWindowSurface(window_);
        pixels_ = sdlSurface_ ? sdlSurface_->pixels : nullptr;
        if (!sdlSurface_) return false;
        int w = sdlSurface_->w, h = sdlSurface_->h;
        uint32_t fmt = sdlSurface_->format->format;
        bool direct = (fmt == SDL_PIXELFORMAT_RGB888 || fmt == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(sdlSurface_) &&
                      sdlSurface_->pitch == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
        converting_ = !direct;
        if (direct) {
            wrapped_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(sdlSurface_->pixels),
                                                           CAIRO_FORMAT_RGB24, w, h, sdlSurface_->pitch);
            return attach(wrapped_);
        }
        scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        return attach(scratch_);
    }

    SDL_Window* window_;
    SDL_Surface* sdlSurface_ = nullptr;
    void* pixels_ = nullptr;
    cairo_surface_t* wrapped_ = nullptr;
    cairo_surface_t* scratch_ = nullptr;
    bool converting_ = false;
    bool frameFailed_ = false;
};

// ---- Hardware: accelerated renderer + streaming texture ----

class TextureDevice : public CairoCanvas {
public:
    explicit TextureDevice(SDL_Window* window) : window_(window) {}
    ~TextureDevice() override {
        SDL_DelEventWatch(&TextureDevice::watch, this);
        detach();
        if (image_) cairo_surface_destroy(image_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    unsigned long open(uint32_t w, uint32_t h) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) return kDeviceFailed;
        SDL_AddEventWatch(&TextureDevice::watch, this);
        return makeImage(w, h);
    }

    DeviceKind kind() const override { return DeviceKind::Hardware; }
    void beginDraw() override { startFrame(); }

    unsigned long endDraw() override {
        bool balanced = finishFrame();
        if (lost_.load()) return kDeviceLost;
        if (!texture_ || !image_) return kDeviceFailed;
        // An idle page draws the same picture many times a second; uploading and presenting
        // it again would keep a software GL stack busy for nothing. The window keeps what was
        // last presented, so an unchanged frame is skipped unless the window lost its
        // contents (exposed, resized, restored) since.
        // Only the rows that changed are uploaded (a quiet page changes a clock, a countdown).
        int first = 0, last = -1;
        if (unchangedSinceShown(first, last)) return balanced ? kDeviceOk : kDeviceUnbalanced;
        const int stride = cairo_image_surface_get_stride(image_);
        const SDL_Rect band{0, first, static_cast<int>(pixelWidth()), last - first + 1};
        if (SDL_UpdateTexture(texture_, &band, cairo_image_surface_get_data(image_) + size_t(first) * size_t(stride),
                              stride) != 0)
            return kDeviceFailed;
        if (SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
            return kDeviceFailed;
        SDL_RenderPresent(renderer_);
        if (lost_.load()) return kDeviceLost;
        return balanced ? kDeviceOk : kDeviceUnbalanced;
    }

    unsigned long resize(uint32_t w, uint32_t h) override {
        if (w == pixelWidth() && h == pixelHeight()) return kDeviceOk;
        return makeImage(w, h);
    }

private:
    static int SDLCALL watch(void* self, SDL_Event* event) {
        auto* device = static_cast<TextureDevice*>(self);
        if (event->type == SDL_RENDER_DEVICE_RESET) device->lost_.store(true);
        if (event->type == SDL_RENDER_TARGETS_RESET) device->mustPresent_.store(true);
        if (event->type == SDL_WINDOWEVENT) {
            switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                device->mustPresent_.store(true);
                break;
            default: break;
            }
        }
        return 0;
    }

    // True when the finished image equals the last one presented and nothing asked for a
    // fresh present. Otherwise the rows [first, last] that differ from it (all of them when
    // a present was asked for or there is no reference yet) become part of the reference.
    bool unchangedSinceShown(int& first, int& last) {
        cairo_surface_flush(image_);
        const unsigned char* data = cairo_image_surface_get_data(image_);
        const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(image_));
        const int height = cairo_image_surface_get_height(image_);
        const size_t size = stride * static_cast<size_t>(height);
        first = 0;
        last = height - 1;
        if (!data || height <= 0) return false;
        const bool forced = mustPresent_.exchange(false);
        if (forced || shown_.size() != size) {
            shown_.assign(data, data + size);
            return false;
        }
        auto same = [&](int row) {
            return std::memcmp(shown_.data() + size_t(row) * stride, data + size_t(row) * stride, stride) == 0;
        };
        while (first < height && same(first)) ++first;
        if (first == height) return true;
        while (last > first && same(last)) --last;
        std::memcpy(shown_.data() + size_t(first) * stride, data + size_t(first) * stride,
                    size_t(last - first + 1) * stride);
        return false;
    }

    unsigned long makeImage(uint32_t w, uint32_t h) {
        detach();
        if (image_) cairo_surface_destroy(image_);
        if (texture_) SDL_DestroyTexture(texture_);
        image_ = nullptr;
        texture_ = nullptr;
        shown_.clear();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(w), static_cast<int>(h));
        if (!texture_) return kDeviceFailed;
        image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
        if (!attach(image_)) return kDeviceOutOfMemory;
        return kDeviceOk;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    cairo_surface_t* image_ = nullptr;
    std::atomic<bool> lost_{false};
    std::atomic<bool> mustPresent_{true};
    std::vector<unsigned char> shown_;  // the last presented image, for skipping repeats
};

// ---- Factory and window ----

class KeptPlace {
public:
    explicit KeptPlace(SDL_Window* window) : window_(window) {
        const Uint32 flags = SDL_GetWindowFlags(window_);
        normal_ = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                            SDL_WINDOW_MINIMIZED)) == 0;
        SDL_GetWindowPosition(window_, &x_, &y_);
        SDL_GetWindowSize(window_, &w_, &h_);
    }
    ~KeptPlace() {
        if (!normal_) return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        if (w != w_ || h != h_) SDL_SetWindowSize(window_, w_, h_);
        if (x != x_ || y != y_) SDL_SetWindowPosition(window_, x_, y_);
    }
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

private:
    SDL_Window* window_;
    bool normal_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

class SdlDeviceFactory : public DrawDeviceFactory {
public:
    explicit SdlDeviceFactory(SDL_Window* window) : window_(window) {}

    std::unique_ptr<DrawDevice> createDevice(DeviceKind kind, uint32_t w, uint32_t h, unsigned long& code) override {
        // Switching between the surface and an accelerated renderer can make SDL recreate the
        // X window, which the window manager then places again (shifted by its decorations).
        // The user's window stays where and as big as it was.
        KeptPlace kept(window_);
        if (kind == DeviceKind::Hardware) {
            auto device = std::make_unique<TextureDevice>(window_);
            code = device->open(w, h);
            if (code != kDeviceOk) return nullptr;
            return device;
        }
        auto device = std::make_unique<SurfaceDevice>(window_);
        if (!device->open()) {
            code = kDeviceFailed;
            return nullptr;
        }
        code = kDeviceOk;
        return device;
    }

    void clientPixelSize(uint32_t& w, uint32_t& h) override {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        w = static_cast<uint32_t>(pw > 0 ? pw : 1);
        h = static_cast<uint32_t>(ph > 0 ? ph : 1);
    }

private:
    SDL_Window* window_;
};

class SdlWindow : public Window {
public:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}
    ~SdlWindow() override { SDL_DestroyWindow(window_); }

    void pixelSize(uint32_t& w, uint32_t& h) const override {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        w = static_cast<uint32_t>(pw > 0 ? pw : 0);
        h = static_cast<uint32_t>(ph > 0 ? ph : 0);
    }
    void setSize(int w, int h) override { SDL_SetWindowSize(window_, w, h); }
    std::unique_ptr<DrawDeviceFactory> deviceFactory() override { return std::make_unique<SdlDeviceFactory>(window_); }
    bool pumpEvents(std::vector<InputEvent>* out) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) closed_ = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (out) translateSdlEvent(event, *out);
        }
        return !closed_;
    }
    bool waitForEvent(int timeoutMs) override { return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1; }
    void* nativeHandle() const override { return window_; }

private:
    SDL_Window* window_;
    bool closed_ = false;
};

} // namespace

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, std::string& error) {
    if (!ensureVideo(error)) return nullptr;
    // The hint is read when the window's surface is first made, so set it again in case
    // someone else started the video subsystem.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window);
}

void setSystemCursorHook(void (*hook)(bool)) { gCursorHook = hook; }

void announceRenderDeviceReset() {
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&event);
}

void setSystemCursor(bool hand) {
    if (gCursorHook) {
        gCursorHook(hand);
        return;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    static SDL_Cursor* handCursor = nullptr;
    static SDL_Cursor* arrowCursor = nullptr;
    SDL_Cursor*& c = hand ? handCursor : arrowCursor;
    if (!c) c = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (c) SDL_SetCursor(c);
}

} // namespace platform
