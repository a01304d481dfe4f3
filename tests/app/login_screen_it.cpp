// The login page against the loopback fake cloud: the request it sends, the success
// animation into the dashboard, refusals, the remembered login, the demo sign-in, password
// recovery, and the small rules of focus, clicks and the banner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "signin_flow.h"

namespace {

using platform::vk::Back;
using platform::vk::Escape;
using platform::vk::Return;
using platform::vk::Tab;

} // namespace

class LoginScreenTest : public SignInFlow {};

TEST_F(LoginScreenTest, SendsTheSignInBodyInOrderAndEntersTheDashboardAfterTheAnimation) {
    ASSERT_NE(login(), nullptr);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    // Without a remembered login nothing has the focus and "Ingat saya" is ticked.
    EXPECT_FALSE(login()->usernameInput.focused);
    EXPECT_FALSE(login()->passwordInput.focused);
    EXPECT_TRUE(login()->remember.checked);

    signIn(L"owner", L"owner-sandi-1");
    EXPECT_TRUE(login()->loginBusy);
    ASSERT_TRUE(runUntil([&] { return login() && login()->successAnim; }));

    auto sent = cloud.requestsTo("auth", "login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Authorization"), "");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(memberOrder(sent[0].body),
              (std::vector<std::string>{"username", "password", "device_info", "client_uid"}));
    const nlohmann::json body = sent[0].json();
    EXPECT_EQ(body["username"], "owner");
    EXPECT_EQ(body["password"], "owner-sandi-1");
    EXPECT_EQ(body["device_info"], "Rilo Billing Windows");

    // The button turns green for 0.85 s; only then does the dashboard open.
    std::shared_ptr<Screen> page = app().currentScreen;
    advance(0.8f);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    EXPECT_TRUE(app().session.token.empty());
    advance(0.06f);
    EXPECT_EQ(app().currentScreenId, ScreenDashboard);
    EXPECT_FALSE(static_cast<LoginScreen&>(*page).successAnim);
    EXPECT_EQ(app().toasts.text, L"Selamat datang, Pak Rilo!");
    EXPECT_FALSE(app().toasts.isError);
    EXPECT_EQ(app().session.operatorInfo.username, L"owner");
    EXPECT_EQ(app().session.token.rfind(L"tok-", 0), 0u);

    // Remembered: the marker and the name, never the password or the token.
    std::wstring marker, name;
    ASSERT_TRUE(loadSession(marker, name));
    EXPECT_EQ(marker, L"remember");
    EXPECT_EQ(name, L"owner");
}

TEST_F(LoginScreenTest, ARefusedSignInShowsTheServersMessageShakesAndKeepsTheFields) {
    saveSession(L"remember", L"kasir");
    signIn(L"owner", L"salah");
    ASSERT_TRUE(runUntil([&] { return !login()->loginBusy; }));
    EXPECT_EQ(login()->errorText, L"Username atau password salah");
    EXPECT_NEAR(login()->shakeTime, 0.55f, 0.02f);
    EXPECT_EQ(login()->shakeAmplitude, 12.0f);
    EXPECT_EQ(login()->usernameInput.text, L"owner");
    EXPECT_EQ(login()->passwordInput.text, L"salah");
    frames(600);
    EXPECT_EQ(login()->shakeAmplitude, 0.0f);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    // The remembered login only changes at a successful sign-in.
    std::wstring marker, name;
    ASSERT_TRUE(loadSession(marker, name));
    EXPECT_EQ(name, L"kasir");

    // A dead service is a refusal too, with the transfer's own words.
    cloud.inject("auth", "login", FaultPlan::closeWithoutAnswer());
    key(Return);
    ASSERT_TRUE(runUntil([&] { return !login()->loginBusy; }));
    EXPECT_FALSE(login()->errorText.empty());
    EXPECT_NE(login()->errorText, L"Username atau password salah");
}

