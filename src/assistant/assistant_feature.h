// AssistantFeature: the in-app assistant as one feature object, registered by
// registerAssistantSubsystem(). It owns the assistant's state and puts its five layers into the
// shell's ranked list (the confetti near the top, the tour and the daily summary above the
// cashier lock, the chat under the palette, the mascot widget under the chat), and it answers
// what the shell asks of the assistant (app/assistant_access.h).
//
// Where a Part names the assistant's state on App: App::assistant is `widget`, App::aiChat*
// is `chat.*`, App::summary* is `summary.*` (daily_summary.h), App::tour* and App::signInTime
// are `tour.*`, App::confetti is `confetti.particles`, App::assistantReply is
// `chat.conversation.assistantReply` and App::assistantLift is `widget.bubbleLift`.
#pragma once
#include <string>
#include <vector>

#include "app/assistant_access.h"
#include "app/shell_feature.h"
#include "assistant/assistant.h"
#include "assistant/assistant_chat.h"
#include "assistant/confetti.h"
#include "assistant/daily_summary.h"
#include "assistant/guided_tour.h"

class AssistantFeature : public ShellFeature, public AssistantAccess {
public:
    explicit AssistantFeature(App& app);

    // ShellFeature: the five layers below.
    const char* name() const override { return "assistant-feature"; }
    int rank() const override { return RankAssistantWidget; }
    std::vector<ShellFeature*> layers() override { return {&widget, &chat, &summary, &tour, &confetti}; }

    // AssistantAccess.
    void say(std::wstring text, int kind, const Color& colour, int icon, bool urgent) override;
    void react(float amount) override { widget.reaction = amount; }
    void burstConfetti(float x, float y) override { confetti.burst(app_, x, y); }
    void toggleChat() override { chat.toggle(app_); }
    bool coversWindow() const override;

    Assistant widget;
    AssistantChat chat;
    DailySummary summary;
    GuidedTour tour;
    Confetti confetti;

private:
    App& app_;
};
