// Shell input routing. Every pointer move, press, key, character and wheel turn is offered
// to the ranked list of layers (app/shell_feature.h) from the top down, and what no layer
// takes goes to the current page. Keys and characters go first to the layers that hold the
// keyboard, in rank order, then to the others. Button releases go straight to the page.
// While the page shows a modal dialog only the layers drawn over every page (update dialog,
// tour, daily summary, cashier lock) are asked; the shortcuts, the palette, the assistant
// and the shell's chrome wait until the dialog closes.
//
// Index: the walk, the entry points, kiosk mode.
#include "app/app.h"
#include "platform/clock.h"

namespace {

// Whether a layer may take input now: a modal dialog of the page leaves only the layers
// above the shortcuts.
bool mayTake(const App& app, const ShellFeature& layer) {
    return !(app.currentScreen && app.currentScreen->modalOpen()) || layer.rank() < RankShortcuts;
}

// Offers one event to the layers; the name of the layer that took it, or "".
template <typename Offer>
const char* offer(const App& app, const std::vector<ShellFeature*>& layers, Offer&& take) {
    for (ShellFeature* layer : layers)
        if (mayTake(app, *layer) && take(*layer)) return layer->name();
    return "";
}

// Keys and characters: the layers holding the keyboard first, then the rest, each group in
// rank order.
template <typename Offer>
const char* offerKeyboard(App& app, const std::vector<ShellFeature*>& layers, Offer&& take) {
    for (ShellFeature* layer : layers)
        if (mayTake(app, *layer) && layer->holdsKeyboard(app) && take(*layer)) return layer->name();
    for (ShellFeature* layer : layers)
        if (mayTake(app, *layer) && !layer->holdsKeyboard(app) && take(*layer)) return layer->name();
    return "";
}

} // namespace

void App::onMouseMove(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    lastInputLayer = offer(*this, layers_, [&](ShellFeature& f) { return f.onPointerMove(*this, p); });
    if (std::shared_ptr<Screen> page = currentScreen; !*lastInputLayer && page) {
        page->onMouseMove(*this, p);
        lastInputLayer = "page";
    }
}

void App::onMouseDown(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    if (!transition.done) {
        lastInputLayer = "";
        return;
    }
    lastInputLayer = offer(*this, layers_, [&](ShellFeature& f) { return f.onPointerDown(*this, p); });
    if (std::shared_ptr<Screen> page = currentScreen; !*lastInputLayer && page) {
        page->onMouseDown(*this, p);
        lastInputLayer = "page";
    }
}

void App::onMouseUp(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    // Held for the call: a file dialog opened by the press lets frames run meanwhile, and
    // those may navigate away from this page.
    if (std::shared_ptr<Screen> page = currentScreen) page->onMouseUp(*this, p);
}

void App::onKeyDown(int virtualKey, bool ctrl, bool shift) {
    lastInputTick = platform::tickMs();
    const KeyPress k{virtualKey, ctrl, shift};
    lastInputLayer = offerKeyboard(*this, layers_, [&](ShellFeature& f) { return f.onKey(*this, k); });
    if (std::shared_ptr<Screen> page = currentScreen; !*lastInputLayer && page) {
        page->onKeyDown(*this, virtualKey, ctrl, shift);
        lastInputLayer = "page";
    }
}

void App::onChar(wchar_t c) {
    if (c < 32) return;
    lastInputTick = platform::tickMs();
    lastInputLayer = offerKeyboard(*this, layers_, [&](ShellFeature& f) { return f.onChar(*this, c); });
    if (std::shared_ptr<Screen> page = currentScreen; !*lastInputLayer && page) {
        page->onChar(*this, c);
        lastInputLayer = "page";
    }
}

void App::onWheelNotches(float notches) { onWheel(notches * -68.0f); }

void App::onWheel(float delta) {
    lastInputTick = platform::tickMs();
    lastInputLayer = offer(*this, layers_, [&](ShellFeature& f) { return f.onWheel(*this, delta); });
    if (std::shared_ptr<Screen> page = currentScreen; !*lastInputLayer && page) {
        page->onWheel(*this, delta);
        lastInputLayer = "page";
    }
}

void App::toggleKiosk() {
    if (!window) return;
    if (!kioskMode) {
        platform::WindowPlacement placement;
        if (!window->placement(placement)) return;
        savedPlacement = placement;
        if (!window->enterFullscreen()) return;
        kioskMode = true;
        toast(L"Mode Layar Penuh Kiosk Kasir aktif (Tekan F11 untuk keluar).", false);
    } else {
        window->restorePlacement(savedPlacement);
        kioskMode = false;
        toast(L"Keluar dari Mode Layar Penuh (F11).", false);
    }
}
