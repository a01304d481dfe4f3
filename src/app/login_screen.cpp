// LoginScreen: state, entering, the per-frame step, the sign-in and recovery requests and
// their replies, and the pointer and keyboard handlers. Drawing is in login_screen_draw.cpp.
//
// Index
//   1. Helpers (demo operator, greeting, footer note)
//   2. Construction and entering
//   3. Frame step and replies
//   4. Submissions (sign-in, demo sign-in, recovery)
//   5. Pointer
//   6. Keys and characters
#include "app/login_screen.h"

#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/signin_backdrop.h"
#include "foundation/api_client.h"
#include "foundation/json_value.h"
#include "foundation/safe_text.h"
#include "foundation/storage.h"
#include "platform/http_transport.h"
#include "platform/input.h"

// ---- 1. Helpers -------------------------------------------------------------------------

namespace {

constexpr float kShakeSeconds = 0.55f;
constexpr float kShakeAmplitude = 12.0f;
// Time between an accepted sign-in and enterApp; clicks, keys and characters are ignored
// meanwhile.
constexpr float kSuccessSeconds = 0.85f;
constexpr const char* kDeviceInfo = "Rilo Billing Windows";

// A blank field: empty text, flags off, caret 0, springs at rest.
void blank(TextInput& input) { input = TextInput(); }

// Gaining focus puts the caret behind the last character; losing it leaves the caret alone. The
// other field is not touched, so callers must take its focus away themselves.
void focusField(TextInput& input, bool on) {
    input.focused = on;
    if (on) input.caret = input.text.size();
}

std::shared_ptr<HttpRequest> postAuth(const char* action, const JsonValue& body) {
    // No session yet: the empty token keeps the bearer header off these requests.
    return apiPost("auth", {paramAction(action)}, body, L"");
}

} // namespace

Operator demoOperator() {
    Operator op;
    op.id = 1;
    op.username = L"demo";
    op.displayName = L"Kasir Demo";
    op.role = L"admin";
    op.rentalName = L"Kendara Game Center";
    return op;
}

// Only "admin_demo" becomes the owner; every other name gets the cashier, so the caller has to
// check the name first.
Operator demoSignInOperator(const std::wstring& username) {
    Operator op = demoOperator();
    if (username == L"admin_demo") {
        op.username = L"admin_demo";
        op.displayName = L"Owner Demo";
        return op;  // the owner: every right
    }
    // The demo cashier: an employee with the rights a new cashier account starts with.
    op.role = L"pegawai";
    op.permissions = {{"kas_keluar", true}, {"tutup_shift", true}};
    return op;
}

// The hours 4-10, 11-14 and 15-17 have their own greeting. Everything else, 18 to 3 as well as a
// value outside 0-23, falls through to the night greeting.
std::wstring greetingForHour(int hour) {
    if (hour >= 4 && hour <= 10) return L"Selamat pagi";
    if (hour >= 11 && hour <= 14) return L"Selamat siang";
    if (hour >= 15 && hour <= 17) return L"Selamat sore";
    return L"Selamat malam";
}

// Returns an empty text unless the address parses, uses https and names a host, so the note cannot
// claim encryption for a plain connection.
std::wstring encryptedConnectionNote(const std::string& apiBase) {
    platform::UrlParts parts;
    if (!platform::splitUrl(apiBase, parts) || parts.scheme != "https" || parts.host.empty()) return {};
    return L"Koneksi terenkripsi  \u2022  " + toLowerW(toWide(parts.host));
}

// ---- 2. Construction and entering -------------------------------------------------------

LoginScreen::LoginScreen() {
    usernameInput.placeholder = L"Username";
    passwordInput.placeholder = L"Password";
    passwordInput.password = true;
    remember.checked = true;
    // Value and target are set together, so the tick starts at rest in its checked state instead
    // of animating in.
    remember.anim.value = 1;
    remember.anim.target = 1;
}

// A request still in flight finishes into its own record, which nobody reads any more.
LoginScreen::~LoginScreen() = default;

