// GuidedTour: the eight-step tour of the shell. It starts by itself 2 s after a sign-in until
// it has been finished once, and only in a build that can draw it: while it runs it takes
// every pointer event and key (Esc skips it; Enter, Space and Right advance it).
#pragma once
#include "app/shell_feature.h"
#include "ui/ui_kit.h"

class AssistantFeature;

inline constexpr int kTourSteps = 8;

class GuidedTour : public ShellFeature {
public:
    explicit GuidedTour(AssistantFeature& owner) : owner_(owner) {}

    // Ends the tour and stores that it was done.
    void finish();
    // The tour's buttons: hand cursor over them, and with `click` "Lewati" ends the tour and
    // "Lanjut" goes one step on (after the last step: confetti and the closing toast).
    // False while the tour does not run.
    bool pointer(App& app, Vec2 p, bool click);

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
