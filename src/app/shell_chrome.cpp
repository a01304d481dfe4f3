/*
 * Turns pointer and wheel events over the top bar and the sidebar into hover targets and actions,
 * and steps their animations each frame. Hit rectangles and animation state live in App's sidebar
 * and topBar; this layer keeps none of its own. On the sign-in pages every input handler returns
 * false, so the event passes on. Elsewhere a move is always taken, after being handed to the page,
 * while a press is taken only when it hits a control.
 */
#include "app/shell_chrome.h"

#include "app/app.h"
#include "app/cashier_lock.h"
#include "foundation/settings.h"
#include "platform/audio.h"

namespace {

bool onLogin(const App& app) { return app.onSignInPage(); }

// Hand over anything in `rect`, arrow elsewhere; true when over it.
bool hoverButton(ButtonAnim& anim, const Rect& rect, Vec2 p) {
    const bool over = rect.contains(p);
    anim.hover.target = over ? 1.0f : 0.0f;
    return over;
}

} // namespace

void ShellChrome::onSignIn(App& app) {
    // Every sign-in lands on the dashboard, the first entry: the list starts at the top so
    // the active entry is in view whatever the previous operator scrolled to.
    app.sidebar.scroll = 0;
    app.sidebar.scrollTarget = 0;
}

void ShellChrome::update(App& app, float dt) {
    app.sidebar.step(dt);
    app.topBar.step(dt);
}

bool ShellChrome::onPointerMove(App& app, Vec2 p) {
    if (onLogin(app)) return false;
    Sidebar& side = app.sidebar;
    TopBar& bar = app.topBar;
    bool over = false;
    // Cleared for every entry first, because the loop below only raises the targets of entries
    // under the pointer.
    for (ButtonAnim& a : side.itemAnims) a.hover.target = 0;
    for (const HitRect& hit : side.hits) {
        if (!hit.rect.contains(p)) continue;
        // A hit whose id has no animation, negative or past the end, still gives the hand cursor.
        if (hit.id >= 0 && hit.id < static_cast<int>(side.itemAnims.size())) side.itemAnims[hit.id].hover.target = 1;
        over = true;
    }
    // The |= form evaluates every call; with || the first button hit would skip the rest and leave
    // their hover targets stale.
    over |= hoverButton(side.logoutAnim, side.logoutButton, p);
    over |= hoverButton(bar.searchAnim, bar.searchBox, p);
    over |= hoverButton(bar.currencyAnim, bar.currencyButton, p);
    over |= hoverButton(bar.lockAnim, bar.lockButton, p);
    over |= hoverButton(bar.assistantAnim, bar.assistantButton, p);
    over |= hoverButton(bar.muteAnim, bar.muteButton, p);
    over |= side.operatorCard.contains(p);
    // Called from here because returning true ends the walk, so the page would otherwise miss the
    // move.
    if (app.currentScreen) app.currentScreen->onMouseMove(app, p);
    // After the page, so the hand over the chrome wins.
    if (over) setHandCursor(true);
    return true;
}

bool ShellChrome::onPointerDown(App& app, Vec2 p) {
    if (onLogin(app)) return false;
    const TopBar& bar = app.topBar;
    if (bar.muteButton.contains(p)) {
        app.muted = !app.muted;
        // Muting also cuts off a sound that is already playing.
        if (app.muted) platform::stopSound();
        app.toast(app.muted ? L"Suara notifikasi dibisukan (Mute)." : L"Suara notifikasi diaktifkan.", false);
        return true;
    }
    if (bar.assistantButton.contains(p)) {
        app.assistant().toggleChat();
        return true;
    }
    if (bar.lockButton.contains(p)) {
        app.lock.engage(app, kLockToastButton);
        return true;
    }
    if (bar.currencyButton.contains(p)) {
        // Loaded before the flip, so the toggle and the save start from the loaded settings.
        Settings::load();
        Settings::useIdr = !Settings::useIdr;
        Settings::save();
        app.toast(Settings::useIdr ? L"Format mata uang diubah ke IDR (Rupiah Indonesia)."
                                   : L"Format mata uang diubah ke Rp (Rupiah Indonesia).",
                  false);
        return true;
    }
    if (bar.searchBox.contains(p)) {
        app.palette.open();
        app.ensureTvScreen();
        return true;
    }
    const Sidebar& side = app.sidebar;
    if (side.operatorCard.contains(p)) {
        app.navigate(ScreenProfil, 0);
        return true;
    }
    if (side.logoutButton.contains(p)) {
        app.closeQuestion.requestSignOut(app);
        return true;
    }
    // The first matching entry takes the press and ends the search, unlike hover, which visits
    // every match.
    for (const HitRect& hit : side.hits) {
        if (hit.rect.contains(p)) {
            app.sidebar.click(app, hit.id);
            return true;
        }
    }
    return false;
}

bool ShellChrome::onWheel(App& app, float delta) {
    if (onLogin(app)) return false;
    // The wheel event carries no position, so the last known pointer position is passed along.
    return app.sidebar.scrollBy(app.mousePos, delta);
}
