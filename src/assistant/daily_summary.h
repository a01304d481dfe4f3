// DailySummary: the daily-summary panel. While it is open it takes every pointer event and
// key (Esc closes it); its figures, buttons and drawing come through the assistant services.
#pragma once
#include "app/shell_feature.h"

class DailySummary : public ShellFeature {
public:
    // Opens the panel and starts loading its figures.
    void open(App& app);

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
};
