// Pictures of the sign-in pages in their states, written to build/artifacts/ for people to
// compare with the design: the card at rest, with the banner, the success morph, the
// recovery panel, the narrow layout, the registration card and the slide between the two.
#include <gtest/gtest.h>

#include "foundation/api_client.h"
#include "platform/keyboard_state.h"
#include "signin_flow.h"
#include "signin_render.h"

class LoginPictures : public SignInFlow {
protected:
    void SetUp() override { start(1360, 860, 2); }

    // Draws one more frame and writes it; the frame must not be blank.
    void shoot(const std::string& name) {
        h->frameAfter(16);
        EXPECT_TRUE(signin_test::savePng(app().renderer, name)) << name;
        EXPECT_GT(h->nonUniformFraction(), 0.5) << name;
    }
};

TEST_F(LoginPictures, LoginStates) {
    shoot("login_1360x860");

    platform::setCapsLockProbeForTests([] { return true; });
    click(login()->passwordRect);
    type(L"rahasia");
    key(platform::vk::Tab);
    key(platform::vk::Return);  // empty user name: banner and shake
    frames(700);
    key(platform::vk::Tab);
    shoot("login_banner_capslock");
    platform::setCapsLockProbeForTests(nullptr);

    click(login()->forgotRect);
    frames(400);
    shoot("login_recovery_mode1");
    type(L"owner");
    key(platform::vk::Return);
    ASSERT_TRUE(runUntil([&] { return login()->recoveryMode == 2; }));
    type(L"12");
    key(platform::vk::Tab);
    type(L"abc");
    key(platform::vk::Return);
    frames(100);
    shoot("login_recovery_mode2");
    key(platform::vk::Escape);

    login()->usernameInput.text = L"owner";
    login()->passwordInput.text = L"owner-sandi-1";
    key(platform::vk::Return);
    ASSERT_TRUE(runUntil([&] { return login()->successAnim && login()->successTime > 0.35f; }));
    shoot("login_success");
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard && app().transition.done; }));
    shoot("login_dashboard_after");
}

TEST_F(LoginPictures, EncryptionNoteWithAnHttpsService) {
    // Nothing is sent from the login page before a submission, so the address need not answer.
    setApiBaseUrlForTests("https://api.rilobilling.invalid/mobile/api_native");
    shoot("login_https_footer");
    setApiBaseUrlForTests(cloud.baseUrl());
}

TEST_F(LoginPictures, NarrowLoginRegistrationAndTheSlide) {
    start(900, 700, 2);
    shoot("login_900x700");

    start(1360, 860, 2);
    click(login()->registerLinkRect);
    frames(200);  // mid-slide
    shoot("register_slide");
    frames(800);
    shoot("register_1360x860");
    key(platform::vk::Return);
    frames(100);
    shoot("register_banner");
    start(700, 820, 2);
    click(login()->registerLinkRect);
    frames(900);
    shoot("register_700x820");
}
