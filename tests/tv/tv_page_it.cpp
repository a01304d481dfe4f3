// The TV control page against the loopback fake cloud: twenty of the shop's units drawn as
// cards, and "Jeda Semua" sending one pause per running unit, one after another, before it
// reports the run done.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "app/screen_registry.h"
#include "foundation/operator.h"
#include "support/fake_cloud.h"
#include "support/headless_app.h"
#include "support/staff_session.h"
#include "tv/server_clock.h"
#include "tv/tv_registration.h"
#include "tv/tv_screen.h"

namespace {

using nlohmann::json;

class TvPageOnline : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(cloud.ok());
        setServerClockOffset(0);
        registerTvSubsystem();
        HeadlessOptions o;
        o.apiBase = cloud.baseUrl();
        h = std::make_unique<HeadlessApp>(std::move(o));
        setFakeTvClock(cloud, localEpochSeconds());
    }
    void TearDown() override {
        h.reset();
        clearScreenMakers();
        setServerClockOffset(0);
    }

    App& app() { return h->app(); }
    TvScreen* tv() { return dynamic_cast<TvScreen*>(app().tv.screen.get()); }

    // Keeps the first `count` units of the shop; `running` of its running sessions stay,
    // the other running units are free again.
    void shapeShop(size_t count, int running) {
        cloud.withState([&](FakeCloudState& s) {
            json& units = s.tables[fake_tv::kUnitsTable];
            while (units.size() > count) units.erase(units.size() - 1);
            int kept = 0;
            for (json& u : units) {
                const json& session = u["session"];
                if (!session.is_object() || session.value("status", std::string()) != "active") continue;
                if (running >= 0 && ++kept > running) u["session"] = nullptr;
            }
            return 0;
        });
    }
    void signInAndOpenThePage() {
        signInAsStaff(app(), cloud, {"kontrol_manual_tv"});
        app().navigate(ScreenTv, 0);
        h->frameAfter(16);
        ASSERT_NE(tv(), nullptr);
        ASSERT_TRUE(runUntil([&] {
            return tv()->unitsLoaded && !tv()->unitsLoading && tv()->cardFade >= 1 && app().transition.done;
        }));
        h->run(2000);  // past the splash of a fresh window
    }
    bool runUntil(const std::function<bool()>& done, int realMs = 20000) {
        return h->framesUntil(done, realMs);
    }

    FakeCloud cloud;
    std::unique_ptr<HeadlessApp> h;
};

} // namespace

TEST_F(TvPageOnline, TwentyUnitsOfTheShopAreDrawnAsCards) {
    shapeShop(20, -1);
    signInAndOpenThePage();
    ASSERT_EQ(tv()->units.size(), 20u);
    const int columns = tvGridColumns(app().contentRect().w);
    EXPECT_EQ(tv()->contentHeight, std::ceil(20.0f / columns) * 212.0f);
    EXPECT_GT(tv()->contentHeight, tv()->viewHeight) << "the list scrolls";
    size_t cards = 0;
    for (const CardHit& hit : tv()->cardHits) cards += hit.kind == HitEdit;
    EXPECT_EQ(cards, 20u) << "every card is entered, also those below the fold";
    ASSERT_TRUE(h->saveFrame("tv_page_cloud_20.png"));
}

TEST_F(TvPageOnline, PauseAllSendsOnePausePerRunningUnitInTurn) {
    shapeShop(22, 3);
    signInAndOpenThePage();
    std::vector<int64_t> running;
    for (const TvUnit& u : tv()->units)
        if (u.status == L"active") running.push_back(u.tvId);
    ASSERT_EQ(running.size(), 3u);

    // The mutation slot holds one request at a time: after the press exactly one is out.
    app().onMouseDown(Vec2(tv()->pauseAllRect.centerX(), tv()->pauseAllRect.centerY()));
    EXPECT_TRUE(tv()->bulkRunning);
    EXPECT_EQ(tv()->bulkActions.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return !tv()->bulkRunning; }));
    EXPECT_EQ(app().toasts.text, L"Aksi massal selesai dijalankan.");

    const json applied = cloud.withState([](FakeCloudState& s) { return s.tables[fake_tv::kAppliedTable]; });
    ASSERT_EQ(applied.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(applied[i].value("action", std::string()), "pause");
        EXPECT_EQ(applied[i].value("tv_id", int64_t(0)), running[i]) << "in list order";
    }
    ASSERT_TRUE(runUntil([&] { return !tv()->unitsLoading && tv()->unitsLoaded; }));
    for (const TvUnit& u : tv()->units) EXPECT_NE(u.status, L"active") << toUtf8(u.name);
}

