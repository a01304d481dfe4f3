// Assistant: the assistant's mascot widget, with its hint bubble and the two quick buttons
// of a timer warning. It shows while App::canShowAssistant holds; a press on the bubble acts
// on the hint's kind, a press on the mascot opens the chat. Its behaviour (greeting, hint
// rotation, urgent hints, timer warnings) is in assistant_widget.cpp, its look in
// assistant_widget_draw.cpp; both reach the shell through the assistant services.
//
// Where a Part names the widget's members: `current` is `bubble`, `visible` is
// `bubbleShown`, `shownTime` is `bubbleTimer`, `appear` is `visibility`, `center` is
// `mascotCentre`, `radius` is `mascotRadius`, `closeRect` is `bubbleCloseRect`,
// `button1Rect`/`button2Rect` are `quickButtonRects`, `mouse` is `pointer`; the rest keep
// their names.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/shell_feature.h"
#include "ui/ui_kit.h"

class AssistantFeature;
class Renderer;

// The hint shown in the widget's bubble.
struct AssistantHint {
    std::wstring text;
    // 0 tip, 1 Kontrol TV, 2 F&B, 3 Booking, 4 customer chat, 5 TV chat, 6 assistant chat,
    // 7 Laporan, 8 Profil, 9 daily summary, 10 Denah, 11 owner security summary.
    int actionKind = 0;
    Color colour;
    int icon = 0;
    bool urgent = false;
    int timerStage = 0;  // 0 none, 1 warning, 2 time is up (the quick buttons show)
    int64_t unitId = 0;
    std::wstring unitName;
};

// The hints of the moment, in rotation order: the counters' urgent ones first (bookings, QR
// orders, customer chats, TV chats, low stock; each only while above 0), then the units in
// use and the fixed tips.
std::vector<AssistantHint> buildHints(const BadgeCounts& badges);
// Bookings, QR orders, both chats and low stock; the units in use do not count.
int assistantBadgeSum(const BadgeCounts& badges);
// The greeting's name: the text before the first blank or "(", "Kak" for an empty name.
std::wstring firstName(const std::wstring& name);
// The mascot's badge: the sum, "9+" from 10 up.
std::wstring mascotBadgeText(int sum);
// Where the bubble of size w x h, whose place beside the mascot is (x, y), is drawn in a
// window of windowW x windowH: the place nearest to that one clear of the buttons the page
// recorded this frame (ui/hit_areas.h) and of `alsoAvoid` (the chat's minimised note).
Vec2 clearPlaceForBubble(float x, float y, float w, float h, float windowW, float windowH, const Rect& alsoAvoid = Rect());
// "Selamat pagi, Budi! Saya Rilo, ..." for the local hour.
std::wstring assistantGreeting(int hour, const std::wstring& displayName);

class Assistant : public ShellFeature {
public:
    explicit Assistant(AssistantFeature& owner) : owner_(owner) {}

    // Replaces the bubble with this hint (kind, colour, icon, urgency; no timer stage, no
    // unit) and shows it again from the start. Nothing when `text` is empty. Counts as the
    // greeting.
    void say(std::wstring text, int kind, const Color& colour, int icon, bool urgent);

    // ---- Behaviour (assistant_widget.cpp) ----
    // One frame while the widget may show; every timer stands still otherwise.
    void step(App& app, float dt);
    void showHint(const AssistantHint& hint);
    // The first urgent hint when asked and there is one, else the next of the rotation.
    void nextHint(App& app, bool urgentFirst);
    // At most one warning per call: a unit's time almost up, or up.
    // The timer warning on show is about a unit no longer at its stage.
    bool timerWarningIsStale(App& app) const;
    void watchTimers(App& app);
    void greet(App& app);
    // Seconds the current bubble stays before it closes by itself.
    float bubbleLifetime() const;
    // ---- Look (assistant_widget_draw.cpp) ----
    void draw(App& app, Renderer& r);

    const char* name() const override { return "assistant"; }
    int rank() const override { return RankAssistantWidget; }
    void onSignOut(App& app) override;
    // The bubble's lift over a minimised chat; while the mascot may show, the reaction fades
    // over 1.4 s and the bubble's clock runs.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;

    // Warning stage already shown per unit id: 1 almost up, 2 time up.
    std::map<int64_t, int> warnStages;
    float reaction = 0;    // 0..1 happy reaction; 1 = full cheer
    float visibility = 0;  // 0..1 growing in over 0.7 s; clicks act from 0.5
    float bubbleLift = 0;  // 66 while the chat panel is open and minimised
    Vec2 mascotCentre;
    float mascotRadius = 24;  // the hit circle is this + 8
    Vec2 pointer{-1000, -1000};
    bool mascotHovered = false;
    // The pointer is on a bubble with buttons but not on one of them: the bubble fades and
    // lets the pointer through to the page's buttons beneath it.
    bool bubbleYielding = false;
    Spring hover;             // pointer over the mascot
    Spring pupilX, pupilY;    // the eyes follow the pointer
    Spring bubbleShow;        // the bubble fades and slides in
    AssistantHint bubble{L"", 0, Color(0, 0, 0, 1), 19, false, 0, 0, L""};
    bool bubbleShown = false;
    float bubbleTimer = 0;  // time the bubble has been showing, not counting time under the pointer
    float idleTime = 0;     // since the bubble last closed
    int rotation = 0;       // 0..999: which hint of the rotation comes next
    int lastBadgeSum = -1;  // the badge sum of the previous step; -1 none yet
    float greetDelay = 1.4f;
    bool greeted = false;
    float blinkTimer = 2.5f;
    float blinkPhase = 0;  // 0 eyes open; above 0 a blink runs (0..1)
    float pop = 0;         // hop when a bubble shows
    Rect bubbleRect;
    Rect bubbleCloseRect;
    // "+30 menit", then "Selesaikan" or "Lihat unit".
    Rect quickButtonRects[2];

private:
    bool overMascot(Vec2 p) const;
    void hideBubble();
    AssistantFeature& owner_;
};
