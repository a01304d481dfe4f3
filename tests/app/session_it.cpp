// The session against the fake cloud: the poll schedule, the badge announcements and
// reminders, the banner, the operator photo, sign-out, and a 401 on a poll.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/sounds.h"
#include "foundation/storage.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/request_wait.h"
#include "test_pages.h"

namespace {

using nlohmann::json;

// A signed-in shell on the dashboard of a small window, polled frame by frame. After each
// frame the test waits (in real time) for every request the frame started, so a reply is
// always taken by the very next frame and the schedule depends only on the fake clock.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        giveAccountsPhotos(cloud);
        HeadlessOptions o;
        o.width = 480;
        o.height = 320;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
    }

    // Signs in as `user` outside demo mode and shows the dashboard.
    void signIn(const char* user = fake_accounts::kAdminUser) {
        std::string token = cloud.withState([&](FakeCloudState& s) { return s.openSession(user); });
        Operator op = cloud.withState([&](FakeCloudState& s) {
            FakeAccount* a = s.findAccount(user);
            Operator o;
            o.id = a->id;
            o.username = toWide(a->username);
            o.displayName = toWide(a->displayName);
            o.role = toWide(a->role);
            o.rentalName = toWide(a->rentalName);
            o.photoUrl = toWide(a->photoUrl);
            return o;
        });
        app().setSession(toWide(token), op);
        app().navigate(ScreenDashboard, 0);
        token_ = token;
    }

    App& app() { return h->app(); }

    void settleRequests() {
        const Session& s = app().session;
        for (const auto& r : {s.badgePoll.request, s.bannerPoll.request, s.bannerImageRequest, s.photoRequest})
            ASSERT_TRUE(waitForRequest(r)) << "a request did not finish";
    }

    // One frame 100 ms after the last, as the idle loop runs them (the animation step of
    // each is clamped to 50 ms; the polls must not follow that), then its requests finish.
    void frame() {
        h->frameSpaced(100);
        settleRequests();
    }

    // Frames for `seconds` of the monotonic clock; every request start is noted with the
    // clock time at which it was seen.
    void frames(float seconds) {
        const int n = static_cast<int>(seconds * 10 + 0.5f);
        for (int i = 0; i < n; ++i) {
            frame();
            size_t seen = cloud.requests().size();
            if (seen > lastSeen) {
                auto all = cloud.requests();
                for (size_t k = lastSeen; k < all.size(); ++k) timeline.push_back({all[k].endpoint, static_cast<float>(app().clockSeconds)});
                lastSeen = seen;
            }
        }
    }

    std::vector<float> timesOf(const std::string& endpoint) const {
        std::vector<float> out;
        for (const auto& [e, t] : timeline)
            if (e == endpoint) out.push_back(t);
        return out;
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
    std::string token_;
    std::vector<std::pair<std::string, float>> timeline;
    size_t lastSeen = 0;
};

} // namespace

TEST_F(SessionTest, BadgesEveryFiveSecondsBannerAtOneThenEvery120) {
    frames(1);
    EXPECT_TRUE(cloud.requests().empty()) << "nothing is polled on the login page";
    lastSeen = cloud.requests().size();
    const float start = static_cast<float>(app().clockSeconds);
    signIn();
    frames(125);

    const auto badges = timesOf("badge_counts");
    ASSERT_GE(badges.size(), 25u);
    EXPECT_NEAR(badges[0] - start, 0.1f, 0.11f);
    for (size_t i = 1; i < badges.size(); ++i) EXPECT_NEAR(badges[i] - badges[i - 1], 5.0f, 0.21f) << i;

    const auto banners = timesOf("banner");
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_NEAR(banners[0] - start, 1.0f, 0.21f);
    EXPECT_NEAR(banners[1] - banners[0], 120.0f, 0.21f);

    EXPECT_EQ(timesOf("backup").size(), 1u) << "one automatic backup per sign-in";
    for (const auto& r : cloud.requestsTo("badge_counts", "")) EXPECT_EQ(r.bearer(), token_);
}

