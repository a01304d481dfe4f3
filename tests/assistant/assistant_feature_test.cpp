// The assistant as one registered feature: its layers take their places in the shell's
// ranked list, it answers what the shell asks of it, and its confetti moves with the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/headless_app.h"

namespace {

int positionOf(const App& app, const std::string& name) {
    const auto& layers = app.layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (name == layers[i]->name()) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(AssistantFeature, ItsLayersSitWhereTheShellExpectsThem) {
    HeadlessApp h({.demo = true});
    const App& app = h.app();
    ASSERT_NE(app.feature<AssistantFeature>(), nullptr);
    // From the top down: confetti over the update dialog; the tour and the daily summary over
    // the cashier lock; the chat under the palette; the mascot under the chat.
    const std::vector<std::string> order = {"toast", "confetti", "update", "tour",      "summary", "lock",
                                            "shortcuts", "palette", "chat", "assistant", "shell"};
    int last = -1;
    for (const std::string& name : order) {
        const int at = positionOf(app, name);
        ASSERT_GE(at, 0) << name << " is missing";
        EXPECT_GT(at, last) << name << " is out of order";
        last = at;
    }
    EXPECT_EQ(std::count_if(app.layers().begin(), app.layers().end(),
                            [](const ShellFeature* f) { return std::string(f->name()) == "chat"; }),
              1)
        << "registered once, however often the registration ran";
}

TEST(AssistantFeature, TheShellsQuestionsReachIt) {
    ScopedAssistantDrawing drawing;
    HeadlessApp h({.demo = true});
    App& app = h.app();
    AssistantFeature& a = h.assistant();
    ASSERT_EQ(&app.assistant(), static_cast<AssistantAccess*>(&a));

    app.assistant().toggleChat();
    EXPECT_TRUE(a.chat.conversation.panelOpen);
    EXPECT_TRUE(a.chat.conversation.inputFocused);
    EXPECT_EQ(a.chat.conversation.sessionId.size(), 16u);
    EXPECT_TRUE(app.assistant().coversWindow()) << "the expanded chat";
    app.assistant().toggleChat();
    EXPECT_TRUE(a.chat.conversation.minimised);
    EXPECT_FALSE(app.assistant().coversWindow()) << "a minimised chat leaves room for the mascot";

    app.assistant().say(L"Halo", 6, Color(1, 1, 1, 1), 7, true);
    EXPECT_EQ(a.widget.bubble.text, L"Halo");
    EXPECT_EQ(a.widget.bubble.actionKind, 6);
    app.assistant().say(L"", 2, Color(1, 1, 1, 1), 7, true);
    EXPECT_EQ(a.widget.bubble.text, L"Halo") << "an empty text changes nothing";

    // Sign-out puts the assistant back to its start.
    a.summary.isOpen = true;
    a.tour.step = 2;
    app.assistant().burstConfetti(-1, -1);
    EXPECT_EQ(a.confetti.particles.size(), 140u);
    app.logout();
    EXPECT_FALSE(a.chat.conversation.panelOpen);
    EXPECT_TRUE(a.chat.conversation.sessionId.empty());
    EXPECT_FALSE(a.summary.isOpen);
    EXPECT_EQ(a.tour.step, -1);
    EXPECT_FALSE(a.widget.bubbleShown);
    EXPECT_TRUE(a.confetti.particles.empty());
}

TEST(AssistantFeature, ConfettiFallsOutOfTheWindowAndExpires) {
    HeadlessApp h({.demo = true});
    h.frameAfter(16);
    ConfettiParticle low;
    low.x = 100;
    low.y = h->renderer.height() + 41;
    low.life = 5;
    ConfettiParticle old;
    old.life = 0.01f;
    old.y = 10;
    ConfettiParticle alive;
    alive.y = 10;
    alive.life = 5;
    h.assistant().confetti.particles = {low, old, alive};
    h.frameAfter(16);
    ASSERT_EQ(h.assistant().confetti.particles.size(), 1u);
    EXPECT_GT(h.assistant().confetti.particles[0].life, 4.9f);
}
