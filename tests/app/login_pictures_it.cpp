// Pictures of the sign-in pages in their states, written to build/artifacts/ for people to
// compare with the design: the card at rest, with the banner, the success morph, the
// recovery panel, the narrow layout, the registration card and the slide between the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/api_client.h"
#include "platform/keyboard_state.h"
#include "signin_flow.h"
#include "signin_render.h"

namespace {

// The pixels of one frame, 0xAARRGGBB.
struct Picture {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;

    // The share of the pixels of `r` (cut to the picture) for which `test(red, green, blue)`
    // holds; 0 for an empty region.
    template <typename Test>
    double share(const Rect& r, Test test) const {
        const int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
        const int x1 = std::min(static_cast<int>(w), static_cast<int>(r.x + r.w));
        const int y1 = std::min(static_cast<int>(h), static_cast<int>(r.y + r.h));
        size_t hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = px[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
                hits += test(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), x, y) ? 1 : 0;
                ++all;
            }
        return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
    }
    // The share of the pixels of `r` that differ from `other` by more than a little.
    double changedFrom(const Picture& other, const Rect& r) const {
        return share(r, [&](int red, int green, int blue, int x, int y) {
            const uint32_t q = other.px[static_cast<size_t>(y) * other.w + static_cast<size_t>(x)];
            return std::abs(red - int(q >> 16 & 255)) + std::abs(green - int(q >> 8 & 255)) +
                       std::abs(blue - int(q & 255)) >
                   24;
        });
    }
};

bool reddish(int r, int g, int b, int, int) { return r > g + 12 && r > b + 8; }
bool amber(int r, int g, int b, int, int) { return r > b + 25 && g > b + 15; }
bool green(int r, int g, int b, int, int) { return g > r + 30 && g > b + 10; }
bool accentBlue(int r, int g, int b, int, int) { return b > 150 && b > g + 40; }

bool inside(const Rect& r, float w, float h) { return r.x >= 0 && r.y >= 0 && r.right() <= w && r.bottom() <= h; }

} // namespace

class LoginPictures : public SignInFlow {
protected:
    void SetUp() override { start(1360, 860, 2); }

    // Draws one more frame and writes it; the frame must not be blank.
    Picture shoot(const std::string& name) {
        h->frameAfter(16);
        EXPECT_TRUE(signin_test::savePng(app().renderer, name)) << name;
        EXPECT_GT(h->nonUniformFraction(), 0.5) << name;
        Picture p;
        EXPECT_TRUE(app().renderer.target() && app().renderer.target()->readPixels(p.px, p.w, p.h)) << name;
        return p;
    }
};

TEST_F(LoginPictures, LoginStates) {
    // At rest: the card stands right of the brand panel, its button in the accent colour.
    const Picture rest = shoot("login_1360x860");
    LoginScreen* page = login();
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->usernameRect.x, 0.52f * 1360);
    for (const Rect& r : {page->usernameRect, page->passwordRect, page->loginButtonRect})
        EXPECT_TRUE(inside(r, 1360, 860));
    const Rect button = page->loginButtonRect;
    EXPECT_GT(rest.share(Rect(button.x + 8, button.y + 8, button.w - 16, button.h - 16), accentBlue), 0.5);

    platform::setCapsLockProbeForTests([] { return true; });
    click(login()->passwordRect);
    type(L"rahasia");
    key(platform::vk::Tab);
    key(platform::vk::Return);  // empty user name: banner and shake
    frames(700);
    key(platform::vk::Tab);
    const Picture banner = shoot("login_banner_capslock");
    platform::setCapsLockProbeForTests(nullptr);
    // The red banner fills the room made above the button; the amber badge sits on the
    // password field's upper edge.
    ASSERT_FALSE(page->errorText.empty());
    const Rect bannerRect(page->usernameRect.x, page->loginButtonRect.y - 46, page->usernameRect.w, 34);
    EXPECT_GT(banner.share(bannerRect, reddish), 0.5);
    EXPECT_LT(rest.share(bannerRect, reddish), 0.05);
    const Rect badge(page->passwordRect.right() - 110, page->passwordRect.y - 8, 90, 16);
    EXPECT_GT(banner.share(badge, amber), 0.5);
    EXPECT_LT(rest.share(badge, amber), 0.05);

    click(login()->forgotRect);
    frames(400);
    const Picture recovery1 = shoot("login_recovery_mode1");
    ASSERT_EQ(page->recoveryMode, 1);
    EXPECT_TRUE(inside(page->recoveryUsernameRect, 1360, 860));
    EXPECT_TRUE(inside(page->recoverySubmitRect, 1360, 860));
    EXPECT_GT(recovery1.changedFrom(rest, page->recoveryUsernameRect), 0.3) << "the panel covers the card";
    type(L"owner");
    key(platform::vk::Return);
    ASSERT_TRUE(runUntil([&] { return login()->recoveryMode == 2; }));
    type(L"12");
    key(platform::vk::Tab);
    type(L"abc");
    key(platform::vk::Return);
    frames(100);
    const Picture recovery2 = shoot("login_recovery_mode2");
    for (const Rect& r : {page->otpRect, page->newPasswordRect}) {
        EXPECT_TRUE(inside(r, 1360, 860));
        EXPECT_GT(recovery2.changedFrom(rest, r), 0.1);
    }
    EXPECT_GT(recovery2.changedFrom(recovery1, page->otpRect), 0.1) << "the code field is new in step 2";
    key(platform::vk::Escape);

    login()->usernameInput.text = L"owner";
    login()->passwordInput.text = L"owner-sandi-1";
    key(platform::vk::Return);
    ASSERT_TRUE(runUntil([&] { return login()->successAnim && login()->successTime > 0.35f; }));
    const Picture success = shoot("login_success");
    const Rect morph = login()->loginButtonRect;
    EXPECT_GT(success.share(Rect(morph.x + 8, morph.y + 8, morph.w - 16, morph.h - 16), green), 0.5)
        << "the button turned green";
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard && app().transition.done; }));
    const Picture dashboard = shoot("login_dashboard_after");
    EXPECT_GT(dashboard.changedFrom(rest, Rect(0, 120, 204, 600)), 0.3) << "the sidebar";
}

