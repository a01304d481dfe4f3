// TopBar: the page header (section, date, title, subtitle, icon), the operator's name, shop
// and avatar, and the five shell buttons (search, currency, lock, assistant, sound), which
// give way from the left as the window narrows. It also sets the page rectangle below and
// right of the chrome every frame.
#pragma once
#include "ui/renderer.h"
#include "ui/ui_kit.h"

class App;

class TopBar {
public:
    void draw(App& app, Renderer& r);
    // The hover and press springs of the five buttons.
    void step(float dt);

    // As last drawn; empty when the button did not fit.
    Rect searchBox, currencyButton, lockButton, assistantButton, muteButton;
    ButtonAnim searchAnim, currencyAnim, lockAnim, assistantAnim, muteAnim;
    // The page rectangle right of the sidebar and below the bar (App::contentRect).
    Rect content;
};
