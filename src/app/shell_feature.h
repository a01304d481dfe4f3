// ShellFeature: the one hook by which anything with shell-level behaviour attaches to the
// application object: sign-in and sign-out, the window closing, per-frame work, an overlay
// drawn over the page, and input offered before the page gets it.
//
// How a new subsystem plugs in
//   1. Its folder holds one registration function, `register<Name>Subsystem()` in
//      `<folder>/<name>_registration.h` (registerTvSubsystem in tv/tv_registration.h,
//      registerFnbSubsystem in screens/fnb/fnb_registration.h), and src/main.cpp calls it
//      before the window opens.
//   2. Pages: the registration function registers a maker per page code or module title
//      (app/screen_registry.h); the persistent TV page through registerTvPageMaker and the
//      rental services through installTvServices (app/tv_access.h).
//   3. Shell-level behaviour (what to do at sign-in or sign-out, every frame, an overlay, an
//      input layer): one feature object, registered with registerShellFeature below. App
//      makes it when it is made and puts its layers into the one ranked list.
//   Nothing in app.h or in the shell's frame, drawing, input or sign-out code changes.
//
// The ranked list. Every layer has a rank; lower ranks sit higher up the window:
//   - input (pointer move, press, key, character, wheel) is offered from the top down and
//     stops at the first layer that takes it; what no layer takes goes to the page. A layer
//     that holds the keyboard gets keys and characters before every layer that does not
//     (the focused assistant input keeps the shell's shortcuts away from its text);
//   - overlays are drawn from the bottom up, after the page, so what takes input first is
//     drawn last, on top;
//   - per-frame work runs from the bottom up, before the page's own update;
//   - sign-in, sign-out and close hooks run from the top down.
//
//   rank  layer              input                         overlay
//   100   toast              -                             the toast line
//   200   confetti           -                             confetti
//   250   close question     all, while shown (holds keys) the question
//   300   update dialog      all, while shown (holds keys) the dialog
//   400   guided tour        pointer, keys (holds keys)    the tour
//   500   daily summary      pointer, keys (holds keys)    the panel
//   600   cashier lock       all but the wheel (holds keys) the lock screen
//   700   shortcuts          keys (Ctrl+L/I/K, F11, Ctrl+Shift+G, F1..F5)
//   800   command palette    all, while open               the palette
//   900   assistant chat     all, while open (holds keys   the chat panel
//                            while its input has focus)
//   1000  assistant widget   pointer                       the mascot
//   1100  owner alerts       -                             -
//   1200  TV access          -                             -
//   1300  session            -                             -
//   1400  plug account       -                             -
//   1500  shell chrome       pointer, wheel (top bar and   - (drawn with the page)
//                            sidebar)
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_kit.h"

class App;
class Renderer;

// Ranks of the shell's own layers and of the subsystems' layers it knows of; a new layer
// takes any number between two of them.
enum ShellRank : int {
    RankToast = 100,
    RankConfetti = 200,
    RankCloseQuestion = 250,
    RankUpdateDialog = 300,
    RankTour = 400,
    RankSummary = 500,
    RankLock = 600,
    RankShortcuts = 700,
    RankPalette = 800,
    RankAssistantChat = 900,
    RankAssistantWidget = 1000,
    RankOwnerAlerts = 1100,
    RankTv = 1200,
    RankSession = 1300,
    RankPlugAccount = 1400,
    RankShellChrome = 1500,
};

// A key press as the window reports it: a Windows virtual-key number and the modifiers.
struct KeyPress {
    int vk = 0;
    bool ctrl = false;
    bool shift = false;
};

class ShellFeature {
public:
    virtual ~ShellFeature() = default;

    // Short name; App::lastInputLayer reports it for the layer that took an event.
    virtual const char* name() const = 0;
    virtual int rank() const = 0;
    // The layers this feature puts into the list: itself, unless it is made of several
    // layers at different ranks (the assistant), which it owns and lists here.
    virtual std::vector<ShellFeature*> layers() { return {this}; }

    // After App::setSession stored the new token and operator.
    virtual void onSignIn(App&) {}
    // During App::logout, after every close hook and while the token is still set until the
    // session's own hook clears it.
    virtual void onSignOut(App&) {}
    // The window closes (or the session ends): anything that must be on disk goes there.
    virtual void onClose(App&) {}
    // The close was for a restart that failed: the program goes on, so whatever onClose
    // marked as finished is in use again.
    virtual void onCloseUndone(App&) {}
    virtual void update(App&, float /*dt*/) {}
    // Drawn after the page; the feature decides itself whether it shows.
    virtual void drawOverlay(App&, Renderer&) {}

    // Input. Each handler returns true when it took the event (the walk then stops) and
    // false to let it on, for example while the feature is not showing.
    virtual bool holdsKeyboard(const App&) const { return false; }
    virtual bool onPointerMove(App&, Vec2) { return false; }
    virtual bool onPointerDown(App&, Vec2) { return false; }
    virtual bool onKey(App&, const KeyPress&) { return false; }
    virtual bool onChar(App&, wchar_t) { return false; }
    virtual bool onWheel(App&, float /*delta*/) { return false; }
};

using ShellFeatureMaker = std::function<std::unique_ptr<ShellFeature>(App&)>;

// Process-wide, before the application object is made. A later registration under the same
// name replaces the earlier one, so registering twice is harmless.
void registerShellFeature(const std::string& name, ShellFeatureMaker maker);
// Forgets one registration (tests).
void unregisterShellFeature(const std::string& name);
// The makers in the order of their first registration.
std::vector<ShellFeatureMaker> shellFeatureMakers();
