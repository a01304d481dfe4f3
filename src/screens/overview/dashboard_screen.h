// DashboardScreen: the home page (screen id 1, "Dasbor"), shown after sign-in and at the
// start of demo mode: today's figures from dashboard.php counting up, the daily revenue
// target with its progress, alert chips, the quick menu of eight modules, a monitor of the
// first units and the latest transactions; over it the daily-target dialog and the
// announcement banner. A fresh page object is made at every visit; target_harian.txt keeps
// the target between visits.
//
// Index (and where each part lives)
//   State, loading, reply, target file ....... dashboard_screen.cpp
//   Drawing of the page ...................... dashboard_screen_draw.cpp
//   Target dialog and banner (draw, input) ... dashboard_overlays.cpp
//   Pointer and wheel on the page ............ dashboard_screen_input.cpp
//   Reply reading and pure rules ............. dashboard_data.cpp
//
// UI thread only; the one request runs on the API client's worker and is polled by update.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.h"
#include "foundation/http_client.h"
#include "screens/overview/dashboard_data.h"
#include "ui/text_input.h"
#include "ui/ui_kit.h"

struct ApiResponse;

// The four quick amounts of the target dialog, in chip order.
struct QuickAmount {
    const wchar_t* label;
    int64_t amount;
};
inline constexpr QuickAmount kQuickAmounts[4] = {
    {L"Rp 500rb", 500000}, {L"Rp 1 Juta", 1000000}, {L"Rp 2 Juta", 2000000}, {L"Rp 3 Juta", 3000000}};

class DashboardScreen : public Screen {
public:
    // Reads the target file.
    DashboardScreen();
    ~DashboardScreen() override = default;
    DashboardScreen(const DashboardScreen&) = delete;
    DashboardScreen& operator=(const DashboardScreen&) = delete;

    // ---- Lifecycle and data (dashboard_screen.cpp) ------------------------------------
    void onEnter(App& app) override;
    void update(App& app, float dt) override;
    // The sample in demo mode; otherwise one GET of dashboard.php, never two at once.
    void loadData(App& app);
    void loadDailyTarget();
    // "Simpan" of the target dialog: true when the target was accepted (the dialog closes).
    bool saveDailyTarget(App& app);
    void openTargetDialog();

    // ---- Drawing and input (dashboard_screen_draw.cpp, _input.cpp, dashboard_overlays.cpp)
    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;
    void onKeyDown(App& app, int virtualKey, bool ctrl, bool shift) override;
    void onChar(App& app, wchar_t ch) override;
    void onWheel(App& app, float delta) override;
    // The target dialog, or the shop's banner over the page (it takes every press too).
    // The announcement banner is no dialog: it asks nothing, and the shell's keys (the lock,
    // the palette, the assistant) stay at hand while it shows.
    bool modalOpen() const override { return targetDialogOpen; }

    // The banner shows in this frame (an unseen announcement, the dialog closed).
    bool bannerShows(const App& app) const;
    void dismissBanner(App& app);

    // ---- Data -------------------------------------------------------------------------
    bool loading = false;
    std::wstring errorText;  // the error banner; empty = none
    std::shared_ptr<HttpRequest> request;
    AnimatedNumber omsetCounter{0, 0, 0, 1, 0.85f};
    AnimatedNumber billingCounter{0, 0, 0, 1, 0.85f};
    AnimatedNumber fnbCounter{0, 0, 0, 1, 0.85f};
    AnimatedNumber bookingCounter{0, 0, 0, 1, 0.85f};
    AnimatedNumber activeUnitsCounter{0, 0, 0, 1, 0.85f};
    AnimatedNumber totalUnitsCounter{0, 0, 0, 1, 0.85f};
    int64_t unitsActive = 0;
    int64_t unitsTotal = 0;
    int64_t dailyTarget = kDefaultDailyTarget;
    std::vector<DashboardTransaction> transactions;
    std::wstring operatorName;
    std::wstring rentalName;
    float animClock = 0;
    float timeSinceEnter = 0;

    // ---- Page state ---------------------------------------------------------------------
    int32_t hoveredCard = -1;
    std::vector<Rect> cardRects;
    std::array<Spring, 8> cardHover{};
    std::vector<std::pair<Rect, std::wstring>> alertChipHits;  // chip, module title
    int32_t hoveredChip = -1;
    std::vector<DashboardUnitRow> units;
    Rect targetButtonRect;
    Rect refreshButtonRect;
    Rect openTvButtonRect;
    ButtonAnim targetButtonAnim;
    ButtonAnim refreshButtonAnim;
    ButtonAnim openTvButtonAnim;
    Rect bannerImageRect;
    Rect bannerCloseRect;
    Rect bannerPanelRect;
    ButtonAnim bannerCloseAnim;
    int32_t bannerHover = 0;  // 0 none, 1 image with a link, 2 close button
    std::vector<Rect> unitRowRects;
    int32_t hoveredUnitRow = -1;
    bool targetDialogOpen = false;
    bool bannerOverPage = false;  // the banner was drawn over the page in the last frame
    TextInput targetInput;
    ButtonAnim saveButtonAnim;
    ButtonAnim cancelButtonAnim;
    Rect saveButtonRect;
    Rect targetFieldRect;
    Rect cancelButtonRect;
    std::array<Rect, 4> quickAmountRects{};
    float scroll = 0;
    float scrollTarget = 0;
    float contentHeight = 0;

private:
    void takeReply(App& app, const ApiResponse& reply, int httpStatus);
    void applyReply(const DashboardReply& reply);

    // Drawing pieces; each returns the bottom of what it drew.
    float drawHeader(App& app, Renderer& r, float x, float top, float w, float fade);
    float drawAlertChips(App& app, Renderer& r, float x, float top, float w);
    float drawFigureCards(Renderer& r, float x, float top, float w);
    float drawQuickMenu(App& app, Renderer& r, float x, float top, float w);
    float drawLists(Renderer& r, float x, float top, float w, float dt);
    float drawMonitorPanel(Renderer& r, const Rect& panel);
    void drawTransactionsPanel(Renderer& r, const Rect& panel);
    void drawScrollBar(Renderer& r, float y, float viewHeight, float windowWidth);
    void drawTargetDialog(Renderer& r, float dt);
    void drawBanner(App& app, Renderer& r);

    bool dialogMouseDown(App& app, Vec2 p);
    bool bannerMouseDown(App& app, Vec2 p);
    void dialogMouseMove(Vec2 p);
    void bannerMouseMove(App& app, Vec2 p);
};

// Layout rules of the page, by the content width.
int dashboardStatColumns(float width);   // 4, 2 or 1
int dashboardMenuColumns(float width);   // 4, 2 or 1
bool dashboardListsSideBySide(float width);
bool dashboardShowsIllustration(float width);
// The banner's image box for an image of iw x ih (0 x 0: none) in a WW x WH window.
Vec2 bannerImageBox(float iw, float ih, float windowWidth, float windowHeight);