TEST_F(LoginScreenTest, EmptyFieldsAreCaughtBeforeAnyRequest) {
    key(Return);
    EXPECT_EQ(login()->errorText, L"Username belum diisi.");
    EXPECT_TRUE(login()->usernameInput.focused);
    EXPECT_EQ(login()->shakeAmplitude, 12.0f);

    type(L"owner");
    EXPECT_TRUE(login()->errorText.empty());  // typing clears the banner
    key(Return);
    EXPECT_EQ(login()->errorText, L"Password belum diisi.");
    EXPECT_TRUE(login()->passwordInput.focused);
    EXPECT_FALSE(login()->usernameInput.focused);

    // Backspace clears the banner even on an empty field.
    key(Back);
    EXPECT_TRUE(login()->errorText.empty());
    EXPECT_TRUE(cloud.requestsTo("auth", "login").empty());
}

TEST_F(LoginScreenTest, EnterWhileBusyOrDuringTheAnimationSendsNothingMore) {
    cloud.inject("auth", "login", FaultPlan::late(800));
    signIn(L"owner", L"owner-sandi-1");
    key(Return);
    key(Return);
    ASSERT_TRUE(runUntil([&] { return login() && login()->successAnim; }));
    key(Return);
    press(Vec2(login()->loginButtonRect.centerX(), login()->loginButtonRect.centerY()));
    release(Vec2(login()->loginButtonRect.centerX(), login()->loginButtonRect.centerY()));
    EXPECT_EQ(cloud.requestsTo("auth", "login").size(), 1u);
}

TEST_F(LoginScreenTest, RememberTickedKeepsTheServersSpellingUntickedForgets) {
    // Typed in capitals; the service answers with the name as registered.
    signIn(L"OWNER", L"owner-sandi-1");
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
    std::wstring marker, name;
    ASSERT_TRUE(loadSession(marker, name));
    EXPECT_EQ(name, L"owner");

    // The next visit: the name filled in, the password focused, the welcome-back line.
    revisitLogin();
    EXPECT_EQ(login()->usernameInput.text, L"owner");
    EXPECT_EQ(login()->usernameInput.caret, 5u);
    EXPECT_TRUE(login()->passwordInput.focused);
    EXPECT_FALSE(login()->usernameInput.focused);
    EXPECT_TRUE(login()->remember.checked);
    EXPECT_EQ(login()->rememberedName, L"owner");

    // Sign in with the box unticked: the file goes.
    click(login()->rememberRect);
    EXPECT_FALSE(login()->remember.checked);
    type(L"owner-sandi-1");
    key(Return);
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
    EXPECT_FALSE(sessionFileExists());
    revisitLogin();
    EXPECT_TRUE(login()->usernameInput.text.empty());
    EXPECT_TRUE(login()->rememberedName.empty());
}

TEST_F(LoginScreenTest, RememberThatCannotBeSavedIsToldNotSwallowed) {
    // A damaged key of the protected store: "Ingat saya" cannot seal the remembered login.
    ASSERT_TRUE(platform::ensureDir(platform::configDir(), 0700));
    ASSERT_TRUE(platform::atomicWriteFile(platform::joinPath(platform::configDir(), "protect.key"), "rusak"));
    ASSERT_TRUE(login()->remember.checked);
    signIn(L"owner", L"owner-sandi-1");
    ASSERT_TRUE(runUntil([&] { return app().toasts.isError; }));
    EXPECT_EQ(app().currentScreenId, ScreenLogin);  // told on the login page
    EXPECT_EQ(app().toasts.text.rfind(L"\"Ingat saya\" tidak bisa disimpan", 0), 0u) << toUtf8(app().toasts.text);
    EXPECT_FALSE(sessionFileExists());
    // The sign-in itself goes on, and the welcome does not cover the message.
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
    EXPECT_TRUE(app().toasts.isError);
}

