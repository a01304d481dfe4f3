// The placeholder page: a card with the page's title, subtitle and icon, a list of lines
// and the note that the module comes later. Pages whose subsystem is not part of this
// build open it too.
#pragma once
#include <string>
#include <vector>

#include "app/screen.h"

class PlaceholderScreen : public Screen {
public:
    PlaceholderScreen(std::wstring title, std::wstring subtitle, int iconId, std::vector<std::wstring> lines);

    void draw(App& app, Renderer& r, float dt) override;
    void onMouseMove(App& app, Vec2 p) override;
    bool onMouseDown(App& app, Vec2 p) override;

    std::wstring title;
    std::wstring subtitle;
    int iconId = 19;
    std::vector<std::wstring> lines;
    Tween entrance;
    ButtonAnim backAnim;
    Rect backRect;
    bool backHovered = false;
};
