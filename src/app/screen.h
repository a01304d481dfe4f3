// Screen: the abstract page every part of the program shows, the page codes of the screen
// factory, and the navigation table of the eight main pages.
#pragma once
#include <string>

#include "ui/renderer.h"
#include "ui/ui_kit.h"

class App;

// A page of the application. The application object holds the current page, the page
// being left during a transition and the persistent TV control page; each operation gets
// the application object by reference.
class Screen {
public:
    virtual ~Screen() = default;
    // Each time the page becomes current (the persistent TV page also once when made).
    virtual void onEnter(App&) {}
    // Every frame while current (the TV page also while another page shows).
    virtual void update(App&, float /*dt*/) {}
    // Draws into App::contentRect(), or the whole window for the sign-in pages.
    virtual void draw(App&, Renderer&, float dt) = 0;
    // Pointer moves in logical pixels: hover state and cursor.
    virtual void onMouseMove(App&, Vec2 p) = 0;
    // A left-button press the shell did not take; true when handled.
    virtual bool onMouseDown(App&, Vec2 p) = 0;
    virtual void onMouseUp(App&, Vec2 /*p*/) {}
    // Windows virtual-key numbers.
    virtual void onKeyDown(App&, int /*virtualKey*/, bool /*ctrl*/, bool /*shift*/) {}
    // Characters from 32 up.
    virtual void onChar(App&, wchar_t) {}
    // -68 logical pixels per notch towards the user.
    virtual void onWheel(App&, float /*delta*/) {}
    // True while the page wants F1..F5 for itself (a focused text field).
    virtual bool capturesKeyboard() const { return false; }
    // True while the page shows a modal dialog. The dialog then owns the window: every press,
    // key, character and wheel turn goes to the page (which passes it to the dialog), and
    // the sidebar, the top bar, the mascot and the shortcuts get nothing until it closes.
    virtual bool modalOpen() const { return false; }
};

// The page codes of App::makeScreen. Code 9 and every code not listed give the login page.
enum ScreenId : int {
    ScreenLogin = 0,
    ScreenDashboard = 1,
    ScreenTv = 2,
    ScreenRiwayat = 3,
    ScreenPaket = 4,
    ScreenFnb = 5,
    ScreenLaporan = 6,
    ScreenProfil = 7,
    ScreenShift = 8,
    ScreenModule = 10,
    ScreenRegister = 11,
    ScreenPlaceholder = 12,
    ScreenDenah = 13,
    ScreenFokus = 14,
};

// One row of the navigation table: slide directions follow the row order, and the top
// bar takes the page's title, subtitle and icon from it.
struct NavEntry {
    ScreenId screenId;
    IconId icon;
    const wchar_t* shortName;
    const wchar_t* title;
    const wchar_t* subtitle;
};

inline constexpr int kNavEntryCount = 8;
const NavEntry* navEntries();
// Row of a page code in the table, -1 when the page is not in it.
int navRowOf(int screenId);

// The sign-in and registration pages draw in three ways so that, during the slide between
// them, the application object can draw one backdrop and both forms with their own offsets.
enum class AuthDrawMode {
    Whole,         // backdrop and form
    BackdropOnly,  // the animated backdrop alone
    PanelOnly,     // the form panel alone, shifted horizontally
};

// How a sign-in page draws this time; both pages keep it the same way.
struct AuthSlide {
    AuthDrawMode mode = AuthDrawMode::Whole;
    float offsetX = 0;  // the panel's shift while only the panel is drawn

    bool formOnly() const { return mode == AuthDrawMode::PanelOnly; }
    bool backdropOnly() const { return mode == AuthDrawMode::BackdropOnly; }
    float panelX() const { return formOnly() ? offsetX : 0.0f; }
};

// Implemented by the login and the registration page next to Screen.
class AuthPage {
public:
    virtual ~AuthPage() = default;
    // Set by App::draw just before the page draws, and reset to (Whole, 0) afterwards.
    void setAuthDrawMode(AuthDrawMode mode, float panelOffsetX) { slide = {mode, panelOffsetX}; }
    // Which of the two it is: 0 login, 11 registration.
    virtual int authScreenId() const = 0;

    AuthSlide slide;
};
