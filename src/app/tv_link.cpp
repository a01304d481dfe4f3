// Cross-screen TV access: only the persistent TV control page changes rentals; the floor
// plan, the focus mode, the assistant and the palette read its unit summaries and leave it
// one pending action through the application object.
#include "app/tv_link.h"

#include "app/app.h"
#include "app/placeholder_screen.h"
#include "app/screen_registry.h"
#include "foundation/api_client.h"

namespace {

TvServices& services() {
    static TvServices s;
    return s;
}

// The TV page of a build without the rental subsystem: no units, nothing to recover.
class EmptyTvPage : public TvControlPage {
public:
    EmptyTvPage()
        : placeholder_(L"Kontrol TV", L"Pantau & kendalikan semua unit", IconTv, std::vector<std::wstring>{}) {}
    void draw(App& app, Renderer& r, float dt) override { placeholder_.draw(app, r, dt); }
    void onMouseMove(App& app, Vec2 p) override { placeholder_.onMouseMove(app, p); }
    bool onMouseDown(App& app, Vec2 p) override { return placeholder_.onMouseDown(app, p); }
    std::vector<TvUnitSummary> unitSummaries() const override { return {}; }
    bool markTimerRecoveryClean() override { return false; }
    void markTimerRecoveryInUse() override {}

private:
    PlaceholderScreen placeholder_;
};

} // namespace

void installTvServices(TvServices s) { services() = std::move(s); }
const TvServices& tvServices() { return services(); }

std::vector<TvUnitSummary> TvLink::unitSummaries() const {
    return screen ? screen->unitSummaries() : std::vector<TvUnitSummary>{};
}

bool TvLink::makePage(App& app) {
    if (screen) return false;
    if (TvPageMaker maker = tvPageMaker()) screen = maker(app);
    if (!screen) screen = std::make_shared<EmptyTvPage>();
    return true;
}

void TvLink::ensurePage(App& app) {
    if (!app.signedIn() || screen) return;
    makePage(app);
    screen->onEnter(app);
}

void TvLink::onSignIn(App& app) {
    // A rental action left by the previous session (another operator, or demo mode) must
    // never be carried out in this one.
    pendingAction.reset();
    if (services().setOfflineAccount)
        services().setOfflineAccount(apiUrl("", {}) + "|" + toUtf8(app.session.operatorInfo.username));
    if (services().legacyQueueExists && services().legacyQueueExists())
        app.toast(L"Ada antrean offline versi lama. File disimpan; perlu dipulihkan ke akun asal sebelum disinkronkan.",
                  true);
}

void TvLink::onSignOut(App&) {
    pendingAction.reset();
    if (services().clearExpiryWatch) services().clearExpiryWatch();
    if (services().resetTvMedia) services().resetTvMedia();
    screen.reset();
}

void TvLink::onClose(App&) {
    if (screen) screen->markTimerRecoveryClean();
}

void TvLink::onCloseUndone(App&) {
    if (screen) screen->markTimerRecoveryInUse();
}

void TvLink::update(App& app, float dt) {
    // The persistent TV page exists from the first frame after a real sign-in.
    if (app.signedInOnline() && !screen) ensurePage(app);
    // It keeps running behind other pages (the current page's own update comes later).
    std::shared_ptr<TvControlPage> tv = screen;
    if (tv && tv != app.currentScreen && app.signedIn()) tv->update(app, dt);
    // The expiry guard, signed in or not.
    if (services().expiryGuard) services().expiryGuard(app);
}
