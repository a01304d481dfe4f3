#include "assistant/guided_tour.h"

#include "app/app.h"
#include "assistant/assistant_feature.h"
#include "assistant/assistant_services.h"
#include "foundation/settings.h"
#include "platform/input.h"

void GuidedTour::finish() {
    step = -1;
    Settings::load();
    Settings::tourDone = true;
    Settings::save();
}

bool GuidedTour::running(const App& app) const { return step >= 0 && !app.onSignInPage() && assistantServices().drawTour; }

void GuidedTour::onSignIn(App& app) {
    signInClock = app.clockSeconds;
    autoChecked = false;
}

void GuidedTour::onSignOut(App&) {
    step = -1;
    signInClock = -1;
}

void GuidedTour::update(App& app, float dt) {
    if (step >= 0) stepTime += dt;
    // The tour takes every key and click while it runs, so it starts only in a build that
    // can show it.
    if (!assistantServices().drawTour) return;
    if (app.signedIn() && !app.onSignInPage() &&
        !autoChecked && signInClock >= 0 && app.clockSeconds - signInClock > 2 && app.transition.done) {
        autoChecked = true;
        Settings::load();
        if (!Settings::tourDone) {
            step = 0;
            stepTime = 0;
        }
    }
}

void GuidedTour::drawOverlay(App& app, Renderer& r) {
    if (step < 0 || app.onSignInPage()) return;
    if (assistantServices().drawTour) assistantServices().drawTour(app, r);
}

bool GuidedTour::pointer(App& app, Vec2 p, bool click) {
    if (step < 0) return false;
    const bool overButton = nextButton.contains(p) || skipButton.contains(p);
    if (!click) {
        setHandCursor(overButton);
        return true;
    }
    if (skipButton.contains(p))
        finish();
    else if (nextButton.contains(p))
        advance(app);
    return true;
}

void GuidedTour::advance(App& app) {
    if (step < 0) return;
    stepTime = 0;
    step += 1;
    if (step >= kTourSteps) {
        finish();
        owner_.confetti.burst(app, -1, -1);
        app.toast(L"Tur selesai! Selamat menjalankan rental.", false);
    }
}

bool GuidedTour::onPointerMove(App& app, Vec2 p) {
    if (!running(app)) return false;
    pointer(app, p, false);
    return true;
}

bool GuidedTour::onPointerDown(App& app, Vec2 p) {
    if (!running(app)) return false;
    pointer(app, p, true);
    return true;
}

bool GuidedTour::onKey(App& app, const KeyPress& k) {
    if (!running(app)) return false;
    namespace vk = platform::vk;
    // The shell's shortcuts stay usable: the window's own (F11, Ctrl+Shift+G) leave the tour
    // where it is; one that changes the page or covers it (F1..F5, Ctrl+L/I/K) ends it first.
    if (k.vk == vk::F1 + 10 || (k.ctrl && k.shift && k.vk == 'G')) return false;
    const bool pageKey = !k.ctrl && !k.shift && k.vk >= vk::F1 && k.vk < vk::F1 + 5;
    if (pageKey || (k.ctrl && !k.shift && (k.vk == 'L' || k.vk == 'I' || k.vk == 'K'))) {
        finish();
        return false;
    }
    if (k.vk == vk::Escape) {
        finish();
    } else if (k.vk == vk::Return || k.vk == vk::Space || k.vk == vk::Right) {
        // As a press on "Lanjut", without going through its rectangle: before the first
        // card is drawn both buttons are still empty and would both hold the origin.
        advance(app);
    }
    return true;
}
