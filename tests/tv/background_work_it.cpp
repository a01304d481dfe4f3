// The TV page's background work from sign-in, whatever page is open: signed in and left on
// the dashboard, the program loads the units, replays the queue of an earlier outage and
// hands the expiry guard its watch list, without the TV page ever being shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/screen_registry.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/expiry_guard.h"
#include "tv/offline_queue.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

// The program against the loopback service, nobody signed in yet, the TV page's subsystem in.
std::unique_ptr<HeadlessApp> shopAgainst(FakeCloud& cloud) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setServerClockOffset(0);
    registerTvSubsystem();
    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    return std::make_unique<HeadlessApp>(std::move(o));
}

} // namespace

TEST(TvBackgroundWork, FromSignInOnTheDashboardTheQueueReplaysAndTheGuardActs) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    auto h = shopAgainst(cloud);
    setFakeTvClock(cloud, localEpochSeconds());
    App& app = h->app();

    // An extension left queued by an outage of the last run of this account.
    OfflineQueue::SetAccount(cloud.baseUrl() + "/|" + fake_accounts::kStaffUser);
    OfflineAction e;
    e.uid = "antre-lama";
    e.action = "extend";
    e.tv_id = 1;
    e.minutes = 30;
    e.harga = 5000;
    e.at = localEpochSeconds();
    e.payload = JsonValue::makeObject();
    e.payload.set("tv_id", 1);
    e.payload.set("tambah_menit", 30);
    e.payload.set("tambah_harga", 5000);
    e.payload.set("client_uid", e.uid);
    e.payload.set("offline_at", e.at);
    OfflineQueue::Load();
    ASSERT_TRUE(OfflineQueue::Save({e}));

    signInAsStaff(app, cloud, {"kelola_unit_tv"});
    h->frameAfter(16);
    auto* tv = dynamic_cast<TvScreen*>(app.tv.screen.get());
    ASSERT_NE(tv, nullptr) << "made at sign-in";
    EXPECT_NE(app.currentScreen, app.tv.screen) << "the TV page is not shown";
    ASSERT_TRUE(h->framesUntil([&] {
        return tv->unitsLoaded && OfflineQueue::Count() == 0 && !tv->replayRequest && !tv->unitsLoading;
    }));
    const json applied = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value("client_uid", std::string()), "antre-lama");
    EXPECT_FALSE(app.tv.unitSummaries().empty()) << "other pages (the daily summary) see the units";

    // PS 12 (75 s left) is watched by the expiry guard while the cashier stays on the dashboard.
    int64_t kEndsSoon = 0;
    for (const TvUnit& u : tv->units)
        if (u.name == L"PS 12") kEndsSoon = u.tvId;
    ASSERT_GE(kEndsSoon, 1);
    h->frameAfter(16);
    bool watched = false;
    std::string seen;
    for (const ExpiryWatchEntry& w : expiryWatchList()) {
        watched = watched || w.tvId == kEndsSoon;
        seen += std::to_string(w.tvId) + " ";
    }
    std::string states;
    for (const TvUnit& u : tv->units) states += toUtf8(u.name + L"=" + u.status) + " ";
    ASSERT_TRUE(watched) << "watch: " << seen << " units: " << states << " holds " << tv->recoveryHold();
    EXPECT_NE(app.currentScreen, app.tv.screen);

    h.reset();
    clearScreenMakers();
    OfflineQueue::ResetForTests();
    setServerClockOffset(0);
}

// A window left alone draws few frames (a frame's animation step is capped at 0.05 s), yet
// the page's timers keep real time: the first list, refused with a 503, is asked for again
// about 2 s later, not at a fraction of that pace.
TEST(TvBackgroundWork, TimersKeepRealTimeWhenFramesComeSlowly) {
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    auto h = shopAgainst(cloud);
    App& app = h->app();
    cloud.inject("tv", "", FaultPlan::html(503).once());

    signInAsStaff(app, cloud, {"kelola_unit_tv"});
    h->frameAfter(16);
    auto* tv = dynamic_cast<TvScreen*>(app.tv.screen.get());
    ASSERT_NE(tv, nullptr);
    ASSERT_TRUE(h->framesUntil([&] { return !tv->unitsRequest && !tv->unitsLoaded && tv->listRetryIn > 0; }, 30000, 16));
    const size_t refused = cloud.requestsTo("tv", "").size();
    ASSERT_GE(refused, 1u);
    // Five frames a second for 3 s of the program's clock.
    bool loaded = false;
    for (int i = 0; i < 15 && !loaded; ++i) {
        h->frameAfter(200);
        loaded = h->framesUntil([&] { return !tv->unitsRequest; }, 10000, 0) && tv->unitsLoaded;
    }
    EXPECT_TRUE(loaded) << "the refused list was not asked for again within 3 s";

    h.reset();
    clearScreenMakers();
    OfflineQueue::ResetForTests();
    setServerClockOffset(0);
}