TEST_F(LoginScreenTest, AServersHugeOrMultiLineMessageIsShownAsOneShortLine) {
    const std::string huge = "Akun dikunci\r\nhubungi admin " + std::string(30u << 20, 'x');
    cloud.on("auth", "login", [huge](FakeCloudState&, const FakeCloudRequest&) { return errorReply(403, huge); });
    signIn(L"owner", L"owner-sandi-1");
    ASSERT_TRUE(runUntil([&] { return !login()->loginBusy; }, 60000));
    const std::wstring& shown = login()->errorText;
    EXPECT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown.rfind(L"Akun dikunci hubungi admin xxx", 0), 0u) << toUtf8(shown.substr(0, 40));
    EXPECT_EQ(shown.back(), L'\u2026');
}

TEST_F(LoginScreenTest, SigningOutLandsOnALoginPageWithoutARememberedName) {
    signIn(L"kasir", L"kasir-sandi-1");
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
    ASSERT_TRUE(sessionFileExists());
    frames(1000);
    const float signOutAt = app().uptime;
    app().logout();
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenLogin && app().transition.done; }));
    ASSERT_NE(login(), nullptr);
    EXPECT_FALSE(sessionFileExists());
    EXPECT_TRUE(login()->usernameInput.text.empty());
    EXPECT_EQ(app().toasts.text, L"Anda sudah keluar.");
    // The backdrop was off screen for a while: its entrance plays again.
    EXPECT_NEAR(AuthBackdrop::instance().introStart, signOutAt, 0.001f);
}

TEST_F(LoginScreenTest, DemoCredentialsSignInLocallyOnlyWhenTheDemoVariableAsks) {
    saveSession(L"remember", L"kasir");
    struct Case {
        const char* value;  // nullptr: unset
        const wchar_t* user;
        const wchar_t* password;
        bool local;
    } cases[] = {
        {nullptr, L"demo", L"904718", false},
        {"0", L"demo", L"904718", false},
        {"1abcdefg", L"admin_demo", L"904718", false},  // eight characters do not count
        {"1", L"demo", L"904718", true},
        {"1abcdef", L"admin_demo", kDemoPassword, true},
        {"1", L"demo", L"salah", false},
        {"1", L"Demo", L"904718", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + " " + toUtf8(c.user) + "/" + toUtf8(c.password));
        h->setEnvironment("RILO_DEMO", c.value ? std::optional<std::string>(c.value) : std::nullopt);
        revisitLogin();
        cloud.clearRequests();
        // Start from empty fields (the remembered name, or the last case's text, is there).
        for (TextInput* f : {&login()->usernameInput, &login()->passwordInput}) {
            f->text.clear();
            f->caret = 0;
        }
        click(login()->usernameRect);
        type(c.user);
        key(Tab);
        type(c.password);
        key(Return);
        if (c.local) {
            EXPECT_TRUE(login()->successAnim);
            EXPECT_FALSE(login()->loginBusy);
            advance(0.9f);
            EXPECT_EQ(app().currentScreenId, ScreenDashboard);
            EXPECT_EQ(app().session.token, L"demo");
            // `demo` is the demo cashier, `admin_demo` the owner.
            const bool owner = std::wstring(c.user) == L"admin_demo";
            const std::wstring shown = owner ? L"Owner Demo" : L"Kasir Demo";
            EXPECT_EQ(app().session.operatorInfo.displayName, shown);
            EXPECT_EQ(app().session.operatorInfo.isAdmin(), owner);
            EXPECT_EQ(app().session.operatorInfo.rentalName, L"Kendara Game Center");
            EXPECT_EQ(app().toasts.text, L"Selamat datang, " + shown + L"!");
            EXPECT_TRUE(cloud.requestsTo("auth", "login").empty());
            // The demo sign-in neither saves nor deletes the remembered login.
            std::wstring marker, name;
            ASSERT_TRUE(loadSession(marker, name));
            EXPECT_EQ(name, L"kasir");
        } else {
            ASSERT_TRUE(runUntil([&] { return !login()->loginBusy; }));
            EXPECT_EQ(cloud.requestsTo("auth", "login").size(), 1u);
            EXPECT_EQ(login()->errorText, L"Username atau password salah");
        }
    }
}

