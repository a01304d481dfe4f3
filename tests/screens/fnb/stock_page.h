// The stock page as the operator reaches it: the module entry "Stok & Supplier" opened through
// the shell of a headless application. Clicks, keys and the wheel go through the shell's input
// routing to the page, so what a test clicks is what the last frame drew.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/screen_registry.h"
#include "screens/fnb/fnb_registration.h"
#include "screens/fnb/stock_screen.h"
#include "support/headless_app.h"
#include "support/poll_until.h"

// The shell state the stock tests read, in one place.
inline std::wstring& shownToast(App& app) { return app.toasts.text; }
inline bool shownToastIsError(App& app) { return app.toasts.isError; }
inline const std::wstring& sessionTokenOf(App& app) { return app.session.token; }

class StockPageTest : public ::testing::Test {
protected:
    void TearDown() override {
        h.reset();
        clearScreenMakers();
    }

    void makeApp(HeadlessOptions options) {
        registerFnbSubsystem();
        h = std::make_unique<HeadlessApp>(std::move(options));
    }

    // Opens the page from wherever the shell stands and lets its entrance finish.
    void enterPage() {
        app().openModuleByName(L"Stok & Supplier");
        ASSERT_NE(dynamic_cast<StockScreen*>(app().currentScreen.get()), nullptr);
        h->run(600);
    }

    App& app() { return h->app(); }
    StockScreen& page() { return *dynamic_cast<StockScreen*>(app().currentScreen.get()); }
    bool onStockPage() { return dynamic_cast<StockScreen*>(app().currentScreen.get()) != nullptr; }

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
    void key(int virtualKey, bool ctrl = false) {
        app().onKeyDown(virtualKey, ctrl, false);
        frame();
    }
    void typeText(const std::wstring& text) {
        for (wchar_t c : text) app().onChar(c);
        frame();
    }

    // Frames until the page has no request out.
    void settle() {
        ASSERT_TRUE(pollUntil([&] { return !page().overviewRequest && !page().actionRequest; }, [&] { frame(); }));
        frame();
    }

    const std::wstring& toast() { return shownToast(app()); }
    bool toastIsError() { return shownToastIsError(app()); }

    std::unique_ptr<HeadlessApp> h;
};
