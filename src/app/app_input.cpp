// Shell input routing. Every pointer move, press, key, character and wheel turn is offered
// to the shell's layers in one fixed order, from the most modal down, and what no layer
// takes goes to the current page. The order and each layer's reactions live in one table
// (kLayers); a layer that has nothing to do with an event kind leaves that slot empty.
//
//   layer       move  press  key  char  wheel   up while
//   update       x     x      x    x     x      the update dialog shows
//   tour         x     x      x                 the guided tour runs (not on login)
//   summary      x     x      x                 the daily-summary panel is open
//   lock         x     x      x    x            the cashier lock is on (not on login)
//   chat         x     x      x    x     x      the assistant chat panel is open (not on login)
//   shortcuts               x                   always (Ctrl+L/I/K, F11, Ctrl+Shift+G, F1..F5)
//   palette      x     x      x    x     x      the command palette is open (not on login)
//   assistant    x     x                        the assistant widget may show
//   shell        x     x                 x      any page but login (top bar, sidebar)
//   page         x     x      x    x     x      there is a current page
//
// A handler returns true when it took the event; the walk then stops. Button releases go
// straight to the page (no layer sees them) and so do not appear here.
//
// Index: layer handlers (update .. page), the table, the entry points, kiosk mode.
#include <cmath>

#include "app/app.h"
#include "app/sounds.h"
#include "foundation/settings.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

namespace vk = platform::vk;
constexpr int kF11 = vk::F1 + 10;

struct KeyPress {
    int vk;
    bool ctrl;
    bool shift;
};

bool onLogin(const App& app) { return app.currentScreenId == ScreenLogin; }

// Hand over anything in `rect`, arrow elsewhere; true when over it.
bool hoverButton(ButtonAnim& anim, const Rect& rect, Vec2 p) {
    bool over = rect.contains(p);
    anim.hover.target = over ? 1.0f : 0.0f;
    return over;
}

// ---- update dialog: takes everything while it shows -------------------------------------

bool updateActive(const App& app) { return app.updateDialogShown(); }

bool updateMove(App& app, Vec2 p) {
    bool a = app.updater.hasPrimaryButton() && hoverButton(app.updatePrimaryAnim, app.updatePrimaryButton, p);
    bool b = app.updater.hasLaterButton() && hoverButton(app.updateLaterAnim, app.updateLaterButton, p);
    bool c = app.updater.hasCloseButton() && hoverButton(app.updateCloseAnim, app.updateCloseButton, p);
    setHandCursor(a || b || c);
    return true;
}

bool updatePress(App& app, Vec2 p) {
    // While downloading (state 3) no button exists, so every press ends here unused.
    if (app.updater.hasPrimaryButton() && app.updatePrimaryButton.contains(p))
        app.updater.onButton(UpdateButton::Primary);
    else if (app.updater.hasLaterButton() && app.updateLaterButton.contains(p))
        app.updater.onButton(UpdateButton::Later);
    else if (app.updater.hasCloseButton() && app.updateCloseButton.contains(p))
        app.updater.onButton(UpdateButton::Close);
    return true;
}

bool updateKey(App& app, const KeyPress& k) {
    app.updater.onKey(k.vk);
    return true;
}

bool updateChar(App&, wchar_t) { return true; }

bool updateWheel(App& app, float delta) {
    app.updater.scrollBy(delta);
    return true;
}

// ---- guided tour: all pointer input and keys ---------------------------------------------

bool tourActive(const App& app) { return app.tourStep >= 0 && !onLogin(app); }
bool tourMove(App& app, Vec2 p) { return app.onTourPointer(p, false), true; }
bool tourPress(App& app, Vec2 p) { return app.onTourPointer(p, true), true; }

bool tourKey(App& app, const KeyPress& k) {
    if (k.vk == vk::Escape) {
        app.tourStep = -1;
        Settings::load();
        Settings::tourDone = true;
        Settings::save();
    } else if (k.vk == vk::Return || k.vk == vk::Space || k.vk == vk::Right) {
        const Rect& b = app.tourNextButton;
        app.onTourPointer(Vec2(b.centerX(), b.centerY()), true);
    }
    return true;
}