TEST_F(LoginScreenTest, ForgottenPasswordIsResetWithTheOneTimeCode) {
    click(login()->usernameRect);
    type(L"kasir");
    click(login()->forgotRect);
    ASSERT_EQ(login()->recoveryMode, 1);
    EXPECT_EQ(login()->recoveryUsername.text, L"kasir");
    EXPECT_TRUE(login()->recoveryUsername.focused);
    frames(300);

    // Mode 1 with an empty name is refused locally.
    for (int i = 0; i < 5; ++i) key(Back);
    key(Return);
    EXPECT_EQ(login()->recoveryMessage, L"Username wajib diisi.");
    type(L"kasir");
    EXPECT_TRUE(login()->recoveryMessage.empty());
    key(Return);
    ASSERT_TRUE(runUntil([&] { return login()->recoveryMode == 2; }));
    ASSERT_EQ(cloud.requestsTo("auth", "forgot_password").size(), 1u);
    EXPECT_EQ(memberOrder(cloud.requestsTo("auth", "forgot_password")[0].body),
              (std::vector<std::string>{"username", "client_uid"}));
    EXPECT_EQ(app().toasts.text, L"Kode OTP telah dikirim ke email terdaftar");
    EXPECT_TRUE(login()->otpInput.focused);
    EXPECT_EQ(login()->recoveryFocus, 1);

    const std::string otp = cloud.withState([](FakeCloudState& s) { return s.otps["kasir"]; });
    ASSERT_FALSE(otp.empty());
    type(toWide(otp));
    key(Tab);
    EXPECT_TRUE(login()->newPasswordInput.focused);
    EXPECT_TRUE(login()->newPasswordInput.password);
    type(L"baru5");
    key(Return);
    EXPECT_EQ(login()->recoveryMessage, L"Password baru minimal 6 karakter.");
    EXPECT_TRUE(cloud.requestsTo("auth", "reset_password").empty());
    type(L"6");
    key(Return);
    ASSERT_TRUE(runUntil([&] { return login()->recoveryMode == 0; }));
    auto reset = cloud.requestsTo("auth", "reset_password");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(memberOrder(reset[0].body), (std::vector<std::string>{"username", "otp", "new_password", "client_uid"}));
    EXPECT_EQ(reset[0].header("Authorization"), "");
    EXPECT_EQ(app().toasts.text, L"Password berhasil diubah, silakan masuk");
    EXPECT_EQ(login()->usernameInput.text, L"kasir");

    // The new password works.
    click(login()->passwordRect);
    type(L"baru56");
    key(Return);
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
}

TEST_F(LoginScreenTest, RecoveryPanelIsModalAndRefusalsStayInIt) {
    click(login()->forgotRect);
    frames(300);
    ASSERT_EQ(login()->recoveryMode, 1);
    // Clicks outside the panel are swallowed; the card underneath does not react.
    press(Vec2(login()->registerLinkRect.centerX(), login()->registerLinkRect.centerY()));
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    type(L"tidak-ada");
    click(login()->recoverySubmitRect);
    ASSERT_TRUE(runUntil([&] { return !login()->recoveryMessage.empty(); }));
    EXPECT_EQ(login()->recoveryMessage, L"Username tidak ditemukan");
    EXPECT_EQ(login()->recoveryMode, 1);

    // Mode 2 wants all three fields.
    login()->recoveryUsername.text = L"owner";
    login()->recoveryUsername.caret = 5;
    key(Return);
    ASSERT_TRUE(runUntil([&] { return login()->recoveryMode == 2; }));
    frames(100);
    key(Return);
    EXPECT_EQ(login()->recoveryMessage, L"Username, kode OTP, dan password baru wajib diisi.");
    // A wrong code is the server's to refuse; Shift+Tab walks backwards.
    type(L"000000");
    key(Tab, true);
    EXPECT_TRUE(login()->recoveryUsername.focused);
    key(Tab, true);
    EXPECT_TRUE(login()->newPasswordInput.focused);
    type(L"rahasia-baru");
    key(Return);
    ASSERT_TRUE(runUntil([&] { return !login()->recoveryMessage.empty(); }));
    EXPECT_EQ(login()->recoveryMessage, L"Kode OTP salah atau sudah kedaluwarsa");
    EXPECT_EQ(login()->recoveryMode, 2);

    key(Escape);
    EXPECT_EQ(login()->recoveryMode, 0);
    EXPECT_TRUE(login()->recoveryMessage.empty());
}

