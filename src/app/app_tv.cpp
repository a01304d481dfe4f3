// Cross-screen TV access: only the persistent TV control page changes rentals; the floor
// plan, the focus mode, the assistant and the palette read its unit summaries and leave it
// one pending action through the application object.
#include "app/app.h"
#include "app/placeholder_screen.h"
#include "app/screen_registry.h"

namespace {

TvServices& services() {
    static TvServices s;
    return s;
}

// The TV page of a build without the rental subsystem: no units, nothing to recover.
class EmptyTvPage : public TvControlPage {
public:
    EmptyTvPage()
        : placeholder_(L"Kontrol TV", L"Pantau & kendalikan semua unit", 0, std::vector<std::wstring>{}) {}
    void draw(App& app, Renderer& r, float dt) override { placeholder_.draw(app, r, dt); }
    void onMouseMove(App& app, Vec2 p) override { placeholder_.onMouseMove(app, p); }
    bool onMouseDown(App& app, Vec2 p) override { return placeholder_.onMouseDown(app, p); }
    std::vector<TvUnitSummary> unitSummaries() const override { return {}; }
    bool markTimerRecoveryClean() override { return false; }

private:
    PlaceholderScreen placeholder_;
};

} // namespace

void installTvServices(TvServices s) { services() = std::move(s); }
const TvServices& tvServices() { return services(); }

bool App::ensureTvScreenObject() {
    if (tvScreen) return false;
    if (TvPageMaker maker = tvPageMaker()) tvScreen = maker(*this);
    if (!tvScreen) tvScreen = std::make_shared<EmptyTvPage>();
    return true;
}

std::vector<TvUnitSummary> App::tvUnitSummaries() const {
    return tvScreen ? tvScreen->unitSummaries() : std::vector<TvUnitSummary>{};
}

void App::ensureTvScreen() {
    if (!signedIn() || tvScreen) return;
    ensureTvScreenObject();
    tvScreen->onEnter(*this);
}

void App::requestTvAction(int64_t unitId, const std::wstring& unitName, const std::wstring& action, int minutes,
                          bool goToTv) {
    ensureTvScreen();
    PendingTvAction a;
    a.unitId = unitId;
    a.unitName = unitName;
    a.action = action;
    a.minutes = minutes;
    pendingTvAction = a;
    if (goToTv) navigate(ScreenTv, 0);
}

bool App::takePendingTvAction(PendingTvAction& out) {
    if (!pendingTvAction) return false;
    out = *pendingTvAction;
    pendingTvAction.reset();
    return true;
}

void App::assistantCheer(std::wstring text) {
    assistant.say(std::move(text), 0, Color::fromRgb(0x22C55E, 1.0f), 10, false);
    assistant.reaction = 1.0f;
}

void App::expiryGuard() {
    if (services().expiryGuard) services().expiryGuard(*this);
}
