// ShellChrome: the input layer of the top bar and the sidebar on every page but the login
// page: hover, the five top-bar buttons, the operator card, sign-out, the sidebar's entries
// and its wheel. (The chrome itself is drawn with the page, under it.)
#pragma once
#include "app/shell_feature.h"

class ShellChrome : public ShellFeature {
public:
    const char* name() const override { return "shell"; }
    int rank() const override { return RankShellChrome; }
    // The hover and press springs of the sidebar and the top bar.
    void onSignIn(App& app) override;
    void update(App& app, float dt) override;
    // Moves go on to the page as well, so it keeps its own hover state.
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;
    bool onWheel(App& app, float delta) override;
};
