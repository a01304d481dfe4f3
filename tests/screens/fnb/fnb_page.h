// The F&B page as the operator reaches it: opened through the shell of a headless application,
// so clicks, keys, characters and the wheel take the shell's input routing and hit what the
// last frame drew.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/screen_registry.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/fnb/fnb_screen.h"
#include "support/headless_app.h"
#include "support/poll_until.h"

class FnbPageTest : public ::testing::Test {
protected:
    void TearDown() override {
        h.reset();
        clearScreenMakers();
        FnbQrMenu::setClipboardWriterForTests({});
    }

    void makeApp(HeadlessOptions options) {
        registerFnbSubsystem();
        h = std::make_unique<HeadlessApp>(std::move(options));
    }
    void makeDemoApp(int width = 1360, int height = 860) {
        HeadlessOptions o;
        o.width = width;
        o.height = height;
        o.demo = true;
        makeApp(std::move(o));
        enterPage();
    }

    // Opens the page and lets its entrance finish.
    void enterPage() {
        app().navigate(ScreenFnb, 0);
        ASSERT_NE(dynamic_cast<FnbScreen*>(app().currentScreen.get()), nullptr);
        h->run(600);
    }

    App& app() { return h->app(); }
    FnbScreen& page() { return *dynamic_cast<FnbScreen*>(app().currentScreen.get()); }

    void frame() { h->frameAfter(16); }

    void click(Vec2 p) {
        app().onMouseMove(p);
        app().onMouseDown(p);
        app().onMouseUp(p);
        frame();
    }
    void click(const Rect& r) {
        ASSERT_FALSE(r.isEmpty()) << "nothing drawn there";
        click(Vec2(r.centerX(), r.centerY()));
    }
    void key(int virtualKey, bool shift = false, bool ctrl = false) {
        app().onKeyDown(virtualKey, ctrl, shift);
        frame();
    }
    void typeText(const std::wstring& text) {
        for (wchar_t c : text) app().onChar(c);
        frame();
    }

    // The first row button of `kind` for item (or order) `id` in the last frame.
    Rect actionRect(int kind, int64_t id) {
        for (const FnbRowAction& a : page().rowActions)
            if (a.kind == kind && a.id == id) return a.rect;
        return Rect();
    }

    void takeAwayFnbRight() {
        app().session.operatorInfo.role = L"pegawai";
        app().session.operatorInfo.permissions = {{"kelola_fnb", false}};
    }

    const std::wstring& toast() { return app().toasts.text; }
    bool toastIsError() { return app().toasts.isError; }

    std::unique_ptr<HeadlessApp> h;
};
