// DailySummary: the daily-summary panel. Today's business as a short text in WhatsApp's own
// marks (*bold*, _italic_), from today's figures of dashboard.php (fixed sample figures in
// demo mode), the live counters of the last badge poll and the TV units. The operator copies
// it or sends it to the shop owner through a WhatsApp share link. While the panel is open it
// takes every pointer event and key (Esc closes it).
//
// Where a Part names the panel's state on App: App::summaryOpen is `isOpen`, summaryLoading
// `loading`, summaryTime `time`, summaryText `text`, summaryRequest `request`,
// summaryPanelRect/CopyRect/ShareRect/CloseRect are `panelRect`/`copyRect`/`shareRect`/
// `closeRect` and the three hover springs `copyHover`/`shareHover`/`closeHover`.
//
// Index
//   daily_summary.cpp ....... opening, polling, the composed text, the link, pointer, keys
//   daily_summary_draw.cpp .. the panel
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/shell_feature.h"
#include "app/tv_access.h"
#include "foundation/http_client.h"
#include "foundation/json_value.h"
#include "ui/ui_kit.h"

inline constexpr const char* kDailySummaryEndpoint = "dashboard.php";

// Today's figures the text is made of.
struct DailySummaryFigures {
    int64_t omzet = 0;
    int64_t billing = 0;
    int64_t fnb = 0;
    int64_t booking = 0;
    int32_t unitsActive = 0;
    int32_t unitsTotal = 0;
    int32_t transactions = 0;
};

// What the text says besides the figures: who, where, when, and the live counters.
struct DailySummaryContext {
    std::wstring shopName;      // the operator's rental name; "Rental" when empty
    std::wstring operatorName;  // the operator's display name; "-" when empty
    std::wstring dateText;      // today, long form
    BadgeCounts badges;
    std::vector<TvUnitSummary> units;
};

// The sample figures shown in demo mode in place of the request.
DailySummaryFigures demoDailySummaryFigures();
// The figures of a dashboard.php `data` object; anything missing reads 0.
DailySummaryFigures dailySummaryFiguresFromJson(const JsonValue& data);
// Units whose timed session runs out within 10 minutes (1..600 s left, running, not open
// billing). A unit whose time is already up is not counted.
int unitsAlmostUp(const std::vector<TvUnitSummary>& units);
// The summary text: lines joined by LF, no LF after the last; optional lines (transactions,
// low stock, units almost up) are left out at 0.
std::wstring composeDailySummary(const DailySummaryFigures& f, const DailySummaryContext& c);
// UTF-8 bytes of the text, every byte but ASCII letters, digits and "-._~" as %XX.
std::wstring urlEncodeUtf8(const std::wstring& text);
// How many characters of a text of `length` a typewriter of `perSecond` characters a second
// shows after `seconds`: none at the first moment, the whole text once it is out.
size_t typewriterCount(size_t length, float seconds, float perSecond);
// The text as the panel shows it: the WhatsApp marks "*" and "_" removed.
std::wstring withoutWhatsAppMarks(const std::wstring& text);

// Tests put a recorder in place of the desktop clipboard; empty restores it.
void setSummaryClipboardWriterForTests(std::function<bool(const std::string& utf8)> writer);

class DailySummary : public ShellFeature {
public:
    // Opens the panel and starts loading its figures; reopening starts over.
    void open(App& app);
    // Takes a finished reply; moves the hover springs. Nothing while closed.
    void poll(App& app, float dt);
    // Fills `text` from the figures and the app's live state, and ends the loading.
    void build(App& app, const DailySummaryFigures& figures);
    // Hover (press false) and presses; false only while the panel is closed.
    bool pointer(App& app, Vec2 p, bool press);
    void draw(App& app, Renderer& r);

    const char* name() const override { return "summary"; }
    int rank() const override { return RankSummary; }
    void onSignOut(App& app) override;
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override { return showing(app); }
    // Open, on a signed-in page, and drawable in this build.
    bool showing(const App& app) const;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;

    bool isOpen = false;
    bool loading = false;
    float time = 0;  // since the panel opened: entrance, typewriter, spinner
    std::wstring text;
    std::shared_ptr<HttpRequest> request;
    Rect panelRect, copyRect, shareRect, closeRect;
    Spring copyHover, shareHover, closeHover;

private:
    void copy(App& app);
    void share(App& app);
};
