// LoginScreen: the page shown while nobody is signed in (page code 0). Signs an operator in
// against auth.php "login", offers the demo sign-in when RILO_DEMO asks for it, remembers the
// last user name on request, resets a forgotten password with a one-time code (auth.php
// "forgot_password" and "reset_password") and links to the registration page. On success it
// plays a short animation, hands the session to the application object, greets the operator
// and opens the dashboard.
//
// It draws over the shared sign-in backdrop: from 1000 logical pixels of width the backdrop's
// brand panel fills the left 52 % and the card stands in the rest; narrower windows centre
// the card under a small brand block.
//
// Files: login_screen.cpp (state, replies, submissions, input), login_screen_draw.cpp
// (the card, the success morph and the recovery panel).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "foundation/operator.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"
#include "ui/widgets.h"

class LoginScreen : public Screen, public AuthPage {
public:
    LoginScreen();
    ~LoginScreen() override;

    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    // The page keys F1..F5 never act here: the fields take every key.
    bool capturesKeyboard() const override { return true; }

    int authScreenId() const override { return ScreenLogin; }

    // ---- State (read by the shell's transition and by tests) ----
    TextInput usernameInput;
    TextInput passwordInput;
    CheckboxState remember;
    ButtonAnim loginButtonAnim;
    Spring forgotHover;
    Spring registerHover;
    float recoveryTime = 0;      // seconds the recovery panel has been open, at most 10
    std::wstring rememberedName; // from the remembered-login file; drives the welcome-back line
    bool loginBusy = false;
    std::shared_ptr<HttpRequest> loginRequest;
    std::wstring errorText;      // the card's banner; empty = none
    std::wstring rememberFailure; // "Ingat saya" could not be saved; told once, as an error toast
    float shakeTime = 0;
    float shakeAmplitude = 0;
    bool successAnim = false;
    float successTime = 0;
    LoginResult result;
    int32_t recoveryMode = 0;    // 0 closed, 1 send the code, 2 enter code and new password
    int32_t recoveryFocus = 0;   // 0 user name, 1 code, 2 new password
    TextInput recoveryUsername;
    TextInput otpInput;
    TextInput newPasswordInput;
    std::shared_ptr<HttpRequest> recoveryRequest;
    std::wstring recoveryMessage;
    ButtonAnim recoverySubmitAnim;
    ButtonAnim recoveryCancelAnim;
    Rect recoveryUsernameRect, otpRect, newPasswordRect, recoverySubmitRect, recoveryCancelRect;
    Rect usernameRect, passwordRect, eyeRect, loginButtonRect, rememberRect, forgotRect, registerLinkRect;
    bool eyeHovered = false;

private:
    void submitLogin(App& app);
    void submitRecovery();
    void enterApp(App& app);
    void openRecovery();
    void closeRecovery();
    void setRecoveryFocus(int field);
    TextInput& recoveryField(int field);
    void fail(const std::wstring& message);
    void takeLoginReply();
    void takeRecoveryReply(App& app);

    // Drawing (login_screen_draw.cpp).
    void drawCard(App& app, Renderer& r, float dt);
    void drawSuccessMorph(Renderer& r, const Rect& button);
    void drawRecoveryPanel(Renderer& r, float dt);
};

// The demo sign-in's credentials: user "demo" or "admin_demo" with one of these passwords.
// They open nothing but the local sample data, and only while RILO_DEMO asks for demo mode
// (which starts the demo without any sign-in anyway).
inline constexpr const wchar_t* kDemoPassword = L"demo";
inline constexpr const wchar_t* kDemoAdminPassword = L"904718";

// The demo operator of a demo start (RILO_DEMO opens the dashboard with it): "Kasir Demo"
// with the owner's rights, so every page of the sample shop can be seen.
Operator demoOperator();
// The operator of a demo sign-in on the login page: `admin_demo` is the owner ("Owner
// Demo", every right); `demo` (or anything else) the demo cashier, an employee with the
// rights a new cashier account starts with.
Operator demoSignInOperator(const std::wstring& username);

// "Selamat pagi" (04-10), "Selamat siang" (11-14), "Selamat sore" (15-17), else "Selamat malam".
std::wstring greetingForHour(int hour);

// The footer's "Koneksi terenkripsi  •  <host>" line, or empty when the service is not
// reached over https (then the page makes no claim about encryption).
std::wstring encryptedConnectionNote(const std::string& apiBase);
