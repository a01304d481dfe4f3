// Assistant: the assistant's mascot widget, with its hint bubble and the two quick buttons
// of a timer warning. It shows while App::canShowAssistant holds; a press on the bubble acts
// on the hint's kind, a press on the mascot opens the chat.
#pragma once
#include <cstdint>
#include <string>

#include "app/shell_feature.h"
#include "ui/ui_kit.h"

class AssistantFeature;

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

class Assistant : public ShellFeature {
public:
    explicit Assistant(AssistantFeature& owner) : owner_(owner) {}

    // Replaces the bubble with this hint (kind, colour, icon, urgency; no timer stage, no
    // unit) and shows it again from the start. Nothing when `text` is empty.
    void say(std::wstring text, int kind, const Color& colour, int icon, bool urgent);

    const char* name() const override { return "assistant"; }
    int rank() const override { return RankAssistantWidget; }
    void onSignOut(App& app) override;
    // The bubble's lift over a minimised chat; while the mascot may show, the reaction fades
    // over 1.4 s and the bubble's clock runs.
    void update(App& app, float dt) override;
    void drawOverlay(App& app, Renderer& r) override;
    bool onPointerMove(App& app, Vec2 p) override;
    bool onPointerDown(App& app, Vec2 p) override;

    float reaction = 0;    // 0..1 happy reaction; 1 = full cheer
    float visibility = 0;  // 0..1 fade; clicks act from 0.5
    float bubbleLift = 0;  // 66 while the chat panel is open and minimised
    Vec2 mascotCentre;
    float mascotRadius = 0;  // the hit circle is this + 8
    Vec2 pointer{-1000, -1000};
    bool mascotHovered = false;
    AssistantHint bubble;
    bool bubbleShown = false;
    float bubbleTimer = 0;  // time the bubble has been showing
    Rect bubbleRect;
    Rect bubbleCloseRect;
    // "+30 menit", then "Selesaikan" or "Lihat unit".
    Rect quickButtonRects[2];

private:
    bool overMascot(Vec2 p) const;
    void hideBubble();
    AssistantFeature& owner_;
};