// The red list-error banner pushes the list down; cards scrolled up under it, under the filter
// row or under the toolbar are hidden there, and a press there must reach none of their
// buttons: nothing is sent, no dialog opens.
TEST_F(TvPageOnline, ButtonsScrolledUnderTheBannerAndToolbarCannotBePressed) {
    shapeShop(20, 8);
    signInAndOpenThePage();
    cloud.inject("tv", "", FaultPlan::refuse("Daftar TV sedang tidak bisa dimuat."));
    tv()->refresh(app());
    ASSERT_TRUE(runUntil([&] { return !tv()->unitsError.empty() && !tv()->unitsLoading; }));
    ASSERT_EQ(tv()->units.size(), 20u) << "the units already loaded stay";

    const Rect page = app().contentRect();
    const float listTop = page.y + 80 + 48;  // under the filter row and the banner
    const auto pressable = [&](Vec2 p) {
        const Rect* toolbar[] = {&tv()->refreshRect,  &tv()->addUnitRect, &tv()->pauseAllRect, &tv()->resumeAllRect,
                                 &tv()->scanLanRect,  &tv()->reconnectRect, &tv()->overlayRect, &tv()->searchRect};
        for (const Rect* r : toolbar)
            if (r->contains(p)) return true;
        for (const Rect& r : tv()->statusChipRects)
            if (r.contains(p)) return true;
        for (const Rect& r : tv()->categoryChipRects)
            if (r.contains(p)) return true;
        return false;
    };

    std::vector<std::wstring> statusBefore;
    for (const TvUnit& u : tv()->units) statusBefore.push_back(u.status);
    std::set<int> kindsTried;
    int presses = 0;
    cloud.clearRequests();
    for (float scroll : {40.0f, 110.0f, 170.0f, 252.0f, 322.0f, 382.0f}) {
        SCOPED_TRACE(scroll);
        tv()->scrollTarget = scroll;
        h->run(1200, 16);
        ASSERT_NEAR(tv()->scrollY, scroll, 1.0f);
        ASSERT_FALSE(tv()->unitsError.empty());
        const std::vector<CardHit> hits = tv()->cardHits;
        for (const CardHit& hit : hits) {
            // The part of the drawn button above the list: in the banner, the chips or the toolbar.
            const Rect hidden = hit.rect.intersect(Rect(page.x, page.y, page.w, listTop - page.y));
            if (hidden.w < 4 || hidden.h < 4) continue;
            const Vec2 p(hidden.centerX(), hidden.centerY());
            if (pressable(p)) continue;
            app().onMouseMove(p);
            app().onMouseDown(p);
            app().onMouseUp(p);
            h->run(100, 16);
            ++presses;
            kindsTried.insert(hit.kind);
            EXPECT_FALSE(tv()->modalOpen()) << "kind " << hit.kind << " at y " << p.y;
            EXPECT_EQ(app().currentScreenId, ScreenTv);
        }
    }
    EXPECT_GE(presses, 10);
    EXPECT_TRUE(kindsTried.count(HitPause)) << "a running card's Pause lay under the banner";
    EXPECT_TRUE(kindsTried.count(HitFinish)) << "a running card's Selesai lay under the banner";
    EXPECT_TRUE(cloud.posts().empty()) << cloud.posts().front().target;
    for (size_t i = 0; i < tv()->units.size() && i < statusBefore.size(); ++i)
        EXPECT_EQ(tv()->units[i].status, statusBefore[i]) << toUtf8(tv()->units[i].name);
}