void LoginScreen::onEnter(App& app) {
    AuthBackdrop::instance().enterPage(app.uptime);
    recoveryMode = 0;
    recoveryTime = 0;
    // Cleared on entry, or update() would go on counting and enter the app with the result of an
    // earlier sign-in.
    successAnim = false;
    successTime = 0;
    rememberedName.clear();

    std::wstring marker, name;
    // The marker is read but not used; a stored session without a name counts as none. With the
    // name filled in, focus goes to the password, the one thing still to be typed.
    if (loadSession(marker, name) && !name.empty()) {
        usernameInput.text = name;
        usernameInput.caret = name.size();
        remember.checked = true;
        remember.anim.target = 1;
        // The field keeps the name exactly as stored, because it is sent to the service; only the
        // copy meant for display is passed through safeShownText.
        rememberedName = safeShownText(name);
        passwordInput.focused = true;
        usernameInput.focused = false;
    }
    slide = AuthSlide();
}

// ---- 3. Frame step and replies ----------------------------------------------------------

void LoginScreen::update(App& app, float dt) {
    // Runs while the recovery panel is open, stops at 10 and falls back to 0 once it is closed.
    recoveryTime = recoveryMode != 0 ? std::min(10.0f, recoveryTime + dt) : 0.0f;
    // takeLoginReply has no App to show a toast with, so it leaves its message here for the next
    // frame. The clear() is needed because a moved-from string has no guaranteed content, and
    // leftovers would be shown again.
    if (!rememberFailure.empty()) {
        app.toast(std::move(rememberFailure), true);
        rememberFailure.clear();
    }

    if (successAnim) {
        successTime += dt;
        if (successTime >= kSuccessSeconds) {
            successAnim = false;
            enterApp(app);
            // enterApp has just asked for another screen, so the rest of this step is skipped.
            return;
        }
    }

    if (shakeTime > 0) {
        shakeTime -= dt;
        if (shakeTime <= 0) shakeAmplitude = 0;
    }

    recoverySubmitAnim.step(dt);
    recoveryCancelAnim.step(dt);
    recoveryUsername.focusAnim.step(dt);
    otpInput.focusAnim.step(dt);
    newPasswordInput.focusAnim.step(dt);

    // Replies are picked up by polling once per frame; each handler releases its request, so one
    // reply is handled once.
    if (recoveryRequest && recoveryRequest->done) takeRecoveryReply(app);
    if (loginRequest && loginRequest->done) takeLoginReply();
}

void LoginScreen::takeRecoveryReply(App& app) {
    const ApiResponse reply = parseApiResponse(recoveryRequest->result());
    // Released before any return below, because submitRecovery refuses to send while a request is
    // held. A failed or dropped reply must not block the next attempt.
    recoveryRequest.reset();
    // A reply that comes after the panel was closed has nobody to tell.
    if (recoveryMode == 0) return;
    if (!reply.ok) {
        recoveryMessage = reply.message.empty() ? L"Gagal memproses permintaan." : safeShownText(reply.message);
        return;
    }
    // Success moves the panel on: from 1, asking for the code, to 2, entering it with a new
    // password, and from there to 0, closed.
    if (recoveryMode == 1) {
        recoveryMode = 2;
        setRecoveryFocus(1);
        app.toast(reply.message.empty() ? L"Kode OTP dikirim ke email rental." : reply.message, false);
    } else {
        recoveryMode = 0;
        // The recovered name is carried to the sign-in form, where the operator still has to type
        // the new password.
        usernameInput.text = recoveryUsername.text;
        usernameInput.caret = usernameInput.text.size();
        app.toast(reply.message.empty() ? L"Password berhasil direset, silakan masuk." : reply.message, false);
    }
}

void LoginScreen::takeLoginReply() {
    const HttpResult raw = loginRequest->result();
    loginRequest.reset();
    // Cleared for success and failure alike; left set, it would make submitLogin ignore every
    // later attempt.
    loginBusy = false;
    LoginResult reply = parseLogin(parseApiResponse(raw));
    if (!reply.ok) {
        fail(reply.message.empty() ? L"Login gagal." : reply.message);
        return;
    }
    // Only the marker and the name as the server spells it are kept; never the password or
    // the token, so every start asks for the password again.
    std::wstring problem;
    // An unticked box also removes what an earlier sign-in stored. A failed save does not undo the
    // sign-in: its text waits in rememberFailure for update() to show.
    if (!remember.checked)
        deleteSession();
    else if (!saveSession(L"remember", reply.user.username, &problem))
        rememberFailure = L"\"Ingat saya\" tidak bisa disimpan: " + problem + L". Login tetap berhasil.";
    // Moved only now, since the lines above still read reply.user.
    result = std::move(reply);
    successAnim = true;
    successTime = 0;
    errorText.clear();
}

