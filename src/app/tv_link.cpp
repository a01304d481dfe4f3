// Cross-screen TV access: only the persistent TV control page changes rentals; the floor
// plan, the focus mode, the assistant and the palette read its unit summaries and leave it
// requests through the application object, and read back what became of each.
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

uint64_t TvLink::add(App& app, PendingTvAction request) {
    if (waiting.size() >= kMaxWaiting) {
        app.toast(L"Terlalu banyak perintah menunggu Kontrol TV. Perintah untuk " + request.unitName +
                      L" tidak dijalankan; tunggu sebentar lalu coba lagi.",
                  true);
        return 0;
    }
    request.id = nextId_++;
    request.age = 0;
    const uint64_t id = request.id;
    waiting.push_back(std::move(request));
    return id;
}

bool TvLink::takeOldest(PendingTvAction& out) {
    if (waiting.empty()) return false;
    out = std::move(waiting.front());
    waiting.pop_front();
    return true;
}

void TvLink::report(uint64_t id, TvRequestOutcome outcome) {
    if (id == 0) return;
    outcomes_.emplace_back(id, std::move(outcome));
    while (outcomes_.size() > kOutcomesKept) outcomes_.pop_front();
}

TvRequestOutcome TvLink::outcome(uint64_t id) const {
    for (const PendingTvAction& w : waiting)
        if (w.id == id) return {TvRequestState::Waiting, w.unitName, w.minutes, {}};
    for (auto it = outcomes_.rbegin(); it != outcomes_.rend(); ++it)
        if (it->first == id) return it->second;
    return {};
}

void TvLink::dropWaiting() {
    for (const PendingTvAction& w : waiting)
        report(w.id, {TvRequestState::Refused, w.unitName, w.minutes, L"Perintah dibatalkan karena sesi berganti."});
    waiting.clear();
}

void TvLink::onSignIn(App& app) {
    // A rental action left by the previous session (another operator, or demo mode) must
    // never be carried out in this one.
    dropWaiting();
    if (services().setOfflineAccount)
        services().setOfflineAccount(apiUrl("", {}) + "|" + toUtf8(app.session.operatorInfo.username));
    if (services().legacyQueueExists && services().legacyQueueExists())
        app.toast(L"Ada antrean offline versi lama. File disimpan; perlu dipulihkan ke akun asal sebelum disinkronkan.",
                  true);
}

void TvLink::onSignOut(App&) {
    dropWaiting();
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
    // Requests that waited too long are refused, each with its own message. They age by the
    // clock, not by the animation step a stalled frame is cut to.
    (void)dt;
    for (PendingTvAction& w : waiting) w.age += app.clockDt;
    while (!waiting.empty() && waiting.front().age >= kLifetimeSeconds) {
        const PendingTvAction old = std::move(waiting.front());
        waiting.pop_front();
        std::wstring what = old.action == L"extend" ? L"tambah " + std::to_wstring(old.minutes) + L" menit untuk "
                            : old.action == L"stop" ? std::wstring(L"selesaikan ")
                                                    : std::wstring(L"mulai sewa ");
        const std::wstring message = L"Perintah " + what + old.unitName +
                                     L" dibatalkan: Kontrol TV belum siap menjalankannya. Coba lagi.";
        report(old.id, {TvRequestState::Refused, old.unitName, old.minutes, message});
        app.toast(message, true);
    }
    // The expiry guard, signed in or not.
    if (services().expiryGuard) services().expiryGuard(app);
}
