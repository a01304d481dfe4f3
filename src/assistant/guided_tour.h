// GuidedTour: the eight-step tour of the shell. It starts by itself 2 s after a sign-in until
// it has been finished once, and only in a build that can draw it: while it runs it takes
// every pointer event and key (Esc skips it; Enter, Space and Right advance it).
#pragma once
#include "app/shell_feature.h"
#include "ui/ui_kit.h"

class AssistantFeature;

inline constexpr int kTourSteps = 8;

// What a card's spotlight points at.
enum TourTarget : int32_t {
    TourTargetNone = 0,
    TourTargetTv = 1,       // sidebar entry of the TV control page
    TourTargetDenah = 2,    // sidebar entry of the floor plan
    TourTargetFokus = 3,    // sidebar entry of the focus mode
    TourTargetSearch = 4,   // the top bar's search box
    TourTargetAssistantButton = 5,
    TourTargetCorner = 6,   // the assistant's corner
    TourTargetLaporan = 7,  // sidebar entry of the report page
};

struct TourStep {
    const wchar_t* title;
    const wchar_t* text;
    int32_t target;
};

// The eight cards, in order.
const TourStep& tourStepAt(int index);

// Where a card of height `cardHeight` goes (before it rises in): centred without a target,
// else right of the target when it fits, otherwise above it (below when above would leave
// less than 20 px), kept 20 px inside the window.
Vec2 tourCardOrigin(const Rect& target, float W, float H, float cardHeight);

class GuidedTour : public ShellFeature {
public:
    explicit GuidedTour(AssistantFeature& owner) : owner_(owner) {}

    // Ends the tour and stores that it was done.
    void finish();
    // The spotlight of a target as the shell was last drawn; empty when it shows none.
    Rect targetRect(const App& app, int target) const;
    // The card over a dimmed window (guided_tour_draw.cpp).
    void draw(App& app, Renderer& r);
    // The tour's buttons: hand cursor over them, and with `click` "Lewati" ends the tour and
    // "Lanjut" goes one step on (after the last step: confetti and the closing toast).
    // False while the tour does not run.
    bool pointer(App& app, Vec2 p, bool click);
    // One card on; after the last: the end, confetti and the closing toast.
    void advance(App& app);

    const char* name() const override { return "tour"; }
    int rank() const override { return RankTour; }
    void onSignIn(App& app) override;
    void onSignOut(App& app) override;
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool holdsKeyboard(const App& app) const override { return running(app); }
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onKey(App& app, const KeyPress& k) override;

    int step = -1;  // -1 = not running
    float stepTime = 0;
    Rect nextButton;  // "Lanjut", as last drawn
    Rect skipButton;  // "Lewati", as last drawn
    double signInClock = -1;  // App::clockSeconds at sign-in; -1 signed out
    bool autoChecked = false;

private:
    // Running, and not on the login page.
    bool running(const App& app) const;
    AssistantFeature& owner_;
};