// ---- daily-summary panel -----------------------------------------------------------------

bool summaryActive(const App& app) { return app.summaryPanelOpen; }
bool summaryMove(App& app, Vec2 p) { return app.onSummaryPointer(p, false), true; }
bool summaryPress(App& app, Vec2 p) { return app.onSummaryPointer(p, true), true; }

bool summaryKey(App& app, const KeyPress& k) {
    if (k.vk == vk::Escape) app.summaryPanelOpen = false;
    return true;
}

// ---- cashier lock: only its keypad and its keys ------------------------------------------

bool lockLayerActive(const App& app) { return app.lockActive && !onLogin(app); }

bool lockMove(App& app, Vec2 p) {
    app.lockHoverKey = -1;
    for (size_t i = 0; i < app.lockKeys.size(); ++i)
        if (app.lockKeys[i].rect.contains(p)) app.lockHoverKey = static_cast<int>(i);
    setHandCursor(app.lockHoverKey >= 0);
    return true;
}

bool lockPress(App& app, Vec2 p) {
    for (const HitRect& key : app.lockKeys) {
        if (!key.rect.contains(p)) continue;
        app.lockMessage.clear();
        if (key.id == -2) {
            app.lockEntry.clear();
        } else if (key.id == -1) {
            if (!app.lockEntry.empty()) app.lockEntry.pop_back();
        } else if (key.id >= 0 && key.id <= 9) {
            app.enterLockDigit(static_cast<wchar_t>(L'0' + key.id));
        }
        break;
    }
    return true;
}

bool lockKey(App& app, const KeyPress& k) {
    if (k.vk == vk::Back) {
        // With nothing typed Backspace does nothing, so the message stays.
        if (!app.lockEntry.empty()) {
            app.lockEntry.pop_back();
            app.lockMessage.clear();
        }
    } else if (k.vk == vk::Escape) {
        app.lockEntry.clear();
        app.lockMessage.clear();
    }
    return true;
}

bool lockChar(App& app, wchar_t c) {
    if (c >= L'0' && c <= L'9') app.enterLockDigit(c);
    return true;
}

// ---- assistant chat panel ----------------------------------------------------------------

bool chatActive(const App& app) { return app.aiChatOpen && !onLogin(app); }
bool chatInputFocused(const App& app) { return !app.aiChatMinimised && app.aiChatInputFocused && !app.paletteOpen; }

bool chatMove(App& app, Vec2 p) { return !app.paletteOpen && app.onAiChatHover(p); }
bool chatPress(App& app, Vec2 p) { return !app.paletteOpen && app.onAiChatClick(p); }

void minimiseChat(App& app) {
    app.aiChatMinimised = true;
    app.aiChatInputFocused = false;
}

void scrollChat(App& app, float delta) {
    app.aiChatScroll = std::fmax(0.0f, std::fmin(app.aiChatScroll + delta, app.aiChatScrollMax));
    app.aiChatStickToBottom = app.aiChatScroll >= app.aiChatScrollMax - 2;
}

bool chatKey(App& app, const KeyPress& k) {
    if (!chatInputFocused(app)) return false;
    if (k.vk == vk::Escape || (k.ctrl && k.vk == 'I')) {
        minimiseChat(app);
    } else if (k.vk == vk::Return) {
        app.sendAiChat();
    } else if (k.vk == vk::Prior || k.vk == vk::Next) {
        scrollChat(app, k.vk == vk::Prior ? -240.0f : 240.0f);
    } else {
        app.aiChatInput.onKey(k.vk, k.ctrl);
    }
    return true;
}

bool chatChar(App& app, wchar_t c) {
    if (!chatInputFocused(app)) return false;
    app.aiChatInput.insertChar(c);
    return true;
}

bool chatWheel(App& app, float delta) {
    if (app.paletteOpen || app.aiChatMinimised || !app.aiChatMessageArea.contains(app.mousePos)) return false;
    scrollChat(app, delta);
    return true;
}

// ---- shell shortcuts ---------------------------------------------------------------------

bool alwaysActive(const App&) { return true; }