void LoginScreen::enterApp(App& app) {
    // Copies, so that token and operator stay valid whatever the calls below do to this screen's
    // state.
    const std::wstring token = result.token;
    const Operator op = result.user;
    // The session is set before navigating, so the dashboard opens with its operator already
    // known.
    app.setSession(token, op);
    // The welcome never hides an error still being shown (a remembered login not saved).
    if (!(app.toasts.isError && app.toasts.timeLeft > 0)) app.toast(L"Selamat datang, " + op.displayName + L"!", false);
    app.navigate(ScreenDashboard, 0);
}

void LoginScreen::fail(const std::wstring& message) {
    errorText = safeShownText(message);
    // Time and amplitude are both set again each time, so a second error during a shake restarts
    // it at full strength.
    shakeTime = kShakeSeconds;
    shakeAmplitude = kShakeAmplitude;
}

// ---- 4. Submissions ---------------------------------------------------------------------

void LoginScreen::submitLogin(App& app) {
    // Enter and the button both lead here; this keeps a second press from sending another request
    // or restarting the success delay.
    if (loginBusy || successAnim) return;
    // Fields are checked one at a time, username first, and focus moves to the one that is
    // missing. Only a truly empty text fails: a single space counts as filled in.
    if (usernameInput.text.empty()) {
        fail(L"Username belum diisi.");
        focusField(usernameInput, true);
        passwordInput.focused = false;
        return;
    }
    if (passwordInput.text.empty()) {
        fail(L"Password belum diisi.");
        focusField(passwordInput, true);
        usernameInput.focused = false;
        return;
    }
    // A matching demo sign-in fills result just as a reply would and starts the same success
    // delay, without any request. Input that does not match falls through to the service.
    if (demoModeRequested(app.environment("RILO_DEMO"))) {
        const std::wstring& u = usernameInput.text;
        const std::wstring& p = passwordInput.text;
        if ((u == L"demo" || u == L"admin_demo") && (p == kDemoPassword || p == kDemoAdminPassword)) {
            result = LoginResult();
            result.ok = true;
            result.token = L"demo";
            result.user = demoSignInOperator(u);
            successAnim = true;
            successTime = 0;
            errorText.clear();
            return;
        }
    }
    // Tested after the demo branch, so the demo works on a machine with no service configured.
    if (!apiServiceConfigured()) {
        fail(kNoCloudServiceText);
        return;
    }
    errorText.clear();
    // Stays set until takeLoginReply clears it, which happens when update() finds the request
    // done.
    loginBusy = true;
    JsonValue body = JsonValue::makeObject();
    body.set("username", JsonValue(usernameInput.text));
    body.set("password", JsonValue(passwordInput.text));
    body.set("device_info", JsonValue(kDeviceInfo));
    loginRequest = postAuth("login", body);
}

void LoginScreen::openRecovery() {
    recoveryMode = 1;
    recoveryMessage.clear();
    blank(recoveryUsername);
    blank(otpInput);
    blank(newPasswordInput);
    // The name already typed in the sign-in form is carried over, to save typing it twice.
    recoveryUsername.text = usernameInput.text;
    recoveryUsername.caret = recoveryUsername.text.size();
    setRecoveryFocus(0);
    // blank() replaced the whole field, its password flag included, so masking has to be switched
    // on again after it.
    newPasswordInput.password = true;
}

void LoginScreen::closeRecovery() {
    // A request in flight is not cancelled; its late reply is dropped (takeRecoveryReply).
    recoveryMode = 0;
    recoveryMessage.clear();
}

// Numbers the fields as setRecoveryFocus does: 1 is the code, 2 the new password, and anything
// else the username.
TextInput& LoginScreen::recoveryField(int field) {
    return field == 1 ? otpInput : field == 2 ? newPasswordInput : recoveryUsername;
}

