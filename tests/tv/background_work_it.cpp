// The TV page's background work from sign-in, whatever page is open: signed in and left on
// the dashboard, the program loads the units, replays the queue of an earlier outage and
// the expiry guard acts on a session that runs out, without the TV page ever being shown.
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


} // namespace

TEST(TvBackgroundWork, FromSignInOnTheDashboardTheQueueReplaysAndTheGuardActs) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FakeCloud cloud;
    ASSERT_TRUE(cloud.ok());
    setServerClockOffset(0);
    registerTvSubsystem();
    HeadlessOptions o;
    o.apiBase = cloud.baseUrl();
    auto h = std::make_unique<HeadlessApp>(std::move(o));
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

    // PS 12 (75 s left) runs out while the cashier stays on the dashboard.
    int64_t kEndsSoon = 0;
    for (const TvUnit& u : tv->units)
        if (u.name == L"PS 12") kEndsSoon = u.tvId;
    ASSERT_GE(kEndsSoon, 1);
    bool watched = false;
    for (const ExpiryWatchEntry& w : expiryWatchList()) watched = watched || w.tvId == kEndsSoon;
    ASSERT_TRUE(watched);
    h->run(80000, 1000);
    bool handled = false;
    for (const ExpiryWatchEntry& w : expiryWatchList()) handled = handled || (w.tvId == kEndsSoon && w.expired);
    EXPECT_TRUE(handled) << "the guard acted without the TV page";
    EXPECT_NE(app.currentScreen, app.tv.screen);

    h.reset();
    clearScreenMakers();
    OfflineQueue::ResetForTests();
    setServerClockOffset(0);
}