bool shortcutKey(App& app, const KeyPress& k) {
    if (!onLogin(app) && k.ctrl) {
        if (k.vk == 'L') {
            app.lockScreen(L"Layar kasir dikunci (Ctrl+L).");
            return true;
        }
        if (k.vk == 'I') {
            if (!app.aiChatOpen || app.aiChatMinimised) app.openAiChat();
            else minimiseChat(app);
            return true;
        }
    }
    if (k.vk == kF11) {
        app.toggleKiosk();
        return true;
    }
    if (k.ctrl && k.shift && k.vk == 'G') {
        app.setGraphicsCompatibility(!app.renderer.softwareMode, true);
        return true;
    }
    if (!onLogin(app) && !k.ctrl && !k.shift && (!app.currentScreen || !app.currentScreen->capturesKeyboard())) {
        static constexpr int kPages[5] = {ScreenDashboard, ScreenTv, ScreenFnb, ScreenRiwayat, ScreenLaporan};
        if (k.vk >= vk::F1 && k.vk < vk::F1 + 5) {
            app.navigate(kPages[k.vk - vk::F1], 0);
            return true;
        }
    }
    if (!onLogin(app) && k.ctrl && k.vk == 'K') {
        if (app.paletteOpen) app.closePalette();
        else app.openPalette();
        return true;
    }
    return false;
}

// ---- command palette ---------------------------------------------------------------------

bool paletteActive(const App& app) { return app.paletteOpen && !onLogin(app); }

bool paletteMove(App& app, Vec2 p) {
    bool overRow = false;
    for (size_t i = 0; i < app.paletteHits.size(); ++i) {
        if (app.paletteHits[i].rect.contains(p)) {
            app.paletteSelection = static_cast<int>(i);
            overRow = true;
        }
    }
    setHandCursor(overRow);
    return true;
}

bool palettePress(App& app, Vec2 p) {
    for (const HitRect& row : app.paletteHits) {
        if (row.rect.contains(p)) {
            app.closePalette();
            app.openPaletteResult(row.id);
            return true;
        }
    }
    const Rect& panel = app.palettePanel;
    const bool inside = p.x >= panel.x && p.x <= panel.x + panel.w && p.y >= panel.y && p.y <= panel.y + 480;
    if (!inside) app.closePalette();
    return true;
}

bool paletteKey(App& app, const KeyPress& k) {
    app.paletteKey(k.vk, k.ctrl, k.shift);
    return true;
}

bool paletteChar(App& app, wchar_t c) {
    app.paletteChar(c);
    return true;
}

bool paletteWheel(App&, float) { return true; }

// ---- assistant widget --------------------------------------------------------------------

bool assistantActive(const App& app) { return app.canShowAssistant(); }

bool overMascot(const Assistant& a, Vec2 p) {
    const float dx = p.x - a.mascotCentre.x;
    const float dy = p.y - a.mascotCentre.y;
    return std::sqrt(dx * dx + dy * dy) <= a.mascotRadius + 8;
}

bool assistantMove(App& app, Vec2 p) {
    Assistant& a = app.assistant;
    a.pointer = p;
    a.mascotHovered = overMascot(a, p);
    if (a.mascotHovered || (a.bubbleShown && a.bubbleRect.contains(p))) {
        setHandCursor(true);
        return true;
    }
    a.mascotHovered = false;
    return false;
}

void hideBubble(Assistant& a) {
    a.bubbleShown = false;
    a.bubbleTimer = 0;
}