TEST_F(LoginPictures, EncryptionNoteWithAnHttpsService) {
    const Picture plain = shoot("login_http_footer");
    // Nothing is sent from the login page before a submission, so the address need not answer.
    setApiBaseUrlForTests("https://api.rilobilling.invalid/mobile/api_native");
    const Picture secure = shoot("login_https_footer");
    setApiBaseUrlForTests(cloud.baseUrl());
    // The note's line under the card: a green padlock and grey text, only over https.
    const Rect footer(login()->usernameRect.x, login()->loginButtonRect.y + 120, login()->usernameRect.w, 14);
    EXPECT_GT(secure.changedFrom(plain, footer), 0.02);
    EXPECT_GT(secure.share(footer, green), 0.0);
    EXPECT_EQ(plain.share(footer, green), 0.0);
}

TEST_F(LoginPictures, NarrowLoginRegistrationAndTheSlide) {
    // Without the brand panel the card is centred, below the small brand block.
    start(900, 700, 2);
    shoot("login_900x700");
    EXPECT_NEAR(login()->usernameRect.centerX(), 450, 6);
    EXPECT_TRUE(inside(login()->loginButtonRect, 900, 700));

    start(1360, 860, 2);
    const Picture loginCard = shoot("login_again_1360x860");
    const Rect cardArea(680, 150, 540, 560);
    click(login()->registerLinkRect);
    frames(200);  // mid-slide
    const Picture slide = shoot("register_slide");
    frames(800);
    const Picture form = shoot("register_1360x860");
    EXPECT_GT(slide.changedFrom(loginCard, cardArea), 0.05) << "the slide has begun";
    EXPECT_GT(slide.changedFrom(form, cardArea), 0.05) << "and not ended yet";
    RegisterScreen* reg = registration();
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg->fieldRects.size(), static_cast<size_t>(kRegisterFieldCount));
    for (const Rect& r : reg->fieldRects) EXPECT_TRUE(inside(r, 1360, 860));
    EXPECT_TRUE(inside(reg->submitRect, 1360, 860));
    key(platform::vk::Return);
    frames(100);
    const Picture refused = shoot("register_banner");
    ASSERT_FALSE(reg->errorText.empty());
    EXPECT_GT(refused.share(Rect(0, 0, 1360, 860), reddish), form.share(Rect(0, 0, 1360, 860), reddish) + 0.002)
        << "the red banner";
    start(700, 820, 2);
    click(login()->registerLinkRect);
    frames(900);
    shoot("register_700x820");
    ASSERT_NE(registration(), nullptr);
    for (const Rect& r : registration()->fieldRects) {
        EXPECT_TRUE(inside(r, 700, 820));
        EXPECT_NEAR(r.centerX(), 350, 6);
    }
}
