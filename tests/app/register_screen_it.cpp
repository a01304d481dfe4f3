// The registration page against the loopback fake cloud: the order of its checks, the
// request body, the way back to the login page, focus and the card's geometry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "signin_flow.h"

namespace {

using platform::vk::Escape;
using platform::vk::Return;
using platform::vk::Tab;

} // namespace

class RegisterScreenTest : public SignInFlow {
protected:
    void SetUp() override {
        SignInFlow::SetUp();
        click(login()->registerLinkRect);
        ASSERT_NE(registration(), nullptr);
        frames(700);  // the slide and the card's entrance
    }
    // Fills the five fields in form order with Tab between them.
    void fill(const std::wstring& name, const std::wstring& user, const std::wstring& email,
              const std::wstring& password, const std::wstring& whatsapp) {
        const std::wstring values[] = {name, user, email, password, whatsapp};
        for (int i = 0; i < kRegisterFieldCount; ++i) {
            type(values[i]);
            key(Tab);
        }
    }
};

TEST(RegisterChecks, EmailRule) {
    struct Case {
        const wchar_t* text;
        bool ok;
    } cases[] = {
        {L"kasir@rental.id", true},
        {L"a@.b", true},              // nothing needed between "@" and "."
        {L"a@b.c@d", true},           // further "@" signs are not examined
        {L"a\u3000b@c.d", true},      // only the plain space is refused
        {L"@rental.id", false},       // "@" first
        {L"kasir.rental@id", false},  // no "." after the "@"
        {L"kasir@rental.", false},    // the "." is the last character
        {L"kasir @rental.id", false},
        {L"kasir@rental.id ", false},
        {L"kasir", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidRegistrationEmail(c.text), c.ok) << toUtf8(c.text);
}

TEST(RegisterChecks, WhatsAppNumbers) {
    struct Case {
        const wchar_t* text;
        bool ok;
    } cases[] = {
        {L"0812345678", true},          // ten digits
        {L"081234567", false},          // nine
        {L"+62 812-3456-7890", true},   // plus, blanks and hyphens around 62…
        {L"6281234567890123", true},    // sixteen digits with 628: fifteen after the swap
        {L"62812345678901234", false},  // seventeen: sixteen after the swap
        {L"081234567890123", true},     // fifteen
        {L"0812345678901234", false},   // sixteen
        {L"62", false},
        {L"0712345678", false},
        {L"8123456789", false},
        {L"nomor 0812 3456 789", true},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeWhatsApp(c.text), c.ok) << toUtf8(c.text);
}

TEST_F(RegisterScreenTest, ChecksRunInOrderAndTheEmptyFieldMessageWins) {
    EXPECT_TRUE(registration()->nameInput.focused);
    fill(L"Rental Maju", L"", L"bukan-email", L"rahasia1", L"07");
    key(Return);
    EXPECT_EQ(registration()->errorText, L"Lengkapi semua data terlebih dahulu.");

    // A field of blanks counts as filled.
    registration()->usernameInput.text = L"   ";
    key(Return);
    EXPECT_EQ(registration()->errorText, L"Format email tidak valid. Gunakan email aktif, contoh: nama@toko.id.");
    registration()->emailInput.text = L"maju@rental.id";
    key(Return);
    EXPECT_EQ(registration()->errorText, L"Nomor WhatsApp tidak valid. Contoh: 081234567890.");
    // Typing does not clear the banner; the next submission does.
    type(L"x");
    EXPECT_FALSE(registration()->errorText.empty());
    EXPECT_TRUE(cloud.requestsTo("auth", "register").empty());
}

TEST_F(RegisterScreenTest, SendsTheFieldsAsTypedAndReturnsToLoginWithTheToast) {
    fill(L"Rental Maju Jaya", L"majujaya", L"owner@majujaya.id", L"rahasia-1", L"+62 812-3456-7890");
    key(Return);
    EXPECT_TRUE(registration()->busy);
    key(Return);  // in flight: nothing more
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenLogin; }));

    auto sent = cloud.requestsTo("auth", "register");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "");
    EXPECT_EQ(memberOrder(sent[0].body), (std::vector<std::string>{"nama_rental", "username", "email", "password",
                                                                   "whatsapp", "device_info", "client_uid"}));
    const nlohmann::json body = sent[0].json();
    EXPECT_EQ(body["nama_rental"], "Rental Maju Jaya");
    EXPECT_EQ(body["whatsapp"], "+62 812-3456-7890");
    EXPECT_EQ(body["device_info"], "Rilo Billing Windows");

    EXPECT_EQ(app().toasts.text, L"Pendaftaran berhasil, silakan masuk");
    EXPECT_EQ(app().transitionDirection, 1);
    EXPECT_EQ(app().transition.duration, 0.46f);

    // The new shop can sign in.
    frames(600);
    signIn(L"majujaya", L"rahasia-1");
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenDashboard; }));
}

