// The in-app assistant as the shell sees it: the widget's state that the frame, the drawing
// and the input routing read and write, the chat message record, confetti particles, and
// the assistant subsystem's operations, which it installs as services.
//
// Until the assistant subsystem installs its services (installAssistantServices) the widget
// keeps only its reaction and bubble state, draws nothing, and the chat panel, the daily
// summary and the tour drawing do nothing beyond the state changes the shell relies on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/ui_kit.h"

class App;
class Renderer;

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

class Assistant {
public:
    // Replaces the bubble with this hint (kind, colour, icon, urgency; no timer stage, no
    // unit) and shows it again from the start. Nothing when `text` is empty.
    void say(std::wstring text, int kind, const Color& colour, int icon, bool urgent);
    // Per-frame step: the reaction fades over 1.4 s, then the assistant subsystem's step.
    void update(App& app, float dt);
    void draw(App& app, Renderer& r);

    float reaction = 0;    // 0..1 happy reaction; 1 = full cheer
    float visibility = 0;  // 0..1 fade; clicks act from 0.5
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
};

struct AiChatChip {
    std::wstring label;
    std::wstring command;
};

// One message of the assistant chat panel.
struct AiChatMessage {
    uint8_t role = 0;  // 1 user, 0 assistant
    uint8_t flag = 0;
    std::wstring text;
    std::wstring time;      // "HH:MM"
    std::wstring question;  // the question an assistant reply answers
    std::vector<AiChatChip> chips;
    std::string replyId;    // 20 hexadecimal digits
    std::string intent;
    int rating = 0;         // 0, +1 or -1
};

struct ConfettiParticle {
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float rotation = 0, spin = 0;
    float size = 0;
    float life = 0;
    uint32_t colour = 0;  // packed RGB
    int shape = 0;        // 0..2
};

// The assistant subsystem's operations. Every entry may be empty.
struct AssistantServices {
    std::function<void(App&, float dt)> widgetUpdate;
    std::function<void(App&, Renderer&)> widgetDraw;
    std::function<void(App&, float dt)> pumpAiChat;
    std::function<void(App&, float dt)> pollDailySummary;
    std::function<void(App&, Renderer&)> drawAiChat;
    std::function<void(App&, Renderer&)> drawDailySummary;
    std::function<void(App&, Renderer&)> drawTour;
    std::function<void(App&, Renderer&)> drawConfetti;
    // After the shell opened the chat panel (welcome message and the like).
    std::function<void(App&)> chatOpened;
    // Enter in the chat input: send App::aiChatInput's text.
    std::function<void(App&)> sendAiChat;
    std::function<bool(App&, Vec2)> onAiChatHover;
    std::function<bool(App&, Vec2)> onAiChatClick;
    // After the shell opened the daily-summary panel: start loading its figures.
    std::function<void(App&)> dailySummaryOpened;
    // The panel's buttons; the shell has already made sure the panel is open.
    std::function<void(App&, Vec2, bool click)> onSummaryPointer;
    // Sign-out: the assistant's remembered entries and state go back to their start.
    std::function<void(App&)> resetSession;
};

void installAssistantServices(AssistantServices services);
const AssistantServices& assistantServices();
