// What the shell asks of the in-app assistant, which lives in its own subsystem above the
// shell: the mascot saying something, its happy reaction, confetti, opening or minimising
// the chat panel (Ctrl+I, the top bar's button), and whether one of its panels covers the
// window. The assistant's feature implements it; without one registered, every call does
// nothing (App::assistant gives a silent stand-in).
#pragma once
#include <string>

#include "ui/ui_kit.h"

class AssistantAccess {
public:
    virtual ~AssistantAccess() = default;
    // The mascot's bubble: the text with a click action kind, colour, icon and urgency; no
    // timer stage and no unit. Nothing when `text` is empty.
    virtual void say(std::wstring text, int kind, const Color& colour, int icon, bool urgent) = 0;
    // The mascot's happy reaction, 0..1 (1 = a full cheer that fades in 1.4 s).
    virtual void react(float amount) = 0;
    // A burst of confetti at (x, y); a negative x stands for half the window's width, a
    // negative y for 0.35 of its height.
    virtual void burstConfetti(float x, float y) = 0;
    // Closed or minimised: opens the chat expanded; expanded: minimises it.
    virtual void toggleChat() = 0;
    // The daily summary, the tour or the expanded chat panel shows: the mascot stays away.
    virtual bool coversWindow() const = 0;
};
