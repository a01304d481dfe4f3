// Small drawing pieces the shell's own pages and chrome share.
#pragma once
#include <string>

#include "ui/renderer.h"

// The quiet outlined button with an icon and a label (the shell's "Kembali"); steps its
// springs by 1/120 s per call, like the other secondary buttons. True while hovered.
bool drawShellSecondaryButton(Renderer& r, const Rect& rect, const std::wstring& label, IconId icon,
                              ButtonAnim& anim);

// The page header band of the shell: icon tile, kicker pill, title and description.
void drawShellHeader(Renderer& r, const Rect& band, IconId icon, Color accent, const std::wstring& kicker,
                     const std::wstring& title, const std::wstring& description, float t);