bool assistantPress(App& app, Vec2 p) {
    Assistant& a = app.assistant;
    if (a.visibility < 0.5f) return false;
    if (a.bubbleShown && a.bubble.timerStage != 0) {
        const AssistantHint hint = a.bubble;
        if (a.quickButtonRects[0].contains(p)) {
            hideBubble(a);
            a.reaction = 1;
            app.requestTvAction(hint.unitId, hint.unitName, L"extend", 30, false);
            app.toast(L"Menambah 30 menit untuk " + hint.unitName + L"...", false);
            return true;
        }
        if (a.quickButtonRects[1].contains(p)) {
            hideBubble(a);
            if (hint.timerStage == 2) app.requestTvAction(hint.unitId, hint.unitName, L"stop", 0, true);
            else app.navigate(ScreenTv, 0);
            return true;
        }
    }
    if (a.bubbleShown) {
        if (a.bubbleCloseRect.contains(p)) {
            hideBubble(a);
            return true;
        }
        if (a.bubbleRect.contains(p)) {
            hideBubble(a);
            switch (a.bubble.actionKind) {
            case 1: app.navigate(ScreenTv, 0); break;
            case 2: app.navigate(ScreenFnb, 0); break;
            case 3: app.openModuleByName(L"Booking"); break;
            case 4: app.openModuleByName(L"Chat Pelanggan"); break;
            case 5: app.openModuleByName(L"Chat TV"); break;
            case 6: app.openAiChat(); break;
            case 7: app.navigate(ScreenLaporan, 0); break;
            case 8: app.navigate(ScreenProfil, 0); break;
            case 9: app.openDailySummary(); break;
            case 10: app.navigate(ScreenDenah, 0); break;
            case 11: {
                app.openAiChat();
                AiChatMessage reply;
                reply.role = 0;
                reply.text = app.securitySummaryText();
                app.aiChatMessages.push_back(std::move(reply));
                app.assistantReply = app.aiChatMessages.back().text;
                break;
            }
            default: break;
            }
            return true;
        }
    }
    if (overMascot(a, p)) {
        a.reaction = 0.6f;
        app.openAiChat();
        return true;
    }
    return false;
}

// ---- top bar and sidebar -----------------------------------------------------------------

bool shellActive(const App& app) { return !onLogin(app); }

bool shellMove(App& app, Vec2 p) {
    bool over = false;
    for (ButtonAnim& a : app.sidebarItemAnims) a.hover.target = 0;
    for (const HitRect& hit : app.sidebarHits) {
        if (!hit.rect.contains(p)) continue;
        if (hit.id >= 0 && hit.id < static_cast<int>(app.sidebarItemAnims.size()))
            app.sidebarItemAnims[hit.id].hover.target = 1;
        over = true;
    }
    over |= hoverButton(app.logoutAnim, app.logoutButton, p);
    over |= hoverButton(app.searchAnim, app.searchBox, p);
    over |= hoverButton(app.currencyAnim, app.currencyButton, p);
    over |= hoverButton(app.lockAnim, app.lockButton, p);
    over |= hoverButton(app.assistantAnim, app.assistantButton, p);
    over |= hoverButton(app.muteAnim, app.muteButton, p);
    over |= app.operatorCard.contains(p);
    if (app.currentScreen) app.currentScreen->onMouseMove(app, p);
    // After the page, so the hand over the chrome wins.
    if (over) setHandCursor(true);
    return true;
}

bool shellPress(App& app, Vec2 p) {
    if (app.muteButton.contains(p)) {
        app.muted = !app.muted;
        if (app.muted) platform::stopSound();
        app.toast(app.muted ? L"Suara notifikasi dibisukan (Mute)." : L"Suara notifikasi diaktifkan.", false);
        return true;
    }
    if (app.assistantButton.contains(p)) {
        if (!app.aiChatOpen || app.aiChatMinimised) app.openAiChat();
        else minimiseChat(app);
        return true;
    }
    if (app.lockButton.contains(p)) {
        app.lockScreen(L"Layar kasir dikunci. Masukkan PIN untuk membuka.");
        return true;
    }
    if (app.currencyButton.contains(p)) {
        Settings::load();
        Settings::useIdr = !Settings::useIdr;
        Settings::save();
        app.toast(Settings::useIdr ? L"Format mata uang diubah ke IDR (Rupiah Indonesia)."
                                   : L"Format mata uang diubah ke Rp (Rupiah Indonesia).",
                  false);
        return true;
    }
    if (app.searchBox.contains(p)) {
        app.openPalette();
        app.ensureTvScreen();
        return true;
    }
    if (app.operatorCard.contains(p)) {
        app.navigate(ScreenProfil, 0);
        return true;
    }
    if (app.logoutButton.contains(p)) {
        app.logout();
        return true;
    }
    for (const HitRect& hit : app.sidebarHits) {
        if (hit.rect.contains(p)) {
            app.onSidebarClick(hit.id);
            return true;
        }
    }
    return false;
}