// Sets the number and all three flags together. Keys and characters are routed by recoveryFocus,
// so changing a flag alone would show the caret in one field and type into another.
void LoginScreen::setRecoveryFocus(int field) {
    recoveryFocus = field;
    recoveryUsername.focused = field == 0;
    otpInput.focused = field == 1;
    newPasswordInput.focused = field == 2;
}

void LoginScreen::submitRecovery() {
    // A held request means its reply is still awaited; takeRecoveryReply releases it.
    if (recoveryRequest) return;
    recoveryMessage.clear();
    if (recoveryMode == 1) {
        if (recoveryUsername.text.empty()) {
            recoveryMessage = L"Username wajib diisi.";
            return;
        }
        if (!apiServiceConfigured()) {
            recoveryMessage = kNoCloudServiceText;
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("username", JsonValue(recoveryUsername.text));
        recoveryRequest = postAuth("forgot_password", body);
    } else if (recoveryMode == 2) {
        // The username is checked again because it can still be edited in the second step.
        if (recoveryUsername.text.empty() || otpInput.text.empty() || newPasswordInput.text.empty()) {
            recoveryMessage = L"Username, kode OTP, dan password baru wajib diisi.";
            return;
        }
        // Counts wchar_t units, spaces included: five are refused, six pass.
        if (newPasswordInput.text.size() < 6) {
            recoveryMessage = L"Password baru minimal 6 karakter.";
            return;
        }
        if (!apiServiceConfigured()) {
            recoveryMessage = kNoCloudServiceText;
            return;
        }
        JsonValue body = JsonValue::makeObject();
        body.set("username", JsonValue(recoveryUsername.text));
        body.set("otp", JsonValue(otpInput.text));
        body.set("new_password", JsonValue(newPasswordInput.text));
        recoveryRequest = postAuth("reset_password", body);
    }
}

// ---- 5. Pointer -------------------------------------------------------------------------

void LoginScreen::onMouseMove(App&, Vec2 p) {
    AuthBackdrop& backdrop = AuthBackdrop::instance();
    // Called before hoveredLink is read further down, so the cursor follows the link under the
    // current position and not the previous one.
    backdrop.onPointerMove(p);
    if (recoveryMode != 0) {
        const bool submit = recoverySubmitRect.contains(p), cancel = recoveryCancelRect.contains(p);
        recoverySubmitAnim.hover.target = submit ? 1.0f : 0.0f;
        recoveryCancelAnim.hover.target = cancel ? 1.0f : 0.0f;
        setHandCursor(submit || cancel);
        return;
    }
    const bool button = loginButtonRect.contains(p);
    const bool forgot = forgotRect.contains(p);
    const bool reg = registerLinkRect.contains(p);
    eyeHovered = !eyeRect.isEmpty() && eyeRect.contains(p);
    loginButtonAnim.hover.target = button ? 1.0f : 0.0f;
    forgotHover.target = forgot ? 1.0f : 0.0f;
    registerHover.target = reg ? 1.0f : 0.0f;
    passwordInput.revealHover.target = eyeHovered ? 1.0f : 0.0f;
    bool hand = button || forgot || reg || eyeHovered || backdrop.hoveredLink >= 0;
    // Over the fields the arrow stays, the reveal button inside the password field included.
    if (hand && (usernameRect.contains(p) || passwordRect.contains(p))) hand = false;
    setHandCursor(hand);
}

bool LoginScreen::onMouseDown(App& app, Vec2 p) {
    // Returning true swallows the click, so nothing on the form can change while the success delay
    // runs.
    if (successAnim) return true;
    // The card is still flying in: a click now would land somewhere the user did not aim.
    if (!slide.formOnly() && app.uptime - AuthBackdrop::instance().introStart < 0.35f) return true;

    // Cancel and submit are tested before the fields. The code and new-password rectangles count
    // only in step 2, so the first step cannot focus a field it does not use.
    if (recoveryMode != 0) {
        if (recoveryCancelRect.contains(p)) {
            closeRecovery();
        } else if (recoverySubmitRect.contains(p)) {
            submitRecovery();
        } else if (recoveryUsernameRect.contains(p)) {
            setRecoveryFocus(0);
        } else if (recoveryMode == 2 && otpRect.contains(p)) {
            setRecoveryFocus(1);
        } else if (recoveryMode == 2 && newPasswordRect.contains(p)) {
            setRecoveryFocus(2);
        }
        return true;  // the panel is modal
    }

    if (AuthBackdrop::instance().onClick(p)) return true;
    if (loginButtonRect.contains(p)) {
        // Pressing only starts the button's effect; the sign-in is sent from onMouseUp.
        loginButtonAnim.press = Spring{1, 1, 0};
        return true;
    }
    // Must be tested before passwordRect, which surrounds the eye; the other way round, a click on
    // it would focus the field and never toggle the text.
    if (eyeRect.w > 0.5f && eyeRect.h > 0.5f && eyeRect.contains(p)) {
        passwordInput.reveal = !passwordInput.reveal;
        return true;
    }
    if (usernameRect.contains(p)) {
        focusField(usernameInput, true);
        passwordInput.focused = false;
        errorText.clear();
        return true;
    }
    if (passwordRect.contains(p)) {
        focusField(passwordInput, true);
        usernameInput.focused = false;
        errorText.clear();
        return true;
    }
    if (rememberRect.contains(p)) {
        // The box is read when the reply arrives, not when the request is sent, so a change made
        // while waiting still counts.
        remember.checked = !remember.checked;
        return true;
    }
    if (forgotRect.contains(p)) {
        openRecovery();
        return true;
    }
    if (registerLinkRect.contains(p)) {
        app.navigate(ScreenRegister, -1);
        return true;
    }
    return false;
}

void LoginScreen::onMouseUp(App& app, Vec2 p) {
    // The link that opens recovery acts on the press, so its release arrives with the panel
    // already showing and must not reach the form beneath.
    if (recoveryMode != 0) return;
    // The effect ends wherever the button is let go; only a release on the login button submits.
    loginButtonAnim.press = Spring{};
    if (loginButtonRect.contains(p)) submitLogin(app);
}

// ---- 6. Keys and characters -------------------------------------------------------------

void LoginScreen::onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) {
    if (successAnim) return;
    if (recoveryMode != 0) {
        if (virtualKey == platform::vk::Escape) {
            closeRecovery();
        } else if (virtualKey == platform::vk::Return) {
            submitRecovery();
        } else if (virtualKey == platform::vk::Tab && recoveryMode == 2) {
            // Tab from field 2 gives 3 % 3 = 0. Shift adds one more, and two steps forward among
            // three fields equal one back: from 0 to 2, from 2 to 1.
            setRecoveryFocus((recoveryFocus + 1 + (shift ? 1 : 0)) % 3);
        } else {
            recoveryField(recoveryFocus).onKey(virtualKey, ctrl);
        }
        return;
    }

    if (virtualKey == platform::vk::Return) {
        submitLogin(app);
        return;
    }
    if (virtualKey == platform::vk::Tab) {
        // Two fields: Tab and Shift+Tab both swap.
        const bool toPassword = usernameInput.focused;
        // If neither field has focus, toPassword is false and Tab lands on the username.
        usernameInput.focused = !toPassword;
        passwordInput.focused = toPassword;
        return;
    }
    if (usernameInput.focused)
        usernameInput.onKey(virtualKey, ctrl);
    else if (passwordInput.focused)
        passwordInput.onKey(virtualKey, ctrl);
    const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
    // Arrows and similar keys leave the message standing; it goes once the text is being edited.
    // Digits and symbols clear it through onChar.
    if (!errorText.empty() && (virtualKey == platform::vk::Back || letter)) errorText.clear();
}

void LoginScreen::onChar(App&, wchar_t c) {
    if (successAnim) return;
    if (recoveryMode != 0) {
        recoveryField(recoveryFocus).insertChar(c);
        recoveryMessage.clear();
        return;
    }
    // With no field focused the character is dropped, and the error text stays because nothing was
    // corrected.
    TextInput* target = usernameInput.focused ? &usernameInput : passwordInput.focused ? &passwordInput : nullptr;
    if (!target) return;
    target->insertChar(c);
    errorText.clear();
}