TEST_F(LoginScreenTest, TabSwapsTheTwoFieldsAndEarlyClicksAreIgnored) {
    key(Tab);
    EXPECT_TRUE(login()->usernameInput.focused);
    key(Tab);
    EXPECT_TRUE(login()->passwordInput.focused);
    key(Tab, true);
    EXPECT_TRUE(login()->usernameInput.focused);
    EXPECT_FALSE(login()->passwordInput.focused);

    // Clicking the eye reveals the password; the arrow stays over the field.
    click(login()->passwordRect);
    type(L"abc");
    ASSERT_GT(login()->eyeRect.w, 0.5f);
    click(login()->eyeRect);
    EXPECT_TRUE(login()->passwordInput.reveal);

    // A fresh page replays its entrance: the first 0.35 s ignore clicks.
    start(1360, 860);
    LoginScreen* page = login();
    AuthBackdrop::instance().introStart = app().uptime;
    EXPECT_TRUE(app().currentScreen->onMouseDown(app(), Vec2(page->rememberRect.centerX(), page->rememberRect.centerY())));
    EXPECT_TRUE(page->remember.checked);
    frames(400);
    EXPECT_TRUE(app().currentScreen->onMouseDown(app(), Vec2(page->rememberRect.centerX(), page->rememberRect.centerY())));
    EXPECT_FALSE(page->remember.checked);
}

TEST_F(LoginScreenTest, CardGeometryFollowsTheWindowAndTheBanner) {
    // Split layout: the card is 404 wide, its rows 332; the banner pushes the button 46 down.
    const float buttonY = login()->loginButtonRect.y;
    EXPECT_FLOAT_EQ(login()->usernameRect.w, 332.0f);
    EXPECT_GT(login()->usernameRect.x, 0.52f * 1360);
    key(Return);
    frames(700);
    EXPECT_NEAR(login()->loginButtonRect.y - buttonY, 46 - 23, 0.6f);  // the card also re-centres (516 high)

    // Narrow: never under 320 wide, centred, at least 104 from the top.
    start(340, 700);
    EXPECT_FLOAT_EQ(login()->usernameRect.w, 320.0f - 72);
    EXPECT_NEAR(login()->usernameRect.x, (340 - 320) / 2.0f + 36, 0.6f);
    start(900, 600);
    EXPECT_FLOAT_EQ(login()->usernameRect.w, 404.0f - 72);
    EXPECT_GE(login()->usernameRect.y, 104 + 124 - 1.0f);
}

TEST_F(LoginScreenTest, LoginToRegistrationAndBackWithinHalfASecondKeepsTheEntrance) {
    const float intro = AuthBackdrop::instance().introStart;
    click(login()->registerLinkRect);
    EXPECT_EQ(app().currentScreenId, ScreenRegister);
    EXPECT_EQ(app().transition.duration, 0.46f);
    frames(300);
    key(Escape);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    EXPECT_EQ(AuthBackdrop::instance().introStart, intro);
    frames(500);
    // No entrance to wait for: the first click counts.
    click(login()->rememberRect);
    EXPECT_FALSE(login()->remember.checked);
}
