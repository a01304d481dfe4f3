// RegisterScreen: the sign-up page of a new rental shop (page code 11), reached from the
// login page's "Daftar rental baru" line. It collects the shop name, the administrator's
// user name, an active e-mail address, a password and a WhatsApp number, checks them, and
// posts them to auth.php "register". Success shows a toast and slides back to the login
// page; a refusal shows the server's message in the card's banner. It draws over the same
// backdrop as the login page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

class RegisterScreen : public Screen, public AuthPage {
public:
    RegisterScreen();
    ~RegisterScreen() override;

    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onMouseUp(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t c) override;
    bool capturesKeyboard() const override { return true; }

    int authScreenId() const override { return ScreenRegister; }

    // The input of form index 0..4; an index past the last gives the last.
    TextInput& field(int index);

    // ---- State (read by tests) ----
    TextInput nameInput;      // 0 "Nama rental"
    TextInput usernameInput;  // 1 "Username admin"
    TextInput emailInput;     // 2 "Email aktif"
    TextInput passwordInput;  // 3 "Password", masked
    TextInput whatsappInput;  // 4 "Nomor WhatsApp"
    int32_t focus = 0;
    bool busy = false;
    std::wstring errorText;
    std::shared_ptr<HttpRequest> request;
    Tween intro;
    ButtonAnim submitAnim;
    ButtonAnim backAnim;
    ButtonAnim loginLinkAnim;
    Rect submitRect, backRect, loginLinkRect, eyeRect;
    std::vector<Rect> fieldRects;

private:
    void submit();
    void setFocus(int index);
};

inline constexpr int kRegisterFieldCount = 5;

// The e-mail rule of the form: an "@" that is not the first character, a "." somewhere after
// it that is not the text's last character, and no space.
bool isValidRegistrationEmail(const std::wstring& text);
// True when the digits of `text`, a leading "62" read as "0", make a number of 10 to 15
// digits beginning with "08". Only answers: the form sends the text as typed.
bool normalizeWhatsApp(const std::wstring& text);