TEST_F(SessionTest, NothingGoesToTheCloudInDemoModeOrOnTheLoginPage) {
    Operator demo;
    demo.username = L"demo";
    demo.displayName = L"Kasir Demo";
    demo.photoUrl = toWide(cloud.baseUrl() + "/media.php?file=demo.png");
    app().setSession(L"demo", demo);
    app().navigate(ScreenDashboard, 0);
    frames(12);
    app().logout();
    frames(12);
    // Signed in, but shown the login page: still nothing. (The sign-in's own backup and
    // photo requests are let through first.)
    signIn();
    settleRequests();
    for (int i = 0; i < 250 && cloud.requestsTo("backup", "").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app().navigate(ScreenLogin, 0);
    cloud.clearRequests();
    lastSeen = 0;
    frames(12);
    auto all = cloud.requests();
    EXPECT_TRUE(all.empty()) << all.size() << " requests, first to " << all[0].endpoint;
}

TEST_F(SessionTest, FirstReplyWithWaitingWorkChimesThenRemindsEveryTenSeconds) {
    setBadgeCounts(cloud, {{"booking_pending", 3}});
    signIn();
    const uint64_t started = soundsStarted();
    frames(0.2f);  // the poll, then its reply on the next frame
    EXPECT_EQ(app().session.badges.bookingPending, 3);
    EXPECT_EQ(lastSoundKind(), SoundAlert);
    EXPECT_EQ(soundsStarted(), started + 1);
    EXPECT_TRUE(app().toasts.text.empty()) << "the first reply is the baseline: no toast";

    frames(9.8f);
    EXPECT_EQ(soundsStarted(), started + 1);
    frames(0.2f);
    EXPECT_EQ(soundsStarted(), started + 2) << "reminder at 10 s";
    EXPECT_EQ(lastSoundKind(), SoundChat);
    frames(10);
    EXPECT_EQ(soundsStarted(), started + 3) << "and at 20 s";

    // Nothing pending any more: the reminder stops.
    setBadgeCounts(cloud, {});
    frames(5);
    const uint64_t after = soundsStarted();
    frames(25);
    EXPECT_EQ(soundsStarted(), after);
    EXPECT_EQ(app().session.badgeReminderTimer, 0.0f);
}

TEST_F(SessionTest, RisesAreAnnouncedOneAtATimeInTheirOrder) {
    signIn();
    frames(0.2f);
    ASSERT_TRUE(app().session.badgeBaselineSet);

    // Orders and bookings rise together: only the order is announced.
    setBadgeCounts(cloud, {{"fnb_baru", 1}, {"fnb_diproses", 1}, {"booking_pending", 2}});
    frames(5.1f);  // one poll period: 5 s of waiting and the frame its request is out
    EXPECT_EQ(app().toasts.text, L"Pesanan QR / F&B baru masuk!");
    EXPECT_FALSE(app().toasts.isError);
    EXPECT_EQ(lastSoundKind(), SoundOrder);
    EXPECT_EQ(app().session.badges.newFnbOrders, 2);
    EXPECT_EQ(app().session.badges.bookingPending, 2) << "the booking rise is absorbed";

    // Low stock rising alone: an error toast with the alert chime.
    setBadgeCounts(cloud, {{"fnb_baru", 1}, {"fnb_diproses", 1}, {"booking_pending", 2}, {"stok_tipis", 4}});
    app().toasts.text.clear();
    frames(5.1f);  // one poll period: 5 s of waiting and the frame its request is out
    EXPECT_EQ(app().toasts.text, L"Peringatan: ada menu F&B stok menipis!");
    EXPECT_TRUE(app().toasts.isError);
    EXPECT_EQ(lastSoundKind(), SoundAlert);

    // Chats: customer and TV chats count together.
    setBadgeCounts(cloud, {{"fnb_baru", 1}, {"fnb_diproses", 1}, {"booking_pending", 2}, {"stok_tipis", 4},
                           {"chat_tv_unread", 1}});
    frames(5.1f);  // one poll period: 5 s of waiting and the frame its request is out
    EXPECT_EQ(app().toasts.text, L"Pesan chat baru masuk!");
    EXPECT_EQ(lastSoundKind(), SoundChat);

    // Falling counts announce nothing.
    setBadgeCounts(cloud, {{"booking_pending", 1}});
    app().toasts.text.clear();
    frames(5.1f);  // one poll period: 5 s of waiting and the frame its request is out
    EXPECT_TRUE(app().toasts.text.empty());
    EXPECT_EQ(app().session.badges.newFnbOrders, 0);
    EXPECT_EQ(app().newFnbOrderCount(), 0);

    // Muted: the toast still shows, nothing plays.
    app().muted = true;
    const uint64_t before = soundsStarted();
    setBadgeCounts(cloud, {{"booking_pending", 5}});
    frames(5.1f);  // one poll period: 5 s of waiting and the frame its request is out
    EXPECT_EQ(app().toasts.text, L"Booking pelanggan baru masuk!");
    EXPECT_EQ(soundsStarted(), before);
}

TEST_F(SessionTest, LowStockAloneNeverStartsTheReminder) {
    setBadgeCounts(cloud, {{"stok_tipis", 2}, {"tv_aktif", 4}});
    signIn();
    const uint64_t started = soundsStarted();
    frames(25);
    EXPECT_EQ(soundsStarted(), started) << "no chime for a first reply without waiting work";
    EXPECT_EQ(app().session.badges.lowStockItems, 2);
    EXPECT_EQ(app().session.badges.tvActive, 4);
}

TEST_F(SessionTest, AnExpiredSignInOnAPollSignsOut) {
    signIn();
    frames(1);
    ASSERT_EQ(app().currentScreenId, ScreenDashboard);
    cloud.withState([](FakeCloudState& s) { s.sessions.clear(); });
    frames(5.1f);
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    EXPECT_TRUE(app().session.token.empty());
    EXPECT_EQ(app().toasts.text, L"Anda sudah keluar.");
}

TEST_F(SessionTest, BannerImageAndPhotoAreDownloaded) {
    setBanner(cloud, {{"active", true},
                      {"updated_at", ""},
                      {"image_url", cloud.baseUrl() + "/media.php?file=banner.png"},
                      {"link_url", "https://example.invalid/promo"}});
    signIn();
    frames(1.2f);
    EXPECT_TRUE(app().session.bannerActive);
    EXPECT_EQ(app().session.bannerMarker, toWide(cloud.baseUrl() + "/media.php?file=banner.png")) << "no updated_at: the image";
    EXPECT_FALSE(app().session.bannerImageLoading);
    EXPECT_EQ(app().session.bannerImageBytes.size(), photoBytesSize());
    EXPECT_TRUE(app().hasUnseenBanner());
    app().session.bannerSeenMarker = app().session.bannerMarker;
    EXPECT_FALSE(app().hasUnseenBanner());
    EXPECT_EQ(app().session.photoBytes.size(), photoBytesSize()) << "the operator photo for the top bar";
    EXPECT_EQ(app().session.photoUrlShown, app().session.operatorInfo.photoUrl);
}

TEST_F(SessionTest, LogoutPostsEmptiesAndForgets) {
    RecordingPages pages;
    signIn();
    frames(0.2f);
    ASSERT_TRUE(app().tv.screen) << "the TV page exists from the first frame after a real sign-in";
    auto tv = pages.tv;
    ASSERT_EQ(tv->entered, 1);
    ASSERT_TRUE(saveSession(L"remember", L"owner"));
    ASSERT_TRUE(std::filesystem::exists(toUtf8(sessionFilePath())));
    const uint64_t request = app().requestTvAction(7, L"PS 3", L"extend", 30, false);
    ASSERT_EQ(app().tv.waiting.size(), 1u);

    app().logout();
    ASSERT_TRUE(cloud.waitForRequests(cloud.requests().size(), 5000));
    for (int i = 0; i < 100 && cloud.requestsTo("auth", "logout").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto posts = cloud.requestsTo("auth", "logout");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].bearer(), token_);
    auto body = posts[0].json();
    ASSERT_TRUE(body.is_object());
    for (auto it = body.begin(); it != body.end(); ++it) EXPECT_EQ(it.key(), "client_uid");

    EXPECT_EQ(tv->markedClean, 1) << "the TV page marks its recovery snapshot first";
    EXPECT_FALSE(app().tv.screen);
    EXPECT_TRUE(app().tv.waiting.empty());
    EXPECT_EQ(app().tvActionOutcome(request).state, TvRequestState::Refused) << "its requester hears of it";
    EXPECT_FALSE(std::filesystem::exists(toUtf8(sessionFilePath())));
    EXPECT_TRUE(app().session.token.empty());
    EXPECT_EQ(app().session.operatorInfo.role, L"pegawai");
    EXPECT_EQ(app().session.badges.bookingPending, 0);
    EXPECT_TRUE(app().session.photoBytes.empty());
    EXPECT_EQ(app().currentScreenId, ScreenLogin);
    EXPECT_EQ(app().toasts.text, L"Anda sudah keluar.");
}

TEST_F(SessionTest, DemoLogoutSendsNothingAndStillForgets) {
    Operator demo;
    demo.username = L"demo";
    app().setSession(L"demo", demo);
    app().navigate(ScreenDashboard, 0);
    app().requestTvAction(0, L"PS 1", L"extend", 30, false);
    ASSERT_TRUE(saveSession(L"remember", L"demo"));
    app().logout();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(cloud.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(toUtf8(sessionFilePath())));
    EXPECT_TRUE(app().tv.waiting.empty()) << "an extension left in demo mode is never sent later";
    EXPECT_EQ(app().toasts.text, L"Anda sudah keluar.");

    // A new session never inherits a pending action either.
    app().requestTvAction(0, L"PS 2", L"stop", 0, false);
    signIn();
    EXPECT_TRUE(app().tv.waiting.empty());
}