TEST_F(RegisterScreenTest, OwnToastWhenTheServerSaysNothingAndTheServersRefusalInTheBanner) {
    fill(L"Rental Lama", L"owner", L"lama@rental.id", L"rahasia-1", L"081200000009");
    key(Return);
    ASSERT_TRUE(runUntil([&] { return !registration()->busy; }));
    EXPECT_EQ(registration()->errorText, L"Username sudah digunakan");
    EXPECT_EQ(registration()->usernameInput.text, L"owner");

    cloud.on("auth", "register", [](FakeCloudState&, const FakeCloudRequest&) { return envelope(true, ""); });
    key(Return);
    ASSERT_TRUE(runUntil([&] { return app().currentScreenId == ScreenLogin; }));
    EXPECT_EQ(app().toasts.text, L"Rental berhasil didaftarkan.");
}

TEST_F(RegisterScreenTest, TabWrapsClicksMoveFocusNotTheCaretAndReleaseOutsideDoesNotSubmit) {
    for (int i = 0; i < kRegisterFieldCount; ++i) key(Tab);
    EXPECT_EQ(registration()->focus, 0);
    key(Tab, true);
    EXPECT_EQ(registration()->focus, 4);
    EXPECT_TRUE(registration()->whatsappInput.focused);
    EXPECT_FALSE(registration()->nameInput.focused);

    type(L"0812");
    registration()->whatsappInput.caret = 2;
    click(registration()->fieldRects[1]);
    EXPECT_EQ(registration()->focus, 1);
    click(registration()->fieldRects[4]);
    EXPECT_EQ(registration()->whatsappInput.caret, 2u);
    type(L"9");
    EXPECT_EQ(registration()->whatsappInput.text, L"08912");

    const Rect s = registration()->submitRect;
    press(Vec2(s.centerX(), s.centerY()));
    release(Vec2(s.centerX(), s.bottom() + 30));
    EXPECT_TRUE(registration()->errorText.empty());
    press(Vec2(s.centerX(), s.centerY()));
    release(Vec2(s.right(), s.bottom()));  // edges count
    EXPECT_EQ(registration()->errorText, L"Lengkapi semua data terlebih dahulu.");

    ASSERT_GT(registration()->eyeRect.w, 0.5f);
    click(registration()->eyeRect);
    EXPECT_TRUE(registration()->passwordInput.reveal);

    key(Escape);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
}

TEST_F(RegisterScreenTest, CardIs542HighOr586WithTheBannerAndFollowsNarrowWindows) {
    // Fields 60 apart from the card's top + 124; the button at + 432, 44 lower with the banner.
    const auto& f = registration()->fieldRects;
    ASSERT_EQ(f.size(), 5u);
    const float top = f[0].y - 124;
    EXPECT_NEAR(top, (860 - 542) / 2.0f, 0.6f);
    EXPECT_FLOAT_EQ(f[4].y - f[0].y, 240.0f);
    EXPECT_NEAR(registration()->submitRect.y, top + 432, 0.6f);
    EXPECT_FLOAT_EQ(f[0].w, 520.0f - 64);
    key(Return);
    frames(50);
    const float top2 = registration()->fieldRects[0].y - 124;
    EXPECT_NEAR(top2, (860 - 586) / 2.0f, 0.6f);
    EXPECT_NEAR(registration()->submitRect.y, top2 + 432 + 44, 0.6f);

    // A window narrower than 568: W − 48 wide, centred.
    start(500, 800);
    click(login()->registerLinkRect);
    frames(700);
    ASSERT_NE(registration(), nullptr);
    EXPECT_FLOAT_EQ(registration()->fieldRects[0].w, 500.0f - 48 - 64);
    EXPECT_NEAR(registration()->fieldRects[0].x, 24 + 32, 0.6f);
}
