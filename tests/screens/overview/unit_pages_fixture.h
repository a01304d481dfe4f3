// A demo session whose TV page is a list of units the test writes, with the floor plan and
// focus mode registered, for driving those pages through the shell.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/screen_registry.h"
#include "screens/overview/overview_registration.h"
#include "support/headless_app.h"

// Drives the overview pages through a headless demo app whose TV page answers with a list the test
// wrote. UnitPagesShop registers the page makers before it builds the app, so the TV page made
// there is a ListedTvPage. setUnits writes both the shop's own list and the live page, and a test
// then opens a page, fetches it with page() and clicks on it.
class ListedTvPage : public TvControlPage {
public:
    void draw(App&, Renderer&, float) override {}
    void onMouseMove(App&, Vec2) override {}
    bool onMouseDown(App&, Vec2) override { return false; }
    std::vector<TvUnitSummary> unitSummaries() const override { return units; }
    bool markTimerRecoveryClean() override { return true; }
    void markTimerRecoveryInUse() override {}
    std::vector<TvUnitSummary> units;
};

inline TvUnitSummary listedUnit(int64_t id, std::wstring name, std::wstring status, int64_t secondsLeft = 0,
                                std::wstring customer = L"") {
    TvUnitSummary u;
    u.unitId = id;
    u.name = std::move(name);
    u.category = L"PlayStation";
    u.status = std::move(status);
    u.secondsLeft = secondsLeft;
    u.customer = std::move(customer);
    if (u.status == L"active" || u.status == L"paused") u.package = L"Paket 2 Jam";
    return u;
}

struct UnitPagesShop {
    explicit UnitPagesShop(int width = 1360, int height = 860) {
        registerOverviewSubsystem();
        // Copies the shop's list at the moment of making, so a page made later starts with the
        // latest units; tv keeps hold of the newest page for setUnits.
        registerTvPageMaker([this](App&) {
            tv = std::make_shared<ListedTvPage>();
            tv->units = units;
            return tv;
        });
        HeadlessOptions o;
        o.demo = true;
        o.width = width;
        o.height = height;
        h = std::make_unique<HeadlessApp>(std::move(o));
        app().session.bannerSeenMarker = app().session.bannerMarker;
        app().ensureTvScreen();
    }
    ~UnitPagesShop() {
        // The app goes first, then the makers: one of them captures this shop and must not outlive
        // it.
        h.reset();
        clearScreenMakers();
    }
    App& app() { return h->app(); }
    void setUnits(std::vector<TvUnitSummary> list) {
        units = std::move(list);
        if (tv) tv->units = units;
    }
    // Opens a page and runs past its slide-in.
    void open(int screenId) {
        app().navigate(screenId, 0);
        h->run(1200, 16);
    }
    template <class T>
    T& page() {
        // Throws when another page is current, so a test stops there instead of using a null
        // pointer.
        auto p = std::dynamic_pointer_cast<T>(app().currentScreen);
        if (!p) throw std::runtime_error("another page is current");
        return *p;
    }
    void click(Vec2 p) {
        app().onMouseMove(p);
        app().onMouseDown(p);
        app().onMouseUp(p);
        h->frameAfter(16);
    }

    std::vector<TvUnitSummary> units;
    std::shared_ptr<ListedTvPage> tv;
    std::unique_ptr<HeadlessApp> h;
};

inline Vec2 centreOf(const Rect& r) { return Vec2(r.centerX(), r.centerY()); }