bool shellWheel(App& app, float delta) {
    if (app.mousePos.x >= 204) return false;
    const float limit = std::fmax(0.0f, app.sidebarContentHeight - app.sidebarViewHeight);
    app.sidebarScrollTarget = std::fmax(0.0f, std::fmin(app.sidebarScrollTarget + 0.8f * delta, limit));
    return true;
}

// ---- the current page --------------------------------------------------------------------

bool pageActive(const App& app) { return app.currentScreen != nullptr; }

bool pageMove(App& app, Vec2 p) {
    app.currentScreen->onMouseMove(app, p);
    return true;
}

bool pagePress(App& app, Vec2 p) {
    app.currentScreen->onMouseDown(app, p);
    return true;
}

bool pageKey(App& app, const KeyPress& k) {
    app.currentScreen->onKeyDown(app, k.vk, k.ctrl, k.shift);
    return true;
}

bool pageChar(App& app, wchar_t c) {
    app.currentScreen->onChar(app, c);
    return true;
}

bool pageWheel(App& app, float delta) {
    app.currentScreen->onWheel(app, delta);
    return true;
}

// ---- the table ---------------------------------------------------------------------------

struct InputLayer {
    const char* name;
    bool (*active)(const App&);
    bool (*move)(App&, Vec2);
    bool (*press)(App&, Vec2);
    bool (*key)(App&, const KeyPress&);
    bool (*character)(App&, wchar_t);
    bool (*wheel)(App&, float);
};

constexpr InputLayer kLayers[] = {
    {"update", updateActive, updateMove, updatePress, updateKey, updateChar, updateWheel},
    {"tour", tourActive, tourMove, tourPress, tourKey, nullptr, nullptr},
    {"summary", summaryActive, summaryMove, summaryPress, summaryKey, nullptr, nullptr},
    {"lock", lockLayerActive, lockMove, lockPress, lockKey, lockChar, nullptr},
    {"chat", chatActive, chatMove, chatPress, chatKey, chatChar, chatWheel},
    {"shortcuts", alwaysActive, nullptr, nullptr, shortcutKey, nullptr, nullptr},
    {"palette", paletteActive, paletteMove, palettePress, paletteKey, paletteChar, paletteWheel},
    {"assistant", assistantActive, assistantMove, assistantPress, nullptr, nullptr, nullptr},
    {"shell", shellActive, shellMove, shellPress, nullptr, nullptr, shellWheel},
    {"page", pageActive, pageMove, pagePress, pageKey, pageChar, pageWheel},
};

// Offers one event to the layers in order; the name of the layer that took it, or "".
template <typename Handler, typename... Args>
const char* dispatch(App& app, Handler InputLayer::*slot, Args... args) {
    for (const InputLayer& layer : kLayers) {
        Handler handler = layer.*slot;
        if (!handler || !layer.active(app)) continue;
        if (handler(app, args...)) return layer.name;
    }
    return "";
}

} // namespace

void App::onMouseMove(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    lastInputLayer = dispatch(*this, &InputLayer::move, p);
}

void App::onMouseDown(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    if (!transition.done) {
        lastInputLayer = "";
        return;
    }
    lastInputLayer = dispatch(*this, &InputLayer::press, p);
}

void App::onMouseUp(Vec2 p) {
    lastInputTick = platform::tickMs();
    mousePos = p;
    if (currentScreen) currentScreen->onMouseUp(*this, p);
}

void App::onKeyDown(int virtualKey, bool ctrl, bool shift) {
    lastInputTick = platform::tickMs();
    lastInputLayer = dispatch(*this, &InputLayer::key, KeyPress{virtualKey, ctrl, shift});
}

void App::onChar(wchar_t c) {
    if (c < 32) return;
    lastInputTick = platform::tickMs();
    lastInputLayer = dispatch(*this, &InputLayer::character, c);
}

void App::onWheelNotches(float notches) { onWheel(notches * -68.0f); }

void App::onWheel(float delta) {
    lastInputTick = platform::tickMs();
    lastInputLayer = dispatch(*this, &InputLayer::wheel, delta);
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
