// The TV page's unit dialogs in a demo session, driven through the page's dialog hooks as
// the page itself drives them: open, presses at the places the dialog drew, keys and typed
// characters, frames of the fake clock for the open animation, and pictures of the page
// with the dialog over it under build/artifacts/.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "support/headless_app.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"
#include "tv/unit_dialog_layout.h"

class UnitDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.demo = true;
        h = std::make_unique<HeadlessApp>(std::move(o));
        h->frameAfter(16);
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        ASSERT_NE(screen(), nullptr);
    }
    void TearDown() override {
        h.reset();
        clearScreenMakers();
    }

    App& app() { return h->app(); }
    TvScreen* screen() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }
    TvScreen& tv() { return *screen(); }
    TvUnit& unit(int64_t id) { return *tv().findUnit(id); }
    float sw() { return app().renderer.width(); }
    float sh() { return app().renderer.height(); }

    // Opens through the page's hook and lets the open animation finish.
    void open(UnitDialogKind kind, int64_t tvId) {
        tv().hooks.openUnitDialog(tv(), app(), kind, tvId);
        settle();
    }
    void settle() { h->run(400); }
    bool press(Vec2 p) { return tv().hooks.dialogMouseDown(tv(), app(), p); }
    bool press(const Rect& r) { return press(Vec2(r.centerX(), r.centerY())); }
    void move(Vec2 p) { tv().hooks.dialogMouseMove(tv(), app(), p); }
    void key(int vk, bool ctrl = false) { tv().hooks.dialogKey(tv(), app(), vk, ctrl, false); }
    void type(const std::wstring& text) {
        for (wchar_t c : text) tv().hooks.dialogChar(tv(), app(), c);
    }
    UnitDialogKind kind() { return static_cast<UnitDialogKind>(tv().dialogType); }
    const std::wstring& toast() { return app().toasts.text; }
    bool toastIsError() { return app().toasts.isError; }
    void clearToast() {
        app().toasts.text.clear();
        app().toasts.isError = false;
    }

    // The page with the open dialog over it, drawn offscreen at the application's size and
    // written to build/artifacts/<name>. Also fills the dialog's row lists, as a frame does.
    void picture(const std::string& name) {
        Renderer r;
        r.logSink = [](const std::string&) {};
        const auto w = static_cast<uint32_t>(sw()), hgt = static_cast<uint32_t>(sh());
        r.deviceFactory = platform::createOffscreenDeviceFactory(w, hgt);
        r.textEngine = platform::createTextEngine();
        r.resize(w, hgt, 1);
        // Several frames so the fields' focus springs settle as a cashier would see them.
        std::vector<uint32_t> px;
        uint32_t pw = 0, ph = 0;
        for (int i = 0; i < 12; ++i) {
            r.begin(Palette::background());
            r.timeSecondsValue = 0.37f;
            tv().draw(app(), r, 0.016f);
            tv().hooks.drawDialog(tv(), app(), r, 0.05f);
            if (i == 11) {
                ASSERT_NE(r.target(), nullptr);
                ASSERT_TRUE(r.target()->readPixels(px, pw, ph));
            }
            r.end();
        }
        ASSERT_TRUE(platform::writePngFile(artifactPath(name), px, pw, ph)) << name;
    }

    std::unique_ptr<HeadlessApp> h;
};
