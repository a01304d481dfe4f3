/*
 * Maps a key press to one shell action by running down a list of conditions: the first that
 * matches acts and returns true, and false means that nothing matched. The sign-in test is taken
 * once at the top and switches off the keys that need a signed-in page.
 */
#include "app/shortcuts.h"

#include "app/app.h"
#include "app/cashier_lock.h"
#include "platform/input.h"

namespace {

namespace vk = platform::vk;
constexpr int kF11 = vk::F1 + 10;

// The pages of F1..F5, in order.
constexpr ScreenId kPageKeys[5] = {ScreenDashboard, ScreenTv, ScreenFnb, ScreenRiwayat, ScreenLaporan};

} // namespace

bool Shortcuts::onKey(App& app, const KeyPress& k) {
    const bool login = app.onSignInPage();
    if (!login && k.ctrl) {
        if (k.vk == 'L') {
            app.lock.engage(app, kLockToastShortcut);
            return true;
        }
        if (k.vk == 'I') {
            app.assistant().toggleChat();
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
    if (!login && !k.ctrl && !k.shift && (!app.currentScreen || !app.currentScreen->capturesKeyboard())) {
        // The bound 5 must equal the size of kPageKeys, since the distance from F1 is the index:
        // F3 gives 2, ScreenFnb.
        if (k.vk >= vk::F1 && k.vk < vk::F1 + 5) {
            app.navigate(kPageKeys[k.vk - vk::F1], 0);
            return true;
        }
    }
    if (!login && k.ctrl && k.vk == 'K') {
        if (app.palette.isOpen) app.palette.close();
        else app.palette.open();
        return true;
    }
    return false;
}
