// Closing the window or pressing "Keluar" while rentals run asks once, naming how many
// sessions run and that their timers go on at the service; with none running it closes or
// signs out at once.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/headless_app.h"
#include "test_pages.h"

namespace {

TvUnitSummary unit(const wchar_t* name, const wchar_t* status) {
    TvUnitSummary u;
    u.name = name;
    u.status = status;
    return u;
}

struct RentalShop {
    explicit RentalShop(int running) {
        h = std::make_unique<HeadlessApp>(HeadlessOptions{.demo = true});
        h->run(1600, 50);
        h->app().ensureTvScreen();
        pages.tv->units = {unit(L"PS 3", L"paused"), unit(L"PS 4", L"available")};
        for (int i = 0; i < running; ++i) pages.tv->units.push_back(unit(L"PS", L"active"));
    }
    App& app() { return h->app(); }
    void key(int vk) { app().onKeyDown(vk, false, false); }

    RecordingPages pages;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST(CloseQuestion, ClosingWhileRentalsRunAsksOnceAndNamesThem) {
    RentalShop shop(2);
    App& app = shop.app();
    EXPECT_FALSE(app.closeRequested());
    ASSERT_TRUE(app.closeQuestion.showing());
    EXPECT_EQ(app.closeQuestion.running, 2);
    const std::wstring text = closeQuestionText(2, CloseIntent::CloseWindow);
    EXPECT_NE(text.find(L"2 sesi sewa berjalan"), std::wstring::npos);
    EXPECT_NE(text.find(L"tetap berjalan di server"), std::wstring::npos);
    shop.h->frameAfter(16);
    EXPECT_TRUE(shop.h->saveFrame("close_question.png"));

    // Keys go to the question only; Esc stays.
    shop.key('K');
    EXPECT_STREQ(app.lastInputLayer, "close");
    shop.key(platform::vk::Escape);
    EXPECT_FALSE(app.closeQuestion.showing());
    EXPECT_FALSE(app.closeConfirmed());

    // Asked again on the next close; the red button closes.
    EXPECT_FALSE(app.closeRequested());
    shop.h->frameAfter(16);
    app.onMouseDown(Vec2(app.closeQuestion.goButton.centerX(), app.closeQuestion.goButton.centerY()));
    EXPECT_TRUE(app.closeConfirmed());
    EXPECT_TRUE(app.closeRequested()) << "answered once: not asked again";
}

TEST(CloseQuestion, ASecondCloseWhileAskedIsTheAnswerAndNoRentalMeansNoQuestion) {
    RentalShop busy(1);
    EXPECT_FALSE(busy.app().closeRequested());
    EXPECT_TRUE(busy.app().closeRequested());

    RentalShop idle(0);  // a paused session's timer stands still: nothing to warn about
    EXPECT_TRUE(idle.app().closeRequested());
    EXPECT_FALSE(idle.app().closeQuestion.showing());
}

TEST(CloseQuestion, KeluarWhileRentalsRunAsksBeforeSigningOut) {
    RentalShop shop(3);
    App& app = shop.app();
    shop.h->frameAfter(16);
    const Rect keluar = app.sidebar.logoutButton;
    ASSERT_FALSE(keluar.isEmpty());
    app.onMouseDown(Vec2(keluar.centerX(), keluar.centerY()));
    ASSERT_TRUE(app.closeQuestion.showing());
    EXPECT_EQ(app.closeQuestion.intent, CloseIntent::SignOut);
    EXPECT_TRUE(app.signedIn());
    shop.h->frameAfter(16);
    // "Batal" keeps the session.
    app.onMouseDown(Vec2(app.closeQuestion.stayButton.centerX(), app.closeQuestion.stayButton.centerY()));
    EXPECT_TRUE(app.signedIn());
    app.onMouseDown(Vec2(keluar.centerX(), keluar.centerY()));
    shop.key(platform::vk::Return);
    EXPECT_FALSE(app.signedIn());
    EXPECT_FALSE(app.closeConfirmed()) << "signing out does not close the program";

    RentalShop idle(0);
    idle.h->frameAfter(16);
    const Rect k = idle.app().sidebar.logoutButton;
    idle.app().onMouseDown(Vec2(k.centerX(), k.centerY()));
    EXPECT_FALSE(idle.app().signedIn());
}
