// The hit areas the page recorded through Renderer::hitRect in the frame being drawn, in
// window coordinates, so that what is drawn above the page (the assistant's bubble) can keep
// clear of the buttons beneath it. UI thread only; Renderer::begin starts each frame's list.
#pragma once
#include <vector>

#include "ui/ui_kit.h"

const std::vector<Rect>& frameHitAreas();
